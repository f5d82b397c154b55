/*
 * Builds one CompiledFile that sets most kinds of statement at once and returns it by value, so a
 * caller may alter its copy freely. The texts mix plain words with backslashes, quotes, control
 * bytes and bytes from 0x80 up, so a rule for quoting or escaping meets its hard cases here. Lists
 * hold full entries beside bare ones, which leave members at their defaults.
 */
#include "listing/listing_support.h"

namespace cfgshow::test {

fixture::CompiledFile rich_file()
{
    using namespace fixture;
    CompiledFile f;
    f.title = "Rich gateway: every statement";
    f.system_type = 7;
    f.baud = 9600;
    f.histcycle = 12;
    f.own_address = {.zone = 2, .net = 250, .node = 1, .point = 0};
    // The three points are the cases that differ: 0 and -1 add no suffix to a shown address, while
    // 5 adds ".5".
    f.akas = {{.zone = 2, .net = 250, .node = 10, .point = 0},
              {.zone = 2, .net = 250, .node = 1, .point = 5},
              {.zone = -1, .net = -1, .node = -1, .point = -1}};
    f.domain_name = "gate\\way.org";
    f.node_name = "rich";
    f.full_name = "Rich \"Gate\" Way";
    f.node_aliases = {"rich.uucp", "rg", "r\\g"};
    f.organization = "Org \\ Name";
    f.bang_path = "rich!uunet\\x";
    f.smail_path = "C:\\SMAIL";
    // One host with all its members set, one with just a name and salt, one between. 0x3F sets the
    // five keyword bits and 0x20, which has no keyword; 0x05 gives NEWS and BATCH.
    f.hosts = {
        Host{.name = "uunet",
             .full_name = "UUNET",
             .flags = 0x3F,
             .salt = 'K',
             .aliases = {"uu.net", "uunet.uu.net"},
             .sends = {"comp.*", "news.*", "C:\\X"}},
        Host{.name = "bare", .salt = 'z'},
        Host{.name = "half", .flags = 0x05, .salt = '#', .sends = {"misc.*"}},
    };
    f.editor = "C:\\BIN\\EDIT.EXE";
    f.names = {"Ada Operator", "Sysop"};
    f.modem_init = "AT&F\r\n";
    // The escaped quote also ends the hex escape before it; a hex digit there would be read into
    // \x7F.
    f.modem_end = "+++\tATH0\x7F\"q\\";
    f.dial_prefix = "ATDT\x01\x1F\x80";
    f.dial_suffix = "\x1b\xff\r";
    f.fido_aliases = {
        FidoAlias{.from = "postmaster", .to = "Sysop", .note = "local mail"},
        FidoAlias{.from = "ada", .to = "Ada Operator", .address = {.zone = 1, .net = 2, .node = 3, .point = 0}},
        FidoAlias{.from = "bob", .to = "Bob", .address = {.zone = 1, .net = 2, .node = 3, .point = -1}},
        FidoAlias{.from = "cy",
                  .to = "Cy",
                  .note = "C:\\N",
                  .address = {.zone = -1, .net = -1, .node = 5, .point = -1}},
    };
    f.forwards = {
        Forward{.name = "sysop", .addresses = {"sysop@uunet.uu.net", "ada@example.org\r", "C:\\F"}},
        Forward{.name = "nobody"},
    };
    f.gateway_on = 1;
    f.gateway_text = "C:\\GATE";
    f.debug_path = "C:\\NEWS\\DEBUG.TXT";
    f.log_path = "C:\\NEWS\\LOG.TXT";
    f.signature_path = "C:\\NEWS\\SIG.TXT";
    f.mail_path = "C:\\FIDO\\MAIL";
    f.files_path = "C:\\FIDO\\FILES";
    f.attaches = {"C:\\FIDO\\ATTACH", "D:\\A"};
    f.spool_path = "C:\\UUCP\\SPOOL";
    f.save_path = "C:\\NEWS\\SAVE";
    f.save_flags = 0x3F;
    f.orphans_path = "C:\\NEWS\\ORPHANS";
    f.orphans_flags = 0x0F;
    f.bbs_files_path = "C:\\BBS\\FILES";
    f.arc_flags = 0x0F;
    // The three entries leave keep at its default, set it above zero and set it below zero.
    f.expires = {Expire{.target = "comp.*", .days = 14}, Expire{.target = "C:\\NEWS\\JUNK", .days = 3, .keep = 50},
                 Expire{.target = "x", .days = 1, .keep = -2}};
    f.texts = {GroupList{.name = "C:\\NEWS\\TEXT",
                         .groups = {"comp.lang.c", "comp.os.msdos", "news.admin", "misc.misc"}},
               GroupList{.name = "T2"}};
    f.fidos = {GroupList{.name = "FIDO\\NEWS", .groups = {"fido.news", "fido.sysop", "fido.c"}}};
    f.trash = {"alt.flame", "junk", "a.b", "c.d"};
    return f;
}

} // namespace cfgshow::test

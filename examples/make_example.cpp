// Writes the bundled example: a small compiled control file in which every
// kind of statement appears.
//
//   make_example OUTPUT

#include "fixture/compiled_file_builder.h"

#include <cstdio>
#include <vector>

namespace {

cfgshow::fixture::CompiledFile example()
{
    using namespace cfgshow::fixture;
    CompiledFile f;
    f.title = "Example gateway between UUCP and FidoNet";
    f.system_type = 5;
    f.baud = 2400;
    f.histcycle = 7;
    f.own_address = {.zone = 1, .net = 234, .node = 56, .point = 0};
    f.akas = {{.zone = 1, .net = 234, .node = 560, .point = 0}, {.zone = 99, .net = 1, .node = 2, .point = 3}};
    f.domain_name = "example.org";
    f.node_name = "mixx";
    f.full_name = "Example Gateway";
    f.node_aliases = {"mixx.uucp", "gate"};
    f.organization = "Example Users' Group";
    f.bang_path = "mixx!uunet";
    f.smail_path = "uunet";
    f.hosts = {
        Host{.name = "uunet", .full_name = "UUNET Communications", .flags = 0x1F, .salt = 'K',
             .aliases = {"uunet.uu.net"}, .sends = {"comp.*", "news.*"}},
        Host{.name = "local", .salt = 'a'},
    };
    f.editor = "C:\\BIN\\EDIT.EXE";
    f.names = {"Ada Operator", "Sysop"};
    f.modem_init = "ATZ\r";
    f.modem_end = "+++\tATH0\r";
    f.dial_prefix = "ATDT";
    f.dial_suffix = "\x1b\r";
    f.fido_aliases = {
        FidoAlias{.from = "postmaster", .to = "Sysop", .note = "local mail"},
        FidoAlias{.from = "ada", .to = "Ada Operator", .address = {.zone = 1, .net = 234, .node = 1, .point = 0}},
    };
    f.forwards = {
        Forward{.name = "sysop", .addresses = {"sysop@uunet.uu.net", "ada@example.org\r"}},
    };
    f.gateway_on = 1;
    f.gateway_text = "mixx gateway";
    f.debug_path = "C:\\NEWS\\DEBUG.TXT";
    f.log_path = "C:\\NEWS\\LOG.TXT";
    f.signature_path = "C:\\NEWS\\SIG.TXT";
    f.mail_path = "C:\\FIDO\\MAIL";
    f.files_path = "C:\\FIDO\\FILES";
    f.attaches = {"C:\\FIDO\\ATTACH"};
    f.spool_path = "C:\\UUCP\\SPOOL";
    f.save_path = "C:\\NEWS\\SAVE";
    f.save_flags = 0x0F;
    f.orphans_path = "C:\\NEWS\\ORPHANS";
    f.orphans_flags = 0x05;
    f.bbs_files_path = "C:\\BBS\\FILES";
    f.arc_flags = 0x0F;
    f.expires = {Expire{.target = "comp.*", .days = 14}, Expire{.target = "C:\\NEWS\\JUNK", .days = 3, .keep = 50}};
    f.texts = {GroupList{.name = "C:\\NEWS\\TEXT", .groups = {"comp.lang.c", "comp.os.msdos", "news.admin", "misc.misc"}}};
    f.fidos = {GroupList{.name = "FIDONEWS", .groups = {"fido.news", "fido.sysop"}}};
    f.trash = {"alt.flame", "junk"};
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_example OUTPUT\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = example().build();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

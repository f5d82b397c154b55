// System, Baud, Node, Aka, DomainName, NodeName, Organization,
// BangPath, SMailPath and the UUCP hosts.

#include "listing/listing_support.h"

#include <gtest/gtest.h>

namespace cfgshow::test {
namespace {

using fixture::CompiledFile;
using fixture::Host;

// Types 1 to 7 have names; 0, negative numbers and numbers from 8 up show as "Unknown".
TEST(Site, SystemTypeNames)
{
    // 256 + 3 has the low byte 3, so code that looked at one byte alone would show "Fido" for it.
    // The two ends of the 16-bit range check that no such value is used as an index.
    const std::vector<std::pair<std::int16_t, std::string>> cases{
        {0, "Unknown"},      {1, "Fido_v11w"},   {2, "Fido_v12e"},     {3, "Fido"},    {4, "Opus_v0.00"},
        {5, "Opus"},         {6, "SEAdog"},      {7, "TBBS"},          {8, "Unknown"}, {-1, "Unknown"},
        {-32768, "Unknown"}, {32767, "Unknown"}, {256 + 3, "Unknown"},
    };
    std::vector<FieldCase> field_cases;
    for (const auto& [type, name] : cases) {
        // The type is captured by value, since the setter is stored and runs after this loop has
        // ended. Baud and Node are in the expected text because the addresses part is compared as
        // a whole, here with both at zero.
        field_cases.push_back({std::to_string(type),
                               [system_type = type](CompiledFile& f) { f.system_type = system_type; },
                               "System\t\t" + name + "\nBaud\t\t0\nNode\t\t0:0/0\n"});
    }
    // The member pointer picks the part of the expected body that the cases fill in. The last
    // argument is the blank line that closes that part, so the texts above end after their last
    // statement.
    expect_part(&ExpectedBody::addresses, field_cases, "\n");
}

// A point is written only when it is above zero: 4:5/6 with point 3 shows as 4:5/6.3, with point 0
// or -1 as 4:5/6. The zero address with point 1 still shows its zeros, as 0:0/0.1.
TEST(Site, BaudNodeAndAkaAddresses)
{
    // No closing text is passed here, so each expected text ends with the blank line itself.
    expect_part(&ExpectedBody::addresses,
                {
                    {"no points",
                     [](CompiledFile& f) {
                         // Baud is printed as a signed number: -1 stays -1 and does not become
                         // 65535.
                         f.baud = -1;
                         f.own_address = {.zone = 1, .net = 2, .node = 3, .point = -1};
                         f.akas = {{.zone = 4, .net = 5, .node = 6, .point = 0},
                                   {.zone = 4, .net = 5, .node = 6, .point = 3},
                                   {.zone = 4, .net = 5, .node = 6, .point = -1},
                                   {.zone = 0, .net = 0, .node = 0, .point = 1}};
                     },
                     "System\t\tUnknown\nBaud\t\t-1\nNode\t\t1:2/3\nAka\t\t4:5/6\nAka\t\t4:5/6.3\nAka\t\t4:5/6\n"
                     "Aka\t\t0:0/0.1\n\n"},
                    {"node point above zero",
                     [](CompiledFile& f) {
                         f.baud = 32767;
                         f.own_address = {.zone = 1, .net = 2, .node = 3, .point = 3};
                     },
                     "System\t\tUnknown\nBaud\t\t32767\nNode\t\t1:2/3.3\n\n"},
                });
}

// Backslashes come out single and inner quotes bare, in the names as well as in the two paths.
TEST(Site, QuotedTextsKeepBackslashesAndAreNotInPathForm)
{
    CompiledFile f;
    f.domain_name = "a\\b";
    f.node_name = "n\\m";
    // The text ends in a backslash, so the expected line has it right before the closing quote.
    // The later backslash, after that quote and a space, is the continuation that leads to the
    // Alias line.
    f.full_name = "F \"u\" \\";
    f.node_aliases = {"al\\ias"};
    f.organization = "O\\rg";
    f.bang_path = "C:\\BANG";
    f.smail_path = "C:\\SMAIL";
    ExpectedBody expected;
    expected.node_name =
        "DomainName\t\"a\\b\"\nNodeName\t\"n\\m\"   Fullname \"F \"u\" \\\" \\\n\t\tAlias \"al\\ias\"\n\n";
    expected.paths = "Organization\t\"O\\rg\"\nBangPath\t\"C:\\BANG\"\nSMailPath\t\"C:\\SMAIL\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// A field set alone shows which statements depend on it. DomainName appears just when it has text,
// while NodeName and Fullname come as a pair, with empty quotes for whichever is missing. An alias
// adds the continuation backslash to the line before it.
TEST(Site, EachOptionalStatementAlone)
{
    expect_part(&ExpectedBody::node_name,
                {
                    {"domain", [](CompiledFile& f) { f.domain_name = "d"; },
                     "DomainName\t\"d\"\nNodeName\t\"\"   Fullname \"\"\n\n"},
                    {"node name", [](CompiledFile& f) { f.node_name = "n"; }, "NodeName\t\"n\"   Fullname \"\"\n\n"},
                    {"full name", [](CompiledFile& f) { f.full_name = "F"; }, "NodeName\t\"\"   Fullname \"F\"\n\n"},
                    {"one alias",
                     [](CompiledFile& f) {
                         f.node_name = "mixx";
                         f.node_aliases = {"gate"};
                     },
                     "NodeName\t\"mixx\"   Fullname \"\" \\\n\t\tAlias \"gate\"\n\n"},
                });
    // Each is followed by the blank line that always ends the paths.
    expect_part(&ExpectedBody::paths,
                {
                    {"organization", [](CompiledFile& f) { f.organization = "o"; }, "Organization\t\"o\"\n"},
                    {"bang path", [](CompiledFile& f) { f.bang_path = "b"; }, "BangPath\t\"b\"\n"},
                    {"smail path", [](CompiledFile& f) { f.smail_path = "s"; }, "SMailPath\t\"s\"\n"},
                },
                "\n");
}

TEST(Site, FullWidthTextsEndAtTheEndOfTheirField)
{
    // Each field is filled to its width with no NUL; the field after it holds
    // text that must not show.
    CompiledFile f;
    // The widths in bytes are 40 for the three names, 66 for the organization and 256 for each of
    // the two paths. The expected strings below repeat these numbers, so a change of a width has
    // to be made in both places.
    f.full_name = std::string(40, 'f');
    f.node_name = std::string(40, 'n');
    f.bang_path = std::string(256, 'b');
    f.smail_path = std::string(256, 's');
    f.domain_name = std::string(40, 'd');
    f.organization = std::string(66, 'o');
    f.editor = "E";
    ExpectedBody expected;
    expected.node_name = "DomainName\t\"" + std::string(40, 'd') + "\"\nNodeName\t\"" + std::string(40, 'n') +
                         "\"   Fullname \"" + std::string(40, 'f') + "\"\n\n";
    expected.paths = "Organization\t\"" + std::string(66, 'o') + "\"\nBangPath\t\"" + std::string(256, 'b') +
                     "\"\nSMailPath\t\"" + std::string(256, 's') + "\"\n\n";
    expected.dialling = "Editor\t\t\"E\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// The same limit for entries of lists. The short "b" and "t" follow full entries, so a read that
// ran on past 40 bytes would join them to the text before.
TEST(Site, FullWidthAliasAndHostTexts)
{
    CompiledFile f;
    f.node_aliases = {std::string(40, 'a'), "b"};
    f.hosts = {Host{.name = std::string(40, 'h'),
                    .full_name = std::string(40, 'F'),
                    .salt = 'x',
                    .aliases = {std::string(40, 'A')},
                    .sends = {std::string(40, 'S'), "t"}}};
    ExpectedBody expected;
    expected.node_name =
        "NodeName\t\"\"   Fullname \"\" \\\n\t\tAlias \"" + std::string(40, 'a') + "\" \\\n\t\tAlias \"b\"\n\n";
    // The host's name is used twice, in UUCPHost and again in quotes at the start of Send; the
    // names sent follow it without quotes.
    expected.hosts = "# salt for this host is \"x\".\nUUCPHost\t\"" + std::string(40, 'h') + "\"   Fullname \"" +
                     std::string(40, 'F') + "\" \\\n\t\tAlias \"" + std::string(40, 'A') + "\"\nSend\t\t\"" +
                     std::string(40, 'h') + "\" " + std::string(40, 'S') + " t\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// Each of the five low bits adds one keyword, written in order from the lowest bit up; higher bits
// add nothing.
TEST(Site, HostFlags)
{
    // 0x12 is 0x10 + 0x02 and gives SMAIL COMPRESS16; 0x29 is 0x20 + 0x08 + 0x01 and gives NEWS
    // COMPRESS12, as 0x20 is ignored. 0xFFE0 is every bit but the five, and needs the cast because
    // it does not fit a signed 16-bit value in braces.
    const std::vector<std::pair<std::int16_t, std::string>> cases{
        {0x00, ""},
        {0x01, " NEWS"},
        {0x02, " SMAIL"},
        {0x04, " BATCH"},
        {0x08, " COMPRESS12"},
        {0x10, " COMPRESS16"},
        {0x20, ""},
        {0x40, ""},
        {static_cast<std::int16_t>(0xFFE0), ""},
        {0x1F, " NEWS SMAIL BATCH COMPRESS12 COMPRESS16"},
        {-1, " NEWS SMAIL BATCH COMPRESS12 COMPRESS16"},
        {0x12, " SMAIL COMPRESS16"},
        {0x29, " NEWS COMPRESS12"},
    };
    std::vector<FieldCase> field_cases;
    for (const auto& [flags, keywords] : cases) {
        // With an empty full name a host has no Fullname at all, unlike NodeName, so the keywords
        // come right after the quoted name.
        field_cases.push_back(
            {std::to_string(flags),
             [host_flags = flags](CompiledFile& f) { f.hosts = {Host{.name = "h", .flags = host_flags, .salt = 's'}}; },
             "# salt for this host is \"s\".\nUUCPHost\t\"h\"" + keywords + "\n"});
    }
    expect_part(&ExpectedBody::hosts, field_cases, "\n");
}

// The salt is a 16-bit value of which the low byte alone is written: 0x4142 gives 0x42, "B", and
// 0xFF00 gives a NUL.
TEST(Site, HostSaltCommentWritesTheLowByteRawWhateverItsValue)
{
    struct Case {
        std::int16_t salt;
        std::string written;
    };
    // A NUL is built with a count, since a std::string made from the literal "\0" would be empty.
    // Quote, backslash and newline are expected unescaped, like the other bytes.
    const std::vector<Case> cases{
        {0x41, "A"},
        {0x1B, "\x1b"},
        {0xFF, "\xff"},
        {-1, "\xff"},
        {0x00, std::string(1, '\0')},
        {0x0A, "\n"},
        {0x22, "\""},
        {0x5C, "\\"},
        {0x80, "\x80"},
        {0x7F, "\x7f"},
        {0x4142, "B"},
        {static_cast<std::int16_t>(0xFF00), std::string(1, '\0')},
    };
    std::vector<FieldCase> field_cases;
    for (const Case& c : cases) {
        field_cases.push_back({std::to_string(c.salt),
                               [salt = c.salt](CompiledFile& f) { f.hosts = {Host{.name = "h", .salt = salt}}; },
                               "# salt for this host is \"" + c.written + "\".\nUUCPHost\t\"h\"\n"});
    }
    expect_part(&ExpectedBody::hosts, field_cases, "\n");
}

TEST(Site, HostsAreReadWithTheirListsInFileOrder)
{
    CompiledFile f;
    // The four hosts have both lists, sends alone, aliases alone and neither, so names credited to
    // the wrong host would show.
    f.hosts = {
        Host{.name = "one", .full_name = "One", .flags = 0x03, .salt = '1', .aliases = {"o1", "o2"}, .sends = {"s1"}},
        Host{.name = "two", .salt = '2', .sends = {"a", "b"}},
        Host{.name = "three", .salt = '3', .aliases = {"t1"}},
        Host{.name = "four", .salt = '4'},
    };
    ExpectedBody expected;
    // The continuation backslash stands on the UUCPHost line when an alias follows, and on each
    // alias but the last. Send is left out when its list is empty, and a blank line closes every
    // host.
    expected.hosts = "# salt for this host is \"1\".\nUUCPHost\t\"one\"   Fullname \"One\" NEWS SMAIL \\\n"
                     "\t\tAlias \"o1\" \\\n\t\tAlias \"o2\"\nSend\t\t\"one\" s1\n\n"
                     "# salt for this host is \"2\".\nUUCPHost\t\"two\"\nSend\t\t\"two\" a b\n\n"
                     "# salt for this host is \"3\".\nUUCPHost\t\"three\" \\\n\t\tAlias \"t1\"\n\n"
                     "# salt for this host is \"4\".\nUUCPHost\t\"four\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

TEST(Site, NegativeListCountsReadNothing)
{
    CompiledFile f;
    // The counts are set by hand in place of the lists' lengths. The second host must still come
    // out right, which it would not if a negative count moved the reading position.
    f.hosts = {Host{.name = "one", .salt = '1', .alias_count = -1, .send_count = -5}, Host{.name = "two", .salt = '2'}};
    ExpectedBody expected;
    expected.hosts =
        "# salt for this host is \"1\".\nUUCPHost\t\"one\"\n\n# salt for this host is \"2\".\nUUCPHost\t\"two\"\n\n";
    // The listing is kept with its result, because the test needs both: a negative count must not
    // be reported as a file cut short.
    const Listed listed = list_fixture(f);
    EXPECT_EQ(body_of(listed.text), expected.text());
    EXPECT_TRUE(listed.result.listed_whole());
}

TEST(Site, EmptyTablesWithCountZeroOrLessAreNotRead)
{
    // Counts of 0 and -3 with offsets pointing anywhere: nothing is read, nothing is cut.
    for (const std::int16_t count : {std::int16_t{0}, std::int16_t{-3}}) {
        CompiledFile f;
        // Entries given here set a table's count and offset directly. The offsets lie before the
        // file, far beyond this small one and on its first byte, so the count has to be checked
        // before the offset is used.
        f.directory = {{Table::aka, {.count = count, .offset = -1}},
                       {Table::node_alias, {.count = count, .offset = 1000000}},
                       {Table::uucp_host, {.count = count, .offset = 0}}};
        const Listed listed = list_fixture(f);
        EXPECT_EQ(body_of(listed.text), ExpectedBody{}.text());
        EXPECT_TRUE(listed.result.listed_whole());
    }
}

TEST(Site, TablesAreReadAtTheirOwnOffsetsWhateverTheOverlap)
{
    // The Aka table over the start of the header and over file_size; the
    // NodeName alias table over the Trash table's names; the Name table over
    // the same names, read again from its own offset.
    CompiledFile f;
    f.trash = {"t1", "t2"};
    // Trash is the only table with contents, so its names start right after the header. They are
    // 40 bytes apart, which puts "t2" at trash_offset + 40.
    const auto trash_offset = static_cast<std::int32_t>(header_size);
    f.directory = {{Table::aka, {.count = 1, .offset = 0}},
                   {Table::node_alias, {.count = 2, .offset = trash_offset}},
                   {Table::name, {.count = 1, .offset = trash_offset + 40}}};
    const Listed listed = list_fixture(f);
    ExpectedBody expected;
    // An address is four 16-bit values, and the first of the file is 7 with zeros after it, hence
    // zone 7.
    expected.addresses = "System\t\tUnknown\nBaud\t\t0\nNode\t\t0:0/0\nAka\t\t7:0/0\n\n";
    expected.node_name = "NodeName\t\"\"   Fullname \"\" \\\n\t\tAlias \"t1\" \\\n\t\tAlias \"t2\"\n\n";
    expected.dialling = "Name\t\t\"t2\"\n\n\n";
    // Trash is still listed in full: other tables reading the same bytes take nothing away from
    // it.
    expected.news = "Histcycle 0\nTrash \\\n\t\tt1 t2 \n\n\n\n";
    EXPECT_EQ(body_of(listed.text), expected.text());
    EXPECT_TRUE(listed.result.listed_whole());

    CompiledFile g;
    // At 8 bytes an entry, the first Aka covers offsets 84 to 91 and the second 92 to 99, where
    // own_address lies.
    g.directory = {{Table::aka, {.count = 2, .offset = 84}}};
    // file_size 1834 = 0x072A; then system_type, baud, histcycle 0; then own_address 0.
    expected = ExpectedBody{};
    expected.addresses = "System\t\tUnknown\nBaud\t\t0\nNode\t\t0:0/0\nAka\t\t1834:0/0\nAka\t\t0:0/0\n\n";
    EXPECT_EQ(body_of(g), expected.text());
}

} // namespace
} // namespace cfgshow::test

// Expire, Histcycle, Text, Fido, Trash and the end of the listing.

#include "listing/listing_support.h"

#include <gtest/gtest.h>

namespace cfgshow::test {
namespace {

using fixture::CompiledFile;
using fixture::Expire;
using fixture::GroupList;

// Checks the last section of a listing: Expire, Histcycle, the Text and Fido lists, Trash and the
// blank lines at the end. Most tests go through news_of, which first requires everything before
// this section to equal the listing of an empty file and then returns the rest. If the earlier
// part differs, it returns a marker text that no expectation matches, so the comparison in the
// test fails. The test with large tables fills other sections as well and therefore compares the
// whole body.
std::string news_of(const CompiledFile& f)
{
    const std::string body = body_of(f);
    // Built from the defaults, so news_of suits only fixtures that leave the site, dialling and
    // gateway fields unset.
    const std::string before = ExpectedBody{}.site() + ExpectedBody{}.dialling + ExpectedBody{}.gateway;
    if (body.compare(0, before.size(), before) != 0) {
        return "<other sections differ>";
    }
    return body.substr(before.size());
}

// Histcycle has no value that hides it: zero and negative numbers are written too. Three blank
// lines follow it when no lists are present.
TEST(News, HistcycleAlways)
{
    for (const std::int16_t cycle : {std::int16_t{0}, std::int16_t{7}, std::int16_t{-1}, std::int16_t{-32768}}) {
        CompiledFile f;
        f.histcycle = cycle;
        EXPECT_EQ(news_of(f), "Histcycle " + std::to_string(cycle) + "\n\n\n\n");
    }
}

TEST(News, ExpireRecords)
{
    CompiledFile f;
    f.histcycle = 3;
    // KEEP appears only when the value is above zero: 1 is written, while 0 and -5 are left out.
    // Days are written whatever their sign, and an empty target still gets its quotes. Targets are
    // in path form, over the full 66 characters.
    f.expires = {
        Expire{.target = "comp.*", .days = 14, .keep = 0},  Expire{.target = "C:\\NEWS\\JUNK", .days = 3, .keep = 50},
        Expire{.target = "neg", .days = -1, .keep = -5},    Expire{.target = "one", .days = 0, .keep = 1},
        Expire{.target = std::string(66, '\\'), .days = 2}, Expire{.target = "", .days = 5},
    };
    // The Expire lines come before Histcycle, with no blank line in between.
    EXPECT_EQ(news_of(f), "Expire 14 \"comp.*\"\nExpire 3 KEEP 50 \"C:/NEWS/JUNK\"\nExpire -1 \"neg\"\n"
                          "Expire 0 KEEP 1 \"one\"\nExpire 2 \"" +
                              std::string(66, '/') +
                              "\"\nExpire 5 \"\"\n"
                              "Histcycle 3\n\n\n\n");
}

// Names are set three to a line, each followed by a space. A line is continued only if another
// name follows, so 3 and 6 names end without a backslash while 4 and 7 start a new line. A list
// without names still gets its indent, because the line with the list's name always ends in a
// continuation.
TEST(News, GroupListsOfManySizes)
{
    struct Case {
        int groups;
        std::string lines;
    };
    const std::vector<Case> cases{
        {0, "\t\t"},
        {1, "\t\tg1 "},
        {3, "\t\tg1 g2 g3 "},
        {4, "\t\tg1 g2 g3 \\\n\t\tg4 "},
        {6, "\t\tg1 g2 g3 \\\n\t\tg4 g5 g6 "},
        {7, "\t\tg1 g2 g3 \\\n\t\tg4 g5 g6 \\\n\t\tg7 "},
    };
    // The Text and the Fido statements list their groups alike.
    const std::vector<std::pair<std::string, std::vector<GroupList> CompiledFile::*>> statements{
        {"Text", &CompiledFile::texts},
        {"Fido", &CompiledFile::fidos},
    };
    for (const Case& c : cases) {
        std::vector<std::string> groups;
        for (int i = 1; i <= c.groups; ++i) {
            groups.push_back("g" + std::to_string(i));
        }
        for (const auto& [keyword, table] : statements) {
            CompiledFile f;
            f.*table = {GroupList{.name = "C:\\L", .groups = groups}};
            // After the names come the end of their line, the blank line that closes this list,
            // and the three blank lines that end the listing.
            EXPECT_EQ(news_of(f), "Histcycle 0\n# there are " + std::to_string(c.groups) + " newsgroups for this " +
                                      keyword + " command\n" + keyword + "\t\tC:/L \\\n" + c.lines + "\n\n\n\n\n")
                << keyword << " " << c.groups;
        }
        // An empty trash table writes no Trash statement at all, so zero names is not a case here.
        // Trash wraps its names in the same way but has neither a count line nor a closing blank
        // line of its own.
        if (c.groups > 0) {
            CompiledFile trash_file;
            trash_file.trash = groups;
            EXPECT_EQ(news_of(trash_file), "Histcycle 0\nTrash \\\n" + c.lines + "\n\n\n\n") << c.groups;
        }
    }
}

TEST(News, TextThenFidoThenTrash)
{
    // Every Text record comes before the first Fido record, and each has its own count line. The
    // 66-character list name and the 40-character group check that long names are written whole;
    // list names have no quotes.
    CompiledFile f;
    f.texts = {GroupList{.name = "t1", .groups = {"a"}}, GroupList{.name = "t2", .groups = {"b", "c"}}};
    f.fidos = {GroupList{.name = std::string(66, 'F'), .groups = {std::string(40, 'g')}}};
    f.trash = {"x"};
    EXPECT_EQ(news_of(f), "Histcycle 0\n# there are 1 newsgroups for this Text command\nText\t\tt1 \\\n\t\ta \n\n"
                          "# there are 2 newsgroups for this Text command\nText\t\tt2 \\\n\t\tb c \n\n"
                          "# there are 1 newsgroups for this Fido command\nFido\t\t" +
                              std::string(66, 'F') + " \\\n\t\t" + std::string(40, 'g') +
                              " \n\nTrash \\\n\t\tx \n\n\n\n");
}

TEST(News, NegativeGroupCountListsNoName)
{
    CompiledFile f;
    // The second list shows that a count of -2 takes no names from the file: if it did, u and its
    // group would be listed wrongly.
    f.texts = {GroupList{.name = "t", .group_count = -2}, GroupList{.name = "u", .groups = {"a"}}};
    const Listed listed = list_fixture(f);
    EXPECT_EQ(body_of(listed.text).substr(body_of(listed.text).find("Histcycle")),
              "Histcycle 0\n# there are -2 newsgroups for this Text command\nText\t\tt \\\n\t\t\n\n"
              "# there are 1 newsgroups for this Text command\nText\t\tu \\\n\t\ta \n\n\n\n\n");
    EXPECT_TRUE(listed.result.listed_whole());
}

// The name of a list is a file path and is converted; group names and trashed names keep their
// backslashes.
TEST(News, ListNamesInPathFormButGroupsAndTrashNot)
{
    CompiledFile f;
    f.texts = {GroupList{.name = "C:\\T", .groups = {"g\\1"}}};
    f.trash = {"t\\1"};
    EXPECT_EQ(news_of(f), "Histcycle 0\n# there are 1 newsgroups for this Text command\nText\t\tC:/T \\\n\t\tg\\1 \n\n"
                          "Trash \\\n\t\tt\\1 \n\n\n\n");
}

TEST(News, TablesLargerThanTheReadBuffer)
{
    // More than 128 KiB of hosts and of trashed names, read in the listing's
    // order, which jumps back and forth through the file.
    fixture::CompiledFile f;
    std::string hosts;
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "h" + std::to_string(i);
        f.hosts.push_back(fixture::Host{.name = name, .salt = 'a', .sends = {"s" + std::to_string(i)}});
        // The expected text grows in the same loop as the records, so the two cannot drift apart
        // in number or order.
        hosts += "# salt for this host is \"a\".\nUUCPHost\t\"" + name + "\"\nSend\t\t\"" + name + "\" s" +
                 std::to_string(i) + "\n\n";
    }
    std::string trash = "Trash \\\n\t\t";
    const int names = 4000;
    for (int i = 1; i <= names; ++i) {
        f.trash.push_back("n" + std::to_string(i));
        // The wrapping rule again: break after every third name unless it is the last. With 4000
        // names the last one stands alone on its line, since 3999 is a multiple of three; the
        // check against the last name matters once the number is changed to such a multiple.
        trash += "n" + std::to_string(i) + (i % 3 != 0 || i == names ? " " : " \\\n\t\t");
    }
    // One Aka ahead of the hosts and one Expire ahead of the trashed names add small tables
    // between the large ones in the listing's order.
    f.akas = {{.zone = 1, .net = 2, .node = 3, .point = 4}};
    f.expires = {fixture::Expire{.target = "e", .days = 1}};
    ExpectedBody expected;
    expected.addresses = "System\t\tUnknown\nBaud\t\t0\nNode\t\t0:0/0\nAka\t\t1:2/3.4\n\n";
    expected.hosts = hosts;
    expected.news = "Expire 1 \"e\"\nHistcycle 0\n" + trash + "\n\n\n\n";
    const Listed listed = list_fixture(f);
    EXPECT_EQ(body_of(listed.text), expected.text());
    EXPECT_TRUE(listed.result.listed_whole());
}

} // namespace
} // namespace cfgshow::test

// The Editor, Name, modem string, FidoAlias and Forward statements.

#include "listing/listing_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace cfgshow::test {
namespace {

using fixture::CompiledFile;
using fixture::FidoAlias;
using fixture::Forward;

// Checks the section of the listing that runs from Editor through Name and the modem strings to
// FidoAlias and Forward. Each test fills in a few fields of a fixture, lists it in memory and
// compares all the statements with a body in which the dialling part is replaced, so a stray
// change in another section fails too. The blank lines are part of the contract: one follows the
// names when there are some, one always follows the modem strings, one follows the aliases, and
// one follows each Forward. Hence an alias or Forward expectation starts with a newline even
// though no modem string is set.
TEST(Dialling, EditorInPathForm)
{
    CompiledFile f;
    f.editor = "C:\\BIN\\EDIT.EXE \"x\"";
    ExpectedBody expected;
    // Path form only turns backslashes into slashes. The quotes inside the text stay as they are,
    // without an escape, so the line ends in two quotes.
    expected.dialling = "Editor\t\t\"C:/BIN/EDIT.EXE \"x\"\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

TEST(Dialling, NameBlankLineOnlyWithRecords)
{
    CompiledFile f;
    f.names = {"Ada", std::string(36, 'n'), "C:\\N"};
    ExpectedBody expected;
    // Two newlines follow the last name's own: the blank line that the names bring with them, then
    // the one that ends the modem strings. Names are not paths, so the backslash of the third one
    // stays.
    expected.dialling = "Name\t\t\"Ada\"\nName\t\t\"" + std::string(36, 'n') + "\"\nName\t\t\"C:\\N\"\n\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// Modem strings go out escaped, unlike the Editor path: control bytes and bytes from 0x80 up
// become escapes, while 0x7F, quotes and backslashes pass unchanged. At most 65 bytes of the field
// are rendered. The limit counts field bytes, not written characters: 66 carriage returns give 65
// escapes, which is 130 characters.
TEST(Dialling, ModemStringsEachAloneAndEscaped)
{
    // Each is followed by the blank line that always ends the modem strings.
    expect_part(&ExpectedBody::dialling,
                {
                    {"init", [](CompiledFile& f) { f.modem_init = "AT\r"; }, "ModemInit\t\"AT\\r\"\n"},
                    {"end", [](CompiledFile& f) { f.modem_end = "\x1b\a\x7f"; }, "ModemEnd\t\"\\x1B\\x07\x7f\"\n"},
                    {"prefix", [](CompiledFile& f) { f.dial_prefix = "C:\\\"D\""; }, "DialPrefix\t\"C:\\\"D\"\"\n"},
                    {"suffix", [](CompiledFile& f) { f.dial_suffix = "\x80\xff\t\n"; },
                     "DialSuffix\t\"\\x80\\xFF\\t\\n\"\n"},
                    {"66 bytes", [](CompiledFile& f) { f.modem_init = std::string(66, 'M'); },
                     "ModemInit\t\"" + std::string(65, 'M') + "\"\n"},
                    {"66 escapes", [](CompiledFile& f) { f.dial_suffix = std::string(66, '\r'); },
                     "DialSuffix\t\"" + repeated("\\r", 65) + "\"\n"},
                },
                "\n");
}

TEST(Dialling, ModemStringsInOrder)
{
    // The fields are set in another order than they are listed, and each has its own text, so a
    // swapped pair of statements would show.
    CompiledFile f;
    f.modem_init = "I";
    f.modem_end = "E";
    f.dial_prefix = "P";
    f.dial_suffix = "S";
    f.editor = "ed";
    f.names = {"n"};
    ExpectedBody expected;
    expected.dialling = "Editor\t\t\"ed\"\nName\t\t\"n\"\n\nModemInit\t\"I\"\nModemEnd\t\"E\"\nDialPrefix\t\"P\"\n"
                        "DialSuffix\t\"S\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// The word local stands for an address only if all four parts are -1; one other value is enough
// for the numeric form, in which the remaining -1 parts are written out. The point is left out
// only when it is -1, so 0 gives 1:2/3.0 and -2 gives 1:2/3.-2. This differs from
// write_address_line, which drops every point that is not above zero.
TEST(Dialling, FidoAliasAddresses)
{
    const std::vector<std::pair<NodeAddress, std::string>> addresses{
        {{.zone = -1, .net = -1, .node = -1, .point = -1}, "local"},
        {{.zone = -1, .net = -1, .node = 5, .point = -1}, "-1:-1/5"},
        {{.zone = 1, .net = -1, .node = -1, .point = -1}, "1:-1/-1"},
        {{.zone = -1, .net = -1, .node = -1, .point = 0}, "-1:-1/-1.0"},
        {{.zone = 1, .net = 2, .node = 3, .point = -1}, "1:2/3"},
        {{.zone = 1, .net = 2, .node = 3, .point = 0}, "1:2/3.0"},
        {{.zone = 1, .net = 2, .node = 3, .point = 4}, "1:2/3.4"},
        {{.zone = 1, .net = 2, .node = 3, .point = -2}, "1:2/3.-2"},
        {{.zone = 0, .net = 0, .node = 0, .point = 0}, "0:0/0.0"},
    };
    std::vector<FieldCase> cases;
    for (const auto& [address, written] : addresses) {
        // The address is copied into the closure because the setter runs later, inside
        // expect_part, when this iteration's bindings are gone.
        cases.push_back({written,
                         [alias_address = address](CompiledFile& f) {
                             f.fido_aliases = {FidoAlias{.from = "a", .to = "b", .address = alias_address}};
                         },
                         "\nFidoAlias\t\"a\" \"b\" " + written + "\n"});
    }
    expect_part(&ExpectedBody::dialling, cases, "\n");
}

TEST(Dialling, FidoAliasFullWidthTextsAndNote)
{
    CompiledFile f;
    // The first alias fills its texts to 36, 36 and 66 characters, to show that no field runs into
    // the next and that the note is not cut to 65 as a modem string is. It sets no address and is
    // listed as local. The second shows that empty names still get their quotes and that a note is
    // neither escaped nor put in path form.
    f.fido_aliases = {
        FidoAlias{.from = std::string(36, 'f'), .to = std::string(36, 't'), .note = std::string(66, 'n')},
        FidoAlias{.from = "", .to = "", .note = "C:\\x \"q\"", .address = {.zone = 1, .net = 2, .node = 3, .point = 0}},
    };
    ExpectedBody expected;
    expected.dialling = "\nFidoAlias\t\"" + std::string(36, 'f') + "\" \"" + std::string(36, 't') + "\" local \"" +
                        std::string(66, 'n') + "\"\nFidoAlias\t\"\" \"\" 1:2/3.0 \"C:\\x \"q\"\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

TEST(Dialling, ForwardWithThreeAddresses)
{
    CompiledFile f;
    f.forwards = {Forward{.name = "sysop", .addresses = {"a@b", "c\\d", "e"}}};
    ExpectedBody expected;
    // A backslash after the name and after each address but the last continues the statement on
    // the next line. Addresses keep their own backslashes.
    expected.dialling = "\n# there are 3 addresses for this Forward command\nForward \"sysop\" \\\n\t\"a@b\" \\\n"
                        "\t\"c\\d\" \\\n\t\"e\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

// One Forward whose address bytes and count are given separately, so that a case can hold bytes
// that a plain list of addresses could not express.
struct PieceCase {
    const char* what;
    std::string bytes;  // the bytes after the Forward record, up to the next record
    std::int16_t count; // address_count
    std::vector<std::string> addresses;
};

// The count says how many pieces to read, not how many lines. A piece ends after a newline or
// after 255 bytes, whichever comes first, and loses that one newline. So 254 characters and a
// newline make one piece, while 255 characters fill a piece and leave the newline to form a
// second, empty one. A NUL ends the text of a piece, but the bytes after it up to the newline
// still belong to that piece.
TEST(Dialling, ForwardAddressPieces)
{
    const std::string l254(254, 'x');
    const std::string l255(255, 'y');
    const std::string l300(300, 'z');
    const std::vector<PieceCase> cases{
        {"newline removed", "abc\n", 1, {"abc"}},
        {"carriage return kept", "abc\r\n", 1, {"abc\r"}},
        {"text ends at first NUL", std::string("ab\0cd\n", 6), 1, {"ab"}},
        {"only the first newline removed", "\n", 1, {""}},
        {"empty lines", "\n\n", 2, {"", ""}},
        {"254 chars and newline: one address", l254 + "\n", 1, {l254}},
        {"255 chars and newline: two addresses", l255 + "\n", 2, {l255, ""}},
        {"300 chars: 255 then 45", l300 + "\n", 2, {std::string(255, 'z'), std::string(45, 'z')}},
        {"backslash and quote kept", "C:\\a \"b\"\n", 1, {"C:\\a \"b\""}},
        {"CR in the middle kept", "a\rb\n", 1, {"a\rb"}},
        {"zero addresses", "", 0, {}},
        {"negative count", "", -2, {}},
    };
    for (const PieceCase& c : cases) {
        CompiledFile f;
        // The second Forward guards the reading position: if the pieces of the first took too few
        // or too many bytes, this record would be listed wrongly.
        f.forwards = {Forward{.name = "n", .address_bytes = c.bytes, .address_count = c.count},
                      Forward{.name = "next", .addresses = {"after"}}};
        // The count is written as stored, so -2 appears in the comment line although no address is
        // read.
        std::string forward =
            "# there are " + std::to_string(c.count) + " addresses for this Forward command\nForward \"n\"";
        for (const std::string& address : c.addresses) {
            forward += " \\\n\t\"" + address + "\"";
        }
        ExpectedBody expected;
        expected.dialling = "\n" + forward +
                            "\n\n# there are 1 addresses for this Forward command\nForward \"next\" \\\n"
                            "\t\"after\"\n\n";
        const Listed listed = list_fixture(f);
        EXPECT_EQ(body_of(listed.text), expected.text()) << c.what;
        EXPECT_TRUE(listed.result.listed_whole()) << c.what;
    }
}

TEST(Dialling, FullWidthForwardNameDoesNotRunIntoItsCount)
{
    CompiledFile f;
    f.forwards = {Forward{.name = std::string(36, 'F'), .addresses = {"a"}}};
    ExpectedBody expected;
    expected.dialling =
        "\n# there are 1 addresses for this Forward command\nForward \"" + std::string(36, 'F') + "\" \\\n\t\"a\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

TEST(Dialling, FidoAliasAndForwardTogether)
{
    CompiledFile f;
    f.fido_aliases = {FidoAlias{.from = "a", .to = "b"}};
    // Without addresses the name ends the line, with no continuation backslash.
    f.forwards = {Forward{.name = "x"}};
    ExpectedBody expected;
    expected.dialling =
        "\nFidoAlias\t\"a\" \"b\" local\n\n# there are 0 addresses for this Forward command\nForward \"x\"\n\n";
    EXPECT_EQ(body_of(f), expected.text());
}

} // namespace
} // namespace cfgshow::test

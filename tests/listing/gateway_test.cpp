// Gateway, the paths, Attach, Spool, Save, Orphans, BBSFiles and Arc.

#include "listing/listing_support.h"

#include <gtest/gtest.h>

namespace cfgshow::test {
namespace {

using fixture::CompiledFile;

// The section without the blank line that always ends it.
void expect_gateway(const std::vector<FieldCase>& cases) { expect_part(&ExpectedBody::gateway, cases, "\n"); }

// Any nonzero value switches the gateway on. The value -1 would catch a test for above zero, and
// 256 one that looks at the low byte only. The text matters only when the gateway is on, and
// without it the keyword stands alone, with no tabs. The text is not a path, so its backslashes
// and quotes are kept.
TEST(Gateway, OnAndOffWithAndWithoutText)
{
    expect_gateway({
        {"on, no text", [](CompiledFile& f) { f.gateway_on = 1; }, "Gateway\n"},
        {"on -1, no text", [](CompiledFile& f) { f.gateway_on = -1; }, "Gateway\n"},
        {"on 256", [](CompiledFile& f) { f.gateway_on = 256; }, "Gateway\n"},
        {"on with text keeping backslashes",
         [](CompiledFile& f) {
             f.gateway_on = 1;
             f.gateway_text = "C:\\GATE \"g\"";
         },
         "Gateway\t\t\"C:\\GATE \"g\"\"\n"},
        {"on with 36-byte text",
         [](CompiledFile& f) {
             f.gateway_on = 2;
             f.gateway_text = std::string(36, 'g');
         },
         "Gateway\t\t\"" + std::string(36, 'g') + "\"\n"},
        {"off with text", [](CompiledFile& f) { f.gateway_text = "text"; }, ""},
    });
}

// Every backslash becomes a slash, including a trailing or doubled one. Keywords of eight or more
// letters, Signature and BBSFiles, are followed by one tab and the shorter ones by two. A path of
// 66 backslashes comes out as 66 slashes, so the limit of 65 bytes for escaped modem strings does
// not apply here. Each Attach record makes its own line, in table order.
TEST(Gateway, PathsInPathForm)
{
    expect_gateway({
        {"debug", [](CompiledFile& f) { f.debug_path = "C:\\D"; }, "Debug\t\t\"C:/D\"\n"},
        {"log", [](CompiledFile& f) { f.log_path = "C:\\NEWS\\LOG.TXT"; }, "Log\t\t\"C:/NEWS/LOG.TXT\"\n"},
        {"signature", [](CompiledFile& f) { f.signature_path = "\\S"; }, "Signature\t\"/S\"\n"},
        {"mail", [](CompiledFile& f) { f.mail_path = "M\\"; }, "Mail\t\t\"M/\"\n"},
        {"files", [](CompiledFile& f) { f.files_path = "F\\\\"; }, "Files\t\t\"F//\"\n"},
        {"spool", [](CompiledFile& f) { f.spool_path = "S\\P"; }, "Spool\t\t\"S/P\"\n"},
        {"bbs files", [](CompiledFile& f) { f.bbs_files_path = "B\\F"; }, "BBSFiles\t\"B/F\"\n"},
        {"full-width log", [](CompiledFile& f) { f.log_path = std::string(66, '\\'); },
         "Log\t\t\"" + std::string(66, '/') + "\"\n"},
        {"attach",
         [](CompiledFile& f) {
             f.attaches = {"A\\1", std::string(66, 'a'), "A\\3"};
         },
         "Attach\t\t\"A/1\"\nAttach\t\t\"" + std::string(66, 'a') + "\"\nAttach\t\t\"A/3\"\n"},
    });
}

TEST(Gateway, AllPathsInOrder)
{
    // One case with everything set fixes the order of the statements. Each path has a different
    // text, so a line that shows another field's path fails. No blank line separates the
    // statements; only the one that ends the section follows.
    expect_gateway(
        {{"all",
          [](CompiledFile& f) {
              f.gateway_on = 1;
              f.debug_path = "d";
              f.log_path = "l";
              f.signature_path = "s";
              f.mail_path = "m";
              f.files_path = "f";
              f.attaches = {"a"};
              f.spool_path = "sp";
              f.save_path = "sa";
              f.orphans_path = "o";
              f.bbs_files_path = "b";
              f.arc_flags = 1;
          },
          "Gateway\nDebug\t\t\"d\"\nLog\t\t\"l\"\nSignature\t\"s\"\nMail\t\t\"m\"\nFiles\t\t\"f\"\nAttach\t\t\"a\"\n"
          "Spool\t\t\"sp\"\nSave\t\t\"sa\"\nOrphans\t\t\"o\"\nBBSFiles\t\"b\"\nArc\t\tFIDO \n"}});
}

// Both statements take their keywords from the low bits of a flags word, but not from the same
// ones. Save knows 1, 2, 4 and 8, so 0x0A, which is 2 + 8, gives MAILOUT NEWSOUT. Orphans knows
// only 1 and 4, so 0x0F gives MAILIN NEWSIN, and 2 or 8 alone adds nothing. Unknown bits are
// ignored, and -1, with all bits set, gives every keyword the statement has.
TEST(Gateway, SaveAndOrphansOptions)
{
    // Pointers to members let one loop drive both statements: each case names the path and the
    // flags field it sets.
    struct Case {
        std::string CompiledFile::*path;
        std::int16_t CompiledFile::*flags;
        std::int16_t bits;
        std::string line; // with the path C:\DIR
    };
    // Shorthands that keep each row of the table on one line.
    const auto save = &CompiledFile::save_path;
    const auto save_flags = &CompiledFile::save_flags;
    const auto orphans = &CompiledFile::orphans_path;
    const auto orphans_flags = &CompiledFile::orphans_flags;
    const std::vector<Case> cases{
        {save, save_flags, 0x00, "Save\t\t\"C:/DIR\"\n"},
        {save, save_flags, 0x01, "Save\t\t\"C:/DIR\" MAILIN\n"},
        {save, save_flags, 0x02, "Save\t\t\"C:/DIR\" MAILOUT\n"},
        {save, save_flags, 0x04, "Save\t\t\"C:/DIR\" NEWSIN\n"},
        {save, save_flags, 0x08, "Save\t\t\"C:/DIR\" NEWSOUT\n"},
        {save, save_flags, 0x0F, "Save\t\t\"C:/DIR\" MAILIN MAILOUT NEWSIN NEWSOUT\n"},
        {save, save_flags, 0x10, "Save\t\t\"C:/DIR\"\n"},
        {save, save_flags, 0x0A, "Save\t\t\"C:/DIR\" MAILOUT NEWSOUT\n"},
        {save, save_flags, -1, "Save\t\t\"C:/DIR\" MAILIN MAILOUT NEWSIN NEWSOUT\n"},
        {orphans, orphans_flags, 0x00, "Orphans\t\t\"C:/DIR\"\n"},
        {orphans, orphans_flags, 0x01, "Orphans\t\t\"C:/DIR\" MAILIN\n"},
        {orphans, orphans_flags, 0x02, "Orphans\t\t\"C:/DIR\"\n"},
        {orphans, orphans_flags, 0x04, "Orphans\t\t\"C:/DIR\" NEWSIN\n"},
        {orphans, orphans_flags, 0x08, "Orphans\t\t\"C:/DIR\"\n"},
        {orphans, orphans_flags, 0x0F, "Orphans\t\t\"C:/DIR\" MAILIN NEWSIN\n"},
        {orphans, orphans_flags, -1, "Orphans\t\t\"C:/DIR\" MAILIN NEWSIN\n"},
    };
    for (const Case& c : cases) {
        CompiledFile f;
        // The member access in c.path binds tighter than the pointer-to-member operator, so this
        // sets the field of f that the case names.
        f.*c.path = "C:\\DIR";
        f.*c.flags = c.bits;
        ExpectedBody expected;
        expected.gateway = c.line + "\n";
        EXPECT_EQ(body_of(f), expected.text()) << c.line;

        // Without its path the statement is not written, whatever its options.
        CompiledFile no_path;
        // Even with all bits set, flags without a path must leave the body equal to that of an
        // empty file.
        no_path.*c.flags = c.bits;
        EXPECT_EQ(body_of(no_path), ExpectedBody{}.text()) << c.line;
    }
}

// Arc has no path, so its flags alone decide whether it is written: zero gives no line, any other
// value does. A value with only unknown bits, such as 0x10, therefore leaves the keyword and its
// tabs with nothing behind them. Each option is followed by a space, the last one too, unlike the
// options of Save. For example 0x05 is 1 + 4 and gives FIDO and ORPHANS, in bit order.
TEST(Gateway, ArcFlags)
{
    const std::vector<std::pair<std::int16_t, std::string>> flags{
        {0x00, ""},
        {0x01, "Arc\t\tFIDO \n"},
        {0x02, "Arc\t\tTEXT \n"},
        {0x04, "Arc\t\tORPHANS \n"},
        {0x08, "Arc\t\tSAVE \n"},
        {0x05, "Arc\t\tFIDO ORPHANS \n"},
        {0x0F, "Arc\t\tFIDO TEXT ORPHANS SAVE \n"},
        {0x10, "Arc\t\t\n"},
        {static_cast<std::int16_t>(0x8000), "Arc\t\t\n"},
        {-1, "Arc\t\tFIDO TEXT ORPHANS SAVE \n"},
    };
    for (const auto& [bits, line] : flags) {
        CompiledFile f;
        f.arc_flags = bits;
        ExpectedBody expected;
        // When the flags are zero the line is empty, and only the newline that ends the section
        // remains.
        expected.gateway = line + "\n";
        EXPECT_EQ(body_of(f), expected.text()) << bits;
    }
}

} // namespace
} // namespace cfgshow::test

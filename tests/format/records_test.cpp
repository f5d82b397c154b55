/*
 * Checks how a compiled configuration file is turned back into values, from single integers and
 * fixed-width texts up to the header, the table records and the stream that hands out the bytes.
 * Several cases fill a fixture::CompiledFile, build it to bytes and decode the header first,
 * because the tables are reached through the offsets in its directory. Others lay out the bytes by
 * hand to pin down byte order, field ends and lengths without the fixture. The stream cases rely
 * on an empty result meaning that the request did not fit.
 */
#include "fixture/compiled_file_builder.h"
#include "format/address_piece.h"
#include "format/byte_stream.h"
#include "format/read_header.h"
#include "format/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

// Copies by the string's length, so NULs inside it survive as long as the string was itself built
// with an explicit length.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The texts all differ from one another, so a field decoded from a neighbour's offset shows up as
// the wrong word.
TEST(Records, HeaderFieldsAreDecodedFromTheirOffsets)
{
    fixture::CompiledFile file;
    file.title = "title";
    file.system_type = 3;
    file.baud = -2;
    file.histcycle = 0x1234;
    // 300 is 0x012C and needs both bytes of its field, and -1 shows that the parts of an address
    // are signed.
    file.own_address = {.zone = 1, .net = -1, .node = 300, .point = 4};
    file.full_name = "full";
    file.node_name = "node";
    // One byte short of the field's 256, so the text runs nearly to its end and is followed by a
    // single NUL.
    file.bang_path = std::string(255, 'b');
    file.smail_path = "smail";
    file.domain_name = "domain";
    file.organization = "org";
    file.editor = "edit";
    file.modem_init = "init";
    file.modem_end = "end";
    file.dial_prefix = "prefix";
    file.dial_suffix = "suffix";
    file.gateway_text = "gate";
    file.gateway_on = 1;
    file.debug_path = "debug";
    file.log_path = "log";
    file.signature_path = "sig";
    file.mail_path = "mail";
    file.files_path = "files";
    file.spool_path = "spool";
    file.bbs_files_path = "bbs";
    file.save_flags = 0x0F;
    file.save_path = "save";
    file.orphans_flags = 0x05;
    file.orphans_path = "orphans";
    file.arc_flags = 0x0A;
    // No file can have this size: decoding hands the value on as it stands and does not compare it
    // with the bytes given.
    file.file_size = -5;
    // Replaces the entry the fixture would work out. The four bytes of the offset differ, so any
    // mix-up of their order changes the value; nothing is read at that offset here.
    file.directory[Table::expire] = {.count = 1, .offset = 0x01020304};
    file.directory[Table::trash] = {.count = -3, .offset = -1};
    const std::vector<std::uint8_t> bytes = file.build().bytes;

    const CompiledHeader h = decode_header(ByteArray<header_size>(bytes.data(), header_size));
    // Not set above: 7 is what the fixture writes by default.
    EXPECT_EQ(h.revision, 7);
    EXPECT_EQ(h.title.view(), "title");
    EXPECT_EQ(h.file_size, -5);
    EXPECT_EQ(h.system_type, 3);
    EXPECT_EQ(h.baud, -2);
    EXPECT_EQ(h.histcycle, 0x1234);
    EXPECT_EQ(h.own_address.zone, 1);
    EXPECT_EQ(h.own_address.net, -1);
    EXPECT_EQ(h.own_address.node, 300);
    EXPECT_EQ(h.own_address.point, 4);
    EXPECT_EQ(h.full_name.view(), "full");
    EXPECT_EQ(h.node_name.view(), "node");
    EXPECT_EQ(h.bang_path.view(), std::string(255, 'b'));
    EXPECT_EQ(h.smail_path.view(), "smail");
    EXPECT_EQ(h.domain_name.view(), "domain");
    EXPECT_EQ(h.organization.view(), "org");
    EXPECT_EQ(h.editor.view(), "edit");
    EXPECT_EQ(h.modem_init.view(), "init");
    EXPECT_EQ(h.modem_end.view(), "end");
    EXPECT_EQ(h.dial_prefix.view(), "prefix");
    EXPECT_EQ(h.dial_suffix.view(), "suffix");
    EXPECT_EQ(h.gateway_text.view(), "gate");
    EXPECT_EQ(h.gateway_on, 1);
    EXPECT_EQ(h.debug_path.view(), "debug");
    EXPECT_EQ(h.log_path.view(), "log");
    EXPECT_EQ(h.signature_path.view(), "sig");
    EXPECT_EQ(h.mail_path.view(), "mail");
    EXPECT_EQ(h.files_path.view(), "files");
    EXPECT_EQ(h.spool_path.view(), "spool");
    EXPECT_EQ(h.bbs_files_path.view(), "bbs");
    EXPECT_EQ(h.save_flags, 0x0F);
    EXPECT_EQ(h.save_path.view(), "save");
    EXPECT_EQ(h.orphans_flags, 0x05);
    EXPECT_EQ(h.orphans_path.view(), "orphans");
    EXPECT_EQ(h.arc_flags, 0x0A);
    EXPECT_EQ(h.table(Table::expire).count, 1);
    EXPECT_EQ(h.table(Table::expire).offset, 0x01020304);
    EXPECT_EQ(h.table(Table::trash).count, -3);
    EXPECT_EQ(h.table(Table::trash).offset, -1);
}

TEST(Records, EachTableHasItsOwnEntryOfTheDirectory)
{
    // Where the directory entry of each table lies in the header, as the
    // format has it; the bytes are written here, not by the fixture, which
    // reads the same table descriptions as the decoder.
    struct Case {
        Table table;
        std::size_t offset;
    };
    // An entry is a 16-bit count and a 32-bit offset, 6 bytes in all, so the eleventh starts at
    // 1768 + 10 * 6 = 1828 and ends at 1834, the end of the header.
    const std::vector<Case> cases{
        {Table::expire, 1768},  {Table::fido_alias, 1774}, {Table::node_alias, 1780}, {Table::uucp_host, 1786},
        {Table::forward, 1792}, {Table::name, 1798},       {Table::attach, 1804},     {Table::aka, 1810},
        {Table::fido, 1816},    {Table::text, 1822},       {Table::trash, 1828},
    };
    // A table added to the format without a row here stops the test, rather than going unchecked.
    ASSERT_EQ(cases.size(), table_count);
    std::vector<std::uint8_t> bytes(header_size, 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // count i + 1, offset 0x8000000i + 0x10: an entry's offset starts 2 bytes into it
        bytes[cases[i].offset] = static_cast<std::uint8_t>(i + 1);
        bytes[cases[i].offset + 2] = static_cast<std::uint8_t>(0x10 + i);
        // The top byte of the little-endian offset. It sets the sign bit, so for i = 2 the bytes
        // 12 00 00 80 must come back as the negative number with the bits 0x80000012.
        bytes[cases[i].offset + 5] = 0x80;
    }
    const CompiledHeader h = decode_header(ByteArray<header_size>(bytes.data(), header_size));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(h.table(cases[i].table).count, static_cast<std::int16_t>(i + 1)) << "entry at " << cases[i].offset;
        EXPECT_EQ(h.table(cases[i].table).offset, static_cast<std::int32_t>(0x80000010U + i))
            << "entry at " << cases[i].offset;
    }
}

TEST(Fixture, SaysWhereItPutEachTableAndEntry)
{
    // Two hosts with 2 aliases and 1 send item: 120 bytes of lists follow
    // the first record. A Forward without addresses is followed right away
    // by the next.
    fixture::CompiledFile file;
    file.hosts = {{.name = "one", .aliases = {"a", "b"}, .sends = {"s"}}, {.name = "two"}};
    file.forwards = {{.name = "f1"}, {.name = "f2", .addresses = {"x@y"}}};
    file.trash = {"t1", "t2"};
    const fixture::BuiltFile built = file.build();
    const CompiledHeader h = decode_header(ByteArray<header_size>(built.bytes.data(), header_size));

    // Gives each entry's start relative to its table, so the expected numbers do not shift with
    // the size of the tables that lie before it.
    const auto ranges = [&](Table table) {
        std::vector<std::pair<std::size_t, std::size_t>> all;
        for (const fixture::ByteRange& entry : built.layout(table).entries) {
            all.emplace_back(entry.begin - built.layout(table).whole.begin, entry.end - entry.begin);
        }
        return all;
    };
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>; // offset in the table, size
    // A host record is 88 bytes and each list name 40: the first host takes 88 + 2 * 40 + 40 =
    // 208, which is where the second begins.
    EXPECT_EQ(ranges(Table::uucp_host), (Ranges{{0, 88 + 120}, {208, 88}}));
    // The address "x@y" is stored with a newline, hence 4 bytes after the 38 of the record.
    EXPECT_EQ(ranges(Table::forward), (Ranges{{0, 38}, {38, 38 + 4}}));
    EXPECT_EQ(ranges(Table::trash), (Ranges{{0, 40}, {40, 40}}));
    EXPECT_EQ(ranges(Table::aka), Ranges{});
    // The layout's positions count from the start of the file, not of the table. Decoding "two"
    // from there proves that the range points at the real record, past the first host's lists.
    const auto second_host = std::span<const std::uint8_t>(built.bytes)
                                 .subspan(built.layout(Table::uucp_host).entries[1].begin, uucp_host_record_size);
    EXPECT_EQ(decode_uucp_host(ByteArray<uucp_host_record_size>(second_host)).host_name.view(), "two");

    // Each table where the directory says, and all of them one after the
    // other up to the end of the file.
    std::size_t laid_out = 0;
    for (const TableDescription& description : table_descriptions) {
        const fixture::TableLayout& layout = built.layout(description.table);
        // Holds for tables without entries too: their offset must still match the place the
        // fixture reports, with a count of 0.
        EXPECT_EQ(static_cast<std::size_t>(h.table(description.table).offset), layout.whole.begin);
        EXPECT_EQ(static_cast<std::size_t>(h.table(description.table).count), layout.entries.size());
        laid_out += layout.whole.end - layout.whole.begin;
    }
    EXPECT_EQ(header_size + laid_out, built.bytes.size());
}

TEST(Records, IntegersAreLittleEndianAndSigned)
{
    // Read in pairs from the front, FF FF is -1 and 01 80 is 0x8001, that is 32769 - 65536 =
    // -32767. The last four bytes, lowest first, make 0x12345678.
    const std::vector<std::uint8_t> bytes{0xFF, 0xFF, 0x01, 0x80, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(read_i16(bytes, 0), -1);
    EXPECT_EQ(read_i16(bytes, 2), -32767);
    EXPECT_EQ(read_i32(bytes, 4), 0x12345678);
    EXPECT_EQ(read_i32(bytes, 0), static_cast<std::int32_t>(0x8001FFFF));
}

TEST(Records, TextEndsAtItsFirstNulOrAtTheEndOfItsField)
{
    // The 36 letters leave no room for a NUL, so only the width of the field keeps "next" out of
    // the text.
    const std::vector<std::uint8_t> full = bytes_of(std::string(36, 'x') + "next");
    EXPECT_EQ(ShortText::decode(ByteArray<36>(full.data(), 36)).view(), std::string(36, 'x'));

    // The length 5 keeps the NUL inside the literal; with the 35 letters it makes up the 40 bytes
    // of the field. What follows the first NUL is ignored, even though it is not blank.
    const std::vector<std::uint8_t> inner = bytes_of(std::string("ab\0cd", 5) + std::string(35, 'z'));
    EXPECT_EQ(NameField::decode(ByteArray<40>(inner.data(), 40)).view(), "ab");

    const std::vector<std::uint8_t> empty(66, 0);
    EXPECT_TRUE(LongText::decode(ByteArray<66>(empty.data(), 66)).empty());
}

TEST(Records, TableRecordsDecodeEveryField)
{
    fixture::CompiledFile file;
    // The counts are given outright and override the lengths of the lists, which are empty here.
    // Decoding a record reports its count without looking for the items.
    file.hosts = {
        {.name = "host", .full_name = "full", .flags = 0x11, .salt = 0x1234, .alias_count = -2, .send_count = 7}};
    file.fido_aliases = {{.from = std::string(36, 'f'),
                          .to = "to",
                          .note = "note",
                          .address = {.zone = 1, .net = 2, .node = 3, .point = -1}}};
    file.forwards = {{.name = "fwd", .address_count = 9}};
    file.expires = {{.target = "target", .days = 14, .keep = -1}};
    file.texts = {{.name = "list", .group_count = 30}};
    const std::vector<std::uint8_t> bytes = file.build().bytes;
    const CompiledHeader h = decode_header(ByteArray<header_size>(bytes.data(), header_size));
    // Finds the first record of a table through the decoded directory, so a wrong offset there
    // fails the checks below as well.
    const auto at = [&](Table table) { return bytes.data() + h.table(table).offset; };

    // The sizes are spelled out as numbers and follow from the fields: two names of 40 and four
    // 16-bit numbers make 88; for an alias, 36 + 36 + 66 + 4 * 2 = 146.
    const UucpHostRecord host = decode_uucp_host(ByteArray<88>(at(Table::uucp_host), 88));
    EXPECT_EQ(host.host_name.view(), "host");
    EXPECT_EQ(host.host_full_name.view(), "full");
    EXPECT_EQ(host.host_flags, 0x11);
    EXPECT_EQ(host.salt, 0x1234);
    EXPECT_EQ(host.alias_count, -2);
    EXPECT_EQ(host.send_count, 7);

    // A name that fills its field does not run into the next one.
    const FidoAliasRecord alias = decode_fido_alias(ByteArray<146>(at(Table::fido_alias), 146));
    EXPECT_EQ(alias.alias_from.view(), std::string(36, 'f'));
    EXPECT_EQ(alias.alias_to.view(), "to");
    EXPECT_EQ(alias.alias_note.view(), "note");
    EXPECT_EQ(alias.alias_address.node, 3);
    EXPECT_EQ(alias.alias_address.point, -1);

    const ForwardRecord forward = decode_forward(ByteArray<38>(at(Table::forward), 38));
    EXPECT_EQ(forward.forward_name.view(), "fwd");
    EXPECT_EQ(forward.address_count, 9);

    const ExpireRecord expire = decode_expire(ByteArray<70>(at(Table::expire), 70));
    EXPECT_EQ(expire.expire_target.view(), "target");
    EXPECT_EQ(expire.expire_days, 14);
    EXPECT_EQ(expire.keep, -1);

    const GroupListRecord list = decode_group_list(ByteArray<68>(at(Table::text), 68));
    EXPECT_EQ(list.list_name.view(), "list");
    EXPECT_EQ(list.group_count, 30);
}

TEST(Records, AddressPieceLosesItsNewlineAndEndsAtItsFirstNul)
{
    // The length is how far a reader must advance, so it counts the newline and anything between a
    // NUL and the piece's end; the text has neither. For "cut\0here\n" that is 3 letters against 9
    // bytes.
    struct Case {
        std::string bytes;
        std::string text;
        std::size_t length;
    };
    const std::vector<Case> cases{
        {"user@host\n", "user@host", 10},
        {"user@host\r\nnext\n", "user@host\r", 11},
        {"no newline", "no newline", 10},
        {"\n", "", 1},
        {"", "", 0},
        {std::string("cut\0here\nnext", 14), "cut", 9},
        {std::string("cut\0here", 8), "cut", 8},
        {std::string("\0\n", 2), "", 2},
        // Longer than a block of the vector scans, the newline past the first.
        {std::string(20, 'a') + "\n" + std::string(20, 'b'), std::string(20, 'a'), 21},
        {std::string(20, 'a') + '\0' + std::string(20, 'b') + "\n", std::string(20, 'a'), 42},
    };
    for (const auto& [bytes, text, length] : cases) {
        // A byte after the piece's, so that even no bytes have an address.
        const std::vector<std::uint8_t> file_bytes = bytes_of(bytes + "#");
        // None of the expected texts contains '?', so room that was left unwritten cannot pass for
        // a result.
        std::string copy(file_bytes.size(), '?');
        // The span leaves out the trailing '#', so a scan that went one byte too far would give
        // "no newline" a length of 11 instead of 10.
        const AddressPiece piece = address_piece_at(std::span(file_bytes).first(bytes.size()), copy.data());
        EXPECT_EQ(piece.text, text) << bytes;
        EXPECT_EQ(piece.length, length) << bytes;
    }
}

TEST(Records, HeaderReadNeedsTheWholeHeaderAndKeepsTheRevisionAs32Bits)
{
    std::vector<std::uint8_t> bytes = fixture::CompiledFile{}.build().bytes;
    MemorySource whole(bytes);
    // Asserted before the result is dereferenced. Reading the same source again must give the same
    // header, as a read does not use it up.
    ASSERT_TRUE(read_header(whole).has_value());
    EXPECT_EQ(read_header(whole)->revision, 7);

    // One missing byte gives no header at all, not one with its last field partly filled.
    MemorySource short_by_one(std::span<const std::uint8_t>(bytes).first(header_size - 1));
    EXPECT_FALSE(read_header(short_by_one).has_value());

    bytes[2] = 1; // 07 00 01 00: low word 7, high word 1
    MemorySource high_word(bytes);
    ASSERT_TRUE(read_header(high_word).has_value());
    // A revision cut to 16 bits would still read as 7 and be taken for the ordinary one.
    EXPECT_EQ(read_header(high_word)->revision, 0x00010007);
}

TEST(ByteStream, TakesNothingPastTheEnd)
{
    const std::vector<std::uint8_t> bytes = bytes_of("0123456789");
    MemorySource source(bytes);
    ByteStream stream(source, bytes.size());
    stream.seek(4);
    ASSERT_EQ(stream.take<6>().size(), 6U);
    EXPECT_EQ(stream.remaining(), 0U);
    EXPECT_TRUE(stream.take<1>().empty());

    // Two bytes are left, yet a take of three returns none of them: a take is whole or empty.
    stream.seek(8);
    EXPECT_TRUE(stream.take<3>().empty());
    // Seeking past the end is accepted, and what remains is then 0 rather than 10 - 1000 wrapped
    // round to a huge unsigned number.
    stream.seek(1000);
    EXPECT_TRUE(stream.take<1>().empty());
    EXPECT_EQ(stream.remaining(), 0U);
}

TEST(ByteStream, ReadsAcrossRefillsAndSeeksBack)
{
    std::string text;
    // The letters repeat every 26 bytes, which is no multiple of 7, so a piece skipped or taken
    // twice breaks the pattern.
    for (int i = 0; i < 2000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    const std::vector<std::uint8_t> bytes = bytes_of(text);
    MemorySource source(bytes);
    // The smallest buffer the stream allows, so that takes cross refills.
    ByteStream stream(source, bytes.size(), 1);
    std::string read;
    for (auto piece = stream.take<7>(); !piece.empty(); piece = stream.take<7>()) {
        read.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    }
    // 2000 is 285 * 7 + 5: the loop ends with the last 5 bytes untaken, since they cannot fill a
    // piece.
    EXPECT_EQ(read, text.substr(0, text.size() - text.size() % 7));

    // Going back works even after the stream has been read to its last whole piece.
    stream.seek(3);
    const auto again = stream.take<3>();
    EXPECT_EQ(std::string(again.begin(), again.end()), "def");
}

TEST(ByteStream, PiecesEndAtTheirNewlineTheLimitOrTheEnd)
{
    const std::string line254(254, 'a');
    const std::string line255(255, 'b');
    const std::vector<std::uint8_t> bytes = bytes_of(line254 + "\n" + line255 + "\nend");
    MemorySource source(bytes);
    ByteStream stream(source, bytes.size());
    // Takes one piece the way a reader of address lines does: look at no more than the limit, find
    // where the piece ends, then skip just that much. It returns the raw bytes, newline included,
    // so the split itself is visible.
    const auto take = [&] {
        const auto bytes = stream.peek(address_piece_limit);
        std::string copy(bytes.size(), '?');
        const std::size_t length = address_piece_at(bytes, copy.data()).length;
        stream.skip(length);
        return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    };
    // 254 letters and the newline are exactly the 255 bytes of the limit, so the line is still one
    // piece.
    EXPECT_EQ(take(), line254 + "\n");
    // 255 letters use up the limit before the newline is seen, which leaves it to be a piece of
    // its own.
    EXPECT_EQ(take(), line255);
    EXPECT_EQ(take(), "\n");
    EXPECT_EQ(take(), "end");
    // At the end the piece has length 0 and the stream does not move, so a loop over pieces has to
    // stop on this itself.
    EXPECT_EQ(take(), "");
}

} // namespace
} // namespace cfgshow::test

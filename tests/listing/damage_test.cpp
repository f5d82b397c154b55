// Tables that run past the end of the file, or whose offset is negative or at
// or past its end. Such a table is read entry by entry (a record with its
// inline lists); entries are listed while each can be read whole, the first
// that cannot is not listed at all, and the listing goes on as if the table's
// count had been the number of whole entries. list_file names the table in
// its result and the driver reports it.

#include "driver/report_support.h"
#include "format/address_piece.h"
#include "format/byte_stream.h"
#include "format/read_header.h"
#include "listing/listing_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <utility>

namespace cfgshow::test {
namespace {

using fixture::CompiledFile;
using fixture::Expire;
using fixture::FidoAlias;
using fixture::Forward;
using fixture::GroupList;
using fixture::Host;

std::vector<std::uint8_t> cut_file(const CompiledFile& file, std::size_t length)
{
    CompiledFile sized = file;
    sized.file_size = 0; // so that the header check passes for any length
    std::vector<std::uint8_t> bytes = sized.build().bytes;
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

TEST(Damage, EntryThatDoesNotLieWholeIsNotListedAndEndsItsTable)
{
    // Each entry after the first has lists that run past the end of the file,
    // or its record is cut short.
    struct Case {
        const char* what;
        void (*set)(CompiledFile&);
        std::size_t cut_after; // bytes past the tables' start kept; 0: all
        Table table;
        std::string ExpectedBody::*part;
        std::string written;
    };
    const std::vector<Case> cases{
        {"host aliases",
         [](CompiledFile& f) {
             f.hosts = {Host{.name = "one", .salt = '1', .aliases = {"a"}, .sends = {"s"}},
                        Host{.name = "two", .salt = '2', .aliases = {"b"}, .alias_count = 5},
                        Host{.name = "three", .salt = '3'}};
         },
         0, Table::uucp_host, &ExpectedBody::hosts,
         "# salt for this host is \"1\".\nUUCPHost\t\"one\" \\\n\t\tAlias \"a\"\nSend\t\t\"one\" s\n\n"},
        {"host send items",
         [](CompiledFile& f) {
             f.hosts = {Host{.name = "one", .salt = '1'},
                        Host{.name = "two", .salt = '2', .aliases = {"b"}, .sends = {"s"}, .send_count = 2}};
         },
         0, Table::uucp_host, &ExpectedBody::hosts, "# salt for this host is \"1\".\nUUCPHost\t\"one\"\n\n"},
        {"host record",
         [](CompiledFile& f) {
             f.hosts = {Host{.name = "one", .salt = '1'}, Host{.name = "two", .salt = '2'}};
         },
         uucp_host_record_size + 87, Table::uucp_host, &ExpectedBody::hosts,
         "# salt for this host is \"1\".\nUUCPHost\t\"one\"\n\n"},
        {"forward addresses",
         [](CompiledFile& f) {
             f.forwards = {Forward{.name = "one", .addresses = {"a"}},
                           Forward{.name = "two", .addresses = {"b", "c"}, .address_count = 3}};
         },
         0, Table::forward, &ExpectedBody::dialling,
         "\n# there are 1 addresses for this Forward command\nForward \"one\" \\\n\t\"a\"\n\n"},
        {"forward record",
         [](CompiledFile& f) {
             f.forwards = {Forward{.name = "one"}, Forward{.name = "two"}};
         },
         forward_record_size + 37, Table::forward, &ExpectedBody::dialling,
         "\n# there are 0 addresses for this Forward command\nForward \"one\"\n\n"},
        {"text groups",
         [](CompiledFile& f) {
             f.texts = {GroupList{.name = "t1", .groups = {"a"}},
                        GroupList{.name = "t2", .groups = {"b"}, .group_count = 2}};
             // The Fido table comes before the Text table in the file, so it is whole.
             f.fidos = {GroupList{.name = "f1", .groups = {"c"}}};
         },
         0, Table::text, &ExpectedBody::news,
         "Histcycle 0\n# there are 1 newsgroups for this Text command\nText\t\tt1 \\\n\t\ta \n\n"
         "# there are 1 newsgroups for this Fido command\nFido\t\tf1 \\\n\t\tc \n\n\n\n\n"},
        {"text record",
         [](CompiledFile& f) {
             f.texts = {GroupList{.name = "t1"}, GroupList{.name = "t2"}};
         },
         group_list_record_size + 67, Table::text, &ExpectedBody::news,
         "Histcycle 0\n# there are 0 newsgroups for this Text command\nText\t\tt1 \\\n\t\t\n\n\n\n\n"},
    };
    for (const Case& c : cases) {
        CompiledFile f;
        c.set(f);
        const Listed listed = c.cut_after == 0 ? list_fixture(f) : list_bytes(cut_file(f, header_size + c.cut_after));
        ExpectedBody expected;
        expected.*c.part = c.written;
        EXPECT_EQ(body_of(listed.text), expected.text()) << c.what;
        EXPECT_EQ(listed.result.outcome, Outcome::tables_cut) << c.what;
        EXPECT_EQ(listed.result.cut, cut_of({c.table})) << c.what;
    }
}

TEST(Damage, CommentBlockShowsTheDirectorysCountOfACutTable)
{
    CompiledFile f;
    f.hosts = {Host{.name = "one"}, Host{.name = "two", .alias_count = 3}};
    const Listed listed = list_fixture(f);
    EXPECT_EQ(listed.result.cut, cut_of({Table::uucp_host}));
    EXPECT_NE(listed.text.find("# 2 UucpHost commands beginning at offset 0x72A.\n"), std::string::npos);
}

TEST(Damage, AddressPieceEndsAtItsNewlineItsLimitOrTheEndOfTheFile)
{
    struct Case {
        std::string bytes;
        std::int16_t count;
        std::vector<std::string> addresses; // empty: the Forward is not listed
    };
    const std::vector<Case> cases{
        {"a\nbc", 2, {"a", "bc"}},
        {"a\nb", 2, {"a", "b"}},
        {"a\nb\r", 2, {"a", "b\r"}},
        {std::string("a\nb\0", 4), 2, {"a", "b"}},
        {"abc", 1, {"abc"}},
        {"a\n", 2, {}},
        {"a\nb", 3, {}},
        {"", 1, {}},
        {std::string(255, 'x'), 2, {}},
        {std::string(256, 'x'), 2, {std::string(255, 'x'), "x"}},
        // A NUL ends the text but not the piece, which ends at its limit even
        // where a newline lies just past it.
        {std::string("ab\0", 3) + std::string(253, 'c') + "\n", 2, {"ab", "c"}},
    };
    for (const Case& c : cases) {
        CompiledFile f;
        f.forwards = {Forward{.name = "f", .address_bytes = c.bytes, .address_count = c.count}};
        const Listed listed = list_fixture(f);
        ExpectedBody expected;
        if (!c.addresses.empty()) {
            expected.dialling +=
                "# there are " + std::to_string(c.count) + " addresses for this Forward command\nForward \"f\"";
            for (const std::string& address : c.addresses) {
                expected.dialling += " \\\n\t\"" + address + "\"";
            }
            expected.dialling += "\n\n";
        }
        EXPECT_EQ(body_of(listed.text), expected.text()) << c.bytes;
        EXPECT_EQ(listed.result.cut, c.addresses.empty() ? cut_of({Table::forward}) : CutTables{}) << c.bytes;
    }
}

TEST(Damage, OffsetPastOrAtTheEndOrNegative)
{
    for (const std::int32_t offset : {1834, 1835, 5000, 0x7FFFFFFF, -1, -100, static_cast<std::int32_t>(0x80000000U)}) {
        CompiledFile f;
        f.directory = {{Table::aka, {.count = 2, .offset = offset}}};
        const Listed listed = list_fixture(f);
        EXPECT_EQ(body_of(listed.text), ExpectedBody{}.text()) << offset;
        EXPECT_EQ(listed.result.cut, cut_of({Table::aka})) << offset;
        EXPECT_EQ(listed.diagnostics, "cfgshow: TEST.SYS: the Aka table runs past the end of the file.\n");
    }
}

TEST(Damage, EveryTableAtANegativeOffsetListsAsEmpty)
{
    CompiledFile f;
    for (std::size_t t = 0; t < table_count; ++t) {
        f.directory[static_cast<Table>(t)] = {.count = 1, .offset = -1};
    }
    const Listed listed = list_fixture(f, "BAD.SYS");
    // No Name or FidoAlias blank line, no Trash statement.
    EXPECT_EQ(body_of(listed.text), ExpectedBody{}.text());
    EXPECT_EQ(listed.result.cut, CutTables{}.set());
    EXPECT_EQ(listed.diagnostics, "cfgshow: BAD.SYS: the Aka table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the NodeName alias table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the UucpHost table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Name table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the FidoAlias table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Forward table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Attach table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Expire table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Text table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Fido table runs past the end of the file.\n"
                                  "cfgshow: BAD.SYS: the Trash table runs past the end of the file.\n");
    EXPECT_FALSE(listed.result.listed_whole());
}

TEST(Damage, NegativeCountIsEmptyAndItsOffsetNeverUsed)
{
    CompiledFile f;
    for (std::size_t t = 0; t < table_count; ++t) {
        f.directory[static_cast<Table>(t)] = {.count = -3, .offset = -1};
    }
    const Listed listed = list_fixture(f);
    EXPECT_EQ(body_of(listed.text), ExpectedBody{}.text());
    EXPECT_TRUE(listed.result.listed_whole());
    EXPECT_EQ(listed.diagnostics, "");
    EXPECT_NE(listed.text.find("# -3 Trashed newsgroups beginning at offset 0xFFFFFFFF.\n\n"), std::string::npos);
}

TEST(Damage, TrashCutShortSeparatesByWholeEntries)
{
    CompiledFile f;
    f.trash = {"a", "b", "c", "d", "e"};
    f.directory = {{Table::trash, {.count = 7, .offset = static_cast<std::int32_t>(header_size)}}};
    const Listed listed = list_fixture(f);
    ExpectedBody expected;
    expected.news = "Histcycle 0\nTrash \\\n\t\ta b c \\\n\t\td e \n\n\n\n";
    EXPECT_EQ(body_of(listed.text), expected.text());
    EXPECT_EQ(listed.result.cut, cut_of({Table::trash}));

    // Four names with the file ending inside the fourth: three whole entries,
    // the last followed by a space and no continuation.
    CompiledFile g;
    g.trash = {"a", "b", "c", "d"};
    const Listed cut = list_bytes(cut_file(g, header_size + 3 * name_field_size + 1));
    expected.news = "Histcycle 0\nTrash \\\n\t\ta b c \n\n\n\n";
    EXPECT_EQ(body_of(cut.text), expected.text());
    EXPECT_EQ(cut.result.cut, cut_of({Table::trash}));
}

TEST(Damage, TablesThatYieldNoEntryWriteNoBlankLineOrStatement)
{
    for (const Table table : {Table::name, Table::fido_alias, Table::trash, Table::node_alias}) {
        CompiledFile f;
        f.directory = {{table, {.count = 1, .offset = 1834}}};
        const Listed listed = list_fixture(f);
        EXPECT_EQ(body_of(listed.text), ExpectedBody{}.text())
            << table_descriptions.at(static_cast<std::size_t>(table)).name;
        EXPECT_EQ(listed.result.cut, cut_of({table}));
    }
}

// --- The rich file cut at every length ---------------------------------

// The fixture that holds just the entries of `full` that end at or before
// `length`, and the tables that lost entries. A Forward whose last address
// line is cut after at least one byte keeps that address as far as it goes.
std::pair<CompiledFile, CutTables> entries_before(const CompiledFile& full, std::size_t length)
{
    const fixture::BuiltFile built = full.build();
    CompiledFile kept = full;
    CutTables cut;
    for (const TableDescription& description : table_descriptions) {
        const std::vector<fixture::ByteRange>& entries = built.layout(description.table).entries;
        std::size_t whole = 0;
        while (whole < entries.size() && entries[whole].end <= length) {
            ++whole;
        }
        visit_entries(kept, description.table, [&](auto& items) { items.resize(std::min(items.size(), whole)); });
        if (description.table == Table::forward && whole < entries.size() && !full.forwards[whole].addresses.empty()) {
            const Forward& forward = full.forwards[whole];
            const std::size_t last_start = entries[whole].end - forward.addresses.back().size() - 1;
            if (length > last_start) {
                kept.forwards.push_back(forward);
                kept.forwards.back().addresses.back().resize(length - last_start);
                ++whole;
            }
        }
        if (whole < entries.size()) {
            cut.set(static_cast<std::size_t>(description.table));
        }
    }
    return {kept, cut};
}

// Bytes in memory that are read as a file's are, through the stream's
// buffer, rather than where they lie: a MemorySource is held whole, and the
// buffer's capacity would not matter.
class ReadThroughSource final : public ByteSource {
public:
    explicit ReadThroughSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        return bytes_.read_at(offset, into);
    }
    std::optional<std::uint64_t> size() override { return bytes_.size(); }

private:
    MemorySource bytes_;
};

std::string list_with_capacity(const std::vector<std::uint8_t>& bytes, std::size_t capacity, CutTables& cut)
{
    ReadThroughSource source(bytes);
    const CompiledHeader header = *read_header(source);
    ByteStream stream(source, bytes.size(), capacity);
    stream.seek(header_size);
    return written_by([&](TextWriter& out) { cut = list_file(stream, "TEST.SYS", header, out); }, 64);
}

TEST(Damage, AddressPieceOfTheLongestLengthAtTheEndOfTheReadBufferIsReadWithinIt)
{
    // A buffer of one record and one piece: the record is taken from its
    // front, and the piece, without a newline, ends where the buffer ends, so
    // that a byte read past the piece lies outside the buffer. The piece is
    // text to its end, or text that a NUL ends, after which the newline is
    // looked for.
    const std::string longest(address_piece_limit, 'x');
    const std::string with_nul = std::string("ab\0", 3) + longest.substr(3);
    for (const auto& [piece, text] : {std::pair{longest, longest}, std::pair{with_nul, std::string("ab")}}) {
        CompiledFile f;
        f.forwards = {Forward{.name = "f", .address_bytes = piece + "y\n", .address_count = 2}};
        CutTables cut;
        const std::string listed = list_with_capacity(f.build().bytes, forward_record_size + address_piece_limit, cut);
        ExpectedBody expected;
        expected.dialling =
            "\n# there are 2 addresses for this Forward command\nForward \"f\" \\\n\t\"" + text + "\" \\\n\t\"y\"\n\n";
        EXPECT_EQ(body_of(listed), expected.text()) << text;
        EXPECT_EQ(cut, CutTables{}) << text;
    }
}

// A read that fails and the reads after it that do not, as from a device
// with one bad stretch: the entry it cuts ends after its last whole alias,
// and the tables after it are listed.
class OneFailingRead final : public ByteSource {
public:
    OneFailingRead(std::span<const std::uint8_t> bytes, int failing) : bytes_(bytes), failing_(failing) {}

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        if (++reads_ == failing_) {
            error_ = EIO;
            return 0;
        }
        return bytes_.read_at(offset, into);
    }
    [[nodiscard]] int read_error() const override { return error_; }
    std::optional<std::uint64_t> size() override { return bytes_.size(); }

private:
    MemorySource bytes_;
    int failing_;
    int reads_ = 0;
    int error_ = 0;
};

TEST(Damage, ReadThatFailsInsideALongAliasListEndsItsHostAndTheListingGoesOn)
{
    CompiledFile f;
    Host host{.name = "h", .salt = 'h', .sends = {"s"}};
    for (int i = 0; i < 32767; ++i) {
        host.aliases.push_back("alias" + std::to_string(10000 + i));
    }
    f.hosts = {host};
    f.editor = "C:\\BIN\\EDIT.EXE";
    f.names = {"N"};
    const std::vector<std::uint8_t> bytes = f.build().bytes;
    const CompiledHeader header = decode_header(ByteArray<header_size>(bytes.data(), header_size));
    // The third read of the default buffer fails: the first two hold the
    // host's record and 6,550 aliases whole (3,274 and 3,276).
    OneFailingRead source(bytes, 3);
    ByteStream stream(source, bytes.size());
    CutTables cut;
    const std::string text = written_by([&](TextWriter& out) { cut = list_file(stream, "TEST.SYS", header, out); });
    EXPECT_EQ(source.read_error(), EIO);
    EXPECT_EQ(cut, cut_of({Table::uucp_host}));
    const std::string body = body_of(text);
    EXPECT_NE(body.find("\t\tAlias \"alias16548\" \\\n\t\tAlias \"alias16549\"\n\n"
                        "Editor\t\t\"C:/BIN/EDIT.EXE\"\nName\t\t\"N\"\n\n"),
              std::string::npos)
        << body.substr(body.find("alias16548"), 200);
    EXPECT_EQ(body.find("Send"), std::string::npos);
}

TEST(Damage, RichFileCutAtEveryLengthLosesOnlyWholeEntries)
{
    const CompiledFile full = rich_file();
    const std::size_t size = full.build().bytes.size();
    const std::string full_block = comment_block_of(list_bytes(cut_file(full, size)).text);
    for (std::size_t length = header_size; length <= size; ++length) {
        const Listed listed = list_bytes(cut_file(full, length));
        const auto [kept, cut] = entries_before(full, length);
        ASSERT_EQ(listed.result.outcome, cut.any() ? Outcome::tables_cut : Outcome::listed) << length;
        EXPECT_EQ(comment_block_of(listed.text), full_block) << length;
        EXPECT_EQ(body_of(listed.text), body_of(kept)) << length;
        EXPECT_EQ(listed.result.cut, cut) << length;
        EXPECT_EQ(listed.result.listed_whole(), length == size) << length;
    }
}

TEST(Damage, ListingDoesNotDependOnTheReadBuffer)
{
    const CompiledFile full = rich_file();
    const std::size_t size = full.build().bytes.size();
    for (std::size_t length = header_size; length <= size; length += 7) {
        const std::vector<std::uint8_t> bytes = cut_file(full, length);
        const Listed reference = list_bytes(bytes);
        // The smallest buffer, one byte more, and sizes that end it inside
        // records and lists.
        for (const std::size_t capacity : {ByteStream::largest_take, ByteStream::largest_take + 1, std::size_t{300},
                                           std::size_t{1000}, std::size_t{2048}}) {
            CutTables cut;
            EXPECT_EQ(list_with_capacity(bytes, capacity, cut), reference.text) << length << " " << capacity;
            EXPECT_EQ(cut, reference.result.cut) << length << " " << capacity;
        }
    }
}

TEST(Damage, AddressPiecesAcrossRefillsOfTheReadBufferListAsInMemory)
{
    // Pieces of many lengths up to a piece's limit, which the last has
    // without a newline, so that the runs taken from the buffer end at many
    // places inside a piece, and some piece lies across each refill of the
    // smaller buffers.
    std::string pieces;
    std::int16_t count = 0;
    for (std::size_t length = 1; length < address_piece_limit; length += 7, ++count) {
        pieces += std::string(length, static_cast<char>('a' + length % 26)) + '\n';
    }
    pieces += std::string(address_piece_limit, 'z');
    ++count;
    CompiledFile f;
    f.forwards = {Forward{.name = "one", .addresses = {"x@y"}},
                  Forward{.name = "many", .address_bytes = pieces, .address_count = count},
                  Forward{.name = "after", .addresses = {"z"}}};
    const std::vector<std::uint8_t> bytes = f.build().bytes;
    const Listed reference = list_bytes(bytes);
    ASSERT_EQ(reference.result.outcome, Outcome::listed);
    for (const std::size_t capacity :
         {ByteStream::largest_take, std::size_t{300}, std::size_t{511}, std::size_t{1000}, std::size_t{4096}}) {
        CutTables cut;
        EXPECT_EQ(list_with_capacity(bytes, capacity, cut), reference.text) << capacity;
        EXPECT_EQ(cut, CutTables{}) << capacity;
    }
}

// Every field at its full width and every number at its ends: the most that
// each statement writes, so that a room counted short for any of them is
// written past.
CompiledFile widest_file()
{
    CompiledFile f;
    const std::string w36(short_text_size, 'S');
    const std::string w40(name_field_size, 'N');
    const std::string w66(long_text_size, 'L');
    const NodeAddress lowest{.zone = -32768, .net = -32768, .node = -32768, .point = -32768};
    const NodeAddress highest{.zone = 32767, .net = 32767, .node = 32767, .point = 32767};
    f.title = std::string(80, 'T');
    f.system_type = -32768;
    f.baud = -32768;
    f.histcycle = -32768;
    f.own_address = highest;
    f.akas = {lowest, highest, {.zone = -32768, .net = -32768, .node = -32768, .point = 0}};
    f.domain_name = w40;
    f.node_name = w40;
    f.full_name = w40;
    f.node_aliases = {w40, w40};
    f.organization = w66;
    f.bang_path = std::string(256, 'B');
    f.smail_path = std::string(256, 'M');
    f.hosts = {Host{
        .name = w40, .full_name = w40, .flags = -1, .salt = -1, .aliases = {w40, w40, w40}, .sends = {w40, w40, w40}}};
    f.editor = w66;
    f.names = {w36, w36};
    f.modem_init = std::string(long_text_size, '\x01');
    f.modem_end = std::string(long_text_size, '\xff');
    f.dial_prefix = w66;
    f.dial_suffix = w66;
    f.fido_aliases = {FidoAlias{.from = w36, .to = w36, .note = w66, .address = lowest},
                      FidoAlias{.from = w36, .to = w36, .note = w66, .address = highest}};
    // Lines of 254 bytes and of 300, which makes a piece of 255 bytes and one
    // of the rest, and a piece of 255 bytes without a newline.
    f.forwards = {Forward{.name = w36, .addresses = {std::string(254, 'a'), std::string(300, 'b')}, .address_count = 3},
                  Forward{.name = w36, .address_count = -32768},
                  Forward{.name = w36, .address_bytes = std::string(255, 'c') + "d\n", .address_count = 2}};
    f.gateway_on = 1;
    f.gateway_text = w36;
    f.debug_path = w66;
    f.log_path = w66;
    f.signature_path = w66;
    f.mail_path = w66;
    f.files_path = w66;
    f.attaches = {w66, w66};
    f.spool_path = w66;
    f.save_path = w66;
    f.save_flags = -1;
    f.orphans_path = w66;
    f.orphans_flags = -1;
    f.bbs_files_path = w66;
    f.arc_flags = -1;
    f.expires = {Expire{.target = w66, .days = -32768, .keep = 32767}, Expire{.target = w66, .days = 32767}};
    f.texts = {GroupList{.name = w66, .groups = {w40, w40, w40, w40, w40}}, GroupList{.name = w66, .groups = {w40}},
               GroupList{.name = w66, .group_count = -32768}};
    f.fidos = {GroupList{.name = w66, .groups = {w40, w40, w40, w40}}};
    f.trash = {w40, w40, w40, w40};
    return f;
}

TEST(Damage, ListingDoesNotDependOnTheWriteBuffer)
{
    // Every buffer from the smallest to one that holds the whole listing,
    // so that some buffer ends right behind each room that is reserved.
    for (const CompiledFile& file : {rich_file(), widest_file()}) {
        const std::vector<std::uint8_t> bytes = file.build().bytes;
        const Listed reference = list_bytes(bytes);
        ASSERT_EQ(reference.result.outcome, Outcome::listed);
        MemorySource source(bytes);
        const CompiledHeader header = *read_header(source);
        for (std::size_t capacity = TextWriter::largest_reservation; capacity <= reference.text.size(); ++capacity) {
            // A small read buffer, which costs less to make for each run.
            ByteStream stream(source, bytes.size(), 4096);
            stream.seek(header_size);
            const std::string text =
                written_by([&](TextWriter& out) { list_file(stream, "TEST.SYS", header, out); }, capacity);
            ASSERT_EQ(text, reference.text) << capacity;
        }
    }
}

// A file that shrinks while it is read, or a read that fails, gives fewer
// bytes than the size measured at the start. The entry being listed then
// stops after its last element read whole, its statement ended there with
// its line, its table counts as cut, and the listing still runs to its end.
class ShrinkingSource final : public ByteSource {
public:
    ShrinkingSource(std::span<const std::uint8_t> bytes, std::size_t readable) : bytes_(bytes), readable_(readable) {}

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        MemorySource readable(bytes_.first(readable_));
        return readable.read_at(offset, into);
    }
    std::optional<std::uint64_t> size() override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t readable_;
};

TEST(Damage, BytesThatVanishAfterTheSizeWasMeasuredEndTheStatementAfterItsLastWholeItem)
{
    // The last bytes of the file vanish, from inside an element of a list
    // on: half of a name, or the end of an address line. What the listing
    // writes next stays on a line of its own.
    struct Case {
        const char* what;
        void (*set)(CompiledFile&);
        std::size_t lost;
        Table table;
        std::string ExpectedBody::*part;
        std::string written;
    };
    const std::string alias_then_editor = "# salt for this host is \"1\".\nUUCPHost\t\"one\" \\\n\t\tAlias \"a\"\n\n";
    const std::vector<Case> cases{
        {"host alias",
         [](CompiledFile& f) {
             f.hosts = {Host{.name = "one", .salt = '1', .aliases = {"a", "b"}, .sends = {"s"}}};
         },
         name_field_size + name_field_size / 2, Table::uucp_host, &ExpectedBody::hosts, alias_then_editor},
        {"host send item",
         [](CompiledFile& f) {
             f.hosts = {Host{.name = "one", .salt = '1', .aliases = {"a"}, .sends = {"s", "t"}}};
         },
         name_field_size / 2, Table::uucp_host, &ExpectedBody::hosts,
         "# salt for this host is \"1\".\nUUCPHost\t\"one\" \\\n\t\tAlias \"a\"\nSend\t\t\"one\" s\n\n"},
        {"host's first alias",
         [](CompiledFile& f) { f.hosts = {Host{.name = "one", .flags = 1, .salt = '1', .aliases = {"a"}}}; },
         name_field_size / 2, Table::uucp_host, &ExpectedBody::hosts,
         "# salt for this host is \"1\".\nUUCPHost\t\"one\" NEWS\n\n"},
        // The fourth name would begin a line; the Fido table lies before the
        // Text table in the file, so it is whole.
        {"text group",
         [](CompiledFile& f) {
             f.texts = {GroupList{.name = "T", .groups = {"g1", "g2", "g3", "g4"}}};
             f.fidos = {GroupList{.name = "F", .groups = {"f1"}}};
         },
         name_field_size / 2, Table::text, &ExpectedBody::news,
         "Histcycle 0\n# there are 4 newsgroups for this Text command\nText\t\tT \\\n\t\tg1 g2 g3\n\n"
         "# there are 1 newsgroups for this Fido command\nFido\t\tF \\\n\t\tf1 \n\n\n\n\n"},
        {"text group inside a line",
         [](CompiledFile& f) {
             f.texts = {GroupList{.name = "T", .groups = {"g1", "g2"}}};
         },
         name_field_size / 2, Table::text, &ExpectedBody::news,
         "Histcycle 0\n# there are 2 newsgroups for this Text command\nText\t\tT \\\n\t\tg1\n\n\n\n\n"},
        {"text's first group", [](CompiledFile& f) { f.texts = {GroupList{.name = "T", .groups = {"g1"}}}; },
         name_field_size / 2, Table::text, &ExpectedBody::news,
         "Histcycle 0\n# there are 1 newsgroups for this Text command\nText\t\tT\n\n\n\n\n"},
        {"trashed name",
         [](CompiledFile& f) {
             f.trash = {"t1", "t2", "t3", "t4"};
         },
         name_field_size / 2, Table::trash, &ExpectedBody::news, "Histcycle 0\nTrash \\\n\t\tt1 t2 t3\n\n\n\n"},
        // Long enough that the address lines are taken to fit without reading them.
        {"forward address line",
         [](CompiledFile& f) {
             f.forwards = {Forward{.name = "f", .addresses = {"a", std::string(600, 'x')}}};
         },
         601, Table::forward, &ExpectedBody::dialling,
         "\n# there are 2 addresses for this Forward command\nForward \"f\" \\\n\t\"a\"\n\n"},
        {"forward address inside its line",
         [](CompiledFile& f) {
             f.forwards = {Forward{.name = "f", .addresses = {"a", "a024@example.org" + std::string(600, 'x')}}};
         },
         605, Table::forward, &ExpectedBody::dialling,
         "\n# there are 2 addresses for this Forward command\nForward \"f\" \\\n\t\"a\"\n\n"},
        // Short lines are read to see that they fit: one that does not is
        // not listed at all.
        {"forward address read to see that it fits",
         [](CompiledFile& f) {
             f.forwards = {Forward{.name = "f", .addresses = {"a", "a024@example.org"}}};
         },
         5, Table::forward, &ExpectedBody::dialling, "\n"},
    };
    for (const Case& c : cases) {
        CompiledFile f;
        c.set(f);
        f.editor = "E";
        const std::vector<std::uint8_t> bytes = f.build().bytes;
        ShrinkingSource source(bytes, bytes.size() - c.lost);
        ByteStream stream(source, bytes.size(), 1);
        const CompiledHeader header = decode_header(ByteArray<header_size>(bytes.data(), header_size));
        CutTables cut;
        const std::string text = written_by([&](TextWriter& out) { cut = list_file(stream, "TEST.SYS", header, out); });
        ExpectedBody expected;
        expected.dialling = "Editor\t\t\"E\"\n" + expected.dialling;
        expected.*c.part = c.part == &ExpectedBody::dialling ? "Editor\t\t\"E\"\n" + c.written : c.written;
        EXPECT_EQ(body_of(text), expected.text()) << c.what;
        EXPECT_EQ(cut, cut_of({c.table})) << c.what;
    }
}

} // namespace
} // namespace cfgshow::test

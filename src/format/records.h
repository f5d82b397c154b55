#pragma once

// The records of a compiled control file, decoded into plain values.
//
// A compiled file starts with a packed 1834-byte header that holds every
// single-valued setting and, in its last 66 bytes, a directory of eleven
// tables. Each table is a run of records at the offset the directory gives;
// some records are followed inline by lists of 40-byte names or by text lines.

#include "format/bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace cfgshow {

inline constexpr std::int32_t expected_revision = 7;

// What the listing and the diagnostics call the kind of file listed.
inline constexpr std::string_view file_kind = "kestal.sys";

inline constexpr std::size_t header_size = 1834;
inline constexpr std::size_t node_address_size = 8;
inline constexpr std::size_t table_ref_size = 6;
inline constexpr std::size_t name_field_size = 40;
inline constexpr std::size_t uucp_host_record_size = 88;
inline constexpr std::size_t short_text_size = 36;
inline constexpr std::size_t long_text_size = 66;
inline constexpr std::size_t fido_alias_record_size = 146;
inline constexpr std::size_t forward_record_size = 38;
inline constexpr std::size_t expire_record_size = 70;
inline constexpr std::size_t group_list_record_size = 68;

using NameField = FixedText<name_field_size>;
using ShortText = FixedText<short_text_size>;
using LongText = FixedText<long_text_size>;

struct NodeAddress {
    std::int16_t zone = 0;
    std::int16_t net = 0;
    std::int16_t node = 0;
    std::int16_t point = 0;
};

struct TableRef {
    std::int16_t count = 0;
    std::int32_t offset = 0;
};

// The eleven tables, in the order the listing visits them.
enum class Table : std::uint8_t {
    aka,
    node_alias,
    uucp_host,
    name,
    fido_alias,
    forward,
    attach,
    expire,
    text,
    fido,
    trash,
    end_of_tables, // not a table: the number of them
};

inline constexpr std::size_t table_count = static_cast<std::size_t>(Table::end_of_tables);

// The directory of the tables fills the last bytes of the header, an entry
// for each table.
inline constexpr std::size_t directory_offset = header_size - table_count * table_ref_size;

// What the program knows of each table; everything that goes through the
// tables one by one reads this.
struct TableDescription {
    Table table;
    // Its entry's place in the directory, counted in entries.
    std::size_t directory_slot;
    // The size of its records, which inline lists may follow.
    std::size_t record_size;
    // The table's name as the diagnostics give it.
    std::string_view name;
    // What the comment block's line for the table calls its entries, and
    // whether that line ends with a full stop.
    std::string_view comment_items;
    bool comment_full_stop;
};

// In the order the listing visits the tables, which is not the directory's.
inline constexpr std::array<TableDescription, table_count> table_descriptions{{
    {Table::aka, 7, node_address_size, "Aka", "Aka commands", true},
    {Table::node_alias, 2, name_field_size, "NodeName alias", "NodeName alias statements", false},
    {Table::uucp_host, 3, uucp_host_record_size, "UucpHost", "UucpHost commands", true},
    {Table::name, 5, short_text_size, "Name", "Name commands", true},
    {Table::fido_alias, 1, fido_alias_record_size, "FidoAlias", "FidoAlias commands", true},
    {Table::forward, 4, forward_record_size, "Forward", "Forward commands", true},
    {Table::attach, 6, long_text_size, "Attach", "Attach commands", true},
    {Table::expire, 0, expire_record_size, "Expire", "Expire commands", true},
    {Table::text, 9, group_list_record_size, "Text", "Text commands", true},
    {Table::fido, 8, group_list_record_size, "Fido", "Fido commands", true},
    {Table::trash, 10, name_field_size, "Trash", "Trashed newsgroups", true},
}};

consteval bool every_table_described_once()
{
    std::array<bool, table_count> slot_taken{};
    for (std::size_t index = 0; index < table_count; ++index) {
        const TableDescription& description = table_descriptions.at(index);
        if (static_cast<std::size_t>(description.table) != index || description.directory_slot >= table_count ||
            slot_taken.at(description.directory_slot) || description.name.empty()) {
            return false;
        }
        slot_taken.at(description.directory_slot) = true;
    }
    return true;
}

static_assert(every_table_described_once(),
              "each table needs one description, in the order of the enum, with a directory slot of its own");

// The size of a table's records, as its description gives it.
template <Table Which>
inline constexpr std::size_t record_size_of = table_descriptions.at(static_cast<std::size_t>(Which)).record_size;

struct CompiledHeader {
    std::int32_t revision = 0;
    FixedText<80> title;
    std::int32_t file_size = 0;
    std::int16_t system_type = 0;
    std::int16_t baud = 0;
    std::int16_t histcycle = 0;
    NodeAddress own_address;
    NameField full_name;
    NameField node_name;
    FixedText<256> bang_path;
    FixedText<256> smail_path;
    NameField domain_name;
    LongText organization;
    LongText editor;
    LongText modem_init;
    LongText modem_end;
    LongText dial_prefix;
    LongText dial_suffix;
    ShortText gateway_text;
    std::int16_t gateway_on = 0;
    LongText debug_path;
    LongText log_path;
    LongText signature_path;
    LongText mail_path;
    LongText files_path;
    LongText spool_path;
    LongText bbs_files_path;
    std::int16_t save_flags = 0;
    LongText save_path;
    std::int16_t orphans_flags = 0;
    LongText orphans_path;
    std::int16_t arc_flags = 0;
    std::array<TableRef, table_count> directory; // by Table

    [[nodiscard]] const TableRef& table(Table which) const { return directory.at(static_cast<std::size_t>(which)); }
    TableRef& table(Table which) { return directory.at(static_cast<std::size_t>(which)); }
};

struct UucpHostRecord {
    NameField host_name;
    NameField host_full_name;
    std::int16_t host_flags = 0;
    std::int16_t salt = 0;
    std::int16_t alias_count = 0;
    std::int16_t send_count = 0;
};

struct FidoAliasRecord {
    ShortText alias_from;
    ShortText alias_to;
    LongText alias_note;
    NodeAddress alias_address;
};

struct ForwardRecord {
    ShortText forward_name;
    std::int16_t address_count = 0;
};

struct ExpireRecord {
    LongText expire_target;
    std::int16_t expire_days = 0;
    std::int16_t keep = 0;
};

struct GroupListRecord {
    LongText list_name;
    std::int16_t group_count = 0;
};

// The decoders' parameter types are made complete before the decoders are
// declared, by asking a question of each that only a complete type answers.
// clang 14 gives a function whose address is taken while its parameter type
// is still incomplete a placeholder signature in WebAssembly: the linker
// finds a mismatch, and a call through the address traps.
template <std::size_t... Sizes>
inline constexpr bool byte_arrays_complete = (std::is_trivially_copyable_v<ByteArray<Sizes>> && ...);
static_assert(
    byte_arrays_complete<header_size, table_ref_size, node_address_size, uucp_host_record_size, fido_alias_record_size,
                         forward_record_size, expire_record_size, group_list_record_size>);

// The text field of `Width` bytes at `at`.
template <std::size_t Width>
FixedText<Width> text_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return FixedText<Width>::decode(bytes.subspan(at, Width));
}

// Name fields and the other plain text records are decoded by
// FixedText::decode, or listed straight from their bytes. The decoders of
// the records that every entry of a table has are inline, so that a listing
// calls none of them for each record.
CompiledHeader decode_header(ByteArray<header_size> bytes);
TableRef decode_table_ref(ByteArray<table_ref_size> bytes);

inline NodeAddress decode_node_address(ByteArray<node_address_size> bytes)
{
    return {
        .zone = read_i16(bytes, 0),
        .net = read_i16(bytes, 2),
        .node = read_i16(bytes, 4),
        .point = read_i16(bytes, 6),
    };
}

// The address at `at`.
inline NodeAddress node_address_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return decode_node_address(ByteArray<node_address_size>(bytes.subspan(at, node_address_size)));
}

inline UucpHostRecord decode_uucp_host(ByteArray<uucp_host_record_size> bytes)
{
    return {
        .host_name = text_at<40>(bytes, 0),
        .host_full_name = text_at<40>(bytes, 40),
        .host_flags = read_i16(bytes, 80),
        .salt = read_i16(bytes, 82),
        .alias_count = read_i16(bytes, 84),
        .send_count = read_i16(bytes, 86),
    };
}

inline FidoAliasRecord decode_fido_alias(ByteArray<fido_alias_record_size> bytes)
{
    return {
        .alias_from = text_at<36>(bytes, 0),
        .alias_to = text_at<36>(bytes, 36),
        .alias_note = text_at<66>(bytes, 72),
        .alias_address = node_address_at(bytes, 138),
    };
}

inline ForwardRecord decode_forward(ByteArray<forward_record_size> bytes)
{
    return {.forward_name = text_at<36>(bytes, 0), .address_count = read_i16(bytes, 36)};
}

inline ExpireRecord decode_expire(ByteArray<expire_record_size> bytes)
{
    return {
        .expire_target = text_at<66>(bytes, 0),
        .expire_days = read_i16(bytes, 66),
        .keep = read_i16(bytes, 68),
    };
}

inline GroupListRecord decode_group_list(ByteArray<group_list_record_size> bytes)
{
    return {.list_name = text_at<66>(bytes, 0), .group_count = read_i16(bytes, 66)};
}

// What follows a record inline: `count` elements of one kind. A record's
// count of 0 or less is an empty list.
struct InlineList {
    enum class Element : std::uint8_t { name_field, address_piece };
    Element element = Element::name_field;
    std::int64_t count = 0;
};

// A host's aliases and then its send items, all name fields.
inline InlineList inline_list(const UucpHostRecord& host)
{
    const std::int64_t aliases = std::max<std::int16_t>(host.alias_count, 0);
    const std::int64_t sends = std::max<std::int16_t>(host.send_count, 0);
    return {.element = InlineList::Element::name_field, .count = aliases + sends};
}

inline InlineList inline_list(const ForwardRecord& forward)
{
    return {.element = InlineList::Element::address_piece, .count = std::max<std::int16_t>(forward.address_count, 0)};
}

inline InlineList inline_list(const GroupListRecord& list)
{
    return {.element = InlineList::Element::name_field, .count = std::max<std::int16_t>(list.group_count, 0)};
}

} // namespace cfgshow

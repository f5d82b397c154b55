/*
 * Decodes the packed header and table records field by field, at fixed byte offsets, into structs
 * that hold their texts by value. Each decoder takes a span of exactly its record's size, so a
 * short record must be turned away before the call. Counts and offsets are passed on as the file
 * has them, even when negative; inline_list() then turns a record's counts into the number of
 * elements that follow it.
 */
#include "format/records.h"

#include <algorithm>
#include <cstring>

namespace cfgshow {

namespace {

// Width is also the field's size in the file, so the next field starts at `at` + Width: the title
// at 4 is 80 wide, and file_size follows at 84. The field must lie within `bytes`, as subspan()
// needs.
template <std::size_t Width>
FixedText<Width> text_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return FixedText<Width>::decode(bytes.subspan(at, Width));
}

NodeAddress node_address_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return decode_node_address(ByteArray<node_address_size>(bytes.subspan(at, node_address_size)));
}

TableRef table_ref_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return decode_table_ref(ByteArray<table_ref_size>(bytes.subspan(at, table_ref_size)));
}

} // namespace

CompiledHeader decode_header(ByteArray<header_size> bytes)
{
    CompiledHeader h;
    h.revision = read_i32(bytes, 0);
    h.title = text_at<80>(bytes, 4);
    h.file_size = read_i32(bytes, 84);
    h.system_type = read_i16(bytes, 88);
    h.baud = read_i16(bytes, 90);
    h.histcycle = read_i16(bytes, 92);
    h.own_address = node_address_at(bytes, 94);
    h.full_name = text_at<40>(bytes, 102);
    h.node_name = text_at<40>(bytes, 142);
    h.bang_path = text_at<256>(bytes, 182);
    h.smail_path = text_at<256>(bytes, 438);
    h.domain_name = text_at<40>(bytes, 694);
    h.organization = text_at<66>(bytes, 734);
    h.editor = text_at<66>(bytes, 800);
    h.modem_init = text_at<66>(bytes, 866);
    h.modem_end = text_at<66>(bytes, 932);
    h.dial_prefix = text_at<66>(bytes, 998);
    h.dial_suffix = text_at<66>(bytes, 1064);
    // Narrower than the texts around it: 1130 + 36 gives the 1166 of the next field.
    h.gateway_text = text_at<36>(bytes, 1130);
    h.gateway_on = read_i16(bytes, 1166);
    h.debug_path = text_at<66>(bytes, 1168);
    h.log_path = text_at<66>(bytes, 1234);
    h.signature_path = text_at<66>(bytes, 1300);
    h.mail_path = text_at<66>(bytes, 1366);
    h.files_path = text_at<66>(bytes, 1432);
    h.spool_path = text_at<66>(bytes, 1498);
    h.bbs_files_path = text_at<66>(bytes, 1564);
    h.save_flags = read_i16(bytes, 1630);
    h.save_path = text_at<66>(bytes, 1632);
    h.orphans_flags = read_i16(bytes, 1698);
    h.orphans_path = text_at<66>(bytes, 1700);
    h.arc_flags = read_i16(bytes, 1766);
    // Each table's place comes from its directory slot, not from its position in this list: slot 2
    // starts two refs past directory_offset.
    for (const TableDescription& description : table_descriptions) {
        h.table(description.table) =
            table_ref_at(bytes, directory_offset + description.directory_slot * table_ref_size);
    }
    return h;
}

TableRef decode_table_ref(ByteArray<table_ref_size> bytes)
{
    // The offset follows the two-byte count at once, at byte 2, with no padding to align it.
    return {.count = read_i16(bytes, 0), .offset = read_i32(bytes, 2)};
}

NodeAddress decode_node_address(ByteArray<node_address_size> bytes)
{
    return {
        .zone = read_i16(bytes, 0),
        .net = read_i16(bytes, 2),
        .node = read_i16(bytes, 4),
        .point = read_i16(bytes, 6),
    };
}

UucpHostRecord decode_uucp_host(ByteArray<uucp_host_record_size> bytes)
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

FidoAliasRecord decode_fido_alias(ByteArray<fido_alias_record_size> bytes)
{
    return {
        .alias_from = text_at<36>(bytes, 0),
        .alias_to = text_at<36>(bytes, 36),
        .alias_note = text_at<66>(bytes, 72),
        .alias_address = node_address_at(bytes, 138),
    };
}

ForwardRecord decode_forward(ByteArray<forward_record_size> bytes)
{
    return {.forward_name = text_at<36>(bytes, 0), .address_count = read_i16(bytes, 36)};
}

ExpireRecord decode_expire(ByteArray<expire_record_size> bytes)
{
    return {
        .expire_target = text_at<66>(bytes, 0),
        .expire_days = read_i16(bytes, 66),
        .keep = read_i16(bytes, 68),
    };
}

GroupListRecord decode_group_list(ByteArray<group_list_record_size> bytes)
{
    return {.list_name = text_at<66>(bytes, 0), .group_count = read_i16(bytes, 66)};
}

InlineList inline_list(const UucpHostRecord& host)
{
    // Aliases and sends are counted as one run of name fields. Each count is raised to 0 before
    // the sum, so that a negative one takes nothing from the other: -1 and 3 give 3, not 2.
    const std::int64_t aliases = std::max<std::int16_t>(host.alias_count, 0);
    const std::int64_t sends = std::max<std::int16_t>(host.send_count, 0);
    return {.element = InlineList::Element::name_field, .count = aliases + sends};
}

InlineList inline_list(const ForwardRecord& forward)
{
    // Pieces vary in length, so this count alone does not tell where the list ends in the file.
    return {.element = InlineList::Element::address_piece, .count = std::max<std::int16_t>(forward.address_count, 0)};
}

InlineList inline_list(const GroupListRecord& list)
{
    // Count bytes FF FF are read as -1 and give an empty list.
    return {.element = InlineList::Element::name_field, .count = std::max<std::int16_t>(list.group_count, 0)};
}

} // namespace cfgshow

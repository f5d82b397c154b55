/*
 * Turns the packed bytes of a compiled file's header into a CompiledHeader, reading each field at
 * a fixed byte offset. The table directory at the end is filled from table_descriptions, each
 * entry by way of decode_table_ref. Nothing is checked here: revision, counts and offsets come out
 * as stored.
 */
#include "format/records.h"

namespace cfgshow {

namespace {

TableRef table_ref_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return decode_table_ref(ByteArray<table_ref_size>(bytes.subspan(at, table_ref_size)));
}

} // namespace

CompiledHeader decode_header(ByteArray<header_size> bytes)
{
    CompiledHeader h;
    h.revision = read_i32(bytes, 0);
    // Fields lie without padding, so each offset is the one before plus its width: the title takes
    // 4 to 83 and file_size starts at 84.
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
    // Slots follow the file's order, not the enum's: the directory starts at 1834 - 11 * 6 = 1768,
    // so Aka, in slot 7, is read at 1768 + 42 = 1810.
    for (const TableDescription& description : table_descriptions) {
        h.table(description.table) =
            table_ref_at(bytes, directory_offset + description.directory_slot * table_ref_size);
    }
    return h;
}

TableRef decode_table_ref(ByteArray<table_ref_size> bytes)
{
    // The offset follows the two-byte count directly, at byte 2.
    return {.count = read_i16(bytes, 0), .offset = read_i32(bytes, 2)};
}

} // namespace cfgshow

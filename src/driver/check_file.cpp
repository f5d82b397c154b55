#include "driver/check_file.h"

#include "format/read_header.h"

#include <cstdint>

namespace cfgshow {

std::string upper_cased(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

FileResult check_and_list(ByteSource& source, std::string_view shown_name, TextWriter& out, std::size_t read_buffer)
{
    const HeaderRead read = read_header(source);
    switch (read.status) {
    case HeaderStatus::truncated: return {.check = FileCheck::header_truncated, .cut = {}};
    case HeaderStatus::wrong_revision: return {.check = FileCheck::wrong_revision, .cut = {}};
    case HeaderStatus::ok: break;
    }
    const auto size = source.size();
    if (!size) {
        return {.check = FileCheck::size_unknown, .cut = {}};
    }
    // The real size is compared as a 64-bit value, so that a file of 2 GiB or
    // more is never taken for a short one; a file_size of 0 or less passes.
    if (read.header.file_size > 0 && *size < static_cast<std::uint64_t>(read.header.file_size)) {
        return {.check = FileCheck::file_truncated, .cut = {}};
    }
    ByteStream stream(source, *size, read_buffer);
    stream.seek(header_size);
    return {.check = FileCheck::listed, .cut = list_file(stream, shown_name, read.header, out)};
}

void report_open_failure(TextWriter& err, std::string_view shown_name)
{
    err.put("cfgshow: unable to fopen ");
    err.put(shown_name);
    err.put('\n');
}

void report_result(TextWriter& err, std::string_view shown_name, const FileResult& result)
{
    switch (result.check) {
    case FileCheck::listed:
        for (std::size_t table = 0; table < table_count; ++table) {
            if (result.cut.test(table)) {
                err.put("cfgshow: ");
                err.put(shown_name);
                err.put(": the ");
                err.put(table_name(static_cast<Table>(table)));
                err.put(" table runs past the end of the file.\n");
            }
        }
        return;
    case FileCheck::header_truncated:
        err.put("cfgshow: ");
        err.put(shown_name);
        err.put(" sys header is truncated.\n");
        return;
    case FileCheck::wrong_revision:
        err.put("cfgshow: ");
        err.put(shown_name);
        err.put(" is not a revision ");
        err.put_decimal(expected_revision);
        err.put(" kestal.sys file.\n");
        return;
    case FileCheck::size_unknown:
        err.put("cfgshow: unable to fstat() ");
        err.put(shown_name);
        err.put(".\n");
        return;
    case FileCheck::file_truncated:
        err.put("cfgshow: ");
        err.put(shown_name);
        err.put(" has been truncated.\n");
        return;
    }
}

} // namespace cfgshow

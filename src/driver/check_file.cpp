#include "driver/check_file.h"

#include "format/read_header.h"
#include "format/uninitialized_buffer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>

namespace cfgshow {

namespace {

FileResult read_failed(int error) { return {.outcome = Outcome::read_failed, .cut = {}, .error = error}; }

} // namespace

FileResult check_and_list(ByteSource& source, std::string_view name, TextWriter& out,
                          std::span<std::uint8_t> read_buffer)
{
    const std::optional<CompiledHeader> header = read_header(source);
    if (!header) {
        if (source.read_error() != 0) {
            return read_failed(source.read_error());
        }
        return {.outcome = Outcome::header_truncated, .cut = {}};
    }
    if (header->revision != expected_revision) {
        return {.outcome = Outcome::wrong_revision, .cut = {}};
    }
    const auto size = source.size();
    if (!size) {
        return {.outcome = Outcome::size_unknown, .cut = {}};
    }
    // The real size is compared as a 64-bit value, so that a file of 2 GiB or
    // more is never taken for a short one; a file_size of 0 or less passes.
    if (header->file_size > 0 && *size < static_cast<std::uint64_t>(header->file_size)) {
        return {.outcome = Outcome::file_truncated, .cut = {}};
    }
    ByteStream stream(source, *size, read_buffer);
    if (!stream.has_buffer()) {
        return {.outcome = Outcome::out_of_memory, .cut = {}};
    }
    stream.seek(header_size);
    const CutTables cut = list_file(stream, name, *header, out);
    // After a failed read, a table it cut cannot be told from one that the
    // file really ends in: the failure is what is reported.
    if (source.read_error() != 0) {
        return read_failed(source.read_error());
    }
    return {.outcome = cut.any() ? Outcome::tables_cut : Outcome::listed, .cut = cut};
}

FileResult check_and_list(ByteSource& source, std::string_view name, TextWriter& out, std::size_t read_buffer)
{
    const std::size_t capacity = std::max(read_buffer, ByteStream::largest_take);
    const Buffer<std::uint8_t> buffer = buffer_or_null<std::uint8_t>(capacity);
    return check_and_list(source, name, out, buffer ? std::span(buffer.get(), capacity) : std::span<std::uint8_t>{});
}

FileResult open_and_list(const OpenInput& open, const char* name, TextWriter& out, std::span<std::uint8_t> read_buffer)
{
    std::unique_ptr<InputFile> file = open(name);
    if (!file) {
        return {.outcome = Outcome::open_failed, .cut = {}};
    }
    // A regular file whose size reads 0 may hold bytes all the same, as
    // those of procfs, sysfs and some FUSE file systems do, and is read as
    // input that cannot seek is; an empty one reads so as empty.
    if (file->can_seek() && file->size() != std::optional<std::uint64_t>{0}) {
        return check_and_list(*file, name, out, read_buffer);
    }
    // Input that cannot seek but is in memory already, as the web page's
    // file is, is listed where it lies, within the same limit.
    if (const std::optional<std::span<const std::uint8_t>> held = file->in_memory()) {
        if (held->size() > unseekable_input_limit) {
            return {.outcome = Outcome::unseekable_too_long, .cut = {}};
        }
        MemorySource memory(*held);
        return check_and_list(memory, name, out, read_buffer);
    }
    // The tables of a file are reached by seeking, so input that cannot seek
    // is taken into memory first; its size is then the number of bytes read.
    const WholeInput whole = read_whole(*file, unseekable_input_limit);
    const int error = file->read_error();
    file.reset();
    if (whole.end == WholeInput::End::out_of_memory) {
        return {.outcome = Outcome::out_of_memory, .cut = {}};
    }
    if (error != 0) {
        return read_failed(error);
    }
    if (whole.end == WholeInput::End::too_long) {
        return {.outcome = Outcome::unseekable_too_long, .cut = {}};
    }
    MemorySource memory(whole.view());
    return check_and_list(memory, name, out, read_buffer);
}

} // namespace cfgshow

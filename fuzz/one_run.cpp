#include "one_run.h"

#include "driver/banner.h"
#include "driver/run.h"
#include "output/program_name.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace cfgshow {

namespace {

constexpr std::array<int, 4> output_errors{0, ENOSPC, EIO, EPIPE};
constexpr std::array<std::size_t, 4> output_buffers{TextWriter::default_capacity, 4096, 1024, 256};
constexpr std::size_t most_files = 4;
constexpr std::size_t file_head_size = 5;
constexpr std::size_t longest_name = 15;

// The bits of a file's first byte.
constexpr unsigned cannot_seek = 1U << 0U;
constexpr unsigned size_unknown = 1U << 1U;
constexpr unsigned missing = 1U << 2U;
constexpr unsigned reads_stop = 1U << 3U;
constexpr unsigned reads_fail = 1U << 4U;

// Where `value` is among the choices of a script, the first one when it is
// none of them.
template <typename T, std::size_t Size>
unsigned index_of(const std::array<T, Size>& choices, T value)
{
    return static_cast<unsigned>(std::find(choices.begin(), choices.end(), value) - choices.begin()) % Size;
}

void put_u16(std::vector<std::uint8_t>& bytes, std::size_t value)
{
    const auto clamped = static_cast<std::uint16_t>(std::min<std::size_t>(value, 0xFFFFU));
    bytes.push_back(static_cast<std::uint8_t>(clamped & 0xFFU));
    bytes.push_back(static_cast<std::uint8_t>(clamped >> 8U));
}

// Takes bytes from the front of the script; what is not there reads as 0.
class ScriptReader {
public:
    explicit ScriptReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t left() const { return bytes_.size(); }

    std::uint8_t byte()
    {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }

    std::size_t u16()
    {
        const std::size_t low = byte();
        return low | (static_cast<std::size_t>(byte()) << 8U);
    }

    std::span<const std::uint8_t> take(std::size_t count)
    {
        const std::span<const std::uint8_t> taken = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

struct RunOutcome {
    int status = 0;
    bool output_failed = false;
    std::string out;
    std::string err;
    std::vector<std::string> opened;
};

RunOutcome run_through(const RunScript& script, bool as_regular_files)
{
    fixture::FakeFiles files;
    std::vector<std::string> names;
    for (const RunScript::File& file : script.files) {
        names.push_back(file.name);
        if (!file.exists) {
            continue;
        }
        fixture::FakeFileSetup setup = file.setup;
        if (as_regular_files && !setup.can_seek) {
            // What a pipe's reads give, as a regular file of those bytes; a
            // pipe whose reads fail is listed not at all, as such a file is.
            if (setup.read_error != 0 && setup.readable < setup.bytes.size()) {
                setup.readable = 0;
            } else {
                setup.bytes.resize(std::min(setup.bytes.size(), setup.readable));
                setup.readable = std::numeric_limits<std::size_t>::max();
            }
            setup.can_seek = true;
            setup.size_known = true;
        }
        // A name given twice opens the same file twice.
        files.entries.emplace(file.name, std::move(setup));
    }
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names) {
        pointers.push_back(name.c_str());
    }

    const bool output_fails = !as_regular_files && script.output_error != 0;
    fixture::FailingSink out_sink(output_fails ? script.output_error : 0,
                                  output_fails ? script.output_accepted : std::numeric_limits<std::size_t>::max());
    StringSink err_sink;
    TextWriter out(out_sink, as_regular_files ? TextWriter::default_capacity : script.output_buffer);
    TextWriter err(err_sink);
    RunOutcome outcome;
    outcome.status = run(pointers, files.opener(), out, err);
    if (!files.misuses.empty()) {
        std::abort();
    }
    outcome.output_failed = out_sink.failed();
    outcome.out = out_sink.text();
    outcome.err = err_sink.text();
    outcome.opened = files.opened;
    return outcome;
}

// Whether `text` is valid UTF-8 without a C0 control other than the newline,
// DEL, a C1 control or a character that reorders a terminal's line: what a
// name can never bring into a diagnostic, however it is made. Written apart
// from the program's escaping, so as not to share its faults.
bool shows_safely(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80U) {
            if ((lead < 0x20U && lead != '\n') || lead == 0x7FU) {
                return false;
            }
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC2U ? 2 : 0;
        if (length == 0 || lead > 0xF4U || at + length > text.size()) {
            return false;
        }
        std::uint32_t code_point = lead & (0x7FU >> length);
        for (std::size_t part = 1; part < length; ++part) {
            const auto byte = static_cast<unsigned char>(text[at + part]);
            if ((byte & 0xC0U) != 0x80U) {
                return false;
            }
            code_point = (code_point << 6U) | (byte & 0x3FU);
        }
        constexpr std::array<std::uint32_t, 5> shortest{0, 0, 0x80, 0x800, 0x10000};
        const bool reorders = code_point == 0x61CU || code_point == 0x200EU || code_point == 0x200FU ||
                              (code_point >= 0x202AU && code_point <= 0x202EU) ||
                              (code_point >= 0x2066U && code_point <= 0x2069U);
        if (code_point < shortest.at(length) || code_point > 0x10FFFFU ||
            (code_point >= 0xD800U && code_point <= 0xDFFFU) || code_point <= 0x9FU || reorders) {
            return false;
        }
        at += length;
    }
    return true;
}

// The diagnostics after the banner: one line each, beginning with the
// program's name, showing nothing of a name that could reach a terminal raw.
std::string_view diagnostics_of(const std::string& err)
{
    const std::size_t banner_end = after_banner_at(err);
    if (banner_end == std::string::npos) {
        std::abort();
    }
    const std::string_view diagnostics = std::string_view(err).substr(banner_end);
    for (std::size_t line = 0; line < diagnostics.size(); line = diagnostics.find('\n', line) + 1) {
        if (!diagnostics.substr(line).starts_with(message_prefix)) {
            std::abort();
        }
    }
    if (!shows_safely(err)) {
        std::abort();
    }
    return diagnostics;
}

// The lines of `text`, the last one without its newline.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// Whether each line of `cut` is, in order, a line of `whole`, or the start of
// one up to the end of an item, before a space: so a line whose continuation
// is taken off, or a list that ends after an item that was read whole. A line
// that holds a part of an item or of the next statement is neither.
bool lines_within(std::string_view cut, std::string_view whole)
{
    const std::vector<std::string_view> whole_lines = lines_of(whole);
    std::size_t next = 0;
    for (const std::string_view line : lines_of(cut)) {
        const auto matches = [line](std::string_view candidate) {
            return candidate == line ||
                   (candidate.size() > line.size() && candidate.starts_with(line) && candidate[line.size()] == ' ');
        };
        while (next < whole_lines.size() && !matches(whole_lines[next])) {
            ++next;
        }
        if (next == whole_lines.size()) {
            return false;
        }
        ++next;
    }
    return true;
}

// A file that can seek and whose reads stop, listed alone, against the same
// file listed alone with every read whole: the listing of what could be read
// keeps every statement whole up to its last item read whole, each line one
// of the whole listing's or the start of one, and says why it differs.
void check_file_cut_short(const RunScript::File& file)
{
    RunScript alone{.output_buffer = TextWriter::default_capacity, .files = {file}};
    const RunOutcome cut = run_through(alone, false);
    alone.files[0].setup.readable = std::numeric_limits<std::size_t>::max();
    alone.files[0].setup.read_error = 0;
    const RunOutcome whole = run_through(alone, false);
    if (!lines_within(cut.out, whole.out) || (!cut.out.empty() && !cut.out.ends_with('\n'))) {
        std::abort();
    }
    if (cut.out == whole.out) {
        return;
    }
    const std::string_view diagnostics = diagnostics_of(cut.err);
    const bool read_failed = diagnostics.find("cfgshow: error reading ") != std::string_view::npos;
    if (cut.status != 1 || diagnostics.empty() || read_failed != (file.setup.read_error != 0)) {
        std::abort();
    }
}

bool starts_with(const std::vector<std::string>& all, const std::vector<std::string>& front)
{
    return front.size() <= all.size() && std::equal(front.begin(), front.end(), all.begin());
}

} // namespace

std::vector<std::uint8_t> encode_run(const RunScript& script)
{
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(index_of(output_errors, script.output_error) |
                                              (index_of(output_buffers, script.output_buffer) << 2U)));
    put_u16(bytes, script.output_accepted);
    for (const RunScript::File& file : script.files) {
        const fixture::FakeFileSetup& setup = file.setup;
        const bool stops = setup.readable < setup.bytes.size();
        bytes.push_back(static_cast<std::uint8_t>(
            (setup.can_seek ? 0U : cannot_seek) | (setup.size_known ? 0U : size_unknown) |
            (file.exists ? 0U : missing) | (stops ? reads_stop : 0U) | (setup.read_error != 0 ? reads_fail : 0U)));
        bytes.push_back(static_cast<std::uint8_t>(std::clamp<std::size_t>(setup.piece, 1, 256) - 1));
        put_u16(bytes, stops ? setup.readable : 0);
        const std::string_view name = std::string_view(file.name).substr(0, longest_name);
        bytes.push_back(static_cast<std::uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        put_u16(bytes, setup.bytes.size());
        bytes.insert(bytes.end(), setup.bytes.begin(),
                     setup.bytes.begin() +
                         static_cast<std::ptrdiff_t>(std::min<std::size_t>(setup.bytes.size(), 0xFFFFU)));
    }
    return bytes;
}

RunScript decode_run(std::span<const std::uint8_t> bytes)
{
    ScriptReader reader(bytes);
    RunScript script;
    const std::uint8_t output = reader.byte();
    script.output_error = output_errors.at(output & 3U);
    script.output_buffer = output_buffers.at((output >> 2U) & 3U);
    script.output_accepted = reader.u16();
    while (script.files.size() < most_files && reader.left() >= file_head_size) {
        RunScript::File file;
        const std::uint8_t flags = reader.byte();
        file.setup.can_seek = (flags & cannot_seek) == 0;
        file.setup.size_known = (flags & size_unknown) == 0;
        file.exists = (flags & missing) == 0;
        file.setup.piece = std::size_t{reader.byte()} + 1;
        const std::size_t readable = reader.u16();
        if ((flags & reads_stop) != 0) {
            file.setup.readable = readable;
        }
        if ((flags & reads_fail) != 0) {
            file.setup.read_error = EIO;
        }
        for (const std::uint8_t c : reader.take(reader.byte() & longest_name)) {
            if (c != 0) {
                file.name.push_back(static_cast<char>(c));
            }
        }
        const std::span<const std::uint8_t> content = reader.take(reader.u16());
        file.setup.bytes.assign(content.begin(), content.end());
        script.files.push_back(std::move(file));
    }
    return script;
}

void run_one_script(std::span<const std::uint8_t> bytes)
{
    const RunScript script = decode_run(bytes);
    for (const RunScript::File& file : script.files) {
        if (file.exists && file.setup.can_seek && file.setup.size_known &&
            file.setup.readable < file.setup.bytes.size()) {
            check_file_cut_short(file);
        }
    }
    const RunOutcome reference = run_through(script, true);
    const RunOutcome run = run_through(script, false);
    if (script.files.empty()) {
        if (run.out != reference.out || run.err != reference.err || run.status != 1) {
            std::abort();
        }
        return;
    }
    // Every file whose listing was not whole says so in a diagnostic.
    const std::string_view diagnostics = diagnostics_of(reference.err);
    if ((reference.status == 0) != diagnostics.empty() || reference.opened.size() != script.files.size()) {
        std::abort();
    }
    diagnostics_of(run.err);
    if (!run.output_failed) {
        // Input that cannot seek is listed as a regular file of its bytes,
        // whatever the buffer of the output: the runs agree whole.
        if (run.out != reference.out || run.err != reference.err || run.status != reference.status ||
            run.opened != reference.opened) {
            std::abort();
        }
        return;
    }
    // The output failed: the run stopped with what was written so far, after
    // the file being listed, with its error said unless the reader has gone.
    if (!reference.out.starts_with(run.out) || !starts_with(reference.opened, run.opened) || run.status != 1) {
        std::abort();
    }
    std::string before_error = run.err;
    if (script.output_error != EPIPE) {
        const std::string error_line =
            std::string(message_prefix) + "error writing standard output: " + std::strerror(script.output_error) + "\n";
        if (!run.err.ends_with(error_line)) {
            std::abort();
        }
        before_error.resize(run.err.size() - error_line.size());
    }
    if (!reference.err.starts_with(before_error)) {
        std::abort();
    }
}

} // namespace cfgshow

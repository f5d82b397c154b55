// The entry point in WebAssembly, for the web page and the npm package: they
// hand over a file's bytes and name, and the file is run through the
// program's own loop as if it had been named on the command line. Its bytes
// are held in memory, so it is taken as input that cannot seek is, within
// the same limit and with the same diagnostic past it, and listed where the
// caller put them, with no copy. The listing is handed out block by block as
// it is written, never held whole: the module's memory never shrinks, and a
// listing of hundreds of megabytes held in it would double what a run costs.
// The page also shows names through it, as the program shows them.

#include "driver/banner.h"
#include "driver/input_file.h"
#include "driver/run.h"
#include "format/byte_stream.h"
#include "output/escapes.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Given by the page or the package (module_library.js): hands a block of
// the listing to the caller, which copies it at once, and may end a run it
// no longer wants here, by throwing.
extern "C" void cfgshow_hand_out_listing(const char* data, std::size_t size);

namespace cfgshow {

namespace {

// The listing is handed out in blocks of 1 MiB, a few hundred for the
// largest listing.
constexpr std::size_t listing_block = std::size_t{1} << 20U;

// Bytes in memory, which the driver lists where they lie.
class HeldBytes final : public InputFile {
public:
    explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] bool can_seek() const override { return false; }
    std::size_t read_at(std::uint64_t /*offset*/, std::span<std::uint8_t> /*into*/) override { return 0; }
    std::optional<std::uint64_t> size() override { return std::nullopt; }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> in_memory() const override { return bytes_; }

    // Never called: the driver takes the bytes through in_memory().
    std::size_t read_next(std::span<std::uint8_t> /*into*/) override { return 0; }

private:
    std::span<const std::uint8_t> bytes_;
};

class HandedOutSink final : public OutputSink {
public:
    int write(std::string_view text) override
    {
        cfgshow_hand_out_listing(text.data(), text.size());
        return 0;
    }
};

} // namespace

// One file run through the program's loop: what it wrote on standard error,
// the banner and the diagnostics, and its exit status; its listing has been
// handed out.
class FileRun {
public:
    FileRun(std::span<const std::uint8_t> bytes, const char* name)
    {
        TextWriter out(listing_, listing_block);
        TextWriter err(error_);
        const OpenInput open = [bytes](const char* /*name*/) -> std::unique_ptr<InputFile> {
            return std::make_unique<HeldBytes>(bytes);
        };
        const std::array<const char*, 1> names{name};
        status_ = run(names, open, out, err);
        out.flush();
        err.flush();
    }

    [[nodiscard]] int status() const { return status_; }
    [[nodiscard]] std::string_view diagnostics() const
    {
        return std::string_view(error_.text()).substr(after_banner_at(error_.text()));
    }

private:
    HandedOutSink listing_;
    StringSink error_;
    int status_ = 0;
};

// A file's name as the listing and the diagnostics show it.
class ShownName {
public:
    explicit ShownName(std::string_view name)
    {
        TextWriter writer(sink_);
        put_shown_name(writer, name);
        writer.flush();
    }

    [[nodiscard]] const std::string& text() const { return sink_.text(); }

private:
    StringSink sink_;
};

} // namespace cfgshow

using cfgshow::FileRun;
using cfgshow::ShownName;

extern "C" {

// The most bytes of a file worth handing over: one past the limit tells that
// the file is beyond it.
std::size_t cfgshow_input_size_limit() { return cfgshow::unseekable_input_limit + 1; }

// The memory a run takes besides the file's bytes: the listing's block, the
// buffer that files are read through, and a little for the rest, which the
// caller has and gives back just before the run, so that the memory is
// grown for it then, not during the run.
std::size_t cfgshow_run_memory()
{
    return cfgshow::listing_block + cfgshow::ByteStream::default_capacity + (std::size_t{1} << 16U);
}

// Lists the `size` bytes at `bytes` as the program lists a file named `name`
// (UTF-8), handing the listing out as it goes. The caller reads the outcome
// through the functions below and gives it back to cfgshow_release.
FileRun* cfgshow_list(const std::uint8_t* bytes, std::size_t size, const char* name)
{
    return std::make_unique<FileRun>(std::span(bytes, size), name).release();
}

int cfgshow_status(const FileRun* file_run) { return file_run->status(); }
const char* cfgshow_diagnostics(const FileRun* file_run) { return file_run->diagnostics().data(); }
std::size_t cfgshow_diagnostics_size(const FileRun* file_run) { return file_run->diagnostics().size(); }
void cfgshow_release(FileRun* file_run) { std::unique_ptr<FileRun>{file_run}.reset(); }

// The `size` bytes of UTF-8 at `name` as the program shows a file's name,
// read through the functions below and given back to cfgshow_release_name.
ShownName* cfgshow_shown_name(const char* name, std::size_t size)
{
    return std::make_unique<ShownName>(std::string_view(name, size)).release();
}

const char* cfgshow_shown_name_text(const ShownName* shown) { return shown->text().data(); }
std::size_t cfgshow_shown_name_size(const ShownName* shown) { return shown->text().size(); }
void cfgshow_release_name(ShownName* shown) { std::unique_ptr<ShownName>{shown}.reset(); }

} // extern "C"

// Writes the fuzzing seed corpora, all made with the fixture builder: in
// listing/, valid compiled files of every shape and a few damaged ones, for
// the listing's fuzz target; in run/, runs of the driver over several such
// files, pipes among them, for the driver's (one_run.h).
//
//   make_corpus DIRECTORY

#include "fixture/example_file.h"
#include "one_run.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cfgshow;
using namespace cfgshow::fixture;

using Corpus = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

Corpus listing_corpus()
{
    Corpus files;
    const auto add = [&](std::string name, const CompiledFile& file) {
        files.emplace_back(std::move(name), file.build().bytes);
    };

    add("empty", CompiledFile{});
    const CompiledFile example = example_file();
    add("example", example);

    CompiledFile full_width;
    full_width.title = std::string(80, 't');
    full_width.modem_init = std::string(66, '\x1b');
    full_width.dial_suffix = "\x80\xff\x7f";
    full_width.fido_aliases = {{.from = std::string(36, 'f'),
                                .to = std::string(36, 'g'),
                                .note = std::string(66, 'n'),
                                .address = {.zone = -1, .net = -1, .node = 5, .point = -1}}};
    full_width.expires = {{.target = std::string(66, '\\'), .days = -1, .keep = 32767}};
    add("full-width", full_width);

    CompiledFile many_groups;
    for (int i = 0; i < 7; ++i) {
        many_groups.trash.push_back("trash." + std::to_string(i));
    }
    many_groups.texts = {{.name = "T", .groups = many_groups.trash}, {.name = "empty"}};
    many_groups.fidos = {{.name = "F", .groups = {"a", "b", "c"}}};
    add("group-lists", many_groups);

    CompiledFile forwards;
    forwards.forwards = {
        {.name = "long",
         .address_bytes = std::string(254, 'a') + "\n" + std::string(255, 'b') + "\nx\r\n",
         .address_count = 4},
        {.name = "none"},
        {.name = "unended", .address_bytes = "last line without newline", .address_count = 1},
    };
    add("forwards", forwards);

    // Damage: lists and tables that run past the end, and offsets that point
    // nowhere.
    CompiledFile host_lists;
    host_lists.hosts = {{.name = "h", .aliases = {"one"}, .alias_count = 32767, .send_count = 32767}};
    add("host-lists-run-out", host_lists);

    CompiledFile offsets = example;
    offsets.directory[Table::aka] = {.count = 3, .offset = -8};
    offsets.directory[Table::trash] = {.count = 2, .offset = 0x7FFFFFFF};
    offsets.directory[Table::name] = {.count = -3, .offset = 12345};
    add("bad-offsets", offsets);

    CompiledFile cut = example;
    cut.file_size = 0;
    std::vector<std::uint8_t> cut_bytes = cut.build().bytes;
    cut_bytes.resize(cut_bytes.size() - 50);
    files.emplace_back("example-cut", std::move(cut_bytes));
    return files;
}

RunScript::File file_of(std::string name, std::vector<std::uint8_t> bytes)
{
    return {.name = std::move(name), .exists = true, .setup = {.bytes = std::move(bytes)}};
}

RunScript::File pipe_of(std::string name, std::vector<std::uint8_t> bytes, std::size_t piece)
{
    RunScript::File file = file_of(std::move(name), std::move(bytes));
    file.setup.can_seek = false;
    file.setup.piece = piece;
    return file;
}

Corpus run_corpus()
{
    Corpus runs;
    const auto add = [&](std::string name, const RunScript& script) {
        runs.emplace_back(std::move(name), encode_run(script));
    };
    const std::vector<std::uint8_t> example = example_file().build().bytes;
    CompiledFile revision6 = example_file();
    revision6.revision = 6;
    CompiledFile too_long = example_file();
    too_long.file_size = static_cast<std::int32_t>(example.size() + 1);
    CompiledFile cut = example_file();
    cut.file_size = 0;
    std::vector<std::uint8_t> cut_bytes = cut.build().bytes;
    cut_bytes.resize(cut_bytes.size() - 50);

    add("no-files", {});
    add("file-and-pipe", {.files = {file_of("a.sys", example), pipe_of("pipe", example, 7)}});

    // A file of each outcome, by name, file and pipe.
    add("checks-fail", {.files = {{.name = "missing.sys", .exists = false, .setup = {}},
                                  pipe_of("short", {example.begin(), example.begin() + 900}, 256),
                                  file_of("rev6.sys", revision6.build().bytes),
                                  file_of("long.sys", too_long.build().bytes)}});
    add("tables-cut", {.files = {pipe_of("cut", cut_bytes, 64), file_of("cut.sys", cut_bytes)}});
    RunScript sizes{
        .files = {file_of("unknown.sys", example), pipe_of("pipe", example, 1), file_of("cut.sys", cut_bytes)}};
    sizes.files[0].setup.size_known = false;
    add("size-unknown", sizes);

    // Reads that stop: in the header of a file, and in the tables of a pipe.
    RunScript stops{.files = {file_of("a.sys", example), pipe_of("pipe", example, 100)}};
    stops.files[0].setup.readable = 1000;
    stops.files[1].setup.readable = 2500;
    add("reads-stop", stops);
    // Reads that fail: in the header of a file, in its tables, and in a pipe.
    RunScript fails{
        .files = {file_of("head.sys", example), file_of("tables.sys", example), pipe_of("pipe", example, 100)}};
    fails.files[0].setup.readable = 1000;
    fails.files[1].setup.readable = 2500;
    fails.files[2].setup.readable = 2500;
    for (RunScript::File& file : fails.files) {
        file.setup.read_error = EIO;
    }
    add("reads-fail", fails);

    // Output that fails in the first listing, in the second, and at once.
    const RunScript two{.files = {file_of("a.sys", example), pipe_of("pipe", example, 4096)}};
    RunScript full = two;
    full.output_error = ENOSPC;
    full.output_accepted = 700;
    full.output_buffer = 256;
    add("output-full", full);
    RunScript gone = two;
    gone.output_error = EPIPE;
    gone.output_accepted = 3000;
    gone.output_buffer = 1024;
    add("output-gone", gone);
    RunScript broken = two;
    broken.output_error = EIO;
    add("output-broken", broken);

    // Names with control bytes, DEL and UTF-8.
    add("names", {.files = {file_of("n\nSystem\t\tx\n#", example),
                            file_of("\x1b[31m\x7f", {}),
                            {.name = "\xC3\xA9 t\r", .exists = false, .setup = {}}}});
    return runs;
}

bool write_corpus(const std::filesystem::path& directory, const Corpus& corpus)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    for (const auto& [name, bytes] : corpus) {
        const std::string path = (directory / name).string();
        if (!save_bytes(path, bytes)) {
            std::perror(path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_corpus DIRECTORY\n", stderr);
        return 2;
    }
    const std::filesystem::path directory(argv[1]);
    return write_corpus(directory / "listing", listing_corpus()) && write_corpus(directory / "run", run_corpus()) ? 0
                                                                                                                  : 1;
}

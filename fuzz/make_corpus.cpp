// Writes the fuzzing seed corpora, all made with the fixture builder: in
// listing/, valid compiled files of every shape and a few damaged ones, for
// the listing's fuzz target; in run/, runs of the driver over several such
// files, pipes among them, for the driver's (one_run.h).
//
//   make_corpus DIRECTORY

#include "fixture/example_file.h"
#include "one_run.h"

#include <array>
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

// Well-formed names beyond ASCII, which are listed and shown as they are: an
// emoji, the replacement character, a no-break space and CJK.
constexpr std::array<const char*, 4> names_of_every_width{"\xF0\x9F\x98\x80.sys", "\xEF\xBF\xBD.sys",
                                                          "a\xC2\xA0"
                                                          "b.sys",
                                                          "\xE4\xB8\xAD\xE6\x96\x87.sys"};

CompiledFile names_beyond_ascii()
{
    CompiledFile file;
    file.title = names_of_every_width[0];
    file.node_name = names_of_every_width[1];
    file.hosts = {{.name = names_of_every_width[2], .aliases = {names_of_every_width[3]}}};
    file.texts = {{.name = names_of_every_width[3], .groups = {names_of_every_width[0], names_of_every_width[2]}}};
    return file;
}

// A file whose entries are long enough that reads stopping inside one cut it
// in the middle of a list: host aliases, Send items, Forward addresses and
// the names of a Text list, each with a statement after it.
CompiledFile long_lists()
{
    CompiledFile file;
    Host host{.name = "h", .salt = 'h'};
    Forward forward{.name = "f"};
    GroupList text{.name = "T"};
    for (int i = 0; i < 15; ++i) {
        const std::string number = std::to_string(100 + i);
        host.aliases.push_back("alias" + number);
        host.sends.push_back("send" + number);
        forward.addresses.push_back("a" + number + "@example.org");
        text.groups.push_back("group." + number);
    }
    file.hosts = {host};
    file.editor = "C:\\BIN\\EDIT.EXE";
    file.forwards = {forward};
    file.texts = {text};
    file.fidos = {{.name = "F", .groups = {"fido.1"}}};
    file.trash = {"t1", "t2", "t3", "t4"};
    return file;
}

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

    // A file cut inside an address line of its last Forward.
    CompiledFile address_cut;
    address_cut.file_size = 0;
    address_cut.forwards = {{.name = "f", .addresses = {"a001@example.org", "a002@example.org"}}};
    std::vector<std::uint8_t> address_cut_bytes = address_cut.build().bytes;
    address_cut_bytes.resize(address_cut_bytes.size() - 5);
    files.emplace_back("forward-address-cut", std::move(address_cut_bytes));

    add("names-beyond-ascii", names_beyond_ascii());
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

    // Reads that stop or fail inside an entry, halfway through a name or an
    // address: in the host aliases and the Send items, the Forward addresses,
    // and a Text list followed by a Fido list.
    const fixture::BuiltFile lists = long_lists().build();
    const auto cut_inside = [&](std::string name, Table table, std::size_t back, int error) {
        RunScript::File file = file_of(std::move(name), lists.bytes);
        file.setup.readable = lists.layout(table).entries.back().end - back;
        file.setup.read_error = error;
        return file;
    };
    add("host-lists-cut",
        {.files = {cut_inside("aliases.sys", Table::uucp_host, 16 * name_field_size + name_field_size / 2, EIO),
                   cut_inside("sends.sys", Table::uucp_host, name_field_size / 2, 0)}});
    add("forward-and-text-cut",
        {.files = {cut_inside("forward.sys", Table::forward, 5, EIO), cut_inside("text.sys", Table::text, 50, 0)}});
    add("trash-cut", {.files = {cut_inside("trash.sys", Table::trash, name_field_size / 2, 0)}});

    // Well-formed names beyond ASCII, of files missing and of one listed
    // whose Trash table points nowhere, so that each name is in a diagnostic.
    CompiledFile beyond_ascii = names_beyond_ascii();
    beyond_ascii.directory[Table::trash] = {.count = 1, .offset = -1};
    add("names-beyond-ascii", {.files = {file_of(names_of_every_width[0], beyond_ascii.build().bytes),
                                         {.name = names_of_every_width[1], .exists = false, .setup = {}},
                                         {.name = names_of_every_width[2], .exists = false, .setup = {}},
                                         {.name = names_of_every_width[3], .exists = false, .setup = {}}}});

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

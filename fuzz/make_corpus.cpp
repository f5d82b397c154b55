// Writes the fuzzing seed corpus: valid compiled files of every shape and a
// few damaged ones, all made with the fixture builder.
//
//   make_corpus DIRECTORY

#include "fixture/example_file.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cfgshow;
using namespace cfgshow::fixture;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> corpus()
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_corpus DIRECTORY\n", stderr);
        return 2;
    }
    for (const auto& [name, bytes] : corpus()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        if (!save_bytes(path, bytes)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

// Writes the benchmark's compiled control files: every table at the size
// given, with names of 4 to 30 characters, DOS paths, and the inline lists
// long (20 aliases and 10 send items per UUCP host, 20 addresses per Forward,
// 30 newsgroups per Text and Fido statement).
//
//   make_bench_files DIRECTORY
//
// writes large.sys (every table at its full 32767 records, about 160 MB),
// medium.sys (a tenth of that) and small.sys (a hundredth). The contents
// come from a fixed seed, so every run writes the same bytes.
//
//   make_bench_files DIRECTORY NAME RECORDS [LISTS]
//
// writes only NAME, with RECORDS records to a table (4010 make about 20 MB)
// and every inline list LISTS times as long (32767 records with lists four
// times as long make about 590 MB, past what the tables alone can hold).
//
//   make_bench_files DIRECTORY --dense NAME ENTRIES
//   make_bench_files DIRECTORY --dense-within NAME BYTES
//
// write the example's header with one table, Forward, of ENTRIES entries (or
// as many as fit in BYTES bytes), each of the most addresses an entry can
// count, every address an empty line: the most lines of listing per byte.
//
//   make_bench_files DIRECTORY --long-sends NAME HOSTS
//
// writes the example's header with one table, UucpHost, of HOSTS hosts,
// host-0 and on, each with the most send items a host can count, every item
// 40 bytes of 0x81 but the last, lastsend-N: each Send line is the longest
// line the program writes, and 0x81 is a byte that Windows-1252 leaves
// undefined and CP437 shows as a letter.

#include "fixture/compiled_file_builder.h"
#include "fixture/example_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace cfgshow::fixture;
using cfgshow::NodeAddress;

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    std::uint64_t next()
    {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    // A number from `low` to `high`, both included.
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t state_ = 1989;
};

constexpr std::array<std::string_view, 24> syllables{
    "ka",  "lo",  "mi",  "ne",  "ru",  "sa",  "to",  "vi",  "ber", "dan", "gor", "hel",
    "jun", "kor", "lin", "mar", "nor", "pet", "ros", "sil", "tan", "ver", "wel", "zo",
};

// A run of syllables with a separator now and then, cut to `length` bytes.
std::string words(Random& random, std::size_t length, char separator)
{
    std::string text;
    while (text.size() < length) {
        if (!text.empty() && random.between(0, 3) == 0) {
            text += separator;
        }
        text += syllables[static_cast<std::size_t>(random.between(0, syllables.size() - 1))];
    }
    text.resize(length);
    if (text.back() == separator) {
        text.back() = 's';
    }
    return text;
}

std::string name(Random& random, char separator = '.')
{
    return words(random, static_cast<std::size_t>(random.between(4, 30)), separator);
}

std::string person(Random& random)
{
    std::string text = words(random, static_cast<std::size_t>(random.between(3, 12)), '-');
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    text += ' ';
    std::string last = words(random, static_cast<std::size_t>(random.between(3, 15)), '-');
    last[0] = static_cast<char>(last[0] - 'a' + 'A');
    return text + last;
}

// A DOS path such as C:\NEWS\kalo\mine.txt, 4 to 30 characters long.
std::string dos_path(Random& random)
{
    std::string path = "C:";
    const auto length = static_cast<std::size_t>(random.between(8, 30));
    while (path.size() < length) {
        path += '\\';
        path += words(random, static_cast<std::size_t>(random.between(3, 8)), '_');
    }
    path.resize(length);
    if (path.back() == '\\') {
        path.back() = 's';
    }
    return path;
}

NodeAddress address(Random& random)
{
    return {
        .zone = static_cast<std::int16_t>(random.between(1, 6)),
        .net = static_cast<std::int16_t>(random.between(1, 32000)),
        .node = static_cast<std::int16_t>(random.between(0, 32000)),
        .point = static_cast<std::int16_t>(random.between(0, 3) == 0 ? random.between(1, 999) : 0),
    };
}

std::vector<std::string> names(Random& random, std::size_t count)
{
    std::vector<std::string> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(name(random));
    }
    return list;
}

std::vector<GroupList> group_lists(Random& random, std::size_t count, std::size_t list_scale)
{
    std::vector<GroupList> lists;
    lists.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        lists.push_back(GroupList{.name = dos_path(random), .groups = names(random, 30 * list_scale)});
    }
    return lists;
}

CompiledFile bench_file(std::size_t records, std::size_t list_scale)
{
    Random random;
    CompiledFile f;
    f.title = "Benchmark gateway, " + std::to_string(records) + " records to a table";
    f.system_type = 5;
    f.baud = 9600;
    f.histcycle = 14;
    f.own_address = {.zone = 1, .net = 234, .node = 56, .point = 0};
    f.domain_name = "bench.example.org";
    f.node_name = "bench";
    f.full_name = "Benchmark Gateway";
    f.organization = "Benchmark Users' Group";
    f.bang_path = "bench!uunet";
    f.smail_path = "uunet";
    f.editor = "C:\\BIN\\EDIT.EXE";
    f.modem_init = "ATZ\r";
    f.modem_end = "+++\tATH0\r";
    f.dial_prefix = "ATDT";
    f.dial_suffix = "\x1b\r";
    f.gateway_on = 1;
    f.gateway_text = "bench gateway";
    f.debug_path = "C:\\NEWS\\DEBUG.TXT";
    f.log_path = "C:\\NEWS\\LOG.TXT";
    f.signature_path = "C:\\NEWS\\SIG.TXT";
    f.mail_path = "C:\\FIDO\\MAIL";
    f.files_path = "C:\\FIDO\\FILES";
    f.spool_path = "C:\\UUCP\\SPOOL";
    f.save_path = "C:\\NEWS\\SAVE";
    f.save_flags = 0x0F;
    f.orphans_path = "C:\\NEWS\\ORPHANS";
    f.orphans_flags = 0x05;
    f.bbs_files_path = "C:\\BBS\\FILES";
    f.arc_flags = 0x0F;

    for (std::size_t i = 0; i < records; ++i) {
        f.akas.push_back(address(random));
        f.node_aliases.push_back(name(random));
        f.hosts.push_back(Host{.name = name(random),
                               .full_name = i % 2 == 0 ? person(random) : std::string(),
                               .flags = static_cast<std::int16_t>(random.between(0, 0x1F)),
                               .salt = static_cast<std::int16_t>(random.between('A', 'Z')),
                               .aliases = names(random, 20 * list_scale),
                               .sends = names(random, 10 * list_scale)});
        f.names.push_back(person(random));
        f.fido_aliases.push_back(FidoAlias{.from = name(random, '_'),
                                           .to = person(random),
                                           .note = i % 3 == 0 ? name(random, ' ') : std::string(),
                                           .address = i % 4 == 0 ? NodeAddress{-1, -1, -1, -1} : address(random)});
        std::vector<std::string> addresses;
        for (std::size_t a = 0; a < 20 * list_scale; ++a) {
            addresses.push_back(name(random, '_') + '@' + name(random));
        }
        f.forwards.push_back(Forward{.name = name(random, '_'), .addresses = std::move(addresses)});
        f.attaches.push_back(dos_path(random));
        f.expires.push_back(Expire{.target = i % 2 == 0 ? name(random) : dos_path(random),
                                   .days = static_cast<std::int16_t>(random.between(1, 90)),
                                   .keep = static_cast<std::int16_t>(i % 3 == 0 ? random.between(1, 500) : 0)});
        f.trash.push_back(name(random));
    }
    f.texts = group_lists(random, records, list_scale);
    f.fidos = group_lists(random, records, list_scale);
    return f;
}

// The most entries an inline list can count.
constexpr std::int16_t longest_list = 32767;

// The example's header with every table empty.
CompiledFile example_header()
{
    CompiledFile f = example_file();
    f.akas.clear();
    f.node_aliases.clear();
    f.hosts.clear();
    f.names.clear();
    f.fido_aliases.clear();
    f.forwards.clear();
    f.attaches.clear();
    f.expires.clear();
    f.texts.clear();
    f.fidos.clear();
    f.trash.clear();
    return f;
}

// The addresses are given as bytes: 32767 strings to an entry would take
// gigabytes for the largest of these files.
CompiledFile dense_file(std::size_t entries)
{
    CompiledFile f = example_header();
    const Forward entry{.name = "f",
                        .addresses = {},
                        .address_bytes = std::string(static_cast<std::size_t>(longest_list), '\n'),
                        .address_count = longest_list};
    f.forwards.assign(entries, entry);
    return f;
}

// The most entries of dense_file that fit in `bytes`, found from the sizes
// the builder gives, so that no record size is written twice.
std::size_t dense_entries_within(std::size_t bytes)
{
    const std::size_t header = dense_file(0).build().bytes.size();
    const std::size_t entry = dense_file(1).build().bytes.size() - header;
    return bytes < header ? 0 : (bytes - header) / entry;
}

CompiledFile long_send_file(std::size_t hosts)
{
    constexpr std::size_t send_width = 40;
    CompiledFile f = example_header();
    for (std::size_t i = 0; i < hosts; ++i) {
        Host host{.name = "host-" + std::to_string(i), .salt = 'A'};
        host.sends.assign(static_cast<std::size_t>(longest_list) - 1, std::string(send_width, '\x81'));
        host.sends.push_back("lastsend-" + std::to_string(i));
        f.hosts.push_back(std::move(host));
    }
    return f;
}

// The files of the forms with an option, or nullopt for an option not known.
std::optional<CompiledFile> extreme_file(std::string_view option, std::size_t count)
{
    if (option == "--dense") {
        return dense_file(count);
    }
    if (option == "--dense-within") {
        return dense_file(dense_entries_within(count));
    }
    if (option == "--long-sends") {
        return long_send_file(count);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fputs("usage: make_bench_files DIRECTORY [NAME RECORDS [LISTS]]\n"
                   "       make_bench_files DIRECTORY --dense|--dense-within|--long-sends NAME COUNT\n",
                   stderr);
        return 2;
    }
    const std::string directory = argv[1];
    if (argc == 5 && argv[2][0] == '-') {
        const std::string path = directory + '/' + argv[3];
        const auto file = extreme_file(argv[2], static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10)));
        if (!file) {
            std::fprintf(stderr, "make_bench_files: no option %s\n", argv[2]);
            return 2;
        }
        if (!save_bytes(path, file->build().bytes)) {
            std::perror(path.c_str());
            return 1;
        }
        return 0;
    }
    constexpr std::size_t full_table = 32767;
    struct File {
        std::string name;
        std::size_t records;
        std::size_t lists;
    };
    std::vector<File> files{
        {"large.sys", full_table, 1},
        {"medium.sys", full_table / 10, 1},
        {"small.sys", full_table / 100, 1},
    };
    if (argc >= 4) {
        const auto records = static_cast<std::size_t>(std::strtoul(argv[3], nullptr, 10));
        const auto lists = argc == 5 ? static_cast<std::size_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
        if (records == 0 || records > full_table) {
            std::fputs("make_bench_files: RECORDS must be 1 to 32767\n", stderr);
            return 2;
        }
        if (lists == 0 || lists > 100) {
            std::fputs("make_bench_files: LISTS must be 1 to 100\n", stderr);
            return 2;
        }
        files = {{argv[2], records, lists}};
    }
    for (const auto& [file_name, records, lists] : files) {
        const std::string path = directory + '/' + file_name;
        if (!save_bytes(path, bench_file(records, lists).build().bytes)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

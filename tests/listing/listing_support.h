#pragma once

// Helpers shared by the listing tests: capture what a writer writes, run a
// fixture-built file through the driver's checks and the listing writer in
// memory (as the fuzzer does), and split a listing into its comment block and
// its statements.

#include "fixture/compiled_file_builder.h"
#include "one_input.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {

// Everything that write(out) writes through a TextWriter with a buffer of
// `capacity` bytes, flushed at the end.
template <typename Write>
std::string written_by(Write write, std::size_t capacity = TextWriter::default_capacity)
{
    StringSink sink;
    TextWriter out(sink, capacity);
    write(out);
    out.flush();
    return sink.text();
}

// `text` written `times` times over.
inline std::string repeated(std::string_view text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

inline Listed list_bytes(const std::vector<std::uint8_t>& bytes, std::string_view name = "TEST.SYS")
{
    return list_in_memory(bytes, name);
}

inline Listed list_fixture(const fixture::CompiledFile& file, std::string_view name = "TEST.SYS")
{
    return list_bytes(file.build().bytes, name);
}

// Where the statements begin: right after the blank line that ends the Trash
// line of the comment block.
inline std::size_t body_start(const std::string& listing)
{
    const std::size_t trash = listing.find(" Trashed newsgroups beginning at offset 0x");
    if (trash == std::string::npos) {
        return std::string::npos;
    }
    const std::size_t end = listing.find(".\n\n", trash);
    return end == std::string::npos ? std::string::npos : end + 3;
}

inline std::string comment_block_of(const std::string& listing)
{
    const std::size_t start = body_start(listing);
    return start == std::string::npos ? std::string("<no comment block>") : listing.substr(0, start);
}

inline std::string body_of(const std::string& listing)
{
    const std::size_t start = body_start(listing);
    return start == std::string::npos ? std::string("<no comment block>") : listing.substr(start);
}

inline std::string body_of(const fixture::CompiledFile& file) { return body_of(list_fixture(file).text); }

// The statements of a listing, section by section, each defaulting to what a
// file with every table and every text empty lists. The site section comes
// in four parts: the addresses, the NodeName statement (with DomainName
// before it), the Organization and UUCP paths, and the UUCP hosts.
struct ExpectedBody {
    std::string addresses = "System\t\tUnknown\nBaud\t\t0\nNode\t\t0:0/0\n\n";
    std::string node_name = "NodeName\t\"\"   Fullname \"\"\n\n";
    std::string paths = "\n";
    std::string hosts;
    std::string dialling = "\n";
    std::string gateway = "\n";
    std::string news = "Histcycle 0\n\n\n\n";

    [[nodiscard]] std::string site() const { return addresses + node_name + paths + hosts; }
    [[nodiscard]] std::string text() const { return site() + dialling + gateway + news; }
};

// One case of a table: a fixture that sets only the fields in play, and the
// statements they make, written out.
struct FieldCase {
    std::string what;
    std::function<void(fixture::CompiledFile&)> set;
    std::string written;
};

// Lists the fixture of each case and checks that `part` of its statements is
// the case's text followed by `then`, and every other part that of an empty
// file.
inline void expect_part(std::string ExpectedBody::*part, const std::vector<FieldCase>& cases,
                        std::string_view then = "")
{
    for (const FieldCase& c : cases) {
        fixture::CompiledFile file;
        c.set(file);
        ExpectedBody expected;
        expected.*part = c.written + std::string(then);
        EXPECT_EQ(body_of(file), expected.text()) << c.what;
    }
}

// The rich file of the golden test: every statement and every option keyword
// appears at least once.
fixture::CompiledFile rich_file();

} // namespace cfgshow::test

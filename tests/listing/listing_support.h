#pragma once

// Helpers shared by the listing tests: run a fixture-built file through the
// driver's checks and the listing writer in memory, and split a listing into
// its comment block and its statements.

#include "driver/check_file.h"
#include "driver/diagnostics.h"
#include "fixture/compiled_file_builder.h"
#include "format/byte_source.h"
#include "listing/text_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {

struct Listed {
    std::string text;
    FileResult result;
};

inline Listed list_bytes(const std::vector<std::uint8_t>& bytes, std::string_view name = "TEST.SYS")
{
    MemorySource source(bytes);
    StringSink sink;
    TextWriter out(sink);
    const FileResult result = check_and_list(source, name, out);
    out.flush();
    return {sink.text(), result};
}

inline Listed list_fixture(const fixture::CompiledFile& file, std::string_view name = "TEST.SYS")
{
    return list_bytes(file.build(), name);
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
// file with every table and every text empty lists.
struct ExpectedBody {
    std::string site = "System\t\tUnknown\nBaud\t\t0\nNode\t\t0:0/0\n\nNodeName\t\"\"   Fullname \"\"\n\n\n";
    std::string dialling = "\n";
    std::string gateway = "\n";
    std::string news = "Histcycle 0\n\n\n\n";

    [[nodiscard]] std::string text() const { return site + dialling + gateway + news; }
};

// The rich file of the golden test: every statement and every option keyword
// appears at least once.
fixture::CompiledFile rich_file();

} // namespace cfgshow::test

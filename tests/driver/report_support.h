#pragma once

// What the tests read of the driver's reports: the tables named cut, the
// diagnostics of a file's result, and standard error after the banner.

#include "driver/banner.h"
#include "driver/check_file.h"
#include "driver/diagnostics.h"
#include "format/records.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>

namespace cfgshow::test {

inline CutTables cut_of(std::initializer_list<Table> tables)
{
    CutTables cut;
    for (const Table table : tables) {
        cut.set(static_cast<std::size_t>(table));
    }
    return cut;
}

// The diagnostics of a file's result, as report_result writes them.
inline std::string report_of(const FileResult& result, std::string_view name = "X.SYS")
{
    StringSink sink;
    TextWriter err(sink);
    report_result(err, name, result);
    err.flush();
    return sink.text();
}

// What follows the banner, with which every run begins its standard error;
// the banner is checked line by line, each ended by `newline`.
inline std::string after_banner(const std::string& err, std::string_view newline = "\n")
{
    std::string pattern = "^cfgshow: version " CFGSHOW_VERSION_PATTERN
                          " released, compiled [A-Z][a-z]{2} [ 0-9]\\d \\d{4} at \\d{2}:\\d{2}:\\d{2}\n"
                          "[^\r\n]+\n[^\r\n]+\n\n";
    for (std::size_t at = pattern.find('\n'); at != std::string::npos; at = pattern.find('\n', at + newline.size())) {
        pattern.replace(at, 1, newline);
    }
    EXPECT_TRUE(std::regex_search(err, std::regex(pattern))) << err;
    const std::size_t end = after_banner_at(err, newline);
    return end == std::string::npos ? err : err.substr(end);
}

} // namespace cfgshow::test

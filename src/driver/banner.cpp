#include "driver/banner.h"

#include "format/records.h"

#include <string_view>

namespace cfgshow {

namespace {

// The build defines it from the version of the CMake project.
constexpr std::string_view version = CFGSHOW_VERSION;
constexpr std::string_view release = "released";

// The build defines them as __DATE__ and __TIME__, which the compiler fixes
// at build time (from SOURCE_DATE_EPOCH when that is set, for a reproducible
// build), or, for a compiler that takes the clock alone, as the date and time
// of SOURCE_DATE_EPOCH in the same form.
constexpr std::string_view build_date = CFGSHOW_BUILD_DATE;
constexpr std::string_view build_time = CFGSHOW_BUILD_TIME;

// The two fixed lines of the banner: what the program does, and its licence.
constexpr std::string_view description_line = "Lists compiled gateway control files as control statements.";
constexpr std::string_view licence_line = "Free software under the MIT licence, with no warranty.";

} // namespace

void write_banner(TextWriter& err)
{
    err.put(program_name);
    err.put(": version ");
    err.put(version);
    err.put(' ');
    err.put(release);
    err.put(", compiled ");
    err.put(build_date);
    err.put(" at ");
    err.put(build_time);
    err.put('\n');
    err.put(description_line);
    err.put('\n');
    err.put(licence_line);
    err.put("\n\n");
}

void write_usage(TextWriter& err)
{
    err.put(static_cast<char>(program_name[0] - 'a' + 'A'));
    err.put(program_name.substr(1));
    err.put(": the ");
    // The kind of file, in capitals and without its extension.
    for (const char c : file_kind.substr(0, file_kind.find('.'))) {
        err.put(static_cast<char>(c - 'a' + 'A'));
    }
    err.put(" Control File De-Compiler\n\nusage: ");
    err.put(program_name);
    err.put(" [compiled control files...]\n\n");
}

} // namespace cfgshow

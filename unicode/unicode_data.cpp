/*
 * Gathers the characters to be escaped from three of Unicode's data files into ordered ranges, and
 * encodes a code point as UTF-8. Each file is read line by line and marks its characters in one
 * shared table with a flag for every code point, so characters named by several files do no harm.
 * One pass over the table then makes the ranges. The first failure ends the work with a message
 * that names the file and, for a bad line, its number. The two property files must be of the same
 * version; none is taken from UnicodeData.txt.
 */
#include "unicode_data.h"

#include <fstream>
#include <string_view>

namespace cfgshow::unicode {
namespace {

// One past the last code point, U+10FFFF. It is both the size of the table and the bound in
// parse_code_point, which keeps each parsed number a valid index.
constexpr std::uint32_t code_points = 0x110000;

// Takes off a carriage return too, which stays on the line when a file with CR LF is read as
// binary. The result points into the text given. Blank text returns early, as substr would throw
// at npos.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A code point written in hexadecimal, as the files write them; false for
// anything else.
bool parse_code_point(std::string_view text, std::uint32_t& code_point)
{
    // Six digits are enough for U+10FFFF, and at most 0xFFFFFF, so the sum below cannot overflow.
    if (text.empty() || text.size() > 6) {
        return false;
    }
    code_point = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        code_point = code_point * 16 + digit;
    }
    // Six digits can still be too large: "110000" is refused here. The output has been overwritten
    // by then, so it counts only when true is returned.
    return code_point < code_points;
}

// The field of a line of semicolon-separated fields, trimmed.
std::string_view field(std::string_view line, std::size_t index)
{
    // Each turn drops one field and its semicolon: of "0020;SPACE;Zs", index 2 leaves "Zs". A
    // field that is missing comes back empty, like one with nothing in it.
    for (std::size_t at = 0; at < index; ++at) {
        const auto semicolon = line.find(';');
        if (semicolon == std::string_view::npos) {
            return {};
        }
        line.remove_prefix(semicolon + 1);
    }
    // The last field has no semicolon after it; find then gives npos, and substr takes all that is
    // left.
    return trimmed(line.substr(0, line.find(';')));
}

// Holds references to the folder, the table and the error text, which must outlive it. Its methods
// return false once the error text is set.
class Reader {
public:
    Reader(const std::filesystem::path& folder, std::vector<bool>& escaped, std::string& error)
        : folder_(folder),
          escaped_(escaped),
          error_(error)
    {
    }

    // Each character whose general category is Cc, Cf, Zl or Zp, and each
    // space separator (Zs) but U+0020, which would pass for a space. A range
    // of characters is two lines, "<..., First>" and "<..., Last>".
    bool read_categories()
    {
        return read_lines("UnicodeData.txt", [&](std::string_view line, const std::string& where) {
            std::uint32_t code_point = 0;
            if (!parse_code_point(field(line, 0), code_point)) {
                return fail(where, "no code point");
            }
            const std::string_view name = field(line, 1);
            std::uint32_t first = code_point;
            // The first line of a range just stores its start. The marking waits for the last
            // line, whose category then goes for the whole range; any other line marks its own
            // character alone.
            if (name.ends_with(", Last>")) {
                if (!range_open_) {
                    return fail(where, "the end of a range that did not begin");
                }
                first = range_first_;
                range_open_ = false;
            } else if (name.ends_with(", First>")) {
                range_first_ = code_point;
                range_open_ = true;
                return true;
            }
            const std::string_view category = field(line, 2);
            if (category == "Cc" || category == "Cf" || category == "Zl" || category == "Zp" ||
                (category == "Zs" && code_point != ' ')) {
                mark(first, code_point);
            }
            return true;
        });
    }

    // Each character that a file of properties ("XXXX;Property" or
    // "XXXX..YYYY;Property", then a comment) gives `property`; returns the
    // version its first line names ("# PropList-15.0.0.txt").
    bool read_property(const char* file, std::string_view property, std::string& version)
    {
        version.clear();
        return read_lines(file, [&](std::string_view line, const std::string& where) {
            // An empty version means that the first line is still to come. Once that line has set
            // it, the lines after are read as data.
            if (version.empty()) {
                const std::string prefix = "# " + std::filesystem::path(file).stem().string() + "-";
                if (!line.starts_with(prefix) || !line.ends_with(".txt")) {
                    return fail(where, "no version (\"" + prefix + "VERSION.txt\")");
                }
                // The 4 is the length of ".txt": "# PropList-15.0.0.txt" has 21 characters, less
                // 11 for the prefix and 4, which leaves the six of "15.0.0".
                version = line.substr(prefix.size(), line.size() - prefix.size() - 4);
                return true;
            }
            // The comment goes first, so that nothing in it is taken for a field. A line that held
            // nothing else is then empty and passed over.
            line = trimmed(line.substr(0, line.find('#')));
            if (line.empty() || field(line, 1) != property) {
                return true;
            }
            const std::string_view range = field(line, 0);
            const auto dots = range.find("..");
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            // A single code point is parsed into both ends: "00AD" gives AD to AD, and
            // "2060..2064" its two numbers. A range written backwards is refused.
            const bool parsed = dots == std::string_view::npos
                                    ? parse_code_point(range, first) && parse_code_point(range, last)
                                    : parse_code_point(range.substr(0, dots), first) &&
                                          parse_code_point(range.substr(dots + 2), last) && first <= last;
            if (!parsed) {
                return fail(where, "no code point or range of them");
            }
            mark(first, last);
            return true;
        });
    }

private:
    // Hands each line to `visit` with its place as "path:number", counted from 1. A visit that
    // returns false ends the reading, having set the error itself through fail().
    template <class Visit>
    bool read_lines(const char* file, Visit visit)
    {
        const std::filesystem::path path = folder_ / file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error_ = path.string() + ": cannot be opened";
            return false;
        }
        std::string line;
        for (std::size_t number = 1; std::getline(in, line); ++number) {
            if (!visit(std::string_view(line), path.string() + ":" + std::to_string(number))) {
                return false;
            }
        }
        // getline stops in the same way at the end of the file and at a read error; without this
        // check a file cut short would pass for a complete one.
        if (in.bad()) {
            error_ = path.string() + ": cannot be read";
            return false;
        }
        return true;
    }

    // Returns false so that a visitor can set the message and stop the reading in one statement.
    bool fail(const std::string& where, const std::string& what)
    {
        error_ = where + ": " + what;
        return false;
    }

    void mark(std::uint32_t first, std::uint32_t last)
    {
        // Both ends are included. `last` is below 0x110000, so the counter cannot wrap round and
        // the index stays in the table.
        for (std::uint32_t code_point = first; code_point <= last; ++code_point) {
            escaped_[code_point] = true;
        }
    }

    const std::filesystem::path& folder_;
    std::vector<bool>& escaped_;
    std::string& error_;
    // Kept from line to line: the start of a range, valid while range_open_ is true.
    std::uint32_t range_first_ = 0;
    bool range_open_ = false;
};

} // namespace

bool read_escaped_characters(const std::filesystem::path& folder, EscapedCharacters& characters, std::string& error)
{
    std::vector<bool> escaped(code_points, false);
    Reader reader(folder, escaped, error);
    std::string noncharacters_version;
    // Stops at the first read that fails, whose message is then the one reported. The ranges are
    // still untouched at that point, but the version may already have been replaced.
    if (!reader.read_categories() ||
        !reader.read_property("DerivedCoreProperties.txt", "Default_Ignorable_Code_Point", characters.version) ||
        !reader.read_property("PropList.txt", "Noncharacter_Code_Point", noncharacters_version)) {
        return false;
    }
    if (noncharacters_version != characters.version) {
        error = "DerivedCoreProperties.txt is of Unicode " + characters.version + ", PropList.txt of " +
                noncharacters_version;
        return false;
    }
    characters.ranges.clear();
    for (std::uint32_t code_point = 0; code_point < code_points; ++code_point) {
        if (!escaped[code_point]) {
            continue;
        }
        // The code points come in rising order, so comparing with the last range is enough: after
        // 0x7F to 0x9F, a marked 0xA0 makes it 0x7F to 0xA0. The ranges therefore neither overlap
        // nor touch.
        if (!characters.ranges.empty() && characters.ranges.back().last + 1 == code_point) {
            characters.ranges.back().last = code_point;
        } else {
            characters.ranges.push_back({.first = code_point, .last = code_point});
        }
    }
    return true;
}

// One to four bytes, by size: the lead byte takes the high bits and each byte after it six more.
// U+202E gives 0xE2, 0x80, 0xAE. The value is expected to be below 0x110000.
std::string utf8_of(std::uint32_t code_point)
{
    const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
    if (code_point < 0x80U) {
        return {byte(code_point)};
    }
    if (code_point < 0x800U) {
        return {byte(0xC0U | (code_point >> 6U)), byte(0x80U | (code_point & 0x3FU))};
    }
    if (code_point < 0x10000U) {
        return {byte(0xE0U | (code_point >> 12U)), byte(0x80U | ((code_point >> 6U) & 0x3FU)),
                byte(0x80U | (code_point & 0x3FU))};
    }
    return {byte(0xF0U | (code_point >> 18U)), byte(0x80U | ((code_point >> 12U) & 0x3FU)),
            byte(0x80U | ((code_point >> 6U) & 0x3FU)), byte(0x80U | (code_point & 0x3FU))};
}

} // namespace cfgshow::unicode

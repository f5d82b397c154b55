#include "output/terminal_sink.h"

#include "output/escapes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace cfgshow {

namespace {

// The UTF-8 of the characters a terminal is shown escaped: a lead of one or two bytes, then a
// last byte in a range.
struct EscapedCharacter {
    std::string_view lead;
    unsigned char low;
    unsigned char high;
};

constexpr std::array<EscapedCharacter, 5> terminal_escaped_characters{{
    {"\xC2", 0x80U, 0x9FU},     // the C1 controls, U+0080 to U+009F
    {"\xD8", 0x9CU, 0x9CU},     // U+061C
    {"\xE2\x80", 0x8EU, 0x8FU}, // U+200E and U+200F
    {"\xE2\x80", 0xAAU, 0xAEU}, // U+202A to U+202E
    {"\xE2\x81", 0xA6U, 0xA9U}, // U+2066 to U+2069
}};

enum class Match : std::uint8_t { none, start, whole };

// Whether `bytes` are the start of an escaped character, or all of one.
Match match_escaped(std::string_view bytes)
{
    for (const EscapedCharacter& character : terminal_escaped_characters) {
        if (bytes.size() <= character.lead.size() && character.lead.starts_with(bytes)) {
            return Match::start;
        }
        if (bytes.size() == character.lead.size() + 1 && bytes.starts_with(character.lead)) {
            const auto last = static_cast<unsigned char>(bytes.back());
            if (last >= character.low && last <= character.high) {
                return Match::whole;
            }
        }
    }
    return Match::none;
}

bool is_escaped_control(unsigned char byte) { return (byte < 0x20U && byte != '\t' && byte != '\n') || byte == 0x7FU; }

} // namespace

int TerminalSink::write(std::string_view text)
{
    for (const char c : text) {
        if (shown_.size() - used_ < most_added) {
            if (const int error = hand_on(); error != 0) {
                return error;
            }
        }
        take(static_cast<unsigned char>(c));
    }
    return hand_on();
}

void TerminalSink::take(unsigned char byte)
{
    if (held_size_ != 0) {
        held_.at(held_size_++) = static_cast<char>(byte);
        const std::string_view held(held_.data(), held_size_);
        switch (match_escaped(held)) {
        case Match::start: return;
        case Match::whole:
            for (const char part : held) {
                add(escaped(static_cast<unsigned char>(part)).view());
            }
            held_size_ = 0;
            return;
        case Match::none:
            // What was held is no escaped character; the byte may still
            // begin one.
            add(held.substr(0, held_size_ - 1));
            held_size_ = 0;
            break;
        }
    }
    const char c = static_cast<char>(byte);
    if (is_escaped_control(byte)) {
        add(escaped(byte).view());
    } else if (match_escaped(std::string_view(&c, 1)) == Match::start) {
        held_.at(held_size_++) = c;
    } else {
        add(std::string_view(&c, 1));
    }
}

void TerminalSink::add(std::string_view text)
{
    std::copy(text.begin(), text.end(), shown_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += text.size();
}

int TerminalSink::hand_on()
{
    const int error = used_ == 0 ? 0 : next_.write(std::string_view(shown_.data(), used_));
    used_ = 0;
    return error;
}

} // namespace cfgshow

#include "output/crlf_sink.h"

#include <algorithm>

namespace cfgshow {

int CrLfSink::write(std::string_view text)
{
    std::size_t used = 0;
    while (!text.empty()) {
        // Room for a whole run up to a newline and its CR LF, or the part of
        // the run that fits.
        const std::size_t newline = text.find('\n');
        const std::size_t run = std::min(newline == std::string_view::npos ? text.size() : newline,
                                         converted_.size() - line_end_room - used);
        std::copy_n(text.begin(), run, converted_.begin() + static_cast<std::ptrdiff_t>(used));
        used += run;
        text.remove_prefix(run);
        if (!text.empty() && text.front() == '\n') {
            converted_.at(used++) = '\r';
            converted_.at(used++) = '\n';
            text.remove_prefix(1);
        }
        if (converted_.size() - used < line_end_room + 1 || text.empty()) {
            if (const int error = next_.write(std::string_view(converted_.data(), used)); error != 0) {
                return error;
            }
            used = 0;
        }
    }
    return 0;
}

} // namespace cfgshow

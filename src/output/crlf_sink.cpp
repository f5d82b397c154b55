#include "output/crlf_sink.h"

namespace cfgshow {

int CrLfSink::write(std::string_view text)
{
    converted_.clear();
    for (std::size_t newline = text.find('\n'); newline != std::string_view::npos; newline = text.find('\n')) {
        converted_.append(text.substr(0, newline));
        converted_.append("\r\n");
        text.remove_prefix(newline + 1);
    }
    converted_.append(text);
    return next_.write(converted_);
}

} // namespace cfgshow

// What a mail relay makes of text with LF line ends, shared by the tests and
// the fuzz targets: every line ends with CR LF, as sed 's/$/\r/' leaves it,
// the last one too when it has no LF.
#pragma once

#include <string>

namespace kshifttest {

inline std::string relay(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!text.empty() && text.back() != '\n') out += '\r';
    return out;
}

} // namespace kshifttest

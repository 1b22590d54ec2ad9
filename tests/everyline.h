// The model of text from encoders that write the designator at the start of
// every line, empty lines included, shared by the tests and the fuzz
// targets: each line encoded on its own by kshift, with the designator in
// front of it instead of a designator line (ended by LF or CR LF) ahead of
// it.
#pragma once

#include <cstddef>
#include <string>

#include "bytes.h"

namespace kshifttest {

// encode converts one text, as kshift does.
template <class encoder> std::string designateeveryline(const std::string& text, encoder encode) {
    const std::string desig(reinterpret_cast<const char*>(kshift::designator),
                            sizeof kshift::designator);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        std::string line = encode(text.substr(at, end - at));
        for (const std::string& designatorline : {desig + "\n", desig + "\r\n"})
            if (line.compare(0, designatorline.size(), designatorline) == 0)
                line.erase(0, designatorline.size());
        out += desig + line;
        at = end;
    }
    return out;
}

} // namespace kshifttest

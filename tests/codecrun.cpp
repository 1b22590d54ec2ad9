/*
 * Feeds a whole string through one codec object in pieces of chosen sizes and joins what the
 * convert calls and the closing finish call write. The encode and decode wrappers only fix the
 * direction. The hex helpers turn bytes into text and back, so that tables and failure messages
 * stay readable.
 */
#include "codecrun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "codec.h"
#include "sizes.h"

namespace kshifttest {

std::string codecrun(bool decode, const std::string& input, const std::vector<std::size_t>& pieces,
                     const kshift::kernel* k) {
    kshift::codec c(decode, k);
    // One area serves each call, so its bytes are appended to out before the next call overwrites
    // them.
    std::unique_ptr<unsigned char[]> room(new unsigned char[kshift::OUTSIZE]);
    unsigned char* area = room.get();
    std::string out;
    std::size_t at = 0, next = 0;
    while (at < input.size()) {
        std::size_t n = kshift::LINESIZE;
        if (!pieces.empty()) {
            // The sizes cycle: {3, 5} gives 3, 5, 3, 5. A size of 0 is raised to 1, or the loop
            // would never advance.
            n = std::max<std::size_t>(1, pieces[next++ % pieces.size()]);
            n = std::min(n, kshift::LINESIZE);
        }
        n = std::min(n, input.size() - at);
        const auto* src = reinterpret_cast<const unsigned char*>(input.data() + at);
        out.append(reinterpret_cast<const char*>(area), c.convert(src, n, area));
        at += n;
    }
    // Comes after the last piece, and also for empty input, where the loop never runs.
    out.append(reinterpret_cast<const char*>(area), c.finish(area));
    return out;
}

std::string encode(const std::string& input, const std::vector<std::size_t>& pieces,
                   const kshift::kernel* k) {
    return codecrun(false, input, pieces, k);
}

std::string decode(const std::string& input, const std::vector<std::size_t>& pieces,
                   const kshift::kernel* k) {
    return codecrun(true, input, pieces, k);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // Unsigned, because a negative char shifted right would index before digits.
    for (unsigned char c : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::string unhex(const std::string& text) {
    std::string out, digits;
    for (char c : text)
        if (c != ' ' && c != '\n') digits += c;
    if (digits.size() % 2) throw std::invalid_argument("odd hex: " + text);
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace kshifttest

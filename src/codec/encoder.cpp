// Until the first Korean byte everything passes unchanged, but the current
// line is held back: if it turns out to hold a Korean byte, the designator
// line has to come out ahead of it, as a line of its own. A line that
// outgrows the hold is written as it comes, and should it hold Korean after
// all, the designator goes in bare right before the SO.
#include "encoder.h"

#include <cstring>

#include "bytes.h"
#include "linestart.h"
#include "sizes.h"

namespace kshift {

namespace {

unsigned char* put(unsigned char* d, const unsigned char* p, std::size_t n) {
    if (n > 0) std::memcpy(d, p, n);
    return d + n;
}

} // namespace

encoder::encoder(const kernel* kernels) : k(kernels), hold(new unsigned char[HOLDSIZE]) {}

void encoder::reset() {
    holdlen = 0;
    at = stage::holding;
    mode = 0;
}

unsigned char* encoder::release(unsigned char* d) {
    d = put(d, hold.get(), holdlen);
    holdlen = 0;
    return d;
}

// Holds p back while the line fits the hold; a line that outgrows it is
// written as it comes from then on.
unsigned char* encoder::holdback(const unsigned char* p, std::size_t n, unsigned char* d) {
    if (at == stage::holding && n > HOLDSIZE - holdlen) {
        d = release(d);
        at = stage::overgrown;
    }
    if (at == stage::overgrown) return put(d, p, n);
    std::memcpy(hold.get() + holdlen, p, n);
    holdlen += n;
    return d;
}

// Handles the block up to its first Korean byte; returns where that stands.
std::size_t encoder::passthrough(const unsigned char* src, std::size_t n, unsigned char*& d) {
    std::size_t korean = k->findkorean(src, n);
    std::size_t start = linestart(src, korean);
    if (start > 0) { // whole lines without Korean: they go out now
        d = put(release(d), src, start);
        at = stage::holding;
    }
    // The line's start goes through the hold even when its Korean byte is in
    // this block, so whether it fits never depends on where reads end.
    d = holdback(src + start, korean - start, d);
    if (korean == n) return n;
    d = put(d, designator, sizeof designator);
    if (at == stage::holding) {
        *d++ = LF;
        d = release(d);
    }
    at = stage::designated;
    return korean;
}

std::size_t encoder::convert(const unsigned char* src, std::size_t n, unsigned char* out) {
    unsigned char* d = out;
    std::size_t i = 0;
    if (at != stage::designated) i = passthrough(src, n, d);
    if (i < n) d += k->encode(src + i, n - i, d, &mode);
    return static_cast<std::size_t>(d - out);
}

std::size_t encoder::finish(unsigned char* out) {
    unsigned char* d = release(out);
    if (mode) *d++ = SI;
    reset();
    return static_cast<std::size_t>(d - out);
}

// A block may release the hold along with its own output, and a Korean
// byte standing alone doubles.
std::size_t encoder::room(std::size_t n) const {
    return holdlen + 2 * n + 64;
}

} // namespace kshift

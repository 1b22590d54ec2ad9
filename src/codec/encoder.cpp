// Until the first Korean byte everything passes unchanged, but the current
// line is held back: if it turns out to hold a Korean byte, the designator
// line has to come out ahead of it, as a line of its own. That line is
// held on, converted, up to its LF: when it ends with CR LF, so does the
// designator line. A line that outgrows the hold is written as it comes
// from there: when that happens past its first Korean byte, the designator
// line ends with LF; when the first Korean byte itself lies beyond the
// hold, the designator goes in bare right before the SO.
#include "encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytes.h"
#include "linestart.h"
#include "sizes.h"

namespace kshift {

namespace {

// A line waiting for its end is converted into the hold this much at a
// time, so one piece fits past a hold that is nearly full.
constexpr std::size_t PIECE = LINESIZE;
constexpr std::size_t HOLDROOM = HOLDSIZE + 2 * PIECE + 1;

unsigned char* put(unsigned char* d, const unsigned char* p, std::size_t n) {
    if (n > 0) std::memcpy(d, p, n);
    return d + n;
}

} // namespace

encoder::encoder(const kernel* kernels)
    : k(kernels), hold(static_cast<unsigned char*>(std::malloc(HOLDROOM))) {}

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

// The designator line, and the held line after it.
unsigned char* encoder::designate(bool crlf, unsigned char* d) {
    d = put(d, designator, sizeof designator);
    if (crlf) *d++ = CR;
    *d++ = LF;
    at = stage::designated;
    return release(d);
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
    if (at == stage::holding) {
        at = stage::lineend;
    } else {
        d = put(d, designator, sizeof designator);
        at = stage::designated;
    }
    return korean;
}

// Converts the held line on into the hold up to its LF; returns how much of
// the block that took. The line's converted form up to the LF either fits
// the hold, and then its last byte tells whether the line ends with CR LF,
// or it does not, and then the line goes out with an LF designator line the
// moment it outgrows the hold: both follow from the line alone.
std::size_t encoder::awaitlineend(const unsigned char* src, std::size_t n, unsigned char*& d) {
    const void* lf = std::memchr(src, LF, n);
    std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - src) : n;
    for (std::size_t i = 0; i < end;) {
        std::size_t m = std::min(end - i, PIECE);
        holdlen += k->encode(src + i, m, hold.get() + holdlen, &mode);
        i += m;
        if (holdlen > HOLDSIZE) {
            d = designate(false, d);
            return i;
        }
    }
    if (lf == nullptr) return n;
    d = designate(holdlen > 0 && hold[holdlen - 1] == CR, d);
    return end;
}

std::size_t encoder::convert(const unsigned char* src, std::size_t n, unsigned char* out) {
    unsigned char* d = out;
    std::size_t i = 0;
    if (at == stage::holding || at == stage::overgrown) i = passthrough(src, n, d);
    if (at == stage::lineend) i += awaitlineend(src + i, n - i, d);
    if (i < n) d += k->encode(src + i, n - i, d, &mode);
    return static_cast<std::size_t>(d - out);
}

std::size_t encoder::finish(unsigned char* out) {
    unsigned char* d = at == stage::lineend ? designate(false, out) : release(out);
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

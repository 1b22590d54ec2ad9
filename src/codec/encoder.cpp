// 8-bit KS C 5601 to ISO-2022-KR.
//
// Until the first Korean byte everything passes unchanged, but the current
// line is held back: if it turns out to hold a Korean byte, the designator
// line has to come out ahead of it, as a line of its own. A line that
// outgrows the hold is written as it comes, and should it hold Korean after
// all, the designator goes in bare right before the SO.
#include <cstring>

#include "branches.h"
#include "convert.h"
#include "kernel.h"

namespace kshift {

static unsigned char hold[HOLDSIZE];
static std::size_t holdlen;
static bool holdgone; // the current line outgrew the hold

static void put(const unsigned char* p, std::size_t n) {
    if (n == 0) return;
    std::memcpy(outbuf + outlen, p, n);
    outlen += n;
}

void resetencoder() {
    holdlen = 0;
    holdgone = false;
}

static void release() {
    put(hold, holdlen);
    holdlen = 0;
}

// Holds p back while the line fits the hold; a line that outgrows it is
// written as it comes from then on.
static void holdback(const unsigned char* p, std::size_t n) {
    if (!holdgone && n > HOLDSIZE - holdlen) {
        release();
        holdgone = true;
    }
    if (holdgone) {
        put(p, n);
    } else {
        std::memcpy(hold + holdlen, p, n);
        holdlen += n;
    }
}

// Handles the block up to its first Korean byte; returns where that stands.
static std::size_t passthrough(const unsigned char* src, std::size_t n) {
    std::size_t k = activekernel->findkorean(src, n);
    std::size_t start = k;
    while (start > 0 && src[start - 1] != LF) start--;
    if (start > 0) { // whole lines without Korean: they go out now
        release();
        put(src, start);
        holdgone = false;
    }
    // The line's start goes through the hold even when its Korean byte is in
    // this block, so whether it fits never depends on where reads end.
    holdback(src + start, k - start);
    if (k == n) return n;
    put(designator, sizeof designator);
    if (!holdgone) {
        outbuf[outlen++] = LF;
        release();
    }
    holdgone = false;
    ishangul = 1;
    return k;
}

void encodeblock(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    if (!ishangul) i = passthrough(src, n);
    if (i < n) outlen += activekernel->encode(src + i, n - i, outbuf + outlen, &mode);
}

void encodeend() {
    release();
    holdgone = false;
    if (mode) outbuf[outlen++] = SI;
    mode = 0;
}

// A block may release the hold along with its own output.
std::size_t encoderoom() {
    return holdlen + BLOCKROOM;
}

} // namespace kshift

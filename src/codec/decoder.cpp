// ISO-2022-KR to 8-bit KS C 5601.
//
// The designator is removed wherever it stands, also when a read splits it:
// its first bytes wait in `escmatch` until the rest arrives or fails to.
// A designator that begins a line and is followed by LF takes the LF along,
// so the encoder's designator line leaves no trace.
#include <cstring>

#include "branches.h"
#include "convert.h"
#include "kernel.h"

namespace kshift {

static int escmatch;     // bytes of a designator matched so far, not yet written
static bool escatstart;  // that match began a line
static bool atlinestart; // the last input byte was LF, or there was none
static bool droplf;      // a designator that began a line was just removed

void resetdecoder() {
    escmatch = 0;
    escatstart = false;
    atlinestart = true;
    droplf = false;
}

static void ordinary(unsigned char b) {
    if (ishangul) {
        if (b == SO || b == SI) {
            mode = b == SO;
            return;
        }
        if (b == LF) mode = 0;
        if (mode && b >= 0x21 && b <= 0x7E) b |= 0x80;
    }
    outbuf[outlen++] = b;
}

static void flushmatch() {
    for (int j = 0; j < escmatch; j++) ordinary(designator[j]);
    escmatch = 0;
    atlinestart = false;
}

// The slow path, one byte at a time: a designator in progress, the LF
// after a designator line, or an ESC.
static void step(unsigned char b) {
    if (escmatch) {
        if (b == designator[escmatch]) {
            if (++escmatch < 4) return;
            escmatch = 0;
            ishangul = 1;
            droplf = escatstart;
            atlinestart = false;
            return;
        }
        flushmatch();
    } else if (droplf) {
        droplf = false;
        if (b == LF) {
            mode = 0;
            atlinestart = true;
            return;
        }
    }
    if (b == ESC) {
        escmatch = 1;
        escatstart = atlinestart;
        return;
    }
    ordinary(b);
    atlinestart = b == LF;
}

void decodeblock(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        if (escmatch || droplf || src[i] == ESC) {
            step(src[i++]);
            continue;
        }
        std::size_t c;
        if (!ishangul) {
            const void* e = std::memchr(src + i, ESC, n - i);
            c = e ? static_cast<std::size_t>(static_cast<const unsigned char*>(e) - src) - i
                  : n - i;
            std::memcpy(outbuf + outlen, src + i, c);
            outlen += c;
        } else {
            std::size_t produced;
            c = activekernel->decode(src + i, n - i, outbuf + outlen, &produced, &mode);
            outlen += produced;
        }
        i += c;
        atlinestart = src[i - 1] == LF;
    }
}

void decodeend() {
    flushmatch();
    droplf = false;
    mode = 0;
}

// Decoding never grows a block, but for a designator's first bytes that
// turn out not to be one.
std::size_t decoderoom() {
    return LINESIZE + 64;
}

} // namespace kshift

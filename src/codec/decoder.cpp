// ISO-2022-KR to 8-bit KS C 5601.
//
// The designator is removed wherever it stands, also when a read splits it:
// its first bytes wait in `escmatch` until the rest arrives or fails to.
// A designator that begins a line and is followed by LF takes the LF along,
// so the encoder's designator line leaves no trace. Text that repeats the
// designator at the start of every line is the exception: there the same
// five bytes are an empty line, so the LF stays when the line before or the
// line after begins with the designator too.
#include <cstring>

#include "branches.h"
#include "convert.h"
#include "kernel.h"

namespace kshift {

static int escmatch;     // bytes of a designator matched so far, not yet written
static bool escatstart;  // that match began a line
static bool atlinestart; // the last input byte was LF, or there was none
static bool droplf;      // a designator that began a line was just removed
static bool lfwait;      // a designator line's LF, kept only if the next line is designated
static bool linedesig;   // the current line begins with the designator
static bool prevdesig;   // the line before it did

void resetdecoder() {
    escmatch = 0;
    escatstart = false;
    atlinestart = true;
    droplf = false;
    lfwait = false;
    linedesig = false;
    prevdesig = false;
}

static void newline() {
    prevdesig = linedesig;
    linedesig = false;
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

// The bytes held in escmatch are no designator after all; nor does the line
// they begin start with one, so a waiting LF goes.
static void flushmatch() {
    lfwait = false;
    for (int j = 0; j < escmatch; j++) ordinary(designator[j]);
    escmatch = 0;
    atlinestart = false;
}

static void founddesignator() {
    escmatch = 0;
    ishangul = 1;
    atlinestart = false;
    if (!escatstart) return;
    if (lfwait) outbuf[outlen++] = LF; // the line before was an empty designated one
    lfwait = false;
    linedesig = true;
    droplf = true;
}

// The LF right after a designator that began its line.
static void designatorline() {
    mode = 0;
    atlinestart = true;
    if (prevdesig)
        outbuf[outlen++] = LF;
    else
        lfwait = true;
    newline();
}

// The slow path, one byte at a time: a designator in progress, the LF
// after a designator line, or an ESC.
static void step(unsigned char b) {
    if (escmatch) {
        if (b == designator[escmatch]) {
            if (++escmatch == 4) founddesignator();
            return;
        }
        flushmatch();
    } else if (droplf) {
        droplf = false;
        if (b == LF) return designatorline();
    }
    if (b == ESC) {
        escmatch = 1;
        escatstart = atlinestart;
        return;
    }
    lfwait = false;
    ordinary(b);
    if (b == LF) newline();
    atlinestart = b == LF;
}

// Lines that a kernel or a copy passed over hold no ESC, so none of them
// begins with the designator: only the first LF among them hands on what
// the current line was.
static void passedlines(const unsigned char* p, std::size_t n) {
    const void* lf = std::memchr(p, LF, n);
    if (lf == nullptr) return;
    newline();
    std::size_t after = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p) + 1;
    if (std::memchr(p + after, LF, n - after) != nullptr) newline();
}

void decodeblock(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        if (escmatch || droplf || lfwait || src[i] == ESC) {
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
        // Only text that designates its lines has a flag to hand on.
        if (linedesig || prevdesig) passedlines(src + i, c);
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
// turn out not to be one, and a designator line's LF kept.
std::size_t decoderoom() {
    return LINESIZE + 64;
}

} // namespace kshift

// The designator is removed wherever it stands, also when a read splits it:
// its first bytes wait in `match` until the rest arrives or fails to. A
// designator that begins a line and is followed by LF or CR LF takes the
// line end along, so the encoder's designator line leaves no trace. Text
// that repeats the designator at the start of every line is the exception:
// there the same bytes are an empty line, so the line end stays when the
// line before or the line after begins with the designator too.
#include "decoder.h"

#include <cstring>

#include "bytes.h"
#include "sizes.h"

namespace kshift {

decoder::decoder(const kernel* kernels) : k(kernels) {}

void decoder::reset() {
    match = 0;
    where = place::start;
    prev = before::plain;
    seen = false;
    mode = 0;
}

void decoder::ordinary(unsigned char b, unsigned char*& d) {
    if (!seen || decodebyte(b, mode)) *d++ = b;
}

// A byte of the line's text: a waiting line end goes, since this line does
// not begin with the designator.
void decoder::take(unsigned char b, unsigned char*& d) {
    if (prev >= before::waitinglf) prev = before::designated;
    ordinary(b, d);
    if (b == LF)
        newline();
    else if (where == place::start)
        where = place::plain;
}

// The bytes held in `match` are no designator after all, but text.
void decoder::unmatch(unsigned char*& d) {
    int n = match;
    match = 0;
    for (int j = 0; j < n; j++) take(designator[j], d);
}

void decoder::found(unsigned char*& d) {
    match = 0;
    seen = true;
    if (where != place::start) return;
    if (prev >= before::waitinglf) { // the line before was an empty designated one
        if (prev == before::waitingcrlf) *d++ = CR;
        *d++ = LF;
        prev = before::designated;
    }
    where = place::designator;
}

// The line end right after a designator that began its line.
void decoder::designatorline(bool crlf, unsigned char*& d) {
    mode = 0;
    if (prev == before::designated) {
        if (crlf) *d++ = CR;
        *d++ = LF;
    } else {
        prev = crlf ? before::waitingcrlf : before::waitinglf;
    }
    where = place::start;
}

void decoder::newline() {
    prev = where == place::designated ? before::designated : before::plain;
    where = place::start;
}

// Lines that a kernel or a copy passed over hold no ESC, so none of them
// begins with the designator: only the first LF among them hands on what
// the current line was.
void decoder::passed(const unsigned char* p, std::size_t n) {
    bool endsline = p[n - 1] == LF;
    if (where == place::designated || prev == before::designated) {
        const void* lf = std::memchr(p, LF, n);
        if (lf != nullptr) {
            newline();
            std::size_t after =
                static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p) + 1;
            if (std::memchr(p + after, LF, n - after) != nullptr) newline();
        }
    }
    if (endsline)
        where = place::start;
    else if (where == place::start)
        where = place::plain;
}

// The slow path, one byte at a time: a designator in progress, the line end
// after a designator line, or an ESC.
void decoder::step(unsigned char b, unsigned char*& d) {
    if (match > 0) {
        if (b == designator[match]) {
            if (++match == 4) found(d);
            return;
        }
        unmatch(d);
    } else if (where == place::designator) {
        if (b == LF) return designatorline(false, d);
        if (b == CR) {
            where = place::designatorcr;
            return;
        }
        where = place::designated;
    } else if (where == place::designatorcr) {
        if (b == LF) return designatorline(true, d);
        where = place::designated;
        take(CR, d); // a CR not followed by LF is text
    }
    if (b == ESC) {
        match = 1;
        return;
    }
    take(b, d);
}

std::size_t decoder::convert(const unsigned char* src, std::size_t n, unsigned char* out) {
    unsigned char* d = out;
    std::size_t i = 0;
    while (i < n) {
        if (slow() || src[i] == ESC) {
            step(src[i++], d);
            continue;
        }
        std::size_t c;
        if (!seen) {
            const void* e = std::memchr(src + i, ESC, n - i);
            c = e ? static_cast<std::size_t>(static_cast<const unsigned char*>(e) - src) - i
                  : n - i;
            std::memcpy(d, src + i, c);
            d += c;
        } else {
            std::size_t produced;
            c = k->decode(src + i, n - i, d, &produced, &mode);
            d += produced;
        }
        passed(src + i, c);
        i += c;
    }
    return static_cast<std::size_t>(d - out);
}

std::size_t decoder::finish(unsigned char* out) {
    unsigned char* d = out;
    if (where == place::designatorcr) take(CR, d);
    unmatch(d);
    reset();
    return static_cast<std::size_t>(d - out);
}

// Decoding never grows a block, but for a designator's first bytes that
// turn out not to be one, a CR held after a designator, and a designator
// line's line end kept.
std::size_t decoder::room(std::size_t n) const {
    return n + 64;
}

} // namespace kshift

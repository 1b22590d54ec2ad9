/*
 * Sends each call to the encoder or decoder, whichever the constructor built in the shared union.
 */
#include "codec.h"

#include <new>

namespace kshift {

codec::codec(bool decode, const kernel* k) : decoding(decode) {
    // Only this member comes alive, so decoding must never change afterwards.
    if (decoding)
        new (&dec) decoder(k);
    else
        new (&enc) encoder(k);
}

// A union destroys no member itself; skipping this would leak the encoder's hold.
codec::~codec() {
    if (decoding)
        dec.~decoder();
    else
        enc.~encoder();
}

std::size_t codec::convert(const unsigned char* src, std::size_t n, unsigned char* out) {
    return decoding ? dec.convert(src, n, out) : enc.convert(src, n, out);
}

std::size_t codec::finish(unsigned char* out) {
    return decoding ? dec.finish(out) : enc.finish(out);
}

std::size_t codec::room(std::size_t n) const {
    return decoding ? dec.room(n) : enc.room(n);
}

void codec::reset() {
    if (decoding)
        dec.reset();
    else
        enc.reset();
}

} // namespace kshift

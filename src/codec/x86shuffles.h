// The 16-byte expand and compact steps of the SSSE3 and AVX2 kernels: a
// register's two halves through the shuffle tables, 8 bytes at a time.
// They need only SSSE3, which AVX2 includes, so the AVX2 kernels inline
// them and run them in their own encoding. Like each kernel file's own
// helpers they are local to the file that includes them.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include "shuffles.h"

namespace kshift {

namespace {

__attribute__((target("ssse3"))) inline __m128i expandindex(unsigned m) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(expandshuffle.index[m].data()));
}

__attribute__((target("ssse3"))) inline __m128i compactindex(unsigned m) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compactshuffle.index[m].data()));
}

// Inserts the byte of `mark` ahead of every byte of `v` whose bit of t (16
// bits, one per byte) is set.
__attribute__((target("ssse3"))) inline unsigned char* expand16(unsigned char* d, __m128i v,
                                                                __m128i mark, unsigned t) {
    unsigned t0 = t & 0xFF, t1 = t >> 8;
    __m128i lo = _mm_unpacklo_epi64(v, mark), hi = _mm_unpackhi_epi64(v, mark);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(lo, expandindex(t0)));
    d += expandshuffle.length[t0];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(hi, expandindex(t1)));
    return d + expandshuffle.length[t1];
}

// Drops the bytes of v whose bit of drop (16 bits, one per byte) is set.
__attribute__((target("ssse3"))) inline unsigned char* compact16(unsigned char* d, __m128i v,
                                                                 unsigned drop) {
    unsigned d0 = drop & 0xFF, d1 = drop >> 8;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(v, compactindex(d0)));
    d += compactshuffle.length[d0];
    __m128i hi = _mm_add_epi8(compactindex(d1), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(v, hi));
    return d + compactshuffle.length[d1];
}

} // namespace

} // namespace kshift

#endif

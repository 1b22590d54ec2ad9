// 16 bytes at a time with SSSE3. A vector with no shift change is stored as
// it is (after the high bit is cleared or set); one with changes goes
// through the shuffle tables 8 bytes at a time. Whatever is shorter than a
// vector, and the vector holding an ESC, is left to the scalar kernels.
#if defined(__x86_64__)

#include <immintrin.h>

#include "bytes.h"
#include "kernel.h"
#include "x86shuffles.h"

#define SSSE3 __attribute__((target("ssse3")))

namespace kshift {

namespace {

// Bytes in lo..lo+0x5D, the 94 values of a KS C 5601 row or its 7-bit image.
SSSE3 inline __m128i inrange(__m128i b, char lo) {
    __m128i t = _mm_sub_epi8(b, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(0x5D)), t);
}

SSSE3 inline unsigned maskof(__m128i b, unsigned char c) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(c)))));
}

// One byte of all ones for every bit set in the low 16 bits of m.
SSSE3 inline __m128i spread(unsigned m) {
    const __m128i bytes = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    __m128i x = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(m)), bytes);
    return _mm_cmpeq_epi8(_mm_and_si128(x, bits), bits);
}

SSSE3 std::size_t encode(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
    unsigned char* d = dst;
    unsigned m = static_cast<unsigned>(*mode);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i k = inrange(b, static_cast<char>(0xA1));
        unsigned km = static_cast<unsigned>(_mm_movemask_epi8(k));
        unsigned t = (km ^ (km << 1 | m)) & 0xFFFF; // SO or SI goes ahead of these
        __m128i v = _mm_xor_si128(b, _mm_and_si128(k, high));
        m = km >> 15;
        if (t == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            d += 16;
            continue;
        }
        d = expand16(d, v, _mm_add_epi8(_mm_set1_epi8(SI), k), t); // SI - 1 is SO
    }
    *mode = static_cast<int>(m);
    std::size_t w = static_cast<std::size_t>(d - dst);
    return w + scalarkernel.encode(src + i, n - i, d, mode);
}

// The shift state of every byte comes from the carry chain kernel.h explains.
SSSE3 std::size_t decode(const unsigned char* src, std::size_t n, unsigned char* dst,
                         std::size_t* produced, int* mode) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
    unsigned char* d = dst;
    unsigned m = static_cast<unsigned>(*mode);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (maskof(b, ESC)) break;
        unsigned so = maskof(b, SO), si = maskof(b, SI), lf = maskof(b, LF);
        unsigned p = ~(so | si | lf) & 0xFFFF;
        unsigned carry = (((so | p) + so + m) ^ p);
        m = carry >> 16 & 1;
        __m128i shift = _mm_and_si128(spread(carry), inrange(b, 0x21));
        __m128i v = _mm_or_si128(b, _mm_and_si128(shift, high));
        unsigned drop = so | si;
        if (drop == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            d += 16;
            continue;
        }
        d = compact16(d, v, drop);
    }
    *mode = static_cast<int>(m);
    std::size_t rest;
    std::size_t used = scalarkernel.decode(src + i, n - i, d, &rest, mode);
    *produced = static_cast<std::size_t>(d - dst) + rest;
    return i + used;
}

// Four vectors a round, one branch for 64 bytes: with a branch per vector
// the loop's speed swung by a third with where the linker placed it. The
// round that holds a Korean byte is searched again a vector at a time.
SSSE3 std::size_t findkorean(const unsigned char* src, std::size_t n) {
    const char lo = static_cast<char>(0xA1);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i* p = reinterpret_cast<const __m128i*>(src + i);
        __m128i a =
            _mm_or_si128(inrange(_mm_loadu_si128(p), lo), inrange(_mm_loadu_si128(p + 1), lo));
        __m128i b =
            _mm_or_si128(inrange(_mm_loadu_si128(p + 2), lo), inrange(_mm_loadu_si128(p + 3), lo));
        if (_mm_movemask_epi8(_mm_or_si128(a, b))) break;
    }
    for (; i + 16 <= n; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        unsigned k = static_cast<unsigned>(_mm_movemask_epi8(inrange(b, lo)));
        if (k) return i + static_cast<unsigned>(__builtin_ctz(k));
    }
    return i + scalarkernel.findkorean(src + i, n - i);
}

} // namespace

const kernel ssse3kernel = {"ssse3", encode, decode, findkorean};

} // namespace kshift

#endif

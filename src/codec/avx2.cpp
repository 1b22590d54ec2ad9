// 32 bytes at a time with AVX2, the same scheme as the SSSE3 kernels: a
// vector with no shift change is stored whole, one with changes goes
// through the shuffle tables 8 bytes at a time, and the scalar kernels
// finish the tail and the vector holding an ESC.
#if defined(__x86_64__)

#include <cstdint>
#include <immintrin.h>

#include "bytes.h"
#include "kernel.h"
#include "x86shuffles.h"

// The attribute lets these functions use AVX2 while the rest of the program is built for plainer
// CPUs. None of them tests for the instructions, so they may run only where the CPU has them.
#define AVX2 __attribute__((target("avx2")))

namespace kshift {

namespace {

// Bytes in lo..lo+0x5D, the 94 values of a KS C 5601 row or its 7-bit image.
AVX2 inline __m256i inrange(__m256i b, char lo) {
    // AVX2 has no unsigned byte comparison, so the range is moved down to 0 and a byte is in it
    // when min(t, 0x5D) leaves t unchanged. With lo 0xA1, 0xFE becomes 0x5D and passes, while 0xA0
    // wraps to 0xFF and fails.
    __m256i t = _mm256_sub_epi8(b, _mm256_set1_epi8(lo));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(t, _mm256_set1_epi8(0x5D)), t);
}

AVX2 inline std::uint32_t bits(__m256i mask) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

AVX2 inline std::uint32_t maskof(__m256i b, unsigned char c) {
    return bits(_mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(c))));
}

// Writes v with the matching byte of mark ahead of every byte whose bit in t is set. Each 16-byte
// half takes its own half of t, and one without a change skips the tables. Returns the new end of
// the output.
AVX2 inline unsigned char* expand(unsigned char* d, __m256i v, __m256i mark, std::uint32_t t) {
    if ((t & 0xFFFF) == 0)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v)), d += 16;
    else
        d = expand16(d, _mm256_castsi256_si128(v), _mm256_castsi256_si128(mark), t & 0xFFFF);
    __m128i vh = _mm256_extracti128_si256(v, 1);
    if ((t >> 16) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), vh);
        return d + 16;
    }
    return expand16(d, vh, _mm256_extracti128_si256(mark, 1), t >> 16);
}

AVX2 inline unsigned char* compact(unsigned char* d, __m256i v, std::uint32_t drop) {
    d = compact16(d, _mm256_castsi256_si128(v), drop & 0xFFFF);
    return compact16(d, _mm256_extracti128_si256(v, 1), drop >> 16);
}

// One byte of all ones for every bit set in m.
AVX2 inline __m256i spread(std::uint32_t m) {
    // The shuffle picks within each 128-bit half only, so m is repeated in every 32-bit element to
    // put all four of its bytes in reach. Each then fills eight places, where `bit` tests one bit
    // apiece: for m = 0x200, byte 9 gets 0x02, matches 0x02 and becomes 0xFF.
    const __m256i bytes = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    __m256i x = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(m)), bytes);
    return _mm256_cmpeq_epi8(_mm256_and_si256(x, bit), bit);
}

AVX2 std::size_t encode(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode) {
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    unsigned char* d = dst;
    std::uint32_t m = static_cast<std::uint32_t>(*mode);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i k = inrange(b, static_cast<char>(0xA1));
        std::uint32_t km = bits(k);
        // A bit is set where a byte differs in kind from the one before it, m standing in for the
        // byte before the vector. With m = 0 and km = 0110, t is 1010: SO goes ahead of byte 1 and
        // SI ahead of byte 3.
        std::uint32_t t = km ^ (km << 1 | m); // SO or SI goes ahead of these
        __m256i v = _mm256_xor_si256(b, _mm256_and_si256(k, high));
        m = km >> 31;
        if (t == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
            d += 32;
            continue;
        }
        d = expand(d, v, _mm256_add_epi8(_mm256_set1_epi8(SI), k), t); // SI - 1 is SO
    }
    *mode = static_cast<int>(m);
    std::size_t w = static_cast<std::size_t>(d - dst);
    return w + scalarkernel.encode(src + i, n - i, d, mode);
}

// The shift state of every byte comes from the carry chain kernel.h explains.
AVX2 std::size_t decode(const unsigned char* src, std::size_t n, unsigned char* dst,
                        std::size_t* produced, int* mode) {
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    unsigned char* d = dst;
    std::uint64_t m = static_cast<std::uint64_t>(*mode);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (maskof(b, ESC)) break;
        std::uint64_t so = maskof(b, SO), si = maskof(b, SI), lf = maskof(b, LF);
        std::uint64_t p = ~(so | si | lf) & 0xFFFFFFFF;
        // SO starts a carry, neutral bytes pass it on, and SI or LF stops it; the XOR leaves the
        // carry that enters each byte. For SO, '0', SI, '0' the low bits are (1011 + 1) ^ 1010 =
        // 0110, so only the first '0' is shifted. The sum is 64 bits wide to keep the carry out of
        // byte 31 in bit 32, the next vector's m.
        std::uint64_t carry = ((so | p) + so + m) ^ p;
        m = carry >> 32 & 1;
        __m256i shift =
            _mm256_and_si256(spread(static_cast<std::uint32_t>(carry)), inrange(b, 0x21));
        __m256i v = _mm256_or_si256(b, _mm256_and_si256(shift, high));
        std::uint32_t drop = static_cast<std::uint32_t>(so | si);
        if (drop == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
            d += 32;
            continue;
        }
        d = compact(d, v, drop);
    }
    *mode = static_cast<int>(m);
    std::size_t rest;
    // After an ESC this starts at the vector that holds it, with the mode from the vector before.
    // The result counts input consumed, and *produced counts output from both kernels.
    std::size_t used = scalarkernel.decode(src + i, n - i, d, &rest, mode);
    *produced = static_cast<std::size_t>(d - dst) + rest;
    return i + used;
}

AVX2 std::size_t findkorean(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        __m256i ka = inrange(a, static_cast<char>(0xA1)), kb = inrange(b, static_cast<char>(0xA1));
        // One test covers 64 bytes, and the masks are built only after a hit, so k is never zero
        // for the bit scan. A first match at byte 5 of b is bit 37, giving i + 37.
        if (!_mm256_testz_si256(_mm256_or_si256(ka, kb), _mm256_or_si256(ka, kb))) {
            std::uint64_t k = bits(ka) | static_cast<std::uint64_t>(bits(kb)) << 32;
            return i + static_cast<std::size_t>(__builtin_ctzll(k));
        }
    }
    for (; i + 32 <= n; i += 32) {
        std::uint32_t k =
            bits(inrange(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                         static_cast<char>(0xA1)));
        if (k) return i + static_cast<std::size_t>(__builtin_ctz(k));
    }
    return i + scalarkernel.findkorean(src + i, n - i);
}

} // namespace

const kernel avx2kernel = {"avx2", encode, decode, findkorean};

} // namespace kshift

#endif

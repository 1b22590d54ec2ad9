// 64 bytes at a time with AVX-512 (BW and VBMI2): the byte expand and
// compress instructions do what the shuffle tables do for the narrower
// kernels, steered by masks that PDEP and PEXT build. The scalar kernels
// finish the tail and the vector holding an ESC.
#if defined(__x86_64__)

#include <cstdint>
#include <immintrin.h>

#include "bytes.h"
#include "kernel.h"

#define AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt")))

namespace kshift {

namespace {

using u64 = std::uint64_t;

// Bytes in lo..lo+0x5D, the 94 values of a KS C 5601 row or its 7-bit image.
AVX512 inline u64 inrange(__m512i b, char lo) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(lo)), _mm512_set1_epi8(0x5D));
}

AVX512 inline u64 maskof(__m512i b, unsigned char c) {
    return _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(static_cast<char>(c)));
}

// Writes the 32 bytes of v with a shift byte ahead of every byte whose bit
// of t is set: SO ahead of a Korean byte (bit of k set), SI otherwise.
AVX512 inline unsigned char* expand(unsigned char* d, __m512i v, std::uint32_t t, std::uint32_t k) {
    const u64 even = 0x5555555555555555ULL, odd = ~even;
    // Two slots per input byte, the shift byte's and its own; keep the
    // shift slots in use and every byte slot, then pack them.
    u64 keep = _pdep_u64(t, even) | odd;
    u64 shifts = _pext_u64(_pdep_u64(t, even), keep);
    u64 data = _pext_u64(odd, keep);
    u64 so = shifts & _pdep_u64(k, data) >> 1;
    __m512i out = _mm512_maskz_expand_epi8(data, v);
    out = _mm512_mask_mov_epi8(out, shifts, _mm512_set1_epi8(SI));
    out = _mm512_mask_mov_epi8(out, so, _mm512_set1_epi8(SO));
    _mm512_storeu_si512(d, out);
    return d + 32 + _mm_popcnt_u32(t);
}

AVX512 std::size_t encode(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode) {
    unsigned char* d = dst;
    u64 m = static_cast<u64>(*mode);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m512i b = _mm512_loadu_si512(src + i);
        u64 k = inrange(b, static_cast<char>(0xA1));
        u64 t = k ^ (k << 1 | m); // SO or SI goes ahead of these
        __m512i v = _mm512_mask_blend_epi8(k, b, _mm512_and_si512(b, _mm512_set1_epi8(0x7F)));
        m = k >> 63;
        if (t == 0) {
            _mm512_storeu_si512(d, v);
            d += 64;
            continue;
        }
        d = expand(d, v, static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(k));
        __m512i high = _mm512_maskz_alignr_epi32(0xFFFF, v, v, 8);
        d = expand(d, high, static_cast<std::uint32_t>(t >> 32),
                   static_cast<std::uint32_t>(k >> 32));
    }
    *mode = static_cast<int>(m);
    std::size_t w = static_cast<std::size_t>(d - dst);
    return w + scalarkernel.encode(src + i, n - i, d, mode);
}

// The shift state of every byte comes from the carry chain kernel.h explains.
AVX512 std::size_t decode(const unsigned char* src, std::size_t n, unsigned char* dst,
                          std::size_t* produced, int* mode) {
    unsigned char* d = dst;
    u64 m = static_cast<u64>(*mode);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m512i b = _mm512_loadu_si512(src + i);
        if (maskof(b, ESC)) break;
        u64 so = maskof(b, SO), si = maskof(b, SI), lf = maskof(b, LF);
        u64 p = ~(so | si | lf);
        u64 carry = ((so | p) + so + m) ^ p; // carries into bits 0..63; a wrap loses none
        m = ((carry & p) | so) >> 63;
        u64 shift = carry & inrange(b, 0x21);
        __m512i v = _mm512_mask_blend_epi8(
            shift, b, _mm512_or_si512(b, _mm512_set1_epi8(static_cast<char>(0x80))));
        u64 drop = so | si;
        _mm512_storeu_si512(d, _mm512_maskz_compress_epi8(~drop, v));
        d += 64 - _mm_popcnt_u64(drop);
    }
    *mode = static_cast<int>(m);
    std::size_t rest;
    std::size_t used = scalarkernel.decode(src + i, n - i, d, &rest, mode);
    *produced = static_cast<std::size_t>(d - dst) + rest;
    return i + used;
}

AVX512 std::size_t findkorean(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        u64 k = inrange(_mm512_loadu_si512(src + i), static_cast<char>(0xA1));
        if (k) return i + static_cast<std::size_t>(__builtin_ctzll(k));
    }
    return i + scalarkernel.findkorean(src + i, n - i);
}

} // namespace

const kernel avx512kernel = {"avx512", encode, decode, findkorean};

} // namespace kshift

#endif

// 16 bytes at a time with NEON, the same scheme as the SSSE3 kernels: a
// vector with no shift change is stored whole, one with changes goes
// through the shuffle tables 8 bytes at a time, and the scalar kernels
// finish the tail and the vector holding an ESC. NEON has no movemask, so
// masks come in two forms: four bits per byte, narrowed from a comparison
// in one instruction, to test vectors and to run the decoder's carry chain;
// one bit per byte, summed from bit weights, only to index the tables.
#if defined(__aarch64__)

#include <arm_neon.h>
#include <cstdint>

#include "bytes.h"
#include "kernel.h"
#include "shuffles.h"

namespace kshift {

namespace {

using u64 = std::uint64_t;

// Bytes in lo..lo+0x5D, the 94 values of a KS C 5601 row or its 7-bit image.
inline uint8x16_t inrange(uint8x16_t b, unsigned char lo) {
    return vcleq_u8(vsubq_u8(b, vdupq_n_u8(lo)), vdupq_n_u8(0x5D));
}

inline uint8x16_t equal(uint8x16_t b, unsigned char c) {
    return vceqq_u8(b, vdupq_n_u8(c));
}

// Nibble j is all ones where byte j of the comparison result is.
inline u64 nibbles(uint8x16_t mask) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(mask), 4)), 0);
}

// Bit j set where byte j of the comparison result is: the table index of
// bytes 0..7 in the low byte, of bytes 8..15 in the next.
inline unsigned bits(uint8x16_t mask) {
    static constexpr std::uint8_t weight[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t w = vandq_u8(mask, vld1q_u8(weight));
    return vaddv_u8(vget_low_u8(w)) | static_cast<unsigned>(vaddv_u8(vget_high_u8(w))) << 8;
}

// Byte j all ones where bit 0 of nibble j of m is set.
inline uint8x16_t spread(u64 m) {
    static constexpr std::uint8_t pair[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    static constexpr std::uint8_t bit[16] = {0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10,
                                             0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10};
    uint8x16_t x = vqtbl1q_u8(vreinterpretq_u8_u64(vdupq_n_u64(m)), vld1q_u8(pair));
    return vtstq_u8(x, vld1q_u8(bit));
}

// Inserts the byte of `mark` ahead of every byte of `v` whose bit of t is set.
inline unsigned char* expand(unsigned char* d, uint8x16_t v, uint8x16_t mark, unsigned t) {
    unsigned t0 = t & 0xFF, t1 = t >> 8;
    uint8x16_t lo = vcombine_u8(vget_low_u8(v), vget_low_u8(mark));
    uint8x16_t hi = vcombine_u8(vget_high_u8(v), vget_high_u8(mark));
    vst1q_u8(d, vqtbl1q_u8(lo, vld1q_u8(expandshuffle.index[t0].data())));
    d += expandshuffle.length[t0];
    vst1q_u8(d, vqtbl1q_u8(hi, vld1q_u8(expandshuffle.index[t1].data())));
    return d + expandshuffle.length[t1];
}

// Drops the bytes of v whose bit of drop is set.
inline unsigned char* compact(unsigned char* d, uint8x16_t v, unsigned drop) {
    unsigned d0 = drop & 0xFF, d1 = drop >> 8;
    uint8x8_t lo = vld1_u8(compactshuffle.index[d0].data());
    uint8x8_t hi = vadd_u8(vld1_u8(compactshuffle.index[d1].data()), vdup_n_u8(8));
    vst1_u8(d, vqtbl1_u8(v, lo));
    d += compactshuffle.length[d0];
    vst1_u8(d, vqtbl1_u8(v, hi));
    return d + compactshuffle.length[d1];
}

std::size_t encode(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode) {
    const uint8x16_t high = vdupq_n_u8(0x80);
    unsigned char* d = dst;
    uint8x16_t before = vdupq_n_u8(*mode ? 0xFF : 0); // lane 15: the byte ahead was Korean
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint8x16_t b = vld1q_u8(src + i);
        uint8x16_t k = inrange(b, 0xA1);
        uint8x16_t t = veorq_u8(k, vextq_u8(before, k, 15)); // SO or SI goes ahead of these
        uint8x16_t v = veorq_u8(b, vandq_u8(k, high));
        before = k;
        if (nibbles(t) == 0) {
            vst1q_u8(d, v);
            d += 16;
            continue;
        }
        d = expand(d, v, vaddq_u8(vdupq_n_u8(SI), k), bits(t)); // SI - 1 is SO
    }
    *mode = vgetq_lane_u8(before, 15) & 1;
    std::size_t w = static_cast<std::size_t>(d - dst);
    return w + scalarkernel.encode(src + i, n - i, d, mode);
}

// The carry chain of kernel.h, with four bits per byte: a nibble of SO adds
// 0xF + 0xF and carries, one of another byte adds 0xF and passes a carry
// on, one of SI or LF adds nothing and stops it; bit 0 of each nibble of
// the sum, flipped where the byte propagates, is that byte's carry in.
std::size_t decode(const unsigned char* src, std::size_t n, unsigned char* dst,
                   std::size_t* produced, int* mode) {
    const uint8x16_t high = vdupq_n_u8(0x80);
    unsigned char* d = dst;
    u64 m = *mode != 0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint8x16_t b = vld1q_u8(src + i);
        if (nibbles(equal(b, ESC))) break;
        uint8x16_t so = equal(b, SO), drop = vorrq_u8(so, equal(b, SI));
        u64 g = nibbles(so), p = ~nibbles(vorrq_u8(drop, equal(b, LF)));
        u64 carry = ((g | p) + g + m) ^ p;
        m = ((carry & p) | g) >> 63;
        uint8x16_t shift = vandq_u8(spread(carry), inrange(b, 0x21));
        uint8x16_t v = vorrq_u8(b, vandq_u8(shift, high));
        if (nibbles(drop) == 0) {
            vst1q_u8(d, v);
            d += 16;
            continue;
        }
        d = compact(d, v, bits(drop));
    }
    *mode = static_cast<int>(m);
    std::size_t rest;
    std::size_t used = scalarkernel.decode(src + i, n - i, d, &rest, mode);
    *produced = static_cast<std::size_t>(d - dst) + rest;
    return i + used;
}

inline u64 koreanin(const unsigned char* p) {
    return nibbles(inrange(vld1q_u8(p), 0xA1));
}

std::size_t findkorean(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    // Four vectors a round while none holds a Korean byte; the one that
    // does is found again below, a vector at a time.
    for (; i + 64 <= n; i += 64) {
        uint8x16_t a = inrange(vld1q_u8(src + i), 0xA1), b = inrange(vld1q_u8(src + i + 16), 0xA1);
        uint8x16_t c = inrange(vld1q_u8(src + i + 32), 0xA1);
        uint8x16_t e = inrange(vld1q_u8(src + i + 48), 0xA1);
        if (nibbles(vorrq_u8(vorrq_u8(a, b), vorrq_u8(c, e)))) break;
    }
    for (; i + 16 <= n; i += 16) {
        u64 k = koreanin(src + i);
        if (k) return i + static_cast<std::size_t>(__builtin_ctzll(k)) / 4;
    }
    return i + scalarkernel.findkorean(src + i, n - i);
}

} // namespace

const kernel neonkernel = {"neon", encode, decode, findkorean};

} // namespace kshift

#endif

// 16 bytes at a time with WebAssembly's SIMD128, the scheme of the SSSE3
// kernels: a vector with no shift change is stored whole, one with changes
// goes through the shuffle tables 8 bytes at a time, and the scalar kernels
// finish the tail and the vector holding an ESC. Masks of one bit per byte
// come from bitmask, which engines build from the processor's own movemask.
#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include "bytes.h"
#include "kernel.h"
#include "shuffles.h"

namespace kshift {

namespace {

// Bytes in lo..lo+0x5D, the 94 values of a KS C 5601 row or its 7-bit image.
inline v128_t inrange(v128_t b, unsigned char lo) {
    return wasm_u8x16_le(wasm_i8x16_sub(b, wasm_u8x16_splat(lo)), wasm_u8x16_splat(0x5D));
}

inline unsigned maskof(v128_t b, unsigned char c) {
    return wasm_i8x16_bitmask(wasm_i8x16_eq(b, wasm_u8x16_splat(c)));
}

// One byte of all ones for every bit set in the low 16 bits of m.
inline v128_t spread(unsigned m) {
    const v128_t bytes = wasm_u8x16_make(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const v128_t bits = wasm_u8x16_make(1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128);
    v128_t x = wasm_i8x16_swizzle(wasm_u32x4_splat(m), bytes);
    return wasm_i8x16_eq(wasm_v128_and(x, bits), bits);
}

// Inserts the byte of `mark` ahead of every byte of `v` whose bit of t is
// set. Table slots past a group's length select zero, as swizzle does for
// any index from 16 on.
inline unsigned char* expand(unsigned char* d, v128_t v, v128_t mark, unsigned t) {
    unsigned t0 = t & 0xFF, t1 = t >> 8;
    v128_t lo = wasm_i8x16_shuffle(v, mark, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    v128_t hi =
        wasm_i8x16_shuffle(v, mark, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    wasm_v128_store(d, wasm_i8x16_swizzle(lo, wasm_v128_load(expandshuffle.index[t0].data())));
    d += expandshuffle.length[t0];
    wasm_v128_store(d, wasm_i8x16_swizzle(hi, wasm_v128_load(expandshuffle.index[t1].data())));
    return d + expandshuffle.length[t1];
}

// Drops the bytes of v whose bit of drop is set.
inline unsigned char* compact(unsigned char* d, v128_t v, unsigned drop) {
    unsigned d0 = drop & 0xFF, d1 = drop >> 8;
    v128_t lo = wasm_v128_load64_zero(compactshuffle.index[d0].data());
    v128_t hi =
        wasm_i8x16_add(wasm_v128_load64_zero(compactshuffle.index[d1].data()), wasm_u8x16_splat(8));
    wasm_v128_store64_lane(d, wasm_i8x16_swizzle(v, lo), 0);
    d += compactshuffle.length[d0];
    wasm_v128_store64_lane(d, wasm_i8x16_swizzle(v, hi), 0);
    return d + compactshuffle.length[d1];
}

std::size_t encode(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode) {
    const v128_t high = wasm_u8x16_splat(0x80);
    unsigned char* d = dst;
    unsigned m = static_cast<unsigned>(*mode);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        v128_t b = wasm_v128_load(src + i);
        v128_t k = inrange(b, 0xA1);
        unsigned km = wasm_i8x16_bitmask(k);
        unsigned t = (km ^ (km << 1 | m)) & 0xFFFF; // SO or SI goes ahead of these
        v128_t v = wasm_v128_xor(b, wasm_v128_and(k, high));
        m = km >> 15;
        if (t == 0) {
            wasm_v128_store(d, v);
            d += 16;
            continue;
        }
        d = expand(d, v, wasm_i8x16_add(wasm_u8x16_splat(SI), k), t); // SI - 1 is SO
    }
    *mode = static_cast<int>(m);
    std::size_t w = static_cast<std::size_t>(d - dst);
    return w + scalarkernel.encode(src + i, n - i, d, mode);
}

// The shift state of every byte comes from the carry chain kernel.h explains.
std::size_t decode(const unsigned char* src, std::size_t n, unsigned char* dst,
                   std::size_t* produced, int* mode) {
    const v128_t high = wasm_u8x16_splat(0x80);
    unsigned char* d = dst;
    unsigned m = static_cast<unsigned>(*mode);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        v128_t b = wasm_v128_load(src + i);
        if (maskof(b, ESC)) break;
        unsigned so = maskof(b, SO), si = maskof(b, SI), lf = maskof(b, LF);
        unsigned p = ~(so | si | lf) & 0xFFFF;
        unsigned carry = ((so | p) + so + m) ^ p;
        m = carry >> 16 & 1;
        v128_t shift = wasm_v128_and(spread(carry), inrange(b, 0x21));
        v128_t v = wasm_v128_or(b, wasm_v128_and(shift, high));
        unsigned drop = so | si;
        if (drop == 0) {
            wasm_v128_store(d, v);
            d += 16;
            continue;
        }
        d = compact(d, v, drop);
    }
    *mode = static_cast<int>(m);
    std::size_t rest;
    std::size_t used = scalarkernel.decode(src + i, n - i, d, &rest, mode);
    *produced = static_cast<std::size_t>(d - dst) + rest;
    return i + used;
}

// Four vectors a round while none holds a Korean byte; the one that does is
// found again below, a vector at a time.
std::size_t findkorean(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        v128_t a = wasm_v128_or(inrange(wasm_v128_load(src + i), 0xA1),
                                inrange(wasm_v128_load(src + i + 16), 0xA1));
        v128_t b = wasm_v128_or(inrange(wasm_v128_load(src + i + 32), 0xA1),
                                inrange(wasm_v128_load(src + i + 48), 0xA1));
        if (wasm_v128_any_true(wasm_v128_or(a, b))) break;
    }
    for (; i + 16 <= n; i += 16) {
        unsigned k = wasm_i8x16_bitmask(inrange(wasm_v128_load(src + i), 0xA1));
        if (k) return i + static_cast<unsigned>(__builtin_ctz(k));
    }
    return i + scalarkernel.findkorean(src + i, n - i);
}

} // namespace

const kernel simd128kernel = {"simd128", encode, decode, findkorean};

} // namespace kshift

#endif

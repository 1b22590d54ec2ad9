// The reference kernels: plain byte loops. Every faster kernel is tested
// against these, and they finish whatever a faster kernel leaves over.
#include "bytes.h"
#include "kernel.h"

namespace kshift {

// A shift byte goes out only where a byte's class differs from the one before, so dst may need 2n
// bytes. From *mode 0, 61 B0 A1 62 becomes 61 SO 30 21 SI 62. Input ending in Korean gets no SI
// here; *mode stays 1 for the next call.
static std::size_t encodescalar(const unsigned char* src, std::size_t n, unsigned char* dst,
                                int* mode) {
    unsigned char* d = dst;
    int m = *mode;
    for (std::size_t i = 0; i < n; i++) {
        unsigned char b = src[i];
        if (iskorean(b)) {
            if (!m) *d++ = SO;
            m = 1;
            *d++ = b & 0x7F;
        } else {
            if (m) *d++ = SI;
            m = 0;
            *d++ = b;
        }
    }
    *mode = m;
    return static_cast<std::size_t>(d - dst);
}

static std::size_t decodescalar(const unsigned char* src, std::size_t n, unsigned char* dst,
                                std::size_t* produced, int* mode) {
    unsigned char* d = dst;
    int m = *mode;
    std::size_t i = 0;
    for (; i < n; i++) {
        unsigned char b = src[i];
        // The ESC is neither taken nor written: the result is its index, and *mode and *produced
        // cover only the bytes ahead of it.
        if (b == ESC) break;
        if (decodebyte(b, m)) *d++ = b;
    }
    *mode = m;
    *produced = static_cast<std::size_t>(d - dst);
    return i;
}

static std::size_t findkoreanscalar(const unsigned char* src, std::size_t n) {
    std::size_t i = 0;
    while (i < n && !iskorean(src[i])) i++;
    // This is n when no byte is Korean, so vector kernels can add their offset either way.
    return i;
}

const kernel scalarkernel = {"scalar", encodescalar, decodescalar, findkoreanscalar};

} // namespace kshift

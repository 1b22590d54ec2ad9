// Block kernels: the inner loops of the codec, free of run state other than
// the shift state. The scalar set is the reference every other set must match.
#pragma once

#include <cstddef>

namespace kshift {

struct kernel {
    const char* name;
    // Encodes src[0..n) after the designator: SO before and SI after every run
    // of Korean bytes. Writes at most 2n + 1 bytes; returns how many.
    std::size_t (*encode)(const unsigned char* src, std::size_t n, unsigned char* dst, int* mode);
    // Decodes src[0..n) once the designator has been seen, stopping in front
    // of the first ESC. Returns the bytes consumed; *produced gets the bytes
    // written, at most as many as were consumed.
    // The vector sets find the shift state of every byte at once, from a
    // carry chain over masks of one bit per byte: SO generates a carry, SI
    // and LF kill it, every other byte propagates it. So the carry into bit j
    // of (SO | others) + SO + mode is the state byte j is read in, and the
    // carry out of the top bit the state after the last.
    std::size_t (*decode)(const unsigned char* src, std::size_t n, unsigned char* dst,
                          std::size_t* produced, int* mode);
    // Index of the first Korean byte (0xA1..0xFE) in src[0..n), or n.
    std::size_t (*findkorean)(const unsigned char* src, std::size_t n);
};

extern const kernel scalarkernel;
#if defined(__x86_64__)
extern const kernel ssse3kernel;  // needs SSSE3
extern const kernel avx2kernel;   // needs AVX2
extern const kernel avx512kernel; // needs AVX-512 BW and VBMI2, BMI2
#endif
#if defined(__aarch64__)
extern const kernel neonkernel; // NEON is part of every aarch64 CPU
#endif
#if defined(__wasm_simd128__)
extern const kernel simd128kernel; // a module built with it runs only where the engine has it
#endif

// Every set this CPU can run, the scalar set first, ending with nullptr.
const kernel* const* usablekernels();

// The set named `want` when it is in `usable` (a list as usablekernels()
// gives), else the fastest there: a name this CPU cannot run, or one the
// program does not know, must not cost the fast path. Null wants the fastest.
const kernel* pickkernel(const kernel* const* usable, const char* want);

// The fastest set this CPU can run.
const kernel* fastestkernel();

} // namespace kshift

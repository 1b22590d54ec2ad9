// Run-time choice of the block kernels.
#include <array>
#include <cstring>

#include "cpufeatures.h"
#include "kernel.h"

namespace kshift {

namespace {

using kernellist = std::array<const kernel*, 5>;

// Slowest first, so the last entry is the one to run by default.
kernellist probe() {
    kernellist list = {&scalarkernel};
    int n = 1;
#if defined(__x86_64__)
    cpufeatures f;
    if (!libcfeatures(&f)) f = cpuidfeatures();
    if (f.ssse3) list[n++] = &ssse3kernel;
    if (f.avx2) list[n++] = &avx2kernel;
    if (f.avx512) list[n++] = &avx512kernel;
#elif defined(__aarch64__)
    list[n++] = &neonkernel;
#elif defined(__wasm_simd128__)
    list[n++] = &simd128kernel;
#endif
    list[n] = nullptr;
    return list;
}

} // namespace

const kernel* const* usablekernels() {
    // The CPU does not change under the process: probed once, by whichever
    // thread comes first, and constant from then on.
    static const kernellist list = probe();
    return list.data();
}

const kernel* pickkernel(const kernel* const* usable, const char* want) {
    const kernel* fastest = usable[0];
    for (int i = 0; usable[i] != nullptr; i++) {
        if (want != nullptr && std::strcmp(want, usable[i]->name) == 0) return usable[i];
        fastest = usable[i];
    }
    return fastest;
}

const kernel* fastestkernel() {
    return pickkernel(usablekernels(), nullptr);
}

} // namespace kshift

// Run-time choice of the block kernels.
#include <cstdlib>
#include <cstring>

#include "kernel.h"

namespace kshift {

const kernel* activekernel = &scalarkernel;

const kernel* const* usablekernels() {
    // Slowest first, so the last entry is the one to run by default.
    static const kernel* list[5] = {&scalarkernel};
    static bool filled = false;
    if (!filled) {
        int n = 1;
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("ssse3")) list[n++] = &ssse3kernel;
        if (__builtin_cpu_supports("avx2")) list[n++] = &avx2kernel;
        if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
            __builtin_cpu_supports("bmi2"))
            list[n++] = &avx512kernel;
#elif defined(__aarch64__)
        list[n++] = &neonkernel;
#endif
        list[n] = nullptr;
        filled = true;
    }
    return list;
}

const kernel* pickkernel(const kernel* const* usable, const char* want) {
    const kernel* fastest = usable[0];
    for (int i = 0; usable[i] != nullptr; i++) {
        if (want != nullptr && std::strcmp(want, usable[i]->name) == 0) return usable[i];
        fastest = usable[i];
    }
    return fastest;
}

void choosekernel() {
    activekernel = pickkernel(usablekernels(), std::getenv("KSHIFT_KERNEL"));
}

} // namespace kshift

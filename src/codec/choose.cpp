// Run-time choice of the block kernels.
#include <array>
#include <atomic>
#include <cstring>

#include "cpufeatures.h"
#include "kernel.h"

namespace kshift {

namespace {

using kernellist = std::array<const kernel*, 5>;

#if defined(__x86_64__)
// Every list a CPU can give, by its features (bit 0 SSSE3, 1 AVX2, 2
// AVX-512), slowest first, so the last entry is the one to run by default.
// Built by the compiler: nothing is made at run time, so nothing needs a
// guard for the first thread.
constexpr std::array<kernellist, 8> makelists() {
    std::array<kernellist, 8> lists{};
    for (unsigned bits = 0; bits < 8; bits++) {
        kernellist& list = lists[bits];
        int n = 0;
        list[n++] = &scalarkernel;
        if (bits & 1) list[n++] = &ssse3kernel;
        if (bits & 2) list[n++] = &avx2kernel;
        if (bits & 4) list[n++] = &avx512kernel;
        list[n] = nullptr;
    }
    return lists;
}
constexpr std::array<kernellist, 8> lists = makelists();

const kernel* const* probe() {
    cpufeatures f;
    if (!libcfeatures(&f)) f = cpuidfeatures();
    return lists[(f.ssse3 ? 1 : 0) | (f.avx2 ? 2 : 0) | (f.avx512 ? 4 : 0)].data();
}
#else
#if defined(__aarch64__)
constexpr kernellist list = {&scalarkernel, &neonkernel, nullptr};
#elif defined(__wasm_simd128__)
constexpr kernellist list = {&scalarkernel, &simd128kernel, nullptr};
#else
constexpr kernellist list = {&scalarkernel, nullptr};
#endif

const kernel* const* probe() {
    return list.data();
}
#endif

// The CPU does not change under the process: probed by whichever thread
// comes first, and should two come at once, both find the same list.
std::atomic<const kernel* const*> probed{nullptr};

} // namespace

const kernel* const* usablekernels() {
    const kernel* const* list = probed.load(std::memory_order_acquire);
    if (list == nullptr) {
        list = probe();
        probed.store(list, std::memory_order_release);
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

const kernel* fastestkernel() {
    return pickkernel(usablekernels(), nullptr);
}

} // namespace kshift

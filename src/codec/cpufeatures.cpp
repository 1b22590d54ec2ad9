#include "cpufeatures.h"

#if defined(__x86_64__)
#include <cpuid.h>
#if defined(KSHIFT_HAVE_X86_PLATFORM)
#include <sys/platform/x86.h>
#endif
#endif

namespace kshift {

// In a virtual machine every cpuid traps to the host, about 3 microseconds
// each here: the compiler's own probe asks a dozen or so, a sixth of a run
// on an empty file, where the C library has asked already.
bool libcfeatures(cpufeatures* f) {
#if defined(__x86_64__) && defined(KSHIFT_HAVE_X86_PLATFORM)
    f->ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
    f->avx2 = CPU_FEATURE_ACTIVE(AVX2);
    f->avx512 = CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
                CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(BMI2) &&
                CPU_FEATURE_ACTIVE(POPCNT);
    return true;
#else
    (void)f;
    return false;
#endif
}

cpufeatures cpuidfeatures() {
    cpufeatures f = {false, false, false};
#if defined(__x86_64__)
    unsigned top = __get_cpuid_max(0, nullptr);
    unsigned a, b, c, d;
    if (top < 1) return f;
    __cpuid(1, a, b, c, d);
    f.ssse3 = (c & bit_SSSE3) != 0;
    if (top < 7 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return f;
    unsigned xlo, xhi;
    __asm__("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
    bool ymm = (xlo & 0x06) == 0x06; // XMM and YMM state
    bool zmm = (xlo & 0xE6) == 0xE6; // and the mask, ZMM_Hi256 and Hi16_ZMM state
    bool popcnt = (c & bit_POPCNT) != 0;
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = ymm && (b & bit_AVX2) != 0;
    f.avx512 = zmm && popcnt && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 &&
               (b & bit_BMI2) != 0 && (c & bit_AVX512VBMI2) != 0;
#endif
    return f;
}

} // namespace kshift

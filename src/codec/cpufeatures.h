// What an x86-64 CPU offers the vector kernels.
#pragma once

namespace kshift {

// Each set is usable only if the CPU has every instruction its kernels are
// built for and the system saves the registers they use.
struct cpufeatures {
    bool ssse3, avx2, avx512;
};

// What the C library found when the process started, where it tells
// (glibc 2.33 on); the system's probe then costs nothing more.
bool libcfeatures(cpufeatures* f);

// Asked of the CPU itself, with three cpuid instructions.
cpufeatures cpuidfeatures();

} // namespace kshift

// Runs a test suite once per kernel set the CPU offers, so every set is
// held to the same tables as the scalar reference.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "kernel.h"

namespace kshift {
inline void PrintTo(const kernel* k, std::ostream* os) {
    *os << k->name;
}
} // namespace kshift

namespace kshifttest {

inline std::vector<const kshift::kernel*> allkernels() {
    std::vector<const kshift::kernel*> v;
    for (const kshift::kernel* const* k = kshift::usablekernels(); *k != nullptr; k++)
        v.push_back(*k);
    return v;
}

class perkernel : public testing::TestWithParam<const kshift::kernel*> {
  protected:
    void SetUp() override { kshift::activekernel = GetParam(); }
    void TearDown() override { kshift::activekernel = &kshift::scalarkernel; }
};

inline std::string kernelname(const testing::TestParamInfo<const kshift::kernel*>& info) {
    return info.param->name;
}

} // namespace kshifttest

#define KSHIFT_PER_KERNEL(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(kernels, suite, testing::ValuesIn(kshifttest::allkernels()),          \
                             kshifttest::kernelname)

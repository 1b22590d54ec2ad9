// Runs a test suite once per kernel set the CPU offers, so every set is
// held to the same tables as the scalar reference.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "codeccase.h"
#include "codecrun.h"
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

// The codec runs of a test body use the suite's kernel set.
class perkernel : public testing::TestWithParam<const kshift::kernel*> {
  protected:
    std::string codecrun(bool decode, const std::string& input,
                         const std::vector<std::size_t>& pieces = {}) const {
        return kshifttest::codecrun(decode, input, pieces, GetParam());
    }
    std::string encode(const std::string& input,
                       const std::vector<std::size_t>& pieces = {}) const {
        return codecrun(false, input, pieces);
    }
    std::string decode(const std::string& input,
                       const std::vector<std::size_t>& pieces = {}) const {
        return codecrun(true, input, pieces);
    }
    template <std::size_t N> void checkcases(bool decode, const codeccase (&cases)[N]) const {
        kshifttest::checkcases(decode, cases, GetParam());
    }
};

inline std::string kernelname(const testing::TestParamInfo<const kshift::kernel*>& info) {
    return info.param->name;
}

} // namespace kshifttest

#define KSHIFT_PER_KERNEL(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(kernels, suite, testing::ValuesIn(kshifttest::allkernels()),          \
                             kshifttest::kernelname)

// The writer thread's memory: aligned so that one huge page can back it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lanememory.h"

namespace {

TEST(LaneMemory, AlignedAndWritable) {
    unsigned char* mem = kshift::lanememory(kshift::HUGEPAGE);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mem) % kshift::HUGEPAGE, 0u);
    std::memset(mem, 0xA5, kshift::HUGEPAGE);
    EXPECT_EQ(mem[0], 0xA5);
    EXPECT_EQ(mem[kshift::HUGEPAGE - 1], 0xA5);
}

} // namespace

// The writer thread's memory: page-aligned and writable throughout, and
// given back as it came.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lanememory.h"

namespace {

TEST(LaneMemory, AlignedAndWritable) {
    unsigned char* mem = kshift::lanememory(kshift::LANEBYTES);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mem) % 4096, 0u);
    std::memset(mem, 0xA5, kshift::LANEBYTES);
    EXPECT_EQ(mem[0], 0xA5);
    EXPECT_EQ(mem[kshift::LANEBYTES - 1], 0xA5);
    kshift::freelanememory(mem, kshift::LANEBYTES);
}

} // namespace

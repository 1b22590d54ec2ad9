// The writer's ring: aligned so that one huge page can back it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ringmemory.h"

namespace {

TEST(RingMemory, AlignedAndWritable) {
    unsigned char* ring = kshift::ringmemory(kshift::HUGEPAGE);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ring) % kshift::HUGEPAGE, 0u);
    std::memset(ring, 0xA5, kshift::HUGEPAGE);
    EXPECT_EQ(ring[0], 0xA5);
    EXPECT_EQ(ring[kshift::HUGEPAGE - 1], 0xA5);
}

} // namespace

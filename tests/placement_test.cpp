// Where the writer thread may be held: only while the system has a CPU to
// spare, and never on the CPU the driver runs on.
#include <gtest/gtest.h>

#include <vector>

#include "placement.h"

namespace {

TEST(CpuSpare, FewerRunnableThanCpus) {
    const struct {
        const char* loadavg;
        int cpus;
        bool spare;
    } cases[] = {
        {"0.28 0.40 0.74 1/345 12345\n", 15, true}, // only this process runs
        {"0.28 0.40 0.74 7/345 12345\n", 15, true},
        {"0.28 0.40 0.74 8/345 12345\n", 15, false}, // more than half the CPUs taken
        {"9.00 9.00 9.00 40/900 1\n", 15, false},
        {"0.00 0.00 0.00 1/100 1\n", 2, true},
        {"0.00 0.00 0.00 2/100 1\n", 2, false},
        {"0.00 0.00 0.00 2/100 1\n", 4, true},
        {"0.00 0.00 0.00 3/100 1\n", 4, false}, // four runs at once starting on four CPUs
        {"0.00 0.00 0.00 1/100 1\n", 1, false}, // one CPU: nothing to spare
        {"0.00 0.00 0.00 0/100 1\n", 4, false}, // not even this process: not to be trusted
        {"", 15, false},
        {"0.28 0.40 0.74\n", 15, false},
        {"load 1/2", 15, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kshift::cpuspare(c.loadavg, c.cpus), c.spare)
            << '"' << c.loadavg << "\" with " << c.cpus << " CPUs";
}

TEST(WriterCpu, TheNextAllowedCpuGoingRound) {
    const struct {
        std::vector<int> allowed;
        int here, want;
    } cases[] = {
        {{0, 1, 2, 3}, 0, 1}, {{0, 1, 2, 3}, 3, 0}, {{10, 11, 12, 13}, 12, 13},
        {{3, 7, 9}, 7, 9},    {{3, 7, 9}, 9, 3},    {{0, 1}, 1, 0},
        {{5}, 5, -1},         {{0, 1, 2}, 6, -1}, // not running where it may: leave it be
        {{}, 0, -1},
    };
    for (const auto& c : cases) {
        int got = kshift::writercpu(c.allowed.data(), static_cast<int>(c.allowed.size()), c.here);
        EXPECT_EQ(got, c.want) << "from CPU " << c.here;
        EXPECT_NE(got, c.here);
    }
}

} // namespace

// The CPU count that decides on the writer thread: the CPUs the process may
// run on where the build reads the affinity, else the CPUs online.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include "cpus.h"

namespace {

#if defined(__linux__)
// Held to one CPU (taskset -c 0), a run must not start a thread that could
// only take turns with the driver, where the build can tell.
TEST(CpuCount, SeesANarrowedAffinityWhereTheBuildReadsIt) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    int n = kshift::cpucount();
    sched_setaffinity(0, sizeof saved, &saved);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(n, kshift::cpusfromaffinity ? 1 : online);
}
#endif

} // namespace

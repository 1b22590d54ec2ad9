// How many CPUs the driver can count on.
#pragma once

namespace kshift {

// Whether cpucount() sees the process's CPU affinity (sched_getaffinity).
// Without it, it counts the CPUs online, which a narrowed affinity (taskset)
// does not lower.
#if defined(KSHIFT_HAVE_SCHED_GETAFFINITY)
inline constexpr bool cpusfromaffinity = true;
#else
inline constexpr bool cpusfromaffinity = false;
#endif

// The CPUs this process may run on, at least 1: 1 where nothing can tell.
int cpucount();

} // namespace kshift

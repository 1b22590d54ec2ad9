// Where the writer thread runs. Left to the scheduler, the two threads
// shared one CPU for most of a run (Linux 6.18 on a 15-CPU virtual
// machine: the same CPU at 116 to 159 of 161 hand-overs, in most runs), so
// the overlap they exist for was lost; held apart they took 0.74 to 0.77
// of the time at 64 MiB on ext4. Held apart on a busy system they would
// wait for CPUs the scheduler could otherwise have moved them off, so they
// are only held apart while the system has a CPU to spare.
#pragma once

#include <pthread.h>

namespace kshift {

// Whether the system has a CPU to spare for a second thread: at most half as
// many tasks runnable as cpus, the CPUs this process may run on. Four runs
// at once on four CPUs, held apart whenever a CPU was free at that moment,
// took 1.06 times as long as left to the scheduler. loadavg is the text of
// /proc/loadavg, whose fourth field, "runnable/all", counts the caller.
// False when the text does not say.
bool cpuspare(const char* loadavg, int cpus);

// The CPU for the writer among the n CPUs allowed, in ascending order: the
// next one after here, the caller's, going round; -1 when there is none
// but here.
int writercpu(const int* allowed, int n, int here);

// Sets attr so that the thread it starts runs on a CPU of its own, and
// returns that CPU; -1, with nothing changed, where the system cannot
// place threads or has no CPU to spare.
int placewriter(pthread_attr_t* attr);

// Keeps the caller off cpu from now on, once the thread runs there.
void keepoff(int cpu);

} // namespace kshift

// Where the thread that takes turns with the driver runs. Left to the
// scheduler, the two mostly shared one CPU, which undid the overlap; held
// apart on a busy system they would wait for CPUs the scheduler could have
// moved them off, so they are held apart only while a CPU is to spare.
#pragma once

#include <thread>

namespace kshift {

// Whether the system has a CPU to spare for a second thread: at most half as
// many tasks runnable as cpus, the CPUs this process may run on. loadavg is
// the text of /proc/loadavg, whose fourth field, "runnable/all", counts the
// caller. False when the text does not say.
bool cpuspare(const char* loadavg, int cpus);

// The CPU for the writer among the n CPUs allowed, in ascending order: the
// next one after here, the caller's, going round; -1 when there is none
// but here.
int writercpu(const int* allowed, int n, int here);

// Holds thread, just started, on a CPU of its own and keeps the caller off
// it; false, with nothing changed, where the system cannot place threads or
// has no CPU to spare.
bool holdapart(std::thread& thread);

} // namespace kshift

/*
 * Counts the CPUs in the process's affinity mask, else those online, and falls back to 1 when
 * neither query gives a usable number.
 */
#include "cpus.h"

#if defined(KSHIFT_HAVE_SCHED_GETAFFINITY)
#include <sched.h>
#endif
#include <unistd.h>

namespace kshift {

int cpucount() {
#if defined(KSHIFT_HAVE_SCHED_GETAFFINITY)
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return CPU_COUNT(&cpus);
#endif
#if defined(KSHIFT_HAVE_NPROCESSORS_ONLN)
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 1) return static_cast<int>(online);
#endif
    return 1;
}

} // namespace kshift

#include "placement.h"

#include <cstdio>
#if defined(KSHIFT_HAVE_THREAD_AFFINITY)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace kshift {

bool cpuspare(const char* loadavg, int cpus) {
    double one, five, fifteen;
    long runnable, all;
    if (std::sscanf(loadavg, "%lf %lf %lf %ld/%ld", &one, &five, &fifteen, &runnable, &all) != 5)
        return false;
    return runnable >= 1 && 2 * runnable <= cpus;
}

int writercpu(const int* allowed, int n, int here) {
    int at = -1;
    for (int i = 0; i < n; i++)
        if (allowed[i] == here) at = i;
    if (at < 0 || n < 2) return -1;
    return allowed[(at + 1) % n];
}

#if defined(KSHIFT_HAVE_THREAD_AFFINITY)
namespace {

bool systemhasspare(int cpus) {
    char text[128];
    int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    return cpuspare(text, cpus);
}

} // namespace

int placewriter(pthread_attr_t* attr) {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return -1;
    int allowed[CPU_SETSIZE];
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &mine)) allowed[n++] = c;
    int w = writercpu(allowed, n, sched_getcpu());
    if (w < 0 || !systemhasspare(n)) return -1;
    cpu_set_t its;
    CPU_ZERO(&its);
    CPU_SET(w, &its);
    return pthread_attr_setaffinity_np(attr, sizeof its, &its) == 0 ? w : -1;
}

// Should this fail, the thread still runs on its CPU; only the caller may
// come to share it.
void keepoff(int cpu) {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    CPU_CLR(cpu, &mine);
    if (CPU_COUNT(&mine) > 0) sched_setaffinity(0, sizeof mine, &mine);
}
#else
int placewriter(pthread_attr_t*) {
    return -1;
}

void keepoff(int) {}
#endif

} // namespace kshift

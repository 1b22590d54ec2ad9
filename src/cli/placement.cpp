/*
 * Gives a second thread a CPU of its own when the load leaves room for it. cpuspare and writercpu
 * decide from their arguments alone, while holdapart feeds them the affinity mask, the current CPU
 * and the load text, then applies the result.
 */
#include "placement.h"

#include <cstdio>
#if defined(KSHIFT_HAVE_THREAD_AFFINITY)
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace kshift {

bool cpuspare(const char* loadavg, int cpus) {
    double one, five, fifteen;
    long runnable, all;
    if (std::sscanf(loadavg, "%lf %lf %lf %ld/%ld", &one, &five, &fifteen, &runnable, &all) != 5)
        return false;
    // With 4 CPUs, 2 runnable tasks pass (4 <= 4) and 3 do not (6 > 4).
    return runnable >= 1 && 2 * runnable <= cpus;
}

int writercpu(const int* allowed, int n, int here) {
    int at = -1;
    for (int i = 0; i < n; i++)
        if (allowed[i] == here) at = i;
    if (at < 0 || n < 2) return -1;
    // With CPUs 0, 2 and 5 allowed and the caller on 5, (2 + 1) % 3 wraps round to CPU 0.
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

bool holdapart(std::thread& thread) {
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
    int allowed[CPU_SETSIZE];
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &mine)) allowed[n++] = c;
    int w = writercpu(allowed, n, sched_getcpu());
    if (w < 0 || !systemhasspare(n)) return false;
    cpu_set_t its;
    CPU_ZERO(&its);
    CPU_SET(w, &its);
    // The thread is placed before the caller's mask shrinks, so a refusal here leaves both as they
    // were.
    if (pthread_setaffinity_np(thread.native_handle(), sizeof its, &its) != 0) return false;
    // Should this fail, the thread still runs on its CPU; only the caller
    // may come to share it.
    CPU_CLR(w, &mine);
    sched_setaffinity(0, sizeof mine, &mine);
    return true;
}
#else
bool holdapart(std::thread&) {
    return false;
}
#endif

} // namespace kshift

#include "writer.h"

#include <atomic>
#include <pthread.h>
#include <sys/stat.h>

#include "cpus.h"
#include "stream.h"

namespace kshift {

namespace {

// The driver fills the two segments in turn and the thread writes each one
// whole once the driver has closed it: one large write costs the kernel
// less per byte than one per block. The counters only grow: the driver has
// closed `closed` segments, the thread has written `done`. A segment's fill
// belongs to the driver until it closes the segment, then to the thread
// until the thread is done with it.
int target;
unsigned char* seg[2];
std::size_t segsize;
std::size_t fill[2];
std::atomic<unsigned> closed;
std::atomic<unsigned> done;
std::atomic<bool> failed;
bool threaded;
// For sleeping only; static, so nothing is torn down while the thread
// still waits at the end of the process.
pthread_mutex_t sleeplock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t wakeup = PTHREAD_COND_INITIALIZER;

// Waits until counter reaches want. Each side waits for a whole segment at
// most, so sleeping costs little next to the work in between.
void await(const std::atomic<unsigned>& counter, unsigned want) {
    if (counter.load() >= want) return;
    pthread_mutex_lock(&sleeplock);
    while (counter.load() < want) pthread_cond_wait(&wakeup, &sleeplock);
    pthread_mutex_unlock(&sleeplock);
}

// Sets counter and wakes the other side if it sleeps.
void advance(std::atomic<unsigned>& counter, unsigned value) {
    counter.store(value);
    pthread_mutex_lock(&sleeplock);
    pthread_cond_broadcast(&wakeup);
    pthread_mutex_unlock(&sleeplock);
}

// After a failure the rest is passed over unwritten, so the driver never
// waits for a segment in vain; it reports at its next call.
void* writeloop(void*) {
    for (unsigned d = 0;; d++) {
        await(closed, d + 1);
        std::size_t n = fill[d % 2];
        if (n > 0 && !failed.load() && !writeblock(target, seg[d % 2], n)) failed.store(true);
        advance(done, d + 1);
    }
    return nullptr;
}

// Hands the segment being filled to the thread and takes the other one
// back once the thread is done with it.
void nextsegment() {
    unsigned c = closed.load() + 1;
    advance(closed, c);
    await(done, c - 1);
    fill[c % 2] = 0;
}

} // namespace

void setoutput(int fd, unsigned char* area, std::size_t size) {
    target = fd;
    seg[0] = area;
    seg[1] = area + size;
    segsize = size;
}

bool writerpays(int in, int out) {
    struct stat st;
    return isregular(out) && fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::size_t>(st.st_size) >= WRITERFROM && cpucount() >= 2;
}

bool startwriter() {
    if (threaded) return true;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    // The loop needs little stack; a small one keeps a tight address-space
    // limit from refusing the thread.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    threaded = pthread_create(&thread, &attr, writeloop, nullptr) == 0;
    pthread_attr_destroy(&attr);
    return threaded;
}

unsigned char* outspace(std::size_t room) {
    if (!threaded) return seg[0];
    if (fill[closed.load() % 2] + room > segsize) nextsegment();
    unsigned s = closed.load() % 2;
    return seg[s] + fill[s];
}

bool putblock(std::size_t n) {
    if (threaded)
        fill[closed.load() % 2] += n;
    else if (n > 0 && !failed.load() && !writeblock(target, seg[0], n))
        failed.store(true);
    return !failed.load();
}

bool drainwriter() {
    if (threaded) {
        nextsegment();
        await(done, closed.load());
    }
    return !failed.load();
}

} // namespace kshift

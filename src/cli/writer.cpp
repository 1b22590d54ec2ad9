#include "writer.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cpus.h"
#include "placement.h"
#include "prealloc.h"
#include "ringmemory.h"
#include "stream.h"

namespace kshift {

namespace {

// Without the thread the driver converts each block into area, after what
// the last write left over (less than a page), and writes the whole pages.
// With it the driver converts each block at the start of area and copies it
// into a ring of four segments of 512 KiB, one huge page in all: it fills
// one segment after the other and the thread writes each one once the
// driver has closed it. Four let the driver run three segments ahead,
// which covers the time a sleeping driver takes to wake (a few hundred
// microseconds on a virtual machine): on ext4 at 64 MiB two segments of 1
// MiB took 1.04 and eight of 256 KiB 1.28 times as long, on tmpfs at 256
// MiB 1.0 and 1.04 to 1.07. The counters only grow: the driver has closed
// `closed` segments, the thread has written `done`. A segment's fill
// belongs to the driver until it closes the segment, then to the thread
// until the thread is done with it.
constexpr unsigned SEGMENTS = 4;

int target;
unsigned char* area;
unsigned char* ring;
constexpr std::size_t segsize = HUGEPAGE / SEGMENTS;
std::size_t page = 1;   // writes end on a multiple of this: a page for a regular file
std::uint64_t position; // where the next byte written goes, counted from a page start
std::size_t carry;      // without the thread: bytes at area[0, carry) not written yet
std::size_t fill[SEGMENTS];
std::size_t length[SEGMENTS]; // what the thread writes of each closed segment
std::atomic<unsigned> closed;
std::atomic<unsigned> done;
// What each side sleeps for, UINT_MAX when awake: the other side only makes
// the system call that wakes it when it has reached that count.
std::atomic<unsigned> closedwanted{UINT_MAX};
std::atomic<unsigned> donewanted{UINT_MAX};
std::atomic<bool> failed;
bool threaded;               // the thread writes, from the ring
bool started;                // the thread runs, but the driver may still write itself
std::atomic<bool> ringready; // the thread has touched every page of the ring

// The plan: the input that may justify the thread, its size, whether the
// decision is still to come, and what to preallocate at the first write,
// when the output has been emptied if it had to be.
int source = -1;
off_t sourcesize;
bool undecided;
std::uint64_t converted; // output bytes made before the decision
std::uint64_t expected;

unsigned char* segment(unsigned s) {
    return ring + (s % SEGMENTS) * segsize;
}

// Sleeps until counter reaches want, having told the other side so. The
// lock and the condition are only for sleeping; static, so nothing is torn
// down while the thread still waits at the end of the process.
pthread_mutex_t sleeplock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t wakeup = PTHREAD_COND_INITIALIZER;

// Whether the thread runs on a CPU of its own, the driver kept off it.
bool apart;

// Held apart, each side first watches the counter for up to SPINNS before
// it sleeps, as its CPU has nothing else to do: on tmpfs the driver waited
// for nearly every segment, and waking it cost the thread about 9
// microseconds a segment, a twentieth of its time; watching, it slept at 30
// of 670. Plain loads, without the pause instruction: in a virtual machine
// a loop of pauses makes the host take the CPU away, and two threads
// handing over that way took 1.3 times as long as the write alone.
constexpr long SPINNS = 500000;

bool watch(const std::atomic<unsigned>& counter, unsigned want) {
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        for (int i = 0; i < 256; i++)
            if (counter.load(std::memory_order_acquire) >= want) return true;
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < SPINNS);
    return false;
}

void await(const std::atomic<unsigned>& counter, std::atomic<unsigned>& wanted, unsigned want) {
    if (counter.load(std::memory_order_acquire) >= want) return;
    if (apart && watch(counter, want)) return;
    pthread_mutex_lock(&sleeplock);
    wanted.store(want);
    while (counter.load() < want) pthread_cond_wait(&wakeup, &sleeplock);
    wanted.store(UINT_MAX);
    pthread_mutex_unlock(&sleeplock);
}

// Sets counter, and wakes the other side only if it sleeps for this much:
// most advances cost no system call at all.
void advance(std::atomic<unsigned>& counter, const std::atomic<unsigned>& wanted, unsigned value) {
    counter.store(value);
    if (value < wanted.load()) return;
    pthread_mutex_lock(&sleeplock);
    pthread_cond_broadcast(&wakeup);
    pthread_mutex_unlock(&sleeplock);
}

bool writeout(const unsigned char* from, std::size_t n) {
    if (n == 0 || failed.load(std::memory_order_relaxed)) return !failed.load();
    if (expected > 0) {
        preallocate(target, expected);
        expected = 0;
    }
    if (!writeblock(target, from, n)) failed.store(true);
    return !failed.load();
}

// The thread first touches the whole ring, which the driver leaves alone
// until then: a fresh page costs this machine about 1.5 microseconds at its
// first touch, 0.8 ms for the ring, and a huge page usually 0.1 ms but up
// to 5 ms (a virtual machine's host backing it page by page), time the
// driver goes on converting and writing meanwhile. After a failure the rest
// is passed over unwritten, so the driver never waits for a segment in
// vain; it reports at its next call.
void* writeloop(void*) {
    std::memset(ring, 0, HUGEPAGE);
    ringready.store(true, std::memory_order_release);
    for (unsigned d = 0;; d++) {
        await(closed, closedwanted, d + 1);
        writeout(segment(d), length[d % SEGMENTS]);
        advance(done, donewanted, d + 1);
    }
    return nullptr;
}

// How much of n bytes to write now so that the write ends on a page.
std::size_t wholepages(std::size_t n) {
    std::size_t over = static_cast<std::size_t>((position + n) % page);
    return n > over ? n - over : 0;
}

// Hands the segment being filled to the thread, all of it or its whole
// pages, and moves what is left over to the next one once the thread is
// done with that. A driver that finds the ring full sleeps until one
// segment is free: a sleeping thread can take long to wake (a few
// hundred microseconds on a virtual machine), and the three
// segments still queued keep the thread writing meanwhile.
void nextsegment(bool whole) {
    unsigned c = closed.load(std::memory_order_relaxed);
    std::size_t n = fill[c % SEGMENTS];
    std::size_t w = whole ? n : wholepages(n);
    length[c % SEGMENTS] = w;
    position += w;
    advance(closed, closedwanted, c + 1);
    // Segment c + 1 takes the place of segment c + 1 - SEGMENTS.
    if (c + 2 > SEGMENTS) await(done, donewanted, c + 2 - SEGMENTS);
    std::memmove(segment(c + 1), segment(c) + w, n - w);
    fill[(c + 1) % SEGMENTS] = n - w;
}

bool startthread(pthread_attr_t* attr) {
    // The loop needs little stack; a small one keeps a tight address-space
    // limit from refusing the thread.
    pthread_attr_setstacksize(attr, 256 * 1024);
    pthread_attr_setdetachstate(attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    return pthread_create(&thread, attr, writeloop, nullptr) == 0;
}

bool startwriter() {
    ring = ringmemory(HUGEPAGE);
    if (ring == nullptr) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    int cpu = placewriter(&attr);
    // Set before the thread starts, which reads it.
    apart = cpu >= 0;
    started = startthread(&attr);
    pthread_attr_destroy(&attr);
    if (started && apart) keepoff(cpu);
    // A CPU the system would not give the thread: let it run anywhere.
    if (!started && apart && pthread_attr_init(&attr) == 0) {
        apart = false;
        started = startthread(&attr);
        pthread_attr_destroy(&attr);
    }
    return started;
}

// Decides on the thread once, WRITERAFTER bytes into the input.
void decide() {
    off_t at = lseek(source, 0, SEEK_CUR);
    if (at >= 0 && at < static_cast<off_t>(WRITERAFTER)) return;
    undecided = false;
    if (at >= 0 && at <= sourcesize && writerwanted(static_cast<std::uint64_t>(sourcesize - at)))
        startwriter();
}

} // namespace

void setoutput(int fd, unsigned char* room) {
    target = fd;
    area = room;
    if (!isregular(fd)) return;
    long p = sysconf(_SC_PAGESIZE);
    page = p > 0 && static_cast<std::size_t>(p) <= segsize / 8 ? static_cast<std::size_t>(p) : 1;
    off_t at = lseek(fd, 0, SEEK_CUR);
    position = at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

bool writerpossible(int in, int out) {
#if defined(KSHIFT_NO_WRITER_THREAD)
    (void)in;
    (void)out;
    return false;
#else
    return isregular(in) && isregular(out) && cpucount() >= 2;
#endif
}

bool writerwanted(std::uint64_t left) {
    return left >= WRITERLEFT;
}

void planoutput(int in, bool decode) {
    struct stat st;
    if (!isregular(target) || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return;
    expected = expectedsize(static_cast<std::uint64_t>(st.st_size), decode);
    if (!writerpossible(in, target)) return;
    source = in;
    sourcesize = st.st_size;
    undecided = true;
}

unsigned char* outspace() {
    if (started && !threaded && ringready.load(std::memory_order_acquire)) {
        // What was left over from the last write starts the first segment.
        std::memcpy(ring, area, carry);
        fill[0] = carry;
        threaded = true;
    }
    return threaded ? area : area + carry;
}

// With the thread, a block is made in area and copied into the ring:
// converted straight into a segment the thread had just read on another
// CPU, encoding took four to five times as long (every line had to be
// fetched back from that CPU's cache first), where the copy of a block
// made in this CPU's own cache costs a third of the encoding alone.
bool putblock(std::size_t n) {
    if (threaded) {
        unsigned c = closed.load(std::memory_order_relaxed);
        if (fill[c % SEGMENTS] + n > segsize) {
            if (n + page > segsize) {
                // Larger than a segment (the encoder letting go of a long
                // line): written from here once the thread has written
                // everything before it.
                nextsegment(true);
                await(done, donewanted, c + 1);
                position += n;
                return writeout(area, n);
            }
            nextsegment(false);
            c++;
        }
        std::memcpy(segment(c) + fill[c % SEGMENTS], area, n);
        fill[c % SEGMENTS] += n;
        return !failed.load();
    }
    std::size_t all = carry + n;
    std::size_t w = wholepages(all);
    bool ok = writeout(area, w);
    position += w;
    carry = all - w;
    if (carry > 0 && w > 0) std::memmove(area, area + w, carry);
    // The output runs about as long as the input: from here on a few
    // blocks more are read before the decision.
    if (undecided && (converted += n) >= WRITERAFTER / 2) decide();
    return ok;
}

bool drainwriter() {
    if (!threaded) {
        bool ok = writeout(area, carry);
        position += carry;
        carry = 0;
        return ok;
    }
    nextsegment(true);
    await(done, donewanted, closed.load(std::memory_order_relaxed));
    return !failed.load();
}

} // namespace kshift

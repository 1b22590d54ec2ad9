#include "writer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert.h"
#include "cpus.h"
#include "lanememory.h"
#include "placement.h"
#include "prealloc.h"
#include "stream.h"

namespace kshift {

namespace {

// Without the thread the driver converts each block into area, after what
// the last write left over, and writes up to the last WRITEALIGN boundary.
// With it the driver and the thread take turns: in its turn one of them
// reads and converts a turn's output (turnat) into memory of its own,
// hands the next turn to the other, and then writes what it made once
// the other has written its last turn. So each thread writes only bytes
// its own CPU has just made. Handed from one CPU to the other for writing,
// through a ring of segments (tried first), every line of output had to be
// fetched from the other CPU's cache: a bare program doing only that took
// 1.2 to 1.33 times as long as the write alone on tmpfs, and one taking
// turns 1.01 to 1.03. Only what a turn leaves past its last boundary, less
// than WRITEALIGN bytes, goes to the other side.

int target;
unsigned char* area;
std::size_t align = 1;  // writes end on a multiple of this: WRITEALIGN for a regular file
std::uint64_t position; // where area[0] goes in the file
std::size_t fill;       // bytes at area[0, fill) not written yet
std::atomic<bool> failed;

// The thread's input block and output.
unsigned char* laneline;
unsigned char* lanearea;
static_assert(LINESIZE + TURNSIZE + OUTSIZE <= LANEBYTES);

// Turns are counted from the driver's first, 0; the driver's are even. The
// counters only grow: `turn` is the turn being converted, `written` the
// turns written. With a turn goes what the last one left over, from
// `tail`, which belongs at `tailat`, and whether that turn ended the input
// (1) or failed to read it (-1, with readerrno).
std::atomic<unsigned> turn;
std::atomic<unsigned> written;
const unsigned char* tail;
std::size_t taillen;
std::uint64_t tailat;
int ended;
int readerrno;
bool quit; // the driver is done: the thread's next turn is its last
// How many sleep on each counter.
std::atomic<int> turnsleepers;
std::atomic<int> writtensleepers;
bool lanes;                  // the driver takes turns with the thread
bool ending;                 // the driver has read the input's end, or failed to read
bool started;                // the thread runs, but the driver may still go alone
std::atomic<bool> laneready; // the thread has touched the memory a turn uses

// The plan: the input, a regular file, and its size, for the thread to
// read and for what to reserve; the output's file system, whether the
// decision on the thread is still to come, and what to preallocate at the
// first write, when the output has been emptied if it had to be, for an
// input read in this direction.
int source = -1;
off_t sourcesize;
fskind outkind;
bool undecided;
std::uint64_t converted; // output bytes made before the decision
std::uint64_t expected;
bool plandecode;

// Sleeps until counter reaches want, counted among its sleepers: both
// sides may sleep on one counter at once, each for a count of its own. The
// lock and the condition are only for sleeping; static, so nothing is torn
// down while the thread still waits at the end of the process.
pthread_mutex_t sleeplock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t wakeup = PTHREAD_COND_INITIALIZER;

// Whether the thread runs on a CPU of its own, the driver kept off it.
bool apart;

// Held apart, each side first watches the counter for up to SPINNS before
// it sleeps, as its CPU has nothing else to do: handing segments over
// through a ring on tmpfs, the driver waited for nearly every one, and
// waking it cost the writer about 9 microseconds a segment, a twentieth of
// its time; watching, it slept at 30 of 670. Plain loads, without the pause instruction: in a
// virtual machine a loop of pauses makes the host take the CPU away, and two threads handing over
// that way took 1.3 times as long as the write alone.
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

void await(const std::atomic<unsigned>& counter, std::atomic<int>& sleepers, unsigned want) {
    if (counter.load(std::memory_order_acquire) >= want) return;
    if (apart && watch(counter, want)) return;
    pthread_mutex_lock(&sleeplock);
    sleepers.fetch_add(1);
    while (counter.load() < want) pthread_cond_wait(&wakeup, &sleeplock);
    sleepers.fetch_sub(1);
    pthread_mutex_unlock(&sleeplock);
}

// Sets counter, and wakes whoever sleeps on it: most advances find nobody
// asleep and cost no system call at all.
void advance(std::atomic<unsigned>& counter, const std::atomic<int>& sleepers, unsigned value) {
    counter.store(value);
    if (sleepers.load() == 0) return;
    pthread_mutex_lock(&sleeplock);
    pthread_cond_broadcast(&wakeup);
    pthread_mutex_unlock(&sleeplock);
}

// Writes n bytes at from, made bytes of output having been made so far.
bool writeout(const unsigned char* from, std::size_t n, std::uint64_t made) {
    if (n == 0 || failed.load(std::memory_order_relaxed)) return !failed.load();
    if (expected > 0) {
        off_t readin = lseek(source, 0, SEEK_CUR);
        preallocate(target, expected,
                    reservesize(expected, static_cast<std::uint64_t>(sourcesize),
                                readin > 0 ? static_cast<std::uint64_t>(readin) : 0, made,
                                plandecode));
        expected = 0;
    }
    if (!writeblock(target, from, n)) failed.store(true);
    return !failed.load();
}

// How long the turn whose output goes to at is.
std::size_t turnat(std::uint64_t at) {
    std::uint64_t n = at / 16;
    return n < FIRSTTURN ? FIRSTTURN : n > TURNSIZE ? TURNSIZE : static_cast<std::size_t>(n);
}

// How much of n bytes going to at to write now, so that the write ends on
// an alignment boundary.
std::size_t aligned(std::uint64_t at, std::size_t n) {
    std::size_t over = static_cast<std::size_t>((at + n) % align);
    return n > over ? n - over : 0;
}

// Ends the turn t of a side whose n bytes at from go to at: hands on what
// does not end on a boundary with the next turn, and then writes the rest
// in order.
void handon(unsigned t, const unsigned char* from, std::size_t n, std::uint64_t at, int end) {
    std::size_t w = aligned(at, n);
    tail = from + w;
    taillen = n - w;
    tailat = at + w;
    ended = end;
    advance(turn, turnsleepers, t + 1);
    await(written, writtensleepers, t);
    writeout(from, w, at + n);
    advance(written, writtensleepers, t + 1);
}

// The thread first touches the pages of its memory that its first turns
// use, while the driver goes on alone: a fresh page costs this machine
// about 1.5 microseconds at its first touch. Then it takes the odd turns
// until the driver, at the end, hands it one to quit, whichever side met
// the input's end: the driver has then taken all the thread left over, and
// the thread gives its memory back while the driver writes its last, not
// the process's exit after it (0.13 ms less at the exit of a run of 6
// MiB). After a failed write it goes on taking turns without writing, so
// the driver, which reports, never waits in vain.
void* laneloop(void*) {
    for (std::size_t i = 0; i < LINESIZE + FIRSTTURN + 2 * LINESIZE; i += 4096) laneline[i] = 0;
    laneready.store(true, std::memory_order_release);
    for (unsigned t = 1;; t += 2) {
        await(turn, turnsleepers, t);
        if (quit) {
            freelanememory(laneline, LANEBYTES);
            return nullptr;
        }
        std::memcpy(lanearea, tail, taillen);
        std::size_t n = taillen;
        std::uint64_t at = tailat;
        int end = 0;
        while (n < turnat(at) && end == 0) {
            long r = readblock(source, laneline, LINESIZE);
            if (r > 0)
                n += convertfrom(laneline, static_cast<std::size_t>(r), lanearea + n);
            else
                end = r < 0 ? -1 : 1;
            readerrno = errno;
        }
        handon(t, lanearea, n, at, end);
    }
}

bool startthread(pthread_attr_t* attr) {
    // The loop needs little stack; a small one keeps a tight address-space
    // limit from refusing the thread.
    pthread_attr_setstacksize(attr, 256 * 1024);
    pthread_attr_setdetachstate(attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    return pthread_create(&thread, attr, laneloop, nullptr) == 0;
}

bool startwriter() {
    laneline = lanememory(LANEBYTES);
    if (laneline == nullptr) return false;
    lanearea = laneline + LINESIZE;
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
    if (at >= 0 && at <= sourcesize &&
        writerwanted(static_cast<std::uint64_t>(sourcesize - at), outkind))
        startwriter();
}

// Writes what of area ends on a boundary and keeps the rest, alone.
bool putalone() {
    std::size_t w = aligned(position, fill);
    bool ok = writeout(area, w, position + fill);
    position += w;
    fill -= w;
    if (fill > 0 && w > 0) std::memmove(area, area + w, fill);
    return ok;
}

} // namespace

void setoutput(int fd, unsigned char* room) {
    target = fd;
    area = room;
    if (!isregular(fd)) return;
    align = WRITEALIGN;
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

bool writerwanted(std::uint64_t left, fskind kind) {
    return left >= (kind == fskind::memory ? WRITERLEFTMEMORY : WRITERLEFT);
}

void planoutput(int in, bool decode) {
    struct stat st;
    if (!isregular(target) || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return;
    expected = expectedsize(static_cast<std::uint64_t>(st.st_size), decode);
    plandecode = decode;
    source = in;
    sourcesize = st.st_size;
    // The input's size bounds what can be left at the decision.
    if (!writerpossible(in, target) ||
        st.st_size < static_cast<off_t>(WRITERAFTER + WRITERLEFTMEMORY))
        return;
    outkind = fsof(target).kind;
    undecided = true;
}

long nextblock(int fd, unsigned char* buf, std::size_t size) {
    long r;
    if (lanes && ended != 0) {
        errno = readerrno;
        r = ended > 0 ? 0 : -1;
    } else {
        r = readblock(fd, buf, size);
    }
    // No turn is handed on after this: the thread must not read past it.
    if (r <= 0) ending = true;
    return r;
}

unsigned char* outspace() {
    if (started && !lanes && laneready.load(std::memory_order_acquire)) lanes = true;
    return area + fill;
}

bool putblock(std::size_t n) {
    fill += n;
    if (!lanes) {
        bool ok = putalone();
        // The output runs about as long as the input: from here on a few
        // blocks more are read before the decision.
        if (undecided && (converted += n) >= WRITERAFTER / 2) decide();
        return ok;
    }
    // The first turn is handed on at once, so that the thread starts work
    // as soon as it is ready.
    unsigned t = turn.load(std::memory_order_relaxed);
    if ((fill < turnat(position) && t > 0) || ending) return !failed.load();
    handon(t, area, fill, position, 0);
    // The thread's turn comes back with what it left over.
    await(turn, turnsleepers, t + 2);
    std::memcpy(area, tail, taillen);
    fill = taillen;
    position = tailat;
    return !failed.load();
}

// With the thread, the driver first lets it end, rather than leave it
// asleep for the process's exit to wake and end: an exit that had another
// thread to end took 0.15 to 0.2 ms longer.
bool drainwriter() {
    if (lanes && !quit) {
        unsigned t = turn.load(std::memory_order_relaxed);
        quit = true;
        advance(turn, turnsleepers, t + 1);
        await(written, writtensleepers, t);
    }
    bool ok = writeout(area, fill, position + fill);
    position += fill;
    fill = 0;
    return ok;
}

} // namespace kshift

#include "writer.h"

#include <cstring>
#include <ctime>
#include <exception>
#include <unistd.h>

#include "placement.h"
#include "stream.h"
#include "tunables.h"

namespace kshift {

turns::turns(const source& s, std::size_t size) : src(s), turnsize(size) {
    if (!isregular(s.out)) return;
    align = WRITEALIGN;
    off_t at = lseek(s.out, 0, SEEK_CUR);
    tailat = at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

turns::~turns() {
    if (thread.joinable()) thread.join();
}

bool turns::share(lane its) {
    step = 2;
    try {
        thread = std::thread([this, its] { take(1, its, 0); });
    } catch (const std::exception&) {
        step = 1;
        return false;
    }
    apart.store(holdapart(thread));
    return true;
}

outcome turns::drive(lane mine, std::size_t made) {
    take(0, mine, made);
    if (thread.joinable()) thread.join();
    return result;
}

// Waits until counter reaches t, or for reading until the turns are over.
// Held apart, a side first watches for up to SPINNS, as its CPU has nothing
// else to do and waking it would cost the other side time.
void turns::await(const std::atomic<unsigned>& counter, unsigned t) {
    const bool orover = &counter == &reading;
    auto ready = [&] { return counter.load() >= t || (orover && over.load()); };
    if (ready()) return;
    if (apart.load()) {
        timespec start, now;
        clock_gettime(CLOCK_MONOTONIC, &start);
        do {
            for (int i = 0; i < 256 && !ready(); i++) {
            }
            clock_gettime(CLOCK_MONOTONIC, &now);
        } while (!ready() &&
                 (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) <
                     SPINNS);
    }
    std::unique_lock<std::mutex> hold(lock);
    sleepers.fetch_add(1);
    changed.wait(hold, ready);
    sleepers.fetch_sub(1);
}

// Sets counter to t and wakes whoever sleeps.
void turns::advance(std::atomic<unsigned>& counter, unsigned t) {
    counter.store(t);
    if (sleepers.load() == 0) return;
    std::lock_guard<std::mutex> hold(lock);
    changed.notify_all();
}

void turns::take(unsigned first, lane l, std::size_t made) {
    for (unsigned t = first;; t += step) {
        await(reading, t);
        if (over.load()) return;
        std::size_t carried = 0;
        if (t > 0) {
            std::memmove(l.out, tail, taillen);
            made = carried = taillen;
        }
        const std::uint64_t at = tailat;
        int end = 0; // 1 at the end of the input, -1 when a read failed
        // At least a block a turn, as what was carried may make a turn.
        while (end == 0 && (made < turnsize || made == carried)) {
            long r = readblock(src.in, l.block, src.block);
            if (r > 0)
                made += src.cd.convert(l.block, static_cast<std::size_t>(r), l.out + made);
            else
                end = r < 0 ? -1 : 1;
        }
        // What was read before a failure is converted and written too.
        if (end != 0) made += src.cd.finish(l.out + made);
        const auto past = static_cast<std::size_t>((at + made) % align);
        const std::size_t n = end != 0 ? made : made > past ? made - past : 0;
        tail = l.out + n;
        taillen = made - n;
        tailat = at + n;
        if (first == 1) result.threadturns++;
        if (end != 0) {
            result.endturn = t;
            result.readfailed = end < 0;
            over.store(true);
        }
        advance(reading, t + 1);
        await(writing, t);
        bool ok = result.writefailed || n == 0 || writeblock(src.out, l.out, n);
        if (n > 0) result.wrote = true;
        if (!ok) {
            result.writefailed = true;
            result.failturn = t;
            over.store(true);
        }
        advance(writing, t + 1);
        if (end != 0 || !ok) return;
    }
}

} // namespace kshift

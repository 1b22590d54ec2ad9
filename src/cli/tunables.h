// The driver's tunables, each with why it is what it is and the benchmark
// that sets it (bench/README.md has the figures). None changes the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kshift {

// File to file with two CPUs, an input of at least THREADFROM bytes takes
// turns with a thread: below it starting the thread costs more than the
// overlap of writing with reading and converting saves.
//     python3 bench/compare.py --sweep --sizes 2,4,6,8,12,16 --against build-nothread/kshift
inline constexpr std::uint64_t THREADFROM = 8 << 20;

// The output a turn makes before it writes: long enough that handing over
// costs little, short enough that both sides' buffers stay in the cache.
//     python3 bench/compare.py --sweep --sizes 16,64,256
inline constexpr std::size_t TURNSIZE = 512 << 10;

// Writes into a regular file end on a multiple of WRITEALIGN, the rest kept
// for the next: ext4 takes whole pages in large folios, and a write that
// starts inside a page costs more.
//     python3 bench/compare.py --sweep --sizes 4,16,64 --dirs build/bench-sweep
inline constexpr std::size_t WRITEALIGN = 64 << 10;

// Held apart on CPUs of their own, the sides watch for the other's turn for
// up to SPINNS nanoseconds before they sleep: waking a sleeper takes longer
// than a write of a turn's output to tmpfs can wait.
//     python3 bench/compare.py --sweep --sizes 16,64,256
inline constexpr long SPINNS = 500000;

// An output of at least PREALLOCFROM expected bytes on a disk file system
// is preallocated: the writes then skip allocating blocks page by page.
//     python3 bench/compare.py --sweep --sizes 1,4,16 --dirs build/bench-sweep
inline constexpr std::uint64_t PREALLOCFROM = 256 << 10;

// Pipes the run reads or writes grow to PIPESIZE: a 64 KiB pipe wakes its
// two ends so often that the switching outweighs the work.
//     python3 bench/compare.py --size 128 --corpus prose
inline constexpr int PIPESIZE = 1 << 20;

} // namespace kshift

// The driver's tunables, none of which changes the output: each with why,
// and the benchmark that sets it, run against OTHER, a build of this tree
// with that value changed (bench/README.md has the figures).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kshift {

// File to file on two CPUs, inputs this large take turns with a thread: below, it costs more
// time, or, on a disk file system, where the writes cost less, 1.4 MiB more memory for nothing.
//     python3 bench/compare.py --sweep --sizes 3,4,6,8,12 --nothread build-nothread/kshift
inline constexpr std::uint64_t THREADFROMMEMORY = 6 << 20; // tmpfs, ramfs
inline constexpr std::uint64_t THREADFROM = 12 << 20;      // any other file system

// The output a turn makes before it writes: long enough that handing over costs little.
//     python3 bench/compare.py --sweep --sizes 16,64,256 --against OTHER
inline constexpr std::size_t TURNSIZE = 384 << 10;

// Writes into a regular file end on a multiple of this: ext4 takes whole pages faster.
//     python3 bench/compare.py --sweep --sizes 4,64 --against OTHER
inline constexpr std::size_t WRITEALIGN = 64 << 10;

// Sides on CPUs of their own watch this long for their turn before they sleep: waking is slower.
//     python3 bench/compare.py --sweep --sizes 64,256 --against OTHER
inline constexpr long SPINNS = 500000;

// Outputs expected this large are preallocated on a disk file system: no allocation page by page.
//     python3 bench/compare.py --sweep --sizes 1,4,64 --dirs build/bench-sweep --against OTHER
inline constexpr std::uint64_t PREALLOCFROM = 256 << 10;

// Regular files up to SMALLFILE are read SMALLBLOCK at a time: fewer fresh pages, less memory.
//     python3 bench/compare.py --sweep --sizes 1,2,3 --against OTHER
inline constexpr std::uint64_t SMALLFILE = 2 << 20;
inline constexpr std::size_t SMALLBLOCK = 32 << 10;

// Outputs expected smaller are reserved a little short, so that nothing is left to trim at the end.
//     python3 bench/compare.py --sweep --sizes 1,4,16 --dirs build/bench-sweep --against OTHER
inline constexpr std::uint64_t FITTEDBELOW = 16 << 20;

// Pipes grow to this: a 64 KiB pipe wakes its ends so often that switching outweighs the work.
//     python3 bench/compare.py --size 128 --corpus prose --against OTHER
inline constexpr int PIPESIZE = 1 << 20;

} // namespace kshift

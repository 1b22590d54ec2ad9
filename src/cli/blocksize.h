// How much of its input the driver reads at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kshift {

// A regular file of at most SMALLFILE bytes is read SMALLBLOCK bytes at a
// time, anything else LINESIZE bytes. A short run pays most for the fresh
// pages it touches (about 1.5 microseconds each on this machine, and
// more to give back at the exit): a block of 128 KiB touches 32 for
// itself and about 50 for what it converts to and what waits for a write
// boundary, one of 32 KiB about 30 in all. Read so, 1 MiB took 0.95 to
// 0.97 times as long file to file, 2 MiB 0.94 to 1.0; from 3 MiB on the
// reads and writes it adds made up for it (1.0, and 1.0 to 1.07 at 4 MiB).
inline constexpr std::uint64_t SMALLFILE = 2 << 20;
inline constexpr std::size_t SMALLBLOCK = 32 << 10;

// The block for a regular file of size bytes.
std::size_t blockfor(std::uint64_t size);

// The block for reading fd.
std::size_t blocksize(int fd);

} // namespace kshift

// The output side of the driver. Blocks are written as they come, unless
// the driver takes turns with a thread of its own: then one side writes
// while the other reads and converts (a buffered write to a file costs
// about as much as those two together), and output goes out in turns of
// several blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fskind.h"

namespace kshift {

// A regular file is written up to multiples of WRITEALIGN, the rest kept
// for the next write. A write that ends inside a page makes the next one
// start there, which ext4 pays for on every write; one that ends on a 64
// KiB boundary lets the page cache take the bytes in large folios: on ext4
// writes of 144 KiB took 1.09 times as long as writes of 128 KiB, and of 508
// KiB 1.03 times as long as of 512 KiB.
inline constexpr std::size_t WRITEALIGN = 64 << 10;

// A turn's output, and so its writes, is about a sixteenth of the output
// before it, from FIRSTTURN up to TURNSIZE. Short turns touch fewer fresh
// pages, which a short run pays most for, and long ones hand over less
// often: with turns of 512 KiB all through, the thread let start at the
// first block, 4 MiB took 1.07 to 1.12 times as long on ext4 as the
// driver alone, with 128 KiB ones 1.0, and with turns growing so 0.97 to
// 1.01; 8 MiB 0.92 to 0.94, 0.89 and 0.89 to 0.95. But at 64 MiB turns
// of 128 KiB took 1.17 to 1.28 times as long as of 512 KiB, and growing
// ones 0.89 to 1.01.
inline constexpr std::size_t FIRSTTURN = 128 << 10;
inline constexpr std::size_t TURNSIZE = 512 << 10;

// Output goes to fd from area, which holds a turn of output and then the
// most any block can make: TURNSIZE + OUTSIZE.
void setoutput(int fd, unsigned char* area);

// Sets the run's output up for the input in: whether a thread may take
// turns with the driver, and what to preallocate. Once, before the first
// block.
void planoutput(int in, bool decode);

// The thread is only considered once WRITERAFTER bytes of input have been
// converted without it, so a small file never pays for starting it, and
// only if enough input is left for the turns to repay the start (the
// thread, the fresh pages both sides' turns fill, the first turn in a cold
// cache) and the end (the exit frees the driver's pages and ends a second
// thread): on this machine about 0.4 ms in all.
// What the turns save is part of the writes, which cost the most on a
// file system in memory: there WRITERLEFTMEMORY must be left, elsewhere
// WRITERLEFT. On ext4, with the blocks preallocated, the writes cost less
// than reading and converting, and the turns repay later. Measured on
// prose against the driver alone, median of 21 to 41 alternating runs:
// on tmpfs 5.8 MB of input took 1.03 times as long, 6.3 MB 0.91 to 1.05,
// 7.3 MB 0.90 to 0.95 (once 1.07), 8.4 MB 0.87 to 0.90; on ext4 7.3 MB
// took 1.07 to 1.13, 8.5 MB 1.0, 9.7 MB 0.96 to 1.06, 12.6 MB 0.96 to
// 1.01 encoding and 0.88 to 0.95 decoding, 16.8 MB 0.84.
inline constexpr std::size_t WRITERAFTER = 512 << 10;
inline constexpr std::size_t WRITERLEFTMEMORY = 13 << 19;
inline constexpr std::size_t WRITERLEFT = 23 << 19;

// The least input that starts the thread, file to file with two CPUs, on
// any file system.
inline constexpr std::size_t WRITERFROM = WRITERAFTER + WRITERLEFT;

// Whether writing from in to out may go to a thread at all: only a file
// read into a file gains, as its reads never wait (a pipe or terminal gets
// its output block by block), and only with two CPUs to run on, or the
// two would only share one CPU.
bool writerpossible(int in, int out);

// Whether the thread is worth starting with left bytes of input still to
// come, WRITERAFTER bytes into the run, its output on a file system of
// that kind.
bool writerwanted(std::uint64_t left, fskind kind);

// Reads the driver's next block from fd, as readblock() does; with the
// thread, the end of the input, or a failure to read it (-1, errno set),
// may have come in the thread's turn. After a return of 0 or less no more
// of the input is read.
long nextblock(int fd, unsigned char* buf, std::size_t size);

// Where the next block goes.
unsigned char* outspace();

// Writes the n bytes just put at outspace(), or keeps them for the end of
// the turn. False when this or an earlier write failed.
bool putblock(std::size_t n);

// Writes everything put so far, waiting for the thread; false if any write
// failed. The process must not end before, or a block may be cut short.
bool drainwriter();

} // namespace kshift

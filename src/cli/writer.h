// The output side of the driver. Blocks are written as they come, unless
// the driver hands writing to a thread of its own: then writing overlaps
// reading and converting (a buffered write to a file costs about as much as
// those two together), and output goes out in segments of several blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kshift {

// Output goes to fd from area, which holds less than a page left over from
// the last write and then the most any block can make (OUTSIZE).
void setoutput(int fd, unsigned char* area);

// Sets the run's output up for the input in: whether a thread may take the
// writing over, and what to preallocate. Once, before the first block.
void planoutput(int in, bool decode);

// The thread is only considered once WRITERAFTER bytes of input have been
// converted without it, so a small file never pays for starting it, and
// only if WRITERLEFT bytes of input are left for the overlap to repay the
// start (about 0.1 ms for the thread and 0.1 ms for its ring), the
// hand-overs and the end, when the last segments are written while the
// driver waits. Measured on prose against a build without the thread, with
// the thread let start at 1 MiB whatever was left: runs with it took 1.04
// to 1.06 times as long at 4 MiB, 0.96 to 1.04 at 6, 0.89 to 1.0 at 8 and
// 0.84 to 0.86 at 12 MiB, on ext4 and tmpfs. With the bounds as they are,
// encoding 12 MiB took 0.89 of the time and decoding 9.7 MiB 0.89.
inline constexpr std::size_t WRITERAFTER = 2 << 20;
inline constexpr std::size_t WRITERLEFT = 6 << 20;

// The least input that starts the thread, file to file with two CPUs.
inline constexpr std::size_t WRITERFROM = WRITERAFTER + WRITERLEFT;

// Whether writing from in to out may go to a thread at all: only a file
// read into a file gains, as its reads never wait (a pipe or terminal gets
// its output block by block), and only with two CPUs to run on, or the
// thread would just take turns with the driver.
bool writerpossible(int in, int out);

// Whether the thread is worth starting with left bytes of input still to
// come, WRITERAFTER bytes into the run.
bool writerwanted(std::uint64_t left);

// Where the next block goes.
unsigned char* outspace();

// Writes the n bytes just put at outspace(), or queues them. A regular
// file is written in whole pages, the rest kept for the next write: a
// write that ends inside a page makes the next one start there, which ext4
// pays for on every write. False when this or an earlier write failed.
bool putblock(std::size_t n);

// Writes everything put so far, waiting for the thread; false if any write
// failed. The process must not end before, or a block may be cut short.
bool drainwriter();

} // namespace kshift

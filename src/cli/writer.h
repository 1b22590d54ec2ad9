// The output side of the driver. Blocks are written as they come, unless
// the driver hands writing to a thread of its own: then writing overlaps
// reading and converting (a buffered write to a file costs about as much as
// those two together), and output goes out in segments of several blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kshift {

// Output goes to fd from area, which holds 2 * size bytes.
void setoutput(int fd, unsigned char* area, std::size_t size);

// Sets the run's output up for the input in: whether a thread may take the
// writing over, and what to preallocate. Once, before the first block.
void planoutput(int in, bool decode);

// The thread is only considered once WRITERAFTER bytes of input have been
// converted without it, so a small file never pays for starting it, and
// only if WRITERLEFT bytes of input are left for the overlap to repay the
// start and the hand-overs. Measured on prose against a build without the
// thread, with the thread let start at 4 MiB whatever was left: runs with it
// took 1.11 (ext4) and 1.06 (tmpfs) times as long at 8 MiB, about as long at
// 12 and 14, 0.95 at 16 and 0.86 to 0.92 at 24 MiB. With the bound as it
// is, 15 pairs of runs each, encoding and decoding: 0.97 to 1.03 at 16 MiB,
// 0.93 to 1.06 at 24 and 0.89 to 0.90 at 48 MiB, on ext4 and tmpfs alike.
inline constexpr std::size_t WRITERAFTER = 4 << 20;
inline constexpr std::size_t WRITERLEFT = 12 << 20;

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

// Where the next block goes: room bytes, at most size, are free there.
unsigned char* outspace(std::size_t room);

// Writes the n bytes just put at outspace(), or queues them. A regular
// file is written in whole pages, the rest kept for the next write: a
// write that ends inside a page makes the next one start there, which ext4
// pays for on every write. False when this or an earlier write failed.
bool putblock(std::size_t n);

// Writes everything put so far, waiting for the thread; false if any write
// failed. The process must not end before, or a block may be cut short.
bool drainwriter();

} // namespace kshift

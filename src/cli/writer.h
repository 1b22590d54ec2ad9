// The output side of the driver. Blocks are written as they come, unless
// the driver hands writing to a thread of its own: then writing overlaps
// reading and converting (a buffered write to a file costs about as much as
// those two together), and output goes out in segments of several blocks.
#pragma once

#include <cstddef>

namespace kshift {

// Output goes to fd from area, which holds two segments of segsize bytes.
void setoutput(int fd, unsigned char* area, std::size_t segsize);

// Inputs from this size up are worth the thread, file to file. Below it,
// starting the thread (and waking a second CPU) and handing it segments
// cost more than the overlap saves. Measured on prose, encoding and
// decoding, a run with the thread took 1.2 to 1.6 times as long as one
// without from 1 to 4 MiB, 1.0 to 1.1 times at 8 and 12 MiB, as long at
// 16 MiB, and 0.8 to 0.9 times at 24 and 32 MiB. With other work keeping
// the CPUs awake it broke even nearer 8 MiB; in between little is at stake.
inline constexpr std::size_t WRITERFROM = 16 << 20;

// Whether writing from in to out goes to a thread: only a file read into a
// file gains, as its reads never wait (a pipe or terminal gets its output
// block by block), only from WRITERFROM bytes of input, and only with two
// CPUs to run on, or the thread would just take turns with the driver.
bool writerpays(int in, int out);

// Hands writing to a thread. False keeps it synchronous (no thread could
// be had), which costs speed and nothing else.
bool startwriter();

// Where the next block goes: room bytes, at most segsize, are free there.
unsigned char* outspace(std::size_t room);

// Writes the n bytes just put at outspace(), or queues them to the thread.
// False when this or an earlier write failed.
bool putblock(std::size_t n);

// Waits until everything put is written; false if any write failed. The
// process must not end before, or a block may be cut short.
bool drainwriter();

} // namespace kshift

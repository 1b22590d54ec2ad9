// The output side of the driver. Blocks are written as they come, unless
// the driver hands writing to a thread of its own: then writing overlaps
// reading and converting (a buffered write to a file costs about as much as
// those two together), and output goes out in segments of several blocks.
#pragma once

#include <cstddef>

namespace kshift {

// Output goes to fd from area, which holds two segments of segsize bytes.
void setoutput(int fd, unsigned char* area, std::size_t segsize);

// Hands writing to a thread. False keeps it synchronous (a single CPU, or
// no thread could be had), which costs speed and nothing else.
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

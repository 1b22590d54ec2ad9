// Memory for the writer thread's block and output, in ordinary pages. One
// 2 MiB huge page usually took 0.1 ms to set up where small pages took
// 0.8 ms (a fresh 4 KiB page costs this machine about 1.5 microseconds at
// its first touch), but up to 5 ms when the virtual machine's host had yet
// to back it: a run of 8 MiB then ended before the thread was ready, and
// the process's exit waited for the thread's touch to finish (4 to 5 ms
// more, in one run of six). The thread touches only the pages its first
// turns use, while the driver goes on alone.
#pragma once

#include <cstddef>

namespace kshift {

// The thread's memory: its block, a turn of output and the most one block
// can add.
inline constexpr std::size_t LANEBYTES = 2 << 20;

// size bytes of memory in small pages, aligned to a page; nullptr when there
// is none.
unsigned char* lanememory(std::size_t size);

// Gives back what lanememory(size) returned.
void freelanememory(unsigned char* memory, std::size_t size);

} // namespace kshift

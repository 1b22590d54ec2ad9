// Memory for the writer thread's block and output. On this machine every
// fresh 4 KiB page cost about 1.5 microseconds on its first touch (a
// virtual machine allocating, zeroing and charging it), so 2 MiB of small
// pages took about 0.8 ms to set up: as long as converting 3 MiB. One 2
// MiB huge page usually took 0.1 ms, but up to 5 ms when the host had yet
// to back it; the thread touches it while the driver goes on alone. At 16
// MiB on tmpfs the thread gained 1.22 (encoding) and 1.28 (decoding) with
// the huge page, 1.11 and 1.24 without.
#pragma once

#include <cstddef>

namespace kshift {

// A huge page's size: the thread's memory, and the alignment that lets the
// system back it with one.
inline constexpr std::size_t HUGEPAGE = 2 << 20;

// size bytes, aligned to HUGEPAGE and backed by huge pages where the system
// gives them (Linux, transparent huge pages "always" or "madvise"); ordinary
// memory elsewhere, and nullptr when there is none. Never freed: the
// thread may still be writing from it as the process exits.
unsigned char* lanememory(std::size_t size);

} // namespace kshift

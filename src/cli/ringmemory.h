// Memory for the writer thread's ring. On this machine every fresh 4 KiB
// page cost about 1.5 microseconds on its first touch (a virtual machine
// allocating, zeroing and charging it), so the 2.5 MiB ring of small pages
// took 0.8 to 1 ms to set up: as long as converting 4 MiB. One 2 MiB huge
// page took about 0.1 ms, though the system may first have to make room for
// it: once in eight runs that took 5.8 ms.
#pragma once

#include <cstddef>

namespace kshift {

// A huge page's size: the ring's size, and the alignment that lets the
// system back it with one.
inline constexpr std::size_t HUGEPAGE = 2 << 20;

// size bytes, aligned to HUGEPAGE and backed by huge pages where the system
// gives them (Linux, transparent huge pages "always" or "madvise"); ordinary
// memory elsewhere, and nullptr when there is none. Never freed: the
// thread may still be writing from it as the process exits.
unsigned char* ringmemory(std::size_t size);

} // namespace kshift

// How much of its input the driver reads at a time: SMALLBLOCK bytes from a
// regular file of at most SMALLFILE bytes, else LINESIZE.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tunables.h"

namespace kshift {

// The block for a regular file of size bytes.
std::size_t blockfor(std::uint64_t size);

// The block for reading fd.
std::size_t blocksize(int fd);

} // namespace kshift

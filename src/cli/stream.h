// Whole-block reads and writes on the driver's descriptors.
#pragma once

#include <cstddef>

namespace kshift {

// Reads up to size bytes; returns the count, 0 at the end, -1 on an error.
// A non-blocking fd is waited for, as if it blocked.
long readblock(int fd, unsigned char* buf, std::size_t size);

// Writes all of buf; false on an error. A non-blocking fd is waited for.
bool writeblock(int fd, const unsigned char* buf, std::size_t size);

// True when fd is a regular file.
bool isregular(int fd);

// Grows the pipe fd reads or writes, if it is one, to a megabyte: a 64 KiB
// pipe wakes its two ends so often that the switching outweighs the work.
// Never shrinks a pipe; a refusal is no error, the pipe just stays as it is.
void widenpipe(int fd);

} // namespace kshift

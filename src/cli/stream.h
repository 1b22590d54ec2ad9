// Whole-block reads and writes on the driver's descriptors.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace kshift {

// Reads up to size bytes; returns the count, 0 at the end, -1 on an error.
// A non-blocking fd is waited for, as if it blocked.
long readblock(int fd, unsigned char* buf, std::size_t size);

// Writes all of buf; false on an error. A non-blocking fd is waited for.
bool writeblock(int fd, const unsigned char* buf, std::size_t size);

// Writes the strings one after another, as writeblock does, gathered so
// that a text of common length goes out in a single write.
bool writetexts(int fd, std::initializer_list<const char*> texts);

// True when fd is a regular file.
bool isregular(int fd);

} // namespace kshift

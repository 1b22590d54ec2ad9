// The texts the driver prints on request. Each is written whole, waiting
// like every other write for a descriptor that is not ready, and ends the
// run.
#pragma once

namespace kshift {

// Writes the usage text, with p as the program name, to fd and ends the
// process with status. A failed write to standard output is reported;
// standard error has no one to tell.
[[noreturn]] void usage(int fd, const char* p, int status);

// Writes the name, version and licence line to standard output and ends
// the process with status 0, or reports the failed write.
[[noreturn]] void version();

// --help and --version count as whole arguments where an option may stand;
// anything else, null included, returns.
void wordoption(const char* word, const char* p);

} // namespace kshift

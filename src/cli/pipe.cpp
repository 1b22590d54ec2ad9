#include "pipe.h"

#include <fcntl.h>

#include "tunables.h"

namespace kshift {

#if defined(KSHIFT_HAVE_PIPE_SZ)
void widenpipe(int fd) {
    int size = fcntl(fd, F_GETPIPE_SZ);
    if (size > 0 && size < PIPESIZE) fcntl(fd, F_SETPIPE_SZ, PIPESIZE);
}
#else
// A system that cannot size its pipes still converts through them, at the
// cost of more wake-ups.
void widenpipe(int) {}
#endif

} // namespace kshift

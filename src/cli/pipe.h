// Pipe capacity, where the system lets a process set it.
#pragma once

namespace kshift {

// Whether this build can grow a pipe (Linux's F_SETPIPE_SZ). Without it
// widenpipe leaves every pipe as it is.
#if defined(KSHIFT_HAVE_PIPE_SZ)
inline constexpr bool pipeswiden = true;
#else
inline constexpr bool pipeswiden = false;
#endif

// Grows the pipe fd reads or writes, if it is one, to PIPESIZE. Never shrinks a pipe; a refusal is
// no error, the pipe just stays as it is.
void widenpipe(int fd);

} // namespace kshift

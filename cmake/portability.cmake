# Facilities beyond POSIX that the driver and the codec use where the system
# offers them. Each has a portable path that keeps the behaviour;
# KSHIFT_POSIX_ONLY takes the portable paths everywhere, so they are built
# and tested on Linux too.
# The driver's results reach the code as compile definitions of kshiftcli,
# which the tests link as well, so they expect what this build does; the
# codec's are its own.
include(CheckCXXSourceCompiles)
include(CheckCXXSymbolExists)

option(KSHIFT_POSIX_ONLY "Build only the POSIX paths, without the Linux facilities" OFF)

set(KSHIFT_PLATFORM_DEFINITIONS "")

if(NOT KSHIFT_POSIX_ONLY)
  # Linux: a pipe grows past its default size. Elsewhere it stays as it is.
  check_cxx_source_compiles([[
    #include <fcntl.h>
    int main() { return fcntl(0, F_SETPIPE_SZ, fcntl(0, F_GETPIPE_SZ)); }
  ]] KSHIFT_HAVE_PIPE_SZ)
  # Linux, FreeBSD 13.1 on: the CPUs this process may run on. Elsewhere the
  # CPUs online, which a narrowed affinity does not lower.
  check_cxx_source_compiles([[
    #include <sched.h>
    int main() {
        cpu_set_t cpus;
        return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 2;
    }
  ]] KSHIFT_HAVE_SCHED_GETAFFINITY)
  # Linux with glibc or musl: a thread held on a CPU chosen for it, and the
  # CPU a thread runs on. Elsewhere the threads run where the system puts
  # them.
  check_cxx_source_compiles([[
    #include <pthread.h>
    #include <sched.h>
    int main() {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        return pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) + sched_getcpu();
    }
  ]] KSHIFT_HAVE_THREAD_AFFINITY)
  # Linux: the kind of file system a file is on, and its free space.
  # Elsewhere the file system is unknown and nothing is preallocated.
  check_cxx_source_compiles([[
    #include <sys/vfs.h>
    int main() {
        struct statfs s;
        return fstatfs(0, &s) == 0 && s.f_type == 0xEF53 && s.f_bavail > 0 && s.f_bsize > 0;
    }
  ]] KSHIFT_HAVE_FSTATFS)
  # Linux: blocks reserved past the end of a file without changing its size.
  check_cxx_source_compiles([[
    #include <fcntl.h>
    int main() {
        return fallocate(1, FALLOC_FL_KEEP_SIZE, 0, 1) == 0 &&
               fallocate(1, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 1) == 0;
    }
  ]] KSHIFT_HAVE_FALLOCATE)
  # Linux: a file made without a name, named once the input has delivered
  # something. Elsewhere a new output is made by name at once.
  check_cxx_source_compiles([[
    #include <fcntl.h>
    #include <unistd.h>
    int main() {
        int f = open(".", O_WRONLY | O_TMPFILE, 0666);
        return linkat(f, "", AT_FDCWD, "x", AT_EMPTY_PATH) +
               linkat(AT_FDCWD, "a", AT_FDCWD, "x", AT_SYMLINK_FOLLOW) + dup3(f, 9, O_CLOEXEC);
    }
  ]] KSHIFT_HAVE_TMPFILE)
  foreach(have KSHIFT_HAVE_TMPFILE KSHIFT_HAVE_PIPE_SZ KSHIFT_HAVE_SCHED_GETAFFINITY KSHIFT_HAVE_THREAD_AFFINITY
          KSHIFT_HAVE_FSTATFS KSHIFT_HAVE_FALLOCATE)
    if(${have})
      list(APPEND KSHIFT_PLATFORM_DEFINITIONS ${have})
    endif()
  endforeach()
endif()

# Not POSIX, but every Linux, BSD and macOS has it. Without it the driver
# counts one CPU and never starts its writer thread.
check_cxx_symbol_exists(_SC_NPROCESSORS_ONLN unistd.h KSHIFT_HAVE_NPROCESSORS_ONLN)
if(KSHIFT_HAVE_NPROCESSORS_ONLN)
  list(APPEND KSHIFT_PLATFORM_DEFINITIONS KSHIFT_HAVE_NPROCESSORS_ONLN)
endif()

# The codec's own: memrchr (glibc, musl, the BSDs) finds where a line begins
# in one call; without it the encoder walks back byte by byte.
set(KSHIFT_CODEC_DEFINITIONS "")
if(NOT KSHIFT_POSIX_ONLY)
  # A call, not the symbol's address: C++ declares it overloaded for const.
  check_cxx_source_compiles([[
    #include <string.h>
    int main(int argc, char** argv) { return memrchr(argv[0], '/', 1) != nullptr && argc > 1; }
  ]] KSHIFT_HAVE_MEMRCHR)
  # glibc 2.33 on, x86: the CPU features the C library found at its start,
  # so the codec need not ask the CPU again. Elsewhere it asks with cpuid.
  check_cxx_source_compiles([[
    #include <sys/platform/x86.h>
    int main() { return CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(SSSE3); }
  ]] KSHIFT_HAVE_X86_PLATFORM)
  foreach(have KSHIFT_HAVE_MEMRCHR KSHIFT_HAVE_X86_PLATFORM)
    if(${have})
      list(APPEND KSHIFT_CODEC_DEFINITIONS ${have})
    endif()
  endforeach()
endif()

set(facilities ${KSHIFT_PLATFORM_DEFINITIONS} ${KSHIFT_CODEC_DEFINITIONS})
message(STATUS "kshift platform facilities: ${facilities}")

// Preloaded into kshift by the fault tests, to make one moment of a run go
// wrong in a way that strace, counting the calls of every thread alike and
// unable to act for another process, cannot:
// - KSHIFT_FAILREAD=N: read(2) fails with EIO from the Nth read of any
//   thread but the first, so that the failure comes in the writer thread's
//   turn; each read of the first thread takes a millisecond longer, so
//   that on a busy machine too the writer thread is ready long before the
//   first thread could finish alone.
// - KSHIFT_FAILWRITE=N: write(2) fails with ENOSPC from the Nth write of any
//   thread but the first.
// - KSHIFT_FAILSIDE=driver: both count the first thread's calls instead,
//   and its reads take no longer.
// - KSHIFT_RENAMEFROM=FILE: right before any unlink(2), FILE is renamed onto
//   the name to be removed, as another process may do at any moment.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

thread_local int reads;
thread_local int writes;

// Whether the calls of this thread are the ones to fail.
bool failing() {
    const char* side = std::getenv("KSHIFT_FAILSIDE");
    bool driver = side != nullptr && side[0] == 'd';
    return (gettid() == getpid()) == driver;
}

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void renameonto(const char* path) {
    const char* from = std::getenv("KSHIFT_RENAMEFROM");
    if (from != nullptr) std::rename(from, path);
}

} // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    const char* fail = std::getenv("KSHIFT_FAILREAD");
    if (fail != nullptr && !failing() && gettid() == getpid()) {
        timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    } else if (fail != nullptr && failing() && ++reads >= std::atoi(fail)) {
        errno = EIO;
        return -1;
    }
    return next(fd, buf, n);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    const char* fail = std::getenv("KSHIFT_FAILWRITE");
    if (fail != nullptr && failing() && ++writes >= std::atoi(fail)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buf, n);
}

extern "C" int unlink(const char* path) {
    static auto next = real<int (*)(const char*)>("unlink");
    renameonto(path);
    return next(path);
}

extern "C" int unlinkat(int dir, const char* path, int flags) {
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    if (dir == AT_FDCWD) renameonto(path);
    return next(dir, path, flags);
}

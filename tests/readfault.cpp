// Preloaded into kshift by a fault test: read(2) fails with EIO from the
// Nth read of any thread but the first (KSHIFT_FAILREAD=N), so that the
// failure comes in the writer thread's turn, which strace, counting the
// calls of each thread alike, cannot single out. Each read of the first
// thread takes a millisecond longer, so that on a busy machine too the
// writer thread is ready long before the first thread could finish alone.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

thread_local int reads;

} // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    static auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    const char* fail = std::getenv("KSHIFT_FAILREAD");
    if (fail != nullptr && gettid() == getpid()) {
        timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    } else if (fail != nullptr && ++reads >= std::atoi(fail)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, n);
}

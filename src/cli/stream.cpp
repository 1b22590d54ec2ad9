#include "stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kshift {

// A descriptor left non-blocking by the parent says "not now", not "never":
// wait until it is ready. False when it will never be, or the wait failed.
static bool mustwait(int fd, short events) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p = {fd, events, 0};
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

long readblock(int fd, unsigned char* buf, std::size_t size) {
    for (;;) {
        ssize_t r = read(fd, buf, size);
        if (r >= 0 || !mustwait(fd, POLLIN)) return static_cast<long>(r);
    }
}

bool writeblock(int fd, const unsigned char* buf, std::size_t size) {
    while (size > 0) {
        ssize_t w = write(fd, buf, size);
        if (w < 0) {
            if (mustwait(fd, POLLOUT)) continue;
            return false;
        }
        // Nothing written and no error: trying again could go on forever.
        if (w == 0) return false;
        buf += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

bool writetexts(int fd, std::initializer_list<const char*> texts) {
    unsigned char buf[1024];
    std::size_t n = 0;
    for (const char* t : texts) {
        for (std::size_t left = std::strlen(t); left > 0;) {
            if (n == sizeof buf) {
                if (!writeblock(fd, buf, n)) return false;
                n = 0;
            }
            std::size_t k = std::min(left, sizeof buf - n);
            std::memcpy(buf + n, t, k);
            n += k;
            t += k;
            left -= k;
        }
    }
    return n == 0 || writeblock(fd, buf, n);
}

bool isregular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace kshift

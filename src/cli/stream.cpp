#include "stream.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kshift {

long readblock(int fd, unsigned char* buf, std::size_t size) {
    for (;;) {
        ssize_t r = read(fd, buf, size);
        if (r >= 0 || errno != EINTR) return static_cast<long>(r);
    }
}

bool writeblock(int fd, const unsigned char* buf, std::size_t size) {
    while (size > 0) {
        ssize_t w = write(fd, buf, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buf += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

bool isregular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace kshift

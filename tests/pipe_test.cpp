// widenpipe grows a small pipe where the build can size pipes, and leaves a
// bigger one and anything else alone; without that facility every pipe stays
// as it is. The sizes are read with Linux's F_GETPIPE_SZ, which the tests
// may use even when the build under test does not.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "pipe.h"

namespace {

struct pipefds {
    int fd[2] = {-1, -1};
    pipefds() { EXPECT_EQ(pipe(fd), 0); }
    ~pipefds() {
        close(fd[0]);
        close(fd[1]);
    }
};

#if defined(F_GETPIPE_SZ)
TEST(WidenPipe, GrowsASmallPipeFromEitherEnd) {
    for (int end : {0, 1}) {
        pipefds p;
        int small = fcntl(p.fd[0], F_SETPIPE_SZ, 4096);
        ASSERT_GT(small, 0);
        kshift::widenpipe(p.fd[end]);
        EXPECT_EQ(fcntl(p.fd[0], F_GETPIPE_SZ), kshift::pipeswiden ? 1 << 20 : small)
            << "end " << end;
    }
}

TEST(WidenPipe, NeverShrinksABiggerPipe) {
    pipefds p;
    if (fcntl(p.fd[0], F_SETPIPE_SZ, 4 << 20) < 0) {
        const char* why = std::strerror(errno);
        GTEST_SKIP() << "cannot make a 4 MiB pipe to start from (" << why
                     << "): above fs.pipe-max-size only a process with CAP_SYS_RESOURCE may";
    }
    kshift::widenpipe(p.fd[1]);
    EXPECT_EQ(fcntl(p.fd[0], F_GETPIPE_SZ), 4 << 20);
}
#endif

TEST(WidenPipe, LeavesOtherDescriptorsAlone) {
    int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    kshift::widenpipe(fd);
    kshift::widenpipe(-1);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);
}

} // namespace

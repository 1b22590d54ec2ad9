// The block the driver reads: small only for a small regular file, whose
// run pays most for fresh pages; a pipe, or a file that may go on long
// enough for the writer thread, is read in whole lines of LINESIZE.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "blocksize.h"
#include "runbinary.h"
#include "sizes.h"
#include "tunables.h"

namespace {

TEST(BlockFor, SmallOnlyUpToSmallFile) {
    struct {
        std::uint64_t size;
        std::size_t block;
    } cases[] = {
        {0, kshift::SMALLBLOCK},
        {kshift::SMALLFILE, kshift::SMALLBLOCK},
        {kshift::SMALLFILE + 1, kshift::LINESIZE},
        {kshift::THREADFROM, kshift::LINESIZE},
    };
    for (const auto& c : cases) EXPECT_EQ(kshift::blockfor(c.size), c.block) << c.size;
}

TEST(BlockSize, ByWhatTheDescriptorIs) {
    const std::string dir = kshifttest::scratchdir();
    const std::string small = dir + "/small", large = dir + "/large";
    int fd = open(small.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x\n", 2), 2);
    close(fd);
    fd = open(large.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kshift::SMALLFILE) + 1), 0);
    close(fd);
    int s = open(small.c_str(), O_RDONLY), l = open(large.c_str(), O_RDONLY);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    struct {
        const char* name;
        int fd;
        std::size_t block;
    } cases[] = {
        {"a small file", s, kshift::SMALLBLOCK},
        {"a large file", l, kshift::LINESIZE},
        {"a pipe", p[0], kshift::LINESIZE},
        {"closed", -1, kshift::LINESIZE},
    };
    for (const auto& c : cases) EXPECT_EQ(kshift::blocksize(c.fd), c.block) << c.name;
    for (int f : {s, l, p[0], p[1]}) close(f);
    std::filesystem::remove_all(dir);
}

} // namespace

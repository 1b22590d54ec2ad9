// Which runs hand writing to a thread: a regular file read into a regular
// file, from WRITERFROM bytes of input, with two CPUs. A pipe or a device
// on either side keeps the output going out block by block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cpus.h"
#include "runbinary.h"
#include "writer.h"

namespace {

TEST(WriterPays, OnlyFileToFileFromItsSizeUp) {
    const std::string dir = kshifttest::scratchdir();
    // Sparse files: the size is what counts, not what was written.
    auto file = [&](const char* name, off_t size) {
        int fd = open((dir + "/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        return fd;
    };
    const off_t from = static_cast<off_t>(kshift::WRITERFROM);
    int large = file("large", from);
    int small = file("small", from - 1);
    int empty = file("out", 0);
    int null = open("/dev/null", O_WRONLY);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const bool cpus = kshift::cpucount() >= 2;
    struct {
        const char* name;
        int in, out;
        bool pays;
    } cases[] = {
        {"large file into a file", large, empty, cpus},
        {"one byte short", small, empty, false},
        {"into a device", large, null, false},
        {"into a pipe", large, p[1], false},
        {"from a pipe", p[0], empty, false},
        {"closed input", -1, empty, false},
    };
    for (const auto& c : cases) EXPECT_EQ(kshift::writerpays(c.in, c.out), c.pays) << c.name;
    for (int fd : {large, small, empty, null, p[0], p[1]}) close(fd);
    std::filesystem::remove_all(dir);
}

} // namespace

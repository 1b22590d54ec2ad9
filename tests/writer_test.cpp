// Which runs may hand writing to a thread (a regular file read into a
// regular file, with two CPUs; a pipe or a device on either side keeps the
// output going out block by block), and how much input must be left, once
// WRITERAFTER bytes are converted, for the thread to start on each kind of
// file system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cpus.h"
#include "runbinary.h"
#include "writer.h"

namespace {

TEST(WriterPossible, OnlyFileToFile) {
    const std::string dir = kshifttest::scratchdir();
    auto file = [&](const char* name) {
        int fd = open((dir + "/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
        EXPECT_GE(fd, 0);
        return fd;
    };
    int in = file("in");
    int out = file("out");
    int null = open("/dev/null", O_WRONLY);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const bool cpus = kshift::cpucount() >= 2;
    struct {
        const char* name;
        int in, out;
        bool possible;
    } cases[] = {
        {"a file into a file", in, out, cpus}, {"into a device", in, null, false},
        {"into a pipe", in, p[1], false},      {"from a pipe", p[0], out, false},
        {"closed input", -1, out, false},      {"closed output", in, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kshift::writerpossible(c.in, c.out), c.possible) << c.name;
    for (int fd : {in, out, null, p[0], p[1]}) close(fd);
    std::filesystem::remove_all(dir);
}

TEST(WriterWanted, OnlyWithEnoughInputLeft) {
    using kshift::fskind;
    const std::uint64_t memory = kshift::WRITERLEFTMEMORY, left = kshift::WRITERLEFT;
    struct {
        fskind kind;
        std::uint64_t left;
        bool wanted;
    } cases[] = {
        {fskind::memory, memory, true},
        {fskind::memory, memory - 1, false},
        {fskind::disk, left, true},
        {fskind::disk, left - 1, false},
        // Where the writes cost less, the turns take longer to repay.
        {fskind::disk, memory, false},
        {fskind::unknown, left - 1, false},
        {fskind::unknown, left, true},
        {fskind::memory, std::uint64_t{1} << 40, true},
        {fskind::disk, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kshift::writerwanted(c.left, c.kind), c.wanted)
            << c.left << " bytes left, kind " << static_cast<int>(c.kind);
}

} // namespace

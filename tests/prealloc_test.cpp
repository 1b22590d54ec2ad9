// Preallocation of the output: where it is made, that it covers what the
// codec makes of Korean text, and that whatever the run did not write is
// given back (a run that fails gives back too: see the fault tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "codecrun.h"
#include "fskind.h"
#include "prealloc.h"
#include "runbinary.h"

namespace {

using kshift::fsinfo;
using kshift::fskind;

TEST(PreallocPays, OnlyOnADiskWithRoomToSpare) {
    const std::uint64_t mib = 1 << 20, gib = 1 << 30;
    struct {
        const char* name;
        fsinfo fs;
        std::uint64_t expected;
        bool pays;
    } cases[] = {
        {"disk", {fskind::disk, 100 * gib}, 64 * mib, true},
        {"tmpfs", {fskind::memory, 100 * gib}, 64 * mib, false},
        {"unknown", {fskind::unknown, 100 * gib}, 64 * mib, false},
        {"a small file", {fskind::disk, 100 * gib}, kshift::PREALLOCFROM - 1, false},
        {"just large enough", {fskind::disk, 100 * gib}, kshift::PREALLOCFROM, true},
        {"half the free space", {fskind::disk, 128 * mib}, 64 * mib, true},
        {"more than half", {fskind::disk, 128 * mib}, 64 * mib + 1, false},
        {"free space unknown", {fskind::disk, 0}, 64 * mib, false},
    };
    for (const auto& c : cases) EXPECT_EQ(kshift::preallocpays(c.fs, c.expected), c.pays) << c.name;
}

// Korean text as prose has it, and as dense as it comes: the expected size
// must hold the whole output of either, or its end is not preallocated.
TEST(ExpectedSize, HoldsWhatTheCodecMakes) {
    std::string prose, dense;
    while (prose.size() < 1 << 20)
        prose +=
            "The \xC7\xD1\xB1\xB9\xBE\xEE text, \xB0\xA1\xB3\xAA\xB4\xD9 and more ascii words.\n";
    while (dense.size() < 1 << 20) dense += "\xC7\xD1\xB1\xB9\xBE\xEE \xB0\xA1\xB3\xAA\n";
    for (const std::string* text : {&prose, &dense}) {
        const std::string iso = kshifttest::encode(*text);
        EXPECT_LE(iso.size(), kshift::expectedsize(text->size(), false));
        EXPECT_LE(kshifttest::decode(iso).size(), kshift::expectedsize(iso.size(), true));
    }
}

// What a run reserves once it has seen some of its output: never more than
// expected, never less than the input when encoding, all of it for a large
// output or before anything is known, and otherwise a little short of what
// the output so far foretells, so that a run that goes on as it began
// leaves nothing to trim.
TEST(ReserveSize, ShortOfTheRateSoFarForSmallOutputs) {
    const std::uint64_t mib = 1 << 20;
    struct {
        const char* name;
        std::uint64_t insize, readin, made;
        bool decode;
        std::uint64_t least, most; // the reservation, inclusive
    } cases[] = {
        {"prose, encoding", 3 * mib, 128 << 10, 150 << 10, false, 3 * mib, 3 * mib * 150 / 128},
        {"prose, decoding", 3 * mib, 128 << 10, 110 << 10, true, 3 * mib * 105 / 128,
         3 * mib * 110 / 128},
        // The encoder may still hold back most of what it read.
        {"encoding, the output held back", 3 * mib, 1 * mib, 64 << 10, false, 3 * mib, 3 * mib},
        {"a rate above the bound", 3 * mib, 64 << 10, 640 << 10, false, 9 * mib / 2, 9 * mib / 2},
        {"nothing read yet", 3 * mib, 0, 64 << 10, true, 3 * mib, 3 * mib},
        {"a large output", 12 * mib, 128 << 10, 150 << 10, false, 18 * mib, 18 * mib},
        {"as large when decoding", kshift::FITTEDBELOW, 128 << 10, 110 << 10, true,
         kshift::FITTEDBELOW, kshift::FITTEDBELOW},
    };
    for (const auto& c : cases) {
        std::uint64_t expected = kshift::expectedsize(c.insize, c.decode);
        std::uint64_t r = kshift::reservesize(expected, c.insize, c.readin, c.made, c.decode);
        EXPECT_GE(r, c.least) << c.name;
        EXPECT_LE(r, c.most) << c.name;
        if (c.least < c.most) {
            EXPECT_LT(r, c.most) << c.name << ": short of the rate so far";
        }
    }
}

// A whole run into a file on disk ends with exactly its output and no
// blocks past it, whether its reservation fell short of the output (prose,
// all alike) or went past it (dense Korean first, plain text after).
TEST(Reservation, WholeRunsKeepNothingPastTheEnd) {
    const std::string dir = kshifttest::diskscratchdir();
    std::string prose, densefirst;
    while (prose.size() < (3 << 20))
        prose += "The \xC7\xD1\xB1\xB9\xBE\xEE text, \xB0\xA1\xB3\xAA and more ascii words.\n";
    while (densefirst.size() < (256 << 10)) densefirst += "\xC7\xD1\xB1\xB9 \xB0\xA1\n";
    while (densefirst.size() < (3 << 20)) densefirst += "plain ascii text only\n";
    const std::string proseiso = kshifttest::encode(prose);
    struct {
        const char* name;
        const std::string& input;
        bool decode;
    } cases[] = {
        {"prose, encoding", prose, false},
        {"prose, decoding", proseiso, true},
        {"dense first, encoding", densefirst, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kshifttest::writefile(dir + "/in", c.input);
        std::filesystem::remove(dir + "/out");
        std::vector<std::string> args = {"in", "out"};
        if (c.decode) args.insert(args.begin(), "-u");
        kshifttest::runresult r = kshifttest::runkshift(args, "", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const std::string want =
            c.decode ? kshifttest::decode(c.input) : kshifttest::encode(c.input);
        EXPECT_TRUE(kshifttest::readfile(dir + "/out") == want);
        EXPECT_TRUE(kshifttest::noblockspastend(dir + "/out"));
    }
    std::filesystem::remove_all(dir);
}

constexpr std::uint64_t want = 16 << 20; // preallocated
constexpr std::size_t written = 100000;

class Preallocate : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = kshifttest::diskscratchdir();
        if (!kshift::preallocates) GTEST_SKIP() << "this build does not preallocate";
        int fd = open(dir.c_str(), O_RDONLY);
        fsinfo fs = kshift::fsof(fd);
        close(fd);
        if (!kshift::preallocpays(fs, want))
            GTEST_SKIP() << dir << " is not on a disk file system with room to spare";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// In a child: opens path as the driver opens its output, reserves, writes,
// gives back unless killed first, and closes it as the driver does.
void writeandend(const std::string& path, int flags, bool killed) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | flags, 0666);
    if (fd < 0) _exit(3);
    kshift::reservation reserved;
    reserved.make(fd, want, want);
    std::string bytes(written, 'x');
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(4);
    if (killed) raise(SIGKILL);
    if (!reserved.giveback()) _exit(5);
    close(fd);
    _exit(0);
}

TEST_F(Preallocate, GivenBackButByAKilledRun) {
    struct {
        const char* name;
        std::string before; // the file's bytes before the run
        int flags;
        bool killed;
        bool reserved; // blocks past the end remain
    } cases[] = {
        {"a run that gives back", "", 0, false, false},
        {"a killed run keeps them", "", 0, true, true},
        {"a file with bytes in it is left as it is", "old", 0, true, false},
        {"so is a file opened for appending", "", O_APPEND, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/out";
        kshifttest::writefile(path, c.before);
        std::fflush(nullptr); // or the child's exit writes out the parent's buffers again
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) writeandend(path, c.flags, c.killed);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (c.killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), std::max(c.before.size(), written))
            << "the file holds exactly the bytes written";
        EXPECT_EQ(kshifttest::noblockspastend(path), !c.reserved);
    }
}

} // namespace

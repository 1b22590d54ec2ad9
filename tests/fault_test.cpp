// The built binary against a failing world: full and closed outputs, early
// readers, unreadable inputs, endless input, and errors injected into single
// system calls halfway through a run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "blocksize.h"
#include "codec.h"
#include "codecrun.h"
#include "cpus.h"
#include "outfile.h"
#include "prealloc.h"
#include "runbinary.h"
#include "sizes.h"
#include "tunables.h"

namespace {

using namespace kshifttest;

class FaultTest : public ::testing::Test {
  protected:
    // On a disk file system, where the output of a file-to-file run is
    // preallocated: its failures must give the blocks back.
    void SetUp() override { dir = diskscratchdir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    shellresult run(const std::string& script, int seconds = 60) {
        return shell(script, dir, seconds);
    }
    std::string dir;
};

// Korean text in the 8-bit form, lines of both kinds.
std::string koreantext(std::size_t size) {
    const std::string lines = "plain ascii line\n"
                              "\xC7\xD1\xB1\xB9\xBE\xEE text \xB0\xA1\xB3\xAA\n";
    std::string s;
    while (s.size() < size) s += lines;
    s.resize(size);
    return s;
}

constexpr int FAILED = 255; // exit(-1)

TEST_F(FaultTest, WriteErrorStopsTheRunAtOnce) {
    // Endless input: a run that went on past its first failed write would
    // never end, and the time limit would catch it.
    struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"\"$KSHIFT\" /dev/zero >/dev/full", "File (standard output) write error !\n"},
        {"\"$KSHIFT\" -u /dev/zero >/dev/full", "File (standard output) write error !\n"},
        {"\"$KSHIFT\" /dev/zero /dev/full", "File /dev/full write error !\n"},
        {"\"$KSHIFT\" -u /dev/zero /dev/full", "File /dev/full write error !\n"},
        {"\"$KSHIFT\" </dev/urandom >/dev/full", "File (standard output) write error !\n"},
        // Output held back until the end of the input fails there.
        {"printf abc | \"$KSHIFT\" >/dev/full", "File (standard output) write error !\n"},
        {"printf 'ab\\n' | \"$KSHIFT\" >&-", "File (standard output) write error !\n"},
        {"printf 'a\\0b' | \"$KSHIFT\" -u >&-", "File (standard output) write error !\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        shellresult r = run(c.script, 30);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(FaultTest, ClosedOutputWithNothingToWriteIsNoFailure) {
    for (const char* script : {": | \"$KSHIFT\" >&-", ": | \"$KSHIFT\" -u >&-"}) {
        SCOPED_TRACE(script);
        shellresult r = run(script);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(FaultTest, EarlyReaderEndsTheRunQuietly) {
    struct {
        const char* before; // some parents start their children with SIGPIPE ignored
        const char* option;
    } cases[] = {{"", ""}, {"", "-u"}, {"trap '' PIPE; ", ""}, {"trap '' PIPE; ", "-u"}};
    for (const auto& c : cases) {
        std::string script = std::string(c.before) + "{ \"$KSHIFT\" " + c.option +
                             " /dev/zero; echo $? >status; } | head -c 100 | wc -c";
        SCOPED_TRACE(script);
        shellresult r = run(script, 30);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(std::stoi(r.out), 100);
        EXPECT_EQ(r.err, "") << "a closed pipe is no failure to report";
        EXPECT_EQ(readfile(dir + "/status"), std::to_string(128 + SIGPIPE) + "\n");
    }
}

TEST_F(FaultTest, DirectoryAsInputIsAReadError) {
    std::filesystem::create_directory(dir + "/sub");
    struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"\"$KSHIFT\" sub", "File sub read error !\n"},
        {"\"$KSHIFT\" -u sub", "File sub read error !\n"},
        {"\"$KSHIFT\" sub out", "File sub read error !\n"},
        {"\"$KSHIFT\" <sub", "File (standard input) read error !\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        shellresult r = run(c.script);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

// A symbolic link as the output of an input that fails at once: the link
// is not the run's to remove, and the file it leads to keeps its content.
TEST_F(FaultTest, InputFailingAtOnceLeavesALinkedOutput) {
    std::filesystem::create_directory(dir + "/sub");
    writefile(dir + "/target", "keep\n");
    std::filesystem::create_symlink("target", dir + "/link");
    std::filesystem::create_symlink("gone", dir + "/dangling");
    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        shellresult r = run(std::string("\"$KSHIFT\" sub ") + name);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, "File sub read error !\n");
        EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + name));
    }
    EXPECT_EQ(readfile(dir + "/target"), "keep\n");
}

// Another process may rename a file of its own onto the output's name at
// any moment of a run whose input fails before its first byte; the run
// must leave that file as it is. The preload moves it there at the worst
// moment for a run that removes what it made: on its way to unlink, after
// any check of the name. A run that never removes anything by name finds
// it there only after its end.
TEST_F(FaultTest, AFileRenamedOntoTheOutputIsLeftAlone) {
#if !defined(KSHIFT_PRELOAD)
    GTEST_SKIP() << "a cross build cannot preload into the emulated binary";
#else
    std::filesystem::create_directory(dir + "/sub");
    for (const char* option : {"", "-u "}) {
        SCOPED_TRACE(option);
        writefile(dir + "/other", "OTHER\n");
        std::filesystem::remove(dir + "/out");
        shellresult r = run(std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                        "verify_asan_link_order=0 KSHIFT_RENAMEFROM=other "
                                        "LD_PRELOAD=") +
                            KSHIFT_PRELOAD + " \"$KSHIFT\" " + option +
                            "sub out; s=$?; if [ -e other ]; then mv other out; fi; exit $s");
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, "File sub read error !\n");
        EXPECT_EQ(readfile(dir + "/out"), "OTHER\n");
    }
#endif
}

// With standard input closed, the input takes the last number the limit
// leaves; the output then opens as descriptor 0, which must not stand in
// for standard input, and finds no number above the standard streams. A
// file that open created is removed again; one that was there stays.
TEST_F(FaultTest, OutputWithoutADescriptorLeavesNoNewFile) {
    if (emulated()) GTEST_SKIP() << "under an emulator the descriptors are partly the emulator's";
    writefile(dir + "/in", koreantext(1000));
    writefile(dir + "/old", "keep\n");
    for (const char* name : {"new", "old"}) {
        SCOPED_TRACE(name);
        shellresult r = run(std::string("exec 0<&-; ulimit -n 4 && exec \"$KSHIFT\" in ") + name);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, "File " + std::string(name) + " open error !\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/new"));
    EXPECT_EQ(readfile(dir + "/old"), "keep\n");
    // The same limit with room for the output: the run itself fits.
    shellresult r = run("exec 0<&-; ulimit -n 5 && exec \"$KSHIFT\" in new");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readfile(dir + "/new"), encode(koreantext(1000)));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addresssanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addresssanitizer = true;
#else
constexpr bool addresssanitizer = false;
#endif
#else
constexpr bool addresssanitizer = false;
#endif

// Each generator writes 256 MiB, far more than any limit below.
const char* const endless[] = {
    "head -c 268435456 /dev/zero",
    "yes \"$(printf 'abc \\260\\241\\260\\242 def')\" | head -c 268435456",
    // A line far longer than the encoder's hold before its first Korean byte.
    "{ head -c 67108864 /dev/zero | tr '\\0' A; printf '\\260\\241\\n'; }",
};

TEST_F(FaultTest, MemoryStaysBoundedOnEndlessInput) {
    if (addresssanitizer) GTEST_SKIP() << "the address sanitizer reserves more than any limit";
    // qemu-user's own memory (its code cache, its heap) grows over a run, so a
    // limit found on a short run does not hold for a long one: the limit
    // would measure the emulator, not kshift.
    if (emulated()) GTEST_SKIP() << "under an emulator the address space is the emulator's";
    writefile(dir + "/sample", koreantext(1 << 20));
    auto fits = [&](long kib) {
        shellresult r = run("ulimit -v " + std::to_string(kib) + " && exec \"$KSHIFT\" <sample");
        return r.status == 0 && r.err.empty();
    };
    // The least address space a short run needs, to within 256 KiB.
    long low = 0, high = 1L << 20;
    if (!fits(high)) GTEST_SKIP() << "cannot run under a limit of 1 GiB";
    while (high - low > 256) {
        long mid = (low + high) / 2;
        (fits(mid) ? high : low) = mid;
    }
    std::string limited =
        "sh -c 'ulimit -v " + std::to_string(high + 4096) + " && exec \"$KSHIFT\" \"$@\"' -";
    for (const char* gen : endless) {
        SCOPED_TRACE(gen);
        shellresult r = run("{ " + std::string(gen) + "; } | cksum >want; { " + gen + "; } | { " +
                                limited + "; echo $? >encoded; } | { " + limited +
                                " -u; echo $? >decoded; } | cksum >got",
                            120);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readfile(dir + "/encoded"), "0\n");
        EXPECT_EQ(readfile(dir + "/decoded"), "0\n");
        EXPECT_EQ(readfile(dir + "/got"), readfile(dir + "/want"));
    }
}

// Under a limit the program starts in but its converter cannot get its
// memory in, the run ends with one message and status 255 before it opens
// the output: a file that was there keeps its content, none is created.
TEST_F(FaultTest, ShortMemoryIsOneMessageBeforeAnyFileIsOpened) {
    if (addresssanitizer) GTEST_SKIP() << "the address sanitizer reserves more than any limit";
    if (emulated()) GTEST_SKIP() << "under an emulator the address space is the emulator's";
    const std::string text = koreantext(4096), want = encode(text);
    writefile(dir + "/in", text);
    auto limited = [](long kib) { return "ulimit -v " + std::to_string(kib) + " && exec "; };
    auto starts = [&](long kib) { return run(limited(kib) + "\"$KSHIFT\" --version").status == 0; };
    // The least address space the program starts in, to within 64 KiB: the
    // encoder's hold, a megabyte, is more than is left there.
    long low = 0, high = 1L << 20;
    if (!starts(high)) GTEST_SKIP() << "cannot run under a limit of 1 GiB";
    while (high - low > 64) {
        long mid = (low + high) / 2;
        (starts(mid) ? high : low) = mid;
    }
    int shortruns = 0;
    for (long kib = high; kib < high + 4096; kib += 128) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        writefile(dir + "/old", "old\n");
        std::filesystem::remove(dir + "/new");
        for (const char* out : {"old", "new"}) {
            shellresult r = run(limited(kib) + "\"$KSHIFT\" in " + out);
            if (r.status == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(readfile(dir + "/" + out) == want) << out;
                continue;
            }
            shortruns++;
            EXPECT_EQ(r.status, FAILED) << out;
            EXPECT_EQ(r.err, "Not enough memory !\n") << out;
        }
        if (readfile(dir + "/old") != want) {
            EXPECT_EQ(readfile(dir + "/old"), "old\n");
        }
        if (std::filesystem::exists(dir + "/new")) {
            EXPECT_TRUE(readfile(dir + "/new") == want);
        }
        shellresult piped = run(limited(kib) + "\"$KSHIFT\" <in");
        if (piped.status != 0) {
            EXPECT_EQ(piped.status, FAILED);
            EXPECT_EQ(piped.err, "Not enough memory !\n");
            EXPECT_EQ(piped.out, "");
        }
    }
    EXPECT_GT(shortruns, 0) << "no limit from " << high << " KiB on was short for the converter";
}

// What the first write of a run into a file carries: what the first read
// converts to, up to the last write boundary.
std::string firstblock(bool decode, const std::string& input) {
    kshift::codec codec(decode);
    std::size_t n = std::min(input.size(), kshift::LINESIZE);
    std::vector<unsigned char> out(codec.room(n));
    std::size_t w =
        codec.convert(reinterpret_cast<const unsigned char*>(input.data()), n, out.data());
    return std::string(reinterpret_cast<const char*>(out.data()),
                       w / kshift::WRITEALIGN * kshift::WRITEALIGN);
}

// The leak checker cannot run under a tracer. Followed by the path whose
// calls are to fail, a quote and the strace options.
const std::string strace = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                           "strace -f -qq -o /dev/null -P \"$PWD/";

// Runs command on input (in "in", with "out" empty) under strace, whose
// inject names the calls on path to make fail.
class TracedTest : public FaultTest {
  protected:
    bool cantrace() { return run("command -v strace && " + strace + "in\" true").status == 0; }
    shellresult traced(const std::string& input, const char* path, const char* inject,
                       const char* command, const std::string& out = "") {
        writefile(dir + "/in", input);
        writefile(dir + "/out", out);
        return run(strace + path + "\" -e inject=" + inject + " " + command);
    }
};

TEST_F(TracedTest, InjectedErrorIsReportedOnceAndEndsTheRun) {
    if (!cantrace()) GTEST_SKIP() << "strace is missing (package strace) or may not trace here";
    const std::string text = koreantext(5 * kshift::LINESIZE + 1000);
    const std::string iso = encode(text);
    // The third read fails after two whole blocks, of the size the driver
    // reads a file of this size in.
    const std::string tworeads = text.substr(0, 2 * kshift::blockfor(text.size()));
    const std::string isotworeads = iso.substr(0, 2 * kshift::blockfor(iso.size()));
    // Writes fail from the second on, counted per thread: a file written in
    // segments by a thread of its own keeps what its first write carried.
    // The input is long enough for that thread.
    const std::string big = koreantext(kshift::THREADFROM + kshift::LINESIZE);
    const std::string bigiso = encode(big);
    // Nothing comes out of the first block, so the first write of all may
    // be the writer thread's.
    const std::string held = std::string(3 * kshift::LINESIZE, 'h') + big;
    struct {
        const char* name;
        const std::string& input;
        const char* path;
        const char* inject;
        const char* command;
        const char* message;
        std::string kept;  // the output starts with this
        std::string whole; // and has nothing that this does not start with
    } cases[] = {
        {"read, encoding", text, "in", "read:error=EIO:when=3", "\"$KSHIFT\" in out",
         "File in read error !\n", encode(tworeads), encode(tworeads)},
        {"read, decoding", iso, "in", "read:error=EIO:when=3", "\"$KSHIFT\" -u in out",
         "File in read error !\n", decode(isotworeads), decode(isotworeads)},
        {"read, standard input", text, "in", "read:error=EIO:when=3", "\"$KSHIFT\" <in >out",
         "File (standard input) read error !\n", encode(tworeads), encode(tworeads)},
        {"write, encoding", big, "out", "write:error=ENOSPC:when=2+", "\"$KSHIFT\" in out",
         "File out write error !\n", firstblock(false, big), bigiso},
        {"write, decoding", bigiso, "out", "write:error=ENOSPC:when=2+", "\"$KSHIFT\" -u in out",
         "File out write error !\n", firstblock(true, bigiso), big},
        {"write, standard output", big, "out", "write:error=ENOSPC:when=2+", "\"$KSHIFT\" in >out",
         "File (standard output) write error !\n", firstblock(false, big), bigiso},
        {"write, the first of all", held, "out", "write:error=ENOSPC", "\"$KSHIFT\" in out",
         "File out write error !\n", "", ""},
        // A write that takes nothing, again and again, must not hold the run forever.
        {"write, nothing taken", big, "out", "write:retval=0:when=2+", "\"$KSHIFT\" in out",
         "File out write error !\n", firstblock(false, big), bigiso},
        {"write, nothing taken, standard output", big, "out", "write:retval=0:when=2+",
         "\"$KSHIFT\" <in >out", "File (standard output) write error !\n", firstblock(false, big),
         bigiso},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellresult r = traced(c.input, c.path, c.inject, c.command);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, c.message) << "one report, and nothing claimed after it";
        std::string out = readfile(dir + "/out");
        EXPECT_TRUE(out.starts_with(c.kept))
            << "what was read before the error is converted and kept";
        EXPECT_TRUE(c.whole.starts_with(out)) << "and nothing else; " << out.size() << " bytes";
        if (c.whole.size() > c.kept.size()) {
            EXPECT_LT(out.size(), c.whole.size()) << "the run stopped";
        }
        EXPECT_TRUE(noblockspastend(dir + "/out"));
    }
}

// An input that fails before its first byte leaves the output file as it
// was, and one that fails later leaves only what was converted before.
TEST_F(TracedTest, FirstReadErrorLeavesTheOutputAsItWas) {
    if (!cantrace()) GTEST_SKIP() << "strace is missing or may not trace here";
    const std::string text = koreantext(3 * kshift::LINESIZE + 1000);
    const std::string iso = encode(text);
    // Longer than any output below, so that no part of it can hide.
    const std::string old = std::string(5 * kshift::LINESIZE, 'z') + "\n";
    struct {
        const char* name;
        const std::string& input;
        const char* inject;
        const char* command;
        const char* output;
        std::optional<std::string> after; // none: the output does not exist
    } cases[] = {
        {"first, encoding", text, "read:error=EIO:when=1", "\"$KSHIFT\" in out", "out", old},
        {"first, decoding", iso, "read:error=EIO:when=1", "\"$KSHIFT\" -u in out", "out", old},
        // Without a file that has no name yet, a new one stays, empty.
        {"first, new output", text, "read:error=EIO:when=1", "\"$KSHIFT\" in new", "new",
         kshift::unnamedoutput ? std::nullopt : std::optional<std::string>("")},
        {"second, encoding", text, "read:error=EIO:when=2", "\"$KSHIFT\" in out", "out",
         encode(text.substr(0, kshift::blockfor(text.size())))},
        {"second, decoding", iso, "read:error=EIO:when=2", "\"$KSHIFT\" -u in out", "out",
         decode(iso.substr(0, kshift::blockfor(iso.size())))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir + "/new");
        shellresult r = traced(c.input, "in", c.inject, c.command, old);
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, "File in read error !\n");
        std::string path = dir + "/" + c.output;
        EXPECT_EQ(std::filesystem::exists(path), c.after.has_value());
        if (c.after) {
            EXPECT_TRUE(readfile(path) == *c.after) << readfile(path).size() << " bytes";
        }
    }
}

// A descriptor that says "try again" is waited for, and the run goes on
// as if nothing had happened.
// A read that fails in the writer thread's turn ends the run as one in
// the driver's does: everything read before it converted and written,
// nothing after it, one report.
TEST_F(FaultTest, ReadErrorInTheThreadsTurn) {
#if !defined(KSHIFT_PRELOAD)
    GTEST_SKIP() << "a cross build cannot preload into the emulated binary";
#else
    if (kshift::cpucount() < 2) GTEST_SKIP() << "one CPU: the writer thread never starts";
    // Read slowly by the driver (see faultpreload.cpp): over a hundred
    // milliseconds for the thread to get ready and take a turn.
    const std::string text = koreantext(kshift::THREADFROM + (8 << 20));
    const std::string iso = encode(text);
    for (bool decoding : {false, true}) {
        SCOPED_TRACE(decoding ? "decoding" : "encoding");
        const std::string& input = decoding ? iso : text;
        writefile(dir + "/in", input);
        shellresult r = run(std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                        "verify_asan_link_order=0 KSHIFT_FAILREAD=3 LD_PRELOAD=") +
                            KSHIFT_PRELOAD + " \"$KSHIFT\" " + (decoding ? "-u " : "") + "in out");
        EXPECT_EQ(r.status, FAILED);
        EXPECT_EQ(r.err, "File in read error !\n");
        // The blocks read before the failure, the driver's and the thread's:
        // more than the driver reads alone.
        std::string out = readfile(dir + "/out");
        std::size_t alone = 1, blocks = 0;
        for (std::size_t k = alone; k * kshift::LINESIZE < input.size() && blocks == 0; k++) {
            std::string part = input.substr(0, k * kshift::LINESIZE);
            if ((decoding ? decode(part) : encode(part)) == out) blocks = k;
        }
        EXPECT_GT(blocks, alone) << out.size() << " bytes";
    }
#endif
}

TEST_F(TracedTest, InjectedWouldBlockIsWaitedFor) {
    if (!cantrace()) GTEST_SKIP() << "strace is missing (package strace) or may not trace here";
    const std::string text = koreantext(5 * kshift::LINESIZE + 1000);
    const std::string iso = encode(text);
    // Long enough for the writer thread, whose writes are counted apart.
    const std::string big = koreantext(kshift::THREADFROM + kshift::LINESIZE);
    const std::string bigiso = encode(big);
    struct {
        const char* name;
        const std::string& input;
        const char* path;
        const char* inject;
        const char* command;
        const std::string& want;
    } cases[] = {
        {"read", text, "in", "read:error=EAGAIN:when=2..4", "\"$KSHIFT\" <in >out", iso},
        {"read, decoding", iso, "in", "read:error=EAGAIN:when=3", "\"$KSHIFT\" -u in out", text},
        {"write", text, "out", "write:error=EAGAIN:when=1..3", "\"$KSHIFT\" in >out", iso},
        {"write, no thread", text, "out", "write:error=EAGAIN:when=2", "cat in | \"$KSHIFT\" >out",
         iso},
        {"write, writer thread", big, "out", "write:error=EAGAIN:when=1..3", "\"$KSHIFT\" in >out",
         bigiso},
        // A preallocation refused changes nothing but the speed.
        {"preallocation, no room", big, "out", "fallocate:error=ENOSPC", "\"$KSHIFT\" in out",
         bigiso},
        {"preallocation, not supported", bigiso, "out", "fallocate:error=EOPNOTSUPP",
         "\"$KSHIFT\" -u in >out", big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellresult r = traced(c.input, c.path, c.inject, c.command);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(readfile(dir + "/out") == c.want);
        EXPECT_TRUE(noblockspastend(dir + "/out"));
    }
}

// Blocks reserved past the end that the file system will not give back
// are a failed write: the run reports it and fails, though every byte was
// written. Dense text first makes the reservation overshoot the output.
TEST_F(TracedTest, FailedGivebackIsAWriteError) {
    if (!kshift::preallocates) GTEST_SKIP() << "this build does not preallocate";
    if (!cantrace()) GTEST_SKIP() << "strace is missing (package strace) or may not trace here";
    std::string densefirst;
    while (densefirst.size() < (256 << 10)) densefirst += "\xC7\xD1\xB1\xB9 \xB0\xA1\n";
    while (densefirst.size() < (3 << 20)) densefirst += "plain ascii text only\n";
    shellresult r = traced(densefirst, "out", "ftruncate:error=EIO", "\"$KSHIFT\" in out");
    EXPECT_EQ(r.status, FAILED);
    EXPECT_EQ(r.err, "File out write error !\n");
    EXPECT_TRUE(readfile(dir + "/out") == encode(densefirst));
}

// Under a file size limit the write that meets it fails with EFBIG, to be
// reported like any other; what was written up to the limit stays.
TEST_F(FaultTest, FileSizeLimitIsAWriteError) {
    // Long enough for a file written by the writer thread, and a small
    // file, read in small blocks and reserved short of its whole output.
    const std::string text = koreantext(kshift::THREADFROM + kshift::LINESIZE);
    const std::string iso = encode(text);
    const std::string small = koreantext(2 << 20);
    const std::string smalliso = encode(small);
    struct {
        const std::string& input;
        const char* command; // the limit of 1024 blocks is far below the output
        const char* message;
        const std::string& whole;
    } cases[] = {
        {text, "\"$KSHIFT\" in out", "File out write error !\n", iso},
        {small, "\"$KSHIFT\" in out", "File out write error !\n", smalliso},
        {smalliso, "\"$KSHIFT\" -u in out", "File out write error !\n", small},
        {text, "cat in | \"$KSHIFT\" >out", "File (standard output) write error !\n", iso},
        {iso, "\"$KSHIFT\" -u <in >out", "File (standard output) write error !\n", text},
        {iso, "cat in | \"$KSHIFT\" -u >out", "File (standard output) write error !\n", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        writefile(dir + "/in", c.input);
        writefile(dir + "/out", "");
        shellresult r = run(std::string("ulimit -f 1024 && ") + c.command);
        EXPECT_EQ(r.status, FAILED) << "not killed by SIGXFSZ (" << 128 + SIGXFSZ << ")";
        EXPECT_EQ(r.err, c.message);
        std::string out = readfile(dir + "/out");
        EXPECT_GE(out.size(), 512u * 1024) << "what fitted under the limit stays";
        EXPECT_LT(out.size(), c.whole.size());
        EXPECT_TRUE(c.whole.starts_with(out));
        EXPECT_TRUE(noblockspastend(dir + "/out"));
    }
}

} // namespace

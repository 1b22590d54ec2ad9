// The paths of the turns the driver takes with its thread, run on small
// inputs by the build that starts the thread at the first block and takes
// a block a turn: the input's end and a failed read or write in either
// side's turn, and outputs that must be written in order. Each test reads
// from the build's log that the thread took turns, and in whose turn the
// run ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "codecrun.h"
#include "cpus.h"
#include "runbinary.h"
#include "tunables.h"

namespace {

using namespace kshifttest;

// How the turns went, as the build writes it.
struct turnlog {
    unsigned threadturns = 0, endturn = 0, failturn = 0;
};

turnlog readlog(const std::string& path) {
    turnlog l;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%u %u %u", &l.threadturns, &l.endturn, &l.failturn) != 3) l = {};
        std::fclose(f);
    }
    return l;
}

// Korean text in the 8-bit form: every block of it makes output.
std::string koreantext(std::size_t size) {
    std::string s;
    while (s.size() < size) s += "plain line\n\xC7\xD1\xB1\xB9\xBE\xEE \xB0\xA1\xB3\xAA text\n";
    s.resize(size);
    return s;
}

constexpr std::size_t BLOCK = kshift::SMALLBLOCK; // as a small file is read
constexpr int FAILED = 255;

class ThreadTurns : public ::testing::Test {
  protected:
    // On a disk file system, where the output is preallocated.
    void SetUp() override {
        if (kshift::cpucount() < 2) GTEST_SKIP() << "one CPU: the thread never starts";
        dir = diskscratchdir();
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Runs the script with the log in place; returns the result, and the log.
    shellresult run(const std::string& script, turnlog* log) {
        std::filesystem::remove(dir + "/log");
        shellresult r = shell("KSHIFT_TURNLOG=log; export KSHIFT_TURNLOG; " + script, dir);
        *log = readlog(dir + "/log");
        return r;
    }
    // The input in "in" and its output in either direction.
    std::string input(bool decoding, std::size_t size) {
        std::string text = koreantext(size);
        std::string in = decoding ? encode(text) : text;
        writefile(dir + "/in", in);
        return in;
    }
    std::string dir;
};

std::string converted(bool decoding, const std::string& in) {
    return decoding ? decode(in) : encode(in);
}

// The end of the input comes in the turn after its last block: sizes of
// an even and an odd count of blocks end it in the driver's turn and in
// the thread's.
TEST_F(ThreadTurns, TheInputEndsInEitherSidesTurn) {
    for (bool decoding : {false, true}) {
        for (std::size_t blocks : {9, 10}) {
            SCOPED_TRACE(testing::Message() << blocks << " blocks, decoding " << decoding);
            std::string in = input(decoding, blocks * BLOCK - 5000);
            const unsigned endturn = static_cast<unsigned>((in.size() + BLOCK - 1) / BLOCK);
            turnlog log;
            shellresult r =
                run(std::string("\"$KSHIFT_TURNS\" ") + (decoding ? "-u " : "") + "in out", &log);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(readfile(dir + "/out") == converted(decoding, in));
            EXPECT_TRUE(noblockspastend(dir + "/out"));
            EXPECT_GE(log.threadturns, endturn / 2) << "the thread took every other turn";
            EXPECT_EQ(log.endturn, endturn);
        }
    }
}

// The preload (faultpreload.cpp) makes a read or a write of one side fail.
std::string preload(const char* fault, bool driver) {
#if defined(KSHIFT_PRELOAD)
    return std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 ") +
           fault + (driver ? " KSHIFT_FAILSIDE=driver" : "") + " LD_PRELOAD=" + KSHIFT_PRELOAD +
           " ";
#else
    (void)fault;
    (void)driver;
    return "";
#endif
}

// A read that fails ends the run as at the end of the input, with its
// report: what was read before is converted and written, nothing after. A
// write that fails ends it too, and no later turn writes: the file holds a
// start of the output. Either may come in either side's turn.
TEST_F(ThreadTurns, AFailureInEitherSidesTurnEndsTheRun) {
#if !defined(KSHIFT_PRELOAD)
    GTEST_SKIP() << "a cross build cannot preload into the emulated binary";
#endif
    struct {
        const char* fault;
        const char* message;
        bool read;
    } faults[] = {
        {"KSHIFT_FAILREAD=3", "File in read error !\n", true},
        {"KSHIFT_FAILWRITE=2", "File out write error !\n", false},
    };
    for (const auto& f : faults) {
        for (bool driver : {false, true}) {
            for (bool decoding : {false, true}) {
                SCOPED_TRACE(testing::Message() << f.fault << (driver ? ", driver" : ", thread")
                                                << ", decoding " << decoding);
                std::string in = input(decoding, 12 * BLOCK);
                const std::string whole = converted(decoding, in);
                turnlog log;
                shellresult r = run(preload(f.fault, driver) + "\"$KSHIFT_TURNS\" " +
                                        (decoding ? "-u " : "") + "in out",
                                    &log);
                EXPECT_EQ(r.status, FAILED);
                EXPECT_EQ(r.err, f.message);
                // The driver takes the even turns, the thread the odd ones.
                const unsigned turn = f.read ? log.endturn : log.failturn;
                EXPECT_EQ(turn % 2, driver ? 0u : 1u) << "turn " << turn;
                EXPECT_GE(turn, 2u);
                EXPECT_GE(log.threadturns, 1u);
                std::string out = readfile(dir + "/out");
                if (f.read) {
                    EXPECT_TRUE(out == converted(decoding, in.substr(0, turn * BLOCK)));
                } else {
                    EXPECT_GT(out.size(), 0u);
                    EXPECT_LT(out.size(), whole.size());
                    EXPECT_TRUE(whole.starts_with(out)) << out.size() << " bytes";
                }
                EXPECT_TRUE(noblockspastend(dir + "/out"));
            }
        }
    }
}

// Whatever the output, the turns write it in order: a descriptor shared
// with the parent ends at the end of the text, and a file opened for
// appending gets the text after what it held.
TEST_F(ThreadTurns, WriteInOrderWhateverTheOutput) {
    std::string in = input(false, 12 * BLOCK);
    const std::string text = encode(in);
    struct {
        const char* script;
        std::string want;
    } cases[] = {
        {"{ echo head; \"$KSHIFT_TURNS\" in; echo tail; } >out", "head\n" + text + "tail\n"},
        {"echo old >out; \"$KSHIFT_TURNS\" in >>out", "old\n" + text},
        {"echo old >out; { \"$KSHIFT_TURNS\" in; echo tail; } >>out", "old\n" + text + "tail\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        turnlog log;
        shellresult r = run(c.script, &log);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(readfile(dir + "/out") == c.want);
        EXPECT_GE(log.threadturns, 5u);
    }
}

} // namespace

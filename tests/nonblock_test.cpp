// Standard input and output pipes left non-blocking by the parent: kshift
// waits for them as it would for blocking ones, and nothing is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "codecrun.h"
#include "runbinary.h"

namespace {

using kshifttest::runoptions;
using kshifttest::runresult;

// Megabytes of mixed lines, far more than a widened pipe holds.
std::string text() {
    std::string s;
    for (int i = 0; s.size() < (6u << 20); i++)
        s += i % 3 ? "\xC7\xD1\xB1\xB9\xBE\xEE \xB9\xAE\xC0\xE5 and text\n" : "plain line\n";
    return s;
}

struct nonblockcase {
    const char* name;
    bool decode;
    bool slowwriter; // standard input fed a piece at a time, each once the last is read
    bool slowreader; // standard output read with pauses; standard input is a file unless slowwriter
};

void PrintTo(const nonblockcase& c, std::ostream* os) {
    *os << c.name;
}

class NonBlocking : public testing::TestWithParam<nonblockcase> {};

TEST_P(NonBlocking, PipesGiveTheNormalOutput) {
    const nonblockcase& c = GetParam();
    static const std::string plain = text();
    static const std::string iso = kshifttest::encode(plain);
    runoptions o;
    if (c.decode) o.args = {"-u"};
    o.input = c.decode ? iso : plain;
    const std::string& want = c.decode ? plain : iso;
    o.nonblocking = true;
    o.piece = c.slowwriter ? 4096 : 0;
    o.readpause = c.slowreader ? 1 : 0;
    // A file never makes a read wait, so only the output pipe can.
    std::string dir = kshifttest::scratchdir();
    if (!c.slowwriter) {
        o.stdinpath = dir + "/in";
        kshifttest::writefile(o.stdinpath, o.input);
    }
    runresult r = kshifttest::runkshift(o);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.size(), want.size());
    EXPECT_TRUE(r.out == want) << "same bytes as through blocking pipes";
}

INSTANTIATE_TEST_SUITE_P(Pipes, NonBlocking,
                         testing::Values(nonblockcase{"SlowReaderEncoding", false, false, true},
                                         nonblockcase{"SlowReaderDecoding", true, false, true},
                                         nonblockcase{"SlowWriterEncoding", false, true, false},
                                         nonblockcase{"SlowWriterDecoding", true, true, false},
                                         nonblockcase{"BothSlow", false, true, true}),
                         [](const testing::TestParamInfo<nonblockcase>& info) {
                             return std::string(info.param.name);
                         });

// The texts printed on request go to pipes left non-blocking too, and
// find them full: they wait for room like converted text, and print what
// a blocking pipe gets.
struct textcase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const textcase& c, std::ostream* os) {
    *os << c.name;
}

class FullPipe : public testing::TestWithParam<textcase> {};

TEST_P(FullPipe, TextWaitsForRoom) {
    runoptions o;
    o.args = GetParam().args;
    runresult want = kshifttest::runkshift(o);
    ASSERT_NE(want.out + want.err, "");
    o.fullfor = 200;
    runresult r = kshifttest::runkshift(o);
    EXPECT_EQ(r.status, want.status);
    EXPECT_EQ(r.err, want.err);
    EXPECT_EQ(r.out, want.out);
}

INSTANTIATE_TEST_SUITE_P(Words, FullPipe,
                         testing::Values(textcase{"Help", {"--help"}},
                                         textcase{"Version", {"--version"}},
                                         // The usage text on standard error, after the scanner's
                                         // line for a wrong letter.
                                         textcase{"DashH", {"-h"}}, textcase{"WrongLetter", {"-x"}},
                                         textcase{"ThirdOperand", {"a", "b", "c"}}),
                         [](const testing::TestParamInfo<textcase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

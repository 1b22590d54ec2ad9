// The encoder holds back the start of a line until it knows whether the
// designator line has to come first. Where the hold runs out must follow
// from the line alone, never from the sizes of the reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecrun.h"
#include "sizes.h"

namespace {

using kshift::HOLDSIZE;
using kshifttest::decode;
using kshifttest::encode;

struct holdcase {
    std::size_t prefix; // ASCII bytes ahead of the first Korean byte
    bool ownline;       // the designator gets a line of its own
};

const holdcase holdcases[] = {
    {HOLDSIZE - 1, true},
    {HOLDSIZE, true},
    {HOLDSIZE + 1, false},
    {HOLDSIZE + 5000, false}, // the last read of a large-block run holds the Korean byte
    {HOLDSIZE + kshift::LINESIZE + 1, false},
};

const std::vector<std::vector<std::size_t>> readsizes = {
    {}, {4096}, {1}, {1000, kshift::LINESIZE}, {65536, 7}};

TEST(EncoderHold, DesignatorPlaceFollowsTheLineNotTheReads) {
    for (const holdcase& c : holdcases) {
        std::string input = "ascii line\n" + std::string(c.prefix, 'a') + "\xB0\xA1 end\n";
        std::string tail = "\x0E\x30\x21\x0F end\n";
        std::string want = c.ownline
                               ? "ascii line\n\x1B$)C\n" + std::string(c.prefix, 'a') + tail
                               : "ascii line\n" + std::string(c.prefix, 'a') + "\x1B$)C" + tail;
        for (const auto& pieces : readsizes) {
            SCOPED_TRACE("prefix " + std::to_string(c.prefix) + ", first read " +
                         std::to_string(pieces.empty() ? 0 : pieces[0]));
            std::string got = encode(input, pieces);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want) << "starts " << kshifttest::hex(got.substr(0, 20));
            EXPECT_TRUE(decode(got, pieces) == input);
        }
    }
}

// The line that gets the designator line is held on, converted, up to its
// LF: the designator line ends with CR LF when that line does and its
// converted form up to the LF fits the hold, and with LF otherwise.
struct lineendcase {
    const char* what;
    std::string line; // before its CR LF
    bool crlf;        // the designator line ends with CR LF
};

std::string korean(std::size_t pairs) {
    std::string s;
    for (std::size_t i = 0; i < pairs; i++) s += "\xB0\xA1";
    return s;
}

const lineendcase lineendcases[] = {
    // a, SO 30 21 SI and the CR: 5 bytes more than the a's.
    {"converted, it fills the hold", std::string(HOLDSIZE - 5, 'a') + "\xB0\xA1", true},
    {"converted, one byte more", std::string(HOLDSIZE - 4, 'a') + "\xB0\xA1", false},
    // SO, two bytes a pair, SI and the CR.
    {"Korean all along, one byte short", korean((HOLDSIZE - 4) / 2), true},
    {"Korean all along, one byte over", korean((HOLDSIZE - 2) / 2), false},
    {"the line itself longer than the hold", std::string(10, 'a') + korean(HOLDSIZE / 2), false},
};

TEST(EncoderHold, DesignatorLineEndsAsItsLineWhileTheLineFits) {
    for (const lineendcase& c : lineendcases) {
        std::string input = "x\r\n" + c.line + "\r\nz\r\n";
        std::string start = c.crlf ? "x\r\n\x1B$)C\r\n" : "x\r\n\x1B$)C\n";
        for (const auto& pieces : readsizes) {
            SCOPED_TRACE(std::string(c.what) + ", first read " +
                         std::to_string(pieces.empty() ? 0 : pieces[0]));
            std::string got = encode(input, pieces);
            EXPECT_EQ(kshifttest::hex(got.substr(0, start.size())), kshifttest::hex(start));
            EXPECT_TRUE(decode(got, pieces) == input);
        }
    }
}

// A line that outgrew the hold went out as it came; the line after it starts
// afresh, so its designator still gets a line of its own.
TEST(EncoderHold, LineAfterAnOvergrownLineIsHeldAgain) {
    for (std::size_t len : {HOLDSIZE + 1, HOLDSIZE + kshift::LINESIZE + 1, 3 * HOLDSIZE}) {
        std::string longline = std::string(len, 'a') + "\n";
        for (const std::string& between : {std::string(), std::string("b\n")}) {
            std::string input = longline + between + "c\xB0\xA1\n";
            std::string want = longline + between + "\x1B$)C\nc\x0E\x30\x21\x0F\n";
            for (const auto& pieces : readsizes) {
                SCOPED_TRACE("line of " + std::to_string(len) +
                             (between.empty() ? "" : ", then b") + ", first read " +
                             std::to_string(pieces.empty() ? 0 : pieces[0]));
                std::string got = encode(input, pieces);
                ASSERT_EQ(got.size(), want.size());
                EXPECT_TRUE(got == want) << "from " << kshifttest::hex(got.substr(len - 4, 20));
            }
        }
    }
}

} // namespace

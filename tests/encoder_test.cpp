// Encoding, case by case.
#include <gtest/gtest.h>

#include "codeccase.h"
#include "codecrun.h"
#include "kernelparam.h"
#include "sizes.h"

using kshifttest::hex;
using kshifttest::unhex;

namespace {

using kshifttest::codeccase;

const codeccase encodecases[] = {
    {"empty input", "", ""},
    {"ASCII-only text is untouched", "41 42 0A 43 0A", "41 42 0A 43 0A"},
    {"a lone LF", "0A", "0A"},
    {"designator line ahead of the first Korean line", "41 42 0A 43 B0 A1 0A",
     "41 42 0A " DESIGLINE "43 0E 30 21 0F 0A"},
    {"Korean at the very start", "B0 A1 0A", DESIGLINE "0E 30 21 0F 0A"},
    {"empty lines before stay before", "0A 0A B0 A1 0A", "0A 0A " DESIGLINE "0E 30 21 0F 0A"},
    {"runs split at the space", "43 B0 A1 20 B1 A2 0A",
     DESIGLINE "43 0E 30 21 0F 20 0E 31 22 0F 0A"},
    {"a tab ends a run too", "B0 A1 09 B0 A2 0A", DESIGLINE "0E 30 21 0F 09 0E 30 22 0F 0A"},
    {"one designator per run", "B0 A1 0A B0 A2 0A", DESIGLINE "0E 30 21 0F 0A 0E 30 22 0F 0A"},
    {"ASCII line after the designator", "B0 A1 0A 44 0A", DESIGLINE "0E 30 21 0F 0A 44 0A"},
    {"lines after the Korean one follow it", "41 0A 42 B0 A1 43 0A 45 0A",
     "41 0A " DESIGLINE "42 0E 30 21 0F 43 0A 45 0A"},
    {"single Korean byte", "41 B0 42 0A", DESIGLINE "41 0E 30 0F 42 0A"},
    {"range edges: A0 and FF are not Korean, A1 and FE are", "A0 A1 FE FF 0A",
     DESIGLINE "A0 0E 21 7E 0F FF 0A"},
    {"SO, SI and ESC of the input are copied", "B0 A1 0E 0F 1B 0A",
     DESIGLINE "0E 30 21 0F 0E 0F 1B 0A"},
    {"ESC in ASCII-only text is untouched", "1B 24 29 43 0A", "1B 24 29 43 0A"},
    {"0x80..0xA0 pass unchanged, last line without LF", "B0 A1 81 C3 D4",
     DESIGLINE "0E 30 21 0F 81 0E 43 54 0F"},
    {"last line without LF closes with SI", "41 B0 A1", DESIGLINE "41 0E 30 21 0F"},
    {"0xFF before Korean does not hide it", "41 FF B0 A1 0A", DESIGLINE "41 FF 0E 30 21 0F 0A"},
    {"0xFF after Korean keeps the rest of the line", "41 B0 A1 FF 42 0A",
     DESIGLINE "41 0E 30 21 0F FF 42 0A"},
    {"0xFF in ASCII-only text", "FF 41 0A FF", "FF 41 0A FF"},
    {"NUL before Korean does not hide it", "41 00 B0 A1 0A", DESIGLINE "41 00 0E 30 21 0F 0A"},
    {"NUL inside a run ends it", "B0 00 B0 0A", DESIGLINE "0E 30 0F 00 0E 30 0F 0A"},
    {"NUL in ASCII-only text", "00 0A 41 00", "00 0A 41 00"},
    {"CR passes, also inside Korean text", "B0 A1 0D 41 0A", DESIGLINE "0E 30 21 0F 0D 41 0A"},
};

// The empty subclass gives these tests a suite name of their own; the test parameter is the kernel
// set.
class Encoder : public kshifttest::perkernel {};

TEST_P(Encoder, Table) {
    checkcases(false, encodecases);
}

TEST_P(Encoder, RunOfKoreanLongerThanABlockIsNotSplit) {
    // 300000 two-byte characters make one run of 600000 bytes, and the expected text has a single
    // SO and a single SI around all of it.
    std::string korean;
    for (int i = 0; i < 300000; i++) korean += "\xB0\xA1";
    std::string want = unhex(DESIGLINE "0E");
    for (int i = 0; i < 300000; i++) want += "\x30\x21";
    want += unhex("0F 0A");
    // The odd size 4095 cuts a character in half: the first read holds 2047 whole ones and the B0
    // of the next, so the run must stay open across reads.
    for (std::size_t piece : {std::size_t{4095}, std::size_t{65536}, kshift::LINESIZE}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(encode(korean + "\n", {piece}) == want);
    }
}

// The designator line must lead the line that needs it even when the
// line's ASCII start spans many reads.
TEST_P(Encoder, DesignatorLeadsALongLine) {
    // Exactly HOLDSIZE bytes is the longest ASCII start that still gets a designator line ahead of
    // it; one byte more is the next test's case.
    std::string prefix(kshift::HOLDSIZE, 'a');
    // The short first line shows that the designator goes between the lines, not to the front of
    // the output.
    std::string in = "x\n" + prefix + "\xB0\xA1\n";
    std::string want = "x\n" + unhex(DESIGLINE) + prefix + unhex("0E 30 21 0F 0A");
    for (std::size_t piece : {std::size_t{4095}, std::size_t{100000}, kshift::LINESIZE}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(encode(in, {piece}) == want);
    }
}

// Past the hold, memory wins: the line goes out as it comes and the bare
// designator stands right before the SO, which a decoder still removes.
TEST_P(Encoder, BareDesignatorPastTheHold) {
    std::string prefix(kshift::HOLDSIZE + 1, 'a');
    std::string in = "x\n" + prefix + "\xB0\xA1\n";
    std::string want = "x\n" + prefix + unhex(DESIG "0E 30 21 0F 0A");
    for (std::size_t piece : {std::size_t{4095}, std::size_t{100000}, kshift::LINESIZE}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(encode(in, {piece}) == want);
    }
    EXPECT_TRUE(decode(want) == in);
}

// A long ASCII line that never turns Korean is released in full.
TEST_P(Encoder, HeldLineWithoutKoreanComesOutWhole) {
    // The lengths lie just below, at and past the hold limit.
    for (std::size_t len : {kshift::HOLDSIZE - 1, kshift::HOLDSIZE, kshift::HOLDSIZE + 7}) {
        std::string in(len, 'q');
        // Without an LF, only the end of the input can release what is still held.
        EXPECT_TRUE(encode(in, {65536}) == in) << len;
        // Here the LF ends the long line, and the line after it must follow unchanged.
        EXPECT_TRUE(encode(in + "\nz\n", {65536}) == in + "\nz\n") << len;
    }
}

KSHIFT_PER_KERNEL(Encoder);

} // namespace

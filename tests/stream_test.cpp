// Properties over random inputs: the read sizes never show in the output,
// and decoding undoes encoding.
#include <gtest/gtest.h>

#include <random>

#include "codecrun.h"
#include "kernelparam.h"
#include "sizes.h"

using kshifttest::hex;

namespace {

// Bytes the codec treats specially come up far more often than chance
// would bring them, so designators split by reads occur in every run.
std::string randomtext(std::mt19937& rng, std::size_t len, bool controls) {
    static const unsigned char special[] = {0x0A, 0x0E, 0x0F, 0x1B, 0x24, 0x29, 0x43,
                                            0x00, 0xFF, 0x80, 0xA0, 0xA1, 0xFE, 0x20};
    std::string s;
    while (s.size() < len) {
        unsigned r = rng() % 16;
        if (r < 4) {
            s += static_cast<char>(0xB0 + rng() % 0x17); // a Hangul pair
            s += static_cast<char>(0xA1 + rng() % 0x5E);
        } else if (r < 6 && controls) {
            s += "\x1B$)C";
        } else if (r < 10) {
            s += static_cast<char>(special[rng() % sizeof special]);
        } else {
            s += static_cast<char>(rng() % 256);
        }
    }
    if (!controls)
        for (char& c : s)
            if (c == 0x0E || c == 0x0F || c == 0x1B) c = 'x';
    return s;
}

std::vector<std::size_t> randompieces(std::mt19937& rng) {
    std::vector<std::size_t> p(1 + rng() % 8);
    for (std::size_t& n : p) n = rng() % 3 ? 1 + rng() % 7 : 1 + rng() % 5000;
    return p;
}

class Streaming : public kshifttest::perkernel {};

TEST_P(Streaming, ReadSizesNeverShow) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 400; round++) {
        std::string in = randomtext(rng, rng() % 3000, true);
        for (bool decode : {false, true}) {
            std::string whole = codecrun(decode, in);
            std::vector<std::size_t> pieces = randompieces(rng);
            ASSERT_EQ(hex(codecrun(decode, in, pieces)), hex(whole))
                << "round " << round << (decode ? " decode" : " encode") << " input " << hex(in);
        }
    }
}

// Every split point of a designator, in each state it can meet.
TEST_P(Streaming, DesignatorSplitAnywhere) {
    const std::string inputs[] = {"\x1B$)C\n", "a\n\x1B$)C\nb\n",
                                  "\x1B$)C\x0E\x30\x21\x1B$)C\x30\n", "\x1B$)\x1B$)C\n",
                                  "\x1B$)C\x1B$)C\n"};
    for (const std::string& in : inputs) {
        std::string whole = codecrun(true, in);
        for (std::size_t cut = 1; cut < in.size(); cut++)
            EXPECT_EQ(hex(codecrun(true, in, {cut, in.size()})), hex(whole))
                << hex(in) << " @" << cut;
    }
}

TEST_P(Streaming, RoundTrip) {
    std::mt19937 rng(5601);
    for (int round = 0; round < 400; round++) {
        std::string in = randomtext(rng, rng() % 3000, false);
        std::string coded = encode(in, randompieces(rng));
        ASSERT_EQ(hex(decode(coded, randompieces(rng))), hex(in)) << "round " << round;
    }
}

// The encoder's output is 7-bit wherever its input was EUC-KR text.
TEST_P(Streaming, EncodedKoreanIsSevenBit) {
    std::mt19937 rng(2022);
    std::string in;
    for (int i = 0; i < 20000; i++) {
        if (rng() % 3) {
            in += static_cast<char>(0xA1 + rng() % 0x5E);
            in += static_cast<char>(0xA1 + rng() % 0x5E);
        } else {
            in += static_cast<char>(0x20 + rng() % 0x5F);
        }
        if (rng() % 50 == 0) in += '\n';
    }
    for (unsigned char c : encode(in, {777})) ASSERT_LT(c, 0x80);
}

KSHIFT_PER_KERNEL(Streaming);

} // namespace

// room() is what the caller leaves free before each step of the codec: no
// step may write more, or it would run into the next segment of the
// driver's output. The driver asks for a full block's room, at most OUTSIZE.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec.h"
#include "kernelparam.h"
#include "sizes.h"

namespace {

std::string repeat(const std::string& piece, std::size_t size) {
    std::string s;
    while (s.size() < size) s += piece;
    return s;
}

// Inputs that push each direction towards its largest output: Korean bytes
// standing alone double, a held line comes out with the block that ends it,
// designator beginnings that fail come out late.
struct roomcase {
    const char* name;
    bool decode;
    std::string input;
};

const roomcase roomcases[] = {
    {"LoneKoreanBytes", false, "\xB0" + repeat("a\xB0", 3 * kshift::LINESIZE)},
    {"FullHoldThenLoneKoreanBytes", false,
     std::string(kshift::HOLDSIZE, 'h') + repeat("\xB0"
                                                 "a",
                                                 2 * kshift::LINESIZE)},
    {"HoldAllButFullThenKorean", false,
     std::string(kshift::HOLDSIZE - 1, 'h') + repeat("\xB0"
                                                     "a",
                                                     2 * kshift::LINESIZE)},
    {"PlainText", true, repeat("plain text\n", 3 * kshift::LINESIZE)},
    {"FailedDesignators", true, repeat("\x1B$)", 3 * kshift::LINESIZE)},
    {"ShiftedText", true,
     "\x1B$)C" + repeat("\x0E"
                        "0!\x0F"
                        "a",
                        3 * kshift::LINESIZE)},
};

class OutRoom : public kshifttest::perkernel {};

TEST_P(OutRoom, BoundsWhatEachStepWrites) {
    for (const roomcase& c : roomcases) {
        // Beyond the driver's reads too: a caller may hand over any size.
        for (std::size_t piece : {kshift::LINESIZE, kshift::LINESIZE - 1, std::size_t{7777},
                                  3 * kshift::LINESIZE + 5}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(piece));
            kshift::codec codec(c.decode, GetParam());
            const auto* in = reinterpret_cast<const unsigned char*>(c.input.data());
            for (std::size_t at = 0; at < c.input.size(); at += piece) {
                std::size_t n = std::min(piece, c.input.size() - at);
                ASSERT_LE(codec.room(kshift::LINESIZE), kshift::OUTSIZE);
                // Exactly the room, so that a write past it meets the sanitizer.
                std::vector<unsigned char> out(codec.room(n));
                ASSERT_LE(codec.convert(in + at, n, out.data()), out.size()) << "block at " << at;
            }
            std::vector<unsigned char> out(codec.room(0));
            ASSERT_LE(codec.finish(out.data()), out.size()) << "end of the input";
        }
    }
}

KSHIFT_PER_KERNEL(OutRoom);

} // namespace

// outroom() is the room the driver leaves in outbuf before each step of the
// codec: no step may write more, or it would run into the next segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codecrun.h"
#include "convert.h"
#include "kernelparam.h"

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
        for (std::size_t piece : {kshift::LINESIZE, kshift::LINESIZE - 1, std::size_t{7777}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(piece));
            kshift::isdecode = c.decode;
            kshift::resetconvert();
            kshift::outbuf = kshifttest::outarea();
            for (std::size_t at = 0; at < c.input.size(); at += piece) {
                kshift::linelen = std::min(piece, c.input.size() - at);
                std::memcpy(kshift::line, c.input.data() + at, kshift::linelen);
                std::size_t room = kshift::outroom();
                ASSERT_LE(room, kshift::OUTSIZE);
                kshift::convert();
                ASSERT_LE(kshift::outlen, room) << "block at " << at;
            }
            std::size_t room = kshift::outroom();
            kshift::endconvert();
            ASSERT_LE(kshift::outlen, room) << "end of the input";
        }
    }
}

KSHIFT_PER_KERNEL(OutRoom);

} // namespace

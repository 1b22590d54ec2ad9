// Decoding, case by case.
#include <gtest/gtest.h>

#include "codeccase.h"
#include "codecrun.h"
#include "kernelparam.h"
#include "sizes.h"

using kshifttest::hex;
using kshifttest::unhex;

namespace {

using kshifttest::codeccase;

// Up to the first designator everything is copied, so 0E 30 21 stays as it is. After it SO and SI
// vanish, and bytes 21 to 7E between them gain the high bit: 30 21 becomes B0 A1, while 20 and 7F
// stay. An LF ends the shift even without SI. A complete designator is removed wherever it stands,
// but the LF behind it goes too only when one designator is all the line holds.
const codeccase decodecases[] = {
    {"empty input", "", ""},
    {"two lines and a designator line", "41 42 0A " DESIGLINE "43 0E 30 21 0F 0A",
     "41 42 0A 43 B0 A1 0A"},
    {"a designator line alone yields nothing", DESIGLINE, ""},
    {"a later designator line vanishes too", DESIGLINE "41 0A " DESIGLINE "42 0A", "41 0A 42 0A"},
    {"designator at the end of the input", DESIG, ""},
    {"a byte after the designator keeps the LF", DESIG "20 0A", "20 0A"},
    {"only a single designator takes the LF", DESIG DESIG "0A", "0A"},
    {"a designator inside a line keeps the LF", "41 " DESIG "0A", "41 0A"},
    {"space before the designator", "20 " DESIG "0A", "20 0A"},
    {"SO before the first designator is written", "0E " DESIG "30 21 0A", "0E 30 21 0A"},
    {"SO, SI before any designator pass", "0E 30 21 0F 0A", "0E 30 21 0F 0A"},
    {"decoding starts right after the designator", DESIG "0E 30 21 0F 0A", "B0 A1 0A"},
    {"designator inside a KS C 5601 run keeps the state", DESIGLINE "0E 30 21 " DESIG "30 21 0A",
     "B0 A1 B0 A1 0A"},
    {"a cut-short designator is ordinary", DESIGLINE "1B 24 29 0A", "1B 24 29 0A"},
    {"cut-short designator in KS C 5601: graphic bytes shift", DESIGLINE "0E 1B 24 29 0A",
     "1B A4 A9 0A"},
    {"a cut-short designator at the end of the input", "41 1B 24 29", "41 1B 24 29"},
    {"a cut-short designator before a real one", "1B 24 " DESIG "0A", "1B 24 0A"},
    {"the shift ends at LF", DESIGLINE "0E 30 21 0A 30 21 0A", "B0 A1 0A 30 21 0A"},
    {"an odd byte between SO and SI", DESIGLINE "0E 30 0F 0A", "B0 0A"},
    {"high bytes in KS C 5601 stay", DESIGLINE "0E B0 A1 80 0A", "B0 A1 80 0A"},
    {"controls, space, DEL stay in KS C 5601", DESIGLINE "0E 30 21 20 09 0C 0D 1B 7F 0A",
     "B0 A1 20 09 0C 0D 1B 7F 0A"},
    {"range edges of the shift", DESIGLINE "0E 20 21 7E 7F 0F 21 0A", "20 A1 FE 7F 21 0A"},
    {"0xFF is an ordinary byte", DESIGLINE "0E 30 21 FF 30 22 0A", "B0 A1 FF B0 A2 0A"},
    {"0xFF first in a line", "FF 41 0A", "FF 41 0A"},
    {"NUL is an ordinary byte", DESIGLINE "41 00 42 0A 0E 00 30 0A", "41 00 42 0A 00 B0 0A"},
    {"SO and SI are consumed once designated", DESIGLINE "41 0E 0F 0E 42 0F 43 0A", "41 C2 43 0A"},
    {"last line without LF", DESIGLINE "0E 30 21", "B0 A1"},
};

// Text from encoders that put the designator at the start of every line:
// there a designator line is an empty line, whenever a neighbouring line
// begins with the designator too.
const codeccase everylinecases[] = {
    {"empty first line", DESIGLINE DESIG "0E 30 21 0F 0A", "0A B0 A1 0A"},
    {"empty line in between", DESIG "41 0A " DESIGLINE DESIG "42 0A", "41 0A 0A 42 0A"},
    {"empty last line", DESIG "41 0A " DESIGLINE, "41 0A 0A"},
    {"two empty lines", DESIGLINE DESIGLINE, "0A 0A"},
    {"empty lines in a row", DESIG "41 0A " DESIGLINE DESIGLINE DESIGLINE DESIG "42 0A",
     "41 0A 0A 0A 0A 42 0A"},
    {"the line after decides, shifted", DESIGLINE DESIG "0E 30 21 0F 0A " DESIGLINE,
     "0A B0 A1 0A 0A"},
    {"a designated line without Korean", DESIG "41 0A " DESIGLINE, "41 0A 0A"},
    {"a line with two designators counts", DESIG DESIG "41 0A " DESIGLINE, "41 0A 0A"},
    {"the next line's first four bytes only", DESIGLINE "41 " DESIG "0A", "41 0A"},
    {"a designator cut short on the next line", DESIGLINE "1B 24 29 41 0A", "1B 24 29 41 0A"},
    {"a designator cut short by the end", DESIGLINE "1B 24 29", "1B 24 29"},
    {"an empty line after is not designated", DESIGLINE "0A", "0A"},
    {"kshift's own output", "41 0A " DESIGLINE "0E 30 21 0F 0A", "41 0A B0 A1 0A"},
    {"kshift's output of two files, concatenated",
     "41 0A " DESIGLINE "0E 30 21 0F 0A " DESIGLINE "42 0E 30 22 0F 0A",
     "41 0A B0 A1 0A 42 B0 A2 0A"},
    {"an undesignated line between two designator lines",
     DESIG "41 0A 42 0A " DESIGLINE "0E 30 21 0F 0A", "41 0A 42 0A B0 A1 0A"},
    {"a designator line alone", DESIGLINE, ""},
};

// Through this base the tests reach checkcases without a kernel argument and decode without its
// namespace.
class Decoder : public kshifttest::perkernel {};

// Fed one byte per read, a designator arrives over four convert calls, so a possible start has to
// be held back. In 41 1B 24 29 the last three bytes can only come out at finish.
TEST_P(Decoder, Table) {
    checkcases(true, decodecases);
}

// Whether a designator line yields its LF may depend on the four bytes after it, so that LF has to
// wait. If they are another designator, it is written; if they are 1B 24 29 41, it is dropped and
// the four bytes come out as text. A designated line before is enough as well: 41 0A then gives 41
// 0A 0A.
TEST_P(Decoder, EveryLineDesignated) {
    checkcases(true, everylinecases);
}

// The shift state lasts to the end of the line, not to the end of a read.
TEST_P(Decoder, LongLineKeepsItsShiftAcrossReads) {
    // The designator line and SO give no output, so want starts empty.
    std::string in = unhex(DESIGLINE "0E");
    std::string want;
    // 400,000 bytes without an LF, so the line spans several reads at the two fixed sizes below.
    for (int i = 0; i < 200000; i++) {
        in += "\x30\x21";
        // A shift lost between two reads would leave 30 21 here.
        want += "\xB0\xA1";
    }
    in += unhex("0F 41 0A");
    // The 41 after SI shows that the shift has ended; still shifted, it would come out as C1.
    want += unhex("41 0A");
    // The odd sizes also cut inside a pair. The pairs start at offset 6, so a first read of 4095
    // bytes ends with 30 and the next begins with 21. LINESIZE is the largest piece codecrun
    // passes on.
    for (std::size_t piece : {std::size_t{4095}, std::size_t{65537}, kshift::LINESIZE}) {
        SCOPED_TRACE(piece);
        // Compared as a bool, so a failure does not print two strings of about 400,000 bytes.
        EXPECT_TRUE(decode(in, {piece}) == want);
    }
}

// TEST_P only defines patterns; they need this instantiation to run.
KSHIFT_PER_KERNEL(Decoder);

} // namespace

// Text whose lines end with CR LF, as mail carries it and Windows editors
// write it: the designator line ends as the line it stands before does,
// and a designator followed by CR LF at the start of a line is a designator
// line. Codec tables on every kernel set, the same tables through the
// binary, and round trips through it, also past a relay that makes every
// line end CR LF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codeccase.h"
#include "codecrun.h"
#include "everyline.h"
#include "kernel.h"
#include "kernelparam.h"
#include "relay.h"
#include "runbinary.h"

namespace {

using kshifttest::relay;

using kshifttest::codeccase;
using kshifttest::hex;
using kshifttest::runoptions;
using kshifttest::runresult;
using kshifttest::unhex;

#define CRLF "0D 0A "

const codeccase encodecases[] = {
    {"after an ASCII line", "61 62 0D 0A B0 A1 0D 0A",
     "61 62 0D 0A " DESIG CRLF "0E 30 21 0F 0D 0A"},
    {"Korean first, an ASCII line after", "B0 A1 0D 0A 41 0D 0A",
     DESIG CRLF "0E 30 21 0F 0D 0A 41 0D 0A"},
    {"a line ending with LF keeps LF", "B0 A1 0A", DESIGLINE "0E 30 21 0F 0A"},
    {"a line without line end keeps LF", "B0 A1", DESIGLINE "0E 30 21 0F"},
    {"only the line it stands before counts, not the one before", "41 0D 0A B0 A1 0A",
     "41 0D 0A " DESIGLINE "0E 30 21 0F 0A"},
    {"nor the lines after", "B0 A1 0A 41 0D 0A", DESIGLINE "0E 30 21 0F 0A 41 0D 0A"},
    {"the line's ASCII start stays after it", "61 62 B0 A1 63 0D 0A",
     DESIG CRLF "61 62 0E 30 21 0F 63 0D 0A"},
    {"a Korean byte right before CR LF", "41 B0 0D 0A", DESIG CRLF "41 0E 30 0F 0D 0A"},
    {"a CR inside the line is no line end", "B0 A1 0D 41 0A", DESIGLINE "0E 30 21 0F 0D 41 0A"},
    {"CR CR LF ends with CR LF", "B0 A1 0D 0D 0A", DESIG CRLF "0E 30 21 0F 0D 0D 0A"},
    {"LF CR is an LF line end", "B0 A1 0A 0D", DESIGLINE "0E 30 21 0F 0A 0D"},
    {"a CR that ends the input", "B0 A1 0D", DESIGLINE "0E 30 21 0F 0D"},
    {"empty lines before stay before", "0D 0A 0D 0A B0 A1 0D 0A",
     "0D 0A 0D 0A " DESIG CRLF "0E 30 21 0F 0D 0A"},
    {"one designator line for the text", "B0 A1 0D 0A B0 A2 0D 0A",
     DESIG CRLF "0E 30 21 0F 0D 0A 0E 30 22 0F 0D 0A"},
};

const codeccase decodecases[] = {
    {"kshift's own output", "61 62 0D 0A " DESIG CRLF "0E 30 21 0F 0D 0A",
     "61 62 0D 0A B0 A1 0D 0A"},
    {"a designator line alone yields nothing", DESIG CRLF, ""},
    {"a later designator line vanishes too", DESIG CRLF "41 0D 0A " DESIG CRLF "42 0D 0A",
     "41 0D 0A 42 0D 0A"},
    {"a CR not followed by LF is text", DESIG "0D 41 0A", "0D 41 0A"},
    {"CR CR LF: the first CR is text", DESIG "0D 0D 0A", "0D 0D 0A"},
    {"a CR that ends the input is text", DESIG "0D", "0D"},
    {"a CR, then a designator", DESIG "0D " DESIG "0A", "0D 0A"},
    {"LF, then CR", DESIG "0A 0D 0A", "0D 0A"},
    {"a designator inside a line keeps CR LF", "41 " DESIG CRLF, "41 0D 0A"},
    {"only a single designator takes CR LF", DESIG DESIG CRLF, "0D 0A"},
    {"a CR ahead of the designator", "0D " DESIG CRLF, "0D 0D 0A"},
    {"a CR in KS C 5601 stays", DESIG CRLF "0E 30 21 0D 0A", "B0 A1 0D 0A"},
};

// Mend 8 the same way: among designated lines a designator line is an
// empty line, and its CR LF is written.
const codeccase everylinecases[] = {
    {"empty first line", DESIG CRLF DESIG "0E 30 21 0F 0D 0A", "0D 0A B0 A1 0D 0A"},
    {"empty line in between", DESIG "41 0D 0A " DESIG CRLF DESIG "42 0D 0A",
     "41 0D 0A 0D 0A 42 0D 0A"},
    {"empty last line", DESIG "41 0D 0A " DESIG CRLF, "41 0D 0A 0D 0A"},
    {"two empty lines", DESIG CRLF DESIG CRLF, "0D 0A 0D 0A"},
    {"an LF one, then a CR LF one", DESIGLINE DESIG CRLF, "0A 0D 0A"},
    {"a CR LF one, then an LF one", DESIG CRLF DESIGLINE, "0D 0A 0A"},
    {"a line not designated drops the waiting CR LF", DESIG CRLF "41 0D 0A", "41 0D 0A"},
    {"kshift's output of two files, concatenated",
     "41 0D 0A " DESIG CRLF "0E 30 21 0F 0D 0A " DESIG CRLF "42 0E 30 22 0F 0D 0A",
     "41 0D 0A B0 A1 0D 0A 42 B0 A2 0D 0A"},
};

class CrLf : public kshifttest::perkernel {};

TEST_P(CrLf, EncoderTable) {
    checkcases(false, encodecases);
}

TEST_P(CrLf, DecoderTable) {
    checkcases(true, decodecases);
    checkcases(true, everylinecases);
}

// The kernel set goes to the child through the environment.
struct kernelenv {
    explicit kernelenv(const char* name) { setenv("KSHIFT_KERNEL", name, 1); }
    ~kernelenv() { unsetenv("KSHIFT_KERNEL"); }
};

// Runs kshift on input from a file operand, a pipe, and a pipe fed one
// byte at a time; each must give want.
void eachroute(bool decode, const std::string& input, const std::string& want,
               const std::string& what) {
    std::string dir = kshifttest::scratchdir();
    kshifttest::writefile(dir + "/in", input);
    runoptions o;
    if (decode) o.args.push_back("-u");
    o.dir = dir;
    o.args.push_back("in");
    runresult fromfile = kshifttest::runkshift(o);
    EXPECT_EQ(fromfile.status, 0) << what;
    EXPECT_EQ(hex(fromfile.out), hex(want)) << what << ", file operand";
    o.args.pop_back();
    o.input = input;
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
        o.piece = piece;
        runresult r = kshifttest::runkshift(o);
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(hex(r.out), hex(want)) << what << ", pipe fed in pieces of " << piece;
    }
    std::filesystem::remove_all(dir);
}

template <std::size_t N> void throughbinary(bool decode, const codeccase (&cases)[N]) {
    for (const codeccase& c : cases) eachroute(decode, unhex(c.in), unhex(c.out), c.what);
}

TEST_P(CrLf, TablesThroughTheBinary) {
    kernelenv env(GetParam()->name);
    throughbinary(false, encodecases);
    throughbinary(true, decodecases);
    throughbinary(true, everylinecases);
}

std::string datafile(const char* name) {
    return kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/tests/data/" + name);
}

// Empty lines first, in between and last, around two real documents.
std::string document() {
    return "\n\n" + datafile("hangul.euckr") + "\n" + datafile("ksc5601.euckr") + "\n\n";
}

// What a relay does that carries text with LF line ends.
std::string unrelay(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

TEST_P(CrLf, RoundTripsThroughTheBinary) {
    const std::string lf = document();
    ASSERT_GT(lf.size(), 18000u);
    ASSERT_EQ(lf.find('\r'), std::string::npos);
    const std::string crlf = relay(lf);
    const std::string iso = encode(crlf);
    ASSERT_EQ(iso.find("\x1B$)C\n"), std::string::npos) << "a designator line with a bare LF";
    // kshift's output for CR LF text is what a relay makes of its output for
    // the same text with LF line ends.
    EXPECT_TRUE(iso == relay(encode(lf)));
    EXPECT_TRUE(decode(iso) == crlf);

    kernelenv env(GetParam()->name);
    eachroute(false, crlf, iso, "CR LF text");
    eachroute(true, iso, crlf, "its ISO-2022-KR form");
    eachroute(true, relay(encode(lf)), crlf, "LF text encoded, then relayed with CR LF");
    eachroute(true, relay(unrelay(iso)), crlf, "CR LF text encoded, carried as LF, then CR LF");
}

// Text from encoders that designate every line, empty lines included, with
// CR LF line ends: a real document comes back exactly.
TEST_P(CrLf, EveryLineDesignatedDocument) {
    const std::string crlf = relay(document());
    const std::string iso = kshifttest::designateeveryline(
        crlf, [](const std::string& s) { return kshifttest::encode(s); });
    const std::string desig = "\x1B$)C";
    ASSERT_EQ(iso.rfind(desig + "\r\n" + desig + "\r\n" + desig, 0), 0u) << "two empty lines first";
    EXPECT_TRUE(decode(iso) == crlf) << "codec, in one read";
    EXPECT_TRUE(decode(iso, {1}) == crlf) << "codec, one byte per read";
    EXPECT_TRUE(decode(iso, {3, 5}) == crlf) << "codec, designators and line ends split";

    kernelenv env(GetParam()->name);
    eachroute(true, iso, crlf, "every line designated");
}

KSHIFT_PER_KERNEL(CrLf);

} // namespace

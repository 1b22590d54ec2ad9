// Decoding text from encoders that write the designator at the start of
// every line, empty lines included: a real document comes back exactly,
// whichever way the bytes arrive and whichever kernel set runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "codecrun.h"
#include "everyline.h"
#include "kernel.h"
#include "kernelparam.h"
#include "runbinary.h"

namespace {

using kshifttest::runoptions;
using kshifttest::runresult;

const std::string desig = "\x1B$)C";

std::string datafile(const char* name) {
    return kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/tests/data/" + name);
}

// Empty lines first, in between and last, around two real documents.
std::string document() {
    return "\n\n" + datafile("hangul.euckr") + "\n" + datafile("ksc5601.euckr") + "\n\n";
}

// The kernel set goes to the child through the environment.
struct kernelenv {
    explicit kernelenv(const char* name) { setenv("KSHIFT_KERNEL", name, 1); }
    ~kernelenv() { unsetenv("KSHIFT_KERNEL"); }
};

class EveryLineDesignated : public kshifttest::perkernel {};

TEST_P(EveryLineDesignated, DecodesBackToTheDocument) {
    std::string text = document();
    ASSERT_GT(text.size(), 18000u);
    std::string iso = kshifttest::designateeveryline(
        text, [](const std::string& s) { return kshifttest::encode(s); });
    ASSERT_EQ(iso.rfind(desig + "\n" + desig + "\n" + desig, 0), 0u) << "two empty lines first";
    EXPECT_TRUE(decode(iso) == text) << "codec, in one read";
    EXPECT_TRUE(decode(iso, {1}) == text) << "codec, one byte per read";
    EXPECT_TRUE(decode(iso, {3, 5}) == text) << "codec, designators split";

    kernelenv env(GetParam()->name);
    std::string dir = kshifttest::scratchdir();
    kshifttest::writefile(dir + "/in", iso);
    runoptions o;
    o.args = {"-u", "in"};
    o.dir = dir;
    runresult fromfile = kshifttest::runkshift(o);
    EXPECT_EQ(fromfile.status, 0);
    EXPECT_TRUE(fromfile.out == text) << "file operand";

    o.args = {"-u"};
    o.input = iso;
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
        runresult r = kshifttest::runkshift(o);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out == text) << "pipe fed in pieces of " << piece;
        o.piece = 1;
    }
    std::filesystem::remove_all(dir);
}

KSHIFT_PER_KERNEL(EveryLineDesignated);

} // namespace

// Decoding gives back what was encoded, for any input without the three
// bytes that ISO-2022-KR reserves, also after a relay has ended every line
// with CR LF; and what the encoder writes is 7-bit where it was Korean,
// designated once, and back in ASCII at every line end. Text as the
// encoders write it that designate every line decodes back too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes.h"
#include "everyline.h"
#include "fuzzcase.h"
#include "kernel.h"
#include "relay.h"

namespace {

using kshifttest::relay;

// Moves SO, SI and ESC to other control bytes rather than dropping them, so
// that the fuzzer's byte positions keep their meaning.
void unreserve(std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); i++) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == kshift::SO || b == kshift::SI || b == kshift::ESC)
            s[i] = static_cast<char>(b + 0x10);
    }
}

void checkencoded(const std::string& x, const std::string& e) {
    bool korean = false;
    for (unsigned char b : x) korean = korean || kshift::iskorean(b);
    const std::string desig(reinterpret_cast<const char*>(kshift::designator),
                            sizeof kshift::designator);
    std::size_t first = e.find(desig);
    if (korean != (first != std::string::npos))
        kshiftfuzz::fault("designator missing or uncalled for");
    if (korean && e.find(desig, first + 1) != std::string::npos)
        kshiftfuzz::fault("designator twice");
    bool shifted = false;
    for (unsigned char b : e) {
        if (kshift::iskorean(b)) kshiftfuzz::fault("a Korean byte left with its high bit");
        if (b == kshift::SO || b == kshift::SI) {
            if (shifted == (b == kshift::SO)) kshiftfuzz::fault("SO or SI that does not switch");
            shifted = b == kshift::SO;
        }
        if (b == kshift::LF && shifted) kshiftfuzz::fault("a line ends shifted out");
    }
    if (shifted) kshiftfuzz::fault("the output ends shifted out");
}

// x with LF line ends: the CRs right before each LF dropped.
std::string lfonly(const std::string& x) {
    std::string out;
    for (char c : x) {
        if (c == '\n')
            while (!out.empty() && out.back() == '\r') out.pop_back();
        out += c;
    }
    return out;
}

std::string designatelines(const std::string& x) {
    return kshifttest::designateeveryline(
        x, [](const std::string& s) { return kshiftfuzz::run(&kshift::scalarkernel, false, s); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kshift::kernel* k = kshiftfuzz::chosenkernel();
    kshiftfuzz::fuzzcase c = kshiftfuzz::readcase(data, size);
    unreserve(c.input, c.payloadat);
    std::string encoded = kshiftfuzz::run(k, false, c.input, c.cuts);
    checkencoded(c.input, encoded);
    kshiftfuzz::mustequal("decode(encode(x)) against x", c.input,
                          kshiftfuzz::run(k, true, encoded, c.cuts));
    const std::string lf = lfonly(c.input);
    kshiftfuzz::mustequal("decode(relay(encode(x))) against relay(x), x with LF line ends",
                          relay(lf),
                          kshiftfuzz::run(k, true, relay(kshiftfuzz::run(k, false, lf)), c.cuts));
    // Only a text of one empty line cannot come back: that alone is a
    // designator line.
    if (c.input != "\n" && c.input != "\r\n")
        kshiftfuzz::mustequal("decode(every line designated) against x", c.input,
                              kshiftfuzz::run(k, true, designatelines(c.input), c.cuts));
    return 0;
}

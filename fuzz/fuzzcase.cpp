/*
 * Turns a fuzzer's bytes into a text with read boundaries, and converts such a text through a
 * fresh codec. readcase() yields ascending cuts that may lie past the end of the input; run()
 * clamps them and hands each piece to a feeder, which splits it again at LINESIZE and collects the
 * output. The reporting functions print to stderr and abort.
 */
#include "fuzzcase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "choosekernel.h"
#include "codec.h"
#include "sizes.h"

namespace kshiftfuzz {

// The filler stops this many bytes short of the hold.
static constexpr std::size_t FILLERGAP = 32;

fuzzcase readcase(const std::uint8_t* data, std::size_t size) {
    fuzzcase c;
    if (size == 0) return c;
    // Limited to the bytes that follow the header, so that the payload length below cannot wrap
    // around.
    std::size_t ncuts = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    if ((data[0] & 0xE0) == 0xE0) c.input.assign(kshift::HOLDSIZE - FILLERGAP, 'A');
    c.payloadat = c.input.size();
    std::size_t at = c.payloadat;
    for (std::size_t i = 0; i < ncuts; i++) {
        // Bytes 02 00 01 then ABCD give cuts at 1 and 3, so run() reads A, BC and D. The added 1
        // keeps cuts strictly ascending.
        at += data[1 + i] + 1u;
        c.cuts.push_back(at);
    }
    c.input.append(reinterpret_cast<const char*>(data + 1 + ncuts), size - 1 - ncuts);
    return c;
}

const kshift::kernel* chosenkernel() {
    // KSHIFT_KERNEL is looked up on the first call only; later calls return the same set.
    static const kshift::kernel* const k = kshift::choosekernel();
    return k;
}

namespace {

// The driver's way: at most a read's worth at a time, into its room.
struct feeder {
    kshift::codec codec;
    std::vector<unsigned char> area;
    std::string out;

    void feed(const char* p, std::size_t n) {
        while (n > 0) {
            std::size_t k = std::min(n, kshift::LINESIZE);
            area.resize(codec.room(k));
            std::size_t w =
                codec.convert(reinterpret_cast<const unsigned char*>(p), k, area.data());
            out.append(reinterpret_cast<const char*>(area.data()), w);
            p += k;
            n -= k;
        }
    }
    void finish() {
        // finish() may still write bytes, so it needs room as well, asked for with no new input.
        area.resize(codec.room(0));
        out.append(reinterpret_cast<const char*>(area.data()), codec.finish(area.data()));
    }
};

} // namespace

std::string run(const kshift::kernel* k, bool decode, const std::string& input,
                const std::vector<std::size_t>& cuts) {
    feeder f{kshift::codec(decode, k), {}, {}};
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        cut = std::min(cut, input.size());
        // Cuts clamped to the same end would otherwise feed empty pieces.
        if (cut <= at) continue;
        f.feed(input.data() + at, cut - at);
        at = cut;
    }
    f.feed(input.data() + at, input.size() - at);
    f.finish();
    return f.out;
}

// Shows up to 16 bytes before the difference and 16 from it on, with the differing byte in
// brackets.
static void hexaround(const char* label, const std::string& s, std::size_t at) {
    std::size_t from = at < 16 ? 0 : at - 16;
    std::size_t to = std::min(s.size(), at + 16);
    std::fprintf(stderr, "  %s [%zu..%zu):", label, from, to);
    for (std::size_t i = from; i < to; i++)
        std::fprintf(stderr, i == at ? " [%02X]" : " %02X", static_cast<unsigned char>(s[i]));
    std::fputc('\n', stderr);
}

void mustequal(const char* what, const std::string& want, const std::string& got) {
    if (want == got) return;
    // If one output is the start of the other, this stops at the shorter one's length, and its
    // dump has no bracketed byte.
    auto diff = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
    std::size_t at = static_cast<std::size_t>(diff.first - want.begin());
    std::fprintf(stderr, "%s: outputs differ at byte %zu (lengths %zu and %zu)\n", what, at,
                 want.size(), got.size());
    hexaround("want", want, at);
    hexaround("got ", got, at);
    std::abort();
}

void fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace kshiftfuzz

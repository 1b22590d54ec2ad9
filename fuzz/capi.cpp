// The C interface's own state: the text cut into the fuzzer's pieces, and
// each call given one of the fuzzer's rooms, converts exactly as the codec
// converts the whole text, both ways; nothing lands past a room, and a
// reset in the middle of a text leaves a converter that converts the next
// text as a new one does.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzcase.h"
#include "kernel.h"
#include "kshift.h"

namespace {

constexpr std::size_t GUARDSIZE = 16;
constexpr char GUARD = '\x5A';

// The rooms, from the gaps between the cuts (1 to 256): up to 128 bytes as
// they are, above that in KiB, so that both small rooms and rooms past the
// interface's smallest piece are reached.
std::vector<std::size_t> rooms(const kshiftfuzz::fuzzcase& c) {
    std::vector<std::size_t> r;
    std::size_t at = c.payloadat;
    for (std::size_t cut : c.cuts) {
        std::size_t gap = cut - at;
        r.push_back(gap <= 128 ? gap : (gap - 128) * 1024);
        at = cut;
    }
    if (r.empty()) r.push_back(4096);
    std::rotate(r.begin(), r.begin() + 1, r.end()); // not the piece's own size
    return r;
}

struct caller {
    kshift_t* cd;
    std::vector<std::size_t> rooms;
    std::size_t calls = 0;
    std::string out;

    // Gives p[0..n) (or with p null, the end) until it is all taken.
    void put(const char* p, std::size_t n) {
        std::string piece(p ? p : "", p ? n : 0);
        char* in = piece.data();
        std::size_t inleft = piece.size();
        for (;;) {
            std::size_t size = rooms[calls++ % rooms.size()];
            std::string room(size + GUARDSIZE, GUARD);
            char* to = room.data();
            std::size_t outleft = size, before = inleft;
            std::size_t r = kshift_convert(cd, p ? &in : nullptr, &inleft, &to, &outleft);
            int error = errno;
            std::size_t wrote = static_cast<std::size_t>(to - room.data());
            if (wrote != size - outleft) kshiftfuzz::fault("outbuf and outleft disagree");
            if (in != piece.data() + piece.size() - inleft)
                kshiftfuzz::fault("inbuf and inleft disagree");
            if (room.find_first_not_of(GUARD, size) != std::string::npos)
                kshiftfuzz::fault("written past the room");
            out.append(room.data(), wrote);
            if (r == 0) {
                if (p && inleft != 0) kshiftfuzz::fault("0 with input left");
                return;
            }
            if (error != E2BIG) kshiftfuzz::fault("failed otherwise than with E2BIG");
            if (wrote == 0 && inleft == before) kshiftfuzz::fault("E2BIG without progress");
        }
    }

    // The input in the pieces the cuts make, the first `pieces` of them, or
    // all and the end.
    void text(const kshiftfuzz::fuzzcase& c, std::size_t pieces = SIZE_MAX) {
        std::size_t at = 0, n = 0;
        for (std::size_t cut : c.cuts) {
            cut = std::min(cut, c.input.size());
            if (n++ == pieces) return;
            if (cut <= at) continue;
            put(c.input.data() + at, cut - at);
            at = cut;
        }
        if (pieces != SIZE_MAX) return;
        put(c.input.data() + at, c.input.size() - at);
        put(nullptr, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kshiftfuzz::fuzzcase c = kshiftfuzz::readcase(data, size);
    for (bool decode : {false, true}) {
        std::string whole = kshiftfuzz::run(kshift::fastestkernel(), decode, c.input);
        kshift_t* cd = kshift_open(decode ? KSHIFT_DECODE : KSHIFT_ENCODE);
        if (cd == nullptr) kshiftfuzz::fault("kshift_open failed");
        caller once{cd, rooms(c), 0, {}};
        once.text(c);
        kshiftfuzz::mustequal(decode ? "decode, C interface against the codec"
                                     : "encode, C interface against the codec",
                              whole, once.out);
        caller again{cd, once.rooms, once.calls + 1, {}};
        again.text(c, c.cuts.size() / 2);
        if (kshift_convert(cd, nullptr, nullptr, nullptr, nullptr) != 0)
            kshiftfuzz::fault("the reset failed");
        again.out.clear();
        again.text(c);
        kshiftfuzz::mustequal(decode ? "decode, after a reset" : "encode, after a reset", whole,
                              again.out);
        kshift_close(cd);
    }
    return 0;
}

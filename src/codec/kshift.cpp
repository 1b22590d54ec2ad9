// The C interface: a codec object, and the output it made that did not fit
// the caller's room yet.
//
// The codec writes up to room(n) bytes for n bytes of input. Where the
// caller's room is that big, the output goes straight in; where it is not,
// it is made in `pending` and handed out as the caller brings room.

// C++ cannot have a class and a namespace both named kshift, and the codec's
// namespace has that name; in this file the C struct is called
// kshiftconverter. C linkage keeps the tag out of every symbol.
#pragma GCC visibility push(default)
#define kshift kshiftconverter
#include "kshift.h"
#undef kshift
#pragma GCC visibility pop

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "codec.h"

struct kshiftconverter {
    explicit kshiftconverter(bool decode) : codec(decode) {}
    kshift::codec codec;
    std::unique_ptr<unsigned char[]> pending;
    std::size_t size = 0; // of pending
    std::size_t at = 0;   // pending[at..end) waits for room
    std::size_t end = 0;
};

namespace {

// Input goes to the codec a block at a time, as the program reads it; a
// smaller room gets smaller pieces, down to SMALLEST, so that most of the
// output still goes straight into it.
constexpr std::size_t BLOCK = 128 * 1024;
constexpr std::size_t SMALLEST = 4096;

std::size_t fail(int error) {
    errno = error;
    return static_cast<std::size_t>(-1);
}

// Hands out what waits, as far as the room goes; true when nothing waits.
bool deliver(kshiftconverter* cd, char** outbuf, std::size_t* outleft) {
    std::size_t n = std::min(cd->end - cd->at, *outleft);
    if (n == 0) return cd->at == cd->end;
    std::memcpy(*outbuf, cd->pending.get() + cd->at, n);
    cd->at += n;
    *outbuf += n;
    *outleft -= n;
    return cd->at == cd->end;
}

// The largest part of the next n bytes of input, give or take a sixteenth,
// whose output surely fits the room; at least SMALLEST, which may not fit.
std::size_t piece(const kshift::codec& c, std::size_t n, std::size_t outleft) {
    if (n <= SMALLEST || c.room(n) <= outleft) return n;
    std::size_t fits = SMALLEST, fails = n;
    if (c.room(fits) > outleft) return fits;
    while (fails - fits > fits / 16) {
        std::size_t mid = fits + (fails - fits) / 2;
        (c.room(mid) <= outleft ? fits : fails) = mid;
    }
    return fits;
}

// Pending's room for `need` bytes; false when memory is short. Only called
// when nothing waits in it. The room the encoder asks for grows with its
// hold, byte by byte when the caller's pieces are that small: pending grows
// by doubling, so that it is made anew only a few times.
bool reserve(kshiftconverter* cd, std::size_t need) {
    if (need <= cd->size) return true;
    std::size_t size = std::max(need, 2 * cd->size);
    cd->pending.reset(new (std::nothrow) unsigned char[size]);
    cd->size = cd->pending ? size : 0;
    return cd->size != 0;
}

std::size_t takeinput(kshiftconverter* cd, char** inbuf, std::size_t* inleft, char** outbuf,
                      std::size_t* outleft) {
    while (*inleft > 0) {
        std::size_t n = piece(cd->codec, std::min(*inleft, BLOCK), *outleft);
        std::size_t need = cd->codec.room(n);
        const auto* src = reinterpret_cast<const unsigned char*>(*inbuf);
        if (need <= *outleft) {
            std::size_t wrote =
                cd->codec.convert(src, n, reinterpret_cast<unsigned char*>(*outbuf));
            *outbuf += wrote;
            *outleft -= wrote;
        } else {
            if (!reserve(cd, need)) return fail(ENOMEM);
            cd->at = 0;
            cd->end = cd->codec.convert(src, n, cd->pending.get());
        }
        *inbuf += n;
        *inleft -= n;
        if (!deliver(cd, outbuf, outleft)) return fail(E2BIG);
    }
    return 0;
}

std::size_t endtext(kshiftconverter* cd, char** outbuf, std::size_t* outleft) {
    std::size_t need = cd->codec.room(0);
    if (need <= *outleft) {
        std::size_t wrote = cd->codec.finish(reinterpret_cast<unsigned char*>(*outbuf));
        *outbuf += wrote;
        *outleft -= wrote;
        return 0;
    }
    if (!reserve(cd, need)) return fail(ENOMEM);
    cd->at = 0;
    cd->end = cd->codec.finish(cd->pending.get());
    return deliver(cd, outbuf, outleft) ? 0 : fail(E2BIG);
}

} // namespace

kshiftconverter* kshift_open(int direction) {
    if (direction != KSHIFT_ENCODE && direction != KSHIFT_DECODE) {
        errno = EINVAL;
        return nullptr;
    }
    try {
        return new kshiftconverter(direction == KSHIFT_DECODE);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    }
}

std::size_t kshift_convert(kshiftconverter* cd, char** inbuf, std::size_t* inleft, char** outbuf,
                           std::size_t* outleft) {
    if (cd == nullptr || outbuf == nullptr || *outbuf == nullptr || outleft == nullptr)
        return fail(EINVAL);
    bool ending = inbuf == nullptr || *inbuf == nullptr;
    if (!ending && inleft == nullptr) return fail(EINVAL);
    // What an earlier call made comes out first, ahead of anything new.
    if (!deliver(cd, outbuf, outleft)) return fail(E2BIG);
    return ending ? endtext(cd, outbuf, outleft) : takeinput(cd, inbuf, inleft, outbuf, outleft);
}

int kshift_close(kshiftconverter* cd) {
    if (cd == nullptr) {
        errno = EINVAL;
        return -1;
    }
    delete cd;
    return 0;
}

const char* kshift_version(void) {
    return KSHIFT_VERSION;
}

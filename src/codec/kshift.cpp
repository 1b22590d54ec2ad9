// The C interface: a codec object, and the output it made that did not fit
// the caller's room yet.
//
// The codec writes up to room(n) bytes for n bytes of input. Where the
// caller's room is that big, the output goes straight in; where it is not,
// it is made in `pending` and handed out as the caller brings room.
//
// A C program links this without the C++ runtime: memory comes from malloc,
// and nothing throws.
#define KSHIFT_BUILDING_LIBRARY
#include "kshift.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codec.h"

struct kshift_converter {
    explicit kshift_converter(bool decode) : codec(decode) {}
    ~kshift_converter() { std::free(pending); }
    kshift_converter(const kshift_converter&) = delete;
    kshift_converter& operator=(const kshift_converter&) = delete;
    kshift::codec codec;
    unsigned char* pending = nullptr;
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
bool deliver(kshift_converter* cd, char** outbuf, std::size_t* outleft) {
    std::size_t n = std::min(cd->end - cd->at, *outleft);
    if (n == 0) return cd->at == cd->end;
    std::memcpy(*outbuf, cd->pending + cd->at, n);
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
bool reserve(kshift_converter* cd, std::size_t need) {
    if (need <= cd->size) return true;
    std::size_t size = std::max(need, 2 * cd->size);
    std::free(cd->pending);
    cd->pending = static_cast<unsigned char*>(std::malloc(size));
    cd->size = cd->pending ? size : 0;
    return cd->size != 0;
}

std::size_t takeinput(kshift_converter* cd, char** inbuf, std::size_t* inleft, char** outbuf,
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
            cd->end = cd->codec.convert(src, n, cd->pending);
        }
        *inbuf += n;
        *inleft -= n;
        if (!deliver(cd, outbuf, outleft)) return fail(E2BIG);
    }
    return 0;
}

std::size_t endtext(kshift_converter* cd, char** outbuf, std::size_t* outleft) {
    std::size_t need = cd->codec.room(0);
    if (need <= *outleft) {
        std::size_t wrote = cd->codec.finish(reinterpret_cast<unsigned char*>(*outbuf));
        *outbuf += wrote;
        *outleft -= wrote;
        return 0;
    }
    if (!reserve(cd, need)) return fail(ENOMEM);
    cd->at = 0;
    cd->end = cd->codec.finish(cd->pending);
    return deliver(cd, outbuf, outleft) ? 0 : fail(E2BIG);
}

// Back to the start of a text, as iconv(3) does for all-null arguments.
std::size_t reset(kshift_converter* cd) {
    cd->codec.reset();
    cd->at = cd->end = 0;
    return 0;
}

} // namespace

kshift_t* kshift_open(int direction) {
    if (direction != KSHIFT_ENCODE && direction != KSHIFT_DECODE) {
        errno = EINVAL;
        return nullptr;
    }
    void* memory = std::malloc(sizeof(kshift_converter));
    if (memory == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* cd = new (memory) kshift_converter(direction == KSHIFT_DECODE);
    if (!cd->codec.ready()) {
        kshift_close(cd);
        errno = ENOMEM;
        return nullptr;
    }
    return cd;
}

std::size_t kshift_convert(kshift_t* cd, char** inbuf, std::size_t* inleft, char** outbuf,
                           std::size_t* outleft) {
    if (cd != nullptr && inbuf == nullptr && inleft == nullptr && outbuf == nullptr &&
        outleft == nullptr)
        return reset(cd);
    if (cd == nullptr || outbuf == nullptr || *outbuf == nullptr || outleft == nullptr)
        return fail(EINVAL);
    bool ending = inbuf == nullptr || *inbuf == nullptr;
    if (!ending && inleft == nullptr) return fail(EINVAL);
    // What an earlier call made comes out first, ahead of anything new.
    if (!deliver(cd, outbuf, outleft)) return fail(E2BIG);
    return ending ? endtext(cd, outbuf, outleft) : takeinput(cd, inbuf, inleft, outbuf, outleft);
}

int kshift_close(kshift_t* cd) {
    if (cd == nullptr) {
        errno = EINVAL;
        return -1;
    }
    cd->~kshift_converter();
    std::free(cd);
    return 0;
}

#define KSHIFT_STRING(x) #x
#define KSHIFT_DOTTED(a, b, c) KSHIFT_STRING(a) "." KSHIFT_STRING(b) "." KSHIFT_STRING(c)

const char* kshift_version(void) {
    return KSHIFT_DOTTED(KSHIFT_VERSION_MAJOR, KSHIFT_VERSION_MINOR, KSHIFT_VERSION_PATCH);
}

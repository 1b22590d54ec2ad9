// The C interface when memory runs short: ENOMEM, nothing taken or written,
// and no exception out of the library. This program replaces operator new
// so that allocations from a chosen size on fail; the library's calls reach
// the replacement.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "kshift.h"

namespace {

std::size_t failfrom = SIZE_MAX; // allocations of this many bytes or more fail

void* allocate(std::size_t n) noexcept {
    return n >= failfrom ? nullptr : std::malloc(n == 0 ? 1 : n);
}

} // namespace

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Allocations of `from` bytes or more fail while one of these lives; the
// test's own checks wait until it is gone.
struct shortmemory {
    explicit shortmemory(std::size_t from) { failfrom = from; }
    ~shortmemory() { failfrom = SIZE_MAX; }
};

TEST(CInterfaceMemory, OpenFailsWithEnomem) {
    for (int direction : {KSHIFT_ENCODE, KSHIFT_DECODE}) {
        kshift_t* cd;
        int error;
        {
            shortmemory none(0);
            errno = 0;
            cd = kshift_open(direction);
            error = errno;
        }
        EXPECT_EQ(cd, nullptr);
        EXPECT_EQ(error, ENOMEM);
    }
    // Only the encoder holds a megabyte back.
    kshift_t *encoder, *decoder;
    int error;
    {
        shortmemory nohold(512 * 1024);
        errno = 0;
        encoder = kshift_open(KSHIFT_ENCODE);
        error = errno;
        decoder = kshift_open(KSHIFT_DECODE);
    }
    EXPECT_EQ(encoder, nullptr);
    EXPECT_EQ(error, ENOMEM);
    EXPECT_NE(decoder, nullptr);
    kshift_close(decoder);
}

// The rest of the input, then the end, through a room of one byte.
std::string rest(kshift_t* cd, char* in, std::size_t inleft) {
    std::string out;
    char room[1];
    for (bool ending = inleft == 0;;) {
        char* to = room;
        std::size_t outleft = sizeof room;
        std::size_t r = kshift_convert(cd, ending ? nullptr : &in, &inleft, &to, &outleft);
        out.append(room, to);
        if (r != 0 && errno != E2BIG) {
            ADD_FAILURE() << "errno " << errno;
            return out;
        }
        if (r == 0 && ending) return out;
        if (r == 0) ending = true;
    }
}

// Output that does not fit the room needs memory to wait in; without it
// the call fails, and the caller may try again.
TEST(CInterfaceMemory, ConvertFailsWithEnomemAndTakesNothing) {
    const std::string want = "\x1B$)C\nab \x0E\x30\x21\x0F";
    for (bool ending : {false, true}) {
        kshift_t* cd = kshift_open(KSHIFT_ENCODE);
        ASSERT_NE(cd, nullptr);
        std::string input = "ab \xB0\xA1", out;
        char* in = input.data();
        std::size_t inleft = input.size();
        if (ending) { // all taken with ample room: only the closing SI is left
            char big[4096];
            char* to = big;
            std::size_t outleft = sizeof big;
            ASSERT_EQ(kshift_convert(cd, &in, &inleft, &to, &outleft), 0u);
            out.assign(big, to);
        }
        char room[1];
        char* to = room;
        std::size_t outleft = sizeof room;
        std::size_t r;
        int error;
        {
            shortmemory none(0);
            errno = 0;
            r = kshift_convert(cd, ending ? nullptr : &in, &inleft, &to, &outleft);
            error = errno;
        }
        EXPECT_EQ(r, static_cast<std::size_t>(-1));
        EXPECT_EQ(error, ENOMEM);
        EXPECT_EQ(in, input.data() + input.size() - inleft);
        EXPECT_EQ(inleft, ending ? 0 : input.size());
        EXPECT_EQ(to, room);
        EXPECT_EQ(outleft, sizeof room);
        out += rest(cd, in, inleft);
        EXPECT_EQ(out, want) << (ending ? "ending" : "converting");
        kshift_close(cd);
    }
}

} // namespace

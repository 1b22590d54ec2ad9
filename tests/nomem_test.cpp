// The C interface when memory runs short: ENOMEM, with the pointers and
// counts telling how far it got. This program replaces malloc (the C
// library's own allocator stays underneath) so that allocations from a
// chosen size on fail; the library's calls reach the replacement.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kshift.h"

namespace {

std::size_t failfrom = SIZE_MAX; // allocations of this many bytes or more fail

} // namespace

extern "C" void* __libc_malloc(std::size_t n);

extern "C" void* malloc(std::size_t n) {
    return n >= failfrom ? nullptr : __libc_malloc(n);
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
// the call fails before it takes anything, and the caller may try again.
TEST(CInterfaceMemory, ConvertFailsWithEnomemBeforeItTakesAnything) {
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

// ENOMEM may come after part of the input was taken: a long line, held
// back in the encoder, asks for ever more room to wait in. The pointers and
// counts tell how far the call got, and what it took is part of the text:
// the caller goes on from there.
TEST(CInterfaceMemory, EnomemAfterPartOfTheInputTellsHowFar) {
    std::string input(599998, 'a');
    input += "\xB0\xA1";
    std::string want, out;
    {
        kshift_t* cd = kshift_open(KSHIFT_ENCODE);
        ASSERT_NE(cd, nullptr);
        std::string room(2 * input.size() + 64, '\0');
        char* in = input.data();
        std::size_t inleft = input.size();
        char* to = room.data();
        std::size_t outleft = room.size();
        ASSERT_EQ(kshift_convert(cd, &in, &inleft, &to, &outleft), 0u);
        ASSERT_EQ(kshift_convert(cd, nullptr, nullptr, &to, &outleft), 0u);
        want.assign(room.data(), to);
        kshift_close(cd);
    }
    kshift_t* cd = kshift_open(KSHIFT_ENCODE);
    ASSERT_NE(cd, nullptr);
    char room[5000];
    char* in = input.data();
    std::size_t inleft = input.size();
    char* to = room;
    std::size_t outleft = sizeof room;
    std::size_t r;
    int error;
    {
        shortmemory some(64 * 1024);
        errno = 0;
        r = kshift_convert(cd, &in, &inleft, &to, &outleft);
        error = errno;
    }
    ASSERT_EQ(r, static_cast<std::size_t>(-1));
    EXPECT_EQ(error, ENOMEM);
    EXPECT_GT(inleft, 0u);
    EXPECT_LT(inleft, input.size()) << "nothing was taken before memory ran short";
    EXPECT_EQ(in, input.data() + input.size() - inleft);
    EXPECT_EQ(static_cast<std::size_t>(to - room), sizeof room - outleft);
    out.assign(room, to);
    for (bool ending = false;;) {
        to = room;
        outleft = sizeof room;
        r = kshift_convert(cd, ending ? nullptr : &in, &inleft, &to, &outleft);
        out.append(room, to);
        if (r != 0) {
            ASSERT_EQ(errno, E2BIG);
            continue;
        }
        if (ending) break;
        ending = true;
    }
    EXPECT_EQ(out.size(), want.size());
    EXPECT_TRUE(out == want) << "the text came out otherwise than in one call";
    kshift_close(cd);
}

} // namespace

// The C interface: whatever the sizes of its caller's buffers, a text comes
// out as the program writes it, and nothing lands outside the room given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kshift.h"
#include "runbinary.h"

// A C++ program may keep its wrapper in a namespace kshift: the header's
// struct is kshift_converter.
namespace kshift {}

namespace {

constexpr std::size_t HOLD = 1024 * 1024; // the encoder's hold of a line's start
constexpr std::size_t WHOLE = 0;          // a buffer the size the whole text needs
const std::size_t sizes[] = {1, 3, 64, 4096, WHOLE};
constexpr std::size_t GUARDSIZE = 16;
constexpr char GUARD = '\x5A';

std::string datafile(const std::string& name) {
    return kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/tests/data/" + name);
}

// The program's output for the same bytes, once per text.
const std::string& oracle(int direction, const std::string& input) {
    static std::map<std::pair<int, std::string>, std::string> seen;
    auto key = std::make_pair(direction, input);
    auto found = seen.find(key);
    if (found != seen.end()) return found->second;
    std::vector<std::string> args;
    if (direction == KSHIFT_DECODE) args.push_back("-u");
    kshifttest::runresult r = kshifttest::runkshift(args, input);
    EXPECT_EQ(r.status, 0) << r.err;
    return seen.emplace(key, r.out).first->second;
}

std::string encoded(const std::string& text) {
    return oracle(KSHIFT_ENCODE, text);
}

// The caller's room for one call's output, with guard bytes after it.
struct outroom {
    explicit outroom(std::size_t n) : size(n), area(n + GUARDSIZE, GUARD) {}
    std::size_t size;
    std::vector<char> area;
    bool guarded() const {
        return std::all_of(area.begin() + static_cast<std::ptrdiff_t>(size), area.end(),
                           [](char c) { return c == GUARD; });
    }
};

// Calls kshift_convert until it returns 0, each time into `room`; a null
// `in` ends the text. Appends the output to `out`; false after a failure,
// which it reports.
bool drain(kshift_t* cd, char** in, std::size_t* inleft, outroom& room, std::string& out) {
    for (;;) {
        char* to = room.area.data();
        std::size_t outleft = room.size;
        std::size_t before = in != nullptr ? *inleft : 0;
        errno = 0;
        std::size_t r = kshift_convert(cd, in, inleft, &to, &outleft);
        int error = errno;
        std::size_t wrote = static_cast<std::size_t>(to - room.area.data());
        if (wrote != room.size - outleft) {
            ADD_FAILURE() << "outbuf advanced " << wrote << ", outleft by " << room.size - outleft;
            return false;
        }
        if (!room.guarded()) {
            ADD_FAILURE() << "written past the room of " << room.size << " bytes";
            return false;
        }
        out.append(room.area.data(), wrote);
        if (r == 0) return true;
        if (r != static_cast<std::size_t>(-1) || error != E2BIG) {
            ADD_FAILURE() << "returned " << r << ", errno " << error;
            return false;
        }
        if (wrote == 0 && (in == nullptr || *inleft == before)) {
            ADD_FAILURE() << "E2BIG without progress, room " << room.size;
            return false;
        }
    }
}

bool drain(kshift_t* cd, char** in, std::size_t* inleft, std::size_t size, std::string& out) {
    outroom room(size);
    return drain(cd, in, inleft, room, out);
}

// The text converted through the C interface, cut into pieces of insize
// bytes, each call given outsize bytes of room.
std::string capirun(int direction, std::string input, std::size_t insize, std::size_t outsize) {
    outroom room(outsize == WHOLE ? 3 * input.size() + HOLD + 4096 : outsize);
    kshift_t* cd = kshift_open(direction);
    std::string out;
    std::size_t at = 0;
    do {
        std::size_t n = insize == WHOLE ? input.size() : std::min(insize, input.size() - at);
        char* in = input.data() + at;
        std::size_t inleft = n;
        if (!drain(cd, &in, &inleft, room, out)) break;
        EXPECT_EQ(inleft, 0u);
        EXPECT_EQ(in, input.data() + at + n);
        at += n;
    } while (at < input.size());
    drain(cd, nullptr, nullptr, room, out);
    kshift_close(cd);
    return out;
}

struct text {
    const char* name;
    int direction;
    std::string bytes;
};

std::vector<text> texts() {
    std::string a(HOLD - 1, 'a');
    return {
        {"hangul", KSHIFT_ENCODE, datafile("hangul.euckr")},
        {"ksc5601", KSHIFT_ENCODE, datafile("ksc5601.euckr")},
        {"hangul, encoded", KSHIFT_DECODE, encoded(datafile("hangul.euckr"))},
        {"ksc5601, encoded", KSHIFT_DECODE, encoded(datafile("ksc5601.euckr"))},
        {"empty", KSHIFT_ENCODE, ""},
        {"empty", KSHIFT_DECODE, ""},
        {"ASCII only", KSHIFT_ENCODE, "plain\nASCII\n"},
        {"Korean at the end: the closing SI", KSHIFT_ENCODE, "ab \xB0\xA1"},
        {"no LF, no Korean: all held to the end", KSHIFT_ENCODE, std::string(5000, 'x')},
        {"designators at every offset", KSHIFT_DECODE,
         "ab\n\x1B$)C\n\x0E\x30\x21\x0F\nx\x1B$)C\x0E\x30\x21\nxy\x1B$)C\x0E\x30\n"
         "\x1B$)\x1B$)C\n\x1B$)C\n\n"},
        {"a designator cut short by the end", KSHIFT_DECODE, "\x1B$)C\x0E\x30 x\x1B$)"},
        {"CR LF lines", KSHIFT_ENCODE, "ab\r\n\xB0\xA1\r\r\n\r\n\xB0\r\n"},
        {"CR LF lines, encoded", KSHIFT_DECODE, encoded("ab\r\n\xB0\xA1\r\r\n\r\n\xB0\r\n")},
        {"a designator line cut before its LF", KSHIFT_DECODE, "x\n\x1B$)C\r"},
        {"the hold, just filled", KSHIFT_ENCODE, "ascii\n" + a + "\xB0\xA1\n"},
        {"the hold, outgrown", KSHIFT_ENCODE, "ascii\n" + a + "aa\xB0\xA1\n"},
        {"Korean after a line longer than the hold", KSHIFT_ENCODE, a + "aa\n\xB0\xA1\n"},
        {"the hold, encoded", KSHIFT_DECODE, encoded("ascii\n" + a + "\xB0\xA1\n")},
    };
}

std::string sizename(std::size_t n) {
    return n == WHOLE ? "whole" : std::to_string(n);
}

TEST(CInterface, OutputIsTheProgramsForEveryBufferSize) {
    for (const text& t : texts()) {
        const std::string& want = oracle(t.direction, t.bytes);
        for (std::size_t insize : sizes) {
            for (std::size_t outsize : sizes) {
                std::string got = capirun(t.direction, t.bytes, insize, outsize);
                EXPECT_TRUE(got == want)
                    << t.name << (t.direction == KSHIFT_DECODE ? ", decoded" : ", encoded")
                    << ", input in " << sizename(insize) << ", output in " << sizename(outsize)
                    << ": " << got.size() << " bytes, want " << want.size();
            }
        }
    }
}

// Ends the text with inbuf null or *inbuf null, as the caller prefers.
std::string endtext(kshift_t* cd, bool nullinbuf) {
    std::string out;
    char* none = nullptr;
    std::size_t zero = 0;
    if (nullinbuf)
        drain(cd, nullptr, nullptr, 4096, out);
    else
        drain(cd, &none, &zero, 4096, out);
    return out;
}

std::string convert(kshift_t* cd, std::string input, std::size_t room = 4096) {
    std::string out;
    char* in = input.data();
    std::size_t inleft = input.size();
    drain(cd, &in, &inleft, room, out);
    return out;
}

TEST(CInterface, EndingTwiceAddsNothing) {
    for (bool nullinbuf : {true, false}) {
        kshift_t* cd = kshift_open(KSHIFT_ENCODE);
        std::string out = convert(cd, "ab \xB0\xA1");
        out += endtext(cd, nullinbuf);
        EXPECT_EQ(out, oracle(KSHIFT_ENCODE, "ab \xB0\xA1"));
        EXPECT_EQ(endtext(cd, nullinbuf), "");
        kshift_close(cd);
    }
}

// After the end a converter is at the start of a new text: the designator
// is written (encoding) or needed (decoding) again.
TEST(CInterface, AfterTheEndANewTextStarts) {
    std::string first = "\xB0\xA1", second = datafile("hangul.euckr");
    for (int direction : {KSHIFT_ENCODE, KSHIFT_DECODE}) {
        if (direction == KSHIFT_DECODE) {
            first = encoded(first);
            second = "no designator yet: \x0E\x30\x21\x0F\n" + encoded(second);
        }
        kshift_t* cd = kshift_open(direction);
        std::string out = convert(cd, first);
        out += endtext(cd, true);
        out += convert(cd, second);
        out += endtext(cd, true);
        EXPECT_TRUE(out == oracle(direction, first) + oracle(direction, second))
            << "direction " << direction;
        kshift_close(cd);
    }
}

// A caller may end the text while output of earlier input still waits: it
// comes out ahead of the end, and the input not taken stays the caller's.
TEST(CInterface, EndingWhileOutputWaits) {
    std::string input = datafile("hangul.euckr");
    kshift_t* cd = kshift_open(KSHIFT_ENCODE);
    char room[1];
    char *in = input.data(), *to = room;
    std::size_t inleft = input.size(), outleft = sizeof room;
    ASSERT_EQ(kshift_convert(cd, &in, &inleft, &to, &outleft), static_cast<std::size_t>(-1));
    ASSERT_EQ(errno, E2BIG);
    std::size_t taken = input.size() - inleft;
    ASSERT_GT(taken, 0u);
    std::string out(room, 1);
    drain(cd, nullptr, nullptr, 1, out);
    EXPECT_TRUE(out == oracle(KSHIFT_ENCODE, input.substr(0, taken))) << taken << " bytes taken";
    kshift_close(cd);
}

struct badcall {
    const char* what;
    bool nullcd, nullinleft, nulloutbuf, nullstaroutbuf, nulloutleft, ending;
};

const badcall badcalls[] = {
    {"null converter", true, false, false, false, false, false},
    {"null converter, ending", true, false, false, false, false, true},
    {"null inleft", false, true, false, false, false, false},
    {"null outbuf", false, false, true, false, false, false},
    {"null outbuf, ending", false, false, true, false, false, true},
    {"null *outbuf", false, false, false, true, false, false},
    {"null *outbuf, ending", false, false, false, true, false, true},
    {"null outleft", false, false, false, false, true, false},
    {"null outleft, ending", false, false, false, false, true, true},
    // Only all four null with a converter is the reset.
    {"all null but the converter's: no converter", true, true, true, false, true, true},
    {"all null but inleft", false, false, true, false, true, true},
    {"all null but inbuf", false, true, true, false, true, false},
};

// A bad argument fails with EINVAL, moves no pointer, and leaves the
// converter as it was.
TEST(CInterface, NullArgumentsGetEinval) {
    std::string before = "ab\n\xB0", after = "\xA1 cd\n";
    for (const badcall& c : badcalls) {
        kshift_t* cd = kshift_open(KSHIFT_ENCODE);
        std::string out = convert(cd, before);
        std::string input = "\xB0\xA1";
        char room[64];
        char *in = input.data(), *to = room;
        std::size_t inleft = input.size(), outleft = sizeof room;
        char* none = nullptr;
        char** outbuf = c.nulloutbuf ? nullptr : c.nullstaroutbuf ? &none : &to;
        errno = 0;
        std::size_t r = kshift_convert(c.nullcd ? nullptr : cd, c.ending ? nullptr : &in,
                                       c.nullinleft ? nullptr : &inleft, outbuf,
                                       c.nulloutleft ? nullptr : &outleft);
        EXPECT_EQ(r, static_cast<std::size_t>(-1)) << c.what;
        EXPECT_EQ(errno, EINVAL) << c.what;
        EXPECT_EQ(in, input.data()) << c.what;
        EXPECT_EQ(inleft, input.size()) << c.what;
        EXPECT_EQ(to, room) << c.what;
        EXPECT_EQ(outleft, sizeof room) << c.what;
        out += convert(cd, after);
        out += endtext(cd, true);
        EXPECT_EQ(out, oracle(KSHIFT_ENCODE, before + after)) << c.what;
        kshift_close(cd);
    }
}

// Where a reset finds the converter, and the text it is then given.
struct resetcase {
    const char* what;
    int direction;
    std::string before; // converted, not ended
    std::size_t room;   // for the call that converts it
    std::string after;  // a whole text
};

std::vector<resetcase> resetcases() {
    std::string hangul = datafile("hangul.euckr");
    return {
        {"a line's start held", KSHIFT_ENCODE, "ab", 4096, "cd \xB0\xA1\n"},
        {"a Korean line held to its end", KSHIFT_ENCODE, "ab \xB0\xA1", 4096, "\xB0\xA1\r\n"},
        {"the designator out, inside SO", KSHIFT_ENCODE, "\xB0\xA1\nx\xB0", 4096,
         "\xA1y\n\xB0\xA1\n"},
        {"output waiting for room", KSHIFT_ENCODE, hangul, 1, "ab\n\xB0\xA1\n"},
        {"the designator seen", KSHIFT_DECODE, encoded("\xB0\xA1\n"), 4096,
         "\x0E\x30\x21\x0F\n" + encoded("\xB0\xA1\n")},
        {"a designator begun", KSHIFT_DECODE, "x\n\x1B$", 4096, ")C\n\x0E\x30\x21\x0F\n"},
        {"a designator line without its LF", KSHIFT_DECODE, "\x1B$)C\r", 4096, "\nab\n"},
        {"output waiting for room, decoding", KSHIFT_DECODE, encoded(hangul), 1, "ab\n"},
    };
}

// kshift_convert(cd, NULL, NULL, NULL, NULL) drops everything the
// converter holds, as iconv(3) does: the next text converts as in a fresh
// converter.
TEST(CInterface, ResetDropsWhatTheConverterHolds) {
    for (const resetcase& c : resetcases()) {
        kshift_t* cd = kshift_open(c.direction);
        ASSERT_NE(cd, nullptr);
        std::string input = c.before;
        char room[4096];
        char *in = input.data(), *to = room;
        std::size_t inleft = input.size(), outleft = c.room;
        kshift_convert(cd, &in, &inleft, &to, &outleft);
        errno = 0;
        EXPECT_EQ(kshift_convert(cd, nullptr, nullptr, nullptr, nullptr), 0u) << c.what;
        EXPECT_EQ(errno, 0) << c.what;
        std::string out = convert(cd, c.after);
        out += endtext(cd, true);
        EXPECT_EQ(out, oracle(c.direction, c.after)) << c.what;
        kshift_close(cd);
    }
}

// An empty piece with a pointer is no end of the text: only a null *inbuf
// ends it.
TEST(CInterface, AnEmptyPieceDoesNotEndTheText) {
    kshift_t* cd = kshift_open(KSHIFT_ENCODE);
    std::string out = convert(cd, "ab \xB0");
    out += convert(cd, "");
    out += convert(cd, "\xA1\xB0\xA1");
    out += endtext(cd, false);
    EXPECT_EQ(out, oracle(KSHIFT_ENCODE, "ab \xB0\xA1\xB0\xA1"));
    kshift_close(cd);
}

TEST(CInterface, OpenRefusesAnotherDirection) {
    for (int direction : {-1, 2, 3, 100}) {
        errno = 0;
        EXPECT_EQ(kshift_open(direction), nullptr) << direction;
        EXPECT_EQ(errno, EINVAL) << direction;
    }
}

TEST(CInterface, CloseRefusesNull) {
    errno = 0;
    EXPECT_EQ(kshift_close(nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    kshift_t* cd = kshift_open(KSHIFT_DECODE);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(kshift_close(cd), 0);
}

// The header's macros tell a program at compile time what kshift_version()
// tells it at run time.
TEST(CInterface, VersionIsTheProjects) {
    EXPECT_STREQ(kshift_version(), KSHIFT_VERSION);
    EXPECT_EQ(std::to_string(KSHIFT_VERSION_MAJOR) + "." + std::to_string(KSHIFT_VERSION_MINOR) +
                  "." + std::to_string(KSHIFT_VERSION_PATCH),
              KSHIFT_VERSION);
}

// Converters share nothing: run at once on several threads, each in its
// own direction and with its own buffer sizes, they give what each gives
// alone.
TEST(CInterface, ConvertersOnThreadsAtOnceMatchOneAtATime) {
    struct job {
        int direction;
        std::string input;
        std::size_t insize, outsize;
        std::string want, got;
    };
    std::string hangul = datafile("hangul.euckr"), ksc = datafile("ksc5601.euckr");
    std::vector<job> jobs;
    for (std::size_t i = 0; i < 8; i++) {
        std::string plain = i % 4 < 2 ? hangul : ksc;
        int direction = i % 2 == 0 ? KSHIFT_ENCODE : KSHIFT_DECODE;
        std::string input = direction == KSHIFT_DECODE ? encoded(plain) : plain;
        jobs.push_back({direction, input, sizes[i % 5], sizes[(i + 2) % 5], "", ""});
    }
    for (job& j : jobs) j.want = capirun(j.direction, j.input, j.insize, j.outsize);
    std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::thread> threads;
    for (job& j : jobs) {
        threads.emplace_back([&j, &start] {
            start.arrive_and_wait();
            for (int round = 0; round < 3; round++)
                j.got += capirun(j.direction, j.input, j.insize, j.outsize);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const job& j : jobs) {
        EXPECT_TRUE(j.got == j.want + j.want + j.want)
            << "direction " << j.direction << ", input in " << sizename(j.insize) << ", output in "
            << sizename(j.outsize);
        EXPECT_TRUE(j.want == oracle(j.direction, j.input));
    }
}

} // namespace

// Every kernel set against the scalar reference, block by block: the same
// bytes out, the same shift state after, the same count consumed, and no
// store past the room the interface grants. Inputs put every byte value
// and every control byte at every position around the vector edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"
#include "choosekernel.h"
#include "codecrun.h"
#include "cpufeatures.h"
#include "kernel.h"
#include "kernelparam.h"

using kshift::kernel;
using kshift::scalarkernel;
using kshifttest::hex;

namespace {

using bytes = std::vector<unsigned char>;

constexpr unsigned char GUARD = 0xA5; // no kernel writes this as the last byte of a run
constexpr std::size_t SLACK = 64;     // guarded bytes past the granted room
constexpr std::size_t WIDE = 144;     // a few vectors of the widest kernel

struct encoded {
    std::string out;
    int mode;
    bool overran;
};

struct decoded {
    std::string out;
    std::size_t used;
    int mode;
    bool overran;
};

bool guardhit(const bytes& dst, std::size_t from) {
    for (std::size_t i = from; i < dst.size(); i++)
        if (dst[i] != GUARD) return true;
    return false;
}

// The source sits one byte into its buffer so no kernel meets only aligned data.
encoded runencode(const kernel& k, const bytes& in, int mode) {
    bytes src(1, 0);
    src.insert(src.end(), in.begin(), in.end());
    std::size_t room = 2 * in.size() + 1;
    bytes dst(room + SLACK, GUARD);
    std::size_t w = k.encode(src.data() + 1, in.size(), dst.data(), &mode);
    return {std::string(dst.begin(), dst.begin() + static_cast<long>(std::min(w, room))), mode,
            w > room || guardhit(dst, room)};
}

decoded rundecode(const kernel& k, const bytes& in, int mode) {
    bytes src(1, 0);
    src.insert(src.end(), in.begin(), in.end());
    bytes dst(in.size() + SLACK, GUARD);
    std::size_t produced = 0;
    std::size_t used = k.decode(src.data() + 1, in.size(), dst.data(), &produced, &mode);
    bool over = produced > used || used > in.size() || guardhit(dst, used);
    std::size_t keep = std::min(produced, dst.size());
    return {std::string(dst.begin(), dst.begin() + static_cast<long>(keep)), used, mode, over};
}

std::string show(const bytes& in) {
    return hex(std::string(in.begin(), in.end()));
}

void sameencode(const kernel& k, const bytes& in) {
    for (int mode : {0, 1}) {
        encoded want = runencode(scalarkernel, in, mode);
        encoded got = runencode(k, in, mode);
        ASSERT_FALSE(got.overran) << "mode " << mode << " input " << show(in);
        ASSERT_EQ(hex(got.out), hex(want.out)) << "mode " << mode << " input " << show(in);
        ASSERT_EQ(got.mode, want.mode) << "mode " << mode << " input " << show(in);
    }
}

void samedecode(const kernel& k, const bytes& in) {
    for (int mode : {0, 1}) {
        decoded want = rundecode(scalarkernel, in, mode);
        decoded got = rundecode(k, in, mode);
        ASSERT_FALSE(got.overran) << "mode " << mode << " input " << show(in);
        ASSERT_EQ(got.used, want.used) << "mode " << mode << " input " << show(in);
        ASSERT_EQ(hex(got.out), hex(want.out)) << "mode " << mode << " input " << show(in);
        ASSERT_EQ(got.mode, want.mode) << "mode " << mode << " input " << show(in);
    }
}

void samefind(const kernel& k, const bytes& in) {
    ASSERT_EQ(k.findkorean(in.data(), in.size()), scalarkernel.findkorean(in.data(), in.size()))
        << show(in);
}

// Backgrounds for a probe byte: each puts the kernel in a different path.
struct background {
    const char* what;
    bytes pattern; // repeated to the length wanted
};

bytes fill(const bytes& pattern, std::size_t n) {
    bytes v(n);
    for (std::size_t i = 0; i < n; i++) v[i] = pattern[i % pattern.size()];
    return v;
}

const background encodebackgrounds[] = {
    {"ASCII", {'a'}},
    {"Korean", {0xB0, 0xA1}},
    {"short words", {0xC7, 0xD1, 0xB1, 0xDB, ' ', 'x', 0xB0}},
    {"range edges", {0xA0, 0xA1, 0xFE, 0xFF}},
};

const background decodebackgrounds[] = {
    {"graphic", {'A', '~', '!'}},
    {"space and DEL", {' ', 0x7F, 0x20}},
    {"shifted words", {kshift::SO, 0x30, 0x21, kshift::SI, ' '}},
    {"high bytes", {0x80, 0xA1, 0xFF, 0x7E}},
};

using KernelBlocks = kshifttest::perkernel;

TEST_P(KernelBlocks, EncodeEveryByteAtEveryPosition) {
    for (const background& bg : encodebackgrounds) {
        SCOPED_TRACE(bg.what);
        bytes in = fill(bg.pattern, WIDE);
        for (std::size_t pos = 0; pos < WIDE; pos++)
            for (int b = 0; b < 256; b++) {
                bytes probe = in;
                probe[pos] = static_cast<unsigned char>(b);
                sameencode(*GetParam(), probe);
                if (HasFatalFailure()) return;
            }
    }
}

TEST_P(KernelBlocks, DecodeEveryByteAtEveryPosition) {
    for (const background& bg : decodebackgrounds) {
        SCOPED_TRACE(bg.what);
        bytes in = fill(bg.pattern, WIDE);
        for (std::size_t pos = 0; pos < WIDE; pos++)
            for (int b = 0; b < 256; b++) {
                bytes probe = in;
                probe[pos] = static_cast<unsigned char>(b);
                samedecode(*GetParam(), probe);
                if (HasFatalFailure()) return;
            }
    }
}

TEST_P(KernelBlocks, EveryLength) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= 3 * WIDE; n++) {
        bytes in(n);
        for (auto& b : in) b = static_cast<unsigned char>(rng());
        sameencode(*GetParam(), in);
        samedecode(*GetParam(), in);
        samefind(*GetParam(), in);
        if (HasFatalFailure()) return;
    }
}

// Two control bytes at every pair of positions: shift changes at and across
// the vector edges, a run that ends where the vector ends, an ESC behind
// or ahead of a shift.
TEST_P(KernelBlocks, DecodeControlPairsAtEveryPlacement) {
    const unsigned char controls[] = {kshift::SO, kshift::SI, kshift::LF, kshift::ESC};
    const std::size_t n = 80;
    for (unsigned char a : controls)
        for (unsigned char b : controls)
            for (std::size_t i = 0; i < n; i++)
                for (std::size_t j = i; j < n; j++) {
                    bytes in = fill({'A', 0x21, 0x7E, ' '}, n);
                    in[i] = a;
                    in[j] = b;
                    samedecode(*GetParam(), in);
                    if (HasFatalFailure()) return;
                }
}

// Runs of Korean that start and end at every pair of positions.
TEST_P(KernelBlocks, EncodeRunsAtEveryPlacement) {
    const std::size_t n = 80;
    for (std::size_t i = 0; i < n; i++)
        for (std::size_t j = i; j <= n; j++) {
            bytes in = fill({'a', '\n', ' '}, n);
            for (std::size_t p = i; p < j; p++) in[p] = static_cast<unsigned char>(0xA1 + p % 94);
            sameencode(*GetParam(), in);
            if (HasFatalFailure()) return;
        }
}

TEST_P(KernelBlocks, FindKoreanAtEveryPosition) {
    const unsigned char probes[] = {0xA1, 0xFE, 0xB0};
    const unsigned char misses[] = {0xA0, 0xFF, 0x7F, 0x21, 0x80};
    for (std::size_t n = 1; n <= 2 * WIDE; n++) {
        bytes in = fill({misses, misses + sizeof misses}, n);
        samefind(*GetParam(), in);
        for (unsigned char k : probes)
            for (std::size_t pos = 0; pos < n; pos++) {
                bytes probe = in;
                probe[pos] = k;
                if (pos + 1 < n) probe[pos + 1] = k; // a later hit must not win
                samefind(*GetParam(), probe);
                if (HasFatalFailure()) return;
            }
    }
}

// Long random blocks of chosen Korean density and control mix.
TEST_P(KernelBlocks, RandomBlocks) {
    struct mix {
        int korean, control; // in percent
    };
    const mix mixes[] = {{0, 0}, {45, 2}, {95, 1}, {100, 0}, {20, 20}, {50, 50}};
    std::mt19937 rng(2024);
    for (const mix& m : mixes)
        for (int round = 0; round < 40; round++) {
            std::size_t n = rng() % 5000;
            bytes in(n);
            for (auto& b : in) {
                unsigned r = rng() % 100;
                if (r < static_cast<unsigned>(m.korean))
                    b = static_cast<unsigned char>(0xA1 + rng() % 94);
                else if (r < static_cast<unsigned>(m.korean + m.control))
                    b = "\x0e\x0f\n\x1b"[rng() % 4];
                else
                    b = static_cast<unsigned char>(rng() % 2 ? 0x20 + rng() % 95 : rng() % 256);
            }
            sameencode(*GetParam(), in);
            samedecode(*GetParam(), in);
            samefind(*GetParam(), in);
            if (HasFatalFailure()) return;
        }
}

// Through the whole codec: a designator at every offset, read in pieces
// that cut it at every point, decodes as with the scalar kernels.
TEST_P(KernelBlocks, DesignatorAtEveryOffsetAcrossReads) {
    const std::string body = "\x0e\x30\x21\x31\x22\x0f x \x0e\x41\x42\n\x0e\x43\x44\x0f";
    for (std::size_t at = 0; at < 70; at++)
        for (std::size_t piece :
             {std::size_t{16}, std::size_t{32}, std::size_t{33}, std::size_t{64}}) {
            std::string in(at, 'x');
            for (std::size_t i = 0; i < at; i++) in[i] = "ab\x0e\x21\n "[i % 6];
            in += "\x1b$)C";
            in += body + body + body;
            std::string want = kshifttest::decode(in, {piece});
            ASSERT_EQ(hex(decode(in, {piece})), hex(want)) << "at " << at << " piece " << piece;
        }
}

KSHIFT_PER_KERNEL(KernelBlocks);

} // namespace

// KSHIFT_KERNEL against the sets a CPU offers: only "scalar" gives up the
// fast path; a set the CPU cannot run, a name in the wrong case, an empty
// value or a name from another architecture all get the fastest there is.
TEST(PickKernel, NamesAgainstTheSetsOffered) {
    const kernel scalar = {"scalar", nullptr, nullptr, nullptr};
    const kernel ssse3 = {"ssse3", nullptr, nullptr, nullptr};
    const kernel avx2 = {"avx2", nullptr, nullptr, nullptr};
    const kernel neon = {"neon", nullptr, nullptr, nullptr};
    const kernel* const x86[] = {&scalar, &ssse3, &avx2, nullptr};
    const kernel* const arm[] = {&scalar, &neon, nullptr};
    const kernel* const plain[] = {&scalar, nullptr};
    struct pick {
        const char* cpu;
        const kernel* const* usable;
        const char* want;
        const kernel* got;
    };
    const pick picks[] = {
        {"x86", x86, nullptr, &avx2},
        {"x86", x86, "scalar", &scalar},
        {"x86", x86, "ssse3", &ssse3},
        {"x86", x86, "avx2", &avx2},
        {"x86", x86, "avx512", &avx2},
        {"x86", x86, "AVX2", &avx2},
        {"x86", x86, "", &avx2},
        {"x86", x86, "neon", &avx2},
        {"x86", x86, "scalar ", &avx2},
        {"arm", arm, nullptr, &neon},
        {"arm", arm, "neon", &neon},
        {"arm", arm, "scalar", &scalar},
        {"arm", arm, "avx2", &neon},
        {"arm", arm, "NEON", &neon},
        {"plain", plain, nullptr, &scalar},
        {"plain", plain, "avx2", &scalar},
        {"plain", plain, "scalar", &scalar},
    };
    for (const pick& p : picks)
        EXPECT_STREQ(kshift::pickkernel(p.usable, p.want)->name, p.got->name)
            << p.cpu << " KSHIFT_KERNEL=" << (p.want ? p.want : "(unset)");
}

// The real list and the real environment: NEON is there on aarch64, the
// codec's default is the last set, and the program's choosekernel() reads
// KSHIFT_KERNEL as pickkernel() does.
TEST(ChooseKernel, ReadsTheEnvironment) {
    const kernel* const* usable = kshift::usablekernels();
    const kernel* fastest = usable[0];
    bool neon = false;
    for (const kernel* const* k = usable; *k != nullptr; k++) {
        fastest = *k;
        neon = neon || std::string((*k)->name) == "neon";
    }
    ASSERT_EQ(usable[0], &scalarkernel);
    EXPECT_EQ(kshift::fastestkernel(), fastest);
#if defined(__aarch64__)
    EXPECT_TRUE(neon) << "the NEON set is missing from the usable sets";
    EXPECT_EQ(fastest->name, std::string("neon"));
#else
    EXPECT_FALSE(neon);
#endif
    const char* saved = std::getenv("KSHIFT_KERNEL");
    std::string keep = saved ? saved : "";
    const std::pair<const char*, const kernel*> runs[] = {
        {nullptr, fastest}, {"scalar", &scalarkernel}, {"AVX2", fastest},
        {"", fastest},      {"no such set", fastest},  {fastest->name, fastest}};
    for (auto [value, want] : runs) {
        if (value)
            setenv("KSHIFT_KERNEL", value, 1);
        else
            unsetenv("KSHIFT_KERNEL");
        EXPECT_EQ(kshift::choosekernel(), want) << "KSHIFT_KERNEL=" << (value ? value : "(unset)");
    }
    if (saved)
        setenv("KSHIFT_KERNEL", keep.c_str(), 1);
    else
        unsetenv("KSHIFT_KERNEL");
}

#if defined(__x86_64__)
// The codec asks the C library or the CPU itself, with fewer questions than
// the compiler's probe; the compiler's answer is the reference for both, and
// for which sets the codec offers.
TEST(ChooseKernel, OffersWhatTheCompilersProbeFinds) {
    __builtin_cpu_init();
    kshift::cpufeatures want = {
        __builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0,
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
            __builtin_cpu_supports("popcnt")};
    kshift::cpufeatures fromlibc;
    std::vector<std::pair<std::string, kshift::cpufeatures>> probes = {
        {"cpuid", kshift::cpuidfeatures()}};
    if (kshift::libcfeatures(&fromlibc)) probes.push_back({"C library", fromlibc});
    for (const auto& [how, got] : probes) {
        EXPECT_EQ(got.ssse3, want.ssse3) << how;
        EXPECT_EQ(got.avx2, want.avx2) << how;
        EXPECT_EQ(got.avx512, want.avx512) << how;
    }
    std::vector<std::string> offered;
    for (const kernel* const* k = kshift::usablekernels(); *k != nullptr; k++)
        offered.push_back((*k)->name);
    const std::pair<const char*, bool> sets[] = {
        {"ssse3", want.ssse3}, {"avx2", want.avx2}, {"avx512", want.avx512}};
    for (auto [name, usable] : sets)
        EXPECT_EQ(std::count(offered.begin(), offered.end(), name), usable ? 1 : 0) << name;
}
#endif

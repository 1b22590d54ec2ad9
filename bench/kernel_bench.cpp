// Throughput of every usable kernel set, both directions, on real and
// generated text, in the block size the driver reads. "kernel" rows time
// the bare block kernels; "codec" rows go through the codec objects as the
// driver does, with the encoder's hold and the decoder's designator handling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "capi_bench.h"
#include "codec.h"
#include "kernel.h"
#include "sizes.h"

namespace {

using bytes = std::vector<unsigned char>;

constexpr std::size_t CORPUS = 4 << 20;

// Cuts the last copy short to reach exactly n bytes: 3 bytes repeated to 8 go in as 3, 3 and 2. An
// empty piece gives an empty text instead of an endless loop.
bytes repeat(const bytes& piece, std::size_t n) {
    bytes v;
    v.reserve(n);
    while (!piece.empty() && v.size() < n)
        v.insert(v.end(), piece.begin(), piece.begin() + std::min(piece.size(), n - v.size()));
    return v;
}

// An unreadable file gives no bytes and is reported like an empty one; the benchmark goes on with
// an empty plain text.
bytes sample(const char* name) {
    std::string path = std::string(KSHIFT_SAMPLES) + "/" + name;
    std::ifstream f(path, std::ios::binary);
    bytes v((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (v.empty()) std::fprintf(stderr, "missing sample %s\n", path.c_str());
    return repeat(v, CORPUS);
}

// Words of two to five common Hangul syllables, short lines: nearly all Korean.
bytes densehangul() {
    // A fixed seed gives the same text on every run, so that runs compare.
    std::mt19937 rng(1);
    bytes v;
    while (v.size() < CORPUS) {
        // col counts bytes and is looked at only between words: a word begun at column 59 can take
        // the line to 70 bytes.
        for (int col = 0; col < 60;) {
            int len = 2 + static_cast<int>(rng() % 4);
            for (int s = 0; s < len; s++, col += 2) {
                // Lead bytes B0 to C8 and trail bytes A1 to FE, 25 by 94: the 2,350 Hangul
                // syllables of EUC-KR.
                v.push_back(static_cast<unsigned char>(0xB0 + rng() % 25));
                v.push_back(static_cast<unsigned char>(0xA1 + rng() % 94));
            }
            v.push_back(' ');
            col++;
        }
        v.back() = '\n';
    }
    return v;
}

// About one byte in 50 is a line end, the others lowercase letters; none has its high bit set.
bytes asciitext() {
    std::mt19937 rng(2);
    bytes v;
    while (v.size() < CORPUS)
        v.push_back(rng() % 50 ? static_cast<unsigned char>('a' + rng() % 26) : '\n');
    return v;
}

// Makes room for the worst case, 2n + 1 bytes, then shrinks it to the count encode() returns.
bytes scalarencoded(const bytes& in) {
    bytes out(2 * in.size() + 1);
    int mode = 0;
    out.resize(kshift::scalarkernel.encode(in.data(), in.size(), out.data(), &mode));
    return out;
}

void kernelencode(benchmark::State& state, const kshift::kernel* k, const bytes* in) {
    bytes dst(2 * kshift::LINESIZE + 1);
    for (auto _ : state)
        for (std::size_t at = 0; at < in->size(); at += kshift::LINESIZE) {
            // Every block starts afresh in mode 0 and overwrites the output before it, where the
            // codec rows carry their state along.
            int mode = 0;
            std::size_t n = std::min(kshift::LINESIZE, in->size() - at);
            benchmark::DoNotOptimize(k->encode(in->data() + at, n, dst.data(), &mode));
        }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * in->size()));
}

// LINESIZE bytes of room are enough, as decoding never gives more bytes than it takes.
void kerneldecode(benchmark::State& state, const kshift::kernel* k, const bytes* in) {
    bytes dst(kshift::LINESIZE);
    for (auto _ : state)
        for (std::size_t at = 0; at < in->size(); at += kshift::LINESIZE) {
            // With the mode not carried over, a block that begins inside a Korean run is read as
            // ASCII up to its next SO.
            int mode = 0;
            std::size_t produced, n = std::min(kshift::LINESIZE, in->size() - at);
            benchmark::DoNotOptimize(k->decode(in->data() + at, n, dst.data(), &produced, &mode));
        }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * in->size()));
}

// Searches the whole text in one call. The byte count is right only if the search runs to the end,
// so the text must hold no Korean.
void kernelfind(benchmark::State& state, const kshift::kernel* k, const bytes* in) {
    for (auto _ : state) benchmark::DoNotOptimize(k->findkorean(in->data(), in->size()));
    state.SetBytesProcessed(static_cast<long>(state.iterations() * in->size()));
}

// The whole codec, one driver-sized block at a time, each first copied to
// where a read would have put it.
void codec(benchmark::State& state, const kshift::kernel* k, const bytes* in, bool decode) {
    // One codec serves all iterations, so finish() has to leave it ready for a new text.
    kshift::codec c(decode, k);
    static unsigned char linebuf[kshift::LINESIZE], areabuf[kshift::OUTSIZE];
    unsigned char* line = linebuf;
    unsigned char* area = areabuf;
    for (auto _ : state) {
        for (std::size_t at = 0; at < in->size(); at += kshift::LINESIZE) {
            std::size_t n = std::min(kshift::LINESIZE, in->size() - at);
            std::copy_n(in->data() + at, n, line);
            benchmark::DoNotOptimize(c.convert(line, n, area));
            benchmark::DoNotOptimize(area[0]);
        }
        benchmark::DoNotOptimize(c.finish(area));
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * in->size()));
}

struct corpus {
    const char* name;
    bytes plain;    // EUC-KR
    bytes shifted;  // kernel output of the plain text, no designator
    bytes document; // the ISO-2022-KR file the encoder writes
};

// Puts ESC $ ) C and a line end before the scalar kernel's output, ahead of pure ASCII text too.
bytes encodedfile(const bytes& plain) {
    bytes doc = {0x1B, 0x24, 0x29, 0x43, 0x0A};
    bytes body = scalarencoded(plain);
    doc.insert(doc.end(), body.begin(), body.end());
    return doc;
}

} // namespace

int main(int argc, char** argv) {
    // The registered rows keep pointers into these elements, so all texts must be in before the
    // first registration: a later push_back() could move them.
    static std::vector<corpus> corpora;
    for (auto [name, plain] :
         {std::pair{"prose", sample("prose.euc.txt")}, std::pair{"html", sample("page.euc.html")},
          std::pair{"dense", densehangul()}, std::pair{"ascii", asciitext()}})
        corpora.push_back({name, plain, scalarencoded(plain), encodedfile(plain)});
    // Stays outside the kernel loop, as kshift_open() takes a direction but no kernel.
    for (const corpus& c : corpora) kshiftbench::registercapi(c.name, &c.plain, &c.document);

    for (const kshift::kernel* const* k = kshift::usablekernels(); *k != nullptr; k++) {
        std::string kn = (*k)->name;
        for (const corpus& c : corpora) {
            std::string tail = std::string("/") + c.name + "/" + kn;
            benchmark::RegisterBenchmark(("kernel/encode" + tail).c_str(), kernelencode, *k,
                                         &c.plain);
            benchmark::RegisterBenchmark(("kernel/decode" + tail).c_str(), kerneldecode, *k,
                                         &c.shifted);
            benchmark::RegisterBenchmark(("codec/encode" + tail).c_str(), codec, *k, &c.plain,
                                         false);
            benchmark::RegisterBenchmark(("codec/decode" + tail).c_str(), codec, *k, &c.document,
                                         true);
        }
        // back() has to be the ASCII text, so that entry must stay last in the list above.
        benchmark::RegisterBenchmark(("kernel/findkorean/ascii/" + kn).c_str(), kernelfind, *k,
                                     &corpora.back().plain);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

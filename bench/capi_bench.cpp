// The C interface as a program would drive it: each 64 KiB of input copied
// to where a read would have put it, converted into a room of 64 KiB, the
// room emptied whenever it is full. Compare with the "codec" rows, which
// drive a codec object the way the kshift program does.
#include "capi_bench.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

#include "kshift.h"

namespace kshiftbench {

namespace {

constexpr std::size_t BUFSIZE = 64 * 1024;

// Converts *in (or ends the text, with in null) until all of it is out.
void drain(kshift_t* cd, char** in, std::size_t* inleft, std::vector<char>& room) {
    for (;;) {
        char* to = room.data();
        std::size_t outleft = room.size();
        std::size_t r = kshift_convert(cd, in, inleft, &to, &outleft);
        benchmark::DoNotOptimize(room.data());
        benchmark::ClobberMemory();
        if (r == 0) return;
    }
}

void capi(benchmark::State& state, const std::vector<unsigned char>* text, int direction) {
    kshift_t* cd = kshift_open(direction);
    std::vector<char> line(BUFSIZE), room(BUFSIZE);
    for (auto _ : state) {
        for (std::size_t at = 0; at < text->size(); at += BUFSIZE) {
            std::size_t n = std::min(BUFSIZE, text->size() - at);
            std::memcpy(line.data(), text->data() + at, n);
            char* in = line.data();
            drain(cd, &in, &n, room);
        }
        drain(cd, nullptr, nullptr, room);
    }
    kshift_close(cd);
    state.SetBytesProcessed(static_cast<long>(state.iterations() * text->size()));
}

} // namespace

void registercapi(const char* name, const std::vector<unsigned char>* plain,
                  const std::vector<unsigned char>* document) {
    benchmark::RegisterBenchmark(("capi/encode/" + std::string(name)).c_str(), capi, plain,
                                 KSHIFT_ENCODE);
    benchmark::RegisterBenchmark(("capi/decode/" + std::string(name)).c_str(), capi, document,
                                 KSHIFT_DECODE);
}

} // namespace kshiftbench

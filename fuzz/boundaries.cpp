// Where the reads end must never show in the output: the input cut at the
// fuzzer's places converts exactly as the whole input does, both ways.
#include <cstddef>
#include <cstdint>

#include "fuzzcase.h"
#include "kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kshift::kernel* k = kshiftfuzz::chosenkernel();
    kshiftfuzz::fuzzcase c = kshiftfuzz::readcase(data, size);
    for (bool decode : {false, true}) {
        std::string whole = kshiftfuzz::run(k, decode, c.input);
        std::string cut = kshiftfuzz::run(k, decode, c.input, c.cuts);
        kshiftfuzz::mustequal(decode ? "decode, cut against whole" : "encode, cut against whole",
                              whole, cut);
    }
    return 0;
}

// What the fuzz targets share: how a fuzzer input is read as a case, how a
// case is run through the codec, and how a finding is reported.
//
// Layout of an input: the first byte is a header. Its low four bits give
// how many of the following bytes are cut bytes; each cut byte b moves the
// next read boundary b + 1 bytes further. All the rest is the payload. When
// the header's top three bits are all set, the payload is preceded by a run
// of filler bytes that leaves it just short of the encoder's hold, so that
// the few inputs with such a header reach the paths of an overlong line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel.h"

namespace kshiftfuzz {

struct fuzzcase {
    std::string input;             // filler, if any, then the payload
    std::vector<std::size_t> cuts; // ascending offsets into input
    std::size_t payloadat = 0;     // where the payload starts in input
};

fuzzcase readcase(const std::uint8_t* data, std::size_t size);

// The kernel set the targets that test the codec's logic run with: the one
// KSHIFT_KERNEL names, as for the program.
const kshift::kernel* chosenkernel();

// Converts input in one run of the codec with kernel set k, starting a new
// read at every cut (and wherever a read would exceed the driver's buffer).
std::string run(const kshift::kernel* k, bool decode, const std::string& input,
                const std::vector<std::size_t>& cuts = {});

// Reports a difference between two outputs that must be equal and aborts,
// so that the fuzzer keeps the input.
void mustequal(const char* what, const std::string& want, const std::string& got);

// Reports a broken property and aborts.
[[noreturn]] void fault(const char* what);

} // namespace kshiftfuzz

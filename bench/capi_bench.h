// Throughput of the C interface, kept apart from the rest of the benchmark:
// kshift.h and the codec's headers cannot meet in one file.
#pragma once

#include <vector>

namespace kshiftbench {

// Registers capi/encode/NAME over plain (EUC-KR) and capi/decode/NAME over
// document (ISO-2022-KR), both read and written in 64 KiB buffers.
void registercapi(const char* name, const std::vector<unsigned char>* plain,
                  const std::vector<unsigned char>* document);

} // namespace kshiftbench

// Drives the codec objects in-process, the way the driver does, with the
// input cut into pieces of chosen sizes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kernel.h"

namespace kshifttest {

// Converts input in one run with kernel set k (the scalar reference unless
// named). pieces gives the sizes of successive reads and repeats from its
// start when used up; empty means blocks as the driver reads them.
std::string codecrun(bool decode, const std::string& input,
                     const std::vector<std::size_t>& pieces = {},
                     const kshift::kernel* k = &kshift::scalarkernel);

std::string encode(const std::string& input, const std::vector<std::size_t>& pieces = {},
                   const kshift::kernel* k = &kshift::scalarkernel);
std::string decode(const std::string& input, const std::vector<std::size_t>& pieces = {},
                   const kshift::kernel* k = &kshift::scalarkernel);

// Bytes written as hex pairs, "41 42 0A", for readable failures.
std::string hex(const std::string& bytes);
// The reverse: "41 42 0a" to bytes; blanks are ignored.
std::string unhex(const std::string& text);

} // namespace kshifttest

// Drives the codec in-process, the way the driver does, with the input cut
// into pieces of chosen sizes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kshifttest {

// Room for the codec's output, as the driver would give it.
unsigned char* outarea();

// Converts input in one run. pieces gives the sizes of successive reads
// and repeats from its start when used up; empty means one block.
std::string codecrun(bool decode, const std::string& input,
                     const std::vector<std::size_t>& pieces = {});

std::string encode(const std::string& input, const std::vector<std::size_t>& pieces = {});
std::string decode(const std::string& input, const std::vector<std::size_t>& pieces = {});

// Bytes written as hex pairs, "41 42 0A", for readable failures.
std::string hex(const std::string& bytes);
// The reverse: "41 42 0a" to bytes; blanks are ignored.
std::string unhex(const std::string& text);

} // namespace kshifttest

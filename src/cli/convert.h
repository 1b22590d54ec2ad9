// The driver's side of the codec. The driver reads a block into `line`,
// sets `linelen` and calls `convert`, which leaves the converted block in
// the output; `isdecode`, set before startconvert(), chooses the direction.
#pragma once

#include <cstddef>

#include "kernel.h"
#include "sizes.h"

namespace kshift {

extern unsigned char line[LINESIZE];
extern std::size_t linelen;
extern int isdecode; // 0 encodes, 1 decodes

// Makes the one codec of the run, for isdecode, running kernel set k;
// false when memory is short for it.
bool startconvert(const kernel* k);

// Converts line[0..linelen) into out; returns the bytes written.
std::size_t convert(unsigned char* out);

// Converts src[0..n) into out, for a thread with a block of its own; one
// thread at a time, in the order of the input.
std::size_t convertfrom(const unsigned char* src, std::size_t n, unsigned char* out);

// Ends the input: out receives what was held back and the closing SI.
std::size_t endconvert(unsigned char* out);

} // namespace kshift

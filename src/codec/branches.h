// The two directions behind `convert`. Each keeps the state that must
// outlive a block in its own file and appends to outbuf.
#pragma once

#include <cstddef>

namespace kshift {

void resetencoder();
void encodeblock(const unsigned char* src, std::size_t n);
void encodeend();
std::size_t encoderoom();

void resetdecoder();
void decodeblock(const unsigned char* src, std::size_t n);
void decodeend();
std::size_t decoderoom();

} // namespace kshift

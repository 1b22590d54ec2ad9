// One direction of conversion, chosen at run time: what a program that
// takes the direction from its user holds.
#pragma once

#include <cstddef>

#include "decoder.h"
#include "encoder.h"
#include "kernel.h"

namespace kshift {

class codec {
  public:
    // Decodes when decode is true, else encodes, with kernel set k. Check
    // ready() before use: encoding needs the encoder's hold.
    explicit codec(bool decode, const kernel* k = fastestkernel());
    ~codec();
    codec(const codec&) = delete;
    codec& operator=(const codec&) = delete;

    // False when memory was short for the encoder's hold.
    bool ready() const { return decoding || enc.ready(); }

    // As encoder and decoder do.
    std::size_t convert(const unsigned char* src, std::size_t n, unsigned char* out);
    std::size_t finish(unsigned char* out);
    std::size_t room(std::size_t n) const;
    void reset();

  private:
    // One of the two, told apart by a flag: a variant's visit would bring
    // in the C++ runtime for the exception it may throw.
    bool decoding;
    union {
        encoder enc;
        decoder dec;
    };
};

} // namespace kshift

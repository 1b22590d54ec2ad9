// One direction of conversion, chosen at run time: what a program that
// takes the direction from its user holds.
#pragma once

#include <cstddef>
#include <variant>

#include "decoder.h"
#include "encoder.h"
#include "kernel.h"

namespace kshift {

class codec {
  public:
    // Decodes when decode is true, else encodes, with kernel set k. Encoding
    // may throw std::bad_alloc (the encoder's hold).
    explicit codec(bool decode, const kernel* k = fastestkernel());

    // As encoder and decoder do.
    std::size_t convert(const unsigned char* src, std::size_t n, unsigned char* out);
    std::size_t finish(unsigned char* out);
    std::size_t room(std::size_t n) const;
    void reset();

  private:
    std::variant<encoder, decoder> way;
};

} // namespace kshift

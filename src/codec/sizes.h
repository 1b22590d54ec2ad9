// Sizes the codec and its callers agree on.
#pragma once

#include <cstddef>

namespace kshift {

// The driver reads blocks of at most LINESIZE bytes. The encoder holds back
// up to HOLDSIZE bytes of a line until it knows whether the designator line
// has to come first.
inline constexpr std::size_t LINESIZE = 128 * 1024;
inline constexpr std::size_t HOLDSIZE = 1024 * 1024;

// The most room(LINESIZE) asks of either direction: a full hold released
// with a block whose Korean bytes stand alone and double.
inline constexpr std::size_t OUTSIZE = HOLDSIZE + 2 * LINESIZE + 64;

} // namespace kshift

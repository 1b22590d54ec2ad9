// Where the line that ends a buffer begins.
#pragma once

#include <cstddef>
#include <string.h>

#include "bytes.h"

namespace kshift {

// The index just past the last LF in p[0..n), or 0 when there is none.
inline std::size_t linestart(const unsigned char* p, std::size_t n) {
#if defined(KSHIFT_HAVE_MEMRCHR)
    const void* lf = memrchr(p, LF, n);
    return lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p) + 1 : 0;
#else
    while (n > 0 && p[n - 1] != LF) n--;
    return n;
#endif
}

} // namespace kshift

/*
 * Sizes reads by what fstat() reports, passing a regular file's length to blockfor().
 */
#include "blocksize.h"

#include <sys/stat.h>

#include "sizes.h"

namespace kshift {

std::size_t blockfor(std::uint64_t size) {
    return size <= SMALLFILE ? SMALLBLOCK : LINESIZE;
}

std::size_t blocksize(int fd) {
    struct stat st;
    // A failed fstat() is not reported, only answered with LINESIZE.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return LINESIZE;
    return blockfor(static_cast<std::uint64_t>(st.st_size));
}

} // namespace kshift

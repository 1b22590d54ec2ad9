#include "prealloc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kshift {

std::uint64_t expectedsize(std::uint64_t insize, bool decode) {
    return decode ? insize : insize + insize / 2;
}

std::uint64_t reservesize(std::uint64_t expected, std::uint64_t insize, std::uint64_t readin,
                          std::uint64_t made, bool decode) {
    if (expected >= FITTEDBELOW || readin == 0 || made == 0) return expected;
    // A thirty-second short: prose's blocks differ by a few percent.
    std::uint64_t guess = insize / 32 * 31 * made / readin;
    // Encoding never shrinks its input.
    if (!decode && guess < insize) guess = insize;
    return guess < expected ? guess : expected;
}

bool preallocpays(const fsinfo& fs, std::uint64_t expected) {
    return fs.kind == fskind::disk && expected >= PREALLOCFROM && expected <= fs.freebytes / 2;
}

#if defined(KSHIFT_HAVE_FALLOCATE) && defined(KSHIFT_HAVE_FSTATFS)
void reservation::make(int out, std::uint64_t expected, std::uint64_t reserve) {
    struct stat st;
    if (fd >= 0 || fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return;
    // Appending writers may share the file: the trim could cut another's bytes.
    int flags = fcntl(out, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0 || !preallocpays(fsof(out), expected)) return;
    // Even a failed call may have reserved some blocks: they go back too.
    fd = out;
    end = static_cast<std::int64_t>(reserve);
    fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(end));
}

// The file keeps exactly the bytes written; the blocks reserved past them
// go back. ext4 and xfs free them on a truncation to the size the file has;
// a hole punched past the end is the other way, for a file system that
// kept them. A file written as far as the reservation or past it holds
// none, and the truncation would cost ext4 about 0.08 ms all the same.
bool reservation::giveback() {
    if (fd < 0) return true;
    int f = fd;
    fd = -1;
    struct stat st;
    if (fstat(f, &st) != 0) return false;
    if (st.st_size >= end) return true;
    if (ftruncate(f, st.st_size) != 0 || fstat(f, &st) != 0) return false;
    off_t held = static_cast<off_t>(st.st_blocks) * 512;
    off_t used = (st.st_size + st.st_blksize - 1) / st.st_blksize * st.st_blksize;
    if (held > used)
        fallocate(f, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, st.st_size,
                  static_cast<off_t>(end) - st.st_size);
    return true;
}
#else
void reservation::make(int, std::uint64_t, std::uint64_t) {}

bool reservation::giveback() {
    return true;
}
#endif

} // namespace kshift

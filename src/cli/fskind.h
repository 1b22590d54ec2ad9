// What kind of file system holds a file, where the system can tell.
#pragma once

#include <cstdint>

namespace kshift {

// Whether this build can ask (Linux's fstatfs with its f_type). Without it
// every file is on an unknown file system.
#if defined(KSHIFT_HAVE_FSTATFS)
inline constexpr bool fskindknown = true;
#else
inline constexpr bool fskindknown = false;
#endif

enum class fskind {
    unknown, // not a file system named below, or the system cannot tell
    memory,  // tmpfs, ramfs: the page cache is the file
    disk,    // ext2/3/4, xfs, btrfs: blocks are allocated as pages are written
};

struct fsinfo {
    fskind kind = fskind::unknown;
    std::uint64_t freebytes = 0; // free to an unprivileged writer; 0 when not known
};

fsinfo fsof(int fd);

} // namespace kshift

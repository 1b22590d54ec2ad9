#include "fskind.h"

#if defined(KSHIFT_HAVE_FSTATFS)
#include <sys/vfs.h>
#endif

namespace kshift {

#if defined(KSHIFT_HAVE_FSTATFS)
fsinfo fsof(int fd) {
    struct statfs s;
    if (fstatfs(fd, &s) != 0) return {};
    // The magic numbers of <linux/magic.h>; ext2, ext3 and ext4 share one.
    fskind kind = fskind::unknown;
    switch (static_cast<unsigned long>(s.f_type) & 0xFFFFFFFFu) {
    case 0x01021994: // TMPFS_MAGIC
    case 0x858458F6: // RAMFS_MAGIC
        kind = fskind::memory;
        break;
    case 0xEF53:     // EXT4_SUPER_MAGIC
    case 0x58465342: // XFS_SUPER_MAGIC
    case 0x9123683E: // BTRFS_SUPER_MAGIC
        kind = fskind::disk;
        break;
    default:
        break;
    }
    return {kind, static_cast<std::uint64_t>(s.f_bavail) * static_cast<std::uint64_t>(s.f_bsize)};
}
#else
// Elsewhere the kind is unknown: the writer thread starts as late as it
// would on any file system, and nothing is preallocated.
fsinfo fsof(int) {
    return {};
}
#endif

} // namespace kshift

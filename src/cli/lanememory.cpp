#include "lanememory.h"

#include <cstdint>
#include <cstdlib>
#if defined(KSHIFT_HAVE_MADV_HUGEPAGE)
#include <sys/mman.h>
#endif

namespace kshift {

#if defined(KSHIFT_HAVE_MADV_HUGEPAGE)
unsigned char* lanememory(std::size_t size) {
    // Twice as much, so that an aligned run of size bytes lies inside; the
    // rest goes back at once.
    void* map = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(map);
    std::uintptr_t aligned = (start + HUGEPAGE - 1) / HUGEPAGE * HUGEPAGE;
    if (aligned > start) munmap(map, aligned - start);
    std::uintptr_t end = start + 2 * size;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    auto* lane = reinterpret_cast<unsigned char*>(aligned);
    madvise(lane, size, MADV_HUGEPAGE);
    return lane;
}
#else
unsigned char* lanememory(std::size_t size) {
    return static_cast<unsigned char*>(std::aligned_alloc(HUGEPAGE, size));
}
#endif

} // namespace kshift

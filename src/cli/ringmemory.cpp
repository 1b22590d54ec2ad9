/*
 * Maps memory aligned to a huge page and advises the kernel to back it with huge pages, or takes
 * it from aligned_alloc in builds without that advice. Two further functions tell from the
 * kernel's own setting whether huge pages are on offer.
 */
#include "ringmemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(KSHIFT_HAVE_MADV_HUGEPAGE)
#include <sys/mman.h>
#endif

namespace kshift {

#if defined(KSHIFT_HAVE_MADV_HUGEPAGE)
unsigned char* ringmemory(std::size_t size) {
    // Twice as much, so that an aligned run of size bytes lies inside; the
    // rest goes back at once.
    void* map = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(map);
    // Rounds up to a 2 MiB boundary: for a size of 2 MiB, a map at 0x300000 is used from 0x400000,
    // and 1 MiB goes back on either side.
    std::uintptr_t aligned = (start + HUGEPAGE - 1) / HUGEPAGE * HUGEPAGE;
    if (aligned > start) munmap(map, aligned - start);
    std::uintptr_t end = start + 2 * size;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    auto* ring = reinterpret_cast<unsigned char*>(aligned);
    madvise(ring, size, MADV_HUGEPAGE);
    return ring;
}
#else
unsigned char* ringmemory(std::size_t size) {
    return static_cast<unsigned char*>(std::aligned_alloc(HUGEPAGE, size));
}
#endif

bool hugepagesoffered(const char* enabled) {
    // The kernel brackets the active choice, as in "always [madvise] never", so matching the
    // brackets too passes over inactive words.
    return std::strstr(enabled, "[always]") != nullptr ||
           std::strstr(enabled, "[madvise]") != nullptr;
}

bool hugepagesnow() {
#if defined(KSHIFT_HAVE_MADV_HUGEPAGE)
    char text[128];
    int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    return hugepagesoffered(text);
#else
    return false;
#endif
}

} // namespace kshift

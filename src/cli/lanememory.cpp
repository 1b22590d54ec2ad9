#include "lanememory.h"

#include <cstdlib>
#if defined(KSHIFT_HAVE_MADV_NOHUGEPAGE)
#include <sys/mman.h>
#endif

namespace kshift {

#if defined(KSHIFT_HAVE_MADV_NOHUGEPAGE)
unsigned char* lanememory(std::size_t size) {
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    // Where transparent huge pages are "always", the system would back it
    // with one at the first touch.
    madvise(map, size, MADV_NOHUGEPAGE);
    return static_cast<unsigned char*>(map);
}

void freelanememory(unsigned char* memory, std::size_t size) {
    munmap(memory, size);
}
#else
unsigned char* lanememory(std::size_t size) {
    return static_cast<unsigned char*>(std::aligned_alloc(4096, size));
}

void freelanememory(unsigned char* memory, std::size_t) {
    std::free(memory);
}
#endif

} // namespace kshift

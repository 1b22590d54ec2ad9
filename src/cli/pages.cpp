/*
 * Maps private anonymous memory for the object's lifetime; base stays null for size 0 or a failed
 * mmap.
 */
#include "pages.h"

#include <sys/mman.h>

namespace kshift {

pages::pages(std::size_t n) : size(n) {
    if (n == 0) return;
    void* m = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) base = static_cast<unsigned char*>(m);
}

pages::~pages() {
    if (base != nullptr) munmap(base, size);
}

} // namespace kshift

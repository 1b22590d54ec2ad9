// Memory for the turns, mapped straight from the system: what is never
// touched costs nothing, and malloc's code, which only this would use
// when decoding, stays out of the run's pages.
#pragma once

#include <cstddef>

namespace kshift {

class pages {
  public:
    // size bytes, or none when the system has none to give (or size is 0).
    explicit pages(std::size_t size);
    ~pages();
    pages(const pages&) = delete;
    pages& operator=(const pages&) = delete;

    unsigned char* get() const { return base; }

  private:
    unsigned char* base = nullptr;
    std::size_t size;
};

} // namespace kshift

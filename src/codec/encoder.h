// 8-bit KS C 5601 to ISO-2022-KR, one text at a time.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "kernel.h"

namespace kshift {

class encoder {
  public:
    // Runs with kernel set k. Takes the hold from the heap; ready() tells
    // whether memory was there for it.
    explicit encoder(const kernel* k = fastestkernel());

    bool ready() const { return hold != nullptr; }

    // Converts src[0..n) into out, which must have room(n) bytes; returns the
    // bytes written. State carries over to the next call, so the way the
    // text is cut into calls never shows in the output.
    std::size_t convert(const unsigned char* src, std::size_t n, unsigned char* out);

    // Ends the text: writes what was held back and the closing SI; returns
    // the bytes written (out needs room(0)). Then starts a new text.
    std::size_t finish(unsigned char* out);

    // The most convert() of n bytes (or finish(), n = 0) can write next. It
    // is small unless a line is held.
    std::size_t room(std::size_t n) const;

    // Back to the start of a text.
    void reset();

  private:
    // Where the text stands with respect to the designator.
    enum class stage : unsigned char {
        holding,    // no Korean byte yet; the current line's start is held
        overgrown,  // no Korean byte yet; the current line outgrew the hold
        lineend,    // the current line has the first Korean byte: converted,
                    // it is held until its end tells how the designator
                    // line ends
        designated, // the designator is out; everything converts as it comes
    };

    unsigned char* release(unsigned char* d);
    unsigned char* holdback(const unsigned char* p, std::size_t n, unsigned char* d);
    unsigned char* designate(bool crlf, unsigned char* d);
    std::size_t passthrough(const unsigned char* src, std::size_t n, unsigned char*& d);
    std::size_t awaitlineend(const unsigned char* src, std::size_t n, unsigned char*& d);

    const kernel* k;
    // The current line as it is to be written, HOLDSIZE bytes and room
    // for one more piece of it.
    struct freer {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char[], freer> hold;
    std::size_t holdlen = 0;
    stage at = stage::holding;
    int mode = 0; // 1 inside SO ... SI
};

} // namespace kshift

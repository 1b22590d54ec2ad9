// ISO-2022-KR to 8-bit KS C 5601, one text at a time.
#pragma once

#include <cstddef>

#include "kernel.h"

namespace kshift {

class decoder {
  public:
    // Runs with kernel set k.
    explicit decoder(const kernel* k = fastestkernel());

    // Converts src[0..n) into out, which must have room(n) bytes; returns the
    // bytes written. State carries over to the next call, so the way the
    // text is cut into calls never shows in the output.
    std::size_t convert(const unsigned char* src, std::size_t n, unsigned char* out);

    // Ends the text: writes what waited for more (the first bytes of a
    // designator, a CR after one); returns the bytes written (out needs
    // room(0)). Then starts a new text.
    std::size_t finish(unsigned char* out);

    // The most convert() of n bytes (or finish(), n = 0) can write next.
    std::size_t room(std::size_t n) const;

    // Back to the start of a text.
    void reset();

  private:
    // Where in its line the decoder stands. A designator that begins a line
    // makes it a designated line, and if LF or CR LF follows right after, a
    // designator line.
    enum class place : unsigned char {
        start,        // nothing of the line yet
        plain,        // the line does not begin with the designator
        designated,   // it does, and more follows the designator
        designator,   // it does, and nothing else so far
        designatorcr, // it does, and a CR follows, not yet written
    };
    // What the line before was, as far as a designator line needs to know.
    enum class before : unsigned char {
        plain,       // it did not begin with the designator
        designated,  // it did
        waitinglf,   // a designator line whose LF waits: it is an empty line,
                     // and the LF is written, if this line is designated too
        waitingcrlf, // the same, ended with CR LF
    };

    bool slow() const {
        return match > 0 || where >= place::designator || prev >= before::waitinglf;
    }
    void ordinary(unsigned char b, unsigned char*& d);
    void take(unsigned char b, unsigned char*& d);
    void unmatch(unsigned char*& d);
    void found(unsigned char*& d);
    void designatorline(bool crlf, unsigned char*& d);
    void newline();
    void passed(const unsigned char* p, std::size_t n);
    void step(unsigned char b, unsigned char*& d);

    const kernel* k;
    int match = 0; // bytes of a designator matched so far, not yet written
    place where = place::start;
    before prev = before::plain;
    bool seen = false; // a designator has been seen: SO and SI shift
    int mode = 0;      // 1 inside SO ... SI; lasts to the end of the line
};

} // namespace kshift

/*
 * Runs the program's one codec over shared state: isdecode must be set before startconvert(), and
 * startconvert() called before the others, which dereference run.
 */
#include "convert.h"

#include <optional>

#include "codec.h"

namespace kshift {

unsigned char line[LINESIZE];
std::size_t linelen;
int isdecode;

namespace {

std::optional<codec> run;

} // namespace

// Calling it again replaces the codec and drops its state.
bool startconvert(const kernel* k) {
    run.emplace(isdecode != 0, k);
    return run->ready();
}

std::size_t convert(unsigned char* out) {
    return run->convert(line, linelen, out);
}

std::size_t convertfrom(const unsigned char* src, std::size_t n, unsigned char* out) {
    return run->convert(src, n, out);
}

std::size_t endconvert(unsigned char* out) {
    return run->finish(out);
}

} // namespace kshift

/*
 * Prints to standard error and exits; a parent sees status 255.
 */
#include "report.h"

#include <cstdio>
#include <cstdlib>

namespace kshift {

void fail(const char* format, const char* name) {
    std::fprintf(stderr, format, name);
    std::exit(-1);
}

} // namespace kshift

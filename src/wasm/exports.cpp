// What the JavaScript package calls in its WebAssembly module: the C
// interface of kshift.h, with the errno of a failed call as its result
// (JavaScript cannot read errno), and the C library's allocator, through
// which the package places its buffers in the module's memory.
#include <cerrno>
#include <cstdlib>

#include "kernel.h"
#include "kshift.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name), visibility("default")))

namespace {

// kshift_convert's four arguments, in the module's memory, where the
// package writes them before a call and reads them back after it.
struct arguments {
    char* in;
    size_t inleft;
    char* out;
    size_t outleft;
};

} // namespace

EXPORT(open) kshift_t* exportopen(int direction) {
    return kshift_open(direction);
}

// Converts as kshift_convert does; with end non-zero it ends the text.
// Returns 0, or the errno of the failure: E2BIG when the room ran out.
EXPORT(convert) int exportconvert(kshift_t* cd, arguments* a, int end) {
    size_t r = end ? kshift_convert(cd, nullptr, nullptr, &a->out, &a->outleft)
                   : kshift_convert(cd, &a->in, &a->inleft, &a->out, &a->outleft);
    return r == static_cast<size_t>(-1) ? errno : 0;
}

EXPORT(close) void exportclose(kshift_t* cd) {
    kshift_close(cd);
}

EXPORT(version) const char* exportversion() {
    return kshift_version();
}

// The name of the kernel set the module runs, for the package's tests.
EXPORT(kernel) const char* exportkernel() {
    return kshift::fastestkernel()->name;
}

EXPORT(e2big) int exporte2big() {
    return E2BIG;
}

EXPORT(alloc) void* exportalloc(size_t n) {
    return std::malloc(n);
}

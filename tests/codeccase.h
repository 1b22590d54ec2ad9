// A case of the codec tables: input and expected output, both in hex.
#pragma once

#include <gtest/gtest.h>
#include <iterator>

#include "codecrun.h"
#include "kernel.h"

namespace kshifttest {

struct codeccase {
    const char* what;
    const char* in;
    const char* out;
};

// Each case runs whole and fed one byte per read: the output must not
// depend on how the input is read.
template <std::size_t N>
void checkcases(bool decode, const codeccase (&cases)[N], const kshift::kernel* k) {
    for (const codeccase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string in = unhex(c.in);
        EXPECT_EQ(hex(codecrun(decode, in, {}, k)), hex(unhex(c.out)));
        EXPECT_EQ(hex(codecrun(decode, in, {1}, k)), hex(unhex(c.out)));
    }
}

} // namespace kshifttest

#define DESIG "1B 24 29 43 "
#define DESIGLINE "1B 24 29 43 0A "

// Shuffle tables shared by the vector kernels, built at compile time. Both
// work on groups of 8 input bytes, indexed by an 8-bit mask over the group.
#pragma once

#include <array>
#include <cstdint>

namespace kshift {

struct expandtable {
    // Expands 8 bytes, taken from bytes 0..7 of a register whose bytes 8..15
    // hold the byte to insert in front of each: bit j of the mask inserts
    // that byte ahead of byte j. Unused tail slots select zero.
    std::array<std::array<std::uint8_t, 16>, 256> index;
    std::array<std::uint8_t, 256> length; // 8 + bits set
};

struct compacttable {
    // Keeps the bytes of a group whose bit is clear, in order.
    std::array<std::array<std::uint8_t, 8>, 256> index;
    std::array<std::uint8_t, 256> length; // 8 - bits set
};

consteval expandtable makeexpand() {
    expandtable t{};
    for (int m = 0; m < 256; m++) {
        int o = 0;
        for (int j = 0; j < 8; j++) {
            if (m >> j & 1) t.index[m][o++] = static_cast<std::uint8_t>(8 + j);
            t.index[m][o++] = static_cast<std::uint8_t>(j);
        }
        t.length[m] = static_cast<std::uint8_t>(o);
        for (; o < 16; o++) t.index[m][o] = 0x80;
    }
    return t;
}

consteval compacttable makecompact() {
    compacttable t{};
    for (int m = 0; m < 256; m++) {
        int o = 0;
        for (int j = 0; j < 8; j++)
            if (!(m >> j & 1)) t.index[m][o++] = static_cast<std::uint8_t>(j);
        t.length[m] = static_cast<std::uint8_t>(o);
        for (; o < 8; o++) t.index[m][o] = 0x80;
    }
    return t;
}

inline constexpr expandtable expandshuffle = makeexpand();
inline constexpr compacttable compactshuffle = makecompact();

} // namespace kshift

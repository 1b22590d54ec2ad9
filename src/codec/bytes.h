// The bytes ISO-2022-KR gives a meaning, and the Korean byte range. Kernels
// need these and nothing of the codec's run state.
#pragma once

namespace kshift {

inline constexpr unsigned char LF = 0x0A;
inline constexpr unsigned char CR = 0x0D;
inline constexpr unsigned char SO = 0x0E;
inline constexpr unsigned char SI = 0x0F;
inline constexpr unsigned char ESC = 0x1B;
inline constexpr unsigned char designator[4] = {0x1B, 0x24, 0x29, 0x43}; // ESC $ ) C

inline bool iskorean(unsigned char b) {
    return b > 0xA0 && b < 0xFF;
}

// One byte of text once the designator has been seen: SO and SI only shift
// (false: nothing to write), LF ends the shift, and inside SO ... SI the
// graphic bytes get their high bit back. Controls, space, DEL and high bytes
// stay as they are.
inline bool decodebyte(unsigned char& b, int& mode) {
    if (b == SO || b == SI) {
        mode = b == SO;
        return false;
    }
    if (b == LF) mode = 0;
    if (mode && b >= 0x21 && b <= 0x7E) b |= 0x80;
    return true;
}

} // namespace kshift

// The converter's shared state and its entries. The driver fills `line`,
// calls `convert`, and writes `outbuf`; the codec never prints or exits.
#pragma once

#include <cstddef>

namespace kshift {

// A read fills at most LINESIZE bytes, and one block's output takes at most
// BLOCKROOM (Korean bytes standing alone double). The encoder may hold back
// up to HOLDSIZE bytes of a line that has no Korean byte yet, and releases
// them with one block's output, hence the size of `outbuf`.
inline constexpr std::size_t LINESIZE = 128 * 1024;
inline constexpr std::size_t BLOCKROOM = 2 * LINESIZE + 64;
inline constexpr std::size_t HOLDSIZE = 1024 * 1024;
inline constexpr std::size_t OUTSIZE = HOLDSIZE + BLOCKROOM;

inline constexpr unsigned char LF = 0x0A;
inline constexpr unsigned char SO = 0x0E;
inline constexpr unsigned char SI = 0x0F;
inline constexpr unsigned char ESC = 0x1B;
inline constexpr unsigned char designator[4] = {0x1B, 0x24, 0x29, 0x43}; // ESC $ ) C

extern unsigned char line[LINESIZE];
extern std::size_t linelen;
extern unsigned char* outbuf; // the caller's room, at least outroom() bytes, before each call
extern std::size_t outlen;

extern int isdecode; // 0 encodes, 1 decodes; set before the first block
extern int ishangul; // the designator has been written (encoder) or seen (decoder)
extern int mode;     // shift state, 1 inside SO ... SI; lasts to the end of the line

// Starts a run: clears ishangul, mode and everything the codec holds back.
void resetconvert();

// Converts line[0..linelen) into outbuf[0..outlen). State carries over to
// the next call, so the way the input is cut into blocks never shows.
int convert();

// Ends the input: outbuf receives what was held back and the closing SI.
int endconvert();

// The most the next convert() or endconvert() can write, at most OUTSIZE:
// outbuf needs this much room. It is small unless the encoder holds a line.
std::size_t outroom();

} // namespace kshift

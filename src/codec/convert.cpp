/*
 * Runs one conversion on global state, picking encoder or decoder by isdecode at each call.
 */
#include "convert.h"
#include "branches.h"

namespace kshift {

unsigned char line[LINESIZE];
std::size_t linelen;
unsigned char* outbuf;
std::size_t outlen;

int isdecode;
int ishangul;
int mode;

// Clears both sides but keeps isdecode, so either direction may follow.
void resetconvert() {
    ishangul = 0;
    mode = 0;
    linelen = 0;
    outlen = 0;
    resetencoder();
    resetdecoder();
}

// Forgets the last block's outlen, so that output must be written out first.
int convert() {
    outlen = 0;
    if (isdecode)
        decodeblock(line, linelen);
    else
        encodeblock(line, linelen);
    return 0;
}

int endconvert() {
    outlen = 0;
    if (isdecode)
        decodeend();
    else
        encodeend();
    return 0;
}

std::size_t outroom() {
    return isdecode ? decoderoom() : encoderoom();
}

} // namespace kshift

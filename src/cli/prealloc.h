// Preallocation of the output where the file system gains from it: on a
// disk file system a write that finds its blocks allocated skips the
// delayed-allocation bookkeeping of every page. On tmpfs there is nothing
// to gain, and elsewhere nothing is known, so nothing is preallocated.
#pragma once

#include <cstdint>

#include "fskind.h"

namespace kshift {

// Whether this build can preallocate past the end of a file without
// changing its size (Linux's fallocate with FALLOC_FL_KEEP_SIZE, and
// fstatfs to tell the file system). Without it nothing is preallocated.
#if defined(KSHIFT_HAVE_FALLOCATE) && defined(KSHIFT_HAVE_FSTATFS)
inline constexpr bool preallocates = true;
#else
inline constexpr bool preallocates = false;
#endif

// The output's expected size from the input's: encoding adds SO and SI
// around each run of Korean (prose grows by 10 to 20%, dense Hangul in
// short words by a third), decoding takes them away. An output that
// outgrows it just finds its last blocks unreserved.
std::uint64_t expectedsize(std::uint64_t insize, bool decode);

// Whether expected bytes are worth preallocating on fs: only a disk file
// system, only from PREALLOCFROM bytes, and only where the free space
// leaves room to spare, so that a run that fits never fails for it.
// Reserved a little short (see reservesize), a small output leaves nothing
// to trim, and then even a few hundred KiB gain: on ext4 prose of 256 KiB
// took 0.98 of the time preallocated, of 512 KiB 0.97, of 768 KiB 0.93 to
// 0.96 and of 1 MiB 0.94 to 0.95; of 128 KiB about the same. While every
// run still trimmed, 1 MiB took 1.03 times as long preallocated.
inline constexpr std::uint64_t PREALLOCFROM = 256 << 10;
bool preallocpays(const fsinfo& fs, std::uint64_t expected);

// How much of an output of expected bytes to reserve, once readin bytes
// of an input of insize have made made bytes. Below FITTEDBELOW expected
// bytes, a little less than the output so far foretells: a run that goes
// on as it began then writes past its reservation and leaves nothing to
// trim, and on ext4 trimming reserved blocks cost more than writing the
// last few percent of a small file unreserved (reserving 64 to 384 KiB
// too few of 3 MiB, writing and trimming took 523 to 571 microseconds;
// 64 KiB to 1.5 MiB too many, 664 to 679). From FITTEDBELOW on, all of
// it: there a short guess leaves more blocks to allocate page by page
// than the trim costs.
inline constexpr std::uint64_t FITTEDBELOW = 16 << 20;
std::uint64_t reservesize(std::uint64_t expected, std::uint64_t insize, std::uint64_t readin,
                          std::uint64_t made, bool decode);

// Reserves reserve bytes past the end of out, an empty regular file not
// opened for appending, when an output of expected bytes pays for it, and
// from then on gives back at the process's exit whatever the run did not
// write: every ending, a reported failure included, passes through exit. A
// failed preallocation is ignored.
void preallocate(int out, std::uint64_t expected, std::uint64_t reserve);

// Gives back at once what the run did not write; false when the file
// system refused, which leaves blocks past the end: a write error.
bool giveback();

} // namespace kshift

// Preallocation of the output where the file system gains from it: on a
// disk file system a write that finds its blocks allocated skips the
// delayed-allocation bookkeeping of every page. On tmpfs there is nothing
// to gain, and elsewhere nothing is known, so nothing is preallocated.
#pragma once

#include <cstdint>

#include "fskind.h"
#include "tunables.h"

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
bool preallocpays(const fsinfo& fs, std::uint64_t expected);

// How much of an output of expected bytes to reserve, once readin bytes
// of an input of insize have made made bytes: below FITTEDBELOW expected
// bytes a little less than the output so far foretells, so that a run that
// goes on as it began writes past its reservation and leaves nothing to
// trim; from there on, or before anything is known, all of it.
std::uint64_t reservesize(std::uint64_t expected, std::uint64_t insize, std::uint64_t readin,
                          std::uint64_t made, bool decode);

// Blocks reserved past the end of the output.
class reservation {
  public:
    // Reserves reserve bytes past the end of out, an empty regular file not
    // opened for appending, when an output of expected bytes pays for it. A
    // refusal is ignored.
    void make(int out, std::uint64_t expected, std::uint64_t reserve);

    // Gives back what the run did not write, before out is closed; false
    // when the file system refused, which leaves blocks past the end.
    bool giveback();

  private:
    int fd = -1;
    std::int64_t end = 0;
};

} // namespace kshift

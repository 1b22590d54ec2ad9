// The output file named on the command line. It is opened before anything
// is read, so that a run that cannot write ends before it reads, but it is
// emptied, and a new one given its name, only once the input has delivered
// something, its end included: an input that fails at once leaves the
// file system as it was. The run never removes, renames or replaces a
// file by name, so no other process's file can come to harm through it.
#pragma once

namespace kshift {

// Whether this build can make a file without a name and name it later
// (Linux's O_TMPFILE and linkat). Without it, or on a file system that
// cannot, a new output is made at once, and stays, empty, when the input
// fails before its first byte.
#if defined(KSHIFT_HAVE_TMPFILE)
inline constexpr bool unnamedoutput = true;
#else
inline constexpr bool unnamedoutput = false;
#endif

class outfile {
  public:
    // Opens name for writing, above the standard streams, and returns the
    // descriptor; spare is any open descriptor, for a number held while
    // the file is opened. Refuses the input file. On failure it ends the
    // run with its message, having made no file.
    int open(const char* name, int spare);

    // The first read of the input is over. When it delivered a block or the
    // end of the input, an existing output is emptied and a new one named;
    // when it failed, nothing is changed. Only the first call counts.
    void settle(bool delivered);

  private:
    void name();

    const char* path = nullptr;
    int fd = -1;
    bool pending = false; // opened, neither emptied nor named yet
    bool unnamed = false; // made without a name, which settle() gives it
};

} // namespace kshift

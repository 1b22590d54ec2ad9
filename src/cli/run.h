// One run of the program: the descriptors and their names, the codec, the
// output file and its reservation, and how the input is taken in turns.
// main() builds it; nothing else holds any of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec.h"
#include "kernel.h"
#include "outfile.h"
#include "pages.h"
#include "prealloc.h"
#include "sizes.h"
#include "writer.h"

namespace kshift {

// The driver's own names: the block it reads into and the direction, which
// the options set (0 encodes, 1 decodes).
extern unsigned char line[LINESIZE];
extern int isdecode;

// When a run takes turns with a thread: from an input of threadfrom bytes,
// threadfrommemory when the output is on a file system in memory, in turns
// of turnsize bytes of output.
struct plan {
    std::uint64_t threadfrom;
    std::uint64_t threadfrommemory;
    std::size_t turnsize;
};

class run {
  public:
    // A run in the direction isdecode gives, running kernel set k. The
    // driver's output is mapped from the system, the encoder's hold comes
    // from malloc: ready() tells whether both were had.
    run(const kernel* k, plan how);
    bool ready() const { return cd.ready() && area.get() != nullptr; }

    // Opens the operands from argv[first] on, input first, and refuses an
    // output that is the input.
    void open(int argc, char* argv[], int first);

    // Converts the whole input and writes it, or ends the run with the
    // message of what failed.
    void convertall();

    // Gives back what was reserved and closes what was opened, reporting
    // a delayed write error.
    void close();

    // How the turns went, for the tests.
    const outcome& turnstaken() const { return taken; }

  private:
    [[noreturn]] void fail(const char* format, const char* name);
    bool threaded() const;
    void reserve(std::size_t readin, std::size_t made);

    const char* inname = "(standard input)";
    const char* outname = "(standard output)";
    int operands = 0;
    codec cd;
    plan how;
    outfile output;
    reservation reserved;
    pages area; // the driver's turn of output
    outcome taken;
};

} // namespace kshift

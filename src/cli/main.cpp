// kshift: converts Korean text between 8-bit KS C 5601 and ISO-2022-KR.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "blocksize.h"
#include "choosekernel.h"
#include "convert.h"
#include "getoption.h"
#include "openfile.h"
#include "outfile.h"
#include "pipe.h"
#include "prealloc.h"
#include "report.h"
#include "stream.h"
#include "usage.h"
#include "writer.h"

namespace {

kshift::outfile output;
const char* inname = "(standard input)";
const char* outname = "(standard output)";
bool wrote;

// Runs one step of the codec straight into the output's free space and
// writes what it made.
void step(std::size_t (*codecstep)(unsigned char*)) {
    std::size_t n = codecstep(kshift::outspace());
    if (!kshift::putblock(n)) kshift::fail("File %s write error !\n", outname);
    if (n > 0) wrote = true;
}

// Everything converted reaches the output before the run may end.
void drainout() {
    if (!kshift::drainwriter()) kshift::fail("File %s write error !\n", outname);
}

// A delayed write error (NFS, a full disk) shows only at close. A closed
// standard output that was never written to is no failure.
void closeout() {
    drainout();
    if (!kshift::giveback()) kshift::fail("File %s write error !\n", outname);
    if (close(kshift::out) != 0 && !(errno == EBADF && !wrote))
        kshift::fail("File %s write error !\n", outname);
}

// Opens the operands, input first, and refuses an output that is the input.
// Returns how many operands there were.
int openoperands(int argc, char* argv[]) {
    int n = argc - kshift::optind;
    if (n >= 1) {
        inname = argv[kshift::optind];
        kshift::openfile(inname, &kshift::in);
    }
    if (n >= 2) {
        outname = argv[kshift::optind + 1];
        kshift::out = output.open(outname, kshift::in);
    } else if (kshift::isinputfile(kshift::out)) {
        kshift::fail("File %s is the input file !\n", outname);
    }
    return n;
}

void convertall() {
    static unsigned char area[kshift::TURNSIZE + kshift::OUTSIZE];
    kshift::setoutput(kshift::out, area);
    kshift::widenpipe(kshift::in);
    kshift::widenpipe(kshift::out);
    kshift::planoutput(kshift::in, kshift::isdecode != 0);
    const std::size_t block = kshift::blocksize(kshift::in);
    for (long blocks = 0;; ++blocks) {
        long r = kshift::nextblock(kshift::in, kshift::line, block);
        // Only an input that gave something, its end included, empties the output.
        if (blocks == 0) output.settle(r >= 0);
        if (r < 0) {
            // Keep what was read: it is converted and written before the report.
            step(kshift::endconvert);
            drainout();
            kshift::fail("File %s read error !\n", inname);
        }
        if (r == 0) break;
        kshift::linelen = static_cast<std::size_t>(r);
        step(kshift::convert);
    }
    step(kshift::endconvert);
}

} // namespace

int main(int argc, char* argv[]) {
    // A reader that stops early ends the run quietly, whatever disposition
    // of SIGPIPE the parent left us, as cat does.
    std::signal(SIGPIPE, SIG_DFL);
    // A file size limit is a write error to report, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
    kshift::isdecode = 0;
    const kshift::kernel* kernels = kshift::choosekernel();

    const char* p = std::strrchr(argv[0], '/');
    p = p ? p + 1 : argv[0];
    for (;;) {
        kshift::wordoption(kshift::nextargument(argc, argv), p);
        int opt = kshift::getoption(argc, argv, "hu");
        if (opt == -1) break;
        if (opt == 'h' || opt == '?') kshift::usage(STDERR_FILENO, p, -1);
        if (opt == 'u') kshift::isdecode = 1;
    }
    // `kshift *.euckr > all` would convert the first file into the second.
    if (argc - kshift::optind > 2) kshift::usage(STDERR_FILENO, p, -1);

    kshift::startconvert(kernels);
    int n = openoperands(argc, argv);
    convertall();
    if (n >= 1) close(kshift::in);
    closeout();
    return 0;
}

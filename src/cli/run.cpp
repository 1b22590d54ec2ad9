#include "run.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "blocksize.h"
#include "cpus.h"
#include "fskind.h"
#include "openfile.h"
#include "pipe.h"
#include "report.h"
#include "stream.h"
#include "tunables.h"

namespace kshift {

unsigned char line[LINESIZE];
int isdecode;

namespace {

// A turn's output after what the last one left past its last write
// boundary, and the most one block can make past it.
constexpr std::size_t TURNROOM = WRITEALIGN + TURNSIZE + OUTSIZE;

} // namespace

run::run(const kernel* k, plan p) : cd(isdecode != 0, k), how(p), area(TURNROOM) {}

void run::open(int argc, char* argv[], int first) {
    operands = argc - first;
    if (operands >= 1) {
        inname = argv[first];
        openfile(inname, &in);
    }
    if (operands >= 2) {
        outname = argv[first + 1];
        out = output.open(outname, in);
    } else if (isinputfile(out)) {
        fail("File %s is the input file !\n", outname);
    }
}

// Nothing may stay reserved past the end, whatever ends the run.
void run::fail(const char* format, const char* name) {
    reserved.giveback();
    kshift::fail(format, name);
}

// Only a file read into a file gains from the thread, as its reads never
// wait (a pipe or terminal gets its output block by block), only with two
// CPUs to run on, and later where the writes cost less than in memory.
bool run::threaded() const {
#if defined(KSHIFT_NO_WRITER_THREAD)
    return false;
#else
    struct stat a, b;
    if (fstat(in, &a) != 0 || !S_ISREG(a.st_mode) || fstat(out, &b) != 0 || !S_ISREG(b.st_mode))
        return false;
    const auto size = static_cast<std::uint64_t>(a.st_size);
    if (size < std::min(how.threadfrom, how.threadfrommemory)) return false;
    const bool memory = fsof(out).kind == fskind::memory;
    return size >= (memory ? how.threadfrommemory : how.threadfrom) && cpucount() >= 2;
#endif
}

// Reserves the output's blocks once the first block has shown how the
// input converts.
void run::reserve(std::size_t readin, std::size_t made) {
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const auto insize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t expected = expectedsize(insize, isdecode != 0);
    reserved.make(out, expected, reservesize(expected, insize, readin, made, isdecode != 0));
}

void run::convertall() {
    widenpipe(in);
    widenpipe(out);
    const std::size_t block = blocksize(in);
    long r = readblock(in, line, block);
    // Only an input that gave something, its end included, empties the output.
    output.settle(r >= 0);
    if (r < 0) fail("File %s read error !\n", inname);
    if (r == 0) {
        // Read no further: a terminal would wait for another end.
        std::size_t n = cd.finish(area.get());
        if (n > 0 && !writeblock(out, area.get(), n)) fail("File %s write error !\n", outname);
        taken.wrote = n > 0;
        return;
    }
    std::size_t made = cd.convert(line, static_cast<std::size_t>(r), area.get());
    reserve(static_cast<std::size_t>(r), made);
    const bool shared = threaded();
    turns t(source{in, out, block, cd}, shared ? how.turnsize : 1);
    // Without memory for the thread the driver goes on alone.
    pages its(shared ? LINESIZE + TURNROOM : 0);
    if (its.get() != nullptr) t.share({its.get(), its.get() + LINESIZE});
    taken = t.drive({line, area.get()}, made);
    if (taken.writefailed) fail("File %s write error !\n", outname);
    if (taken.readfailed) fail("File %s read error !\n", inname);
}

// A delayed write error (NFS, a full disk) shows only at close. A closed
// standard output that was never written to is no failure.
void run::close() {
    if (operands >= 1) ::close(in);
    if (!reserved.giveback()) fail("File %s write error !\n", outname);
    if (::close(out) != 0 && !(errno == EBADF && !taken.wrote))
        fail("File %s write error !\n", outname);
}

} // namespace kshift

// kshift: converts Korean text between 8-bit KS C 5601 and ISO-2022-KR.
#include <csignal>
#include <cstring>
#include <new>
#include <unistd.h>

#include "choosekernel.h"
#include "getoption.h"
#include "report.h"
#include "run.h"
#include "tunables.h"
#include "usage.h"

namespace {

// Memory the run cannot do without, wherever it is short: one message and
// the failure status, never an abort.
[[noreturn]] void nomemory() {
    kshift::fail("Not enough memory !\n", "");
}

} // namespace

#if defined(KSHIFT_TURNS_FROM_START)
// A build for the tests alone: the thread takes turns from the first block
// on, a block a turn, so that a small input runs all of its paths; and how
// the turns went is written, at the end or any exit on the way, to the file
// KSHIFT_TURNLOG names.
#include <cstdio>
#include <cstdlib>

namespace {

const kshift::run* logged;

void logturns() {
    const char* path = std::getenv("KSHIFT_TURNLOG");
    if (logged == nullptr || path == nullptr) return;
    const kshift::run* r = logged;
    logged = nullptr;
    if (std::FILE* f = std::fopen(path, "w")) {
        const kshift::outcome& o = r->turnstaken();
        std::fprintf(f, "%u %u %u\n", o.threadturns, o.endturn, o.failturn);
        std::fclose(f);
    }
}

} // namespace

constexpr kshift::plan how = {0, 0, 1};
#else
constexpr kshift::plan how = {kshift::THREADFROM, kshift::THREADFROMMEMORY, kshift::TURNSIZE};
#endif

int main(int argc, char* argv[]) {
    // A reader that stops early ends the run quietly, whatever disposition
    // of SIGPIPE the parent left us, as cat does.
    std::signal(SIGPIPE, SIG_DFL);
    // A file size limit is a write error to report, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_new_handler(nomemory);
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

    kshift::run run(kernels, how);
    if (!run.ready()) nomemory();
#if defined(KSHIFT_TURNS_FROM_START)
    logged = &run;
    std::atexit(logturns);
#endif
    run.open(argc, argv, kshift::optind);
    run.convertall();
    run.close();
#if defined(KSHIFT_TURNS_FROM_START)
    logturns();
#endif
    return 0;
}

#include "usage.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "report.h"
#include "stream.h"

namespace kshift {

namespace {

[[noreturn]] void finish(bool written, int fd, int status) {
    if (!written && fd == STDOUT_FILENO) fail("File %s write error !\n", "(standard output)");
    std::exit(status);
}

} // namespace

// -h and wrong letters print this to standard error and fail; --help
// prints it to standard output and succeeds, so that it can be paged.
void usage(int fd, const char* p, int status) {
    finish(writetexts(fd, {"Usage: ", p, " [-h] [-u] [input file [output file] ]\n",
                           "\t -h : prints this help\n", "\t -u : ISO-2022-KR -> KSC 5601\n",
                           "\t      without '-u', KSC 5601 -> ISO-2022-KR\n",
                           "\t standard input(output) is assumed when\n",
                           "\t input(output) file isn't specified.\n"}),
           fd, status);
}

void version() {
    finish(writetexts(STDOUT_FILENO,
                      {"kshift " KSHIFT_VERSION "\n",
                       "Copyright (c) 2026 kshift developers; MIT License, without warranty.\n"}),
           STDOUT_FILENO, 0);
}

void wordoption(const char* word, const char* p) {
    if (word == nullptr) return;
    if (std::strcmp(word, "--help") == 0) usage(STDOUT_FILENO, p, 0);
    if (std::strcmp(word, "--version") == 0) version();
}

} // namespace kshift

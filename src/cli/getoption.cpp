/*
 * Walks argv one letter at a time. optind is the next argument to take up and scan the unread rest
 * of the current cluster, so both must survive between calls. nextargument looks at that state
 * without moving it, and resetoption clears it before another vector is scanned.
 */
#include "getoption.h"

#include <unistd.h>

#include "stream.h"

namespace kshift {

int optind;
char* optarg;

static char* scan; // cursor inside the current cluster

int getoption(int argc, char* const argv[], const char* optstring) {
    optarg = nullptr;
    if (scan == nullptr || *scan == '\0') {
        if (optind == 0) optind = 1;
        if (optind >= argc) return -1;
        char* place = argv[optind];
        // A lone "-" ends the options and stays an operand, whereas "--" is stepped over before
        // the scan ends.
        if (place[0] != '-' || place[1] == '\0') return -1;
        optind++;
        if (place[1] == '-' && place[2] == '\0') return -1;
        scan = place + 1;
    }
    // Widened as a signed char, as getopt's callers have always seen it.
    int c = static_cast<signed char>(*scan++);
    const char* place = optstring;
    while (*place != '\0' && *place != static_cast<char>(c)) place++;
    if (*place == '\0' || c == ':') {
        const char letter[] = {static_cast<char>(c), '\0'};
        writetexts(STDERR_FILENO, {argv[0], ": unknown option ", letter, "\n"});
        return '?';
    }
    if (place[1] == ':') {
        // For "o:" in optstring, "-ofile" yields "file" from the cluster itself and "-o file"
        // takes the following argument.
        if (*scan != '\0') {
            optarg = scan;
        } else {
            optarg = argv[optind];
            optind++;
        }
        scan = nullptr;
    }
    return c;
}

const char* nextargument(int argc, char* const argv[]) {
    if (scan != nullptr && *scan != '\0') return nullptr;
    int next = optind == 0 ? 1 : optind;
    return next < argc ? argv[next] : nullptr;
}

void resetoption() {
    optind = 0;
    optarg = nullptr;
    scan = nullptr;
}

} // namespace kshift

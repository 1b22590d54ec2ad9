/*
 * Holds the run's input and output descriptors, which start as the standard streams, and keeps
 * opened files off numbers 0 to 2.
 */
#include "openfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report.h"

namespace kshift {

int in = STDIN_FILENO;
int out = STDOUT_FILENO;

bool isinputfile(int fd) {
    struct stat a, b;
    if (fstat(in, &a) != 0 || fstat(fd, &b) != 0) return false;
    // Device and inode together identify a file whatever path led to it.
    return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size > 0;
}

int abovestandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return high;
}

int openfile(const char* name, int* fp) {
    *fp = abovestandard(open(name, O_RDONLY | O_CLOEXEC));
    if (*fp < 0) fail("File %s open error !\n", name);
    return 0;
}

} // namespace kshift

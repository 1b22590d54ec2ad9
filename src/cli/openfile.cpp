#include "openfile.h"

#include <cstring>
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
    return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size > 0;
}

int openfile(const char* name, const char* mode, int* fp) {
    bool writing = std::strcmp(mode, "w") == 0;
    int flags = writing ? O_WRONLY | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    *fp = open(name, flags, 0666);
    if (*fp >= 0 && *fp <= STDERR_FILENO) {
        // A closed standard stream must stay closed: had the file taken its
        // number, output meant for a closed standard output would go there.
        int high = fcntl(*fp, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(*fp);
        *fp = high;
    }
    if (*fp < 0) fail("File %s open error !\n", name);
    if (writing) {
        // Emptying the input before reading it would lose it.
        if (isinputfile(*fp)) fail("File %s is the input file !\n", name);
        // An empty file is left alone: truncating it anyway makes ext4 start
        // writing the whole output back at close, which costs the run.
        struct stat st;
        if (fstat(*fp, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ftruncate(*fp, 0) != 0)
            fail("File %s open error !\n", name);
    }
    return 0;
}

} // namespace kshift

#include "outfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "openfile.h"
#include "report.h"

namespace kshift {

namespace {

const char* path;
int fd = -1;
bool pending; // opened, neither emptied nor given up yet
bool made;    // this run created the file, which is madedev, madeino
dev_t madedev;
ino_t madeino;

// Opens name for writing and records whether this open created it. Only
// O_EXCL can tell: an open with O_CREAT alone says nothing of it.
int create(const char* name) {
    made = false;
    for (int tries = 0; tries < 3; tries++) {
        int f = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f >= 0) {
            struct stat st;
            if (fstat(f, &st) == 0) {
                made = true;
                madedev = st.st_dev;
                madeino = st.st_ino;
            }
            return f;
        }
        if (errno != EEXIST) return f;
        f = open(name, O_WRONLY | O_CLOEXEC);
        if (f >= 0 || errno != ENOENT) return f;
        // Removed between the two opens, or a symbolic link to nowhere,
        // which O_EXCL never follows.
        struct stat st;
        if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) break;
    }
    // Created through the link, as ever, but never taken for this run's:
    // the name is the link's, and the link is not ours to remove. A name
    // that keeps vanishing ends here too, and is left alone the same way.
    return open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

// Removes the file this run created, if the name still stands for it and
// it is still empty. Nothing can tell a file apart from one put in its
// place between the check and the removal, but that window is a few
// system calls wide; any other file under the name is left alone.
void unmake() {
    struct stat st;
    if (made && lstat(path, &st) == 0 && st.st_dev == madedev && st.st_ino == madeino &&
        st.st_size == 0)
        unlink(path);
    made = false;
}

[[noreturn]] void refuse(const char* format) {
    unmake();
    fail(format, path);
}

} // namespace

int openoutput(const char* name) {
    path = name;
    int f = create(name);
    if (f < 0) fail("File %s open error !\n", name);
    fd = abovestandard(f);
    if (fd < 0) refuse("File %s open error !\n");
    // Emptying the input before reading it would lose it.
    if (isinputfile(fd)) refuse("File %s is the input file !\n");
    pending = true;
    return fd;
}

void settleoutput(bool delivered) {
    if (!pending) return;
    pending = false;
    if (!delivered) {
        unmake();
        return;
    }
    made = false;
    // An empty file is left alone: truncating it anyway makes ext4 start
    // writing the whole output back at close, which costs the run.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ftruncate(fd, 0) != 0)
        fail("File %s open error !\n", path);
}

} // namespace kshift

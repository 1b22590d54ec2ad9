#include "outfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "openfile.h"
#include "report.h"

namespace kshift {

namespace {

#if defined(KSHIFT_HAVE_TMPFILE)
// A file without a name in the directory that name is in, or -1.
int unnamedin(const char* name) {
    char dir[PATH_MAX];
    const char* slash = std::strrchr(name, '/');
    std::size_t n = slash == nullptr ? 0
                    : slash == name  ? 1
                                     : static_cast<std::size_t>(slash - name);
    if (n >= sizeof dir) return -1;
    std::memcpy(dir, n == 0 ? "." : name, n == 0 ? 1 : n);
    dir[n == 0 ? 1 : n] = '\0';
    return ::open(dir, O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
}
#endif

// Opens name for writing; *unnamed tells whether the file has no name yet.
int obtain(const char* name, bool* unnamed) {
#if !defined(KSHIFT_HAVE_TMPFILE)
    (void)unnamed;
#endif
    for (int tries = 0; tries < 3; tries++) {
        int f = ::open(name, O_WRONLY | O_CLOEXEC);
        if (f >= 0 || errno != ENOENT) return f;
        // A symbolic link to nowhere: the file is made through it, as ever.
        struct stat st;
        if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) break;
#if defined(KSHIFT_HAVE_TMPFILE)
        f = unnamedin(name);
        if (f >= 0) {
            *unnamed = true;
            return f;
        }
#endif
        f = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f >= 0 || errno != EEXIST) return f;
        // Made by another process in between: open it as it now is.
    }
    return ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

} // namespace

int outfile::open(const char* name, int spare) {
    path = name;
    // A number above the standard streams is held first, so that a run
    // without one fails before it makes a file.
    int held = fcntl(spare, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (held < 0) fail("File %s open error !\n", name);
    int f = obtain(name, &unnamed);
    close(held);
    if (f < 0) fail("File %s open error !\n", name);
    fd = abovestandard(f);
    if (fd < 0) fail("File %s open error !\n", name);
    // Emptying the input before reading it would lose it.
    if (isinputfile(fd)) fail("File %s is the input file !\n", name);
    pending = true;
    return fd;
}

// Gives the unnamed file its name. linkat never replaces a file: a name
// taken meanwhile belongs to another, and the run ends without it.
void outfile::name() {
#if defined(KSHIFT_HAVE_TMPFILE)
    // "/proc/self/fd/N" by hand: the first use of stdio touches a quarter megabyte.
    char self[32] = "/proc/self/fd/";
    char digits[12];
    int k = 0;
    for (unsigned v = static_cast<unsigned>(fd); k == 0 || v > 0; v /= 10)
        digits[k++] = static_cast<char>('0' + v % 10);
    char* at = self + std::strlen(self);
    while (k > 0) *at++ = digits[--k];
    *at = '\0';
    if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return;
    // Without /proc, privileged callers can name it straight from fd.
    if (errno != EEXIST && linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return;
    if (errno == EEXIST) fail("File %s open error !\n", path);
    // Nothing is written yet: a file made by name does as well.
    int f = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f < 0 || dup3(f, fd, O_CLOEXEC) < 0) fail("File %s open error !\n", path);
    close(f);
#endif
}

void outfile::settle(bool delivered) {
    if (!pending) return;
    pending = false;
    if (!delivered) return;
    if (unnamed) {
        name();
        return;
    }
    // An empty file is left alone: truncating it anyway makes ext4 start
    // writing the whole output back at close, which costs the run.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ftruncate(fd, 0) != 0)
        fail("File %s open error !\n", path);
}

} // namespace kshift

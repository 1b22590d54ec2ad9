// The write floor: a program that does nothing but write a converter's
// output, the bytes of SOURCE (kshift's own output), into OUTPUT in writes
// of BLOCK bytes, as kshift writes them. It reads SOURCE once, a block of
// it, and writes that block again and again: what it costs is the write
// alone, which no converter writing the same bytes can go below. With
// "prealloc" it first reserves the file's blocks past its end, as kshift
// does on a disk file system, but exactly as many as it will write, which
// kshift can only guess: nothing is left to give back at the end.
//
//     writefloor SOURCE BLOCK OUTPUT [prealloc]
//
// Built by bench/compare.py with the system's C++ compiler, linked with
// nothing but the C library, like kshift.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE BLOCK OUTPUT [prealloc]\n", argv[0]);
        return 2;
    }
    int src = open(argv[1], O_RDONLY);
    struct stat st;
    long block = std::atol(argv[2]);
    if (src < 0 || fstat(src, &st) != 0 || block <= 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Plain malloc: the C++ library alone would take longer to load than a
    // small file takes to write.
    auto* buf = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(block)));
    if (buf == nullptr || read(src, buf, static_cast<std::size_t>(block)) < 0) return 1;
    close(src);
    int out = open(argv[3], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0) {
        std::perror(argv[3]);
        return 1;
    }
    bool prealloc = argc == 5;
#if defined(__linux__)
    if (prealloc) fallocate(out, FALLOC_FL_KEEP_SIZE, 0, st.st_size);
#endif
    for (off_t left = st.st_size; left > 0;) {
        std::size_t n = static_cast<std::size_t>(left < block ? left : block);
        ssize_t w = write(out, buf, n);
        if (w <= 0) {
            std::perror(argv[3]);
            return 1;
        }
        left -= w;
    }
    if (prealloc && ftruncate(out, st.st_size) != 0) return 1;
    return close(out) == 0 ? 0 : 1;
}

#include "runbinary.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kshifttest {

const char* kshiftpath() {
    const char* env = std::getenv("KSHIFT_BINARY");
    return env != nullptr ? env : KSHIFT_BINARY;
}

const char* kshiftcommand() {
#if defined(KSHIFT_WRAPPER)
    return KSHIFT_WRAPPER;
#else
    return kshiftpath();
#endif
}

const char* turnscommand() {
#if defined(KSHIFT_TURNS_WRAPPER)
    return KSHIFT_TURNS_WRAPPER;
#else
    return KSHIFT_TURNS_BINARY;
#endif
}

bool emulated() {
#if defined(KSHIFT_EMULATOR)
    return true;
#else
    return false;
#endif
}

// The emulator's words when the binary is built for another machine (qemu
// user mode, whose -0 sets the program's argv[0]); none otherwise.
static std::vector<std::string> emulator() {
    std::vector<std::string> words;
#if defined(KSHIFT_EMULATOR)
    std::string all = KSHIFT_EMULATOR;
    for (std::size_t at = 0, end; at < all.size(); at = end + 1) {
        end = std::min(all.find(' ', at), all.size());
        if (end > at) words.push_back(all.substr(at, end - at));
    }
#endif
    return words;
}

std::string scratchdir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kshift-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string diskscratchdir() {
#if defined(KSHIFT_TEST_DISKDIR)
    std::string pattern = std::string(KSHIFT_TEST_DISKDIR) + "/kshift-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
#else
    return scratchdir();
#endif
}

::testing::AssertionResult noblockspastend(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ::testing::AssertionFailure() << "no " << path;
    long long block = st.st_blksize > 0 ? st.st_blksize : 4096;
    long long used = (st.st_size + block - 1) / block * block;
    long long held = static_cast<long long>(st.st_blocks) * 512;
    if (held <= used + block) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << path << " holds " << held << " bytes of blocks for " << st.st_size << " bytes";
}

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes written to the pipe that the child has not read yet.
static int unread(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// Feeds input and drains both outputs at once, so that no pipe fills up.
// With a piece size, each write waits until the child has read the last
// one, so that its reads see no more than a piece.
static void pump(int tochild, int fromout, int fromerr, const std::string& input, std::size_t piece,
                 int readpause, runresult& r) {
    std::size_t sent = 0;
    if (input.empty() && tochild >= 0) {
        close(tochild);
        tochild = -1;
    }
    while (tochild >= 0 || fromout >= 0 || fromerr >= 0) {
        bool waiting = piece > 0 && tochild >= 0 && unread(tochild) > 0;
        short want = waiting ? 0 : POLLOUT;
        pollfd fds[3] = {{tochild, want, 0}, {fromout, POLLIN, 0}, {fromerr, POLLIN, 0}};
        int ready = poll(fds, 3, waiting ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (ready == 0) sched_yield();
        if (tochild >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // POLLOUT promises room for PIPE_BUF bytes only; a larger write
            // blocks while the child waits for us to drain its output.
            std::size_t n = std::min<std::size_t>(input.size() - sent, PIPE_BUF);
            if (piece > 0) n = std::min(n, piece);
            ssize_t w = write(tochild, input.data() + sent, n);
            if (w > 0) sent += static_cast<std::size_t>(w);
            if (w < 0 || sent == input.size()) {
                close(tochild);
                tochild = -1;
            }
        }
        int* ends[2] = {&fromout, &fromerr};
        std::string* sinks[2] = {&r.out, &r.err};
        for (int k = 0; k < 2; k++) {
            if (*ends[k] < 0 || !(fds[k + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t n = read(*ends[k], buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<std::size_t>(n));
                if (k == 0 && readpause > 0) usleep(static_cast<useconds_t>(readpause) * 1000);
            } else if (n == 0 || errno != EINTR) {
                close(*ends[k]);
                *ends[k] = -1;
            }
        }
    }
}

runresult runkshift(const std::vector<std::string>& args, const std::string& input,
                    const std::string& dir, const std::string& stdoutpath,
                    const std::string& argv0) {
    return runkshift(runoptions{args, input, dir, "", stdoutpath, argv0});
}

// Makes the write end of a pipe non-blocking and fills it; returns how many
// bytes it took. Single bytes top up a partly filled page.
static std::size_t fill(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    static const char page[4096] = {};
    std::size_t filled = 0;
    for (std::size_t size : {sizeof page, std::size_t{1}}) {
        ssize_t w;
        while ((w = write(fd, page, size)) > 0) filled += static_cast<std::size_t>(w);
    }
    return filled;
}

// Waits until the child has ended or ms milliseconds have passed, leaving
// it to be reaped.
static void waitawhile(pid_t pid, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    siginfo_t info{};
    while (std::chrono::steady_clock::now() < deadline &&
           waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0)
        usleep(1000);
}

// Opens path as the child's descriptor target, or ends the child.
static void redirect(const std::string& path, int flags, int target) {
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) _exit(127);
    dup2(fd, target);
    close(fd);
}

runresult runkshift(const runoptions& o) {
    // Built ahead of fork(): the child only redirects and execs.
    std::vector<std::string> words = emulator();
    std::string program = words.empty() ? kshiftpath() : words[0];
    std::string name = o.argv0.empty() ? kshiftpath() : o.argv0;
    if (words.empty())
        words.push_back(name);
    else
        words.insert(words.end(), {"-0", name, kshiftpath()});
    words.insert(words.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int inp[2], outp[2], errp[2];
    if (pipe(inp) || pipe(outp) || pipe(errp)) throw std::runtime_error("pipe failed");
    std::size_t outfill = 0, errfill = 0;
    if (o.fullfor > 0) {
        outfill = fill(outp[1]);
        errfill = fill(errp[1]);
    }
    std::signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (o.filelimit > 0) {
            // A run that grows a file without end is killed, not waited for.
            rlimit lim{o.filelimit, o.filelimit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (o.stdinpath == "-") {
            close(0);
        } else if (o.stdinpath.empty()) {
            dup2(inp[0], 0);
        } else {
            redirect(o.stdinpath, O_RDONLY, 0);
        }
        dup2(errp[1], 2);
        if (o.stdoutpath == "-") {
            close(1);
        } else if (!o.stdoutpath.empty()) {
            redirect(o.stdoutpath, O_WRONLY | O_CREAT | O_APPEND, 1);
        } else {
            dup2(outp[1], 1);
        }
        for (int fd : {inp[0], inp[1], outp[0], outp[1], errp[0], errp[1]}) close(fd);
        // As an event loop may leave them: the flag belongs to the pipe, not
        // to the descriptor, so the child inherits it.
        if (o.nonblocking)
            for (int fd : {0, 1}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) _exit(127);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(inp[0]);
    close(outp[1]);
    close(errp[1]);
    runresult r;
    if (o.fullfor > 0) waitawhile(pid, o.fullfor);
    pump(inp[1], outp[0], errp[0], o.stdinpath.empty() ? o.input : "", o.piece, o.readpause, r);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out.erase(0, outfill);
    r.err.erase(0, errfill);
    return r;
}

shellresult shell(const std::string& script, const std::string& dir, int seconds) {
    std::string outpath = dir + "/.stdout", errpath = dir + "/.stderr";
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The script sees the standard streams alone, whatever this process
        // inherited (a make jobserver's pipes, say): a limit on descriptors
        // then means the same in every run.
        for (int fd = STDERR_FILENO + 1; fd < 1024; fd++) close(fd);
        setenv("KSHIFT", kshiftcommand(), 1);
        setenv("KSHIFT_TURNS", turnscommand(), 1);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid); // also here, so that the group exists whoever runs first
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool late = false;
    siginfo_t info{};
    // WNOWAIT keeps the shell a zombie, so its group id is not reused before
    // whatever the script left behind is killed.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            late = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    if (late) {
        ADD_FAILURE() << "still running after " << seconds << " s: " << script;
        return {};
    }
    shellresult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = readfile(outpath);
    r.err = readfile(errpath);
    return r;
}

} // namespace kshifttest

// Runs the built kshift binary as a child process.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kshifttest {

struct runresult {
    int status = -1; // exit status, or 128 + signal
    std::string out; // standard output
    std::string err; // standard error
};

// Runs kshift with args (argv[0] excluded), feeding input on standard input,
// in the directory dir when it is not empty. stdoutpath, when set, is opened
// for writing as standard output instead of a pipe ("-" leaves it closed).
runresult runkshift(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& dir = "", const std::string& stdoutpath = "",
                    const std::string& argv0 = "");

// Everything a run can set; runkshift above is the common case.
struct runoptions {
    std::vector<std::string> args;
    std::string input;         // fed on standard input, unless stdinpath is set
    std::string dir;           // working directory of the child, when set
    std::string stdinpath;     // opened for reading as standard input, when set ("-": closed)
    std::string stdoutpath;    // as for runkshift
    std::string argv0;         // argv[0]; the binary's path when empty
    std::size_t piece = 0;     // bytes per write to standard input; 0: as the pipe takes
    std::size_t filelimit = 0; // largest file the child may write; 0: no limit
    bool nonblocking = false;  // the child's standard input and output pipes are O_NONBLOCK
    int readpause = 0;         // milliseconds between reads of standard output: a slow reader
    // Milliseconds for which the child's standard output and error pipes,
    // non-blocking, are full from its start; what filled them is not part
    // of runresult. 0: they start empty.
    int fullfor = 0;
};
runresult runkshift(const runoptions& options);

// Path of the binary under test.
const char* kshiftpath();

// A program that runs the binary under test with the arguments it is given,
// for shell scripts: the binary itself, or in a cross build a wrapper that
// starts it under the emulator.
const char* kshiftcommand();

// The same for a build of the binary for these tests alone: it takes turns
// with its thread from the first block, a block a turn, and writes how the
// turns went ("THREADTURNS ENDTURN FAILTURN") to the file KSHIFT_TURNLOG
// names, so that a small input runs every path of the turns.
const char* turnscommand();

// Whether the binary runs under an emulator (a cross build's tests): what
// the emulator does itself, such as reserving memory, then shows as the
// binary's doing.
bool emulated();

// A fresh empty directory under the test's temporary directory.
std::string scratchdir();

// A fresh empty directory under the build directory, which is on a disk
// file system where the temporary directory may be a tmpfs: there the
// output is preallocated, and the tests see that it is given back.
std::string diskscratchdir();

// Whether the file at path holds no blocks past its end, beyond the file
// system's granularity (one block for the end of the file, one for its
// bookkeeping), and why not when it does.
::testing::AssertionResult noblockspastend(const std::string& path);

struct shellresult {
    int status = -1; // as the shell shows it: 128 + signal for a killed process
    std::string out, err;
};

// Runs script with /bin/sh in dir, with $KSHIFT naming the binary under
// test, $KSHIFT_TURNS the build for the turns, and SIGPIPE at its default.
// A script still running after the given time is killed with everything it
// started, and fails the test.
shellresult shell(const std::string& script, const std::string& dir, int seconds = 60);

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);

} // namespace kshifttest

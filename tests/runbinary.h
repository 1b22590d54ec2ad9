// Runs the built kshift binary as a child process.
#pragma once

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

// Path of the binary under test.
const char* kshiftpath();

// A fresh empty directory under the test's temporary directory.
std::string scratchdir();

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);

} // namespace kshifttest

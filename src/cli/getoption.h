// A general option scanner in the manner of getopt. Its state lives in
// kshift's namespace so that it never meets the C library's optind/optarg.
#pragma once

namespace kshift {

extern int optind;   // index of the next argument to take up
extern char* optarg; // argument of the letter just returned, or null

// Returns the next option letter, '?' after reporting a letter not in
// optstring, or -1 when the options are over. A letter followed by ':' in
// optstring takes an argument.
int getoption(int argc, char* const argv[], const char* optstring);

// The argument getoption takes up next, when it stands between arguments;
// null inside a cluster of letters or past the last argument. It lets the
// caller take a whole word, such as --help, before it is read as letters.
const char* nextargument(int argc, char* const argv[]);

// Puts the scanner back to its start, so that a new vector can be scanned.
void resetoption();

} // namespace kshift

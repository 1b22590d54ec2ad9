#pragma once

namespace kshift {

// Opens the input file name for reading into *fp, or ends the run with the
// open-error line. The output has an object of its own (outfile.h).
int openfile(const char* name, int* fp);

// True when fd is the non-empty regular file that `in` reads.
bool isinputfile(int fd);

// Moves fd above the standard streams, closing the old number, and returns
// the new one, or -1 when no number is free. A closed standard stream must
// stay closed: had a file taken its number, output meant for a closed
// standard output would go there.
int abovestandard(int fd);

extern int in;
extern int out;

} // namespace kshift

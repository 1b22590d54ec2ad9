#pragma once

namespace kshift {

// Opens name for reading ("r") or writing ("w") into *fp, or ends the run
// with the open-error line. "w" creates the file, and leaves emptying it to
// settleoutput (outfile.h), once the input has delivered something.
int openfile(const char* name, const char* mode, int* fp);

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

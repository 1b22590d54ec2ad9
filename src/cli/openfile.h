#pragma once

namespace kshift {

// Opens name for reading ("r") or writing ("w") into *fp, or ends the run
// with the open-error line. "w" creates the file, and empties it only once
// it is known not to be the input.
int openfile(const char* name, const char* mode, int* fp);

// True when fd is the non-empty regular file that `in` reads.
bool isinputfile(int fd);

extern int in;
extern int out;

} // namespace kshift

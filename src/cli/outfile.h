// The output file named on the command line. It is opened before anything
// is read, so that a run that cannot write ends before it reads, but it is
// emptied only once the input has delivered something, its end included:
// an input that fails at once leaves the file as it was.
#pragma once

namespace kshift {

// Opens name for writing, creating it when it is missing, and returns the
// descriptor; refuses the input file. On failure it ends the run with its
// message and leaves no file that this run created.
int openoutput(const char* name);

// The first read of the input is over. When it delivered a block or the
// end of the input, the output file is emptied; when it failed, the output
// file is left as it was, or removed again if this run created it. Does
// nothing without an output file, or after its first call.
void settleoutput(bool delivered);

} // namespace kshift

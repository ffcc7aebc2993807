#ifndef TESSARON_UTILS_INPUTWATCH_HH
#define TESSARON_UTILS_INPUTWATCH_HH

#include <string>

namespace Tessaron {

// A file that another program rewrites while this run reads it (a solver
// re-creating its result file) reads as zeros past its new end: the run
// would report a wrong result as a success. The run records the state of
// every input when it starts and compares it before an output is put in
// place and before a verdict is given.

//! Records the state of a file the run reads: device, inode, size and
//! modification time. A name that cannot be looked at is not watched (its
//! reader reports it); a name watched before keeps its first state.
void WatchInput(const std::string& path);

//! "The input file '<name>' changed while it was read" and how, for the
//! first watched file whose state is no longer the recorded one; empty
//! when none changed.
std::string DescribeChangedInput();

//! Raises DescribeChangedInput's text when an input changed.
void RequireInputsUnchanged();

//! Forgets every watched file.
void ForgetWatchedInputs();

} // namespace Tessaron

#endif

#ifndef TESSARON_VRTTOOL_STANDARDOUTPUT_HH
#define TESSARON_VRTTOOL_STANDARDOUTPUT_HH

#include <string>

namespace Tessaron {

// The comparisons' verdicts (the DartMeasurement lines) reach a harness on
// standard output only: a run whose output was lost (a full disk, a closed
// pipe) must not end as a success. std::cout writes through C's stdout as
// before, so the order against other writers stays, and the first failure
// is kept with the system's reason.

//! Makes std::cout record its first failed write (from now on).
void RecordStandardOutputFailures();

//! Flushes std::cout and C's stdout; "" when everything written reached
//! standard output, else why not ("No space left on device").
std::string StandardOutputFailure();

} // namespace Tessaron

#endif

#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_STRINGSTORAGECHECK_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_STRINGSTORAGECHECK_HH

// Variable-length strings live in the file's global heap. On a damaged heap
// the HDF5 library itself can read outside its memory or loop for ever, with
// no error we could catch. So, before a file is read, a forked child reads
// every variable-length string of it once; when the child dies of a signal or
// uses more processor time than reading the file's strings can take, the
// file is refused. The limit counts the child's own processor time, not the
// time that passes: on a busy machine a valid file takes longer, but not
// more work. A child that merely fails a read lets the reader go on: the
// reader's own checks name that fault.

#include <hdf5.h>

#include <string>

namespace Tessaron {

//! Processor time the child may use, in seconds, before the file counts as
//! damaged; each whole MiB of the file adds kStringCheckSecondsPerMiB.
//! Reading the strings of a valid file takes well under a hundredth of that.
inline constexpr double kStringCheckSeconds = 10.0;
inline constexpr double kStringCheckSecondsPerMiB = 1.0;
//! A child that has not ended after this many times its processor time has
//! passed is taken as hung outside the processor (a stalled file system).
inline constexpr double kStringCheckBackstopFactor = 60.0;

//! Starts the check of a file (by name, as it will be opened for reading)
//! ahead of its opening, while the process is still small and other files
//! can be read meanwhile; CheckStringStorage then takes that check's
//! verdict. Nothing is started for a file that is no regular file. The child
//! ends itself after the processor time `seconds` allows (as for
//! CheckStringStorage), also when its verdict is never taken.
void StartStringStorageCheck(const std::string& fileName, double seconds = kStringCheckSeconds);

//! Refuses the open file (read-only) when reading its variable-length strings
//! crashes or hangs the library. `seconds` is the processor time allowed
//! before the per-MiB share. A file seen before with the same size and
//! modification time is not checked again in this run.
void CheckStringStorage(hid_t file, const std::string& fileName,
                        double seconds = kStringCheckSeconds);

} // namespace Tessaron

#endif

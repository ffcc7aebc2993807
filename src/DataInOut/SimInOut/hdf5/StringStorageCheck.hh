#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_STRINGSTORAGECHECK_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_STRINGSTORAGECHECK_HH

// Variable-length strings live in the file's global heap. On a damaged heap
// the HDF5 library itself can read outside its memory or loop for ever, with
// no error we could catch. So, before a file is read, a forked child reads
// every variable-length string of it once; when the child dies of a signal or
// does not finish in time, the file is refused. A child that merely fails a
// read lets the reader go on: the reader's own checks name that fault.

#include <hdf5.h>

#include <string>

namespace Tessaron {

//! How long the child may take, in seconds, before the file counts as damaged.
inline constexpr double kStringCheckSeconds = 10.0;

//! Starts the check of a file (by name, as it will be opened for reading)
//! ahead of its opening, while the process is still small and other files
//! can be read meanwhile; CheckStringStorage then takes that check's
//! verdict. Nothing is started for a file that is no regular file.
void StartStringStorageCheck(const std::string& fileName);

//! Refuses the open file (read-only) when reading its variable-length strings
//! crashes or hangs the library. A file seen before with the same size and
//! modification time is not checked again in this run.
void CheckStringStorage(hid_t file, const std::string& fileName,
                        double seconds = kStringCheckSeconds);

} // namespace Tessaron

#endif

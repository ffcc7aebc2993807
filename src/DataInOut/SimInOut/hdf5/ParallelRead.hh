#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_PARALLELREAD_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_PARALLELREAD_HH

// A large dataset stored as one contiguous block of the file, in the byte
// layout of the memory type, is a plain copy of file bytes. The library
// makes that copy on one thread; copies from the file cache by several
// threads at once take a fraction of the time.

#include <hdf5.h>

#include <cstddef>

namespace Tessaron {

//! Reads all of dataset ds (bytes in total, values of memType) into buffer
//! with several threads, when it is large enough for a parallel region
//! (kFreshPagesParallelBytes) and it is stored contiguously in its file (the
//! default file driver, no external storage) with exactly memType as its
//! type. Returns false when any of that does not hold or a read fails: the
//! buffer's content is then undefined and the caller reads through the
//! library, which reports what is wrong.
bool ReadContiguousInParallel(hid_t ds, hid_t memType, void* buffer, std::size_t bytes);

} // namespace Tessaron

#endif

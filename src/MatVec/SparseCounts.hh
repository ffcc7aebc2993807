#ifndef TESSARON_MATVEC_SPARSECOUNTS_HH
#define TESSARON_MATVEC_SPARSECOUNTS_HH

#include <cstdint>
#include <limits>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! A count summed in 64 bits, returned as UInt; a count beyond the 32-bit
//! index range raises instead of wrapping. what names the count.
inline UInt CheckedCount(std::uint64_t count, const char* what) {
  if (count > std::numeric_limits<UInt>::max())
    RaiseError(what << ": " << count << " exceeds the 32-bit index range");
  return static_cast<UInt>(count);
}

//! The longest row of compressed-row arrays, 0 without rows.
inline UInt MaxRowLength(const UInt* rowPtr, UInt rows) {
  UInt m = 0;
  for (UInt i = 0; i < rows; ++i)
    if (rowPtr[i + 1] - rowPtr[i] > m)
      m = rowPtr[i + 1] - rowPtr[i];
  return m;
}

} // namespace Tessaron

#endif

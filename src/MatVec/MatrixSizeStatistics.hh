#ifndef TESSARON_MATVEC_MATRIXSIZESTATISTICS_HH
#define TESSARON_MATVEC_MATRIXSIZESTATISTICS_HH

#include <atomic>
#include <map>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! How often dense matrices had to grow their buffer, by entry count.
//! Counting is off unless detailed program output switches it on.
class MatrixSizeStatistics {
public:
  static void Count(UInt size);
  static void CountIfEnabled(UInt size) {
    if (enabled.load(std::memory_order_relaxed))
      Count(size);
  }
  //! A copy of the table: entry count -> number of growths.
  static std::map<UInt, UInt> GetCounts();

  static std::atomic<bool> enabled;
};

} // namespace Tessaron

#endif

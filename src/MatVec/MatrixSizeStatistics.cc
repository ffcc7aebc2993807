/*
 * Keeps one process-wide table of how often each size was counted. A single mutex guards both
 * counting and reading; table and mutex are created on first use.
 */
#include "MatVec/MatrixSizeStatistics.hh"

#include <mutex>
#include <unordered_map>

namespace Tessaron {

std::atomic<bool> MatrixSizeStatistics::enabled{false};

namespace {

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<UInt, UInt>& Table() {
  static std::unordered_map<UInt, UInt> table;
  return table;
}

} // namespace

void MatrixSizeStatistics::Count(UInt size) {
  std::lock_guard<std::mutex> lock(TableMutex());
  ++Table()[size];
}

std::map<UInt, UInt> MatrixSizeStatistics::GetCounts() {
  std::lock_guard<std::mutex> lock(TableMutex());
  // The copy finishes before the lock is released.
  return std::map<UInt, UInt>(Table().begin(), Table().end());
}

} // namespace Tessaron

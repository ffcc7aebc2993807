#ifndef TESSARON_MATVEC_BLOCKEDSUM_HH
#define TESSARON_MATVEC_BLOCKEDSUM_HH

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Entries per block of the blocked reductions.
inline constexpr UInt REDUCTION_BLOCK = 4096;
//! Vectors of at least this many entries are reduced in blocks, in parallel;
//! shorter ones by one sequential loop (a parallel region costs more than
//! it saves there; the reductions benchmark picks the value).
inline constexpr UInt REDUCTION_PARALLEL_MIN = 1u << 16;

//! The sum of term(i) for i in [0, n): each block of REDUCTION_BLOCK
//! entries is summed on its own (four interleaved partial sums, joined as
//! (s0 + s1) + (s2 + s3)), then the block sums are added in block order.
//! The order of the additions depends on n alone, so the result is the
//! same with any number of threads.
template <class T, class TERM>
T BlockedSum(UInt n, const TERM& term) {
  const std::ptrdiff_t numBlocks = (static_cast<std::ptrdiff_t>(n) + REDUCTION_BLOCK - 1) /
                                   REDUCTION_BLOCK;
  std::vector<T> partial(static_cast<std::size_t>(numBlocks));
#pragma omp parallel for schedule(static)
  for (std::ptrdiff_t b = 0; b < numBlocks; ++b) {
    const UInt first = static_cast<UInt>(b) * REDUCTION_BLOCK;
    const UInt last = std::min(n, first + REDUCTION_BLOCK);
    T s0 = T(), s1 = T(), s2 = T(), s3 = T();
    UInt i = first;
    for (; i + 4 <= last; i += 4) {
      s0 += term(i);
      s1 += term(i + 1);
      s2 += term(i + 2);
      s3 += term(i + 3);
    }
    for (; i < last; ++i)
      s0 += term(i);
    partial[b] = (s0 + s1) + (s2 + s3);
  }
  T total = T();
  for (const T& p : partial)
    total += p;
  return total;
}

//! The sum of term(i) for i in [0, n): one sequential loop below
//! REDUCTION_PARALLEL_MIN entries, BlockedSum from there on.
template <class T, class TERM>
T ReduceSum(UInt n, const TERM& term) {
  if (n >= REDUCTION_PARALLEL_MIN)
    return BlockedSum<T>(n, term);
  T sum = T();
  for (UInt i = 0; i < n; ++i)
    sum += term(i);
  return sum;
}

} // namespace Tessaron

#endif

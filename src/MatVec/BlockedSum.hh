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

//! Partial sums of one block: eight, in lane j the terms first + j, first + j
//! + 8, ... . They are independent chains of additions (so the latency of an
//! addition does not bound the loop), and the compiler keeps them in vector
//! registers: the loop is vectorised without reordering any addition.
inline constexpr UInt REDUCTION_LANES = 8;

//! The sum of term(i) for i in [first, last): the terms go to the lanes in
//! turn (the tail too, from lane 0 on), then the lanes are joined pairwise,
//! lane j with lane j + 4, then j + 2, then j + 1.
template <class T, class TERM>
[[gnu::always_inline]] inline T LaneSum(UInt first, UInt last, const TERM& term) {
  // 64-bit positions: the compiler then knows that i + j does not wrap and
  // loads the terms of a lane group as one vector.
  T s[REDUCTION_LANES] = {};
  std::size_t i = first;
  for (; i + REDUCTION_LANES <= last; i += REDUCTION_LANES)
    for (std::size_t j = 0; j < REDUCTION_LANES; ++j)
      s[j] += term(static_cast<UInt>(i + j));
  for (std::size_t j = 0; i + j < last; ++j)
    s[j] += term(static_cast<UInt>(i + j));
  for (UInt width = REDUCTION_LANES / 2; width > 0; width /= 2)
    for (UInt j = 0; j < width; ++j)
      s[j] += s[j + width];
  return s[0];
}

//! LaneSum compiled for AVX2: the same additions in the same order, so the
//! same bits, with loads twice as wide. AVX2 only, without FMA: a fused
//! multiply-add would round the terms differently.
#if defined(__x86_64__)
template <class T, class TERM>
[[gnu::target("avx2")]] T LaneSumAvx2(UInt first, UInt last, const TERM& term) {
  return LaneSum<T>(first, last, term);
}

//! Whether the processor (and the system) runs AVX2 code.
inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#else
template <class T, class TERM>
T LaneSumAvx2(UInt first, UInt last, const TERM& term) {
  return LaneSum<T>(first, last, term);
}
inline bool HasAvx2() { return false; }
#endif

//! The sum of term(i) for i in [0, n): each block of REDUCTION_BLOCK
//! entries is summed on its own (LaneSum), then the block sums are added in
//! block order. The order of the additions depends on n alone, so the result
//! is the same with any number of threads.
template <class T, class TERM>
T BlockedSum(UInt n, const TERM& term) {
  const std::ptrdiff_t numBlocks = (static_cast<std::ptrdiff_t>(n) + REDUCTION_BLOCK - 1) /
                                   REDUCTION_BLOCK;
  std::vector<T> partial(static_cast<std::size_t>(numBlocks));
  const bool avx2 = HasAvx2();
#pragma omp parallel for schedule(static)
  for (std::ptrdiff_t b = 0; b < numBlocks; ++b) {
    // In 64 bits: the end of the last block must not wrap for n near 2^32.
    const std::size_t first = static_cast<std::size_t>(b) * REDUCTION_BLOCK;
    const std::size_t last = std::min<std::size_t>(n, first + REDUCTION_BLOCK);
    partial[b] = avx2 ? LaneSumAvx2<T>(static_cast<UInt>(first), static_cast<UInt>(last), term)
                      : LaneSum<T>(static_cast<UInt>(first), static_cast<UInt>(last), term);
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

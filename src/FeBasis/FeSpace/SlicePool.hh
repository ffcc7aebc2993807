#ifndef TESSARON_FEBASIS_FESPACE_SLICEPOOL_HH
#define TESSARON_FEBASIS_FESPACE_SLICEPOOL_HH

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Storage for many short arrays that live as long as the pool: slices of
//! large blocks that never move. A space wraps its per-entity carrier lists
//! and per-carrier equation numbers around such slices (StdVector::Assign
//! without copy), one allocation per block in place of one per list. A
//! wrapped list that grows moves into storage of its own; the slice stays.
template <class T>
class SlicePool {
public:
  //! count entries, not initialised, valid until the pool is destroyed.
  T* Take(UInt count) {
    if (count > left_) {
      const std::size_t size = std::max<std::size_t>(count, blockEntries);
      blocks_.emplace_back(new T[size]);
      free_ = blocks_.back().get();
      left_ = size;
    }
    T* slice = free_;
    free_ += count;
    left_ -= count;
    return slice;
  }

  //! Wraps list (empty) around count fresh entries set to value.
  void Wrap(StdVector<T>& list, UInt count, const T& value) {
    T* slice = Take(count);
    std::fill(slice, slice + count, value);
    list.Assign(slice, count, false);
  }

private:
  static constexpr std::size_t blockEntries = std::size_t(1) << 16;
  std::vector<std::unique_ptr<T[]>> blocks_;
  T* free_ = nullptr;
  std::size_t left_ = 0;
};

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_GRAPH_COLUMNSET_HH
#define TESSARON_VELAX_GRAPH_COLUMNSET_HH

#include <cstdint>
#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Open-addressing hash set of the column indices of one graph row, with
//! linear probing and a maximum load factor of 0.875. The largest UInt marks
//! an empty slot, so it cannot be stored (no graph has that many columns).
//! Iteration runs over the slots in table order.
class ColumnSet {
public:
  static constexpr UInt EMPTY = 0xFFFFFFFFu;

  bool IsEmpty() const { return size_ == 0; }
  UInt GetSize() const { return size_; }
  //! Room for n indices without growing.
  void Reserve(UInt n) {
    unsigned bits = 1;
    while ((std::uint64_t(7) << bits) / 8 < n)
      ++bits;
    if (bits > bits_)
      Rehash(bits);
  }
  void Insert(UInt key) {
    if (slots_.empty() || std::uint64_t(size_ + 1) * 8 > std::uint64_t(7) * slots_.size())
      Rehash(slots_.empty() ? 3 : bits_ + 1);
    if (Place(key))
      ++size_;
  }
  //! Calls f(index) for every stored index in slot order.
  template <class F>
  void ForEach(F&& f) const {
    for (UInt key : slots_)
      if (key != EMPTY)
        f(key);
  }
  //! Frees the table.
  void Clear() {
    std::vector<UInt>().swap(slots_);
    size_ = 0;
    bits_ = 0;
  }

private:
  std::size_t Slot(UInt key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  //! True when the key was new.
  bool Place(UInt key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Slot(key);; s = (s + 1) & mask) {
      if (slots_[s] == key)
        return false;
      if (slots_[s] == EMPTY) {
        slots_[s] = key;
        return true;
      }
    }
  }
  void Rehash(unsigned bits) {
    std::vector<UInt> old(std::size_t(1) << bits, EMPTY);
    old.swap(slots_);
    bits_ = bits;
    for (UInt key : old)
      if (key != EMPTY)
        Place(key);
  }

  std::vector<UInt> slots_;
  UInt size_ = 0;
  unsigned bits_ = 0;
};

} // namespace Tessaron

#endif

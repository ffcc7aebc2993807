#ifndef TESSARON_FEBASIS_FESPACE_NUMBERTABLE_HH
#define TESSARON_FEBASIS_FESPACE_NUMBERTABLE_HH

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! A map from numbers to values, stored as one array indexed by number.
//! The numbers a space keys its tables by (grid nodes, edges, faces,
//! elements, carriers) are handed out densely from 1, so the array holds
//! what a hash table would hold with one allocation and one hashed look-up
//! per entry. Walks visit the numbers in ascending order. It offers the part
//! of the map interface the space uses; inserting may move the values, so
//! references into the table hold only until the next insertion.
template <class V>
class NumberTable {
public:
  using value_type = std::pair<UInt, V>;

  template <class Slot>
  class Iter {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = NumberTable::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = Slot*;
    using reference = Slot&;

    Iter(Slot* at, Slot* end) : at_(at), end_(end) { Skip(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iter& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const Iter& other) const { return at_ == other.at_; }
    bool operator!=(const Iter& other) const { return at_ != other.at_; }

  private:
    void Skip() {
      while (at_ != end_ && at_->first == absent)
        ++at_;
    }
    Slot* at_;
    Slot* end_;
  };
  using iterator = Iter<value_type>;
  using const_iterator = Iter<const value_type>;

  //! The value of key, made (value-initialised) when key has none yet.
  V& operator[](UInt key) {
    if (key == absent)
      RaiseError("Number " << key << " cannot be a key of a number table");
    if (key >= slots_.size())
      Grow(std::size_t(key) + 1);
    value_type& slot = slots_[key];
    if (slot.first == absent) {
      slot.first = key;
      ++count_;
    }
    return slot.second;
  }

  iterator find(UInt key) { return Has(key) ? iterator(&slots_[key], End()) : end(); }
  const_iterator find(UInt key) const { return Has(key) ? const_iterator(&slots_[key], End()) : end(); }
  std::size_t count(UInt key) const { return Has(key) ? 1 : 0; }

  V& at(UInt key) {
    CheckHas(key);
    return slots_[key].second;
  }
  const V& at(UInt key) const {
    CheckHas(key);
    return slots_[key].second;
  }

  iterator begin() { return iterator(slots_.data(), End()); }
  iterator end() { return iterator(End(), End()); }
  const_iterator begin() const { return const_iterator(slots_.data(), End()); }
  const_iterator end() const { return const_iterator(End(), End()); }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  //! Room for the keys 0 ... n without growing.
  void reserve(std::size_t n) { slots_.reserve(n + 1); }
  void clear() {
    slots_.clear();
    count_ = 0;
  }

private:
  static constexpr UInt absent = std::numeric_limits<UInt>::max();

  bool Has(UInt key) const { return key < slots_.size() && slots_[key].first != absent; }
  void CheckHas(UInt key) const {
    if (!Has(key))
      RaiseError("Number " << key << " has no entry in the table");
  }
  void Grow(std::size_t n) {
    // Geometric growth: keys met in ascending order cost amortised O(1).
    if (n > slots_.capacity())
      slots_.reserve(std::max(n, 2 * slots_.capacity()));
    slots_.resize(n, value_type(absent, V()));
  }
  value_type* End() { return slots_.data() + slots_.size(); }
  const value_type* End() const { return slots_.data() + slots_.size(); }

  std::vector<value_type> slots_;
  std::size_t count_ = 0;
};

} // namespace Tessaron

#endif

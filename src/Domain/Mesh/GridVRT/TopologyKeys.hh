#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_TOPOLOGYKEYS_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_TOPOLOGYKEYS_HH

#include <cstdint>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! An edge by its two end nodes, the smaller number in the upper 32 bits:
//! both directions give the same key.
inline std::uint64_t EdgeKey(UInt a, UInt b) {
  const std::uint64_t lo = a < b ? a : b, hi = a < b ? b : a;
  return (lo << 32) | hi;
}

//! A face by its vertex numbers in canonical order (SortFaceVertices); the
//! fourth number is 0 for a triangle, so a triangle never meets a
//! quadrilateral.
struct FaceKey {
  UInt v[4];
  bool operator==(const FaceKey& o) const {
    return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
  }
};

//! The key of a face of three or four vertices and the orientation flag of
//! SortFaceVertices, without allocating: the canonical order depends only
//! on the ranks of the numbers, so it is looked up per rank pattern.
FaceKey MakeFaceKey(const UInt* vertices, UInt count, int& flag);

//! Open-addressing hash map from a key to a number from 1; the zero key
//! (all numbers 0) marks a free slot, which no edge or face of nodes
//! numbered from 1 has. Sized once for the expected number of keys.
template <class KEY, class HASH>
class TopologyKeyMap {
public:
  explicit TopologyKeyMap(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected)
      capacity *= 2;
    slots_.assign(capacity, Slot{KEY{}, 0});
  }

  //! The number stored under key, or, when the key is new, next (stored).
  UInt FindOrInsert(const KEY& key, UInt next) {
    if (2 * (size_ + 1) > slots_.size())
      Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = HASH()(key) & mask;
    while (slots_[slot].value != 0) {
      if (slots_[slot].key == key)
        return slots_[slot].value;
      slot = (slot + 1) & mask;
    }
    slots_[slot] = Slot{key, next};
    ++size_;
    return next;
  }

private:
  //! Key and number side by side: one cache line per probe.
  struct Slot {
    KEY key;
    UInt value; //!< 0: free
  };

  void Grow() {
    std::vector<Slot> old(std::move(slots_));
    slots_.assign(2 * old.size(), Slot{KEY{}, 0});
    size_ = 0;
    for (const Slot& slot : old)
      if (slot.value != 0)
        FindOrInsert(slot.key, slot.value);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

struct EdgeKeyHash {
  std::size_t operator()(std::uint64_t key) const {
    // Fibonacci hashing spreads neighbouring node numbers over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20);
  }
};

struct FaceKeyHash {
  std::size_t operator()(const FaceKey& key) const {
    std::uint64_t h = 0;
    for (UInt x : key.v)
      h = (h ^ x) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20);
  }
};

} // namespace Tessaron

#endif

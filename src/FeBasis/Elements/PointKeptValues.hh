#ifndef TESSARON_FEBASIS_ELEMENTS_POINTKEPTVALUES_HH
#define TESSARON_FEBASIS_ELEMENTS_POINTKEPTVALUES_HH

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "Domain/ElemMapping/LocPoint.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! Whether two local points have bit for bit the same coordinates: the
//! points of one rule are copies of the rule's table.
inline bool SameCoords(const Vector<double>& a, const Vector<double>& b) {
  return a.GetSize() == b.GetSize() &&
         std::equal(a.GetPointer(), a.GetPointer() + a.GetSize(), b.GetPointer());
}

//! Values computed at integration points, kept by point number together with
//! the coordinates they were computed at. A number alone does not name a
//! point: the rules of a surface and of a volume, or of two grids, number
//! their points independently, so an entry serves only a point with its
//! number and its coordinates.
template <class T>
class PointKeptValues {
public:
  //! The values kept for lp, or null when none were computed at lp.
  const T* Find(const LocPoint& lp) const {
    auto hit = entries_.find(lp.number);
    if (hit == entries_.end() || !SameCoords(hit->second.coords, lp.coords))
      return nullptr;
    return &hit->second.values;
  }
  //! The entry of lp's number, now recorded as computed at lp's coordinates;
  //! the caller fills it.
  T& Keep(const LocPoint& lp) {
    Entry& entry = entries_[lp.number];
    entry.coords = lp.coords;
    return entry.values;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

private:
  struct Entry {
    Vector<double> coords;
    T values;
  };
  std::unordered_map<int, Entry> entries_;
};

} // namespace Tessaron

#endif

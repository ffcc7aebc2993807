#ifndef TESSARON_FEBASIS_FESPACE_SORTEDKEYS_HH
#define TESSARON_FEBASIS_FESPACE_SORTEDKEYS_HH

#include <algorithm>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! The keys of a map with UInt keys, ascending: walks over hash tables in
//! this order do not depend on the table's layout.
template <class Map>
StdVector<UInt> SortedKeys(const Map& map) {
  StdVector<UInt> keys;
  keys.Reserve(static_cast<UInt>(map.size()));
  for (const auto& entry : map)
    keys.Push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

} // namespace Tessaron

#endif

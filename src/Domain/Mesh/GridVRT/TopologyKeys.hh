#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_TOPOLOGYKEYS_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_TOPOLOGYKEYS_HH

#include <cstddef>
#include <vector>

#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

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

//! Numbers of edges or faces from 1, each key kept in the bucket of its
//! smallest node. Elements that share an edge or face share its nodes, and
//! neighbouring elements mostly have nodes of nearby numbers, so the buckets
//! a walk over the elements touches stay in cache, where the slots of a hash
//! table would lie anywhere in a table the size of the grid. A first walk
//! counts the keys met per bucket (Count), which sizes the buckets; the
//! second walk numbers the keys in the order it meets them (FindOrInsert).
template <class KEY>
class NodeBucketKeyMap {
public:
  //! Buckets for the nodes 0 ... numNodes.
  explicit NodeBucketKeyMap(UInt numNodes) : offsets_(std::size_t(numNodes) + 2, 0) {}

  //! One more key will be met in the bucket of node (first walk).
  void Count(UInt node) { ++offsets_[std::size_t(node) + 1]; }

  //! Ends the first walk: the buckets get their room.
  void Allocate() {
    for (std::size_t n = 1; n < offsets_.size(); ++n)
      offsets_[n] += offsets_[n - 1];
    entries_.resize(offsets_.back());
    used_.assign(offsets_.size() - 1, 0);
  }

  //! The number of key in the bucket of node, or, when the key is new
  //! there, next (stored). The second walk meets exactly the keys counted.
  UInt FindOrInsert(UInt node, const KEY& key, UInt next) {
    Entry* first = entries_.data() + offsets_[node];
    UInt& used = used_[node];
    for (UInt k = 0; k < used; ++k)
      if (first[k].key == key)
        return first[k].value;
    if (offsets_[node] + used >= offsets_[std::size_t(node) + 1])
      RaiseError("NodeBucketKeyMap: more keys met at node " << node << " than counted");
    first[used++] = Entry{key, next};
    return next;
  }

private:
  struct Entry {
    KEY key;
    UInt value;
  };
  std::vector<std::size_t> offsets_;
  std::vector<UInt> used_;
  std::vector<Entry> entries_;
};

} // namespace Tessaron

#endif

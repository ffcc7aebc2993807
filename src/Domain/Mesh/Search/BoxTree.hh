#ifndef TESSARON_DOMAIN_MESH_SEARCH_BOXTREE_HH
#define TESSARON_DOMAIN_MESH_SEARCH_BOXTREE_HH

#include <vector>

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

//! Bounding-volume hierarchy over element boxes: finding the boxes that
//! hold a point costs a walk down the tree instead of a pass over all
//! boxes. Built once over a copy of the boxes; read-only afterwards, so
//! several threads may query it at once.
class BoxTree {
public:
  explicit BoxTree(const StdVector<Grid::ElemBox>& boxes);

  //! Calls visit(elemNum) for every box that holds the point, bounds
  //! included; z is compared only when compareZ is set. Order: tree order.
  template <class VISIT>
  void Query(const double* point, bool compareZ, VISIT&& visit) const;

private:
  struct Node {
    double min[3];
    double max[3];
    //! Leaves: their boxes are boxes_[first, first + count); inner nodes
    //! (count 0): children first and first + 1.
    UInt first;
    UInt count;
  };

  static bool Holds(const double* min, const double* max, const double* p, UInt axes) {
    for (UInt d = 0; d < axes; ++d)
      if (p[d] < min[d] || p[d] > max[d])
        return false;
    return true;
  }
  //! Makes the node over boxes_[begin, end) and its subtree.
  void Build(UInt node, UInt begin, UInt end);

  std::vector<Grid::ElemBox> boxes_;
  std::vector<Node> nodes_;
};

template <class VISIT>
void BoxTree::Query(const double* point, bool compareZ, VISIT&& visit) const {
  if (nodes_.empty())
    return;
  const UInt axes = compareZ ? 3 : 2;
  UInt stack[64];
  UInt top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    if (!Holds(node.min, node.max, point, axes))
      continue;
    if (node.count > 0) {
      for (UInt i = node.first; i < node.first + node.count; ++i)
        if (Holds(boxes_[i].min, boxes_[i].max, point, axes))
          visit(boxes_[i].elemNum);
    } else {
      stack[top++] = node.first;
      stack[top++] = node.first + 1;
    }
  }
}

} // namespace Tessaron

#endif

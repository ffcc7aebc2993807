#include "Domain/Mesh/Search/BoxTree.hh"

#include <algorithm>

namespace Tessaron {

namespace {

constexpr UInt LEAF_SIZE = 8;

double Centre(const Grid::ElemBox& box, UInt axis) { return box.min[axis] + box.max[axis]; }

} // namespace

BoxTree::BoxTree(const StdVector<Grid::ElemBox>& boxes) : boxes_(boxes.begin(), boxes.end()) {
  if (boxes_.empty())
    return;
  // A balanced binary tree has fewer than 2 n / LEAF_SIZE + 1 nodes, and
  // median splits keep its depth near log2(n / LEAF_SIZE), far below the
  // query stack's 64 entries.
  nodes_.reserve(2 * (boxes_.size() / LEAF_SIZE + 1));
  nodes_.push_back(Node{});
  Build(0, 0, static_cast<UInt>(boxes_.size()));
}

void BoxTree::Build(UInt node, UInt begin, UInt end) {
  Node box{{boxes_[begin].min[0], boxes_[begin].min[1], boxes_[begin].min[2]},
           {boxes_[begin].max[0], boxes_[begin].max[1], boxes_[begin].max[2]}, begin, end - begin};
  double lo[3] = {Centre(boxes_[begin], 0), Centre(boxes_[begin], 1), Centre(boxes_[begin], 2)};
  double hi[3] = {lo[0], lo[1], lo[2]};
  for (UInt i = begin; i < end; ++i)
    for (UInt d = 0; d < 3; ++d) {
      box.min[d] = std::min(box.min[d], boxes_[i].min[d]);
      box.max[d] = std::max(box.max[d], boxes_[i].max[d]);
      lo[d] = std::min(lo[d], Centre(boxes_[i], d));
      hi[d] = std::max(hi[d], Centre(boxes_[i], d));
    }
  if (end - begin <= LEAF_SIZE) {
    nodes_[node] = box;
    return;
  }
  // Split at the median of the box centres along their widest axis.
  UInt axis = 0;
  for (UInt d = 1; d < 3; ++d)
    if (hi[d] - lo[d] > hi[axis] - lo[axis])
      axis = d;
  const UInt mid = begin + (end - begin) / 2;
  std::nth_element(boxes_.begin() + begin, boxes_.begin() + mid, boxes_.begin() + end,
                   [axis](const Grid::ElemBox& a, const Grid::ElemBox& b) {
                     return Centre(a, axis) < Centre(b, axis);
                   });
  const UInt children = static_cast<UInt>(nodes_.size());
  nodes_.push_back(Node{});
  nodes_.push_back(Node{});
  box.first = children;
  box.count = 0;
  nodes_[node] = box;
  Build(children, begin, mid);
  Build(children + 1, mid, end);
}

} // namespace Tessaron

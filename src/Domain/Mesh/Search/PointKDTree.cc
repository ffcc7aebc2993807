/*
 * Answers nearest-point queries by laying a nanoflann KD-tree over a flat array of doubles. Both
 * constructors end in Build, which checks the sizes, wraps the array in a small adaptor and
 * indexes it; Nearest then runs a single-neighbour query on the finished index. The adaptor holds
 * a pointer to the vector, so the values must stay in place as long as the tree is searched.
 */
#include "Domain/Mesh/Search/PointKDTree.hh"

#include <nanoflann.hpp>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The nanoflann dataset interface over the flat values.
struct FlatPoints {
  const std::vector<double>* values;
  UInt stride;
  UInt count;

  std::size_t kdtree_get_point_count() const { return count; }
  // Point i starts at i * stride: with stride 3, coordinate 1 of point 2 is values[7].
  double kdtree_get_pt(std::size_t i, std::size_t d) const { return (*values)[i * stride + d]; }
  // No precomputed box: the index computes it from the points.
  template <class BBOX>
  bool kdtree_get_bbox(BBOX&) const {
    return false;
  }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, FlatPoints>,
                                                 FlatPoints, -1, uint32_t>;

} // namespace

struct PointKDTree::Index {
  Index(const FlatPoints& points, UInt dim)
      : dataset(points),
        // Built explicitly, so that an empty set of points is never indexed.
        tree(static_cast<int>(dim), dataset,
             nanoflann::KDTreeSingleIndexAdaptorParams(
                 50, nanoflann::KDTreeSingleIndexAdaptorFlags::SkipInitialBuildIndex)) {}
  // Must stay declared before tree: members are constructed in this order, and tree keeps a
  // reference to dataset.
  FlatPoints dataset;
  Tree tree;
};

PointKDTree::PointKDTree(const std::vector<double>& values, UInt stride, UInt dim, UInt count)
    : values_(values), stride_(stride), dim_(dim), count_(count) {
  Build();
}

PointKDTree::PointKDTree(std::vector<double>&& values, UInt stride, UInt dim, UInt count)
    : owned_(std::move(values)), values_(owned_), stride_(stride), dim_(dim), count_(count) {
  Build();
}

// Defined here, where Index is a complete type, because the unique_ptr needs that to delete it.
PointKDTree::~PointKDTree() = default;

void PointKDTree::Build() {
  if (dim_ < 1 || dim_ > stride_ || values_.size() < std::size_t(count_) * stride_)
    RaiseError("PointKDTree: " << count_ << " points of " << dim_ << " coordinates do not fit "
               << values_.size() << " values of stride " << stride_);
  index_ = std::make_unique<Index>(FlatPoints{&values_, stride_, count_}, dim_);
  if (count_ > 0)
    index_->tree.buildIndex();
}

UInt PointKDTree::Nearest(const double* point) const {
  if (count_ == 0)
    RaiseError("The KD-tree has no points to search");
  uint32_t found = 0;
  double distSq = 0.0;
  nanoflann::KNNResultSet<double, uint32_t> result(1);
  result.init(&found, &distSq);
  index_->tree.findNeighbors(result, point, nanoflann::SearchParams(32, 0.0f, true));
  return found;
}

} // namespace Tessaron

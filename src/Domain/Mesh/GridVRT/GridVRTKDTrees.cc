// Nearest node and nearest element midpoint through KD-trees.

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/Search/PointKDTree.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Placed far from every real point: lower-dimensional elements are never
//! the nearest while the grid has an element of its own dimension.
constexpr double FAR_AWAY = 1e13;

} // namespace

void GridVRT::InitKDTrees(bool nodes) {
  std::shared_ptr<PointKDTree>& tree = nodes ? nodeTree_ : elemTree_;
  if (tree)
    return;
  const ScopedTimer timing(*initKDTreeTimer_);
  if (nodes) {
    tree = std::make_shared<PointKDTree>(coordValues_, coordStride_, dim_, numNodes_);
  } else {
    // The midpoints as they stand now: later changes are not seen.
    MakeElemRecords();
    std::vector<double> mids(std::size_t(numElems_) * 3, FAR_AWAY);
    for (UInt i = 0; i < numElems_; ++i) {
      const Elem* elem = elems_[i];
      const auto shape = Elem::shapes.find(elem->type);
      if (elem->Extended() == nullptr || shape == Elem::shapes.end() || shape->second.dim != dim_)
        continue;
      const Vector<double>& mid = elem->Extended()->midPoint;
      for (UInt d = 0; d < dim_ && d < mid.GetSize(); ++d)
        mids[std::size_t(i) * 3 + d] = mid[d];
    }
    tree = std::make_shared<PointKDTree>(std::move(mids), 3, dim_, numElems_);
  }
}

UInt GridVRT::SearchKDTree(bool nodes, const Vector<double>& point, double radius) {
  (void)radius;
  const std::shared_ptr<PointKDTree>& tree = nodes ? nodeTree_ : elemTree_;
  const char* what = nodes ? "node" : "element";
  if (!tree)
    RaiseError("SearchKDTree: the " << what << " tree of grid '" << gridId_
               << "' has not been built");
  if (tree->GetNumPoints() == 0)
    RaiseError("SearchKDTree: the " << what << " tree of grid '" << gridId_ << "' is empty");
  if (point.GetSize() < dim_)
    RaiseError("SearchKDTree: a point of " << point.GetSize() << " coordinates in a grid of dimension "
               << dim_);
  searchKDTreeTimer_->Start();
  const double query[3] = {point[0], dim_ > 1 ? point[1] : 0.0, dim_ > 2 ? point[2] : 0.0};
  const UInt found = tree->Nearest(query);
  searchKDTreeTimer_->Stop();
  return found + 1;
}

} // namespace Tessaron

#ifndef TESSARON_DOMAIN_MESH_SEARCH_POINTKDTREE_HH
#define TESSARON_DOMAIN_MESH_SEARCH_POINTKDTREE_HH

#include <memory>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Nearest-point search over points stored flat, `stride` values per point,
//! of which the first `dim` are searched (squared Euclidean distance, leaf
//! size 50, 32-bit indices). The index is built once, over the points
//! present at construction; later changes of the values are not seen.
class PointKDTree {
public:
  //! Over values that the caller keeps alive and in place.
  PointKDTree(const std::vector<double>& values, UInt stride, UInt dim, UInt count);
  //! Over values that the tree owns.
  PointKDTree(std::vector<double>&& values, UInt stride, UInt dim, UInt count);
  ~PointKDTree();
  PointKDTree(const PointKDTree&) = delete;
  PointKDTree& operator=(const PointKDTree&) = delete;

  UInt GetNumPoints() const { return count_; }
  //! 0-based index of the point nearest to point[0 .. dim-1]; among points
  //! at equal distance the first one met by the tree search. Refuses a tree
  //! without points.
  UInt Nearest(const double* point) const;

private:
  void Build();

  struct Index;
  std::vector<double> owned_;
  const std::vector<double>& values_;
  UInt stride_;
  UInt dim_;
  UInt count_;
  std::unique_ptr<Index> index_;
};

} // namespace Tessaron

#endif

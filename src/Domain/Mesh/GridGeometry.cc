// Element midpoints and the cached bounding box, shared by every grid.

#include <algorithm>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Works once per region: the first call returns the number of elements in the region, later ones
// return 0 without touching the midpoints.
UInt Grid::ComputeElemMidPoints(RegionIdType region, bool updatedGeo) {
  if (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize())
    RaiseError("ComputeElemMidPoints: no region with id " << region);
  RegionData& data = regionData_[region];
  if (data.midPointsComputed)
    return 0;
  StdVector<Elem*> elems;
  GetElems(elems, region);
  // The midpoint is stored in the extension record, and a grid may put those records off, so they
  // are made before the loop.
  MakeExtendedRecords();
  for (Elem* elem : elems) {
    if (elem->Extended() == nullptr)
      continue;
    auto map = GetElemShapeMap(elem, updatedGeo);
    Vector<double> mid(3, 0.0);
    map->CalcBarycenter(mid);
    elem->ExtendedForUpdate().midPoint = mid;
  }
  // Set after the loop, so that an exception on the way leaves the region to be computed again.
  data.midPointsComputed = true;
  return elems.GetSize();
}

const Matrix<double>& Grid::GetBoundingBox(const CoordSystem* coordSys, bool threeRows) {
  // Errors cannot leave a critical section: keep a copy, throw it outside.
  std::unique_ptr<Exception> error;
#pragma omp critical
  {
    try {
      if (boundingBox_.GetNumRows() == 0) {
        // Built aside, so that a failure leaves the cache empty.
        Matrix<double> box, all;
        for (UInt r = 0; r < volRegionIds_.GetSize(); ++r) {
          CalcRegionBoundingBox(volRegionIds_[r], box, coordSys);
          if (r == 0) {
            all = box;
            continue;
          }
          // The rows are the axes, with the minimum in column 0 and the maximum in column 1: [0,
          // 1] and [0.5, 3] on one axis join to [0, 3].
          for (UInt i = 0; i < box.GetNumRows() && i < all.GetNumRows(); ++i) {
            all[i][0] = std::min(all[i][0], box[i][0]);
            all[i][1] = std::max(all[i][1], box[i][1]);
          }
        }
        boundingBox_ = all;
      }
      // One cached matrix serves both shapes: in a plane grid it is replaced when a caller asks
      // for the other number of rows, and the first two rows carry over unchanged.
      if (dim_ == 2 && threeRows && boundingBox_.GetNumRows() == 2) {
        Matrix<double> padded(3, 2);
        for (UInt i = 0; i < 2; ++i)
          for (UInt j = 0; j < 2; ++j)
            padded[i][j] = boundingBox_[i][j];
        boundingBox_ = padded;
      } else if (dim_ == 2 && !threeRows && boundingBox_.GetNumRows() == 3) {
        Matrix<double> cut(2, 2);
        for (UInt i = 0; i < 2; ++i)
          for (UInt j = 0; j < 2; ++j)
            cut[i][j] = boundingBox_[i][j];
        boundingBox_ = cut;
      }
    } catch (const Exception& e) {
      error = std::make_unique<Exception>(e);
    }
  }
  if (error)
    throw Exception(*error);
  return boundingBox_;
}

} // namespace Tessaron

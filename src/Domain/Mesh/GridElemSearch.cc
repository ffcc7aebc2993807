// Element search at global coordinates: candidate elements from their
// bounding boxes through a spatial index, then the inverse element mapping
// and the inside test of each candidate.

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/Search/BoxTree.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! The point with three coordinates (z = 0 for a plane point).
void Point3(const Vector<double>& point, double* out) {
  for (UInt d = 0; d < 3; ++d)
    out[d] = d < point.GetSize() ? point[d] : 0.0;
}

} // namespace

// The first node seeds the box and the others stretch it; the widening at the end is relative to
// the size of the element, not an absolute length. A 2 x 1 quadrilateral in a plane grid with tol
// 0.1 grows by 0.2 on both sides in x and by 0.1 in y, while z stays at 0.
void Grid::CalcElemBoundingBox(const Elem* elem, double tol, ElemBox& box, bool updated) const {
  box.elemNum = elem->elemNum;
  Vector<double> coord;
  UInt numCoords = 0;
  for (UInt k = 0; k < elem->connect.GetSize(); ++k) {
    GetNodeCoordinate(coord, elem->connect[k], updated);
    double p[3];
    Point3(coord, p);
    if (k == 0) {
      numCoords = coord.GetSize();
      for (UInt d = 0; d < 3; ++d)
        box.min[d] = box.max[d] = p[d];
      continue;
    }
    for (UInt d = 0; d < 3; ++d) {
      box.min[d] = std::min(box.min[d], p[d]);
      box.max[d] = std::max(box.max[d], p[d]);
    }
  }
  double extent[3], largest = 0.0;
  for (UInt d = 0; d < 3; ++d) {
    extent[d] = box.max[d] - box.min[d];
    largest = std::max(largest, extent[d]);
  }
  // The shape dimension against the number of coordinates tells a flat element from a full one. A
  // line from (0, 0) to (4, 0) has dimension 1 in two coordinates, so tol 0.01 widens it by 0.04
  // along x, y and z; its own y extent of 0 would give it no height, and rounding in a point's y
  // could miss it.
  const UInt shapeDim = Elem::GetShapeByShapeType(Elem::GetShapeType(elem->type)).dim;
  for (UInt d = 0; d < 3; ++d) {
    // A flat or line element gets a thickness from its largest extent.
    const double widen = tol * (shapeDim < numCoords ? largest : extent[d]);
    box.min[d] -= widen;
    box.max[d] += widen;
  }
}

void Grid::MapPointsToBoundingBox(const StdVector<Vector<double>>& points,
                                  const StdVector<std::shared_ptr<EntityList>>& lists,
                                  double boxTol, bool updated,
                                  std::vector<std::vector<UInt>>& candidates) {
  const ScopedTimer timing(*mapPointsTimer_);
  // The tolerance is compared exactly because it is part of the stored boxes: a call with 1e-3
  // after one with 1e-6 builds boxes and trees anew.
  if (elemBoxes_.empty() || updated || boxTol != elemBoxTol_) {
    elemBoxes_.clear();
    elemBoxTrees_.clear();
    StdVector<Elem*> elems;
    GetElems(elems, ALL_REGIONS);
    // One tree per element dimension lets a search leave out the dimensions it does not want.
    // Point elements have dimension 0 and enter no tree.
    for (UInt dim = 1; dim <= dim_; ++dim) {
      StdVector<ElemBox>& boxes = elemBoxes_[dim];
      boxes.Reserve(GetNumElemsOfDim(dim));
      for (const Elem* elem : elems) {
        if (Elem::GetShapeByShapeType(Elem::GetShapeType(elem->type)).dim != dim)
          continue;
        ElemBox box;
        CalcElemBoundingBox(elem, boxTol, box, updated);
        boxes.Push_back(box);
      }
      elemBoxTrees_[dim] = std::make_shared<BoxTree>(boxes);
    }
    elemBoxTol_ = boxTol;
  }

  std::set<UInt> dims;
  std::unordered_set<UInt> filter;
  if (lists.GetSize() > 0) {
    StdVector<UInt> nums;
    for (const auto& list : lists) {
      const std::string name = list->GetName();
      dims.insert(GetEntityDim(name));
      GetElemNumsByName(nums, name);
      filter.insert(nums.begin(), nums.end());
    }
  } else {
    // The set merges equal entries: {1, 2} for a plane grid, {1, 2, 3} for a 3-D one. In a 1-D
    // grid dim_ - 1 is 0, which has no tree and is passed over below.
    dims = {1, dim_, dim_ - 1};
  }
  std::vector<const BoxTree*> trees;
  for (UInt dim : dims) {
    auto tree = elemBoxTrees_.find(dim);
    if (tree != elemBoxTrees_.end())
      trees.push_back(tree->second.get());
  }

  // z is compared in a 3-D grid only: plane grids keep z = 0.
  const bool compareZ = dim_ == 3;
  const UInt n = points.GetSize();
  candidates.assign(n, {});
  for (UInt i = 0; i < n; ++i) {
    double p[3];
    Point3(points[i], p);
    std::vector<UInt>& found = candidates[i];
    for (const BoxTree* tree : trees)
      tree->Query(p, compareZ, [&](UInt elemNum) {
        if (filter.empty() || filter.count(elemNum))
          found.push_back(elemNum);
      });
    // Element-number order: a point on a shared face gets the same
    // element in every run.
    std::sort(found.begin(), found.end());
  }
}

// The first candidate that holds a point with tolerance 0 wins; failing that, the first one that
// holds it within insideTol. With candidates 4, 7 and 9, where 4 fits within the tolerance and 7
// exactly, the result is 7. A point without a hit gets a null element.
void Grid::GetElemsAtGlobalCoords(const StdVector<Vector<double>>& points,
                                  StdVector<LocPoint>& locPoints, StdVector<const Elem*>& elems,
                                  const StdVector<std::shared_ptr<EntityList>>& lists,
                                  double boxTol, double insideTol, bool warn, bool updated) {
  std::vector<std::vector<UInt>> candidates;
  MapPointsToBoundingBox(points, lists, boxTol, updated, candidates);

  const UInt n = points.GetSize();
  elems.Resize(n);
  for (UInt i = 0; i < n; ++i)
    elems[i] = nullptr;
  locPoints.Resize(n);

  // An error inside the parallel loop is kept (the one of the lowest point
  // index) and thrown after it.
  std::unique_ptr<Exception> error;
  UInt errorPoint = n;
#pragma omp parallel num_threads(numThreads)
  {
    // One map per thread: SetElem switches it from element to element, so threads sharing it would
    // replace each other's element.
    std::shared_ptr<ElemShapeMap> map;
    Vector<double> local;
#pragma omp for schedule(static)
    for (UInt i = 0; i < n; ++i) {
      // An exception must not leave an OpenMP loop, so it is caught within the iteration that
      // raised it.
      try {
        const Elem* tolerantElem = nullptr;
        Vector<double> tolerantLocal;
        for (UInt elemNum : candidates[i]) {
          const Elem* elem = GetElem(elemNum);
          if (map)
            map->SetElem(elem, updated);
          else
            map = GetElemShapeMap(elem, updated);
          map->Global2Local(local, points[i]);
          if (map->CoordIsInsideElem(local, 0.0)) {
            elems[i] = elem;
            locPoints[i] = LocPoint(-1, local);
            break;
          }
          if (tolerantElem == nullptr && map->CoordIsInsideElem(local, insideTol)) {
            tolerantElem = elem;
            tolerantLocal = local;
          }
        }
        if (elems[i] == nullptr && tolerantElem != nullptr) {
          elems[i] = tolerantElem;
          locPoints[i] = LocPoint(-1, tolerantLocal);
        }
      } catch (const Exception& ex) {
#pragma omp critical(vrtElemSearchError)
        // Threads finish in varying order; comparing indices under the critical section makes the
        // outcome independent of that. If points 12 and 5 fail, the error of 5 is kept, whichever
        // comes first.
        if (i < errorPoint) {
          errorPoint = i;
          error = std::make_unique<Exception>(ex);
        }
      }
    }
  }
  if (error)
    throw *error;
  if (warn)
    for (UInt i = 0; i < n; ++i)
      if (elems[i] == nullptr)
        RaiseWarning("No element found for location " << points[i].ToString(ToStringFormat(2)));
}

} // namespace Tessaron

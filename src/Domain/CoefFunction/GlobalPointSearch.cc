/*
 * Finds, for each global point, an element that contains it and the point's local coordinates
 * there. The candidate elements are gathered once; each point then passes a cheap box test, a
 * Newton inversion of the element map and an inside test. A strict hit ends the search for that
 * point, while the first hit within insideTol is kept as a fallback. The results run parallel to
 * the points, and a null element marks a point that was not found.
 */
#include "Domain/CoefFunction/GlobalPointSearch.hh"

#include <cmath>
#include <set>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The elements whose shape has the grid's dimension, of the regions the
//! lists name (every region for no list).
StdVector<const Elem*> SearchedElems(Grid* grid, const StdVector<std::shared_ptr<EntityList>>& lists) {
  // A set, so that a region named by many elements or several lists is searched once.
  std::set<RegionIdType> regions;
  for (const auto& list : lists) {
    // Listed elements only name their region: the search covers the whole region, not just those
    // elements. Entries that give no region add nothing, so lists made up of them leave no
    // candidates.
    for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
      if (it.IsElemIterator())
        regions.insert(it.GetElem()->regionId);
      else if (list->GetType() == EntityList::REGION_LIST)
        regions.insert(it.GetRegion());
    }
  }
  StdVector<Elem*> found;
  StdVector<const Elem*> elems;
  // Elements of lower dimension, such as surface elements in a 3D grid, are dropped.
  auto keepVolume = [&]() {
    for (Elem* elem : found)
      if (Elem::GetShapeByShapeType(Elem::GetShapeType(elem->type)).dim == grid->GetDim())
        elems.Push_back(elem);
  };
  if (lists.GetSize() == 0) {
    grid->GetElems(found, Grid::ALL_REGIONS);
    keepVolume();
  }
  for (RegionIdType region : regions) {
    grid->GetElems(found, region);
    keepVolume();
  }
  return elems;
}

//! Whether point lies in the element's node box widened by tol times its size.
bool InBox(const Grid* grid, const Elem* elem, const Vector<double>& point, UInt dim, double tol,
           bool updatedGeo) {
  Vector<double> lo, hi, c;
  for (UInt n = 0; n < elem->connect.GetSize(); ++n) {
    grid->GetNodeCoordinate(c, elem->connect[n], updatedGeo);
    // The first node sets both corners, so the box does not depend on artificial start values.
    if (n == 0) {
      lo = c;
      hi = c;
    }
    for (UInt d = 0; d < dim; ++d) {
      lo[d] = std::min(lo[d], c[d]);
      hi[d] = std::max(hi[d], c[d]);
    }
  }
  for (UInt d = 0; d < dim; ++d) {
    // The second term scales with the coordinates and leaves some room for rounding even where the
    // box is flat. For a box from 2 to 4 and tol = 0.1, points from about 1.8 to 4.2 pass.
    const double widen = tol * (hi[d] - lo[d]) + 1e-12 * (std::abs(hi[d]) + std::abs(lo[d]));
    if (point[d] < lo[d] - widen || point[d] > hi[d] + widen)
      return false;
  }
  return true;
}

//! Local coordinates of point in the map's element by Newton iteration from
//! the reference midpoint; false when the iteration does not converge.
bool InverseMap(ElemShapeMap& map, const Vector<double>& point, UInt dim, Vector<double>& local) {
  const ElemShape& shape = Elem::GetShapeByShapeType(Elem::GetShapeType(map.GetElem()->type));
  // The start value also fixes the number of local coordinates, which the Jacobian must match
  // below.
  local = shape.midPointCoord;
  Vector<double> global;
  Matrix<double> jac, inv;
  for (int iter = 0; iter < 50; ++iter) {
    map.Local2Global(global, LocPoint(local));
    double residual = 0.0, scale = 0.0;
    Vector<double> r(dim, 0.0);
    for (UInt d = 0; d < dim; ++d) {
      r[d] = point[d] - global[d];
      residual = std::max(residual, std::abs(r[d]));
      scale = std::max(scale, std::abs(point[d]));
    }
    // The bound grows with the point's largest coordinate, because a fixed one could lie below
    // rounding error far from the origin.
    if (residual <= 1e-13 * (1.0 + scale))
      return true;
    map.CalcJacobian(jac, LocPoint(local));
    // Both sizes are checked before the square block is copied out, as the loops index it without
    // further tests.
    if (jac.GetNumRows() < dim || jac.GetNumCols() != local.GetSize())
      return false;
    Matrix<double> square(local.GetSize(), local.GetSize());
    for (UInt i = 0; i < local.GetSize(); ++i)
      for (UInt j = 0; j < local.GetSize(); ++j)
        square[i][j] = jac[i][j];
    double det = 0.0;
    square.Determinant(det);
    // A singular or non-finite Jacobian gives no usable step, so the element is given up.
    if (!std::isfinite(det) || std::abs(det) < 1e-300)
      return false;
    square.Invert(inv);
    // Newton step: the inverse Jacobian times the remaining global error. For a map 2 + 3 x, point
    // 5 and start 0, the error 3 gives the step 1, and the next pass finds no error left.
    for (UInt i = 0; i < local.GetSize(); ++i)
      for (UInt j = 0; j < local.GetSize(); ++j)
        local[i] += inv[i][j] * r[j];
    // Stops a diverging iteration early. On a false return, local holds an intermediate value that
    // must not be used.
    for (UInt i = 0; i < local.GetSize(); ++i)
      if (!std::isfinite(local[i]) || std::abs(local[i]) > 1e6)
        return false;
  }
  return false;
}

} // namespace

void FindElemsAtGlobalCoords(Grid* grid, const StdVector<Vector<double>>& points,
                             StdVector<LocPoint>& locals, StdVector<const Elem*>& elems,
                             const StdVector<std::shared_ptr<EntityList>>& lists,
                             double searchTol, double insideTol, bool warn, bool updatedGeo) {
  const UInt n = points.GetSize();
  locals.Resize(n);
  elems.Resize(n);
  // Cleared before anything can return or raise, so old pointers never pass for results. The local
  // point of a missed location is not set.
  for (UInt i = 0; i < n; ++i)
    elems[i] = nullptr;
  // Comes before the grid check, so an empty request is valid without a grid.
  if (n == 0)
    return;
  if (!grid)
    RaiseError("FindElemsAtGlobalCoords: no grid to search");
  const UInt dim = grid->GetDim();
  const StdVector<const Elem*> candidates = SearchedElems(grid, lists);
  for (UInt i = 0; i < n; ++i) {
    const Vector<double>& point = points[i];
    // Extra coordinates are allowed and ignored; missing ones would be read past the end.
    if (point.GetSize() < dim)
      RaiseError("FindElemsAtGlobalCoords: point " << i << " has " << point.GetSize()
                 << " coordinates, the grid has dimension " << dim);
    const Elem* tolerated = nullptr;
    Vector<double> local, toleratedLocal;
    for (const Elem* elem : candidates) {
      // Spares most distant elements the shape map and the iteration.
      if (!InBox(grid, elem, point, dim, searchTol, updatedGeo))
        continue;
      std::shared_ptr<ElemShapeMap> map = grid->GetElemShapeMap(elem, updatedGeo);
      if (!InverseMap(*map, point, dim, local))
        continue;
      // For a point on a shared face, the first candidate that passes wins, so the result depends
      // on the candidate order.
      if (map->CoordIsInsideElem(local, 0.0)) {
        elems[i] = elem;
        locals[i] = LocPoint(local);
        break;
      }
      // Only remembered, since a later candidate may still contain the point strictly.
      if (!tolerated && map->CoordIsInsideElem(local, insideTol)) {
        tolerated = elem;
        toleratedLocal = local;
      }
    }
    if (!elems[i] && tolerated) {
      elems[i] = tolerated;
      locals[i] = LocPoint(toleratedLocal);
    }
    if (!elems[i] && warn)
      RaiseWarning("No element found for location " << point.ToString());
  }
}

} // namespace Tessaron

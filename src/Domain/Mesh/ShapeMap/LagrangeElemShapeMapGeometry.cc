// Geometric queries of a bound Lagrange shape map: midpoint, barycentre,
// extents, edge lengths, normals and the local directions of surface
// elements.

#include <cmath>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"
#include "FeBasis/Elements/SurfacePointMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "General/Exception.hh"

namespace Tessaron {

// RefElem runs first because shape_ is dereferenced right after it. On a distorted element the
// image of the reference midpoint can differ from the node mean that CalcBarycenter gives.
void LagrangeElemShapeMap::CalcMidPoint(Vector<double>& midPoint) const {
  RefElem("CalcMidPoint");
  Local2Global(midPoint, LocPoint(shape_->midPointCoord));
}

void LagrangeElemShapeMap::CalcBarycenter(Vector<double>& out) const {
  // The binding check is enough here: only the node coordinates are used, so types without a
  // reference element work as well.
  CheckBound("CalcBarycenter");
  const UInt rows = coords_.GetNumRows(), n = coords_.GetNumCols();
  // Larger vectors keep their size (a plane grid leaves the third entry 0);
  // a smaller one grows so that every coordinate has its entry.
  if (out.GetSize() < rows)
    out.Resize(rows);
  out.Init();
  // Without nodes the result stays zero instead of being divided by zero.
  if (n == 0)
    return;
  for (UInt i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (UInt k = 0; k < n; ++k)
      sum += coords_[i][k];
    out[i] = sum / n;
  }
}

void LagrangeElemShapeMap::CalcExtent(Vector<double>& extent) const {
  RefElem("CalcExtent");
  // Row k of the coordinates is global coordinate k, so a quad in a 3-D grid is measured along x
  // and y. Entries past the number of rows stay 0.
  const UInt d = std::min(shape_->dim, coords_.GetNumRows()), n = coords_.GetNumCols();
  extent.Resize(shape_->dim);
  extent.Init();
  for (UInt k = 0; k < d && n > 0; ++k) {
    double lo = coords_[k][0], hi = coords_[k][0];
    for (UInt j = 1; j < n; ++j) {
      lo = std::min(lo, coords_[k][j]);
      hi = std::max(hi, coords_[k][j]);
    }
    extent[k] = hi - lo;
  }
}

// Node numbers are 1-based as in the shape tables while columns are 0-based: nodes 1 and 2 are
// columns 0 and 1. With n below the row count the remaining coordinates are left out of the
// distance.
double LagrangeElemShapeMap::NodeDistance(UInt a, UInt b, UInt n) const {
  double sum = 0.0;
  for (UInt i = 0; i < n; ++i) {
    const double diff = coords_[i][a - 1] - coords_[i][b - 1];
    sum += diff * diff;
  }
  return std::sqrt(sum);
}

void LagrangeElemShapeMap::CalcMaxMinEdgeLength(double& longest, double& shortest) const {
  RefElem("CalcMaxMinEdgeLength");
  // Starting values for the search; a shape without edges returns them unchanged.
  longest = 1e-100;
  shortest = 1e100;
  for (const StdVector<UInt>& edge : shape_->edgeVertices) {
    // This is the straight distance between the two end vertices, so the bend that a mid-side node
    // gives an edge does not count.
    const double length = NodeDistance(edge[0], edge[1], coords_.GetNumRows());
    longest = std::max(longest, length);
    shortest = std::min(shortest, length);
  }
}

void LagrangeElemShapeMap::CalcBoxEdgeLengths(StdVector<double>& lengths) const {
  RefElem("CalcBoxEdgeLengths");
  const UInt d = shape_->dim;
  // The columns read below are 0, 1 and 3, and in 3-D also 4, hence four or five nodes.
  const UInt needed = d == 3 ? 5 : 4;
  if (coords_.GetNumCols() < needed || d > coords_.GetNumRows())
    RaiseError("CalcBoxEdgeLengths: element #" << elem_->elemNum << " of type "
               << FETypeEnum.ToString(elem_->type) << " is no box");
  lengths.Resize(d);
  lengths.Init(0.0);
  for (UInt k = 0; k < d; ++k) {
    const double* x = coords_[k];
    // Columns 1, 3 and 4 are the neighbours of column 0 along the box edges. When those edges are
    // parallel to the axes, one difference per coordinate is nonzero, so the sum is that edge's
    // length whatever local direction it has: x values 0, 2 and 0 in columns 0, 1 and 3 give 2 + 0
    // = 2.
    lengths[k] = std::abs(x[0] - x[1]) + std::abs(x[0] - x[3]);
    if (d == 3)
      lengths[k] += std::abs(x[0] - x[4]);
  }
}

void LagrangeElemShapeMap::CalcMinEdgeLengthPerDir(Vector<double>& lengths) const {
  RefElem("CalcMinEdgeLengthPerDir");
  const UInt d = shape_->dim;
  const UInt rows = std::min(d, coords_.GetNumRows());
  lengths.Resize(d);
  lengths.Init();
  // 1e100 marks a direction for which no edge has been seen yet.
  StdVector<double> work(d, 1e100);
  for (UInt e = 0; e < shape_->edgeVertices.GetSize(); ++e) {
    const int dir = e < shape_->edgeDirections.GetSize() ? shape_->edgeDirections[e] : -1;
    // Edges that follow no single local direction, or have no entry in the table, are left out.
    if (dir < 0 || static_cast<UInt>(dir) >= d)
      continue;
    const StdVector<UInt>& edge = shape_->edgeVertices[e];
    work[dir] = std::min(work[dir], NodeDistance(edge[0], edge[1], rows));
  }
  // Directions still at the marker keep the 0 set above, so the huge value does not reach the
  // caller.
  for (UInt k = 0; k < d; ++k)
    if (work[k] != 1e100)
      lengths[k] = work[k];
}

void LagrangeElemShapeMap::GetLocalIntPoints4Surface(const StdVector<UInt>& surfConnect,
                                                     const LocPoint& surfPoint, LocPoint& volPoint,
                                                     Vector<double>& locNormal) {
  RefElem("GetLocalIntPoints4Surface");
  // Works from the shape type and the two node lists alone; the node coordinates held by this map
  // play no part.
  SurfacePointMap::Map(Elem::GetShapeType(elem_->type), surfConnect, elem_->connect, surfPoint,
                       volPoint, locNormal);
}

// Takes the normal from the neighbouring volume element: the surface point is carried into that
// element, the face's local normal is read there, and the inverse transposed Jacobian turns it
// into global coordinates. The direction therefore follows the volume's side of the face.
void LagrangeElemShapeMap::CalcNormal(Vector<double>& normal, const LocPoint& lp) {
  RefElem("CalcNormal");
  const UInt gridDim = grid_->GetDim();
  if (gridDim != shape_->dim + 1)
    RaiseError("Can not calculate normal of element #" << elem_->elemNum << " which is of dimension "
               << shape_->dim << " in a " << gridDim << "-dimensional grid!");
  if (surfElem_ == nullptr || surfElem_->volElems[0] == nullptr)
    RaiseError("Can not calculate normal of element #" << elem_->elemNum
               << ": it has no neighbouring volume element");

  // A second map is needed because this one stays bound to the surface element. It receives the
  // same updatedGeo_, so both use the same node positions.
  LagrangeElemShapeMap volMap(grid_);
  volMap.SetElem(surfElem_->volElems[0], updatedGeo_);
  LocPoint volPoint;
  Vector<double> localNormal;
  volMap.GetLocalIntPoints4Surface(elem_->connect, lp, volPoint, localNormal);

  Matrix<double> jac, inv;
  volMap.CalcJacobian(jac, volPoint);
  jac.Invert(inv);
  // normal = inverse transposed times the local normal
  const UInt rows = inv.GetNumCols(), cols = inv.GetNumRows();
  normal.Resize(rows);
  // The index order inv[k][i] is the transpose. The inverse transposed keeps the normal
  // perpendicular to the tangents on stretched elements, which the Jacobian itself would not: with
  // J = diag(2, 4) a local (1,1) becomes (0.5, 0.25).
  for (UInt i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (UInt k = 0; k < cols; ++k)
      sum += inv[k][i] * localNormal[k];
    normal[i] = sum;
  }
  // The transformation changes the length, so the vector is scaled back to one.
  double length = 0.0;
  for (UInt i = 0; i < rows; ++i)
    length += normal[i] * normal[i];
  length = std::sqrt(length);
  for (UInt i = 0; i < rows; ++i)
    normal[i] /= length;
}

void LagrangeElemShapeMap::CalcLocalNormal(Vector<double>& normal, const LocPoint& lp,
                                           const Elem* volElem, const Elem* surfElem) {
  RefElem("CalcLocalNormal");
  if (volElem == nullptr || surfElem == nullptr || !volElem->Extended() || !surfElem->Extended())
    RaiseError("CalcLocalNormal: the volume and the surface element need their edge and face numbers");
  const UInt d = shape_->dim;
  normal.Resize(d);
  normal.Init();
  if (d == 2) {
    const auto& volEdges = volElem->Extended()->edges;
    const auto& surfEdges = surfElem->Extended()->edges;
    UInt i = 0;
    // Edge numbers are compared without sign, as the sign can differ between the two elements: -7
    // matches 7. Position i in the volume's list is also the row in the shape tables.
    while (surfEdges.GetSize() > 0 && i < volEdges.GetSize() &&
           std::abs(volEdges[i]) != std::abs(surfEdges[0]))
      ++i;
    // Without a match the caller gets a warning and a zero vector, not an error.
    if (surfEdges.GetSize() == 0 || i >= volEdges.GetSize() || i >= shape_->edgeVertices.GetSize()) {
      RaiseWarning("cannot determine corresponding edge to volume element for normal computation");
      return;
    }
    const StdVector<UInt>& edge = shape_->edgeVertices[i];
    const Vector<double>& a = shape_->nodeCoords[edge[0] - 1];
    const Vector<double>& b = shape_->nodeCoords[edge[1] - 1];
    // The edge vector (dx, dy) is turned clockwise into (dy, -dx): an edge from (-1,-1) to (1,-1)
    // gives (0,-2).
    normal[0] = b[1] - a[1];
    normal[1] = -(b[0] - a[0]);
  } else {
    const auto& volFaces = volElem->Extended()->faces;
    const auto& surfFaces = surfElem->Extended()->faces;
    UInt i = 0;
    const UInt numFaces = std::min(shape_->numFaces, volFaces.GetSize());
    while (surfFaces.GetSize() > 0 && i < numFaces && volFaces[i] != surfFaces[0])
      ++i;
    if (surfFaces.GetSize() == 0 || i >= numFaces || i >= shape_->faceVertices.GetSize()) {
      RaiseWarning("cannot determine corresponding face to volume element for normal computation");
      return;
    }
    const StdVector<UInt>& face = shape_->faceVertices[i];
    const Vector<double>& a = shape_->nodeCoords[face[0] - 1];
    const Vector<double>& b = shape_->nodeCoords[face[1] - 1];
    const Vector<double>& c = shape_->nodeCoords[face[2] - 1];
    // Both vectors end in the second vertex b. For a = (0,0,0), b = (1,0,0), c = (1,1,0) they are
    // (1,0,0) and (0,-1,0), and their cross product is (0,0,-1).
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    normal[0] = u[1] * w[2] - u[2] * w[1];
    normal[1] = u[2] * w[0] - u[0] * w[2];
    normal[2] = u[0] * w[1] - u[1] * w[0];
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] +
                                    normal[2] * normal[2]);
    for (UInt k = 0; k < 3; ++k)
      normal[k] /= length;
  }
  // Reversing the normal also reverses the sign of scale, so the product does not depend on the
  // vertex order and points to the side of the midpoint on which lp lies. With midpoint (0,0), lp
  // = (0.5,-1) and normal (0,-2), scale is 2 and the result (0,-4). At the midpoint itself it is
  // zero.
  double scale = 0.0;
  for (UInt k = 0; k < d && k < lp.coords.GetSize(); ++k)
    scale += (lp.coords[k] - shape_->midPointCoord[k]) * normal[k];
  for (UInt k = 0; k < d; ++k)
    normal[k] *= scale;
}

void LagrangeElemShapeMap::GetSurfElemLocalDirs(const Elem* surfElem, StdVector<int>& dirs) const {
  RefElem("GetSurfElemLocalDirs");
  if (surfElem == nullptr || !surfElem->Extended() || !elem_->Extended())
    RaiseError("GetSurfElemLocalDirs: the elements need their edge and face numbers");
  auto surfShape = Elem::shapes.find(surfElem->type);
  const UInt d = surfShape != Elem::shapes.end() ? surfShape->second.dim : 0;
  if (d == 1) {
    dirs.Resize(1);
    const auto& surfEdges = surfElem->Extended()->edges;
    const auto& volEdges = elem_->Extended()->edges;
    if (surfEdges.GetSize() == 0)
      RaiseError("edge not found");
    const int h = std::abs(surfEdges[0]);
    // The volume element may hold the edge with either sign, so both are tried.
    UInt k = volEdges.Find(h, true);
    if (k == StdVector<int>::UNSET)
      k = volEdges.Find(-h, true);
    if (k == StdVector<int>::UNSET || k >= shape_->edgeDirections.GetSize())
      RaiseError("edge not found");
    dirs[0] = shape_->edgeDirections[k];
  } else if (d == 2) {
    dirs.Resize(2);
    const auto& surfFaces = surfElem->Extended()->faces;
    const auto& volFaces = elem_->Extended()->faces;
    if (surfFaces.GetSize() == 0)
      RaiseError("face not found");
    const UInt k = volFaces.Find(surfFaces[0], true);
    if (k == StdVector<UInt>::UNSET || k >= shape_->faceDirections.GetSize())
      RaiseError("face not found");
    // The table gives the face's two directions in a fixed order; the search below adapts it to
    // the surface element.
    dirs[0] = shape_->faceDirections[k].first;
    dirs[1] = shape_->faceDirections[k].second;
    if (surfElem->connect.GetSize() < 2)
      return;
    // Finds the first two surface nodes in the volume element and makes their positions 1-based,
    // as the edge table is.
    const UInt a = elem_->connect.Find(surfElem->connect[0], true) + 1;
    const UInt b = elem_->connect.Find(surfElem->connect[1], true) + 1;
    for (UInt o = 0; o < shape_->edgeNodes.GetSize(); ++o) {
      const StdVector<UInt>& nodes = shape_->edgeNodes[o];
      // The edge may run either way, so both node orders count as a match.
      if (nodes.GetSize() < 2 || !((nodes[0] == a && nodes[1] == b) || (nodes[0] == b && nodes[1] == a)))
        continue;
      // dirs[0] has to follow the surface element's first edge: table directions (0, 1) and a
      // first edge along 1 become (1, 0). When no edge joins the two nodes, the table order
      // stands.
      if (o < shape_->edgeDirections.GetSize() && shape_->edgeDirections[o] != dirs[0])
        std::swap(dirs[0], dirs[1]);
      break;
    }
  } else {
    RaiseError("Can only handle 1D or 2D elements.");
  }
}

} // namespace Tessaron

/*
 * Describes Lagrange elements by what the constructor receives: type, number of functions, order
 * and whether the node pattern is full. Function counts and nodal permutations follow from these
 * and the shape record by formulas in p - 1, which is unsigned, so they expect an order of at
 * least 1. The shape classes add the test whether a point lies in their reference region.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

#include "FeBasis/Elements/ReferenceShapeInside.hh"

namespace Tessaron {

// The inherited members belong to the base classes, so they are assigned in the body and not in an
// initializer list. A type without a shape record raises no error here and keeps the empty shape.
FeH1LagrangeExpl::FeH1LagrangeExpl(FEType type, UInt numFunctions, UInt isoOrder, int fullNodes) {
  useCache = true;
  feType = type;
  fullNodeSet = fullNodes;
  auto entry = Elem::shapes.find(type);
  if (entry != Elem::shapes.end())
    shape = entry->second;
  numFncs = numFunctions;
  order = isoOrder;
}

void FeH1LagrangeExpl::GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt) {
  const UInt p = order;
  switch (type) {
  case ALL:
    out.Resize(shape.numNodes, 1);
    break;
  case VERTEX:
    out.Resize(shape.numVertices, 1);
    break;
  case EDGE:
    // An edge of order p has p + 1 nodes, two of them vertices, which leaves p - 1: none for order
    // 1, two for order 3.
    out.Resize(shape.numEdges, p - 1);
    break;
  case FACE:
    if (fullNodeSet == 1) {
      out.Resize(shape.numFaces);
      // A quadrilateral face carries a square grid of inner nodes, 4 for order 3; a triangular
      // face counts 0.
      for (UInt f = 0; f < shape.numFaces; ++f)
        out[f] = shape.faceVertices[f].GetSize() == 4 ? (p - 1) * (p - 1) : 0;
    } else {
      out.Resize(0);
    }
    break;
  case INTERIOR:
    // A 27-node hexahedron of order 2 with the full pattern adds up as 8 vertices, 12 edges, 6
    // faces and 1 interior function.
    if (feType == ET_HEXA27)
      out.Resize(1, 1);
    else
      out.Resize(0);
    break;
  default:
    out.Resize(0);
  }
}

namespace {
void Identity(StdVector<UInt>& perm, UInt n) {
  perm.Resize(n);
  for (UInt k = 0; k < n; ++k)
    perm[k] = k;
}
} // namespace

void FeH1LagrangeExpl::GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type,
                                           UInt) {
  const UInt p = order;
  // Without an element or its face numbers there are no faces to order.
  const UInt numFaces = elem != nullptr && elem->Extended() != nullptr ? elem->Extended()->faces.GetSize() : 0;
  // Without the full pattern, faces and interior get an empty permutation up to order 3; a higher
  // order raises an error instead.
  auto serendipityLimit = [&] {
    if (fullNodeSet == 0 && p > 3)
      RaiseError("Function FeH1LagrangeExpl::GetNodalPermutation needs to be extended for higher "
                 "order serendipity elements!");
  };
  switch (type) {
  case VERTEX:
    Identity(perm, 1);
    break;
  case EDGE:
    Identity(perm, p - 1);
    break;
  case FACE:
    if (numFaces == 0) {
      perm.Resize(0);
      break;
    }
    serendipityLimit();
    Identity(perm, fullNodeSet == 1 ? (p - 1) * (p - 1) : 0);
    break;
  case INTERIOR:
    // More than three faces mark a solid, since the tetrahedron has the fewest with four.
    if (numFaces <= 3) {
      perm.Resize(0);
      break;
    }
    serendipityLimit();
    Identity(perm, fullNodeSet == 1 ? (p - 1) * (p - 1) * (p - 1) : 0);
    break;
  default:
    perm.Resize(0);
  }
}

void FeH1LagrangeExpl::Triangulate(StdVector<StdVector<UInt>>&) const {
  RaiseError("Triangulated not available for this element.");
}

void FeH1LagrangeExpl::GetLocalDOFCoordinates(Matrix<double>& coords) {
  const UInt dim = shape.dim;
  coords.Resize(numFncs, dim);
  coords.Init();
  // Row i is node i of the reference shape; rows past the shape's nodes keep the zeros from Init.
  for (UInt i = 0; i < shape.numNodes && i < numFncs; ++i)
    for (UInt d = 0; d < dim; ++d)
      coords[i][d] = shape.nodeCoords[i][d];
}

bool FeH1LagrangeExpl::operator==(const BaseFE& other) const {
  // BaseFE and FeNodal are unrelated classes, so this casts across the object; an element that is
  // not nodal gives null and compares unequal. Type and order decide, and cached values make no
  // difference.
  const FeNodal* nodal = dynamic_cast<const FeNodal*>(&other);
  return nodal != nullptr && nodal->GetOrder() == order && other.GetFeType() == feType;
}

// ---------------------------------------------------------------------------
// Inside tests of the shape classes.

bool FeH1LagrangeLine::CoordIsInsideElem(const Vector<double>& c, double tol) {
  // The region is fixed by the constant passed here and not by feType or shape; the same holds for
  // the other shape classes below.
  return IsInsideReferenceShape(ST_LINE, c, tol);
}

bool FeH1LagrangeQuad::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_QUAD, c, tol);
}

bool FeH1LagrangeHex::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_HEX, c, tol);
}

bool FeH1LagrangeTria::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_TRIA, c, tol);
}

bool FeH1LagrangeTet::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_TET, c, tol);
}

bool FeH1LagrangeWedge::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_WEDGE, c, tol);
}

bool FeH1LagrangePyra::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_PYRA, c, tol);
}

} // namespace Tessaron

/*
 * Stores the polynomial orders of a hierarchical element per edge, face and interior direction,
 * and marks its function counts as out of date when they change. A setter that alters an order
 * raises changed and advances orderStamp; the count queries then call UpdateNumFncs through
 * UpdateIfChanged before they read numFncsPerEntity. Edge signs and face flags of the mesh element
 * decide how vertices and face orders are oriented, so that data must be present before it is
 * read. SetIsoOrder or SetAnisoOrder has to run first, since they size the edge and face arrays
 * which the single-entity setters index.
 */
#include "FeBasis/Elements/FeHi.hh"

#include <algorithm>

#include "Domain/ElemMapping/FaceOrientation.hh"

namespace Tessaron {

// A type without a shape record is refused at once, because the other methods index the shape's
// tables without a test of their own.
FeHi::FeHi(FEType type) : feType(type) {
  auto entry = Elem::shapes.find(type);
  if (entry == Elem::shapes.end())
    RaiseError("No reference shape for the element type " << static_cast<int>(type)
               << " of a hierarchical element");
  shape = entry->second;
}

std::string FeHi::TypeName() const {
  return FETypeEnum.ToString(feType);
}

void FeHi::CalcShFncDegrees(Matrix<UInt>&, const Elem*) {
  RaiseError("Not implemented");
}

void FeHi::SetIsoOrder(UInt p) {
  // A new element starts with isoOrder 0 but isIsotropic false, so a first SetIsoOrder(0) still
  // gets past this test and sizes the arrays. The flag also lets a call restore the old order
  // after a single edge was changed.
  if (p == isoOrder && isIsotropic)
    return;
  edgeOrder.Resize(shape.numEdges);
  faceOrder.Resize(shape.numFaces);
  edgeOrder.Init(p);
  faceOrder.Init(OrderPair(p, p));
  interiorOrder[0] = interiorOrder[1] = interiorOrder[2] = p;
  maxOrder = p;
  changed = true;
  ++orderStamp;
  isIsotropic = true;
  isoOrder = p;
}

void FeHi::SetEdgeOrder(UInt edge, UInt p) {
  if (edge >= edgeOrder.GetSize())
    RaiseError("SetEdgeOrder: " << TypeName() << " element has " << edgeOrder.GetSize()
               << " edge orders, no local edge " << edge);
  if (edgeOrder[edge] == p)
    return;
  edgeOrder[edge] = p;
  // The maximum can grow here but not shrink: with order 4 everywhere, setting one edge to 2
  // leaves maxOrder at 4, an upper bound.
  maxOrder = std::max(maxOrder, p);
  changed = true;
  ++orderStamp;
  isIsotropic = false;
}

void FeHi::SetFaceOrder(UInt face, const OrderPair& p) {
  if (face >= faceOrder.GetSize())
    RaiseError("SetFaceOrder: " << TypeName() << " element has " << faceOrder.GetSize()
               << " face orders, no local face " << face);
  if (faceOrder[face] == p)
    return;
  faceOrder[face] = p;
  maxOrder = std::max({maxOrder, p.first, p.second});
  changed = true;
  ++orderStamp;
  isIsotropic = false;
}

void FeHi::SetAnisoOrder(const StdVector<UInt>& order, const Elem* elem) {
  // Everything is checked before anything changes: a shape with a
  // non-quadrilateral face also has edges without a local direction.
  for (UInt f = 0; f < shape.numFaces; ++f)
    if (shape.faceVertices[f].GetSize() != 4)
      RaiseError("Anisotropic order only supported for quad-faces");
  if (order.GetSize() < shape.dim)
    RaiseError("SetAnisoOrder: " << TypeName() << " element needs " << shape.dim
               << " orders, one per local direction, but got " << order.GetSize());
  // A shape without faces has nothing to orient, so elem may be null for it.
  if (shape.numFaces > 0) {
    CheckOrientationData(elem);
    if (elem->Extended()->faceFlags.GetSize() < shape.numFaces)
      RaiseError("SetAnisoOrder: element #" << elem->elemNum << " has "
                 << elem->Extended()->faceFlags.GetSize() << " face flags, but its " << TypeName()
                 << " shape has " << shape.numFaces << " faces");
  }
  anisoOrder = order;
  edgeOrder.Resize(shape.numEdges);
  faceOrder.Resize(shape.numFaces);
  edgeOrder.Init(0);
  faceOrder.Init(OrderPair(0, 0));
  // An edge runs along one local direction and takes that order; its sign does not matter here.
  for (UInt e = 0; e < shape.numEdges; ++e)
    edgeOrder[e] = order[shape.edgeDirections[e]];
  for (UInt f = 0; f < shape.numFaces; ++f) {
    const UInt d1 = shape.faceDirections[f].first, d2 = shape.faceDirections[f].second;
    // Bit 2 set: the oriented first axis runs along the face's first direction.
    const bool alongFirst = (elem->Extended()->faceFlags[f] & 4) != 0;
    // With orders 2, 3, 4 and a face spanning directions 0 and 2, a set bit gives the pair (2, 4)
    // and a clear one (4, 2).
    faceOrder[f] = alongFirst ? OrderPair(order[d1], order[d2]) : OrderPair(order[d2], order[d1]);
  }
  if (shape.dim == 3)
    for (UInt d = 0; d < 3; ++d)
      interiorOrder[d] = order[d];
  isIsotropic = false;
  maxOrder = *std::max_element(order.begin(), order.end());
  changed = true;
  ++orderStamp;
}

// One direction that is too high is enough: against the orders (2, 2), a function of degrees (1,
// 3) is reported and one of (2, 2) is not. The base CalcShFncDegrees raises an error, so an
// element class must supply its own for this to work.
void FeHi::GetFncsExceedingOrder(std::set<UInt>& fncs, const StdVector<UInt>& order, const Elem* elem) {
  Matrix<UInt> degrees;
  CalcShFncDegrees(degrees, elem);
  if (order.GetSize() < degrees.GetNumCols())
    RaiseError("GetFncsExceedingOrder: " << TypeName() << " element needs " << degrees.GetNumCols()
               << " orders, one per local direction, but got " << order.GetSize());
  // The old contents go after the checks, so an error leaves the caller's set as it was.
  fncs.clear();
  for (UInt i = 0; i < degrees.GetNumRows(); ++i)
    for (UInt j = 0; j < degrees.GetNumCols(); ++j)
      if (degrees[i][j] > order[j]) {
        fncs.insert(i);
        break;
      }
}

// EdgeEnds, EdgeSign and OrientedFace read the extended data without a test of their own, so this
// check has to come before them. Face flags are not demanded of one-dimensional shapes.
void FeHi::CheckOrientationData(const Elem* elem) const {
  if (elem == nullptr || elem->Extended() == nullptr)
    RaiseError("Hierarchical " << TypeName() << " element needs the edge and face data of its mesh element"
               << (elem ? " #" + std::to_string(elem->elemNum) : std::string()) << " (edges and faces not mapped)");
  const ElemExtendedInfo& ext = *elem->Extended();
  if (ext.edges.GetSize() < shape.numEdges || (shape.dim > 1 && ext.faceFlags.GetSize() < shape.numFaces))
    RaiseError("Hierarchical " << TypeName() << " element: mesh element #" << elem->elemNum << " has "
               << ext.edges.GetSize() << " edge numbers and " << ext.faceFlags.GetSize()
               << " face flags, but the shape has " << shape.numEdges << " edges and " << shape.numFaces
               << " faces");
}

// The array v must have room for 4 entries, the most a face can have.
UInt FeHi::OrientedFace(const Elem* elem, UInt f, UInt* v) const {
  const StdVector<UInt>& vertices = shape.faceVertices[f];
  OrientFaceVertices(v, vertices, vertices.GetSize(), elem->Extended()->faceFlags[f]);
  return vertices.GetSize();
}

void FeHi::CopyNumFncsPerEntity(StdVector<UInt>& out, BaseFEEnums::EntityType type) {
  UpdateIfChanged();
  // For a type without counts, operator[] yields an empty list and adds that entry to the map.
  out = numFncsPerEntity[type];
}

void FeHi::IdentityPermutation(StdVector<UInt>& perm, BaseFEEnums::EntityType type, UInt entity) {
  UpdateIfChanged();
  using E = BaseFEEnums;
  // Other types, such as ALL, leave perm untouched.
  if (type != E::VERTEX && type != E::EDGE && type != E::FACE && type != E::INTERIOR)
    return;
  const StdVector<UInt>& counts = numFncsPerEntity[type];
  if (entity >= counts.GetSize())
    RaiseError("GetNodalPermutation: " << TypeName() << " element has " << counts.GetSize()
               << " entities of type " << EntityTypeEnum.ToString(type) << ", no local entity " << entity);
  // A count of 3 gives 0, 1, 2; a count of 0 gives an empty permutation.
  perm.Resize(counts[entity]);
  for (UInt k = 0; k < counts[entity]; ++k)
    perm[k] = k;
}

void FeHi::CopyAnisoOrder(StdVector<UInt>& order) const {
  // Isotropic order 2 in three dimensions is written out as 2, 2, 2.
  if (isIsotropic) {
    order.Resize(shape.dim);
    order.Init(isoOrder);
  } else {
    order = anisoOrder;
  }
}

// The counters changed and orderStamp are left out, because two elements can reach the same orders
// through different calls.
bool FeHi::SameOrders(const FeHi& other) const {
  if (feType != other.feType || isIsotropic != other.isIsotropic)
    return false;
  if (isIsotropic)
    return isoOrder == other.isoOrder;
  // Each size test comes before its std::equal, which would otherwise read past the end of a
  // shorter second array.
  return anisoOrder.GetSize() == other.anisoOrder.GetSize() &&
         std::equal(anisoOrder.begin(), anisoOrder.end(), other.anisoOrder.begin()) &&
         edgeOrder.GetSize() == other.edgeOrder.GetSize() &&
         std::equal(edgeOrder.begin(), edgeOrder.end(), other.edgeOrder.begin()) &&
         faceOrder.GetSize() == other.faceOrder.GetSize() &&
         std::equal(faceOrder.begin(), faceOrder.end(), other.faceOrder.begin()) &&
         std::equal(interiorOrder, interiorOrder + 3, other.interiorOrder);
}

} // namespace Tessaron

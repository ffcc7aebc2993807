/*
 * Supplies the common part of the hierarchical H1 elements, whose orders may differ by edge, face
 * and interior direction. Function counts are derived lazily from these orders, and every
 * evaluation first recounts if an order has changed. One shape kernel then runs on plain numbers
 * for values, on dual numbers for derivatives and on polynomials for degrees, so the three cannot
 * drift apart. Values at numbered points are kept between calls and reused while the orders, edge
 * signs and face flags stay the same.
 */
#include "FeBasis/Elements/H1/H1ElemsHi.hh"

#include <algorithm>

#include "FeBasis/Elements/Poly/DualNumber.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"
#include "FeBasis/Elements/ReferenceShapeInside.hh"

namespace Tessaron {

FeH1Hi::FeH1Hi(FEType type) : FeHi(type) {
  // Both bases carry a type and a shape; they are set alike here so that code going through either
  // base sees the same element.
  BaseFE::feType = type;
  BaseFE::shape = FeHi::shape;
  fullNodeSet = 1;
  useCache = false;
}

UInt FeH1Hi::FaceCount(UInt f) const {
  // Orders (3, 4) give 2 * 3 = 6 functions. The test for 2 also keeps the unsigned subtraction
  // from wrapping at order 0.
  const OrderPair& p = faceOrder[f];
  return p.first >= 2 && p.second >= 2 ? (p.first - 1) * (p.second - 1) : 0;
}

UInt FeH1Hi::InteriorCount() const {
  // Below three dimensions the inner functions are counted with the faces or edges.
  if (FeHi::shape.dim != 3)
    return 0;
  const UInt* q = interiorOrder;
  return q[0] >= 2 && q[1] >= 2 && q[2] >= 2 ? (q[0] - 1) * (q[1] - 1) * (q[2] - 1) : 0;
}

UInt FeH1Hi::CountFromOrders() const {
  UInt n = FeHi::shape.numVertices;
  for (UInt e = 0; e < edgeOrder.GetSize(); ++e)
    n += edgeOrder[e] >= 2 ? edgeOrder[e] - 1 : 0;
  for (UInt f = 0; f < faceOrder.GetSize(); ++f)
    n += FaceCount(f);
  return n + InteriorCount();
}

void FeH1Hi::UpdateNumFncs() {
  const ElemShape& s = FeHi::shape;
  // The loops below index the order arrays by the shape's counts, so both arrays must have been
  // sized before this point.
  if (edgeOrder.GetSize() != s.numEdges || faceOrder.GetSize() != s.numFaces)
    RaiseError("Hierarchical " << TypeName() << " element has no orders: set them before counting");
  StdVector<UInt>& vertices = numFncsPerEntity[VERTEX];
  vertices.Resize(s.numVertices);
  vertices.Init(1);
  StdVector<UInt>& edges = numFncsPerEntity[EDGE];
  edges.Resize(s.numEdges);
  for (UInt e = 0; e < s.numEdges; ++e)
    edges[e] = edgeOrder[e] >= 2 ? edgeOrder[e] - 1 : 0;
  StdVector<UInt>& faces = numFncsPerEntity[FACE];
  faces.Resize(s.numFaces);
  for (UInt f = 0; f < s.numFaces; ++f)
    faces[f] = FaceCount(f);
  StdVector<UInt>& interior = numFncsPerEntity[INTERIOR];
  interior.Resize(1);
  interior[0] = InteriorCount();
  numFncs = CountFromOrders();
  // The total, its copy for CheckCount and the cleared flag belong together; leaving one out would
  // make CheckCount fail or repeat the recount at each call.
  countedFncs = numFncs;
  changed = false;
}

void FeH1Hi::CheckCount() const {
  // The orders change only through the setters, which make the next call
  // recount; so the count of the last recount is what the kernel produces.
  if (countedFncs != numFncs)
    RaiseError("Should have " << numFncs << " unknowns but just got " << countedFncs << " functions");
}

void FeH1Hi::GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt) {
  CopyNumFncsPerEntity(out, type);
}

UInt FeH1Hi::GetNumFncs() const {
  // The count is lazy; an element object belongs to one thread.
  if (changed)
    const_cast<FeH1Hi*>(this)->UpdateNumFncs();
  return numFncs;
}

void FeH1Hi::GetNodalPermutation(StdVector<UInt>& perm, const Elem*, EntityType type, UInt entity) {
  IdentityPermutation(perm, type, entity);
}

void FeH1Hi::GetAnisoOrder(StdVector<UInt>& order) const {
  CopyAnisoOrder(order);
}

// Decides whether kept values may be used for this element, and returns false when its orientation
// data is absent, too short or too large for the buffer. Orders, edge signs and face flags form a
// fingerprint, and generation_ rises only when it differs from the last one. Neighbouring elements
// with equal fingerprints therefore share kept values.
bool FeH1Hi::TakeOrientation(const Elem* elem) {
  // The same pointer with the same order stamp skips the comparison, so an element's signs and
  // flags must not change between such calls.
  if (elem != nullptr && elem == lastElem_ && orderStamp == lastOrderStamp_)
    return true;
  // Cleared first, so that an early return below cannot leave the shortcut pointing at an element
  // that was not accepted.
  lastElem_ = nullptr;
  const ElemShape& s = FeHi::shape;
  if (elem == nullptr || elem->Extended() == nullptr)
    return false;
  const ElemExtendedInfo& ext = *elem->Extended();
  if (ext.edges.GetSize() < s.numEdges || (s.dim > 1 && ext.faceFlags.GetSize() < s.numFaces))
    return false;
  // Counts the entries written below; a hexahedron needs 12 + 2 * 6 + 3 + 12 + 6 = 45.
  const UInt size = edgeOrder.GetSize() + 2 * faceOrder.GetSize() + 3 + s.numEdges + (s.dim > 1 ? s.numFaces : 0);
  if (size > orientation_.size())
    return false;
  std::array<int, 64> now;
  UInt n = 0;
  for (UInt p : edgeOrder)
    now[n++] = int(p);
  for (const OrderPair& p : faceOrder) {
    now[n++] = int(p.first);
    now[n++] = int(p.second);
  }
  for (UInt d = 0; d < 3; ++d)
    now[n++] = int(interiorOrder[d]);
  // Only the sign of an edge number enters, as the number itself differs from element to element
  // and would defeat the sharing.
  for (UInt k = 0; k < s.numEdges; ++k)
    now[n++] = ext.edges[k] < 0 ? -1 : 1;
  if (s.dim > 1)
    for (UInt f = 0; f < s.numFaces; ++f)
      now[n++] = int(ext.faceFlags[f]);
  if (n != orientationSize_ || !std::equal(now.begin(), now.begin() + n, orientation_.begin())) {
    orientation_ = now;
    orientationSize_ = n;
    ++generation_;
  }
  lastElem_ = elem;
  lastOrderStamp_ = orderStamp;
  return true;
}

void FeH1Hi::GetShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  const int number = lp.number;
  if (number < 0 || number >= MAX_KEPT_POINTS || !shFncCache.empty() || !TakeOrientation(elem)) {
    FeH1::GetShFnc(out, lp, elem, comp);
    return;
  }
  // The array grows before the reference is taken, since resizing could move its entries.
  if (kept_.GetSize() <= UInt(number))
    kept_.Resize(UInt(number) + 1);
  KeptValues& kept = kept_[UInt(number)];
  const Vector<double>& x = lp.coords;
  // The number alone could come from another rule table: the coordinates
  // must agree too.
  if (kept.generation == generation_ && SameCoords(kept.coords, x)) {
    out = kept.values;
    return;
  }
  // The entry is overwritten only after the evaluation has finished, so a failure leaves the old
  // values with their old generation. comp is not part of the key because CalcShFnc ignores it.
  CalcShFnc(out, x, elem, comp);
  kept.coords = x;
  kept.values = out;
  kept.generation = generation_;
}

bool FeH1Hi::CoordIsInsideElem(const Vector<double>& coord, double tol) {
  return IsInsideReferenceShape(Elem::GetShapeType(FeHi::feType), coord, tol);
}

// ---------------------------------------------------------------------------

template <class Shape, UInt D>
void FeH1HiShape<Shape, D>::CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt) {
  // The recount has to precede CheckCount, which compares the stored totals.
  UpdateIfChanged();
  CheckOrientationData(elem);
  CheckCount();
  double x[D];
  for (UInt m = 0; m < D; ++m)
    x[m] = coord[m];
  // The kernel is chosen at compile time through the derived class, so Shape must be the class
  // that inherits from this template.
  static_cast<const Shape*>(this)->CalcShFncT(x, elem, out);
}

template <class Shape, UInt D>
void FeH1HiShape<Shape, D>::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                                               UInt) {
  UpdateIfChanged();
  CheckOrientationData(elem);
  CheckCount();
  DualNumber<D> x[D];
  // Coordinate m starts with derivative 1 in direction m, and the kernel's arithmetic carries the
  // derivatives along. For x * y at (2, 3) the result holds the value 6 and the derivatives (3,
  // 2).
  for (UInt m = 0; m < D; ++m)
    x[m] = DualNumber<D>::Coordinate(coord[m], m);
  // One work vector per thread keeps the evaluation free of allocations.
  thread_local StdVector<DualNumber<D>> work;
  static_cast<const Shape*>(this)->CalcShFncT(x, elem, work);
  // The vector outlives the call and may have served another element, so the row count relies on
  // the kernel resizing it.
  const UInt n = work.GetSize();
  out.Resize(n, D);
  for (UInt i = 0; i < n; ++i)
    for (UInt m = 0; m < D; ++m)
      out[i][m] = work[i].d[m];
}

template <class Shape, UInt D>
void FeH1HiShape<Shape, D>::CalcShFncDegrees(Matrix<UInt>& degrees, const Elem* elem) {
  UpdateIfChanged();
  CheckOrientationData(elem);
  CheckCount();
  Polynomial<D> x[D];
  // Feeding the coordinates in as monomials makes the kernel return each function as a polynomial,
  // whose largest exponent per direction is read off: x * x * y gives (2, 1).
  for (UInt m = 0; m < D; ++m)
    x[m] = Polynomial<D>::Monomial(1.0, m, 1);
  StdVector<Polynomial<D>> polys;
  static_cast<const Shape*>(this)->CalcShFncT(x, elem, polys);
  const UInt n = polys.GetSize();
  degrees.Resize(n, D);
  for (UInt i = 0; i < n; ++i)
    for (UInt m = 0; m < D; ++m)
      degrees[i][m] = polys[i].GetMaxExponent(m);
}

// The member templates are defined in this source file, so each shape has to be instantiated here,
// with its own dimension; a new shape without such a line would fail to link.
template class FeH1HiShape<FeH1HiLine, 1>;
template class FeH1HiShape<FeH1HiQuad, 2>;
template class FeH1HiShape<FeH1HiHex, 3>;
template class FeH1HiShape<FeH1HiTria, 2>;
template class FeH1HiShape<FeH1HiTet, 3>;
template class FeH1HiShape<FeH1HiWedge, 3>;

} // namespace Tessaron

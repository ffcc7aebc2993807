/*
 * Counts and evaluates the hierarchical HCurl functions of an element. Orders and gradient flags
 * determine the counts per edge, face and interior, and a change to the flags marks them for a
 * lazy recount. Evaluate runs the shape's Kernel, which hands each function with its curl to
 * HCurlColumns, and keeps both matrices for the last point. GetShFnc and GetCurlShFnc then map the
 * requested one to the element.
 */
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"

namespace Tessaron {

HCurlColumns::HCurlColumns(Matrix<double>* fn, Matrix<double>* curl, UInt dirs, UInt count)
    : fn_(fn), curl_(curl), dirs_(dirs), count_(count) {
  // No zeroing: every column is written whole, and the caller checks that
  // all counted columns were.
  if (fn_)
    fn_->Resize(dirs_, count_);
  // A curl has three components in 3D and a single one otherwise.
  if (curl_)
    curl_->Resize(dirs_ == 3 ? 3 : 1, count_);
}

void HCurlColumns::Put(const HField& f) {
  // Testing before the write keeps a kernel that yields too many functions from running past the
  // last column.
  if (col_ >= count_)
    RaiseError("Should have " << count_ << " unknowns but just got more functions");
  if (fn_)
    for (UInt r = 0; r < dirs_; ++r)
      (*fn_)[r][col_] = f.v[r];
  if (curl_) {
    if (dirs_ == 3)
      for (UInt r = 0; r < 3; ++r)
        (*curl_)[r][col_] = f.c[r];
    else
      (*curl_)[0][col_] = f.c[2];
  }
  ++col_;
}

// ---------------------------------------------------------------------------

FeHCurlHi::FeHCurlHi(FEType type) : FeHi(type) {
  // Both bases hold a type or shape of their own, so they are set to the same one here. The flag
  // vectors get their size from it, and the setters check indices against that size.
  BaseFE::feType = type;
  BaseFE::shape = FeHi::shape;
  edgeGradients.Resize(FeHi::shape.numEdges, false);
  faceGradients.Resize(FeHi::shape.numFaces, false);
}

UInt FeHCurlHi::EdgeCount(UInt e) const {
  // One lowest-order function is present on each edge; the order counts only when gradients are
  // on. Order 3 then gives 4 functions, otherwise 1.
  return edgeGradients[e] ? 1 + edgeOrder[e] : 1;
}

UInt FeHCurlHi::FaceCount(UInt f) const {
  const UInt p1 = faceOrder[f].first, p2 = faceOrder[f].second;
  if (p1 == 0 || p2 == 0)
    return 0;
  // Orders (2, 1) give 2 + 2 + 1 = 5 functions, and 7 with the gradient functions. A zero in
  // either direction removes them all.
  return p1 * p2 + p1 + p2 + (faceGradients[f] ? p1 * p2 : 0);
}

UInt FeHCurlHi::InteriorCount() const {
  return 0;
}

void FeHCurlHi::UpdateNumFncs() {
  const ElemShape& s = FeHi::shape;
  // The count loops index the order vectors by the shape's edges and faces, so both must have
  // exactly these sizes.
  if (edgeOrder.GetSize() != s.numEdges || faceOrder.GetSize() != s.numFaces)
    RaiseError("Hierarchical " << TypeName() << " element has no orders: set them before counting");
  numFncs = 0;
  StdVector<UInt>& vertices = numFncsPerEntity[VERTEX];
  vertices.Resize(s.numVertices);
  vertices.Init(0);
  StdVector<UInt>& edges = numFncsPerEntity[EDGE];
  edges.Resize(s.numEdges);
  // The inner assignment stores the edge's count and its value is added to the total in the same
  // statement.
  for (UInt e = 0; e < s.numEdges; ++e)
    numFncs += edges[e] = EdgeCount(e);
  StdVector<UInt>& faces = numFncsPerEntity[FACE];
  faces.Resize(s.numFaces);
  for (UInt f = 0; f < s.numFaces; ++f)
    numFncs += faces[f] = FaceCount(f);
  StdVector<UInt>& interior = numFncsPerEntity[INTERIOR];
  interior.Resize(1);
  numFncs += interior[0] = InteriorCount();
  // Cleared last, after every entity has been counted, so an error raised above leaves the recount
  // pending.
  changed = false;
}

void FeHCurlHi::GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt) {
  CopyNumFncsPerEntity(out, type);
}

UInt FeHCurlHi::GetNumFncs() const {
  // The count is lazy; an element object belongs to one thread.
  if (changed)
    const_cast<FeHCurlHi*>(this)->UpdateNumFncs();
  return numFncs;
}

void FeHCurlHi::GetNodalPermutation(StdVector<UInt>& perm, const Elem*, EntityType type, UInt entity) {
  IdentityPermutation(perm, type, entity);
}

UInt FeHCurlHi::GetIsoOrder() const {
  if (!isIsotropic)
    RaiseError("Implement me");
  return isoOrder;
}

void FeHCurlHi::GetAnisoOrder(StdVector<UInt>& order) const {
  CopyAnisoOrder(order);
}

void FeHCurlHi::SetEdgeGradients(UInt edge, bool flag) {
  if (edge >= edgeGradients.GetSize())
    RaiseError("SetEdgeGradients: " << TypeName() << " element has " << edgeGradients.GetSize()
               << " edges, no local edge " << edge);
  // A flag alters the number of functions, so the next GetNumFncs or Evaluate has to recount.
  edgeGradients[edge] = flag;
  changed = true;
}

void FeHCurlHi::SetFaceGradients(UInt face, bool flag) {
  if (face >= faceGradients.GetSize())
    RaiseError("SetFaceGradients: " << TypeName() << " element has " << faceGradients.GetSize()
               << " faces, no local face " << face);
  faceGradients[face] = flag;
  changed = true;
}

void FeHCurlHi::SetUseGradients(bool flag) {
  interiorGradients = flag;
  edgeGradients.Init(flag);
  faceGradients.Init(flag);
  changed = true;
}

// Coordinates are compared exactly, so a point differing in the last bit is computed anew. The
// element's address alone is not enough, because its edge signs and face flags may have changed
// since; they are compared by value. Extended() is dereferenced here, so CheckOrientationData has
// to run first.
bool FeHCurlHi::MatchesLast(const Vector<double>& x, const Elem* elem) const {
  if (!last.valid || last.elem != elem)
    return false;
  for (UInt m = 0; m < FeHi::shape.dim; ++m)
    if (last.x[m] != x[m])
      return false;
  const ElemExtendedInfo& ext = *elem->Extended();
  for (UInt k = 0; k < last.edges.GetSize(); ++k)
    if (last.edges[k] != ext.edges[k])
      return false;
  for (UInt f = 0; f < last.faceFlags.GetSize(); ++f)
    if (last.faceFlags[f] != ext.faceFlags[f])
      return false;
  return true;
}

void FeHCurlHi::Evaluate(Matrix<double>* fn, Matrix<double>* curl, const Vector<double>& x, const Elem* elem) {
  if (changed) {
    UpdateNumFncs();
    last.valid = false;
  }
  CheckOrientationData(elem);
  const ElemShape& s = FeHi::shape;
  if (x.GetSize() < s.dim)
    RaiseError("HCurl " << TypeName() << " element: a local point with " << x.GetSize() << " coordinates");
  if (!MatchesLast(x, elem)) {
    // Marked invalid before the matrices are overwritten, so an error inside the kernel cannot
    // leave a half-filled result that a later call would accept.
    last.valid = false;
    // Functions and curls are computed together whichever was asked for, so asking for the other
    // one at the same point needs no second kernel run.
    HCurlColumns out(&last.fn, &last.curl, s.dim, numFncs);
    Kernel(out, x, elem);
    // Too few functions would leave columns with undefined content, since HCurlColumns does not
    // zero them. Too many are already caught by Put.
    if (out.Written() != numFncs)
      RaiseError("Should have " << numFncs << " unknowns but just got " << out.Written() << " functions");
    last.elem = elem;
    for (UInt m = 0; m < s.dim; ++m)
      last.x[m] = x[m];
    const ElemExtendedInfo& ext = *elem->Extended();
    last.edges.Resize(s.numEdges);
    for (UInt k = 0; k < s.numEdges; ++k)
      last.edges[k] = ext.edges[k];
    // A one-dimensional shape keeps no face flags, and the comparison loop in MatchesLast then has
    // nothing to read.
    last.faceFlags.Resize(s.dim > 1 ? s.numFaces : 0);
    for (UInt f = 0; f < last.faceFlags.GetSize(); ++f)
      last.faceFlags[f] = ext.faceFlags[f];
    last.valid = true;
  }
  if (fn)
    *fn = last.fn;
  if (curl)
    *curl = last.curl;
}

void FeHCurlHi::CalcLocShFnc2(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem) {
  Evaluate(&out, nullptr, lpm.lp.coords, elem);
}

void FeHCurlHi::CalcLocCurlShFnc2(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem) {
  Evaluate(nullptr, &out, lpm.lp.coords, elem);
}

void FeHCurlHi::GetShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt) {
  // The local result stays in a per-thread matrix that keeps its storage.
  thread_local Matrix<double> local;
  // Goes straight to CalcLocShFnc2, not through the base's virtual CalcLocShFnc, so this works for
  // shapes that do not override the latter.
  CalcLocShFnc2(local, lpm, elem);
  MapCovariant(out, local, lpm);
}

void FeHCurlHi::GetCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt) {
  thread_local Matrix<double> local;
  CalcLocCurlShFnc2(local, lpm, elem);
  if (FeHi::shape.dim == 3) {
    MapCurl(out, local, lpm);
    return;
  }
  // A scalar curl: the local one divided by the signed determinant.
  const UInt n = local.GetNumCols();
  out.Resize(1, n);
  // With a determinant of 4 a local curl of 2 becomes 0.5. The determinant must not be zero.
  const double scale = 1.0 / lpm.jacDet;
  for (UInt j = 0; j < n; ++j)
    out[0][j] = local[0][j] * scale;
}

// ---------------------------------------------------------------------------

void FeHCurlHiLine::UpdateNumFncs() {
  // The line counts no functions at all, whatever its orders and flags, so nothing needs checking
  // and the per-entity table is simply emptied.
  numFncsPerEntity.clear();
  numFncs = 0;
  changed = false;
}

void FeHCurlHiHex::CalcLocShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt) {
  // Replaces the empty base version, so callers of the generic local interface get the kernel's
  // values too.
  CalcLocShFnc2(out, lpm, elem);
}

void FeHCurlHiHex::CalcLocCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt) {
  CalcLocCurlShFnc2(out, lpm, elem);
}

void FeHCurlHiPyra::UpdateNumFncs() {
  const ElemShape& s = FeHi::shape;
  static const char* gradientsMessage =
      "FeHCurlHiPyra::CalcLocShFnc2 please switch off the gradient fields. They do not work with Hcurl pyras!";
  // Gradient flags are refused while counting, before any evaluation, and the message names the
  // first entity that has one set.
  for (UInt e = 0; e < edgeGradients.GetSize(); ++e)
    if (edgeGradients[e])
      RaiseError(gradientsMessage << " (gradient flag of local edge " << e << ")");
  for (UInt f = 0; f < faceGradients.GetSize(); ++f)
    if (faceGradients[f])
      RaiseError(gradientsMessage << " (gradient flag of local face " << f << ")");
  if (interiorGradients)
    RaiseError(gradientsMessage << " (gradient flag of the interior)");
  // The loop is also bounded by the number of stored orders: without any it does nothing, and the
  // base count below reports the missing orders.
  for (UInt f = 0; f < faceOrder.GetSize() && f < s.numFaces; ++f) {
    const UInt p1 = faceOrder[f].first, p2 = faceOrder[f].second;
    // Face 0 is held to a stricter limit than the others. Order (1, 1) is refused there but passes
    // on faces 1 and up, where both orders must reach 2 before functions would be needed.
    const bool hasFunctions = f == 0 ? p1 > 0 && p2 > 0 : p1 >= 2 && p2 >= 2;
    if (hasFunctions)
      RaiseError("HCurl PYRA5 elements are lowest order only: local face " << f << " of order (" << p1 << ", "
                 << p2 << ") would need face functions");
  }
  FeHCurlHi::UpdateNumFncs();
}

} // namespace Tessaron

// Kernels of the hierarchical H1 triangle, tetrahedron and wedge, built on
// barycentric coordinates and the scaled Legendre families, and their two
// building blocks: the functions of one triangular face and the interior
// functions of the tetrahedron.
#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "FeBasis/Elements/H1/H1HiKernelSupport.hh"

namespace Tessaron {

// Evaluates the shape functions of the triangle, tetrahedron and wedge at one local point. Each
// kernel sizes its output from numFncs, forms barycentric coordinates and then appends vertex,
// edge, face and interior functions through one running index. The loops here and the counts from
// FaceCount and InteriorCount must agree for every order, since the kernels do not compare them.
// Edge signs and oriented face vertices come from the element, so the functions of a shared edge
// or face follow its orientation and not the local numbering.
template <class T, class Out>
UInt CalcTriaFaceShFncT(UInt at, UInt p, const T& a, const T& b, const T& c, Out& out) {
  HiSeq<T> Ls, P;
  // Ls vanishes where a or b is zero and the factor c vanishes on the third side, so these
  // functions are zero on the face's whole boundary. Callers must ensure p >= 3, because p - 3 is
  // used as a degree.
  ScaledIntLegendre(Ls, p - 1, a + b, b - a);
  Legendre(P, p - 3, 2.0 * c - 1.0);
  UInt idx = at;
  // Ls[i - 2] has degree i. For p = 4 the pairs (i, j) are (2,0), (2,1) and (3,0): three
  // functions, as 3 * 2 / 2 gives.
  for (UInt i = 2; i + 1 <= p; ++i)
    for (UInt j = 0; i + j <= p - 1; ++j)
      out[idx++] = Ls[i - 2] * P[j] * c;
  return idx - at;
}

template <class T, class Out>
UInt CalcTetInnerShFncT(UInt at, UInt p, const T& l1, const T& l2, const T& l3, const T& l4, Out& out) {
  HiSeq<T> Ls, Ps, P;
  ScaledIntLegendre(Ls, p - 2, l1 + l2, l1 - l2);
  // Since the four coordinates sum to 1, the scale 1 - l4 is l1 + l2 + l3 and the argument is l3 -
  // l1 - l2, which stays within plus and minus the scale inside the element.
  ScaledLegendre(Ps, p - 4, 1.0 - l4, 2.0 * l3 - 1.0 + l4);
  Legendre(P, p - 4, 2.0 * l4 - 1.0);
  UInt idx = at;
  // For p = 5 the index triples are (2,0,0), (2,0,1), (2,1,0) and (3,0,0): four functions, equal
  // to 4 * 3 * 2 / 6.
  for (UInt i = 2; i + 2 <= p; ++i)
    for (UInt j = 0; i + j + 2 <= p; ++j) {
      // Ls is zero on the faces l1 = 0 and l2 = 0, and the factors l3 and l4 cover the other two,
      // so no neighbour sees these functions.
      const T ij = Ls[i - 2] * l3 * Ps[j] * l4;
      for (UInt k = 0; i + j + k + 2 <= p; ++k)
        out[idx++] = ij * P[k];
    }
  return idx - at;
}

namespace {

//! Edge functions L^S_n(s (l_b - l_a), l_a + l_b) of every edge of a simplex.
template <class T, class Out>
void SimplexEdges(const ElemShape& s, const StdVector<UInt>& edgeOrder, const Elem* elem, const T* lambda,
                  Out& out, UInt& idx) {
  HiSeq<T> L;
  for (UInt k = 0; k < s.numEdges; ++k) {
    const UInt p = edgeOrder[k];
    if (p < 2)
      continue;
    // edgeVertices counts from 1, lambda from 0.
    const UInt a = s.edgeVertices[k][0] - 1, b = s.edgeVertices[k][1] - 1;
    // Reversing the argument changes the sign of the odd-degree functions only, which is what
    // makes two elements with opposite local edge directions agree.
    const double sign = elem->Extended()->edges[k] < 0 ? -1.0 : 1.0;
    ScaledIntLegendre(L, p, lambda[a] + lambda[b], sign * (lambda[b] - lambda[a]));
    for (UInt n = 0; n + 1 < p; ++n)
      out[idx++] = L[n];
  }
}

UInt TriaCount(UInt p) {
  // The guard matters for p = 0, where (-1)(-2)/2 would count one function.
  return p >= 3 ? (p - 1) * (p - 2) / 2 : 0;
}

} // namespace

UInt FeH1HiTria::FaceCount(UInt f) const {
  return TriaCount(faceOrder[f].first);
}

UInt FeH1HiTet::FaceCount(UInt f) const {
  return TriaCount(faceOrder[f].first);
}

UInt FeH1HiTet::InteriorCount() const {
  // Order 4 gives 3 * 2 * 1 / 6 = 1 function; lower orders must be cut off, as the product is not
  // zero for p = 0.
  const UInt p = interiorOrder[0];
  return p >= 4 ? (p - 1) * (p - 2) * (p - 3) / 6 : 0;
}

UInt FeH1HiWedge::FaceCount(UInt f) const {
  // Faces 0 and 1 are the triangles and use only the first order of the pair; the other three are
  // quadrilaterals with the tensor-product rule.
  return f < 2 ? TriaCount(faceOrder[f].first) : FeH1Hi::FaceCount(f);
}

UInt FeH1HiWedge::InteriorCount() const {
  // Entry 0 is the order in the triangle plane, entry 2 the vertical one. Orders 4 and 3 give 3 *
  // 2 = 6 functions.
  const UInt p1 = interiorOrder[0], p3 = interiorOrder[2];
  return p1 >= 3 && p3 >= 2 ? TriaCount(p1) * (p3 - 1) : 0;
}

template <class T, class Out>
void FeH1HiTria::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  out.Resize(numFncs);
  const T lambda[3] = {1.0 - x[0] - x[1], x[0], x[1]};
  UInt idx = 0;
  for (UInt v = 0; v < 3; ++v)
    out[idx++] = lambda[v];
  SimplexEdges(FeHi::shape, edgeOrder, elem, lambda, out, idx);
  const UInt p = faceOrder[0].first;
  if (p < 3)
    return;
  // V holds zero-based local vertices. Their order matters: the first two enter as a difference
  // and the third as the factor c.
  UInt V[3];
  OrientedFace(elem, 0, V);
  CalcTriaFaceShFncT(idx, p, lambda[V[0]], lambda[V[1]], lambda[V[2]], out);
}

template <class T, class Out>
void FeH1HiTet::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  out.Resize(numFncs);
  const T lambda[4] = {1.0 - x[0] - x[1] - x[2], x[0], x[1], x[2]};
  UInt idx = 0;
  for (UInt v = 0; v < 4; ++v)
    out[idx++] = lambda[v];
  SimplexEdges(FeHi::shape, edgeOrder, elem, lambda, out, idx);
  for (UInt f = 0; f < 4; ++f) {
    const UInt p = faceOrder[f].first;
    if (p < 3)
      continue;
    UInt V[3];
    OrientedFace(elem, f, V);
    idx += CalcTriaFaceShFncT(idx, p, lambda[V[0]], lambda[V[1]], lambda[V[2]], out);
  }
  const UInt p = interiorOrder[0];
  if (p >= 4)
    CalcTetInnerShFncT(idx, p, lambda[0], lambda[1], lambda[2], lambda[3], out);
}

template <class T, class Out>
void FeH1HiWedge::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  const ElemShape& s = FeHi::shape;
  out.Resize(numFncs);
  const T tri[3] = {1.0 - x[0] - x[1], x[0], x[1]};
  const T low = (1.0 - x[2]) * 0.5, high = (1.0 + x[2]) * 0.5;
  // Triangle coordinate and vertical factor of each vertex.
  const T* lambda[6] = {&tri[0], &tri[1], &tri[2], &tri[0], &tri[1], &tri[2]};
  const T* mu[6] = {&low, &low, &low, &high, &high, &high};
  UInt idx = 0;
  for (UInt v = 0; v < 6; ++v)
    out[idx++] = *mu[v] * *lambda[v];

  HiSeq<T> L, M;
  for (UInt k = 0; k < 9; ++k) {
    const UInt p = edgeOrder[k];
    if (p < 2)
      continue;
    const UInt a = s.edgeVertices[k][0] - 1, b = s.edgeVertices[k][1] - 1;
    const double sign = EdgeSign(elem, k);
    // Edges 0 to 5 lie in the two triangles, where mu is the same at both ends; edges 6 to 8 are
    // vertical, where lambda is the same at both ends. That is why the blending factor can be read
    // at vertex a alone.
    if (k < 6) {
      ScaledIntLegendre(L, p, *lambda[a] + *lambda[b], sign * (*lambda[b] - *lambda[a]));
      for (UInt n = 0; n + 1 < p; ++n)
        out[idx++] = *mu[a] * L[n];
    } else {
      IntLegendre(L, p, sign * (*mu[b] - *mu[a]));
      for (UInt n = 0; n + 1 < p; ++n)
        out[idx++] = *lambda[a] * L[n];
    }
  }

  for (UInt f = 0; f < 2; ++f) {
    const UInt p = faceOrder[f].first;
    if (p < 3)
      continue;
    UInt V[3];
    OrientedFace(elem, f, V);
    const UInt n = CalcTriaFaceShFncT(idx, p, *lambda[V[0]], *lambda[V[1]], *lambda[V[2]], out);
    // The face routine knows only the triangle coordinates, so the vertical factor is applied
    // afterwards: it is 1 on this face and 0 on the opposite one.
    for (UInt k = 0; k < n; ++k)
      out[idx + k] = out[idx + k] * *mu[V[0]];
    idx += n;
  }

  for (UInt f = 2; f < 5; ++f) {
    const UInt p1 = faceOrder[f].first, p2 = faceOrder[f].second;
    if (p1 < 2 || p2 < 2)
      continue;
    UInt V[4];
    OrientedFace(elem, f, V);
    // Vertical coordinate -1 at V0, as on the hexahedron's faces and the
    // vertical edges, so that a wedge and a hexahedron sharing the face agree.
    const T vertical = 1.0 - 2.0 * *mu[V[0]];
    // The oriented frame may start along either direction of the face. h is the neighbour of V[0]
    // in the same triangle, and the order belonging to each direction is swapped along with it.
    const bool firstVertical = s.nodeCoords[V[0]][2] != s.nodeCoords[V[1]][2];
    const UInt h = firstVertical ? V[3] : V[1];
    ScaledIntLegendre(L, firstVertical ? p2 : p1, *lambda[V[0]] + *lambda[h], *lambda[h] - *lambda[V[0]]);
    IntLegendre(M, firstVertical ? p1 : p2, vertical);
    // The first index always runs over p1, whichever direction that is, so the numbering follows
    // the oriented frame. Orders (3, 2) give 2 * 1 = 2 functions.
    for (UInt i = 0; i + 1 < p1; ++i)
      for (UInt j = 0; j + 1 < p2; ++j)
        out[idx++] = firstVertical ? M[i] * L[j] : L[i] * M[j];
  }

  const UInt p1 = interiorOrder[0], p3 = interiorOrder[2];
  if (p1 >= 3 && p3 >= 2) {
    // The buffer needs its full size beforehand because the face routine writes by index. Its size
    // also bounds the loop over m below.
    HiSeq<T> tria(TriaCount(p1));
    CalcTriaFaceShFncT(0, p1, tri[0], tri[1], tri[2], tria);
    IntLegendre(L, p3, -1.0 * x[2]);
    for (UInt m = 0; m < tria.size(); ++m)
      for (UInt k = 0; k + 1 < p3; ++k)
        out[idx++] = tria[m] * L[k];
  }
}

VRT_INSTANTIATE_H1_KERNEL(FeH1HiTria, 2)
VRT_INSTANTIATE_H1_KERNEL(FeH1HiTet, 3)
VRT_INSTANTIATE_H1_KERNEL(FeH1HiWedge, 3)

} // namespace Tessaron

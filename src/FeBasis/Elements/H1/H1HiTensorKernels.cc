// Kernels of the hierarchical H1 line, quadrilateral and hexahedron: vertex
// functions, then per edge (N_a + N_b) L_n(s (sigma_b - sigma_a)), per face
// the blended products of two integrated Legendre families in the face's
// oriented frame, and the unoriented interior products.
#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "FeBasis/Elements/H1/H1HiKernelSupport.hh"

namespace Tessaron {

// Evaluates the shape functions of the line, quadrilateral and hexahedron at one local point.
// Vertex functions come first, then edges, faces and the interior, as far as the shape has them,
// and blocks whose order is below 2 add nothing. The output is sized from numFncs before anything
// is written, so that count must already match the orders. Products of one-dimensional integrated
// Legendre functions supply everything beyond the vertices.
template <class T, class Out>
void FeH1HiLine::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  out.Resize(numFncs);
  out[0] = (1.0 - x[0]) * 0.5;
  out[1] = (1.0 + x[0]) * 0.5;
  const UInt p = edgeOrder[0];
  if (p < 2)
    return;
  HiSeq<T> L;
  // IntLegendre fills degrees 2 to p, which vanish at both ends, so the vertex values stay
  // untouched. Order 3 adds two functions, out[2] and out[3].
  IntLegendre(L, p, EdgeSign(elem, 0) * x[0]);
  for (UInt n = 0; n + 1 < p; ++n)
    out[2 + n] = L[n];
}

namespace {

//! Edge functions (N_a + N_b) L_n(s (sigma_b - sigma_a)) of every edge.
template <class T, class Out>
void TensorEdges(const ElemShape& s, const StdVector<UInt>& edgeOrder, const Elem* elem, const T* N,
                 const T* sigma, Out& out, UInt& idx) {
  HiSeq<T> L;
  for (UInt k = 0; k < s.numEdges; ++k) {
    const UInt p = edgeOrder[k];
    if (p < 2)
      continue;
    const UInt a = s.edgeVertices[k][0] - 1, b = s.edgeVertices[k][1] - 1;
    const double sign = elem->Extended()->edges[k] < 0 ? -1.0 : 1.0;
    // The difference runs from -1 at vertex a to 1 at vertex b, and the sign turns it into the
    // edge's own direction.
    IntLegendre(L, p, sign * (sigma[b] - sigma[a]));
    // The blend is 1 along this edge and drops to 0 on the edges that share no vertex function
    // with it.
    const T blend = N[a] + N[b];
    for (UInt n = 0; n + 1 < p; ++n)
      out[idx++] = blend * L[n];
  }
}

} // namespace

template <class T, class Out>
void FeH1HiQuad::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  const ElemShape& s = FeHi::shape;
  out.Resize(numFncs);
  T N[4], sigma[4];
  TensorVertexData<2>(s, x, N, sigma);
  UInt idx = 0;
  for (UInt v = 0; v < 4; ++v)
    out[idx++] = N[v];
  TensorEdges(s, edgeOrder, elem, N, sigma, out, idx);
  const UInt p1 = faceOrder[0].first, p2 = faceOrder[0].second;
  if (p1 < 2 || p2 < 2)
    return;
  UInt V[4];
  OrientedFace(elem, 0, V);
  HiSeq<T> Li, Lj;
  // V[1] and V[3] are the two neighbours of V[0], so p1 belongs to the direction towards V[1] and
  // p2 to the one towards V[3]. Li and Lj vanish on the sides, hence no blend is needed.
  IntLegendre(Li, p1, sigma[V[1]] - sigma[V[0]]);
  IntLegendre(Lj, p2, sigma[V[3]] - sigma[V[0]]);
  for (UInt i = 0; i + 1 < p1; ++i)
    for (UInt j = 0; j + 1 < p2; ++j)
      out[idx++] = Li[i] * Lj[j];
}

template <class T, class Out>
void FeH1HiHex::CalcShFncT(const T* x, const Elem* elem, Out& out) const {
  const ElemShape& s = FeHi::shape;
  out.Resize(numFncs);
  T N[8], sigma[8];
  TensorVertexData<3>(s, x, N, sigma);
  UInt idx = 0;
  for (UInt v = 0; v < 8; ++v)
    out[idx++] = N[v];
  TensorEdges(s, edgeOrder, elem, N, sigma, out, idx);
  HiSeq<T> Li, Lj, Lk;
  for (UInt f = 0; f < 6; ++f) {
    const UInt p1 = faceOrder[f].first, p2 = faceOrder[f].second;
    if (p1 < 2 || p2 < 2)
      continue;
    UInt V[4];
    OrientedFace(elem, f, V);
    // Sum of the face's vertex functions: 1 on the face, 0 on the opposite one.
    T blend = N[V[0]];
    for (UInt k = 1; k < 4; ++k)
      blend += N[V[k]];
    IntLegendre(Li, p1, sigma[V[1]] - sigma[V[0]]);
    IntLegendre(Lj, p2, sigma[V[3]] - sigma[V[0]]);
    for (UInt i = 0; i + 1 < p1; ++i) {
      const T bi = blend * Li[i];
      for (UInt j = 0; j + 1 < p2; ++j)
        out[idx++] = bi * Lj[j];
    }
  }
  // The interior functions vanish on all six faces, so plain local coordinates serve and no
  // orientation is read. Orders 3, 3 and 2 give 2 * 2 * 1 = 4 functions, the third direction
  // running fastest.
  const UInt* q = interiorOrder;
  if (q[0] < 2 || q[1] < 2 || q[2] < 2)
    return;
  IntLegendre(Li, q[0], x[0]);
  IntLegendre(Lj, q[1], x[1]);
  IntLegendre(Lk, q[2], x[2]);
  for (UInt i = 0; i + 1 < q[0]; ++i)
    for (UInt j = 0; j + 1 < q[1]; ++j) {
      const T ij = Li[i] * Lj[j];
      for (UInt k = 0; k + 1 < q[2]; ++k)
        out[idx++] = ij * Lk[k];
    }
}

VRT_INSTANTIATE_H1_KERNEL(FeH1HiLine, 1)
VRT_INSTANTIATE_H1_KERNEL(FeH1HiQuad, 2)
VRT_INSTANTIATE_H1_KERNEL(FeH1HiHex, 3)

} // namespace Tessaron

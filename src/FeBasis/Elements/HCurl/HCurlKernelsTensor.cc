// HCurl kernels of the quadrilateral, the hexahedron and the pyramid. Every
// function is built from gradients and products of scalars (HField), so it
// carries its curl by the product rules.
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "FeBasis/Elements/HiKernelSupport.hh"

namespace Tessaron {

namespace {

//! Local coordinates as scalars with their gradients; a 2-D shape has a
//! constant third coordinate.
void Coordinates(const Vector<double>& x, UInt dim, HScalar* c) {
  for (UInt m = 0; m < 3; ++m)
    c[m] = m < dim ? HScalar::Coordinate(x[m], m) : HScalar(0.0);
}

//! The functions of one quadrilateral face with blending lambdaF, face
//! frame (xiF, etaF) and orders p1, p2: gradients (when flagged), products,
//! first- and second-direction families.
void QuadFaceFunctions(HCurlColumns& out, const HScalar& lambdaF, const HScalar& xiF, const HScalar& etaF,
                       UInt p1, UInt p2, bool gradients) {
  HiSeq<HScalar> u, v;
  IntLegendre(u, p1 + 1, xiF);
  IntLegendre(v, p2 + 1, etaF);
  if (gradients)
    for (UInt i = 0; i < p1; ++i)
      for (UInt j = 0; j < p2; ++j)
        out.PutGradient(lambdaF * u[i] * v[j]);
  for (UInt i = 0; i < p1; ++i) {
    const HScalar lu = lambdaF * u[i];
    for (UInt j = 0; j < p2; ++j)
      out.Put(v[j] * Grad(lu) - lu * Grad(v[j]));
  }
  for (UInt i = 0; i < p1; ++i)
    out.Put((lambdaF * u[i]) * Grad(etaF));
  for (UInt j = 0; j < p2; ++j)
    out.Put((lambdaF * v[j]) * Grad(xiF));
}

//! Lowest-order edge functions 1/2 (N_a + N_b) grad(sigma_b - sigma_a) of a
//! tensor-product shape, with the gradients of (N_a + N_b) L_k(sigma_b -
//! sigma_a) on flagged edges.
void TensorEdges(HCurlColumns& out, const FeHi& fe, const Elem* elem, const HScalar* N, const HScalar* sigma,
                 const StdVector<UInt>& edgeOrder, const StdVector<bool>& flags, bool refuseGradients) {
  HiSeq<HScalar> L;
  for (UInt k = 0; k < edgeOrder.GetSize(); ++k) {
    UInt a, b;
    fe.EdgeEnds(elem, k, a, b);
    const HScalar lambdaE = N[a] + N[b], t = sigma[b] - sigma[a];
    out.Put(0.5 * (lambdaE * Grad(t)));
    if (!flags[k])
      continue;
    const UInt p = edgeOrder[k];
    if (refuseGradients)
      RaiseError(FeHCurlHiQuad::EdgeGradientsRefusal(
          "HCurl QUAD4 element, local edge " + std::to_string(k),
          std::to_string(p)));
    IntLegendre(L, p + 1, t);
    for (UInt n = 0; n < p; ++n)
      out.PutGradient(lambdaE * L[n]);
  }
}

} // namespace

void FeHCurlHiQuad::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  const ElemShape& s = FeHi::shape;
  HScalar c[3], N[4], sigma[4];
  Coordinates(x, 2, c);
  TensorVertexData<2>(s, c, N, sigma);
  // Gradient fields on the quadrilateral's edges are not defined.
  TensorEdges(out, *this, elem, N, sigma, edgeOrder, edgeGradients, true);
  const UInt p1 = faceOrder[0].first, p2 = faceOrder[0].second;
  if (p1 == 0 || p2 == 0)
    return;
  UInt q[4];
  OrientedFace(elem, 0, q);
  QuadFaceFunctions(out, HScalar(1.0), sigma[q[1]] - sigma[q[0]], sigma[q[3]] - sigma[q[0]], p1, p2,
                    faceGradients[0]);
}

UInt FeHCurlHiHex::InteriorCount() const {
  const UInt b = interiorOrder[0], c = interiorOrder[1], d = interiorOrder[2];
  if (b == 0 || c == 0 || d == 0)
    return 0;
  return 2 * b * c * d + b * c + b * d + c * d + (interiorGradients ? b * c * d : 0);
}

void FeHCurlHiHex::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  const ElemShape& s = FeHi::shape;
  HScalar c[3], N[8], sigma[8];
  Coordinates(x, 3, c);
  TensorVertexData<3>(s, c, N, sigma);
  TensorEdges(out, *this, elem, N, sigma, edgeOrder, edgeGradients, false);
  for (UInt f = 0; f < 6; ++f) {
    const UInt p1 = faceOrder[f].first, p2 = faceOrder[f].second;
    if (p1 == 0 || p2 == 0)
      continue;
    UInt q[4];
    OrientedFace(elem, f, q);
    const HScalar lambdaF = N[q[0]] + N[q[1]] + N[q[2]] + N[q[3]];
    QuadFaceFunctions(out, lambdaF, sigma[q[1]] - sigma[q[0]], sigma[q[3]] - sigma[q[0]], p1, p2,
                      faceGradients[f]);
  }
  const UInt nb = interiorOrder[0], nc = interiorOrder[1], nd = interiorOrder[2];
  if (nb == 0 || nc == 0 || nd == 0)
    return;
  HiSeq<HScalar> u, v, w;
  IntLegendre(u, nb + 1, c[0]);
  IntLegendre(v, nc + 1, c[1]);
  IntLegendre(w, nd + 1, c[2]);
  if (interiorGradients)
    for (UInt i = 0; i < nb; ++i)
      for (UInt j = 0; j < nc; ++j)
        for (UInt k = 0; k < nd; ++k)
          out.PutGradient(u[i] * v[j] * w[k]);
  for (UInt i = 0; i < nb; ++i)
    for (UInt j = 0; j < nc; ++j)
      for (UInt k = 0; k < nd; ++k) {
        const HScalar uv = u[i] * v[j], vw = v[j] * w[k];
        out.Put(uv * Grad(w[k]) - w[k] * Grad(uv));
        out.Put(u[i] * Grad(vw) - vw * Grad(u[i]));
      }
  for (UInt i = 0; i < nb; ++i)
    for (UInt j = 0; j < nc; ++j)
      out.Put(-1.0 * ((u[i] * v[j]) * Grad(c[2])));
  for (UInt i = 0; i < nb; ++i)
    for (UInt k = 0; k < nd; ++k)
      out.Put(-1.0 * ((u[i] * w[k]) * Grad(c[1])));
  for (UInt j = 0; j < nc; ++j)
    for (UInt k = 0; k < nd; ++k)
      out.Put(-1.0 * ((v[j] * w[k]) * Grad(c[0])));
}

void FeHCurlHiPyra::VertexFunctions(const Vector<double>& x, HScalar* N) {
  HScalar c[3];
  Coordinates(x, 3, c);
  const HScalar& xi = c[0];
  const HScalar& eta = c[1];
  const HScalar& zeta = c[2];
  // r = xi eta zeta / (1 - zeta) with its gradient; 0 at and above the apex.
  HScalar r(0.0);
  const double d = 1.0 - x[2];
  if (d >= 1e-12) {
    r.v = x[0] * x[1] * x[2] / d;
    r.d[0] = x[1] * x[2] / d;
    r.d[1] = x[0] * x[2] / d;
    r.d[2] = x[0] * x[1] / (d * d);
  }
  N[0] = ((1.0 + xi) * (1.0 + eta) - zeta + r) * 0.25;
  N[1] = ((1.0 - xi) * (1.0 + eta) - zeta - r) * 0.25;
  N[2] = ((1.0 - xi) * (1.0 - eta) - zeta + r) * 0.25;
  N[3] = ((1.0 + xi) * (1.0 - eta) - zeta - r) * 0.25;
  N[4] = zeta;
}

void FeHCurlHiPyra::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  HScalar N[5];
  VertexFunctions(x, N);
  // Base edges: N_a grad(N_b + N_b') - N_b grad(N_a + N_a'), with a' and b'
  // the base neighbours of a and b off the edge; the sums are affine.
  for (UInt k = 0; k < 4; ++k) {
    UInt a = k, b = (k + 1) % 4;
    if (elem->Extended()->edges[k] < 0)
      std::swap(a, b);
    const UInt aa = (a + 4 + (a == (b + 1) % 4 ? 1 : -1)) % 4; // neighbour of a away from b
    const UInt bb = (b + 4 + (b == (a + 1) % 4 ? 1 : -1)) % 4;
    out.Put(N[a] * Grad(N[b] + N[bb]) - N[b] * Grad(N[a] + N[aa]));
  }
  for (UInt k = 4; k < 8; ++k) {
    UInt a, b;
    EdgeEnds(elem, k, a, b);
    out.Put(Whitney(N[a], N[b]));
  }
}

} // namespace Tessaron

// HCurl kernels of the triangle, the tetrahedron and the wedge, built on
// barycentric coordinates and the scaled Legendre families. Every function
// is built from gradients and products of scalars (HField), so it carries
// its curl by the product rules.
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "FeBasis/Elements/HiKernelSupport.hh"

namespace Tessaron {

namespace {

//! Lowest-order function of every edge of a simplex and, on flagged edges,
//! the gradients of L^S_k(l_b - l_a, l_a + l_b), k = 2 ... p + 1.
void SimplexEdges(HCurlColumns& out, const FeHi& fe, const Elem* elem, const HScalar* lambda,
                  const StdVector<UInt>& edgeOrder, const StdVector<bool>& flags) {
  const UInt numEdges = edgeOrder.GetSize();
  HiSeq<HScalar> L;
  for (UInt k = 0; k < numEdges; ++k) {
    UInt a, b;
    fe.EdgeEnds(elem, k, a, b);
    // Swapping a and b negates this function, so the ends have to come from EdgeEnds and not from
    // a fixed table. An edge of order 0 still gets it.
    out.Put(Whitney(lambda[a], lambda[b]));
    if (!flags[k])
      continue;
    const UInt p = edgeOrder[k];
    // The family starts at degree 2, so the bound p + 1 gives p functions: L_2 and L_3 for p = 2,
    // none for p = 0. Each contains the factor lambda[a] lambda[b] and so vanishes on the faces
    // that do not contain the edge.
    ScaledIntLegendre(L, p + 1, lambda[a] + lambda[b], lambda[b] - lambda[a]);
    for (UInt n = 0; n < p; ++n)
      out.PutGradient(L[n]);
  }
}

// Matches the triangular-face loops of the tetrahedron and wedge kernels: p - 1 functions v_j W,
// the pairs with i + j <= p - 2, and as many gradients when flagged. For p = 3 that is 2 + 3 = 5,
// or 8 with gradients. Change the loops and this count together, since HCurlColumns accepts no
// more columns than were counted.
UInt TriaFaceCount(UInt p, bool gradients) {
  return p >= 2 ? (p - 1) + p * (p - 1) / 2 + (gradients ? p * (p - 1) / 2 : 0) : 0;
}

} // namespace

void FeHCurlHiTria::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  const HScalar xi = HScalar::Coordinate(x[0], 0), eta = HScalar::Coordinate(x[1], 1);
  const HScalar lambda[3] = {1.0 - xi - eta, xi, eta};
  HiSeq<HScalar> L;
  for (UInt k = 0; k < 3; ++k) {
    const UInt p = edgeOrder[k];
    // Tested before the gradient flag, so order 2 is refused even on an edge that asks for no
    // gradients.
    if (p > 1)
      RaiseError("HCurl TRIA shape functions only defined for order 0 and 1!");
    UInt a, b;
    EdgeEnds(elem, k, a, b);
    out.Put(Whitney(lambda[a], lambda[b]));
    if (!edgeGradients[k])
      continue;
    RaiseWarning("Gradient fields for TRIA elements not thoroughly tested!!!");
    ScaledIntLegendre(L, p + 1, lambda[a] + lambda[b], lambda[b] - lambda[a]);
    for (UInt n = 0; n < p; ++n)
      out.PutGradient(L[n]);
  }
}

UInt FeHCurlHiTet::FaceCount(UInt f) const {
  return TriaFaceCount(faceOrder[f].first, faceGradients[f]);
}

UInt FeHCurlHiTet::InteriorCount() const {
  const UInt q = interiorOrder[0];
  // Also keeps the unsigned differences below from wrapping at q = 0 or 1.
  if (q < 3)
    return 0;
  // Gradients, product pairs and edge-based functions all run over the
  // index sums up to q - 3: together with the edges and faces they span
  // the whole vector P_q space.
  const UInt triples = q * (q - 1) * (q - 2) / 6;
  // For q = 4 there are 4 triples, giving 8 + 3 = 11 functions, or 15 with gradients.
  return 2 * triples + (q - 1) * (q - 2) / 2 + (interiorGradients ? triples : 0);
}

void FeHCurlHiTet::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  HScalar c[3];
  for (UInt m = 0; m < 3; ++m)
    c[m] = HScalar::Coordinate(x[m], m);
  const HScalar lambda[4] = {1.0 - c[0] - c[1] - c[2], c[0], c[1], c[2]};
  SimplexEdges(out, *this, elem, lambda, edgeOrder, edgeGradients);

  HiSeq<HScalar> u, P, v, w;
  for (UInt f = 0; f < 4; ++f) {
    const UInt p = faceOrder[f].first;
    if (p < 2)
      continue;
    UInt q[3];
    // The three nodes play different roles below (u runs from q[0] to q[1], v rises towards q[2]),
    // so the face functions depend on the order returned here.
    OrientedFace(elem, f, q);
    const HScalar& l0 = lambda[q[0]];
    const HScalar& l1 = lambda[q[1]];
    const HScalar& l2 = lambda[q[2]];
    const HScalar sum = l0 + l1 + l2;
    ScaledIntLegendre(u, p + 1, l0 + l1, l1 - l0);
    // On the face itself sum is 1, but inside the tetrahedron it falls with the fourth coordinate.
    // The scaled family takes that into account and stays polynomial.
    ScaledLegendre(P, p + 1, sum, 2.0 * l2 - sum);
    v.resize(p);
    for (UInt j = 0; j < p; ++j)
      v[j] = l2 * P[j];
    if (faceGradients[f])
      for (UInt i = 0; i + 1 < p; ++i)
        for (UInt j = 0; i + j + 2 <= p; ++j)
          out.PutGradient(u[i] * v[j]);
    // The gradient of u_i v_j is the sum of these two terms. Their difference is independent of it
    // and has the curl 2 grad u_i x grad v_j.
    for (UInt i = 0; i + 1 < p; ++i)
      for (UInt j = 0; i + j + 2 <= p; ++j)
        out.Put(u[i] * Grad(v[j]) - v[j] * Grad(u[i]));
    const HField W = Whitney(l0, l1);
    for (UInt j = 0; j + 1 < p; ++j)
      out.Put(v[j] * W);
  }

  const UInt J = interiorOrder[0];
  if (J < 3)
    return;
  HiSeq<HScalar> Pv, Pw;
  ScaledIntLegendre(u, J + 1, lambda[0] + lambda[1], lambda[1] - lambda[0]);
  ScaledLegendre(Pv, J + 1, 1.0 - lambda[3], 2.0 * lambda[2] - (1.0 - lambda[3]));
  Legendre(Pw, J + 1, 2.0 * lambda[3] - 1.0);
  v.resize(J);
  w.resize(J);
  for (UInt j = 0; j < J; ++j) {
    // u carries lambda[0] lambda[1], v carries lambda[2] and w carries lambda[3], so a product u v
    // w vanishes on all four faces.
    v[j] = lambda[2] * Pv[j];
    w[j] = lambda[3] * Pw[j];
  }
  if (interiorGradients)
    for (UInt i = 0; i + 3 <= J; ++i)
      for (UInt j = 0; i + j + 3 <= J; ++j)
        for (UInt k = 0; i + j + k + 3 <= J; ++k)
          out.PutGradient(u[i] * v[j] * w[k]);
  for (UInt i = 0; i + 3 <= J; ++i)
    for (UInt j = 0; i + j + 3 <= J; ++j)
      for (UInt k = 0; i + j + k + 3 <= J; ++k) {
        const HScalar vw = v[j] * w[k], uw = u[i] * w[k], uv = u[i] * v[j];
        // With signs (+,-,+) here and (+,+,-) next, these two and the gradient (+,+,+) are
        // linearly independent, so together they span the three separate terms.
        out.Put(vw * Grad(u[i]) - uw * Grad(v[j]) + uv * Grad(w[k]));
        out.Put(vw * Grad(u[i]) + uw * Grad(v[j]) - uv * Grad(w[k]));
      }
  // W has no tangential part on the faces lambda[0] = 0 and lambda[1] = 0; the factors v and w
  // remove it on the other two.
  const HField W = Whitney(lambda[0], lambda[1]);
  for (UInt j = 0; j + 3 <= J; ++j)
    for (UInt k = 0; j + k + 3 <= J; ++k)
      out.Put((v[j] * w[k]) * W);
}

UInt FeHCurlHiWedge::FaceCount(UInt f) const {
  if (f < 2)
    return TriaFaceCount(faceOrder[f].first, faceGradients[f]);
  const UInt p = faceOrder[f].first;
  // Pairs p * p, plus p functions along each of the two directions. For p = 2 that is 4 + 4 = 8,
  // or 12 with gradients.
  return p == 0 ? 0 : p * p + 2 * p + (faceGradients[f] ? p * p : 0);
}

UInt FeHCurlHiWedge::InteriorCount() const {
  const UInt L = interiorOrder[0];
  if (L < 2)
    return 0;
  // In kernel order after the gradients: two functions per triple (i, j, k), one vertical function
  // per (i, j), one W function per (j, k). L = 2 gives 4 + 1 + 2 = 7, or 9 with gradients.
  return L * L * (L - 1) + L * (L - 1) / 2 + L * (L - 1) + (interiorGradients ? L * L * (L - 1) / 2 : 0);
}

void FeHCurlHiWedge::Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const {
  const ElemShape& s = FeHi::shape;
  HScalar c[3];
  for (UInt m = 0; m < 3; ++m)
    c[m] = HScalar::Coordinate(x[m], m);
  const HScalar tri[3] = {1.0 - c[0] - c[1], c[0], c[1]};
  const HScalar low = (1.0 - c[2]) * 0.5, high = (1.0 + c[2]) * 0.5;
  // Nodes v and v + 3 share one triangle coordinate and differ only in mu, so a vertical edge has
  // la and lb equal.
  const HScalar* lambda[6] = {&tri[0], &tri[1], &tri[2], &tri[0], &tri[1], &tri[2]};
  const HScalar* mu[6] = {&low, &low, &low, &high, &high, &high};

  HiSeq<HScalar> L;
  for (UInt k = 0; k < 9; ++k) {
    UInt a, b;
    EdgeEnds(elem, k, a, b);
    const HScalar &la = *lambda[a], &lb = *lambda[b], &ma = *mu[a];
    const UInt p = edgeOrder[k];
    if (k < 6) {
      // Both ends of a horizontal edge lie at the same height, so mu[a] serves for both and fades
      // the function out towards the opposite triangle.
      out.Put(ma * Whitney(la, lb));
      if (edgeGradients[k]) {
        ScaledIntLegendre(L, p + 1, la + lb, lb - la);
        for (UInt n = 0; n < p; ++n)
          out.PutGradient(ma * L[n]);
      }
    } else {
      out.Put(la * Grad(*mu[b]));
      if (edgeGradients[k]) {
        IntLegendre(L, p + 1, 2.0 * ma - 1.0);
        for (UInt n = 0; n < p; ++n)
          out.PutGradient((la + lb) * L[n]);
      }
    }
  }

  HiSeq<HScalar> u, P, v, w;
  for (UInt f = 0; f < 2; ++f) {
    const UInt p = faceOrder[f].first;
    if (p < 2)
      continue;
    UInt q[3];
    OrientedFace(elem, f, q);
    const HScalar &l0 = *lambda[q[0]], &l1 = *lambda[q[1]], &l2 = *lambda[q[2]], &muF = *mu[q[0]];
    ScaledIntLegendre(u, p + 1, l0 + l1, l1 - l0);
    // The unscaled family suffices here because the three triangle coordinates sum to 1 throughout
    // the wedge, unlike on a tetrahedron face.
    Legendre(P, p + 1, 2.0 * l2 - 1.0);
    v.resize(p);
    for (UInt j = 0; j < p; ++j)
      v[j] = l2 * P[j];
    if (faceGradients[f])
      for (UInt i = 0; i + 1 < p; ++i)
        for (UInt j = 0; i + j + 2 <= p; ++j)
          out.PutGradient(muF * u[i] * v[j]);
    for (UInt i = 0; i + 1 < p; ++i)
      for (UInt j = 0; i + j + 2 <= p; ++j)
        out.Put(muF * (u[i] * Grad(v[j]) - v[j] * Grad(u[i])));
    const HField W = Whitney(l0, l1);
    for (UInt j = 0; j + 1 < p; ++j)
      out.Put((muF * v[j]) * W);
  }

  for (UInt f = 2; f < 5; ++f) {
    const UInt p = faceOrder[f].first;
    if (p == 0)
      continue;
    UInt q[4];
    OrientedFace(elem, f, q);
    // q[1] and q[3] are the neighbours of q[0]; one shares its height and the other lies above or
    // below it. h becomes the horizontal neighbour and g the vertical one, whichever way the face
    // is turned.
    const bool firstHorizontal = s.nodeCoords[q[0]][2] == s.nodeCoords[q[1]][2];
    const UInt h = firstHorizontal ? q[1] : q[3], g = firstHorizontal ? q[3] : q[1];
    const HScalar &l0 = *lambda[q[0]], &lh = *lambda[h];
    ScaledIntLegendre(u, p + 1, l0 + lh, lh - l0);
    IntLegendre(w, p + 1, 2.0 * *mu[q[0]] - 1.0);
    if (faceGradients[f])
      for (UInt i = 0; i < p; ++i)
        for (UInt j = 0; j < p; ++j)
          out.PutGradient(u[i] * w[j]);
    for (UInt i = 0; i < p; ++i)
      for (UInt j = 0; j < p; ++j)
        out.Put(firstHorizontal ? u[i] * Grad(w[j]) - w[j] * Grad(u[i]) : w[j] * Grad(u[i]) - u[i] * Grad(w[j]));
    // w_j vanishes on both triangles, so this horizontal family leaves no tangential trace there.
    const HField Wh = Whitney(l0, lh);
    for (UInt j = 0; j < p; ++j)
      out.Put(w[j] * Wh);
    // Along the vertical direction: u_i grad mu(g) (the mirror image of the
    // horizontal family vanishes, lambda(g) being lambda(q0)).
    for (UInt i = 0; i < p; ++i)
      out.Put(u[i] * Grad(*mu[g]));
  }

  const UInt Lo = interiorOrder[0];
  if (Lo < 2)
    return;
  ScaledIntLegendre(u, Lo + 1, tri[0] + tri[1], tri[1] - tri[0]);
  Legendre(P, Lo + 1, 2.0 * tri[2] - 1.0);
  v.resize(Lo);
  for (UInt j = 0; j < Lo; ++j)
    v[j] = tri[2] * P[j];
  // w vanishes at both triangles and u v on the three quadrilateral faces, which keeps the
  // interior products off the whole boundary.
  IntLegendre(w, Lo + 1, 2.0 * low - 1.0);
  if (interiorGradients)
    for (UInt i = 0; i + 1 < Lo; ++i)
      for (UInt j = 0; i + j + 2 <= Lo; ++j)
        for (UInt k = 0; k < Lo; ++k)
          out.PutGradient(u[i] * v[j] * w[k]);
  for (UInt i = 0; i + 1 < Lo; ++i)
    for (UInt j = 0; i + j + 2 <= Lo; ++j)
      for (UInt k = 0; k < Lo; ++k) {
        const HScalar vw = v[j] * w[k], uw = u[i] * w[k];
        out.Put(u[i] * Grad(vw) - vw * Grad(u[i]));
        out.Put(v[j] * Grad(uw) - uw * Grad(v[j]));
      }
  for (UInt i = 0; i + 1 < Lo; ++i)
    for (UInt j = 0; i + j + 2 <= Lo; ++j)
      out.Put(-1.0 * ((u[i] * v[j]) * Grad(c[2])));
  // v supplies the missing factor for the side tri[2] = 0, and w the one for the two triangles.
  const HField WI = Whitney(tri[0], tri[1]);
  for (UInt j = 0; j + 1 < Lo; ++j)
    for (UInt k = 0; k < Lo; ++k)
      out.Put((v[j] * w[k]) * WI);
}

} // namespace Tessaron

/*
 * Builds tensor-product Lagrange elements of a chosen order on lines, quadrilaterals and
 * hexahedra. Setting the order fixes the function count and rebuilds a table that maps each
 * function to its one-dimensional indices. Evaluation, node coordinates and the monomial form all
 * rest on this table, so they agree on the numbering. Evaluation fills per-direction scratch
 * arrays held in the object and multiplies their entries, so one object serves one evaluation at a
 * time. Entity counts follow from order and shape, while permutations also need the element's edge
 * signs and face flags.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"

#include <cmath>
#include <limits>

#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/ReferenceShapeInside.hh"

namespace Tessaron {

namespace {
//! Orders whose node sets a new element computes at once.
constexpr UInt precomputedOrders = 10;

//! Node patterns per entity, one character per local direction: '0' and 'p'
//! are the end indices, 'a', 'b', 'c' run over 1 ... p - 1 with 'a' fastest.
struct NodePatterns {
  StdVector<const char*> vertices, edges, faces, interior;
};

// The sequence of the patterns is the function order. A quadrilateral lists "ab" as a face and a
// line lists "a" as an edge, so neither has interior patterns.
const NodePatterns& PatternsOf(UInt dim) {
  static const NodePatterns line{{"0", "p"}, {"a"}, {}, {}};
  static const NodePatterns quad{{"00", "p0", "pp", "0p"}, {"a0", "pa", "ap", "0a"}, {"ab"}, {}};
  static const NodePatterns hex{
      {"000", "p00", "pp0", "0p0", "00p", "p0p", "ppp", "0pp"},
      {"a00", "pa0", "ap0", "0a0", "a0p", "pap", "app", "0ap", "00a", "p0a", "ppa", "0pa"},
      {"a0b", "pab", "apb", "0ab", "ab0", "abp"},
      {"abc"}};
  return dim == 1 ? line : dim == 2 ? quad : hex;
}

//! Appends the nodes of one pattern, the running indices in lexicographic
//! order with 'a' fastest.
void AppendPattern(StdVector<std::array<UInt, 3>>& nodes, const char* pattern, UInt dim, UInt p) {
  UInt numRunning = 0;
  for (UInt d = 0; d < dim; ++d)
    if (pattern[d] >= 'a' && pattern[d] <= 'c')
      ++numRunning;
  // Needs p of at least 1, or the unsigned subtraction wraps; order 0 is handled before this
  // function is reached. At p = 1, m is 0 and a pattern with a running index adds no node.
  const UInt m = p - 1;
  UInt total = 1;
  for (UInt r = 0; r < numRunning; ++r)
    total *= m;
  for (UInt k = 0; k < total; ++k) {
    // total > 1 only with running indices, so m > 0 where it divides.
    UInt running[3] = {0, 0, 0};
    // k is split into base-m digits, each raised by 1 to skip the end index 0. With p = 4 and m =
    // 3, k = 4 has the digits 1 and 1, so a = 2 and b = 2.
    if (numRunning > 0)
      running[0] = k % m + 1, running[1] = (k / m) % m + 1, running[2] = k / m / m + 1;
    std::array<UInt, 3> node{0, 0, 0};
    for (UInt d = 0; d < dim; ++d)
      node[d] = pattern[d] == '0' ? 0 : pattern[d] == 'p' ? p : running[pattern[d] - 'a'];
    nodes.Push_back(node);
  }
}

void Identity(StdVector<UInt>& perm, UInt n) {
  perm.Resize(n);
  for (UInt k = 0; k < n; ++k)
    perm[k] = k;
}
} // namespace

FeH1LagrangeVar::FeH1LagrangeVar(FEType type, UInt initialOrder) {
  useCache = true;
  fullNodeSet = 1;
  FillLobattoPointCache(precomputedOrders);
  feType = type;
  auto entry = Elem::shapes.find(type);
  if (entry != Elem::shapes.end())
    shape = entry->second;
  // This comes last because SetIsoOrder reads shape.dim, which the lookup above supplies.
  if (initialOrder > 0)
    SetIsoOrder(initialOrder);
}

void FeH1LagrangeVar::SetIsoOrder(UInt p) {
  const UInt dim = shape.dim;
  UInt count = 1;
  for (UInt d = 0; d < dim; ++d) {
    // Tested before multiplying, since an unsigned product would wrap silently. The first
    // condition keeps p + 1 from wrapping to 0 and becoming a zero divisor.
    if (p >= std::numeric_limits<UInt>::max() || count > std::numeric_limits<UInt>::max() / (p + 1))
      RaiseError("SetIsoOrder: order " << p << " gives more than " << std::numeric_limits<UInt>::max()
                 << " functions on a " << dim << "-dimensional element");
    count *= p + 1;
  }
  order = p;
  numFncs = count;
  // Must follow the assignments above, as the table is built from order and reserved by numFncs.
  // At order 2 a quadrilateral gets 3 * 3 = 9 entries: (0,0), (2,0), (2,2), (0,2), then (1,0),
  // (2,1), (1,2), (0,1) and last (1,1).
  BuildNodeIndices();
}

void FeH1LagrangeVar::BuildNodeIndices() {
  nodeIndices.Clear();
  const UInt p = order;
  if (p == 0) {
    nodeIndices.Push_back({0, 0, 0});
    return;
  }
  nodeIndices.Reserve(numFncs);
  const NodePatterns& patterns = PatternsOf(shape.dim);
  for (const auto* list : {&patterns.vertices, &patterns.edges, &patterns.faces, &patterns.interior})
    for (UInt i = 0; i < list->GetSize(); ++i)
      AppendPattern(nodeIndices, (*list)[i], shape.dim, p);
}

void FeH1LagrangeVar::GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt) {
  const UInt p = order;
  // Order 0 has its single function in the interior; no entity below holds one.
  const UInt m = p == 0 ? 0 : p - 1;
  switch (type) {
  case ALL:
    out.Resize(numFncs, 1);
    break;
  case VERTEX:
    out.Resize(shape.numVertices, p == 0 ? 0 : 1);
    break;
  case EDGE:
    out.Resize(shape.numEdges, m);
    break;
  case FACE:
    out.Resize(shape.dim >= 2 ? shape.numFaces : 0, m * m);
    break;
  case INTERIOR:
    // Above order 0 only a shape with six faces has interior functions; the inner nodes of a
    // quadrilateral are counted under FACE instead.
    if (p == 0)
      out.Resize(1, 1);
    else if (shape.numFaces == 6)
      out.Resize(1, m * m * m);
    else
      out.Resize(0);
    break;
  default:
    out.Resize(0);
  }
}

void FeH1LagrangeVar::GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type,
                                          UInt entity) {
  const UInt p = order;
  const UInt m = p == 0 ? 0 : p - 1;
  const ElemExtendedInfo* ext = elem != nullptr ? elem->Extended() : nullptr;
  const UInt elemNum = elem != nullptr ? elem->elemNum : 0;
  switch (type) {
  case VERTEX:
    Identity(perm, p == 0 ? 0 : 1);
    break;
  case EDGE:
    // Edge data is required at every order, even where m is 0 and the permutation comes out empty.
    if (ext == nullptr || entity >= ext->edges.GetSize())
      RaiseError("GetNodalPermutation: element " << elemNum << " has no edge number for its edge "
                 << entity << "; the grid's edges must be mapped first");
    Identity(perm, m);
    // A negative edge number reverses the inner nodes: m = 3 gives 2, 1, 0.
    if (ext->edges[entity] < 0)
      for (UInt k = 0; k < m; ++k)
        perm[k] = m - 1 - k;
    break;
  case FACE: {
    if (ext == nullptr || ext->faces.GetSize() == 0 || m == 0) {
      perm.Resize(0);
      break;
    }
    if (entity >= ext->faceFlags.GetSize())
      RaiseError("GetNodalPermutation: element " << elemNum << " has no face flag for its face " << entity);
    // Bits 1 and 2 choose the running sense of k and j, and bit 4 decides which of them is the
    // fast index. Flag 7 gives the identity; with m = 2, flag 3 gives 0, 2, 1, 3 and flag 0 gives
    // 3, 1, 2, 0.
    const int flag = ext->faceFlags[entity];
    perm.Resize(m * m);
    for (UInt j = 0; j < m; ++j)
      for (UInt k = 0; k < m; ++k) {
        const UInt a = (flag & 2) ? j : m - 1 - j;
        const UInt b = (flag & 1) ? k : m - 1 - k;
        perm[j * m + k] = (flag & 4) ? b + m * a : a + m * b;
      }
    break;
  }
  case INTERIOR:
    if (p == 0)
      Identity(perm, 1);
    else if (ext != nullptr && ext->faces.GetSize() == 6)
      Identity(perm, m * m * m);
    else
      perm.Resize(0);
    break;
  default:
    perm.Resize(0);
  }
}

void FeH1LagrangeVar::CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem*, UInt) {
  out.Resize(numFncs);
  if (order == 0) {
    out.Init(1.0);
    return;
  }
  const UInt dim = shape.dim;
  for (UInt d = 0; d < dim; ++d)
    CalcLagrangeShFnc1D(values1D[d], coord[d], order);
  // Each one-dimensional polynomial is 1 at its own node and 0 at the others, so the product is 1
  // at node r and 0 at every other node.
  for (UInt r = 0; r < numFncs; ++r) {
    double v = 1.0;
    for (UInt d = 0; d < dim; ++d)
      v *= values1D[d][nodeIndices[r][d]];
    out[r] = v;
  }
}

void FeH1LagrangeVar::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem*, UInt) {
  const UInt dim = shape.dim;
  out.Resize(numFncs, dim);
  out.Init();
  if (order == 0)
    return;
  for (UInt d = 0; d < dim; ++d) {
    CalcLagrangeShFnc1D(values1D[d], coord[d], order);
    CalcLagrangeDerivShFnc1D(derivs1D[d], coord[d], order);
  }
  for (UInt r = 0; r < numFncs; ++r)
    for (UInt c = 0; c < dim; ++c) {
      // Only factor c depends on coordinate c, so it alone is replaced by its derivative.
      double v = 1.0;
      for (UInt d = 0; d < dim; ++d)
        v *= d == c ? derivs1D[d][nodeIndices[r][d]] : values1D[d][nodeIndices[r][d]];
      out[r][c] = v;
    }
}

void FeH1LagrangeVar::GetLocalDOFCoordinates(Matrix<double>& coords) {
  coords.Resize(numFncs, 3);
  coords.Init();
  // The single node of order 0 sits at the centre, which is the origin left by Init.
  if (order == 0)
    return;
  const StdVector<double>& x = LobattoPoints(order);
  for (UInt r = 0; r < numFncs; ++r)
    for (UInt d = 0; d < shape.dim; ++d)
      coords[r][d] = x[nodeIndices[r][d]];
}

void FeH1LagrangeVar::ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) {
  const UInt dim = shape.dim;
  // Unused directions keep the one exponent 0, so the loops below fill exactly (order + 1)^dim
  // rows. A quadrilateral of order 1 gets (0,0,0), (0,1,0), (1,0,0), (1,1,0).
  UInt n[3] = {1, 1, 1};
  for (UInt d = 0; d < dim; ++d)
    n[d] = order + 1;
  exponents.Resize(numFncs, 3);
  exponents.Init();
  UInt row = 0;
  for (UInt a = 0; a < n[0]; ++a)
    for (UInt b = 0; b < n[1]; ++b)
      for (UInt c = 0; c < n[2]; ++c, ++row) {
        exponents[row][0] = a;
        exponents[row][1] = b;
        exponents[row][2] = c;
      }
  Matrix<double> nodes;
  GetLocalDOFCoordinates(nodes);
  Matrix<double> V(numFncs, numFncs);
  for (UInt r = 0; r < numFncs; ++r)
    for (UInt k = 0; k < numFncs; ++k) {
      double v = 1.0;
      for (UInt d = 0; d < 3; ++d)
        if (exponents[k][d] > 0)
          v *= std::pow(nodes[r][d], static_cast<double>(exponents[k][d]));
      V[r][k] = v;
    }
  // V holds monomial k at node r. Function i must be 1 at node i and 0 at the others, so V times
  // the transposed coefficients is the identity, and the coefficients are the transposed inverse.
  V.InvertLapack();
  V.Transpose(coeffs);
}

bool FeH1LagrangeVar::operator==(const BaseFE& other) const {
  // The cast accepts any nodal element, so another nodal class of equal type and order compares
  // equal, while an element that is not nodal never does.
  const FeNodal* nodal = dynamic_cast<const FeNodal*>(&other);
  return nodal != nullptr && nodal->GetOrder() == order && other.GetFeType() == feType;
}

// ---------------------------------------------------------------------------
// Shape classes.

FeH1LagrangeLineVar::FeH1LagrangeLineVar() : FeH1LagrangeVar(ET_LINE2, 1) {}

bool FeH1LagrangeLineVar::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_LINE, c, tol);
}

// The flag stays set when the order is raised; GetNumIcModes is what drops to 0 above order 1.
FeH1LagrangeQuadVar::FeH1LagrangeQuadVar() : FeH1LagrangeVar(ET_QUAD4, 1) { hasIcModes = true; }

bool FeH1LagrangeQuadVar::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_QUAD, c, tol);
}

void FeH1LagrangeQuadVar::CalcIcModesShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  FeH1LagrangeQuad1::BilinearIcModes(out, c);
}

void FeH1LagrangeQuadVar::CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& c, const Elem*,
                                              UInt) {
  FeH1LagrangeQuad1::BilinearIcModeDerivs(out, c);
}

// The hexahedron has no functions until its order is set.
FeH1LagrangeHexVar::FeH1LagrangeHexVar() : FeH1LagrangeVar(ET_HEXA8, 0) { numFncs = 0; }

bool FeH1LagrangeHexVar::CoordIsInsideElem(const Vector<double>& c, double tol) {
  return IsInsideReferenceShape(ST_HEX, c, tol);
}

} // namespace Tessaron

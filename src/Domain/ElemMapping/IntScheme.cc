/*
 * Builds and caches integration points and weights for the element shapes. FindIntPoints looks a
 * rule up by method, order and shape; on a miss CalcIntPoints checks its size, calls the builder
 * for the shape, numbers the points and stores them. The builders read tabulated rules or combine
 * one-dimensional Gauss-Legendre and Gauss-Lobatto rules, collapsing a square or cube onto
 * triangles, tetrahedra and pyramids. Points and weights are parallel lists throughout. The
 * constructor fills the cache for orders 1 to 10, and the methods that store hold mutex_, since
 * CalcIntPoints takes no lock itself.
 */
#include "Domain/ElemMapping/IntScheme.hh"

#include <cmath>
#include <initializer_list>

#include "Domain/ElemMapping/IntRuleTables.hh"
#include "Utils/AvailableMemory.hh"

namespace Tessaron {

namespace {

//! Newton passes allowed for the Gauss-Lobatto nodes; the iteration from the
//! Chebyshev start values converges in a few passes.
constexpr UInt maxLobattoPasses = 100;

void AddPoint(StdVector<LocPoint>& p, StdVector<double>& w, std::initializer_list<double> coords,
              double weight) {
  LocPoint lp;
  lp.coords.Resize(static_cast<UInt>(coords.size()));
  UInt i = 0;
  for (double c : coords)
    lp.coords[i++] = c;
  p.Push_back(lp);
  w.Push_back(weight);
}

//! A tabulated rule: coordinates then weight per row, numbers unset.
void FromTable(const std::vector<std::vector<double>>& table, UInt dim, StdVector<LocPoint>& p,
               StdVector<double>& w) {
  p.Clear();
  w.Clear();
  for (const std::vector<double>& row : table) {
    LocPoint lp;
    lp.coords.Resize(dim);
    for (UInt d = 0; d < dim; ++d)
      lp.coords[d] = row[d];
    p.Push_back(lp);
    w.Push_back(row[dim]);
  }
}

std::string MethodName(IntScheme::IntegMethod method) {
  return IntegMethodEnum.ToString(method);
}

//! Collapsed (Duffy) triangle rule of order s.
void CollapsedTria(UInt s, StdVector<LocPoint>& p, StdVector<double>& w) {
  // The square is squeezed onto the triangle (0, 0), (1, 0), (0, 1). The factor (1 - eta) / 8 in
  // the weight is the Jacobian of that map and adds one degree in eta, hence the order s + 1
  // there. For s = 0 the only point is (0.25, 0.5) with weight 2 * 2 / 8 = 0.5, the triangle's
  // area.
  StdVector<double> xi, wxi, eta, weta;
  IntScheme::CalcGaussLegendre1D(s, xi, wxi);
  IntScheme::CalcGaussLegendre1D(s + 1, eta, weta);
  p.Clear();
  w.Clear();
  for (UInt j = 0; j < eta.GetSize(); ++j)
    for (UInt i = 0; i < xi.GetSize(); ++i)
      AddPoint(p, w, {(1.0 + xi[i]) * (1.0 - eta[j]) / 4.0, (1.0 + eta[j]) / 2.0},
               wxi[i] * weta[j] * (1.0 - eta[j]) / 8.0);
}

} // namespace

// The named critical section is one for the whole program, so constructors that run in parallel
// precompute one after another.
IntScheme::IntScheme() {
#pragma omp critical(IntSchemePrecompute)
  PrecomputeIntPoints(10);
}

// The count of stored points is also the number that the shape's next stored point gets.
UInt IntScheme::GetPointCounter(ShapeType shape) const {
  auto it = counters_.find(shape);
  return it == counters_.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------
// One-dimensional rules

void IntScheme::CalcGaussLegendre1D(UInt order, StdVector<double>& x, StdVector<double>& w) {
  // The smallest n with 2n - 1 >= order, enough for a Gauss rule to be exact to that degree: order
  // 4 gives trunc(3.0) = 3 and order 5 gives trunc(3.5) = 3. RuleFactors::Gauss counts the same as
  // order / 2 + 1 and must stay in step.
  const UInt n = static_cast<UInt>(std::trunc((order + 1.0) * 0.5 + 0.5));
  const UInt m = (n + 1) / 2;
  std::vector<double> halfX, halfW;
  for (const GaussHalfTable& table : GetGaussTables()) {
    if (table.numPoints == n) {
      halfX = table.nodes;
      halfW = table.weights;
      break;
    }
  }
  // Without a stored table for this n, Newton's method finds the m non-negative roots of the
  // Legendre polynomial, the largest first (i = 1). Writing them at m - i gives the ascending
  // order of the tables.
  if (halfX.empty()) {
    halfX.assign(m, 0.0);
    halfW.assign(m, 0.0);
    const double pi = 4.0 * std::atan(1.0);
    for (UInt i = 1; i <= m; ++i) {
      double x0 = (1.0 - (1.0 - 1.0 / n) / (8.0 * n * n)) * std::cos(pi * (4.0 * i - 1.0) / (4.0 * n + 2.0));
      double w0 = 0.0, x1 = x0, w1 = 0.0;
      for (UInt step = 0; step < 100; ++step) {
        double pPrev = 1.0, pCur = x0;
        for (UInt k = 2; k <= n; ++k) {
          // Both forms equal (k - 1) / k, the factor in the three-term recurrence of the Legendre
          // polynomials.
          const double c = k < 1024 ? 1.0 - 1.0 / k : (k - 1.0) / k;
          const double pNext = x0 * pCur + c * (x0 * pCur - pPrev);
          pPrev = pCur;
          pCur = pNext;
        }
        const double pN = n == 1 ? x0 : pCur;
        const double pN1 = n == 1 ? 1.0 : pPrev;
        // The derivative follows from the last two polynomials; the division needs x0 strictly
        // between -1 and 1, where all the roots lie.
        const double dp = n * (x0 * pN - pN1) / (x0 * x0 - 1.0);
        x1 = x0 - pN / dp;
        w1 = 2.0 / ((1.0 - x1 * x1) * dp * dp);
        if (step == 0)
          w0 = 2.0 / ((1.0 - x0 * x0) * dp * dp);
        const bool done = std::fabs(x0 - x1) <= 1e-10 && std::fabs(w0 - w1) <= 1e-10;
        x0 = x1;
        w0 = w1;
        if (done)
          break;
      }
      halfX[m - i] = x1;
      halfW[m - i] = w1;
    }
    if (n % 2 == 1)
      halfX[0] = 0.0; // the middle root of an odd rule is exactly 0
  }
  x.Resize(n);
  w.Resize(n);
  const UInt negatives = n / 2; // the zero node of an odd rule appears once
  // The half rule is mirrored: for n = 5 (m = 3, negatives = 2) the nodes 0, h1, h2 become -h2,
  // -h1, 0, h1, h2; for n = 4 the nodes h0, h1 become -h1, -h0, h0, h1.
  for (UInt k = 0; k < negatives; ++k) {
    x[k] = -halfX[m - 1 - k];
    w[k] = halfW[m - 1 - k];
  }
  for (UInt k = 0; k < m; ++k) {
    x[negatives + k] = halfX[k];
    w[negatives + k] = halfW[k];
  }
}

void IntScheme::CalcGaussLobatto1D(UInt order, StdVector<double>& x, StdVector<double>& w) {
  if (order == 0)
    RaiseError("Gauss-Lobatto points are defined for orders of at least 1, not for order 0");
  // Here the order is the number of points minus one, not the degree of exactness: both ends are
  // included and the rule is exact up to degree 2 * order - 1.
  const UInt N = order;
  const UInt n = N + 1;
  const double pi = 4.0 * std::atan(1.0);
  std::vector<double> nodes(n), old(n), pN(n), pN1(n);
  for (UInt i = 0; i < n; ++i)
    nodes[i] = std::cos(i * pi / N);
  double maxChange = 2.0;
  UInt pass = 0;
  while (maxChange > 1e-14) {
    if (pass++ == maxLobattoPasses)
      RaiseError("Gauss-Lobatto points of order " << order << " did not converge in "
                 << maxLobattoPasses << " Newton passes");
    old = nodes;
    maxChange = 0.0;
    for (UInt i = 0; i < n; ++i) {
      double pPrev = 1.0, pCur = old[i];
      // After the loop pCur and pPrev are the Legendre polynomials of degree N and N - 1 at
      // old[i]; for N = 1 the start values already are.
      for (UInt k = 1; k < N; ++k) {
        const double pNext = ((2.0 * k + 1.0) * old[i] * pCur - k * pPrev) / (k + 1.0);
        pPrev = pCur;
        pCur = pNext;
      }
      pN[i] = pCur;
      pN1[i] = pPrev;
      // Newton step for x * P_N - P_(N-1), whose derivative is n * P_N. At x = 1 and x = -1 the
      // numerator is 0, so the end points stay where they are.
      nodes[i] = old[i] - (old[i] * pCur - pPrev) / (n * pCur);
      const double change = std::fabs(nodes[i] - old[i]);
      // A not-a-number never compares greater: count it as no convergence.
      maxChange = std::isnan(change) ? 2.0 : std::max(maxChange, change);
    }
  }
  x.Resize(n);
  w.Resize(n);
  auto put = [&](UInt k, UInt i) {
    x[k] = nodes[i];
    w[k] = 2.0 / (N * (N + 1.0) * pN[i] * pN[i]);
  };
  // The two ends come first and the interior follows in ascending order, since nodes runs from 1
  // down to -1. Order 2 gives -1, 1, 0 with weights 1/3, 1/3, 4/3, so unlike the Gauss rule the
  // result is not sorted.
  put(0, N);
  put(1, 0);
  for (UInt k = 2; k < n; ++k)
    put(k, N + 1 - k);
}

// ---------------------------------------------------------------------------
// Rules per shape

void IntScheme::CalcLine(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                         StdVector<double>& w) {
  StdVector<double> x;
  if (method == GAUSS || method == GAUSS_ECO)
    CalcGaussLegendre1D(order.GetSingleOrder(), x, w);
  else if (method == LOBATTO)
    CalcGaussLobatto1D(order.GetSingleOrder(), x, w);
  else
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 1D line elements");
  p.Resize(x.GetSize());
  for (UInt i = 0; i < x.GetSize(); ++i)
    p[i] = LocPoint(Vector<double>(1, x[i]));
}

void IntScheme::CalcTria(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                         StdVector<double>& w) {
  if (method != GAUSS && method != GAUSS_ECO)
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 2D triangular elements");
  const UInt s = order.GetSingleOrder();
  // Order 0 has no table and takes the collapsed rule, like the orders above 6.
  if (s >= 1 && s <= 6)
    FromTable(GetTriaTable(s), 2, p, w);
  else
    CollapsedTria(s, p, w);
}

namespace {

void Product2D(const StdVector<double>& x, const StdVector<double>& wx, const StdVector<double>& y,
               const StdVector<double>& wy, StdVector<LocPoint>& p, StdVector<double>& w) {
  p.Clear();
  w.Clear();
  // The last direction runs fastest: point (i, j) has index i * y.GetSize() + j. Product3D follows
  // the same pattern.
  for (UInt i = 0; i < x.GetSize(); ++i)
    for (UInt j = 0; j < y.GetSize(); ++j)
      AddPoint(p, w, {x[i], y[j]}, wx[i] * wy[j]);
}

void Product3D(const StdVector<double>* x, const StdVector<double>* wx, StdVector<LocPoint>& p,
               StdVector<double>& w) {
  p.Clear();
  w.Clear();
  for (UInt i = 0; i < x[0].GetSize(); ++i)
    for (UInt j = 0; j < x[1].GetSize(); ++j)
      for (UInt k = 0; k < x[2].GetSize(); ++k)
        AddPoint(p, w, {x[0][i], x[1][j], x[2][k]}, wx[0][i] * wx[1][j] * wx[2][k]);
}

//! Per-direction orders of a GAUSS product: an isotropic order uses its first.
UInt DirOrder(const IntegOrder& order, UInt dir) {
  return order.IsIsotropic() ? order.GetOrder(0) : order.GetOrder(dir);
}

} // namespace

void IntScheme::CalcQuad(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                         StdVector<double>& w) {
  StdVector<double> x[2], wx[2];
  const UInt s = order.GetSingleOrder();
  if (method == GAUSS) {
    // Only GAUSS follows a separate order per direction; the other two methods use the single
    // order s for both.
    for (UInt d = 0; d < 2; ++d)
      CalcGaussLegendre1D(DirOrder(order, d), x[d], wx[d]);
  } else if (method == GAUSS_ECO) {
    if (s == 0 || s > 15)
      RaiseError("Integration points of method " << MethodName(method)
                 << " only defined up to order 15 for quad elements");
    FromTable(GetQuadEcoTable(s), 2, p, w);
    return;
  } else if (method == LOBATTO) {
    for (UInt d = 0; d < 2; ++d)
      CalcGaussLobatto1D(s, x[d], wx[d]);
  } else {
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 2D quad elements");
  }
  Product2D(x[0], wx[0], x[1], wx[1], p, w);
}

void IntScheme::CalcTet(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                        StdVector<double>& w) {
  if (method != GAUSS && method != GAUSS_ECO)
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 3D tet elements");
  const UInt s = order.GetSingleOrder();
  if (s >= 1 && s <= 6) {
    FromTable(GetTetTable(s), 3, p, w);
    return;
  }
  // The collapse adds one degree in eta and two in zeta: the rules of orders
  // s + 1 and s + 2 there keep every polynomial of total degree s exact.
  StdVector<double> xi, wxi, eta, weta, zeta, wzeta;
  CalcGaussLegendre1D(s, xi, wxi);
  CalcGaussLegendre1D(s + 1, eta, weta);
  CalcGaussLegendre1D(s + 2, zeta, wzeta);
  p.Clear();
  w.Clear();
  // The cube is squeezed onto the unit tetrahedron, and (1 - e) * (1 - z)^2 / 64 is the Jacobian
  // of that map. For s = 0 there is one point each in xi and eta and two in zeta, and the weights
  // add up to 1/6, the tetrahedron's volume.
  for (UInt k = 0; k < zeta.GetSize(); ++k) {
    const double z = zeta[k];
    for (UInt j = 0; j < eta.GetSize(); ++j) {
      const double e = eta[j];
      for (UInt i = 0; i < xi.GetSize(); ++i)
        AddPoint(p, w,
                 {(1.0 + xi[i]) * (1.0 - e) * (1.0 - z) / 8.0, (1.0 + e) * (1.0 - z) / 4.0,
                  (1.0 + z) / 2.0},
                 wxi[i] * weta[j] * wzeta[k] * (1.0 - e) * (1.0 - z) * (1.0 - z) / 64.0);
    }
  }
}

void IntScheme::CalcHex(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                        StdVector<double>& w) {
  StdVector<double> x[3], wx[3];
  const UInt s = order.GetSingleOrder();
  if (method == GAUSS_ECO) {
    if (s == 0 || s > 11)
      RaiseError("Integration points of method " << MethodName(method)
                 << " only defined up to order 11 for 3D hex elements");
    // Orders 2 and 3 go on to the Gauss product instead of a table; an isotropic order then has 2
    // points per direction, 8 in all. FactorsOf repeats this exception.
    if (s != 2 && s != 3) {
      FromTable(GetHexEcoTable(s), 3, p, w);
      return;
    }
  }
  if (method == GAUSS || method == GAUSS_ECO) {
    for (UInt d = 0; d < 3; ++d)
      CalcGaussLegendre1D(DirOrder(order, d), x[d], wx[d]);
  } else if (method == LOBATTO) {
    for (UInt d = 0; d < 3; ++d)
      CalcGaussLobatto1D(s, x[d], wx[d]);
  } else {
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 3D hex elements");
  }
  Product3D(x, wx, p, w);
}

void IntScheme::CalcPyra(const IntegOrder& order, StdVector<LocPoint>& p, StdVector<double>& w) {
  // The collapse's Jacobian (1 - z)^2 / 2 adds two degrees in zeta: its rule
  // of order s + 2 keeps every polynomial of total degree s exact.
  const UInt s = order.GetSingleOrder();
  // The square layer [-1, 1] x [-1, 1] at z = 0 shrinks to a point at z = 1. Order 2 takes 2 x 2
  // points in each of 3 layers, 12 in all. The method is not a parameter, so it makes no
  // difference for this shape.
  StdVector<double> x, wx, zeta, wzeta;
  CalcGaussLegendre1D(s, x, wx);
  CalcGaussLegendre1D(s + 2, zeta, wzeta);
  p.Clear();
  w.Clear();
  int number = 0;
  for (UInt k = 0; k < zeta.GetSize(); ++k) {
    const double z = (1.0 + zeta[k]) / 2.0;
    for (UInt j = 0; j < x.GetSize(); ++j)
      for (UInt i = 0; i < x.GetSize(); ++i) {
        AddPoint(p, w, {(1.0 - z) * x[i], (1.0 - z) * x[j], z},
                 wx[i] * wx[j] * wzeta[k] * (1.0 - z) * (1.0 - z) / 2.0);
        // This number lasts only when the rule is not stored; storing replaces it by one from the
        // shape's counter.
        p[p.GetSize() - 1].number = number++;
      }
  }
}

void IntScheme::CalcWedge(IntegMethod method, const IntegOrder& order, StdVector<LocPoint>& p,
                          StdVector<double>& w) {
  if (method != GAUSS && method != GAUSS_ECO)
    RaiseError("Integration points of method " << MethodName(method)
               << " not defined for 3D wedge elements");
  const UInt s = order.GetSingleOrder();
  StdVector<LocPoint> tri;
  StdVector<double> wTri, z, wz;
  CalcGaussLegendre1D(s, z, wz);
  // The same choice between table and collapsed rule as in CalcTria. The triangle is then repeated
  // in each layer, so point t of layer k has index k * tri.GetSize() + t.
  if (s >= 1 && s <= 6) {
    FromTable(GetTriaTable(s), 2, tri, wTri);
  } else {
    CollapsedTria(s, tri, wTri);
  }
  p.Clear();
  w.Clear();
  for (UInt k = 0; k < z.GetSize(); ++k)
    for (UInt t = 0; t < tri.GetSize(); ++t)
      AddPoint(p, w, {tri[t].coords[0], tri[t].coords[1], z[k]}, wTri[t] * wz[k]);
}

// ---------------------------------------------------------------------------
// Size of a rule before it is built

namespace {

//! The one-dimensional factors of a computed rule: their product is its
//! number of points. Tabulated rules, and rules the builders refuse, have
//! none.
struct RuleFactors {
  // Wide integers keep a huge order from wrapping before the limits are checked. Directions that
  // are not used stay 1 and do not change the product.
  unsigned long long points[3] = {1, 1, 1};
  UInt count = 0;
  void Gauss(unsigned long long order) { points[count++] = order / 2 + 1; }
  void Lobatto(unsigned long long order) { points[count++] = order + 1; }
  //! A collapsed rule: one Gauss factor per direction, of the order raised
  //! by that direction's offset.
  void Collapsed(unsigned long long order, std::initializer_list<unsigned> offsets) {
    // Order 7 on a triangle gives 7 / 2 + 1 = 4 and 8 / 2 + 1 = 5 points, 20 in all.
    for (const unsigned offset : offsets)
      Gauss(order + offset);
  }
};

RuleFactors FactorsOf(ShapeType shape, IntScheme::IntegMethod method, const IntegOrder& order) {
  const unsigned long long s = order.GetSingleOrder();
  const bool gauss = method == IntScheme::GAUSS || method == IntScheme::GAUSS_ECO;
  const bool tabulated = s >= 1 && s <= 6;
  RuleFactors f;
  // The cases must follow the branches and offsets of the builders, or the size check judges a
  // different rule from the one built. A method that a builder refuses gets no factors here, so
  // the builder's own message is raised.
  switch (shape) {
  case ST_LINE:
    if (gauss)
      f.Gauss(s);
    else if (method == IntScheme::LOBATTO)
      f.Lobatto(s);
    break;
  case ST_TRIA:
    if (gauss && !tabulated)
      f.Collapsed(s, {0, 1});
    break;
  case ST_QUAD:
  case ST_HEX: {
    const UInt dirs = shape == ST_QUAD ? 2 : 3;
    const bool ecoProduct = shape == ST_HEX && (s == 2 || s == 3);
    if (method == IntScheme::GAUSS || (method == IntScheme::GAUSS_ECO && ecoProduct))
      for (UInt d = 0; d < dirs; ++d)
        f.Gauss(DirOrder(order, d));
    else if (method == IntScheme::LOBATTO)
      for (UInt d = 0; d < dirs; ++d)
        f.Lobatto(s);
    break;
  }
  case ST_TET:
    if (gauss && !tabulated)
      f.Collapsed(s, {0, 1, 2});
    break;
  case ST_PYRA:
    f.Collapsed(s, {0, 0, 2});
    break;
  case ST_WEDGE:
    // Up to order 6 the rule counts as tabulated because its triangle is, although the line
    // factor, at most 4 points, is computed.
    if (gauss && !tabulated)
      f.Collapsed(s, {0, 0, 1});
    break;
  default: break;
  }
  return f;
}

} // namespace

void IntScheme::CheckRuleSize(ShapeType shape, IntegMethod method, const IntegOrder& order) {
  const auto needs = [&] {
    return "Integration order " + order.ToString() + " with method " + MethodName(method) +
           " needs ";
  };
  const RuleFactors f = FactorsOf(shape, method, order);
  unsigned long long total = 1;
  for (UInt d = 0; d < f.count; ++d) {
    if (f.points[d] > MAX_POINTS_PER_DIRECTION)
      RaiseError(needs() << f.points[d] << " points along one direction of a "
                         << ShapeTypeEnum.ToString(shape) << " element, more than the "
                         << MAX_POINTS_PER_DIRECTION << " allowed");
    total *= f.points[d]; // at most 1024^3: no overflow
  }
  if (total > MAX_POINTS_PER_ELEMENT)
    RaiseError(needs() << total << " points per " << ShapeTypeEnum.ToString(shape)
                       << " element, more than the " << MAX_POINTS_PER_ELEMENT << " allowed");
  // The rule is held three times while it is built, cached and copied out:
  // each point with its coordinates, their allocation and its weight.
  const unsigned long long bytes =
      3 * total * (sizeof(LocPoint) + 3 * sizeof(double) + 32 + sizeof(double));
  // Rules estimated at up to 64 MiB are accepted without asking how much memory is available; only
  // larger ones depend on that query.
  constexpr unsigned long long ALWAYS_BUILT_BYTES = 64ull << 20;
  if (bytes <= ALWAYS_BUILT_BYTES)
    return;
  const unsigned long long available = AvailableMemoryBytes();
  if (bytes > available)
    RaiseError(needs() << total << " points per " << ShapeTypeEnum.ToString(shape)
                       << " element (about " << bytes << " bytes), more than the "
                       << available << " bytes of memory available to this program");
}

// ---------------------------------------------------------------------------
// Storing and lookup

void IntScheme::CalcIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order,
                              StdVector<LocPoint>& points, StdVector<double>& weights, bool store) {
  // Checked first, so an oversized order is refused before any list is allocated.
  CheckRuleSize(shape, method, order);
  StdVector<LocPoint> p;
  StdVector<double> w;
  switch (shape) {
  case ST_LINE: CalcLine(method, order, p, w); break;
  case ST_TRIA: CalcTria(method, order, p, w); break;
  case ST_QUAD: CalcQuad(method, order, p, w); break;
  case ST_TET: CalcTet(method, order, p, w); break;
  case ST_HEX: CalcHex(method, order, p, w); break;
  case ST_PYRA: CalcPyra(order, p, w); break;
  case ST_WEDGE: CalcWedge(method, order, p, w); break;
  default: RaiseError("Shape type " << ShapeTypeEnum.ToString(shape) << "not known");
  }
  // This point is reached only when the builder succeeded, so a refused rule leaves no entry. A
  // caller that stores must hold mutex_, because the maps and counters change here.
  if (store) {
    PointsPerShape& cachedPoints = points_[method][order];
    WeightsPerShape& cachedWeights = weights_[method][order];
    auto hit = cachedPoints.find(shape);
    if (hit != cachedPoints.end()) {
      // A stored rule is never replaced: references to it stay valid and its
      // point numbers keep their meaning.
      points = hit->second;
      weights = cachedWeights[shape];
      return;
    }
    // Numbers run on across all methods and orders of a shape: the first line rules of
    // PrecomputeIntPoints have 1, 2 and 2 points and get 0, then 1 and 2, then 3 and 4. They are
    // set before the copy, so cache and caller see the same ones.
    UInt& counter = counters_[shape];
    for (UInt i = 0; i < p.GetSize(); ++i)
      p[i].number = static_cast<int>(counter++);
    cachedPoints[shape] = p;
    cachedWeights[shape] = w;
  }
  points = p;
  weights = w;
}

void IntScheme::PrecomputeIntPoints(UInt maxOrder) {
  // Within a shape the sequence of methods fixes the point numbers, so changing it or maxOrder
  // renumbers the rules that come later.
  const std::pair<ShapeType, std::vector<IntegMethod>> plan[] = {
      {ST_LINE, {GAUSS, GAUSS_ECO, LOBATTO}}, {ST_TRIA, {GAUSS, GAUSS_ECO}},
      {ST_QUAD, {GAUSS, GAUSS_ECO, LOBATTO}}, {ST_TET, {GAUSS, GAUSS_ECO}},
      {ST_HEX, {GAUSS, GAUSS_ECO, LOBATTO}},  {ST_PYRA, {GAUSS, GAUSS_ECO}},
      {ST_WEDGE, {GAUSS, GAUSS_ECO}}};
  // The lock spans all the builds, and CalcIntPoints must not take it again, since a std::mutex is
  // not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  StdVector<LocPoint> p;
  StdVector<double> w;
  // Orders start at 1 because the Lobatto rules and the economical quad and hex rules refuse 0. A
  // maxOrder above 11 would end in the error of the economical hex rules.
  for (const auto& entry : plan)
    for (IntegMethod method : entry.second)
      for (UInt s = 1; s <= maxOrder; ++s)
        CalcIntPoints(entry.first, method, IntegOrder(s), p, w, true);
}

std::pair<const StdVector<LocPoint>&, const StdVector<double>&>
IntScheme::FindIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lookup uses find() at each level, as operator[] would leave empty entries behind if the
  // build below then failed.
  auto m = points_.find(method);
  if (m != points_.end()) {
    auto o = m->second.find(order);
    if (o != m->second.end()) {
      auto s = o->second.find(shape);
      if (s != o->second.end())
        return {s->second, weights_[method][order][shape]};
    }
  }
  StdVector<LocPoint> p;
  StdVector<double> w;
  CalcIntPoints(shape, method, order, p, w, true);
  return {points_[method][order][shape], weights_[method][order][shape]};
}

void IntScheme::GetIntPoints(ShapeType shape, IntegMethod method, const IntegOrder& order,
                             StdVector<LocPoint>& points, StdVector<double>& weights) {
  // The copies are made after the lock is released, which works because a stored rule no longer
  // changes.
  auto rule = FindIntPoints(shape, method, order);
  points = rule.first;
  weights = rule.second;
}

void IntScheme::GetIntPointsByNumber(std::map<int, LocPoint>& points, ShapeType shape,
                                     IntegMethod method, const IntegOrder& order) const {
  // Only rules already stored can be read here: one that was never requested is an error and is
  // not computed. No lock is taken.
  auto m = points_.find(method);
  if (m == points_.end())
    RaiseError("No integration points defined for  '" << MethodName(method) << "' integration!");
  auto o = m->second.find(order);
  if (o == m->second.end())
    RaiseError("No integration points defined for  order '" << order.ToString() << "' !");
  auto s = o->second.find(shape);
  if (s == o->second.end())
    RaiseError("No integration points defined for element of type '"
               << ShapeTypeEnum.ToString(shape) << "' and order " << order.ToString() << "!");
  // Cleared after the last check, so an error leaves the caller's map alone. The keys are the
  // shape-wide numbers: the order 2 Gauss rule of a line has 1 and 2, not 0 and 1.
  points.clear();
  for (const LocPoint& lp : s->second)
    points[lp.number] = lp;
}

} // namespace Tessaron

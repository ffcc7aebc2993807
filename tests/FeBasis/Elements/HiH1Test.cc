#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "FeBasis/Elements/Poly/Legendre.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"
#include "HiTestSupport.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

class HiH1 : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

struct ShapeCase {
  const char* name;
  ShapeType shape;
  FEType type;
  std::function<FeH1Hi*()> make;
};

const std::vector<ShapeCase>& Shapes() {
  static const std::vector<ShapeCase> shapes = {
      {"line", ST_LINE, ET_LINE2, [] { return new FeH1HiLine; }},
      {"tria", ST_TRIA, ET_TRIA3, [] { return new FeH1HiTria; }},
      {"quad", ST_QUAD, ET_QUAD4, [] { return new FeH1HiQuad; }},
      {"tet", ST_TET, ET_TET4, [] { return new FeH1HiTet; }},
      {"wedge", ST_WEDGE, ET_WEDGE6, [] { return new FeH1HiWedge; }},
      {"hex", ST_HEX, ET_HEXA8, [] { return new FeH1HiHex; }},
  };
  return shapes;
}

//! Global node numbers that give every edge and face some orientation.
std::vector<UInt> ScrambledNodes(UInt n) {
  static const UInt order[] = {5, 2, 8, 1, 7, 3, 6, 4};
  std::vector<UInt> v;
  for (UInt i = 0; i < 8 && v.size() < n; ++i)
    if (order[i] <= n)
      v.push_back(order[i]);
  return v;
}

//! The polynomial forms of all functions, as the degree builder sees them.
template <class Shape, UInt D>
std::string PolynomialForms(const Shape& fe, const Elem* elem) {
  Polynomial<D> x[D];
  for (UInt m = 0; m < D; ++m)
    x[m] = Polynomial<D>::Monomial(1.0, m, 1);
  StdVector<Polynomial<D>> polys;
  fe.CalcShFncT(x, elem, polys);
  return PolysJson(polys);
}

std::string PolynomialForms(FeH1Hi& fe, const Elem* elem) {
  if (auto* e = dynamic_cast<FeH1HiLine*>(&fe)) return PolynomialForms<FeH1HiLine, 1>(*e, elem);
  if (auto* e = dynamic_cast<FeH1HiTria*>(&fe)) return PolynomialForms<FeH1HiTria, 2>(*e, elem);
  if (auto* e = dynamic_cast<FeH1HiQuad*>(&fe)) return PolynomialForms<FeH1HiQuad, 2>(*e, elem);
  if (auto* e = dynamic_cast<FeH1HiTet*>(&fe)) return PolynomialForms<FeH1HiTet, 3>(*e, elem);
  if (auto* e = dynamic_cast<FeH1HiWedge*>(&fe)) return PolynomialForms<FeH1HiWedge, 3>(*e, elem);
  return PolynomialForms<FeH1HiHex, 3>(dynamic_cast<FeH1HiHex&>(fe), elem);
}

} // namespace

TEST_F(HiH1, SpanEqualsLagrangeAndDegreesEqualSympy) {
  std::ostringstream out;
  out << "{\"cases\": [";
  bool first = true;
  for (const ShapeCase& sc : Shapes())
    for (UInt p = 1; p <= 6; ++p) {
      std::unique_ptr<FeH1Hi> fe(sc.make());
      const UInt nv = Elem::shapes.at(sc.type).numVertices;
      auto h = MakeHiElem(sc.type, ScrambledNodes(nv));
      fe->SetIsoOrder(p);
      const UInt n = fe->GetNumFncs();
      const auto pts = RefPoints(sc.shape, n + 15, 100 * p + sc.shape);
      Matrix<double> values(static_cast<UInt>(pts.size()), n);
      std::string ptsJson = "[";
      for (UInt i = 0; i < pts.size(); ++i) {
        Vector<double> v;
        fe->CalcShFnc(v, pts[i], h.get());
        ASSERT_EQ(v.GetSize(), n);
        for (UInt j = 0; j < n; ++j)
          values[i][j] = v[j];
        ptsJson += (i ? ", " : "") + Json(pts[i]);
      }
      Matrix<UInt> deg;
      fe->CalcShFncDegrees(deg, h.get());
      ASSERT_EQ(deg.GetNumRows(), n);
      out << (first ? "" : ",\n") << "{\"shape\": \"" << sc.name << "\", \"p\": " << p << ", \"count\": " << n
          << ", \"points\": " << ptsJson << "], \"values\": " << JsonMatrix(values)
          << ", \"degrees\": " << JsonMatrix(deg);
      if (p <= 3)
        out << ", \"polys\": " << PolynomialForms(*fe, h.get());
      out << "}";
      first = false;
    }
  out << "]}\n";
  EXPECT_EQ(RunHiCheck("check_hier_span.py", "h1", out.str()), "");
}

TEST_F(HiH1, DerivativesEqualCentralDifferences) {
  const double h = 1e-6;
  for (const ShapeCase& sc : Shapes())
    for (UInt p = 1; p <= 6; ++p) {
      std::unique_ptr<FeH1Hi> fe(sc.make());
      const UInt dim = Elem::shapes.at(sc.type).dim;
      auto el = MakeHiElem(sc.type, ScrambledNodes(Elem::shapes.at(sc.type).numVertices));
      fe->SetIsoOrder(p);
      for (const Vector<double>& x : RefPoints(sc.shape, 3, p)) {
        Matrix<double> d;
        fe->CalcLocDerivShFnc(d, x, el.get());
        ASSERT_EQ(d.GetNumRows(), fe->GetNumFncs());
        ASSERT_EQ(d.GetNumCols(), dim);
        for (UInt m = 0; m < dim; ++m) {
          Vector<double> xp(x), xm(x), vp, vm;
          xp[m] += h;
          xm[m] -= h;
          fe->CalcShFnc(vp, xp, el.get());
          fe->CalcShFnc(vm, xm, el.get());
          for (UInt i = 0; i < d.GetNumRows(); ++i)
            ASSERT_NEAR(d[i][m], (vp[i] - vm[i]) / (2 * h), 1e-6) << sc.name << " p " << p << " fn " << i;
        }
      }
    }
}

TEST_F(HiH1, CountsPerEntity) {
  struct Case {
    const char* name;
    std::function<FeH1Hi*()> setup;
    UInt total;
    std::string edges, faces, interior;
  };
  auto make = [](FeH1Hi* fe, UInt p) { fe->SetIsoOrder(p); return fe; };
  const std::vector<Case> cases = {
      {"line p1", [&] { return make(new FeH1HiLine, 1); }, 2, "0", "", "0"},
      {"tria p1", [&] { return make(new FeH1HiTria, 1); }, 3, "0 0 0", "0", "0"},
      {"hex p1", [&] { return make(new FeH1HiHex, 1); }, 8, "0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0", "0"},
      {"tet p4", [&] { return make(new FeH1HiTet, 4); }, 35, "3 3 3 3 3 3", "3 3 3 3", "1"},
      {"tet p3", [&] { return make(new FeH1HiTet, 3); }, 20, "2 2 2 2 2 2", "1 1 1 1", "0"},
      {"wedge p3", [&] { return make(new FeH1HiWedge, 3); }, 40, "2 2 2 2 2 2 2 2 2", "1 1 4 4 4", "2"},
      {"wedge p4", [&] { return make(new FeH1HiWedge, 4); }, 75, "3 3 3 3 3 3 3 3 3", "3 3 9 9 9", "9"},
      {"hex p2, face (2, 4)",
       [&] {
         auto* fe = make(new FeH1HiHex, 2);
         fe->SetFaceOrder(3, {2, 4});
         return fe;
       },
       29, "1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 3 1 1", "1"},
      {"wedge tria face 1, quad face (3, 3)",
       [&] {
         auto* fe = make(new FeH1HiWedge, 2);
         fe->SetFaceOrder(0, {1, 1});
         fe->SetFaceOrder(2, {3, 3});
         return fe;
       },
       21, "1 1 1 1 1 1 1 1 1", "0 0 4 1 1", "0"},
      {"quad pair (1, 5)",
       [&] {
         auto* fe = make(new FeH1HiQuad, 1);
         fe->SetFaceOrder(0, {1, 5});
         return fe;
       },
       4, "0 0 0 0", "0", "0"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FeH1Hi> fe(c.setup());
    EXPECT_EQ(fe->GetNumFncs(), c.total) << c.name;
    StdVector<UInt> v;
    fe->GetNumFncsPerEntity(v, BaseFE::EDGE);
    EXPECT_EQ(v.ToString(), c.edges) << c.name;
    fe->GetNumFncsPerEntity(v, BaseFE::FACE);
    EXPECT_EQ(v.ToString(), c.faces) << c.name;
    fe->GetNumFncsPerEntity(v, BaseFE::INTERIOR);
    EXPECT_EQ(v.ToString(), c.interior) << c.name;
    EXPECT_EQ(fe->GetNumFncsOfType(BaseFE::VERTEX), fe->GetShape().numVertices) << c.name;
    // The kernels produce exactly these counts.
    auto el = MakeHiElem(fe->GetFeType());
    Vector<double> vals;
    fe->CalcShFnc(vals, RefPoints(Elem::GetShapeType(fe->GetFeType()), 1, 1)[0], el.get());
    EXPECT_EQ(vals.GetSize(), c.total) << c.name;
  }
}

TEST_F(HiH1, HandValuesAndOrientation) {
  // Line of order 3 at 0.5: N1, N2, L2, L3; L3 changes sign with the edge.
  FeH1HiLine line;
  line.SetIsoOrder(3);
  for (int sign : {1, -1}) {
    auto el = MakeHiElem(ET_LINE2, sign > 0 ? std::vector<UInt>{1, 2} : std::vector<UInt>{2, 1});
    Vector<double> v;
    line.CalcShFnc(v, Pt({0.5}), el.get());
    ASSERT_EQ(v.GetSize(), 4u);
    EXPECT_DOUBLE_EQ(v[0], 0.25);
    EXPECT_DOUBLE_EQ(v[1], 0.75);
    EXPECT_DOUBLE_EQ(v[2], -0.375);
    EXPECT_DOUBLE_EQ(v[3], -0.1875 * sign);
  }
  Matrix<UInt> deg;
  auto el = MakeHiElem(ET_LINE2);
  line.CalcShFncDegrees(deg, el.get());
  EXPECT_EQ(JsonMatrix(deg), "[[1], [1], [2], [3]]");

  // Quadrilateral interior: L_i(xi) L_j(eta) with nodes 10 20 30 40 and
  // L_i(xi) L_j(-eta) with 40 30 20 10.
  FeH1HiQuad quad;
  quad.SetIsoOrder(3);
  const double xi = 0.3, eta = -0.6;
  auto L = [](UInt n, double x) { Vector<double> r; IntLegendre(r, n, x); return r; };
  for (bool reversed : {false, true}) {
    auto q = MakeHiElem(ET_QUAD4, reversed ? std::vector<UInt>{40, 30, 20, 10} : std::vector<UInt>{10, 20, 30, 40});
    EXPECT_EQ(q.ext->edges[2] > 0, reversed) << "edge (4, 3)";
    Vector<double> v;
    quad.CalcShFnc(v, Pt({xi, eta}), q.get());
    ASSERT_EQ(v.GetSize(), 16u);
    const Vector<double> a = L(3, xi), b = L(3, reversed ? -eta : eta);
    for (UInt i = 0; i < 2; ++i)
      for (UInt j = 0; j < 2; ++j)
        EXPECT_NEAR(v[12 + 2 * i + j], a[i] * b[j], 1e-15) << reversed << i << j;
  }

  // Triangle of order 3 at its centroid: the face function -2 l1 l2 l3.
  FeH1HiTria tria;
  tria.SetIsoOrder(3);
  auto t = MakeHiElem(ET_TRIA3, {3, 1, 2});
  Vector<double> v;
  tria.CalcShFnc(v, Pt({1.0 / 3, 1.0 / 3}), t.get());
  ASSERT_EQ(v.GetSize(), 10u);
  EXPECT_NEAR(v[9], -2.0 / 27, 1e-15);
  // Tetrahedron of order 4: the interior function -2 l1 l2 l3 l4.
  FeH1HiTet tet;
  tet.SetIsoOrder(4);
  auto te = MakeHiElem(ET_TET4, {4, 2, 3, 1});
  tet.CalcShFnc(v, Pt({0.1, 0.2, 0.3}), te.get());
  EXPECT_NEAR(v[34], -2 * 0.4 * 0.1 * 0.2 * 0.3, 1e-15);
  // Hexahedron interior orders (2, 3, 4): (i, j, k) = (2,2,2), (2,2,3), ...
  FeH1HiHex hex;
  auto hx = MakeHiElem(ET_HEXA8);
  hex.SetAnisoOrder(StdVector<UInt>({2, 3, 4}), hx.get());
  const Vector<double> x = Pt({0.2, -0.3, 0.7});
  hex.CalcShFnc(v, x, hx.get());
  const UInt n = v.GetSize();
  EXPECT_NEAR(v[n - 6], L(2, 0.2)[0] * L(3, -0.3)[0] * L(4, 0.7)[0], 1e-15);
  EXPECT_NEAR(v[n - 5], L(2, 0.2)[0] * L(3, -0.3)[0] * L(4, 0.7)[1], 1e-15);
  EXPECT_NEAR(v[n - 3], L(2, 0.2)[0] * L(3, -0.3)[1] * L(4, 0.7)[0], 1e-15);
}

TEST_F(HiH1, QueriesAndComparison) {
  FeH1HiHex a, b;
  a.SetIsoOrder(2);
  b.SetIsoOrder(2);
  EXPECT_TRUE(a == b);
  auto el = MakeHiElem(ET_HEXA8);
  b.SetAnisoOrder(StdVector<UInt>({2, 2, 2}), el.get());
  EXPECT_FALSE(a == b); // isotropic against anisotropic
  FeH1HiHex c;
  c.SetAnisoOrder(StdVector<UInt>({2, 2, 2}), el.get());
  c.SetEdgeOrder(0, 3);
  c.SetEdgeOrder(0, 2); // maxOrder 3 now, the orders as in b
  EXPECT_TRUE(b == c);
  c.SetAnisoOrder(StdVector<UInt>({2, 2, 2, 2}), el.get()); // longer vector: unequal, nothing read past b's
  EXPECT_FALSE(c == b);
  EXPECT_FALSE(b == c);

  StdVector<UInt> perm(3, 9);
  FeH1HiTet t;
  t.SetIsoOrder(4);
  t.GetNodalPermutation(perm, nullptr, BaseFE::EDGE, 5);
  EXPECT_EQ(perm.ToString(), "0 1 2");
  t.GetNodalPermutation(perm, nullptr, BaseFE::VERTEX, 0);
  EXPECT_EQ(perm.ToString(), "0");
  t.GetNodalPermutation(perm, nullptr, BaseFE::NODE, 0);
  EXPECT_EQ(perm.ToString(), "0");
  StdVector<UInt> order;
  a.GetAnisoOrder(order);
  EXPECT_EQ(order.ToString(), "2 2 2");
  EXPECT_EQ(a.GetIsoOrder(), 2u);
  a.SetEdgeOrder(1, 4);
  EXPECT_EQ(a.GetIsoOrder(), 0u);
  EXPECT_EQ(a.GetSpaceName(), "H1");
  std::unique_ptr<FeH1Hi> copy(a.Clone());
  EXPECT_EQ(copy->GetNumFncs(), a.GetNumFncs());
  EXPECT_TRUE(dynamic_cast<FeH1HiHex*>(copy.get()) != nullptr);
}

namespace {
//! A wedge whose function count went stale without the changed flag.
class StaleWedge : public FeH1HiWedge {
public:
  void Corrupt(UInt n) {
    GetNumFncs();
    numFncs = n;
  }
};
} // namespace

TEST_F(HiH1, KernelsRefuseAStaleCount) {
  StaleWedge w;
  w.SetIsoOrder(2);
  w.Corrupt(19);
  auto el = MakeHiElem(ET_WEDGE6);
  Vector<double> v;
  try {
    w.CalcShFnc(v, Pt({0.2, 0.2, 0.1}), el.get());
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "Should have 19 unknowns but just got 18 functions");
  }
  w.Corrupt(17); // a short count would be overrun
  Matrix<double> d;
  EXPECT_THROW(w.CalcLocDerivShFnc(d, Pt({0.2, 0.2, 0.1}), el.get()), Exception);
  // Without the mesh element's edge and face data there is nothing to orient.
  FeH1HiTet t;
  t.SetIsoOrder(2);
  EXPECT_THROW(t.CalcShFnc(v, Pt({0.2, 0.2, 0.1}), nullptr), Exception);
}

TEST_F(HiH1, KeptValuesFollowOrientationOrdersAndPoint) {
  // GetShFnc keeps the values of numbered points; whatever it keeps, each
  // call must give what the kernel gives for that element, order and point.
  for (const ShapeCase& sc : Shapes()) {
    SCOPED_TRACE(sc.name);
    std::unique_ptr<FeH1Hi> fe(sc.make());
    const UInt n = Elem::shapes.at(sc.type).numVertices;
    std::vector<UInt> natural(n);
    for (UInt i = 0; i < n; ++i)
      natural[i] = i + 1;
    std::vector<UInt> reversed(natural.rbegin(), natural.rend());
    auto a = MakeHiElem(sc.type, natural, 1);
    auto b = MakeHiElem(sc.type, reversed, 2);
    auto c = MakeHiElem(sc.type, ScrambledNodes(n), 3);
    const std::vector<Vector<double>> coords = RefPoints(sc.shape, 2, 7);
    const LocPoint first(4, coords[0]), moved(4, coords[1]);
    struct Step {
      const HiElem* elem;
      UInt order; // 0: the anisotropic change below
      const LocPoint* point;
    };
    const std::vector<Step> steps = {{&a, 4, &first}, {&a, 4, &first}, {&b, 4, &first}, {&a, 4, &first},
                                     {&c, 4, &first}, {&c, 5, &first}, {&c, 5, &moved}, {&c, 0, &moved},
                                     {&a, 4, &moved}};
    for (UInt s = 0; s < steps.size(); ++s) {
      const Step& step = steps[s];
      if (step.order > 0)
        fe->SetIsoOrder(step.order);
      else
        fe->SetEdgeOrder(0, 2); // same element, one edge lower
      Vector<double> kept, fresh;
      fe->GetShFnc(kept, *step.point, step.elem->get());
      fe->CalcShFnc(fresh, step.point->coords, step.elem->get());
      ASSERT_EQ(kept.GetSize(), fresh.GetSize()) << "step " << s;
      for (UInt i = 0; i < fresh.GetSize(); ++i)
        EXPECT_EQ(kept[i], fresh[i]) << "step " << s << ", function " << i;
    }
    // An element without edge and face data is still refused.
    Vector<double> v;
    EXPECT_THROW(fe->GetShFnc(v, first, nullptr), Exception);
  }
}

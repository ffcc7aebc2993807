/*
 * Tests the Lagrange elements of selectable order on the line, quadrilateral and hexahedron.
 * Values, derivatives and monomial coefficients go as JSON to a Python script, while orders 1 and
 * 2 are also compared function by function with the fixed-order elements. Other tests check node
 * positions, the number of functions on each kind of entity, and the permutations that align edge
 * and face nodes with an element's global numbering. The elements come from a helper that sets the
 * order right after construction, and the fixture fills the shape table beforehand. Refused input
 * is checked through the text of the exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "HiTestSupport.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

class LagrangeVar : public ::testing::Test {
protected:
  // Runs once before the first test of the suite; MakeHiElem looks element types up in
  // Elem::shapes.
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

// A shape other than line or quadrilateral yields the hexahedron. The order has to be set before
// use: a new hexahedron reports 0 functions.
std::unique_ptr<FeH1LagrangeVar> MakeVar(ShapeType shape, UInt p) {
  std::unique_ptr<FeH1LagrangeVar> fe;
  if (shape == ST_LINE)
    fe = std::make_unique<FeH1LagrangeLineVar>();
  else if (shape == ST_QUAD)
    fe = std::make_unique<FeH1LagrangeQuadVar>();
  else
    fe = std::make_unique<FeH1LagrangeHexVar>();
  fe->SetIsoOrder(p);
  return fe;
}

using EntityType = BaseFEEnums::EntityType;
constexpr auto ALL = BaseFEEnums::ALL, VERTEX = BaseFEEnums::VERTEX, EDGE = BaseFEEnums::EDGE,
               FACE = BaseFEEnums::FACE, INTERIOR = BaseFEEnums::INTERIOR, NODE = BaseFEEnums::NODE;
using Ids = std::vector<UInt>;

// Copies into a std::vector, which gtest can compare with a literal list and print on failure.
Ids V(const StdVector<UInt>& s) { return Ids(s.begin(), s.end()); }

// These names go into the JSON as well as into failure messages, so the script depends on their
// spelling.
const char* ShapeName(ShapeType s) { return s == ST_LINE ? "line" : s == ST_QUAD ? "quad" : "hex"; }

} // namespace

// Values and derivatives of orders 1 ... 8 at random points equal Basix's
// Lagrange element on Gauss-Lobatto points, node for node.
TEST_F(LagrangeVar, ValuesAndDerivativesEqualBasix) {
  std::ostringstream json;
  json << "[";
  bool first = true;
  for (ShapeType shape : {ST_LINE, ST_QUAD, ST_HEX})
    for (UInt p = 1; p <= 8; ++p) {
      auto fe = MakeVar(shape, p);
      Matrix<double> nodes, d;
      fe->GetLocalDOFCoordinates(nodes);
      // Row i of nodes belongs to function i; a different row count would make the record
      // meaningless, hence the ASSERT.
      ASSERT_EQ(nodes.GetNumRows(), fe->GetNumFncs());
      json << (first ? "" : ",\n") << "{\"shape\": \"" << ShapeName(shape) << "\", \"p\": " << p
           << ", \"nodes\": " << JsonMatrix(nodes) << ", \"points\": [";
      first = false;
      // The seed depends on the order, so the sample points change with p but are the same in each
      // run.
      const auto pts = RefPoints(shape, 3, 11 + p);
      // Points, values and derivatives come from one loop but form three separate JSON lists. The
      // points are streamed at once, the other two are collected and appended after the loop.
      std::string values, derivs;
      for (UInt k = 0; k < pts.size(); ++k) {
        Vector<double> v;
        fe->CalcShFnc(v, pts[k], nullptr);
        fe->CalcLocDerivShFnc(d, pts[k], nullptr);
        json << (k ? ", " : "") << Json(pts[k]);
        values += (k ? ", " : "") + Json(v);
        derivs += (k ? ", " : "") + JsonMatrix(d);
      }
      json << "], \"values\": [" << values << "], \"derivs\": [" << derivs << "]}";
    }
  json << "]\n";
  EXPECT_EQ(RunHiCheck("check_lagrange_var.py", "values", json.str()), "");
}

// Orders 1 and 2 are the explicit elements of the same node order.
TEST_F(LagrangeVar, LowOrdersEqualExplicitElements) {
  struct Case {
    ShapeType shape;
    UInt p;
    // A shared_ptr because the vector below is filled from an initializer list, which copies its
    // elements; a unique_ptr could not be copied.
    std::shared_ptr<FeH1> reference;
  };
  // The order 2 partners are the full tensor-product elements with (2 + 1)^2 = 9 and (2 + 1)^3 =
  // 27 nodes, so the function counts agree.
  const std::vector<Case> cases = {
      {ST_LINE, 1, std::make_shared<FeH1LagrangeLine1>()}, {ST_LINE, 2, std::make_shared<FeH1LagrangeLine2>()},
      {ST_QUAD, 1, std::make_shared<FeH1LagrangeQuad1>()}, {ST_QUAD, 2, std::make_shared<FeH1LagrangeQuad9>()},
      {ST_HEX, 1, std::make_shared<FeH1LagrangeHex1>()},   {ST_HEX, 2, std::make_shared<FeH1LagrangeHex27>()}};
  for (const Case& c : cases) {
    auto fe = MakeVar(c.shape, c.p);
    ASSERT_EQ(fe->GetNumFncs(), c.reference->GetNumFncs());
    for (const auto& pt : RefPoints(c.shape, 4, 3)) {
      Vector<double> v, w;
      Matrix<double> d, e;
      fe->CalcShFnc(v, pt, nullptr);
      c.reference->CalcShFnc(w, pt, nullptr);
      fe->CalcLocDerivShFnc(d, pt, nullptr);
      c.reference->CalcLocDerivShFnc(e, pt, nullptr);
      for (UInt i = 0; i < v.GetSize(); ++i) {
        EXPECT_NEAR(v[i], w[i], 1e-13) << ShapeName(c.shape) << " p=" << c.p << " function " << i;
        for (UInt j = 0; j < d.GetNumCols(); ++j)
          EXPECT_NEAR(d[i][j], e[i][j], 1e-13) << ShapeName(c.shape) << " p=" << c.p << " function " << i;
      }
    }
  }
  // The quadrilateral of order 1 has the bilinear element's two modes.
  FeH1LagrangeQuadVar quad;
  // The element reports the two modes before SetIsoOrder has been called; raising the order to 3
  // takes them away.
  EXPECT_EQ(quad.GetNumIcModes(), 2u);
  Vector<double> modes;
  // The modes are 1 - x^2 and 1 - y^2: 1 - 0.25 = 0.75 and 1 - 0.0625 = 0.9375.
  quad.CalcIcModesShFnc(modes, Pt({0.5, -0.25}), nullptr);
  EXPECT_DOUBLE_EQ(modes[0], 0.75);
  EXPECT_DOUBLE_EQ(modes[1], 0.9375);
  quad.SetIsoOrder(3);
  EXPECT_EQ(quad.GetNumIcModes(), 0u);
}

// Row i of coeffs holds the monomial coefficients of function i, and row k of exponents the powers
// of monomial k, so function i is the sum over k of coeffs[i][k] times that monomial.
TEST_F(LagrangeVar, MonomialCoefficientsEqualNumpyInverse) {
  auto hex = MakeVar(ST_HEX, 3);
  Matrix<UInt> exponents;
  Matrix<double> coeffs, nodes;
  hex->ComputeMonomialCoefficients(exponents, coeffs);
  hex->GetLocalDOFCoordinates(nodes);
  ASSERT_EQ(coeffs.GetNumRows(), 64u);
  // With 4 powers per direction, x^a y^b z^c sits in row 16 a + 4 b + c: row 1 is z and row 4 is
  // y.
  EXPECT_EQ(exponents[1][2], 1u); // c runs fastest
  EXPECT_EQ(exponents[4][1], 1u);
  EXPECT_EQ(RunHiCheck("check_lagrange_var.py", "monomial",
                       "{\"nodes\": " + JsonMatrix(nodes) + ", \"exponents\": " + JsonMatrix(exponents) +
                           ", \"coeffs\": " + JsonMatrix(coeffs) + "}"),
            "");
  // The representation reproduces the values, also on the line and quad.
  for (ShapeType shape : {ST_LINE, ST_QUAD, ST_HEX}) {
    auto fe = MakeVar(shape, 4);
    // exponents and coeffs still hold the previous shape's tables, so the call has to resize them;
    // the loops below take their bounds from the result.
    fe->ComputeMonomialCoefficients(exponents, coeffs);
    const Vector<double> pt = RefPoints(shape, 1, 5)[0];
    Vector<double> v;
    fe->CalcShFnc(v, pt, nullptr);
    for (UInt i = 0; i < v.GetSize(); ++i) {
      double sum = 0.0;
      for (UInt k = 0; k < coeffs.GetNumCols(); ++k) {
        double term = coeffs[i][k];
        for (UInt dir = 0; dir < pt.GetSize(); ++dir)
          term *= std::pow(pt[dir], static_cast<double>(exponents[k][dir]));
        sum += term;
      }
      // The tolerance is wider than for direct evaluation because monomial terms of opposite sign
      // cancel in the sum and lose digits.
      EXPECT_NEAR(sum, v[i], 1e-10) << ShapeName(shape) << " function " << i;
    }
  }
}

TEST_F(LagrangeVar, NodeCoordinatesAndCounts) {
  auto line = MakeVar(ST_LINE, 3);
  Matrix<double> x;
  line->GetLocalDOFCoordinates(x);
  // Coordinates have three columns even on a line.
  ASSERT_EQ(x.GetNumCols(), 3u);
  const double r = std::sqrt(0.2);
  // The two end points come first, then the inner points in ascending order, here -0.447 and
  // 0.447.
  const double expected[4] = {-1.0, 1.0, -r, r};
  for (UInt i = 0; i < 4; ++i)
    EXPECT_NEAR(x[i][0], expected[i], 1e-15);

  FeH1LagrangeHexVar hex;
  EXPECT_EQ(hex.GetNumFncs(), 0u);
  hex.SetIsoOrder(3);
  EXPECT_EQ(hex.GetNumFncs(), 64u);

  // The 16 functions of order 3 split into 4 * 1 at the vertices, 4 * 2 on the edges and 4 inside.
  // Those 4 count as the quadrilateral's face, so INTERIOR is empty.
  auto quad = MakeVar(ST_QUAD, 3);
  struct Count {
    EntityType type;
    Ids out;
  };
  for (const Count& c : {Count{VERTEX, {1, 1, 1, 1}}, Count{EDGE, {2, 2, 2, 2}}, Count{FACE, {4}},
                         Count{INTERIOR, {}}, Count{NODE, {}}}) {
    StdVector<UInt> out;
    quad->GetNumFncsPerEntity(out, c.type);
    EXPECT_EQ(V(out), c.out) << EntityTypeEnum.ToString(c.type);
  }
  StdVector<UInt> all;
  quad->GetNumFncsPerEntity(all, ALL);
  // ALL lists one entry for each function, not one total.
  EXPECT_EQ(V(all), Ids(16, 1));

  // Every function is 1 at its own node and 0 at the others; an order above
  // the precomputed ones computes its points on first use.
  for (ShapeType shape : {ST_LINE, ST_QUAD, ST_HEX})
    for (UInt p : {2u, 5u, shape == ST_HEX ? 4u : 12u}) {
      // Order 12 is left out for the hexahedron, where it would mean 13^3 = 2197 functions
      // evaluated at as many nodes.
      auto fe = MakeVar(shape, p);
      Matrix<double> nodes;
      fe->GetLocalDOFCoordinates(nodes);
      for (UInt r = 0; r < nodes.GetNumRows(); ++r) {
        // The point has as many entries as the shape has dimensions, so the surplus columns of
        // nodes are not copied.
        Vector<double> pt(fe->GetShape().dim), v;
        for (UInt d = 0; d < pt.GetSize(); ++d)
          pt[d] = nodes[r][d];
        fe->CalcShFnc(v, pt, nullptr);
        for (UInt i = 0; i < v.GetSize(); ++i)
          ASSERT_NEAR(v[i], i == r ? 1.0 : 0.0, 1e-12) << ShapeName(shape) << " p=" << p << " node " << r;
      }
    }
}

// Order 0: one constant function at the centre, counted as interior.
TEST_F(LagrangeVar, OrderZeroIsOneConstantInteriorFunction) {
  for (ShapeType shape : {ST_LINE, ST_QUAD, ST_HEX}) {
    auto fe = MakeVar(shape, 0);
    ASSERT_EQ(fe->GetNumFncs(), 1u);
    Vector<double> v;
    Matrix<double> d, x;
    const Vector<double> pt = RefPoints(shape, 1, 2)[0];
    fe->CalcShFnc(v, pt, nullptr);
    fe->CalcLocDerivShFnc(d, pt, nullptr);
    fe->GetLocalDOFCoordinates(x);
    EXPECT_EQ(v[0], 1.0);
    for (UInt j = 0; j < d.GetNumCols(); ++j)
      EXPECT_EQ(d[0][j], 0.0);
    EXPECT_EQ(x[0][0], 0.0);
    StdVector<UInt> out, perm;
    fe->GetNumFncsPerEntity(out, INTERIOR);
    EXPECT_EQ(V(out), Ids(1, 1));
    for (EntityType type : {VERTEX, EDGE, FACE}) {
      fe->GetNumFncsPerEntity(out, type);
      // An empty list passes as well as a list of zeros; what matters is that no function is
      // counted here.
      for (UInt i = 0; i < out.GetSize(); ++i)
        EXPECT_EQ(out[i], 0u) << EntityTypeEnum.ToString(type);
    }
    EXPECT_EQ(fe->GetNumFncsOfType(ALL), 1u);
    HiElem elem = MakeHiElem(shape == ST_LINE ? ET_LINE2 : shape == ST_QUAD ? ET_QUAD4 : ET_HEXA8);
    // The element has its edges numbered, so the empty edge permutation below comes from order 0
    // and not from missing grid data.
    fe->GetNodalPermutation(perm, elem.get(), INTERIOR, 0);
    EXPECT_EQ(V(perm), Ids(1, 0));
    fe->GetNodalPermutation(perm, elem.get(), EDGE, 0);
    EXPECT_EQ(perm.GetSize(), 0u);
  }
}

TEST_F(LagrangeVar, NodalPermutations) {
  auto hex = MakeVar(ST_HEX, 4);
  // Nodes 2 1 ... : the first edge runs from the larger to the smaller number.
  HiElem elem = MakeHiElem(ET_HEXA8, {2, 1, 3, 4, 5, 6, 7, 8});
  ASSERT_LT(elem.ext->edges[0], 0);
  StdVector<UInt> perm;
  hex->GetNodalPermutation(perm, elem.get(), EDGE, 0);
  // Order 4 has 3 inner nodes on an edge. Edge 0 runs from global node 2 to 1, its number is
  // negative, and the nodes are taken in reverse.
  EXPECT_EQ(V(perm), (Ids{2, 1, 0}));
  for (UInt e = 1; e < 12; ++e) {
    hex->GetNodalPermutation(perm, elem.get(), EDGE, e);
    EXPECT_EQ(V(perm), (elem.ext->edges[e] > 0 ? Ids{0, 1, 2} : Ids{2, 1, 0})) << "edge " << e;
  }
  struct FaceCase {
    int flag;
    Ids perm;
  };
  // The 9 inner face nodes form a 3 x 3 grid. Flag 7 keeps their order, flag 3 swaps the two grid
  // directions (position 1 takes node 3), and flag 0 swaps them and reverses both (position 1
  // takes node 8 - 3 = 5).
  for (const FaceCase& c : {FaceCase{0, {8, 5, 2, 7, 4, 1, 6, 3, 0}}, FaceCase{3, {0, 3, 6, 1, 4, 7, 2, 5, 8}},
                            FaceCase{7, {0, 1, 2, 3, 4, 5, 6, 7, 8}}}) {
    // The flag is overwritten in the extension record that elem owns, so the next call sees it
    // without the element being rebuilt.
    elem.ext->faceFlags[1] = c.flag;
    hex->GetNodalPermutation(perm, elem.get(), FACE, 1);
    EXPECT_EQ(V(perm), c.perm) << "flag " << c.flag;
  }
  // Interior nodes belong to one element alone and keep their order: 3^3 = 27 entries, the last
  // one mapping to itself.
  hex->GetNodalPermutation(perm, elem.get(), INTERIOR, 0);
  ASSERT_EQ(perm.GetSize(), 27u);
  EXPECT_EQ(perm[26], 26u);
  hex->GetNodalPermutation(perm, elem.get(), VERTEX, 3);
  EXPECT_EQ(V(perm), Ids(1, 0));

  // Without face numbers faces and interior have nothing to order; without
  // edge numbers the edge order is unknown and refused.
  Elem bare;
  bare.elemNum = 12;
  bare.type = ET_HEXA8;
  // perm still holds the vertex entry from above, so size 0 shows that the call clears it.
  hex->GetNodalPermutation(perm, &bare, FACE, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  hex->GetNodalPermutation(perm, &bare, INTERIOR, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  EXPECT_EQ(MessageOf([&] { hex->GetNodalPermutation(perm, &bare, EDGE, 0); }),
            "GetNodalPermutation: element 12 has no edge number for its edge 0; the grid's edges must be "
            "mapped first");
  // A hexahedron's edges are 0 to 11. Index 12 gets the same message as an unmapped edge, even on
  // an element whose edges are numbered.
  EXPECT_EQ(MessageOf([&] { hex->GetNodalPermutation(perm, elem.get(), EDGE, 12); }),
            "GetNodalPermutation: element 1 has no edge number for its edge 12; the grid's edges must be "
            "mapped first");
}

TEST_F(LagrangeVar, CloneCompareAndRefusals) {
  auto quad = MakeVar(ST_QUAD, 5);
  // Clone hands over ownership of a new element with the same dynamic type and order: (5 + 1)^2 =
  // 36 functions.
  std::unique_ptr<BaseFE> copy(quad->Clone());
  EXPECT_TRUE(dynamic_cast<FeH1LagrangeQuadVar*>(copy.get()) != nullptr);
  EXPECT_EQ(copy->GetNumFncs(), 36u);
  EXPECT_TRUE(*quad == *copy);
  auto other = MakeVar(ST_QUAD, 4);
  // Elements of the same class but different order are not equal.
  EXPECT_FALSE(*quad == *other);
  EXPECT_TRUE(quad->NeedsNodalPermutation());

  // (p + 1)^3 beyond 32 bits is refused and the element keeps its order.
  auto hex = MakeVar(ST_HEX, 2);
  // 1701^3 = 4921675101 exceeds the 32-bit limit and would wrap to 626707805. The count of 27
  // afterwards shows that order 2 is still in place.
  EXPECT_EQ(MessageOf([&] { hex->SetIsoOrder(1700); }),
            "SetIsoOrder: order 1700 gives more than 4294967295 functions on a 3-dimensional element");
  EXPECT_EQ(hex->GetNumFncs(), 27u);
  StdVector<StdVector<UInt>> sub;
  // Only the fact that Triangulate throws is checked, not its message.
  EXPECT_NE(MessageOf([&] { hex->Triangulate(sub); }), "<no exception>");
}

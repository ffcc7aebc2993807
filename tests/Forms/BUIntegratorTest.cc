// Element vectors of the right-hand-side integrator against closed forms:
// ∫ N_i = V/4 on a tetrahedron and abc/8 on an a×b×c hexahedron, and
// ∫ x N_i = V/20 (Σ_j x_j + x_i) on a tetrahedron.
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Forms/BBInt.hh"
#include "Forms/BUIntegrator.hh"
#include "Forms/IdentityOperator.hh"
#include "FormsFixtures.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

template <class T>
std::shared_ptr<CoefFunctionConst<T>> ScalarConst(T value) {
  auto coef = std::make_shared<CoefFunctionConst<T>>();
  coef->SetDimType(CoefFunction::SCALAR);
  coef->scalarValue = value;
  return coef;
}

// Also used as a short way to build a Vector<double>: callers take vectorValue from the result and
// pass it to SetComponentFactors.
std::shared_ptr<CoefFunctionConst<double>> VectorConst(const std::vector<double>& values) {
  auto coef = std::make_shared<CoefFunctionConst<double>>();
  coef->SetDimType(CoefFunction::VECTOR);
  coef->vectorValue = Vector<double>(static_cast<UInt>(values.size()));
  for (UInt i = 0; i < values.size(); ++i)
    coef->vectorValue[i] = values[i];
  return coef;
}

// T must be the value type of the form. With the other type the call ends in the refusal that the
// Refusals test provokes on purpose. Element numbers start at 1.
template <class T>
Vector<T> ElementVector(LinearForm& form, Grid& grid, UInt elemNum = 1) {
  auto list = AllElems(grid);
  EntityIterator it = list->GetIterator();
  it += elemNum - 1;
  Vector<T> v;
  form.CalcElementVector(v, it);
  return v;
}

// The helper's signed value is six times the volume, and its sign depends on the node order. The
// unit tetrahedron gives |±1| / 6 = 1/6. x must hold at least four nodes.
double TetVolume(const std::vector<std::vector<double>>& x) {
  return std::abs(SignedVolume6(x[0].data(), x[1].data(), x[2].data(), x[3].data())) / 6.0;
}

class RhsIntegrator : public ::testing::Test {
protected:
  // Fills the tables before each test of the fixture, whichever tests are selected.
  void SetUp() override { InitStartupTables(); }
};

TEST_F(RhsIntegrator, ShapeFunctionIntegrals) {
  // Tetrahedron: V/4 per vertex; normalised by volume the entries sum to 1.
  auto tetGrid = DistortedElementGrid(ET_TET4, 2, 0.0);
  auto tet = LagrangeFe(ET_TET4);
  // A shape function of the tetrahedron is linear, so the order-2 rule integrates it exactly.
  auto tetSpace = GaussSpace(*tetGrid, tet.get(), 2);
  const double V = TetVolume(NodeCoords(*tetGrid, 1));
  BUIntegrator<double, 0> ones(new IdentityOperator<FeH1, 3, 1, double>(), 1.0, ScalarConst(1.0), false, true, false,
                               "");
  ones.SetFeSpace(tetSpace);
  const Vector<double> f = ElementVector<double>(ones, *tetGrid);
  ASSERT_EQ(f.GetSize(), 4u);
  for (UInt i = 0; i < 4; ++i)
    EXPECT_NEAR(f[i], V / 4.0, 1e-14);
  // The switch acts on the next computation, and f keeps its values. Each entry is now (V/4) / V =
  // 0.25, whatever the size of the element.
  ones.SetNormalizeByVolume();
  const Vector<double> g = ElementVector<double>(ones, *tetGrid);
  EXPECT_NEAR(g[0] + g[1] + g[2] + g[3], 1.0, 1e-14);
  EXPECT_NEAR(g[0], 0.25, 1e-14);

  // An a × b × c box: abc/8 per vertex.
  const double a = 2.0, b = 0.5, c = 1.5;
  std::vector<std::vector<double>> box;
  // Corners of the unit cube, the lower face around and then the upper face in the same sense. The
  // connectivity 1 to 8 relies on this order.
  for (const auto& xi : {std::vector<double>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                         {1, 1, 1}, {0, 1, 1}})
    box.push_back({a * xi[0], b * xi[1], c * xi[2]});
  auto hexGrid = MakeGrid(3, {"domain"}, box, {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  hexGrid->FinishInit();
  auto hex = LagrangeFe(ET_HEXA8);
  auto hexSpace = GaussSpace(*hexGrid, hex.get(), 2);
  BUIntegrator<double, 0> onHex(new IdentityOperator<FeH1, 3, 1, double>(), 1.0, ScalarConst(1.0), false, true,
                                false, "");
  onHex.SetFeSpace(hexSpace);
  const Vector<double> h = ElementVector<double>(onHex, *hexGrid);
  ASSERT_EQ(h.GetSize(), 8u);
  for (UInt i = 0; i < 8; ++i)
    EXPECT_NEAR(h[i], a * b * c / 8.0, 1e-14);
}

TEST_F(RhsIntegrator, LinearCoefficientPerPointOrAtTheMidpoint) {
  auto grid = DistortedElementGrid(ET_TET4, 3, 0.0);
  auto fe = LagrangeFe(ET_TET4);
  // The order-3 rule: exact fractions, exact for the quadratic integrand.
  auto space = GaussSpace(*grid, fe.get(), 3);
  const auto x = NodeCoords(*grid, 1);
  const double V = TetVolume(x);
  // The sum of the nodal x values enters both closed forms below.
  double sumX = 0.0;
  for (const auto& node : x)
    sumX += node[0];
  // fx receives the address of the parser. Declared first, the parser is destroyed after fx and
  // the two forms.
  MathParser mp;
  auto fx = CoefFunction::GenerateScalar(&mp, REAL_PART, "x", "");
  BUIntegrator<double, 0> perPoint(new IdentityOperator<FeH1, 3, 1, double>(), 1.0, fx, false, true, false, "");
  // Differs from perPoint in the fifth argument only: the coefficient is evaluated once at the
  // element's midpoint instead of at every integration point.
  BUIntegrator<double, 0> atMidpoint(new IdentityOperator<FeH1, 3, 1, double>(), 1.0, fx, false, false, false, "");
  perPoint.SetFeSpace(space);
  atMidpoint.SetFeSpace(space);
  const Vector<double> f = ElementVector<double>(perPoint, *grid), m = ElementVector<double>(atMidpoint, *grid);
  // The reference midpoint of the tetrahedron maps to the centroid.
  const double centroidX = sumX / 4.0;
  // For nodal x values 0, 1, 0, 0 the first form gives V/20, 2V/20, V/20, V/20 and the second V/16
  // for each node. Both add up to V/4, so only the single entries tell the two modes apart.
  for (UInt i = 0; i < 4; ++i) {
    EXPECT_NEAR(f[i], V / 20.0 * (sumX + x[i][0]), 1e-14) << i;
    EXPECT_NEAR(m[i], centroidX * V / 4.0, 1e-14) << i;
  }
}

TEST_F(RhsIntegrator, VectorCoefficientsFactorsAndComplexForms) {
  // A vector coefficient (3, -1) tested with the two-component identity on
  // a quadrilateral gives per node (3 ∫N_i, -∫N_i); factors (2, 0.5) scale
  // the components, a complex factor the whole vector.
  auto grid = DistortedElementGrid(ET_QUAD4, 1);
  auto fe = LagrangeFe(ET_QUAD4);
  // The integrator compares the rows of its operator with the unknowns of the element. The
  // two-component operator therefore needs the space with two dofs per node and the scalar one the
  // space with a single dof.
  auto space = GaussSpace(*grid, fe.get(), 3, 2);
  auto space1 = GaussSpace(*grid, fe.get(), 3, 1);
  BUIntegrator<double, 0> scalar(new IdentityOperator<FeH1, 2, 1, double>(), 1.0, ScalarConst(1.0), false, true,
                                 false, "");
  scalar.SetFeSpace(space1);
  // n[i] is the integral of N_i and the reference for all the vectors below.
  const Vector<double> n = ElementVector<double>(scalar, *grid);
  BUIntegrator<double, 0> vec(new IdentityOperator<FeH1, 2, 2, double>(), 1.0, VectorConst({3.0, -1.0}), false, true,
                              false, "");
  vec.SetFeSpace(space);
  const Vector<double> v = ElementVector<double>(vec, *grid);
  // Set after v was computed, so v stays unscaled. The components become 3 · 2 = 6 and -1 · 0.5 =
  // -0.5.
  vec.SetComponentFactors(VectorConst({2.0, 0.5})->vectorValue);
  const Vector<double> w = ElementVector<double>(vec, *grid);
  const Complex factor(0.5, 2.0);
  // A complex form takes a real coefficient. With the factor 0.5 + 2i the two components per node
  // become (1.5 + 6i) n[i] and -(0.5 + 2i) n[i].
  BUIntegrator<Complex, 0> cvec(new IdentityOperator<FeH1, 2, 2, Complex>(), factor, VectorConst({3.0, -1.0}), false,
                                true, false, "rhs");
  cvec.SetFeSpace(space);
  const Vector<Complex> cv = ElementVector<Complex>(cvec, *grid);
  ASSERT_EQ(v.GetSize(), 8u);
  ASSERT_EQ(cv.GetSize(), 8u);
  // The entries are interleaved: node i holds its components at 2i and 2i + 1.
  for (UInt i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[2 * i], 3.0 * n[i], 1e-14);
    EXPECT_NEAR(v[2 * i + 1], -n[i], 1e-14);
    EXPECT_NEAR(w[2 * i], 6.0 * n[i], 1e-14);
    EXPECT_NEAR(w[2 * i + 1], -0.5 * n[i], 1e-14);
    EXPECT_NEAR(std::abs(cv[2 * i] - factor * 3.0 * n[i]), 0.0, 1e-14);
    // The second component is -1, so the expected value is subtracted by adding factor · n[i].
    EXPECT_NEAR(std::abs(cv[2 * i + 1] + factor * n[i]), 0.0, 1e-14);
  }
  // Component factors do not touch a scalar coefficient.
  scalar.SetComponentFactors(VectorConst({7.0})->vectorValue);
  const Vector<double> same = ElementVector<double>(scalar, *grid);
  // Exact equality: had the factor 7 been applied, the entries would be seven times as large.
  for (UInt i = 0; i < 4; ++i)
    EXPECT_EQ(same[i], n[i]);
}

TEST_F(RhsIntegrator, ClonesKeepSettingsAndOwnTheirOperator) {
  auto grid = DistortedElementGrid(ET_TRIA3);
  auto fe = LagrangeFe(ET_TRIA3);
  auto space = GaussSpace(*grid, fe.get(), 2, 1);
  auto coef = ScalarConst(2.0);
  // Of the three flags the middle one is false. It is the evaluation per integration point, the
  // only one of these settings expected to be false in the clone.
  BUIntegrator<double, 0> form(new IdentityOperator<FeH1, 2, 1, double>(), 3.0, coef, true, false, true, "tag");
  form.SetFeSpace(space);
  // These settings are made before Clone so that the copy can show them. Here the mark is carried
  // over, unlike the marker of a BBInt, which its clone drops.
  form.SetMarked();
  form.SetNormalizeByVolume();
  // Two factors on a scalar coefficient do not change the vector, so they test the copying without
  // disturbing the values compared at the end.
  form.SetComponentFactors(VectorConst({1.0, 2.0})->vectorValue);
  // Clone returns a base class pointer that the caller owns; the cast gives access to the getters
  // of the integrator.
  std::unique_ptr<LinearForm> copy(form.Clone());
  auto* bu = dynamic_cast<BUIntegrator<double, 0>*>(copy.get());
  ASSERT_NE(bu, nullptr);
  EXPECT_EQ(bu->GetName(), "RhsBUIntegrator");
  EXPECT_EQ(bu->GetKind(), 0);
  EXPECT_TRUE(bu->IsMarked() && bu->NormalizesByVolume() && bu->UsesUpdatedGeo() && bu->KeepsRealPartOfComplex());
  EXPECT_FALSE(bu->EvaluatesPerIntPoint());
  EXPECT_EQ(bu->GetTag(), "tag");
  EXPECT_EQ(bu->GetFactor(), 3.0);
  // Coefficient and space are shared with the source form, while the operator further down is a
  // separate object of the same type.
  EXPECT_EQ(bu->GetCoef(), coef);
  EXPECT_EQ(bu->GetFeSpace(), space);
  EXPECT_EQ(bu->GetNumDofs(), 1u);
  EXPECT_EQ(bu->GetComponentFactors().GetSize(), 2u);
  EXPECT_NE(bu->GetBOp(), form.GetBOp());
  EXPECT_EQ(typeid(*bu->GetBOp()), typeid(*form.GetBOp()));
  // The clone computes what the original does.
  const Vector<double> a = ElementVector<double>(form, *grid), b = ElementVector<double>(*copy, *grid);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_EQ(a[i], b[i]);
  // Normalised: factor 3 times c = 2 times ∫N_i / V = 1/3.
  EXPECT_NEAR(a[0], 2.0, 1e-14);
}

TEST_F(RhsIntegrator, Refusals) {
  auto grid = DistortedElementGrid(ET_TRIA3);
  auto fe = LagrangeFe(ET_TRIA3);
  auto space = GaussSpace(*grid, fe.get(), 2, 1);
  auto space2 = GaussSpace(*grid, fe.get(), 2, 2);
  // A degenerate triangle (all nodes on one line) has zero volume.
  auto flatGrid = MakeGrid(2, {"domain"}, {{0, 0}, {1, 0}, {2, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  flatGrid->FinishInit();
  auto flatSpace = GaussSpace(*flatGrid, fe.get(), 2, 1);
  Vector<double> vr;
  Vector<Complex> vc;
  // Builds a real-valued form around a new operator. A null sp leaves the space unset, which is
  // the state one of the cases needs. In the calls below the returned form lives until the whole
  // expression has been evaluated.
  auto make = [](BaseBOperator* op, std::shared_ptr<CoefFunction> coef, std::shared_ptr<FeSpace> sp) {
    auto form = std::make_shared<BUIntegrator<double, 0>>(op, 1.0, coef, false, true, false, "");
    if (sp)
      form->SetFeSpace(sp);
    return form;
  };
  const Refusal cases[] = {
      {[&] { ElementVector<Complex>(*make(new IdentityOperator<FeH1, 2, 1, double>(), ScalarConst(1.0), space), *grid); },
       "RhsIntegrator::CalcElementVector called this may not happen!"},
      {[&] {
         // The reverse of the case before: a complex form asked for a real vector.
         BUIntegrator<Complex, 0> c(new IdentityOperator<FeH1, 2, 1, Complex>(), 1.0, ScalarConst(1.0), false, true,
                                    false, "");
         c.SetFeSpace(space);
         ElementVector<double>(c, *grid);
       },
       "RhsIntegrator::CalcElementVector called this may not happen!"},
      {[&] { ElementVector<double>(*make(new IdentityOperator<FeH1, 2, 1, double>(), ScalarConst(1.0), nullptr), *grid); },
       "RhsBUIntegrator: the element vector needs an FE space with integration rules, but none was set"},
      // A vector coefficient of 3 components against an operator of 1.
      {[&] { ElementVector<double>(*make(new IdentityOperator<FeH1, 2, 1, double>(), VectorConst({1, 2, 3}), space), *grid); },
       "RhsBUIntegrator: the coefficient function has 3 components, but the transposed operator matrix has 1 "
       "columns (element 1)"},
      // Two-component operator on a space of one dof per node.
      {[&] { ElementVector<double>(*make(new IdentityOperator<FeH1, 2, 2, double>(), VectorConst({1, 2}), space), *grid); },
       "RhsBUIntegrator: the transposed operator matrix has 6 rows, but element 1 has 3 unknowns"},
      {[&] {
         // With space2 the rows of the operator fit the 6 unknowns, so the computation gets as far
         // as comparing 3 factors with 2 components.
         auto form = make(new IdentityOperator<FeH1, 2, 2, double>(), VectorConst({1, 2}), space2);
         form->SetComponentFactors(VectorConst({1, 2, 3})->vectorValue);
         ElementVector<double>(*form, *grid);
       },
       "RhsBUIntegrator: 3 component factors are set, but the coefficient function has 2 components at element 1"},
      {[&] {
         // The determinant of this triangle is 1 · 0 - 2 · 0 = 0, and the Jacobian check refuses
         // it with the message used for negative values. The error thus comes from the mapping,
         // not from the division by the volume.
         auto form = make(new IdentityOperator<FeH1, 2, 1, double>(), ScalarConst(1.0), flatSpace);
         form->SetNormalizeByVolume();
         ElementVector<double>(*form, *flatGrid);
       },
       "Jacobian determinant of element 1 with connectivity 1 2 3 in region 'domain' is negative in local point "
       "[0.166667, 0.166667]!"},
  };
  ExpectRefusals(cases);
}

} // namespace
} // namespace Tessaron::Test

namespace Tessaron::Test {
namespace {

//! A space that has no reference element for any element.
class SpaceWithoutElements : public TestSpace {
public:
  using TestSpace::TestSpace;
  // Both overloads return null, so a form finds no reference element whichever way it asks.
  BaseFE* GetFe(UInt) override { return nullptr; }
  // Method and order are still filled in with a usable rule, which leaves the null element as the
  // only thing that can be refused.
  BaseFE* GetFe(const EntityIterator&, IntScheme::IntegMethod& method, IntegOrder& order) override {
    method = IntScheme::GAUSS;
    order = IntegOrder(2);
    return nullptr;
  }
};

TEST(FormsOverSpaces, ElementsWithoutReferenceElementAreRefused) {
  InitStartupTables();
  auto grid = DistortedElementGrid(ET_TRIA3);
  auto space = std::make_shared<SpaceWithoutElements>(std::make_shared<ParamNode>(),
                                                      std::make_shared<ParamNode>(ParamNode::INSERT), grid.get(),
                                                      FeSpace::POLY_LAGRANGE, 1);
  // ScalarConst is visible here because the unnamed namespaces of one translation unit are one and
  // the same.
  BUIntegrator<double, 0> rhs(new IdentityOperator<FeH1, 2, 1, double>(), 1.0, ScalarConst(1.0), false, true, false,
                              "");
  BBInt<double, double> mass(new IdentityOperator<FeH1, 2, 1, double>(), ScalarConst(1.0), 1.0, false);
  rhs.SetFeSpace(space);
  mass.SetFeSpace(space);
  auto list = AllElems(*grid);
  const EntityIterator it = list->GetIterator();
  Vector<double> v;
  Matrix<double> K;
  // Element vector, element matrix and the operator at a point each have to notice the null
  // element before using it.
  EXPECT_EQ(ErrorOf([&] { rhs.CalcElementVector(v, it); }),
            "RhsBUIntegrator: the FE space has no reference element for element 1");
  EXPECT_EQ(ErrorOf([&] { mass.CalcElementMatrix(K, it, it); }),
            "BBInt 'BBInt': the FE space has no reference element for element 1");
  // v is both input and output here. The message names the reference element and not a vector
  // length, so the element is looked up before the size of v matters.
  EXPECT_EQ(ErrorOf([&] { mass.ApplyBOp(v, v, MappedGaussPoints(*grid, 1, 1)[0]); }),
            "BBInt 'BBInt': the FE space has no reference element for element 1");
}

} // namespace
} // namespace Tessaron::Test

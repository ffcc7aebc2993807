// Element matrices of the Bᵀ c B integrator against textbook matrices:
// the P1 triangle mass by its closed form, P1, P2 and Q1 mass and stiffness
// by an independent numpy script (bbint_reference.py).
#include <complex>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Forms/BBInt.hh"
#include "Forms/GradientOperator.hh"
#include "Forms/IdentityOperator.hh"
#include "FormsFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

// A constant coefficient with the same value in every component. The VECTOR kind, with three
// components, serves the refusal in ClonesAndRefusals; the integrator itself takes scalar
// coefficients only.
template <class T>
std::shared_ptr<CoefFunctionConst<T>> Constant(T value, CoefDimType dim = CoefFunction::SCALAR) {
  auto coef = std::make_shared<CoefFunctionConst<T>>();
  coef->SetDimType(dim);
  coef->scalarValue = value;
  if (dim == CoefFunction::VECTOR)
    coef->vectorValue = Vector<T>(3, value);
  return coef;
}

//! The element matrix of form on element elemNum of the space's grid.
template <class T>
Matrix<T> ElementMatrix(BBInt<T, double>& form, Grid& grid, UInt elemNum) {
  auto list = AllElems(grid);
  EntityIterator it = list->GetIterator();
  // Element numbers start at 1 and the iterator at offset 0, so elemNum must be at least 1.
  it += elemNum - 1;
  Matrix<T> K;
  // Rows and columns run over the same element, hence the same iterator twice.
  form.CalcElementMatrix(K, it, it);
  return K;
}

//! The mass (identity) and stiffness (gradient) matrices of element 1.
struct MassStiffness {
  Matrix<double> mass, stiffness;
};

// The grid is local and only the matrices are returned. A test that also needs the node
// coordinates builds the grid again, so the arguments of DistortedElementGrid must agree here and
// there, including the literal 2.
MassStiffness MassAndStiffness(FEType type, double bend, UInt order) {
  auto grid = DistortedElementGrid(type, 2, bend);
  // The space receives a plain pointer to this element, so fe has to live until both matrices are
  // computed.
  auto fe = LagrangeFe(type);
  auto space = GaussSpace(*grid, fe.get(), order);
  const UInt dim = grid->GetDim();
  BBInt<double, double> mass(new IdentityOperator<FeH1, 3, 1, double>(), Constant(1.0), 1.0, false);
  // The gradient operator must match the grid's dimension. The cast gives both branches the common
  // type BaseBOperator*, without which the conditional expression would not compile.
  BBInt<double, double> stiff(dim == 2 ? static_cast<BaseBOperator*>(new GradientOperator<FeH1, 2, 1, double>())
                                       : new GradientOperator<FeH1, 3, 1, double>(),
                              Constant(1.0), 1.0, false);
  // Without a space the form has no integration rules and refuses to compute, see the last case of
  // ClonesAndRefusals.
  mass.SetFeSpace(space);
  stiff.SetFeSpace(space);
  return {ElementMatrix(mass, *grid, 1), ElementMatrix(stiff, *grid, 1)};
}

class BBIntForms : public ::testing::Test {
protected:
  // Runs before each test of the fixture, so a single test can also be run alone with the tables
  // filled.
  void SetUp() override { InitStartupTables(); }
};

// The closed form is area/12 times 2 on the diagonal and 1 elsewhere. For an area of 0.5 that is
// 1/12 and 1/24, and all nine entries add up to the area.
TEST_F(BBIntForms, FirstOrderTriangleMassIsTheClosedForm) {
  // Type, second argument and bend equal those used inside MassAndStiffness, so x belongs to the
  // element whose matrix is tested.
  auto grid = DistortedElementGrid(ET_TRIA3, 2, 0.0);
  const auto x = NodeCoords(*grid, 1);
  // Half the cross product of two edges; the absolute value makes the node orientation irrelevant.
  const double area =
      0.5 * std::abs((x[1][0] - x[0][0]) * (x[2][1] - x[0][1]) - (x[2][0] - x[0][0]) * (x[1][1] - x[0][1]));
  // The product of two linear shape functions has degree 2, which the order-2 rule integrates
  // exactly.
  const Matrix<double> M = MassAndStiffness(ET_TRIA3, 0.0, 2).mass;
  ASSERT_EQ(M.GetNumRows(), 3u);
  ASSERT_EQ(M.GetNumCols(), 3u);
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      EXPECT_NEAR(M[i][j], area / 12.0 * (i == j ? 2.0 : 1.0), 1e-14);
}

TEST_F(BBIntForms, MassAndStiffnessEqualTextbookMatrices) {
  // P2 on a straight-sided triangle and Q1 stiffness on a parallelogram
  // have polynomial integrands that the reference integrates exactly; the
  // Q1 mass is polynomial also on a general quadrilateral. The tetrahedron
  // takes the order-3 rule, whose points and weights are exact fractions.
  struct Case {
    FEType type;
    double bend;
    UInt order;
    // False for the bent quadrilateral: its Jacobian varies over the element, so the gradients
    // bring a division by a polynomial and the stiffness integrand is rational.
    bool withStiffness;
  };
  // On the simplices the orders cover the mass integrand: degree 2 for P1 under orders 2 and 3,
  // degree 4 for P2 under order 6.
  const Case cases[] = {{ET_TRIA3, 0.0, 2, true},  {ET_TRIA6, 0.0, 6, true}, {ET_QUAD4, 0.0, 4, true},
                        {ET_QUAD4, 0.08, 4, false}, {ET_TET4, 0.0, 3, true}};
  std::ostringstream json;
  // All cases are collected in one JSON document, so the script is started once.
  json << "{\"cases\": [";
  for (UInt k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    // The same arguments as in MassAndStiffness; otherwise the coordinates sent would not belong
    // to the matrices.
    auto grid = DistortedElementGrid(c.type, 2, c.bend);
    const MassStiffness K = MassAndStiffness(c.type, c.bend, c.order);
    json << (k ? ",\n" : "") << "{\"type\": \"" << FETypeEnum.ToString(c.type) << "\", \"nodes\": "
         << Json(NodeCoords(*grid, 1)) << ", \"dim\": " << grid->GetDim() << ", \"mass\": " << Json(K.mass);
    // The key is left out, not sent empty, when there is no stiffness to compare.
    if (c.withStiffness)
      json << ", \"stiffness\": " << Json(K.stiffness);
    json << "}";
  }
  json << "]}\n";
  EXPECT_EQ(RunFormsCheck("bbint_reference.py", json.str()), "");
}

TEST_F(BBIntForms, VectorMassIsTheScalarMassPerComponent) {
  // DOFS 2: K2[2i + a][2j + b] = M[i][j] δ_ab (kron(M, I2), interleaved).
  auto grid = DistortedElementGrid(ET_QUAD9, 1);
  auto fe = LagrangeFe(ET_QUAD9);
  // Both forms share this space of two dofs per node. The third template argument of the operator,
  // 1 or 2, decides between the scalar and the vector matrix.
  auto space = GaussSpace(*grid, fe.get(), 6, 2);
  BBInt<double, double> scalar(new IdentityOperator<FeH1, 2, 1, double>(), Constant(1.0), 1.0, false);
  BBInt<double, double> vector(new IdentityOperator<FeH1, 2, 2, double>(), Constant(1.0), 1.0, false);
  scalar.SetFeSpace(space);
  vector.SetFeSpace(space);
  const Matrix<double> M = ElementMatrix(scalar, *grid, 1), K2 = ElementMatrix(vector, *grid, 1);
  // 9 nodes times 2 components.
  ASSERT_EQ(K2.GetNumRows(), 18u);
  // Row 5 is component 1 of node 2: with column 3 it holds M[2][1], with column 2 the components
  // differ and it is 0. The comparison is exact, so both forms must add up the same products in
  // the same order.
  for (UInt i = 0; i < 18; ++i)
    for (UInt j = 0; j < 18; ++j)
      EXPECT_EQ(K2[i][j], i % 2 == j % 2 ? M[i / 2][j / 2] : 0.0);
}

TEST_F(BBIntForms, ComplexFactorAndCoefficientScaleTheRealMatrix) {
  // K = (c·a + c·b·i) · Σ det J w Bᵀ B for the factor a + bi and a real c.
  auto grid = DistortedElementGrid(ET_TET10, 1);
  auto fe = LagrangeFe(ET_TET10);
  // The three forms use the same points, so an integration error would cancel in the comparison
  // and the order need not be exact for the distorted element.
  auto space = GaussSpace(*grid, fe.get(), 4);
  const double coef = 2.5;
  // With the coefficient 2.5 the real part of the scaled matrix is 2.5 · 0.75 = 1.875 times K and
  // the imaginary part 2.5 · (-1.5) = -3.75 times K.
  const Complex factor(0.75, -1.5);
  BBInt<double, double> plain(new GradientOperator<FeH1, 3, 1, double>(), Constant(1.0), 1.0, false);
  BBInt<Complex, double> scaled(new GradientOperator<FeH1, 3, 1, double>(), Constant(coef), factor, false);
  // Here the complex value comes in through the coefficient and the factor is 1, so the result is
  // 2i times K with a vanishing real part.
  BBInt<Complex, double> complexCoef(new GradientOperator<FeH1, 3, 1, double>(), Constant(Complex(0.0, 2.0)),
                                     Complex(1.0, 0.0), false);
  plain.SetFeSpace(space);
  scaled.SetFeSpace(space);
  complexCoef.SetFeSpace(space);
  // Whether a form is complex follows its first template argument, not the values it is given.
  EXPECT_FALSE(plain.IsComplex());
  EXPECT_TRUE(scaled.IsComplex());
  const Matrix<double> K = ElementMatrix(plain, *grid, 1);
  const Matrix<Complex> Kc = ElementMatrix(scaled, *grid, 1), Ki = ElementMatrix(complexCoef, *grid, 1);
  ASSERT_EQ(Kc.GetNumRows(), 10u);
  for (UInt i = 0; i < 10; ++i)
    for (UInt j = 0; j < 10; ++j) {
      EXPECT_NEAR(Kc[i][j].real(), coef * factor.real() * K[i][j], 1e-13);
      EXPECT_NEAR(Kc[i][j].imag(), coef * factor.imag() * K[i][j], 1e-13);
      EXPECT_NEAR(Ki[i][j].real(), 0.0, 1e-15);
      EXPECT_NEAR(Ki[i][j].imag(), 2.0 * K[i][j], 1e-13);
    }
}

TEST_F(BBIntForms, RuleCacheFollowsTheShapeOfEachElement) {
  IntScheme scheme;
  // The cache starts empty, so the first step has to fetch.
  IntRuleCache cache;
  const IntegOrder two(2), three(3);
  struct Step {
    ShapeType shape;
    IntScheme::IntegMethod method;
    IntegOrder order;
    bool fetches;
  };
  // The cache holds just the latest rule: the triangle rule of order 2 is fetched again after the
  // quadrilateral. A change of shape, method or order makes it fetch, an identical request does
  // not.
  const Step steps[] = {{ST_TRIA, IntScheme::GAUSS, two, true},    {ST_TRIA, IntScheme::GAUSS, two, false},
                        {ST_QUAD, IntScheme::GAUSS, two, true},    {ST_TRIA, IntScheme::GAUSS, two, true},
                        {ST_TRIA, IntScheme::GAUSS, three, true},  {ST_QUAD, IntScheme::LOBATTO, three, true},
                        {ST_QUAD, IntScheme::LOBATTO, three, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(cache.Update(scheme, s.shape, s.method, s.order), s.fetches);
    // The copied pair has to hold references into the scheme for these address comparisons to
    // succeed. The cache thus points at the scheme's own rules, and the scheme must outlive it.
    const auto rule = scheme.FindIntPoints(s.shape, s.method, s.order);
    EXPECT_EQ(cache.points, &rule.first);
    EXPECT_EQ(cache.weights, &rule.second);
  }

  // On a grid of triangles and a quadrilateral in between, every element
  // gets the matrix a fresh form (with an empty cache) computes.
  auto grid = MakeGrid(2, {"domain"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {2, 4, 3}}, {ET_QUAD4, 0, {2, 5, 6, 4}},
                        {ET_TRIA3, 0, {5, 6, 4}}});
  grid->FinishInit();
  auto tria = LagrangeFe(ET_TRIA3), quad = LagrangeFe(ET_QUAD4);
  auto space = GaussSpace(*grid, tria.get(), 3);
  // The space was made with the triangle element for all elements; element 3, the quadrilateral,
  // gets its own by element number.
  space->feOfElem[3] = quad.get();
  BBInt<double, double> reused(new IdentityOperator<FeH1, 2, 1, double>(), Constant(1.0), 1.0, false);
  reused.SetFeSpace(space);
  // The reused form meets triangle, triangle, quadrilateral, triangle, so its cache has to be kept
  // once and replaced twice. A stale rule would show up in element 3 or 4.
  for (UInt e = 1; e <= 4; ++e) {
    SCOPED_TRACE("element " + std::to_string(e));
    BBInt<double, double> fresh(new IdentityOperator<FeH1, 2, 1, double>(), Constant(1.0), 1.0, false);
    fresh.SetFeSpace(space);
    const Matrix<double> K = ElementMatrix(reused, *grid, e), F = ElementMatrix(fresh, *grid, e);
    ASSERT_EQ(K.GetNumRows(), F.GetNumRows());
    // Equal rules give identical arithmetic, so no tolerance is needed.
    for (UInt i = 0; i < K.GetNumRows(); ++i)
      for (UInt j = 0; j < K.GetNumCols(); ++j)
        EXPECT_EQ(K[i][j], F[i][j]);
    EXPECT_EQ(reused.GetIntRuleCache().shape, e == 3 ? ST_QUAD : ST_TRIA);
  }
}

TEST_F(BBIntForms, PointOperationsAndKernel) {
  auto grid = DistortedElementGrid(ET_TRIA6, 3);
  auto fe = LagrangeFe(ET_TRIA6);
  auto space = GaussSpace(*grid, fe.get(), 4);
  const double coef = 1.75;
  // The coefficient 1.75 and the factor 3 differ from each other and from 1, so a quantity that
  // misses one of them or contains it twice is noticed.
  BBInt<double, double> form(new GradientOperator<FeH1, 2, 1, double>(), Constant(coef), 3.0, false);
  form.SetFeSpace(space);
  const Matrix<double> K = ElementMatrix(form, *grid, 1);
  // Σ_i det J_i w_i · kernel(p_i) is the element matrix.
  Matrix<double> sum(6, 6);
  // The order 4 has to equal that of the space, because the sum must run over the form's own
  // points. The kernel already includes coefficient and factor; only det J and the weight are
  // added here.
  for (const LocPointMapped& lp : MappedGaussPoints(*grid, 1, 4)) {
    Matrix<double> kernel;
    form.CalcKernel(kernel, lp);
    ASSERT_EQ(kernel.GetNumRows(), 6u);
    for (UInt i = 0; i < 6; ++i)
      for (UInt j = 0; j < 6; ++j)
        sum[i][j] += lp.jacDet * lp.weight * kernel[i][j];
  }
  for (UInt i = 0; i < 6; ++i)
    for (UInt j = 0; j < 6; ++j)
      EXPECT_NEAR(sum[i][j], K[i][j], 1e-13);

  // The element matrix applied, and B, c·B at a point (the factor not in them).
  Vector<double> in(6), out;
  // The entries run from -1 to 1.5 in steps of 0.5, so both signs and a zero occur.
  for (UInt i = 0; i < 6; ++i)
    in[i] = 0.5 * i - 1.0;
  auto list = AllElems(*grid);
  const EntityIterator it = list->GetIterator();
  form.ApplyElementMatrix(out, in, it, it);
  ASSERT_EQ(out.GetSize(), 6u);
  for (UInt i = 0; i < 6; ++i) {
    double s = 0.0;
    for (UInt j = 0; j < 6; ++j)
      s += K[i][j] * in[j];
    EXPECT_NEAR(out[i], s, 1e-13);
  }
  // Copied out of the returned temporary, which ends with this statement.
  const LocPointMapped lp = MappedGaussPoints(*grid, 1, 4)[2];
  Vector<double> Bu, DBu;
  Vector<Complex> inc(6), DBuc;
  // The imaginary part is 1 at every node. A gradient operator maps this constant to zero, so the
  // complex result must have the real result as real part and no imaginary part.
  for (UInt i = 0; i < 6; ++i)
    inc[i] = Complex(in[i], 1.0);
  form.ApplyBOp(Bu, in, lp);
  form.ApplyDBOp(DBu, in, lp);
  form.ApplyDBOp(DBuc, inc, lp);
  Vector<double> ones(6, 1.0), Bones;
  form.ApplyBOp(Bones, ones, lp);
  ASSERT_EQ(DBu.GetSize(), 2u);
  for (UInt d = 0; d < 2; ++d) {
    // The coefficient enters but the factor does not: 1.75 times Bu, not 5.25 times.
    EXPECT_DOUBLE_EQ(DBu[d], coef * Bu[d]);
    EXPECT_DOUBLE_EQ(DBuc[d].real(), coef * Bu[d]);
    EXPECT_NEAR(Bones[d], 0.0, 1e-13); // the gradient of a constant
    EXPECT_NEAR(DBuc[d].imag(), 0.0, 1e-12);
  }
}

TEST_F(BBIntForms, ClonesAndRefusals) {
  auto grid = DistortedElementGrid(ET_TRIA3);
  auto fe = LagrangeFe(ET_TRIA3);
  auto space = GaussSpace(*grid, fe.get(), 2);
  auto coef = Constant(1.0);
  BBInt<double, double> form(new IdentityOperator<FeH1, 2, 1, double>(), coef, 2.0, true);
  form.SetFeSpace(space);
  form.SetName("mass");
  form.SetMarker(true);
  form.SetRowUsesVolElem(true);
  // The matrix itself is not needed. Computing it fills the rule cache, so that the empty cache of
  // the clone below means something.
  ElementMatrix(form, *grid, 1);
  ASSERT_NE(form.GetIntRuleCache().points, nullptr);
  std::unique_ptr<BBInt<double, double>> copy(form.Clone());
  // A clone starts anew with kind, marker and rule cache, while name, flags, space, coefficient
  // and factor are carried over.
  EXPECT_EQ(form.GetKind(), 2);
  EXPECT_EQ(copy->GetKind(), -1);
  EXPECT_FALSE(copy->GetMarker());
  EXPECT_EQ(copy->GetIntRuleCache().points, nullptr);
  EXPECT_EQ(copy->GetName(), "mass");
  EXPECT_TRUE(copy->GetFormFlag() && copy->UsesUpdatedGeo() && copy->RowUsesVolElem() && !copy->ColUsesVolElem());
  EXPECT_EQ(copy->GetRowSpace(), space);
  EXPECT_EQ(copy->GetCoef(), coef);
  EXPECT_EQ(copy->GetFactor(), 2.0);
  // The operator is duplicated, unlike the space and the coefficient, which both forms share.
  EXPECT_NE(copy->GetBOp(), form.GetBOp());
  EXPECT_EQ(typeid(*copy->GetBOp()), typeid(*form.GetBOp()));
  EXPECT_FALSE(copy->IsSolutionOrSpaceDependent());

  // The counterpart with complex values. Each form serves its own value type, and a call with the
  // other type ends in a refusal.
  BBInt<Complex, double> cform(new IdentityOperator<FeH1, 2, 1, Complex>(), Constant(Complex(1.0)), 1.0, false);
  cform.SetFeSpace(space);
  auto list = AllElems(*grid);
  const EntityIterator it = list->GetIterator();
  const LocPointMapped lp = MappedGaussPoints(*grid, 1, 2)[0];
  Matrix<double> Kr;
  Matrix<Complex> Kc;
  // Three entries match the three nodes, so the refusals that use vr do not come from its length.
  Vector<double> vr(3, 1.0), outr;
  const Refusal cases[] = {
      {[&] { BBInt<double, double>(new IdentityOperator<FeH1, 2, 1, double>(), Constant(1.0, CoefFunction::VECTOR),
                                   1.0, false); },
       "The BBInt-class only works with scalar-valued coefficient functions!"},
      {[&] { form.CalcElementMatrix(Kc, it, it); }, "BiLinearForm::CalcElementMatrix called, this must not happen!"},
      {[&] { cform.CalcElementMatrix(Kr, it, it); }, "BiLinearForm::CalcElementMatrix called, this must not happen!"},
      {[&] { form.CalcKernel(Kc, lp); }, "BaseBDBInt: CalcKernel not implemented"},
      {[&] { cform.CalcKernel(Kr, lp); }, "BaseBDBInt: CalcKernel not implemented"},
      {[&] { cform.ApplyElementMatrix(outr, vr, it, it); }, "Not implemented"},
      {[&] { cform.ApplyBOp(outr, vr, lp); }, "Not implemented"},
      {[&] { cform.ApplyDBOp(outr, vr, lp); }, "Not implemented"},
      {[&] { form.ApplyTransposedBOp(outr, vr, lp); }, "Not implemented"},
      {[&] { form.ApplyTransposedDBOp(outr, vr, lp); }, "Not implemented"},
      {[&] { form.SetCoefFunctionOpA(coef); }, "Integrator::SetCoefFunctionOpA not available in base class!"},
      {[&] { form.ApplyElementMatrix(outr, Vector<double>(2, 1.0), it, it); },
       "BBInt 'mass': the input vector has 2 entries, but the element matrix has 3 columns"},
      // A form without a space has no elements and no rules.
      {[&] {
         // This form was given no name, so the message shows BBInt where the named form shows
         // mass.
         BBInt<double, double> wrong(new IdentityOperator<FeH1, 2, 1, double>(), coef, 1.0, false);
         ElementMatrix(wrong, *grid, 1);
       },
       "BBInt 'BBInt': the element matrix needs an FE space with integration rules, but none was set"},
  };
  ExpectRefusals(cases);

  // The coefficient function handed to the operator.
  form.SetBCoefFunctionOpB(coef);
  EXPECT_EQ(form.GetBOp()->GetCoef(), coef);
}

} // namespace
} // namespace Tessaron::Test

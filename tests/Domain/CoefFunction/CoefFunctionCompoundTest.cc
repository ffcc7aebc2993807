/*
 * Compound functions evaluate a formula whose variables are other coefficient functions, and the
 * tests compare the outcome with numpy at points in both elements of a two-element mesh. An
 * operand registered as "p" is read as p_R or p_I, a vector entry as v_1_R and a tensor entry as
 * D_12_R, with indices from 0. Refusals, complex compounds and the compound that Generate builds
 * follow. The last test checks the operator for the scalar divergence on a linear triangle.
 */
#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "Domain/CoefFunction/ScalarDivergenceOperator.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;
using Vars = std::map<std::string, std::shared_ptr<CoefFunction>>;

// The function works with the caller's parser, so mp has to outlive the returned pointer.
std::shared_ptr<CoefFunction> Expr(MathParser& mp, const std::string& s) {
  auto f = std::make_shared<CoefFunctionExpression<double>>(&mp);
  f->SetScalar({s});
  return f;
}

//! A non-analytic vector whose length grows by one after each evaluation:
//! its value changes size after the registration.
class GrowingVector : public CoefFunction {
public:
  GrowingVector() { dimType_ = VECTOR; }
  std::string GetName() const override { return "GrowingVector"; }
  using CoefFunction::GetVector;
  // The postfix increment returns the old size first: the first call gives 3 entries and the
  // second 4. GetVecSize already reports the new size after each call.
  void GetVector(Vector<double>& out, const LocPointMapped&) override { out = Vector<double>(size_++, 1.0); }
  UInt GetVecSize() const override { return size_; }

private:
  UInt size_ = 3;
};

//! Non-analytic: its value is x + 10 y + 100 z.
class PlaceCoef : public CoefFunction {
public:
  // Both types are set by hand, as a compound takes the number of its variables from the one and
  // its own dependency from the other.
  PlaceCoef() { dimType_ = SCALAR; dependType_ = SPACE; }
  std::string GetName() const override { return "PlaceCoef"; }
  using CoefFunction::GetScalar;
  void GetScalar(double& out, const LocPointMapped& lp) override {
    Vector<double> g;
    lp.GetGlobalCoord(g);
    out = g[0] + 10 * g[1] + 100 * g[2];
  }
};

//! Values of f at the midpoints and corners of both elements, and the
//! numpy values of expr at the same global points.
template <class F>
void CompareWithNumpy(const Grid& grid, F eval, const std::string& expr) {
  std::vector<double> values;
  std::ostringstream points;
  // With 17 significant digits a double survives the way through the text file unchanged, so both
  // sides compute at the same points.
  points.precision(17);
  for (UInt e = 1; e <= 2; ++e)
    for (double l : {-0.6, 0.0, 0.3}) {
      // For l = -0.6 the local point is (-0.6, 0.3, -0.48), and l = 0 is the midpoint. Three
      // different components reveal mixed-up axes.
      const LocPointMapped lpm = MappedPoint(grid, e, Pt({l, -l / 2, 0.8 * l}));
      Vector<double> g;
      lpm.GetGlobalCoord(g);
      points << g[0] << " " << g[1] << " " << g[2] << "\n";
      values.push_back(eval(lpm));
    }
  TempDir dir;
  WriteFile(dir.File("p.txt"), points.str());
  const std::vector<double> expected =
      Numbers(RunScript("coef_reference.py", "eval '" + expr + "' " + dir.File("p.txt")));
  // The sizes must agree before the loop, which reads expected by the index of values.
  ASSERT_EQ(expected.size(), values.size());
  for (UInt i = 0; i < values.size(); ++i)
    EXPECT_NEAR(values[i], expected[i], 1e-12 * (1 + std::abs(expected[i]))) << i;
}

TEST(CoefFunctionCompound, ScalarVectorAndTensorOperandsEqualNumpy) {
  auto grid = TwoHexGrid();
  MathParser mp;
  auto v = std::make_shared<CoefFunctionExpression<double>>(&mp);
  v->SetVector({Strs({"x", "y*2", "z^2"})});
  auto d = std::make_shared<CoefFunctionExpression<double>>(&mp);
  // The entries are given row by row, so in this 2 x 3 tensor D_12 is the last one, x*z, and v_1
  // is y*2.
  d->SetTensor({Strs({"1", "2", "3", "x", "y", "x*z"})}, 2, 3);
  const Vars vars = {{"p", Expr(mp, "x+y")}, {"v", v}, {"D", d}};
  auto c = std::make_shared<CoefFunctionCompound<double>>(&mp);
  c->SetScalar("2*p_R + v_1_R*D_12_R", vars);
  EXPECT_EQ(c->GetName(), "CoefFunctionCompound_double");
  EXPECT_EQ(c->GetDimType(), CoefFunction::SCALAR);
  CompareWithNumpy(
      *grid, [&](const LocPointMapped& lp) { double s; c->GetScalar(s, lp); return s; },
      "2*(x+y) + (y*2)*(x*z)");

  // Every tensor entry is bound to its own storage.
  auto entries = std::make_shared<CoefFunctionCompound<double>>(&mp);
  entries->SetVector(Strs({"D_00_R", "D_01_R", "D_02_R", "D_10_R", "D_11_R", "D_12_R"}), {{"D", d}});
  EXPECT_EQ(entries->GetVecSize(), 6u);
  Vector<double> out;
  // The midpoint of element 2 is (1.5, 0.5, 0.5), so the second row reads x = 1.5, y = 0.5 and x*z
  // = 0.75.
  entries->GetVector(out, MappedPoint(*grid, 2, Pt({0, 0, 0})));
  EXPECT_EQ(out.ToString(2), "[1, 2, 3, 1.5, 0.5, 0.75]");

  const std::string text = c->ToString();
  // D is listed before p, and the text is cut there, so the description of p and what follows it
  // are not compared.
  EXPECT_EQ(text.substr(0, text.find("\tvariable: p")),
            "CoefFunctionCompound\nexpression: '2*p_R + v_1_R*D_12_R\nregistered variables:\n"
            "\tvariable: D\n\ttype: TENSOR\n\tvalue: 2x3 tensor:\n1 2 3 \nx y x*z \n\n");
}

TEST(CoefFunctionCompound, Refusals) {
  auto grid = TwoHexGrid();
  const LocPointMapped lp = MappedPoint(*grid, 1, Pt({0, 0, 0}));
  MathParser mp;
  auto p = Expr(mp, "x");
  auto c = std::make_shared<CoefFunctionCompound<double>>(&mp);
  c->SetScalar("p_R", {{"p", p}});
  // SetScalar has already registered p, and a second registration is refused even for the same
  // object.
  EXPECT_EQ(ErrorOf([&] { c->RegisterCoefFunction("p", p); }),
            "A coefficient function with name 'p' was already registered!");
  EXPECT_EQ(ErrorOf([&] { c->RegisterCoefFunction("a+b", p); }),
            "The name 'a+b' of a coefficient function is no valid variable name: only letters, "
            "digits and '_' are allowed, not starting with a digit");
  EXPECT_EQ(ErrorOf([&] { c->RegisterCoefFunction("1p", p); }).substr(0, 13), "The name '1p'");

  auto imag = std::make_shared<CoefFunctionCompound<double>>(&mp);
  double s = 0;
  // Both calls sit in one lambda because the test leaves open which of them throws and with what
  // text.
  EXPECT_NE(MessageOf([&] {
              imag->SetScalar("p_I", {{"p", p}});
              imag->GetScalar(s, lp);
            }),
            "<no exception>")
      << "a real compound binds no imaginary names";

  auto growing = std::make_shared<CoefFunctionCompound<double>>(&mp);
  // The vector has 3 entries when it is registered, which is the size the compound then insists
  // on. The first evaluation matches and the second, with 4 entries, is refused.
  growing->SetVector(Strs({"g_0_R", "g_2_R"}), {{"g", std::make_shared<GrowingVector>()}});
  Vector<double> out;
  growing->GetVector(out, lp);
  EXPECT_EQ(out.ToString(2), "[1, 1]");
  EXPECT_EQ(ErrorOf([&] { growing->GetVector(out, lp); }),
            "The coefficient function 'g' of the compound returned a vector of 4 entries, but was "
            "registered with 3");

  auto vec = std::make_shared<CoefFunctionCompound<double>>(&mp);
  vec->SetVector(Strs({"x", "y", "z"}), {});
  // The divergence turns the vector into a scalar type. Its value is reached through the operator,
  // and GetScalar throws.
  vec->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE, 3, 3);
  EXPECT_EQ(vec->GetDimType(), CoefFunction::SCALAR);
  ASSERT_TRUE(vec->GetDivergenceOperator());
  EXPECT_EQ(vec->GetDivergenceOperator()->GetDimDof(), 3u);
  EXPECT_EQ(ErrorOf([&] { vec->GetScalar(s, lp); }),
            "CoefFunctionCompound: the divergence of a vector compound is not available as a "
            "scalar value");
  auto other = std::make_shared<CoefFunctionCompound<double>>(&mp);
  other->SetVector(Strs({"x", "y", "z"}), {});
  EXPECT_EQ(ErrorOf([&] { other->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE, 3, 2); }),
            "CoefFunctionCompound<Double>: Divergence need vectorial data!");
  // The type is already SCALAR after the refused call, so a repeat with matching sizes fails with
  // a different message.
  EXPECT_EQ(other->GetDimType(), CoefFunction::SCALAR);
  EXPECT_EQ(ErrorOf([&] { other->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE, 3, 3); }),
            "CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for scalar coefFunction");
}

TEST(CoefFunctionCompound, ComplexCompoundOfRealOperands) {
  auto grid = TwoHexGrid();
  const LocPointMapped lp = MappedPoint(*grid, 2, Pt({0, 0, 0}));
  MathParser mp;
  auto v = std::make_shared<CoefFunctionExpression<double>>(&mp);
  v->SetVector({Strs({"x", "y", "z"})});
  auto c = std::make_shared<CoefFunctionCompound<Complex>>(&mp);
  // The first string gives the real part and the second the imaginary part. At (1.5, 0.5, 0.5)
  // they are 3 * 1.5 + 1.5 = 6 and 0 + 0.5, as a real operand has no imaginary part.
  c->SetScalar({"p_R + v_0_R", "p_I + v_2_R"}, {{"p", Expr(mp, "x*3")}, {"v", v}});
  Complex value;
  c->GetScalar(value, lp);
  EXPECT_EQ(value, Complex(4.5 + 1.5, 0.5)) << "p_I reads 0";
  EXPECT_EQ(c->GetName(), "CoefFunctionCompound_complex");
  EXPECT_EQ(c->GetDependType(), CoefFunction::GENERAL);
}

TEST(CoefFunctionCompound, GenerateWithANonAnalyticOperand) {
  auto grid = TwoHexGrid();
  MathParser mp;
  // PlaceCoef has no formula text that could be merged with "x*y", so the difference is built as a
  // compound and evaluated operand by operand.
  CoefXprBinOp diff(&mp, std::make_shared<PlaceCoef>(), Expr(mp, "x*y"), OP_SUB);
  auto f = CoefFunction::Generate(&mp, REAL_PART, diff);
  EXPECT_EQ(f->GetName(), "CoefFunctionCompound_double");
  EXPECT_EQ(f->GetDependType(), CoefFunction::SPACE) << "the expression's dependency";
  CompareWithNumpy(
      *grid, [&](const LocPointMapped& lp) { double s; f->GetScalar(s, lp); return s; },
      "x + 10*y + 100*z - x*y");
}

TEST(ScalarDivergenceOperator, LinearTriangleGradientsAsOneRow) {
  InitStartupTables();
  auto grid = MakeGrid(2, {"t"}, {{0, 0}, {2, 0.5}, {0.5, 1.5}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  grid->FinishInit();
  LocPointMapped lp;
  auto map = grid->GetElemShapeMap(grid->GetElem(1), false);
  // The gradients of a linear triangle are the same everywhere in it, so the choice of the local
  // point does not affect the result.
  lp.Set(LocPoint(Pt({0.2, 0.3})), map, 0.0);
  ScalarDivergenceOperator<FeH1, 2, double> op;
  Matrix<double> b, bt;
  op.CalcOpMat(b, lp, map->GetBaseFE());
  op.CalcOpMatTransposed(bt, lp, map->GetBaseFE());
  ASSERT_EQ(b.GetNumRows(), 1u);
  // Three nodes with two components each give six columns in the single row.
  ASSERT_EQ(b.GetNumCols(), 6u);
  ASSERT_EQ(bt.GetNumRows(), 6u);
  ASSERT_EQ(bt.GetNumCols(), 1u);
  const std::vector<double> expected = Numbers(RunScript("coef_reference.py", "trigrad 0 0 2 0.5 0.5 1.5"));
  ASSERT_EQ(expected.size(), 6u);
  for (UInt k = 0; k < 6; ++k) {
    EXPECT_NEAR(b[0][k], expected[k], 1e-14) << k;
    EXPECT_EQ(bt[k][0], b[0][k]) << "exactly the transpose";
  }
  EXPECT_EQ(op.GetDimDMat(), 1u);
  EXPECT_EQ(op.GetDiffOrder(), 1u);
  // Clone returns a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<BaseBOperator> copy(op.Clone());
  EXPECT_EQ(copy->GetName(), "ScalarDivergenceOperator");
  // The complex variant must hold the same real numbers with a zero imaginary part.
  Matrix<Complex> bc;
  copy->CalcOpMat(bc, lp, map->GetBaseFE());
  EXPECT_EQ(bc[0][3], Complex(b[0][3], 0));
}

} // namespace
} // namespace Tessaron::Test

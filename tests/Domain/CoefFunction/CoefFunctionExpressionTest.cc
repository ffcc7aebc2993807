/*
 * Checks coefficient functions defined by parsed text, real and complex: their values, text forms,
 * refused set-ups and use of parser handles. Values are read by two routes, at a mapped point of
 * an element and at bare coordinates without a grid. For reference values the points go to a
 * temporary file, a script evaluates them, and its numbers are compared in the same order. Each
 * test has its own parser, declared before the functions built on it so that they are destroyed
 * first.
 */
#include <random>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;
using RealExpr = CoefFunctionExpression<double>;
using ComplexExpr = CoefFunctionExpression<Complex>;

//! Writes the points one "x y z" line each into a file of dir.
std::string WritePoints(const TempDir& dir, const StdVector<Vector<double>>& points) {
  std::ostringstream text;
  // Seventeen significant digits bring a double back unchanged from text. The default of six would
  // move a coordinate near 5 by up to 5e-6, far more than the 1e-13 tolerance allows.
  text.precision(17);
  for (const Vector<double>& p : points)
    text << p[0] << " " << p[1] << " " << p[2] << "\n";
  const std::string path = dir.File("points.txt");
  WriteFile(path, text.str());
  return path;
}

TEST(CoefFunctionExpression, ScalarAtRandomPointsEqualsNumpy) {
  MathParser mp;
  auto f = std::make_shared<RealExpr>(&mp);
  f->SetScalar({"sin(x)*cos(y)+z^2"});
  // The text uses x, y and z but neither t nor f, hence a dependence on space alone.
  EXPECT_EQ(f->GetDependType(), CoefFunction::SPACE);
  // The fixed seed repeats the same points in every run, so a failing index can be looked up
  // again.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  StdVector<Vector<double>> points;
  for (int i = 0; i < 1000; ++i)
    points.Push_back(Pt({coord(gen), coord(gen), coord(gen)}));
  StdVector<double> values;
  f->GetScalarValuesAtCoords(points, values, nullptr, {});
  TempDir dir;
  const std::vector<double> expected =
      Numbers(RunScript("coef_reference.py", "eval 'sin(x)*cos(y)+z^2' " + WritePoints(dir, points)));
  ASSERT_EQ(expected.size(), 1000u);
  // The tolerance grows with the value: at z = 5 the result is near 25 and about 2.6e-12 is
  // allowed, while near zero it stays at 1e-13.
  for (UInt i = 0; i < 1000; ++i)
    EXPECT_NEAR(values[i], expected[i], 1e-13 * (1.0 + std::abs(expected[i]))) << i;
}

TEST(CoefFunctionExpression, DivergenceOfAVectorEqualsSympy) {
  auto grid = TwoHexGrid();
  MathParser mp;
  auto f = std::make_shared<RealExpr>(&mp);
  f->SetVector({Strs({"x^2", "x*y", "z"})});
  // From here on the three-component function answers as a scalar. By hand the divergence is 2*x +
  // x + 1 = 3*x + 1, the text expected from the script below.
  f->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE);
  EXPECT_EQ(f->GetDimType(), CoefFunction::SCALAR);
  EXPECT_FALSE(f->IsAnalytic());

  std::mt19937 gen(3);
  std::uniform_real_distribution<double> local(-1.0, 1.0);
  StdVector<Vector<double>> globals;
  std::vector<double> values, vectorValues;
  for (int i = 0; i < 20; ++i) {
    // Alternates between elements 1 and 2. The local coordinates are drawn in [-1, 1), and the
    // global ones are kept for the script.
    const LocPointMapped lpm = MappedPoint(*grid, 1 + i % 2, Pt({local(gen), local(gen), local(gen)}));
    Vector<double> g;
    globals.Push_back(lpm.GetGlobalCoord(g));
    double d = 0;
    f->GetScalar(d, lpm);
    values.push_back(d);
    Vector<double> v;
    f->GetVector(v, lpm);
    // The vector accessor still works after the switch and returns the divergence as its single
    // entry.
    ASSERT_EQ(v.GetSize(), 1u);
    vectorValues.push_back(v[0]);
  }
  TempDir dir;
  std::istringstream out(RunScript("coef_reference.py", "div 'x^2' 'x*y' z " + WritePoints(dir, globals)));
  std::string divergence;
  std::getline(out, divergence);
  EXPECT_EQ(divergence, "3*x + 1");
  // The script prints the symbolic result on its first line and the numbers after it. The extra
  // parentheses around the first argument keep this from being parsed as a function declaration.
  std::string rest((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  const std::vector<double> expected = Numbers(rest);
  ASSERT_EQ(expected.size(), values.size());
  for (UInt i = 0; i < values.size(); ++i) {
    EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
    // Both accessors must agree exactly, although each may differ from the script by 1e-6.
    EXPECT_EQ(vectorValues[i], values[i]);
  }
  // Scalars and tensors have no divergence.
  auto s = std::make_shared<RealExpr>(&mp);
  // The function needs its scalar form first, because the refusal names the kind it was set up as.
  s->SetScalar({"x"});
  EXPECT_EQ(ErrorOf([&] { s->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE); }),
            "CoefFunctionExpression: VECTOR_DIVERGENCE is not a valid operator for scalar coefFunction");
}

TEST(CoefFunctionExpression, TextForms) {
  MathParser mp;
  auto s = std::make_shared<RealExpr>(&mp);
  EXPECT_EQ(s->ToString(), "");
  s->SetScalar({"2*x"});
  EXPECT_EQ(s->ToString(), "2*x");
  std::string re, im;
  s->GetStrScalar(re, im);
  // A real function reports the text 0.0 for its imaginary part, so callers can treat both number
  // types alike.
  EXPECT_EQ(re + "|" + im, "2*x|0.0");

  auto v = std::make_shared<RealExpr>(&mp);
  v->SetVector({Strs({"x", "y", "z"})});
  EXPECT_EQ(v->ToString(), "[x, y, z]");
  EXPECT_EQ(v->GetVecSize(), 3u);
  StdVector<std::string> lr, li;
  v->GetStrVector(lr, li);
  EXPECT_EQ(li.ToString(0), "0.0 0.0 0.0");

  auto t = std::make_shared<RealExpr>(&mp);
  t->SetTensor({Strs({"1", "2", "3", "4"})}, 2, 2);
  // Entries are given row by row, so the second one, 2, lands in row 0, column 1.
  EXPECT_EQ(t->ToString(), "2x2 tensor:\n1 2 \n3 4 \n");
  EXPECT_EQ(ErrorOf([&] { t->SetTensor({Strs({"1", "2", "3"})}, 2, 2); }),
            "Tensor is supposed to have size 2 x 2, but only 3 entries have been provided!");
  EXPECT_EQ(t->GetDimType(), CoefFunction::TENSOR) << "a refused set-up changes nothing";
  EXPECT_EQ(t->ToString(), "2x2 tensor:\n1 2 \n3 4 \n");

  auto c = std::make_shared<ComplexExpr>(&mp);
  c->SetScalar({"x", "y"});
  EXPECT_EQ(c->ToString(), "(x, y )");
  // The complex variant reports a different name from the real one, which the factory tests see as
  // CoefFunctionExpression.
  EXPECT_EQ(c->GetName(), "CoefFunctionAnalytic");
  auto ct = std::make_shared<ComplexExpr>(&mp);
  ct->SetTensor({Strs({"1", "2"}), Strs({"3", "4"})}, 1, 2);
  EXPECT_EQ(ct->ToString(), "1x2 tensor:\n1+1j*3 2+1j*4 \n");
  auto cv = std::make_shared<ComplexExpr>(&mp);
  cv->SetVector({Strs({"x", "1"}), Strs({"y", "2"})});
  EXPECT_EQ(cv->ToString(), "Real-Part: x 1\nImag-Part: y 2");
  EXPECT_EQ(cv->GetComplexPart(IMAG_PART)->ToString(), "[y, 2]");
  // Asking for the complex part returns the very same object, whereas the imaginary part above is
  // a function built from the imaginary texts. INTEGER_PART yields a null pointer.
  EXPECT_EQ(cv->GetComplexPart(COMPLEX_PART).get(), cv.get());
  EXPECT_FALSE(cv->GetComplexPart(INTEGER_PART));
  LocPointMapped lp;
  double d;
  EXPECT_EQ(ErrorOf([&] { c->GetScalar(d, lp); }),
            "CoefFunction::GetScalar<Double> not overwritten by CoefFunctionAnalytic");
}

TEST(CoefFunctionExpression, AnExpressionThatDoesNotParseChangesNothing) {
  MathParser mp;
  auto c = std::make_shared<ComplexExpr>(&mp);
  c->SetScalar({"2*x", "y"});
  // The real text is valid and only the imaginary one fails. Both have to be accepted before
  // either replaces the old one; otherwise the real part at x = 3 would be 9 instead of 6.
  EXPECT_NE(MessageOf([&] { c->SetScalar({"3*x", "y+*"}); }), "<no exception>");
  EXPECT_EQ(c->ToString(), "(2*x, y )");
  StdVector<Vector<double>> points;
  points.Push_back(Pt({3, 4, 0}));
  StdVector<Complex> values;
  c->GetScalarValuesAtCoords(points, values, nullptr, {});
  EXPECT_EQ(values[0], Complex(6, 4)) << "the real handle keeps its expression";
}

TEST(CoefFunctionExpression, ComplexValuesAtPointsAndOwnHandles) {
  MathParser mp;
  StdVector<Vector<double>> points;
  points.Push_back(Pt({3, 4, 0}));
  points.Push_back(Pt({100, -1, 0}));
  {
    auto c = std::make_shared<ComplexExpr>(&mp);
    c->SetScalar({"2*x", "y-1"});
    StdVector<Complex> values;
    c->GetScalarValuesAtCoords(points, values, nullptr, {});
    EXPECT_EQ(values[0], Complex(6, 3));
    EXPECT_EQ(values[1], Complex(200, -2)) << "no element search: points anywhere";
    // A fresh parser numbers its handles from 1. With 4 evaluation slots the function holds
    // handles 1 to 8 and the next one is 9.
    const MathParser::Handle next = 1 + 2 * NumEvaluationSlots();
    EXPECT_EQ(mp.GetNewHandle(false), next) << "two handles of its own per evaluation thread";
    // Without this release the count after the block could not start at 1 again.
    mp.ReleaseHandle(next);
  }
  EXPECT_EQ(mp.GetNewHandle(false), 1u) << "both handles released";
}

TEST(CoefFunctionExpression, CoordinatesStayThePointsAfterANewGlobalVariable) {
  auto grid = TwoHexGrid();
  MathParser mp;
  auto f = std::make_shared<RealExpr>(&mp);
  f->SetScalar({"x+10*y"});
  StdVector<Vector<double>> points;
  points.Push_back(Pt({3, 4, 0}));
  StdVector<double> values;
  f->GetScalarValuesAtCoords(points, values, nullptr, {});
  EXPECT_EQ(values[0], 43.0);
  // Defining x globally binds it in every parser; the function rebinds.
  mp.RegisterVariable(MathParser::GLOBAL, "x", 99.0);
  // A handle still bound to the global x would give 99 + 40 = 139 instead of 43.
  f->GetScalarValuesAtCoords(points, values, nullptr, {});
  EXPECT_EQ(values[0], 43.0);
  mp.RegisterVariable(MathParser::GLOBAL, "y", -5.0);
  double d = 0;
  // Repeats the check through the element route; with y stuck at -5 the result would be x - 50.
  f->GetScalar(d, MappedPoint(*grid, 2, Pt({0, 0, 0})));
  EXPECT_EQ(d, 6.5);
}

} // namespace
} // namespace Tessaron::Test

/*
 * Constant coefficient functions are checked for the values, texts and parts they return without
 * any mesh behind them. A function is set up by filling one of its public value fields and then
 * naming the matching dimension type, which decides which field counts. The tests also fix how
 * numbers are printed, when a constant counts as zero, and how derivatives and coordinate systems
 * are treated.
 */
#include <cmath>
#include <limits>

#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

// The value is stored first and SetDimType follows, since the type tells the function that the
// scalar field is the one to read.
template <class T> std::shared_ptr<CoefFunctionConst<T>> ScalarConst(T value) {
  auto f = std::make_shared<CoefFunctionConst<T>>();
  f->scalarValue = value;
  f->SetDimType(CoefFunction::SCALAR);
  return f;
}

std::shared_ptr<CoefFunctionConst<double>> VectorConst(std::initializer_list<double> v) {
  auto f = std::make_shared<CoefFunctionConst<double>>();
  f->vectorValue = Pt(v);
  f->SetDimType(CoefFunction::VECTOR);
  return f;
}

TEST(NumberText, EqualsPythonsPercent17g) {
  // The list and the script's arguments must stay in the same order, as the output is read line by
  // line. 0.3333333333333333 parses to the same double as 1.0 / 3.0.
  const std::vector<double> values = {0.1, 2.0, 1e20, -0.0, 1.0 / 3.0, 6.02214076e23, 5e-324};
  const std::string python = RunScript("percent_17g.py", "0.1 2.0 1e20 -0.0 0.3333333333333333 "
                                                         "6.02214076e23 5e-324");
  std::istringstream lines(python);
  for (double v : values) {
    std::string expected;
    std::getline(lines, expected);
    EXPECT_EQ(NumberText(v), expected);
  }
  EXPECT_EQ(NumberText(0.1), "0.10000000000000001");
  EXPECT_EQ(NumberText(-0.0), "-0");
  // Infinity and NaN are checked against fixed texts, and the sign is kept for NaN as well.
  EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(NumberText(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(NumberText(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(NumberText(-std::numeric_limits<double>::quiet_NaN()), "-nan");
}

TEST(CoefFunctionConst, RealScalar) {
  auto f = ScalarConst(3.5);
  // The point is never set: a constant has the same value everywhere.
  LocPointMapped lp;
  double d = 0;
  f->GetScalar(d, lp);
  EXPECT_EQ(d, 3.5);
  Vector<double> v;
  // A scalar can be read as a vector with one entry, although GetVecSize still reports 0 for it.
  f->GetVector(v, lp);
  EXPECT_EQ(v.GetSize(), 1u);
  EXPECT_EQ(v[0], 3.5);
  EXPECT_EQ(f->GetVecSize(), 0u);
  EXPECT_EQ(f->ToString(), "3.5");
  std::string re, im;
  f->GetStrScalar(re, im);
  EXPECT_EQ(re, "3.5");
  EXPECT_EQ(im, "0.0");
  Complex c;
  f->GetScalar(c, lp);
  EXPECT_EQ(c, Complex(3.5, 0));
  // The real part of a real function is the object itself, so changing one changes the other.
  EXPECT_EQ(f->GetComplexPart(REAL_PART).get(), f.get());
  EXPECT_EQ(ErrorOf([&] { f->GetComplexPart(IMAG_PART); }),
            "Can only return the real-part of a real-valued coefFunction");
  EXPECT_TRUE(f->IsAnalytic());
  EXPECT_EQ(f->GetDependType(), CoefFunction::CONSTANT);
}

TEST(CoefFunctionConst, ComplexScalarAndItsParts) {
  auto f = ScalarConst(Complex(1, 2));
  EXPECT_EQ(f->ToString(), "(1,2)");
  // ToString prints six significant digits here, far fewer than the 17 of NumberText, so it cannot
  // carry a value exactly.
  EXPECT_EQ(ScalarConst(Complex(1.0 / 3.0, 0))->ToString(), "(0.333333,0)");
  std::string re, im;
  f->GetStrScalar(re, im);
  EXPECT_EQ(re, "1");
  EXPECT_EQ(im, "2");
  EXPECT_EQ(f->GetComplexPart(COMPLEX_PART).get(), f.get());
  EXPECT_EQ(f->GetComplexPart(IMAG_PART)->ToString(), "2");
  EXPECT_EQ(f->GetComplexPart(REAL_PART)->ToString(), "1");
  // A part that is none of real, imaginary or complex yields a null pointer and no exception, so
  // callers have to test the result.
  EXPECT_FALSE(f->GetComplexPart(INTEGER_PART));
  LocPointMapped lp;
  double d;
  // A real function can be read as complex, but not the other way round, as the imaginary part
  // would be lost.
  EXPECT_EQ(ErrorOf([&] { f->GetScalar(d, lp); }),
            "CoefFunction::GetScalar<Double> not overwritten by CoefFunctionConst");
  EXPECT_EQ(ErrorOf([&] { f->InitModel(); }),
            "CoefFuncion::InitModel not overwritten by CoefFunctionConst");
}

TEST(CoefFunctionConst, IsZeroNeedsEveryEntryBelowTheSmallestNormal) {
  EXPECT_TRUE(std::make_shared<CoefFunctionConst<double>>()->IsZero()) << "NO_DIM";
  EXPECT_TRUE(ScalarConst(0.0)->IsZero());
  // The smallest normal double is about 2.2e-308. 1e-310 lies below it and counts as zero, while
  // 1e-300 does not.
  EXPECT_TRUE(ScalarConst(1e-310)->IsZero());
  EXPECT_FALSE(ScalarConst(1e-300)->IsZero());
  EXPECT_FALSE(ScalarConst(Complex(0, 1e-300))->IsZero());
  // A zero in the middle or at the front must not decide the answer; every entry has to be tiny.
  EXPECT_FALSE(VectorConst({1, 0, 5})->IsZero());
  EXPECT_FALSE(VectorConst({0, 0, 5})->IsZero());
  EXPECT_TRUE(VectorConst({0, 1e-320, 0})->IsZero());
  // An empty vector does not count as zero, unlike a function without any dimension type.
  EXPECT_FALSE(VectorConst({})->IsZero());
}

TEST(CoefFunctionConst, DerivativeOfAVectorIsZeroAndKeepsItsSize) {
  auto f = VectorConst({1, 2, 3});
  // The derivative of a constant is zero, so the stored entries are overwritten in place and the
  // original values are gone. The type stays VECTOR even for a divergence.
  f->SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE);
  EXPECT_EQ(f->GetDimType(), CoefFunction::VECTOR);
  EXPECT_EQ(f->vectorValue.ToString(2), "[0, 0, 0]");
  EXPECT_EQ(f->ToString(), "[0, 0, 0]");
}

TEST(CoefFunctionConst, DefaultSystemKeepsTheEarlierOne) {
  auto f = VectorConst({1, 2});
  DefaultCoordSystem def(nullptr);
  // This system differs from the default one in nothing but its name, and that is enough for it to
  // be kept.
  struct Named : DefaultCoordSystem {
    Named() : DefaultCoordSystem(nullptr) { name_ = "cyl"; }
  } other;
  f->SetCoordinateSystem(&other);
  // Setting the default system is ignored while another is present; passing null is the way to
  // remove it.
  f->SetCoordinateSystem(&def);
  EXPECT_EQ(f->GetCoordinateSystem(), &other);
  f->SetCoordinateSystem(nullptr);
  EXPECT_EQ(f->GetCoordinateSystem(), nullptr);
}

TEST(CoefFunctionConst, ValuesAtPointsAndTensorTexts) {
  auto f = ScalarConst(2.0);
  StdVector<Vector<double>> points;
  points.Push_back(Pt({0, 0, 0}));
  points.Push_back(Pt({1e9, 0, 0}));
  points.Push_back(Pt({0, 5, 0}));
  StdVector<double> s;
  // Neither a grid nor entity lists are needed, and the point at 1e9 gets its value without a
  // search.
  f->GetScalarValuesAtCoords(points, s, nullptr, {});
  EXPECT_EQ(s.ToString(0), "2 2 2");
  StdVector<Vector<double>> v;
  f->GetVectorValuesAtCoords(points, v, nullptr, {}, false);
  ASSERT_EQ(v.GetSize(), 3u);
  EXPECT_EQ(v[2].ToString(2), "[2]");

  auto t = std::make_shared<CoefFunctionConst<double>>();
  t->tensorValue.Resize(2, 2);
  t->tensorValue[0][0] = 1, t->tensorValue[0][1] = 2, t->tensorValue[1][0] = 3, t->tensorValue[1][1] = 4;
  t->SetDimType(CoefFunction::TENSOR);
  UInt rows = 0, cols = 0;
  StdVector<std::string> re, im;
  t->GetStrTensor(rows, cols, re, im);
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(cols, 2u);
  // Entries come out row by row. The imaginary texts are the literal "0.0", whereas real zeros and
  // whole numbers are printed without a decimal point.
  EXPECT_EQ(re.ToString(0), "1 2 3 4");
  EXPECT_EQ(im.ToString(0), "0.0 0.0 0.0 0.0");
}

} // namespace
} // namespace Tessaron::Test

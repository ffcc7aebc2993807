#include <cmath>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;
using RealTF = CoefFunctionTimeFreq<double>;
using ComplexTF = CoefFunctionTimeFreq<Complex>;

TEST(CoefFunctionTimeFreq, FollowsTheGlobalTimeWithoutFurtherCalls) {
  MathParser mp;
  mp.RegisterVariable(MathParser::GLOBAL, "t", 0.0);
  auto f = std::make_shared<RealTF>(&mp);
  f->SetScalar({"sin(t)"});
  LocPointMapped lp;
  double v = -1;
  f->GetScalar(v, lp);
  EXPECT_EQ(v, 0.0);
  mp.RegisterVariable(MathParser::GLOBAL, "t", 0.7);
  f->GetScalar(v, lp);
  EXPECT_EQ(v, std::sin(0.7));
  EXPECT_EQ(f->GetDependType(), CoefFunction::TIMEFREQ);
  EXPECT_EQ(f->GetName(), "CoefFunctionTimeFreq<double>");
}

TEST(CoefFunctionTimeFreq, AfterDestructionNothingIsCalledAndTheHandlesAreFree) {
  MathParser mp;
  mp.RegisterVariable(MathParser::GLOBAL, "f", 1.0);
  MathParser::Handle re = 0, im = 0;
  {
    auto c = std::make_shared<ComplexTF>(&mp);
    c->SetScalar({"f", "2*f"});
    re = 1, im = 2;
    EXPECT_TRUE(mp.IsVariableUsed(re, "f"));
    EXPECT_TRUE(mp.IsVariableUsed(im, "f"));
    mp.RegisterVariable(MathParser::GLOBAL, "f", 3.0);
    Complex v;
    c->GetScalar(v, LocPointMapped());
    EXPECT_EQ(v, Complex(3, 6));
  }
  EXPECT_FALSE(mp.IsVariableUsed(re, "f"));
  EXPECT_FALSE(mp.IsVariableUsed(im, "f"));
  EXPECT_EQ(MessageOf([&] { mp.ReleaseHandle(re); }), "MathParser handle '1' is not registered!");
  // A callback on a destroyed object would be a use after free (ASan).
  mp.RegisterVariable(MathParser::GLOBAL, "f", 5.0);
}

TEST(CoefFunctionTimeFreq, SpaceDependenceIsRefusedBeforeAnythingChanges) {
  MathParser mp;
  auto f = std::make_shared<RealTF>(&mp);
  f->SetScalar({"t+1"});
  EXPECT_EQ(ErrorOf([&] { f->SetScalar({"x*t"}); }),
            "Expression 'x*t' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  EXPECT_EQ(ErrorOf([&] { f->SetVector({Strs({"t", "x", "1"})}); }),
            "Expression 't x 1' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  EXPECT_EQ(ErrorOf([&] { f->SetTensor({Strs({"t", "1", "2"})}, 2, 2); }),
            "Tensor is supposed to have size 2 x 2, but only 3 entries have been provided!");
  EXPECT_EQ(f->ToString(), "t+1");
  EXPECT_EQ(f->GetDimType(), CoefFunction::SCALAR);
  auto c = std::make_shared<ComplexTF>(&mp);
  EXPECT_EQ(ErrorOf([&] { c->SetScalar({"t", "y"}); }),
            "Expression '(t, y)' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  EXPECT_EQ(ErrorOf([&] { c->SetTensor({Strs({"1"}), Strs({"1", "2"})}, 1, 1); }),
            "Tensor is supposed to have size 1 x 1, but only 2 entries have been provided!");
  c->SetScalar({"1", "t"});
  EXPECT_EQ(c->ToString(), "(1, t )");
  EXPECT_EQ(c->GetComplexPart(IMAG_PART)->ToString(), "t");
}

TEST(CoefFunctionTimeFreq, VectorsAndStrings) {
  MathParser mp;
  auto f = std::make_shared<RealTF>(&mp);
  f->SetVector({Strs({"t", "2*t", "3"})});
  EXPECT_EQ(f->GetVecSize(), 3u);
  StdVector<std::string> re, im;
  f->GetStrVector(re, im);
  EXPECT_EQ(re.ToString(0) + "|" + im.ToString(0), "t 2*t 3|0.0 0.0 0.0");
  StdVector<Vector<double>> points;
  points.Push_back(Pt({1e6, 0, 0}));
  StdVector<Vector<double>> values;
  f->GetVectorValuesAtCoords(points, values, nullptr, {}, false);
  EXPECT_EQ(values[0].ToString(2), "[1, 2, 3]");
  auto s = std::make_shared<RealTF>(&mp);
  s->SetScalar({"4"});
  s->GetVectorValuesAtCoords(points, values, nullptr, {}, false);
  EXPECT_EQ(values[0].ToString(2), "[4]");
}

TEST(CoefFunctionTimeFreq, ScalarAtPointsInsideAndOutsideTheMesh) {
  auto grid = TwoHexGrid();
  MathParser mp;
  auto f = std::make_shared<RealTF>(&mp);
  f->SetScalar({"2+t"});
  StdVector<Vector<double>> points;
  points.Push_back(Pt({0.5, 0.5, 0.5}));
  points.Push_back(Pt({50, 0, 0}));
  StdVector<double> searched, kept;
  WarningLog log;
  f->GetScalarValuesAtCoords(points, searched, grid.get(), {});
  f->GetScalarValuesAtCoords(points, kept);
  EXPECT_EQ(searched.ToString(0), "3 0");
  EXPECT_EQ(kept.ToString(0), "3 3");
  EXPECT_EQ(log.Messages().size(), 2u) << "the search's warning and the zero-value warning";
}

} // namespace
} // namespace Tessaron::Test

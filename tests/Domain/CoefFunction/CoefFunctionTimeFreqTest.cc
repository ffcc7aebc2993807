/*
 * Checks functions of time and frequency alone, whose value is the same at each point and follows
 * the global variables t and f of the math parser. A test registers t or f with a new value and
 * evaluates again, without telling the function, so the update has to reach it through the parser.
 * Further tests cover the release of parser handles on destruction, the refusal of expressions in
 * x, y or z, and lookups with and without a grid. The last part runs scalars, vectors, tensors and
 * an expression tree through the same two settings, with the function built before or after the
 * first one.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"
#include "Domain/CoefFunction/CoefXpr.hh"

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
  // A default mapped point belongs to no element. It is enough here because the value does not
  // depend on the place.
  LocPointMapped lp;
  double v = -1;
  f->GetScalar(v, lp);
  EXPECT_EQ(v, 0.0);
  // Registering the name again replaces its value, and f is not touched in between.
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
    // A fresh parser hands out the handles 1 and 2 to the real and the imaginary part; the message
    // expected below, which names handle '1', rests on the same numbering.
    re = 1, im = 2;
    EXPECT_TRUE(mp.IsVariableUsed(re, "f"));
    EXPECT_TRUE(mp.IsVariableUsed(im, "f"));
    mp.RegisterVariable(MathParser::GLOBAL, "f", 3.0);
    Complex v;
    c->GetScalar(v, LocPointMapped());
    EXPECT_EQ(v, Complex(3, 6));
  }
  // The parser outlives the function, so it can be asked whether the destructor gave both handles
  // back.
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
  // Each refusal below must leave f as it was, with "t+1" and the scalar type, which is checked
  // after all three. A setter that stored its input before testing it would fail there.
  EXPECT_EQ(ErrorOf([&] { f->SetScalar({"x*t"}); }),
            "Expression 'x*t' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  EXPECT_EQ(ErrorOf([&] { f->SetVector({Strs({"t", "x", "1"})}); }),
            "Expression 't x 1' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  // A 2 x 2 tensor needs four entries and gets three. None of them depends on space, so it is the
  // size check that refuses.
  EXPECT_EQ(ErrorOf([&] { f->SetTensor({Strs({"t", "1", "2"})}, 2, 2); }),
            "Tensor is supposed to have size 2 x 2, but only 3 entries have been provided!");
  EXPECT_EQ(f->ToString(), "t+1");
  EXPECT_EQ(f->GetDimType(), CoefFunction::SCALAR);
  auto c = std::make_shared<ComplexTF>(&mp);
  EXPECT_EQ(ErrorOf([&] { c->SetScalar({"t", "y"}); }),
            "Expression '(t, y)' depends on spatial coordinates. Refusing to create CoefFunctionTimeFreq.");
  // The real list has the one entry a 1 x 1 tensor needs, but the imaginary list has two, and the
  // message reports that count: both parts are checked.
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
  // A real function reports an imaginary text of "0.0" for each component, so both lists have the
  // same length.
  EXPECT_EQ(re.ToString(0) + "|" + im.ToString(0), "t 2*t 3|0.0 0.0 0.0");
  StdVector<Vector<double>> points;
  // The point is far away, but no grid is passed, so nothing is searched and the kept values are
  // returned.
  points.Push_back(Pt({1e6, 0, 0}));
  StdVector<Vector<double>> values;
  f->GetVectorValuesAtCoords(points, values, nullptr, {}, false);
  // No t has been registered, so the parser's own value 1 applies and (t, 2*t, 3) gives (1, 2, 3).
  EXPECT_EQ(values[0].ToString(2), "[1, 2, 3]");
  auto s = std::make_shared<RealTF>(&mp);
  s->SetScalar({"4"});
  // Asked for vectors, a scalar function answers with vectors of one entry.
  s->GetVectorValuesAtCoords(points, values, nullptr, {}, false);
  EXPECT_EQ(values[0].ToString(2), "[4]");
}

TEST(CoefFunctionTimeFreq, ScalarAtPointsInsideAndOutsideTheMesh) {
  auto grid = TwoHexGrid();
  MathParser mp;
  auto f = std::make_shared<RealTF>(&mp);
  // With the parser's own t = 1 the value is 3.
  f->SetScalar({"2+t"});
  StdVector<Vector<double>> points;
  points.Push_back(Pt({0.5, 0.5, 0.5}));
  points.Push_back(Pt({50, 0, 0}));
  StdVector<double> searched, kept;
  WarningLog log;
  // With a grid each point is looked up first: (50, 0, 0) lies outside the mesh and gets 0 along
  // with the warnings. The call after it passes no grid and returns 3 for both points.
  f->GetScalarValuesAtCoords(points, searched, grid.get(), {});
  f->GetScalarValuesAtCoords(points, kept);
  EXPECT_EQ(searched.ToString(0), "3 0");
  EXPECT_EQ(kept.ToString(0), "3 3");
  EXPECT_EQ(log.Messages().size(), 2u) << "the search's warning and the zero-value warning";
}

} // namespace
} // namespace Tessaron::Test

namespace Tessaron::Test {
namespace {

//! The kept values of a time/frequency function, entry by entry (a tensor
//! row by row), as complex numbers whatever its type.
std::vector<Complex> KeptValues(CoefFunction& f) {
  LocPointMapped lp;
  std::vector<Complex> out;
  // The type of the argument has to match the function, so each shape has a complex and a real
  // branch. Real values are widened to complex numbers with a zero imaginary part, which lets one
  // comparison serve all cases.
  switch (f.GetDimType()) {
  case CoefFunction::SCALAR:
    if (f.IsComplex()) {
      Complex v;
      f.GetScalar(v, lp);
      out.push_back(v);
    } else {
      double v = 0;
      f.GetScalar(v, lp);
      out.push_back(v);
    }
    break;
  case CoefFunction::VECTOR:
    if (f.IsComplex()) {
      Vector<Complex> v;
      f.GetVector(v, lp);
      for (UInt i = 0; i < v.GetSize(); ++i)
        out.push_back(v[i]);
    } else {
      Vector<double> v;
      f.GetVector(v, lp);
      for (UInt i = 0; i < v.GetSize(); ++i)
        out.push_back(v[i]);
    }
    break;
  // Whatever is neither scalar nor vector is read as a tensor.
  default:
    if (f.IsComplex()) {
      Matrix<Complex> m;
      f.GetTensor(m, lp);
      for (UInt r = 0; r < m.GetNumRows(); ++r)
        for (UInt c = 0; c < m.GetNumCols(); ++c)
          out.push_back(m[r][c]);
    } else {
      Matrix<double> m;
      f.GetTensor(m, lp);
      for (UInt r = 0; r < m.GetNumRows(); ++r)
        for (UInt c = 0; c < m.GetNumCols(); ++c)
          out.push_back(m[r][c]);
    }
  }
  return out;
}

// Every kind of time/frequency function follows the global t and f from
// their first setting on, built before that setting (its own t = f = 1
// replaced by the global ones) or after it. Hand values at t = 0.5, f = 50
// (the first setting), then t = 5, f = 4.
TEST(CoefFunctionTimeFreq, FollowsTimeAndFrequencyFromTheFirstSettingOn) {
  using Build = std::function<std::shared_ptr<CoefFunction>(MathParser&)>;
  struct Case {
    const char* what;
    Build build;
    std::vector<Complex> first, second;
  };
  // Returns a builder instead of a function, because the parser exists only once a case runs. The
  // captured pointer refers to a string literal and so stays valid.
  auto realScalar = [](const char* e) {
    return [e](MathParser& mp) {
      auto f = std::make_shared<RealTF>(&mp);
      f->SetScalar({e});
      return std::shared_ptr<CoefFunction>(f);
    };
  };
  const double sinHalf = 0.479425538604203, sinFive = -0.9589242746631385;
  // Each case lists the values for both settings. For t*f these are 0.5 * 50 = 25 and 5 * 4 = 20.
  const Case cases[] = {
      {"10*t", realScalar("10*t"), {5.0}, {50.0}},
      {"1000*f", realScalar("1000*f"), {50000.0}, {4000.0}},
      {"sin(t)", realScalar("sin(t)"), {sinHalf}, {sinFive}},
      {"complex scalar (t, 2*f)",
       [](MathParser& mp) {
         auto f = std::make_shared<ComplexTF>(&mp);
         f->SetScalar({"t", "2*f"});
         return std::shared_ptr<CoefFunction>(f);
       },
       {Complex(0.5, 100)}, {Complex(5, 8)}},
      {"vector (t, t*f)",
       [](MathParser& mp) {
         auto f = std::make_shared<RealTF>(&mp);
         f->SetVector({Strs({"t", "t*f"})});
         return std::shared_ptr<CoefFunction>(f);
       },
       {0.5, 25.0}, {5.0, 20.0}},
      {"complex vector (t + i f, f)",
       [](MathParser& mp) {
         auto f = std::make_shared<ComplexTF>(&mp);
         // The first list holds the real parts and the second the imaginary ones, so the
         // components are t + i f and i f: (0.5, 50) and (0, 50) at the first setting.
         f->SetVector({Strs({"t", "0"}), Strs({"f", "f"})});
         return std::shared_ptr<CoefFunction>(f);
       },
       {Complex(0.5, 50), Complex(0, 50)}, {Complex(5, 4), Complex(0, 4)}},
      {"tensor 1 x 2 (t, f)",
       [](MathParser& mp) {
         auto f = std::make_shared<RealTF>(&mp);
         f->SetTensor({Strs({"t", "f"})}, 1, 2);
         return std::shared_ptr<CoefFunction>(f);
       },
       {0.5, 50.0}, {5.0, 4.0}},
      {"complex tensor 1 x 1 (t, 2*f)",
       [](MathParser& mp) {
         auto f = std::make_shared<ComplexTF>(&mp);
         f->SetTensor({Strs({"t"}), Strs({"2*f"})}, 1, 1);
         return std::shared_ptr<CoefFunction>(f);
       },
       {Complex(0.5, 100)}, {Complex(5, 8)}},
      {"expression tree t + 2*f",
       [](MathParser& mp) {
         // The two operands are functions themselves. Their sum must still count as depending on
         // time and frequency only, and gives 0.5 + 2 * 50 = 100.5, then 5 + 2 * 4 = 13.
         CoefXprBinOp sum(&mp, CoefFunction::GenerateScalar(&mp, REAL_PART, "t", ""),
                          CoefFunction::GenerateScalar(&mp, REAL_PART, "2*f", ""), OP_ADD);
         auto f = CoefFunction::Generate(&mp, REAL_PART, sum);
         EXPECT_EQ(f->GetDependType(), CoefFunction::TIMEFREQ);
         return f;
       },
       {100.5}, {13.0}},
  };
  // The allowed error is 1e-12 for expected values up to 1 in magnitude and grows in proportion
  // above that, so 50000 may differ by 5e-8.
  auto expectValues = [](CoefFunction& f, const std::vector<Complex>& expected, const std::string& what) {
    const std::vector<Complex> got = KeptValues(f);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_LT(std::abs(got[i] - expected[i]), 1e-12 * std::max(1.0, std::abs(expected[i])))
          << what << " entry " << i << ": " << got[i];
  };
  for (const Case& c : cases) {
    for (bool builtBefore : {true, false}) {
      const std::string what = std::string(c.what) + (builtBefore ? ", built before" : ", built after");
      // A new parser for each run; with a shared one the variables of the run before would already
      // be registered and "built before" would test nothing.
      MathParser mp;
      std::shared_ptr<CoefFunction> f;
      if (builtBefore)
        f = c.build(mp);
      mp.RegisterVariable(MathParser::GLOBAL, "t", 0.5);
      mp.RegisterVariable(MathParser::GLOBAL, "f", 50.0);
      if (!builtBefore)
        f = c.build(mp);
      expectValues(*f, c.first, what + ", first setting");
      // The variables change one after the other, and only the state after both is checked.
      mp.RegisterVariable(MathParser::GLOBAL, "t", 5.0);
      mp.RegisterVariable(MathParser::GLOBAL, "f", 4.0);
      expectValues(*f, c.second, what + ", second setting");
    }
  }
}

} // namespace
} // namespace Tessaron::Test

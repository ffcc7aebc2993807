/*
 * Pins down which class the CoefFunction factories choose for given texts. Texts without variables
 * become a constant, texts with only t or f a time/frequency function, and anything with a
 * coordinate an expression; for complex input both parts count. The same choice is checked for
 * vectors, for tensors and for results of binary operations, along with the messages for entry
 * counts that do not fit.
 */
#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoefFunction/CoefXpr.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

// One row of factory input with the expected class name, dependence and text.
struct ScalarCase {
  ComplexPart part;
  const char* re;
  const char* im;
  const char* name;
  CoefFunction::CoefDependType depend;
  const char* text;
};

TEST(CoefFunctionFactory, ScalarsGetTheCheapestClassThatFits) {
  MathParser mp;
  const std::vector<ScalarCase> cases = {
      {REAL_PART, "x*2", "", "CoefFunctionExpression", CoefFunction::SPACE, "x*2"},
      {REAL_PART, "sin(f)", "", "CoefFunctionTimeFreq<double>", CoefFunction::TIMEFREQ, "sin(f)"},
      {REAL_PART, "3.5", "", "CoefFunctionConst", CoefFunction::CONSTANT, "3.5"},
      {REAL_PART, "x*t", "", "CoefFunctionExpression", CoefFunction::GENERAL, "x*t"},
      {REAL_PART, "2", "1+*bad(", "CoefFunctionConst", CoefFunction::CONSTANT, "2"},
      {COMPLEX_PART, "1", "y", "CoefFunctionAnalytic", CoefFunction::SPACE, "(1, y )"},
      {COMPLEX_PART, "t", "2", "CoefFunctionTimeFreq<complex>", CoefFunction::TIMEFREQ, "(t, 2 )"},
      {COMPLEX_PART, "1", "2", "CoefFunctionConst", CoefFunction::CONSTANT, "(1,2)"},
  };
  for (const ScalarCase& c : cases) {
    // For REAL_PART the imaginary text is not even parsed: the row with the malformed "1+*bad("
    // still yields the constant 2. In complex rows one varying part is enough, so ("1", "y")
    // depends on space.
    auto f = CoefFunction::GenerateScalar(&mp, c.part, c.re, c.im);
    EXPECT_EQ(f->GetName(), c.name) << c.re;
    EXPECT_EQ(f->GetDependType(), c.depend) << c.re;
    EXPECT_EQ(f->GetDimType(), CoefFunction::SCALAR) << c.re;
    EXPECT_EQ(f->IsComplex(), c.part != REAL_PART) << c.re;
    EXPECT_EQ(f->ToString(), c.text) << c.re;
  }
  EXPECT_EQ(mp.GetNewHandle(false), 1u) << "the constants' scratch handles are released";
}

TEST(CoefFunctionFactory, VectorsAndTensors) {
  MathParser mp;
  auto v = CoefFunction::GenerateVector(&mp, REAL_PART, Strs({"1", "2", "3"}), {});
  EXPECT_EQ(v->GetName(), "CoefFunctionConst");
  EXPECT_EQ(v->GetDimType(), CoefFunction::VECTOR);
  EXPECT_EQ(v->GetVecSize(), 3u);
  auto cv = CoefFunction::GenerateVector(&mp, COMPLEX_PART, Strs({"1", "2"}), Strs({"3", "4"}));
  EXPECT_EQ(cv->ToString(), "[1+3j, 2+4j]");
  // Two real entries against one imaginary entry are refused rather than padded.
  EXPECT_EQ(ErrorOf([&] { CoefFunction::GenerateVector(&mp, COMPLEX_PART, Strs({"1", "2"}), Strs({"3"})); }),
            "Vector<Complex>::SetPart: Dimension of vectors do not match!");

  auto t = CoefFunction::GenerateTensor(&mp, REAL_PART, 2, 2, Strs({"1", "2", "3", "4"}), {});
  UInt rows = 0, cols = 0;
  t->GetTensorSize(rows, cols);
  // Packs both sizes into one comparison: 2 rows and 2 columns give 22.
  EXPECT_EQ(rows * 10 + cols, 22u);
  EXPECT_EQ(t->GetName(), "CoefFunctionConst");
  // Constants are counted like expressions.
  EXPECT_EQ(ErrorOf([&] { CoefFunction::GenerateTensor(&mp, REAL_PART, 2, 2, Strs({"1", "2", "3"}), {}); }),
            "Tensor is supposed to have size 2 x 2, but only 3 entries have been provided!");
  // The real part has its two entries and passes; the count of 1 in the message belongs to the
  // imaginary part.
  EXPECT_EQ(ErrorOf([&] {
              CoefFunction::GenerateTensor(&mp, COMPLEX_PART, 1, 2, Strs({"1", "2"}), Strs({"3"}));
            }),
            "Tensor is supposed to have size 1 x 2, but only 1 entries have been provided!");
  // A single entry with t takes the whole tensor out of the constant class.
  auto te = CoefFunction::GenerateTensor(&mp, REAL_PART, 1, 2, Strs({"t", "2"}), {});
  EXPECT_EQ(te->GetName(), "CoefFunctionTimeFreq<double>");
}

//! An expression with no dimension.
class NoDimXpr : public CoefXpr {
public:
  NoDimXpr() : CoefXpr(nullptr) {}
  void RegisterOperands(std::map<std::string, std::shared_ptr<CoefFunction>>&) override {}
  // Lets the test run Generate with the flag both unset and set; neither may accept an expression
  // without a dimension.
  void SetAnalytic(bool analytic) { isAnalytic_ = analytic; }
};

TEST(CoefFunctionFactory, GenerateFromExpressions) {
  MathParser mp;
  NoDimXpr none;
  EXPECT_EQ(ErrorOf([&] { CoefFunction::Generate(&mp, REAL_PART, none); }),
            "Unknown dimtype of coefficient function");
  none.SetAnalytic(true);
  EXPECT_EQ(ErrorOf([&] { CoefFunction::Generate(&mp, REAL_PART, none); }),
            "Unknown dimtype of coefficient function");

  auto a = CoefFunction::GenerateScalar(&mp, REAL_PART, "x", "");
  auto b = CoefFunction::GenerateScalar(&mp, REAL_PART, "2", "");
  // The operand x keeps the sum position-dependent, so it stays an expression. Each operand is put
  // in parentheses, which preserves precedence when it is itself a sum.
  CoefXprBinOp sum(&mp, a, b, OP_ADD);
  auto f = CoefFunction::Generate(&mp, REAL_PART, sum);
  EXPECT_EQ(f->GetName(), "CoefFunctionExpression");
  EXPECT_EQ(f->ToString(), "((x)  +  (2))");

  auto c = CoefFunction::GenerateScalar(&mp, COMPLEX_PART, "1", "2");
  // Both operands are the same constant 1+2j. Its square is 1 - 4 + 4j = -3+4j, and the product is
  // folded into a constant instead of staying text.
  CoefXprBinOp product(&mp, c, c, OP_MULT);
  auto g = CoefFunction::Generate(&mp, COMPLEX_PART, product);
  EXPECT_EQ(g->GetName(), "CoefFunctionConst");
  EXPECT_EQ(g->ToString(), "(-3,4)");
}

} // namespace
} // namespace Tessaron::Test

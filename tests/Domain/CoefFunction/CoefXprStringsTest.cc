/*
 * Pins the exact text that the operators produce and the messages they refuse with. The primitive
 * tests combine operand strings directly; the builder tests feed StrCoef operands from S, V and T
 * through Built, which constructs a CoefXprBinOp and asks for scalar, vector or tensor strings
 * according to its result type. The construction tests look at what is settled without any string:
 * result type, coordinate system and generated names. Texts are compared character by character,
 * so a changed space or bracket fails here even when the mathematics stays the same.
 */
#include <cstdlib>

#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "StrCoef.hh"

namespace Tessaron::Test {
namespace {

using E = CoefFunctionEnums;
using Coef = std::shared_ptr<CoefFunction>;

Coef S(const char* re, const char* im = nullptr, bool complex = false) {
  return std::make_shared<StrCoef>(E::SCALAR, Strs({re}), im ? Strs({im}) : StdVector<std::string>(),
                                   0, 0, complex);
}
Coef V(std::initializer_list<const char*> re) {
  return std::make_shared<StrCoef>(E::VECTOR, Strs(re), StdVector<std::string>());
}
// Entries are listed row by row: T(2, 2, {"a", "b", "c", "d"}) has a and b in its first row. The
// caller has to pass rows times cols texts, as nothing here compares the two.
Coef T(UInt rows, UInt cols, std::initializer_list<const char*> re) {
  return std::make_shared<StrCoef>(E::TENSOR, Strs(re), StdVector<std::string>(), rows, cols);
}

struct PrimitiveCase {
  const char* a;
  const char* b;
  CoefXprOpType op;
  const char* expected;
};

TEST(CoefXprPrimitives, RealCombinations) {
  // Whether zeros are folded depends on the operator: two zeros collapse to 0.0 under OP_SUB and
  // OP_DIV, with or without brackets around them, while POW keeps both operands and a product with
  // a single zero stays written out.
  const std::vector<PrimitiveCase> cases = {
      {"0", "0.0", OP_SUB, "0.0"},
      {"(0)", "(0.0)", OP_DIV, "0.0"},
      {"a", "0", OP_MULT, "((a)  *  (0))"},
      {"0", "0", POW, "((0)  ^  (0))"},
      {"a", "b", OP_MULT_TENSOR, "((a)  *  (b))"},
      {"a", "b", OP_ADD, "((a)  +  (b))"},
  };
  for (const PrimitiveCase& c : cases) {
    std::string result;
    ApplyBinaryFunc(result, c.a, c.b, c.op);
    EXPECT_EQ(result, c.expected) << c.a << " " << OpName(c.op) << " " << c.b;
  }
  std::string r;
  EXPECT_EQ(ErrorOf([&] { ApplyBinaryFunc(r, "a", "b", OP_CROSS); }),
            "No string representation for operand type");
  EXPECT_EQ(ErrorOf([&] { ApplyBinaryFunc(r, "a", "b", OP_NONE); }),
            " Unknown operand type '' to ApplyBinaryFunc");
  EXPECT_EQ(OpString(OP_MULT_TENSOR), "\xE2\x8A\x97");
  EXPECT_EQ(ErrorOf([] { NumOperands(static_cast<CoefXprOpType>(21)); }), "Case not implemented");
}

struct ComplexCase {
  // Both real parts come before both imaginary parts, in the argument order of
  // ApplyBinaryFuncComplex: "a", "b", "c", "d" means (a + ic) op (b + id).
  const char *re1, *re2, *im1, *im2;
  CoefXprOpType op;
  const char *real, *imag;
};

TEST(CoefXprPrimitives, ComplexCombinations) {
  // OP_MULT_CONJ conjugates the second operand: (a + ic)(b - id) has the parts ab + cd and cb -
  // ad. OP_DIV forms the same two sums and divides each by b*b + d*d. Zero terms are not dropped
  // symmetrically: with both imaginary parts 0.0, the product's imaginary part loses a * 0.0 but
  // keeps 0.0 * b.
  const std::vector<ComplexCase> cases = {
      {"a", "b", "0.0", "0.0", OP_ADD, "((a)  +  (b))", "0.0"},
      {"a", "b", "0.0", "0.0", OP_MULT, "((  (a)  *  (b)  ))", "((  (0.0)  *  (b)  ))"},
      {"0", "b", "c", "d", OP_MULT, "(- (  (c)  *  (d)  ))", "((  (c)  *  (b)  ))"},
      {"a", "b", "c", "d", OP_MULT, "((  (a)  *  (b)  ) - (  (c)  *  (d)  ))",
       "((  (a)  *  (d)  ) + (  (c)  *  (b)  ))"},
      {"a", "b", "c", "d", OP_MULT_CONJ, "((  (a)  *  (b)  ) + (  (c)  *  (d)  ))",
       "(-(  (a)  *  (d)  ) + (  (c)  *  (b)  ))"},
      {"0", "b", "0.0", "d", OP_MULT, "0.0", "0.0"},
      {"a", "b", "c", "d", OP_DIV,
       "(((  (a)  *  (b)  )+(  (c)  *  (d)  ))/(  ((  (b)  *  (b)  ) + (  (d)  *  (d)  ))  ))",
       "(((  (c)  *  (b)  )-(  (a)  *  (d)  )) / (  ((  (b)  *  (b)  ) + (  (d)  *  (d)  ))  ))"},
  };
  for (const ComplexCase& c : cases) {
    std::string re, im;
    ApplyBinaryFuncComplex(re, im, c.re1, c.re2, c.im1, c.im2, c.op);
    EXPECT_EQ(re, c.real) << OpName(c.op);
    EXPECT_EQ(im, c.imag) << OpName(c.op);
  }
  // re and im are inputs and outputs of the same call, so the function must have read the old a
  // and c before it overwrites them; otherwise a result would contain itself.
  std::string re = "a", im = "c";
  ApplyBinaryFuncComplex(re, im, re, "b", im, "d", OP_ADD);
  EXPECT_EQ(re + "|" + im, "((a)  +  (b))|((c)  +  (d))") << "outputs may be the inputs";
  EXPECT_EQ(ErrorOf([&] { ApplyBinaryFuncComplex(re, im, "a", "b", "c", "d", POW); }),
            "Complex POW operation not implemented");
  EXPECT_EQ(ErrorOf([&] { ApplyBinaryFuncComplex(re, im, "a", "b", "c", "d", OP_CROSS); }),
            "Missing operand type");
}

//! The strings of one builder call, real parts joined by "|".
struct BuilderCase {
  Coef a, b;
  CoefXprOpType op;
  const char* expected;
};

// Errors pass through whether the constructor or a string getter raises them, so Refusals can hold
// both kinds in one table. Only a scalar shows its imaginary text; vectors and tensors return
// their real parts, a tensor with its size in front, as in "2x2 ".
std::string Built(const Coef& a, const Coef& b, CoefXprOpType op) {
  CoefXprBinOp x(nullptr, a, b, op);
  StdVector<std::string> re, im;
  std::string r, i;
  UInt rows = 0, cols = 0;
  switch (x.GetDimType()) {
  case E::SCALAR:
    x.GetStrScalar(r, i);
    return r + " im " + i;
  case E::VECTOR:
    x.GetStrVector(re, im);
    return re.ToString(0, "|");
  default:
    x.GetStrTensor(rows, cols, re, im);
    return std::to_string(rows) + "x" + std::to_string(cols) + " " + re.ToString(0, "|");
  }
}

// The 2x2 product with zeros shows how sums are shortened: a product of two zeros disappears as
// the second summand, stays as 0.0 when it is the first, and a product with one zero is written
// out in full.
TEST(CoefXprBuilders, WorkedStrings) {
  // In a cross product a one-entry vector is the component normal to the plane: c with (b0, b1)
  // gives (-c*b1, c*b0), and OP_CROSS_REV flips both signs. In the Voigt product (s0, s1, s2) acts
  // as the matrix with rows (s0, s2) and (s2, s1). Tensor products have the Kronecker layout: 1x2
  // (a, b) with 2x1 (c, d) gives the rows (a*c, b*c) and (a*d, b*d).
  const std::vector<BuilderCase> cases = {
      {V({"a"}), V({"b"}), OP_MULT, "(((a)  *  (b))) im (0.0)"},
      {V({"0"}), V({"0.0"}), OP_MULT, "(0.0) im (0.0)"},
      {V({"a0", "a1"}), V({"b0", "b1"}), OP_MULT, "(((a0)  *  (b0))+((a1)  *  (b1))) im (0.0)"},
      {V({"a0", "a1", "a2"}), V({"b0", "b1", "b2"}), OP_CROSS,
       "((a1)  *  (b2)) - ((a2)  *  (b1))|((a2)  *  (b0)) - ((a0)  *  (b2))|"
       "((a0)  *  (b1)) - ((a1)  *  (b0))"},
      {V({"c"}), V({"b0", "b1"}), OP_CROSS, "-(((c)  *  (b1)))|((c)  *  (b0))"},
      {V({"c"}), V({"b0", "b1"}), OP_CROSS_REV, "((c)  *  (b1))|-(((c)  *  (b0)))"},
      {V({"s0", "s1", "s2"}), V({"b0", "b1"}), OP_MULT_VOIGT,
       "((s0)  *  (b0)) + ((s2)  *  (b1))|((s2)  *  (b0)) + ((s1)  *  (b1))"},
      {T(2, 2, {"a", "b", "c", "d"}), T(2, 2, {"e", "f", "g", "h"}), OP_MULT,
       "2x2 (((a)  *  (e)) + ((b)  *  (g)))|(((a)  *  (f)) + ((b)  *  (h)))|"
       "(((c)  *  (e)) + ((d)  *  (g)))|(((c)  *  (f)) + ((d)  *  (h)))"},
      {T(2, 2, {"a", "0", "0", "d"}), T(2, 2, {"e", "0.0", "0", "h"}), OP_MULT,
       "2x2 (((a)  *  (e)))|(((a)  *  (0.0)) + ((0)  *  (h)))|(((0)  *  (e)) + ((d)  *  (0)))|"
       "(0.0 + ((d)  *  (h)))"},
      {T(1, 2, {"a", "b"}), T(2, 1, {"c", "d"}), OP_MULT, "1x1 (((a)  *  (c)) + ((b)  *  (d)))"},
      {T(1, 2, {"a", "b"}), T(2, 1, {"c", "d"}), OP_MULT_TENSOR,
       "2x2 (((a)  *  (c)))|(((b)  *  (c)))|(((a)  *  (d)))|(((b)  *  (d)))"},
      {T(2, 1, {"a", "b"}), T(1, 1, {"c"}), OP_MULT_TENSOR, "2x1 (((a)  *  (c)))|(((b)  *  (c)))"},
      {V({"a0", "a1", "a2"}), V({"b0", "b1"}), OP_MULT_TENSOR,
       "3x2 (((a0)  *  (b0)))|(((a0)  *  (b1)))|(((a1)  *  (b0)))|(((a1)  *  (b1)))|"
       "(((a2)  *  (b0)))|(((a2)  *  (b1)))"},
      {V({"0"}), V({"0.0"}), OP_MULT_TENSOR, "1x1 0.0"},
      {T(2, 2, {"t00", "t01", "t10", "t11"}), V({"p0", "p1"}), OP_MULT,
       "((((t00)  *  (p0)))  +  (((t01)  *  (p1))))|((((t10)  *  (p0)))  +  (((t11)  *  (p1))))"},
  };
  for (const BuilderCase& c : cases)
    EXPECT_EQ(Built(c.a, c.b, c.op), c.expected) << OpName(c.op);
}

TEST(CoefXprBuilders, Refusals) {
  struct Refusal {
    Coef a, b;
    CoefXprOpType op;
    const char* message;
  };
  // Six Voigt entries describe a 3x3 matrix and need a vector of three, so two entries are
  // refused. The 2x3 by 2x3 product fails because three columns meet two rows. Two empty vectors
  // have equal sizes but are refused as well, since their product has no term to write.
  const std::vector<Refusal> cases = {
      {V({"a0", "a1"}), V({"b0", "b1"}), OP_CROSS, "Vector / cross product only defined in 1D and 3D"},
      {V({"s0", "s1", "s2", "s3", "s4", "s5"}), V({"b0", "b1"}), OP_MULT_VOIGT,
       "Dimension of arguments wrong."},
      {T(2, 3, {"a", "b", "c", "d", "e", "f"}), T(2, 3, {"a", "b", "c", "d", "e", "f"}), OP_MULT,
       "Tensors can not be multiplied: First tensor is of size 2 x 3 and second one is of size 2 x 3"},
      {V({"a"}), S("b"), OP_SUB, "Arguments must be both of vector type."},
      {T(1, 1, {"a"}), S("b"), OP_MULT, "Arguments must be both of tensor type."},
      {T(1, 2, {"a", "b"}), T(2, 1, {"a", "b"}), OP_ADD, "Both tensors must have the same dimension"},
      {T(2, 2, {"a", "b", "c", "d"}), V({"p0", "p1", "p2"}), OP_MULT, "Size must be compatible"},
      {S("a"), V({"b0"}), OP_DIV,
       "The only allowed (scalar,vector)->vector operations are OP_ADD, OP_SUB, OP_MULT, "
       "OP_MULT_CONJ and OP_DIV"},
      {S("a"), S("b"), OP_CROSS, "No string representation for operand type"},
      // Sizes the operations read beyond are refused, naming operation and sizes.
      {V({"a0", "a1"}), V({"b0"}), OP_ADD, "OP_ADD: operands with 2 and 1 entries can not be combined"},
      {V({"a0", "a1"}), V({"b0"}), OP_MULT_COMP,
       "OP_MULT_COMP: operands with 2 and 1 entries can not be combined"},
      {V({"a0", "a1", "a2"}), V({"b0", "b1"}), OP_CROSS,
       "OP_CROSS: operands with 3 and 2 entries can not be combined"},
      {V({"c"}), V({"b0"}), OP_CROSS_REV, "OP_CROSS_REV: operands with 1 and 1 entries can not be combined"},
      {V({"a0", "a1"}), V({"b0"}), OP_MULT, "OP_MULT: operands with 2 and 1 entries can not be combined"},
      {V({}), V({}), OP_MULT, "OP_MULT: operands with 0 and 0 entries can not be combined"},
  };
  for (const Refusal& c : cases)
    EXPECT_EQ(ErrorOf([&] { Built(c.a, c.b, c.op); }), c.message) << OpName(c.op);
}

TEST(CoefXprConstruction, DimensionRulesAndCoordinateSystems) {
  EXPECT_EQ(ErrorOf([] { CoefXprBinOp(nullptr, S("a"), S("b"), OP_NONE); }),
            "Operand must have exactly 2 operands");
  EXPECT_EQ(ErrorOf([] { CoefXprBinOp(nullptr, S("a"), T(1, 1, {"b"}), OP_ADD); }),
            "Can not apply a function on arguments of type SCALAR and TENSOR");
  EXPECT_EQ(ErrorOf([] { CoefXprBinOp(nullptr, V({"a"}), V({"b"}), OP_DIV); }),
            "Division of two vectors not defined");
  EXPECT_EQ(ErrorOf([] { CoefXprBinOp(nullptr, V({"a"}), V({"b"}), POW); }),
            "Operation for vector type not defined");
  EXPECT_EQ(ErrorOf([] { CoefXprBinOp(nullptr, T(1, 1, {"a"}), T(1, 1, {"b"}), OP_DIV); }),
            "Division of two tensors not defined");
  EXPECT_EQ(CoefXprBinOp(nullptr, V({"a"}), V({"b"}), OP_MULT_TENSOR).GetDimType(), E::TENSOR);
  EXPECT_EQ(CoefXprBinOp(nullptr, T(1, 1, {"a"}), V({"b"}), OP_CROSS).GetDimType(), E::VECTOR);

  // The operands are given plain addresses, so both systems are declared first and outlive them.
  // The two are built alike, so the refusal below rests on their being separate objects, not on
  // differing content.
  DefaultCoordSystem first(nullptr), second(nullptr);
  auto a = std::make_shared<StrCoef>(E::SCALAR, Strs({"a"}), StdVector<std::string>());
  auto b = std::make_shared<StrCoef>(E::SCALAR, Strs({"b"}), StdVector<std::string>());
  a->SetCoordSys(&first);
  b->SetCoordSys(&first);
  EXPECT_EQ(CoefXprBinOp(nullptr, a, b, OP_ADD).GetCoordinateSystem(), &first);
  b->SetCoordSys(&second);
  EXPECT_EQ(ErrorOf([&] { CoefXprBinOp(nullptr, a, b, OP_ADD); }),
            "Case of two distinct coordinate systemw within one expression is not tested yet");
}

//! A real, non-analytic vector of two components.
class PlainVector : public CoefFunction {
public:
  PlainVector() { dimType_ = VECTOR; }
  std::string GetName() const override { return "PlainVector"; }
  UInt GetVecSize() const override { return 2; }
};

// One operand makes the expression complex, the other makes it non-analytic. The string operand is
// then referred to by a variable too: its second entry appears as its generated name with _1_R and
// _1_I, not as br1 and bi1.
TEST(CoefXprBuilders, RealNonAnalyticVectorInComplexModeHasZeroImaginaryParts) {
  auto complexVector = std::make_shared<StrCoef>(E::VECTOR, Strs({"br0", "br1"}), Strs({"bi0", "bi1"}),
                                                 0, 0, true);
  auto plain = std::make_shared<PlainVector>();
  CoefXprBinOp x(nullptr, plain, complexVector, OP_ADD);
  ASSERT_TRUE(x.IsComplex());
  ASSERT_FALSE(x.IsAnalytic());
  StdVector<std::string> re, im;
  x.GetStrVector(re, im);
  // The names are generated, so the expected texts have to be put together from them. The map is
  // sorted by name and does not tell which operand is which, hence the match by pointer against
  // plain.
  std::map<std::string, std::shared_ptr<CoefFunction>> vars;
  x.RegisterOperands(vars);
  std::string first, second;
  for (const auto& [name, coef] : vars)
    (coef == plain ? first : second) = name;
  EXPECT_EQ(re[1], "((" + first + "_1_R)  +  (" + second + "_1_R))");
  EXPECT_EQ(im[1], "((0.0)  +  (" + second + "_1_I))") << "the real operand's imaginary part";
}

//! 0 when the first two expressions of the process are named _a to _d.
int FirstNamesExitCode() {
  // Iteration follows the sorted names, so the joined text does not depend on the order of
  // registration. The map also shares ownership of the operands, which outlive the two temporary
  // expressions.
  std::map<std::string, std::shared_ptr<CoefFunction>> vars;
  CoefXprBinOp(nullptr, S("a"), S("b"), OP_ADD).RegisterOperands(vars);
  CoefXprBinOp(nullptr, S("c"), S("d"), OP_SUB).RegisterOperands(vars);
  std::string names;
  for (const auto& entry : vars)
    names += entry.first + " ";
  return names == "_a _b _c _d " ? 0 : 1;
}

// Generated names count per process, so this runs in a process of its own.
TEST(CoefXprConstruction, NamesOfAFreshProcess) {
  EXPECT_EXIT(std::exit(FirstNamesExitCode()), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Tessaron::Test

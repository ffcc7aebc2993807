/*
 * Checks sparse polynomial arithmetic and the Legendre families along two routes. In the first,
 * seeded random operands and computed results are streamed as JSON text to RunHiCheck, where a
 * Python script judges them; an empty return string means agreement, otherwise its output shows up
 * in the failed comparison. In the second, small cases with hand-computed numbers pin down what
 * the test itself can state: key order, which terms are stored, result sizes and end-point values.
 * The Legendre functions are templates, so they are run on plain numbers, dual numbers and
 * polynomials to check values, derivatives and coefficients.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "FeBasis/Elements/Poly/DualNumber.hh"
#include "FeBasis/Elements/Poly/Legendre.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"
#include "HiTestSupport.hh"
#include "MatVec/Vector.hh"

using namespace Tessaron;
using Tessaron::Test::RunHiCheck;
using Tessaron::Test::PolysJson;
using Tessaron::Test::TermsJson;

namespace {

// Draws up to four terms with exponents 0 to 3. The count may be 0, which gives the polynomial
// without terms, and a repeated exponent tuple overwrites the earlier term, so the result can have
// fewer terms than draws.
template <UInt D>
Polynomial<D> RandomPolynomial(std::mt19937& rng) {
  std::uniform_int_distribution<int> exps(0, 3), count(0, 4);
  std::uniform_real_distribution<double> coeff(-2.0, 2.0);
  Polynomial<D> p;
  const int n = count(rng);
  for (int t = 0; t < n; ++t) {
    typename Polynomial<D>::Exponents k{};
    for (UInt j = 0; j < D; ++j)
      k[j] = static_cast<UInt>(exps(rng));
    // Some zero coefficients: zero terms are terms like any other.
    p[k] = t == 1 ? 0.0 : coeff(rng);
  }
  return p;
}

// Writes 6 rounds of 9 operations, 54 records for each D. Operands the operation ignores are drawn
// and written too, so all records have the same fields. The caller passes the same first flag to
// each instantiation, which keeps the commas right across dimensions.
template <UInt D>
void DumpOperations(std::ostringstream& out, bool& first, std::mt19937& rng) {
  const char* ops[] = {"add", "sub", "iadd", "mul", "smul", "muls", "sadd", "subs", "ssub"};
  std::uniform_real_distribution<double> coeff(-2.0, 2.0);
  for (int rep = 0; rep < 6; ++rep)
    for (const char* op : ops) {
      const Polynomial<D> p = RandomPolynomial<D>(rng), q = RandomPolynomial<D>(rng);
      const double s = coeff(rng);
      const std::string o = op;
      Polynomial<D> r;
      if (o == "add") r = p + q;
      else if (o == "sub") r = p - q;
      else if (o == "iadd") { r = p; r += q; }
      else if (o == "mul") r = p * q;
      else if (o == "smul") r = s * p;
      else if (o == "muls") r = p * s;
      else if (o == "sadd") r = s + p;
      else if (o == "subs") r = p - s;
      else r = s - p;
      // 17 significant digits bring a double back unchanged from text, so the script compares the
      // very numbers computed here.
      out.precision(17);
      out << (first ? "" : ",\n") << "{\"D\": " << D << ", \"op\": \"" << op << "\", \"s\": " << s
          << ", \"p\": " << TermsJson(p) << ", \"q\": " << TermsJson(q) << ", \"r\": " << TermsJson(r) << "}";
      first = false;
    }
}

// Works for a container with GetSize() and operator[]; an empty one gives "[]", which IntLegendre
// needs for n = 1.
template <class C>
std::string ValuesJson(const C& c) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  for (UInt i = 0; i < c.GetSize(); ++i)
    s << (i ? ", " : "") << c[i];
  return s.str() + "]";
}

// Writes each dual number as [value, derivative 0, derivative 1].
std::string DualsJson(const StdVector<DualNumber<2>>& c) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  for (UInt i = 0; i < c.GetSize(); ++i)
    s << (i ? ", [" : "[") << c[i].v << ", " << c[i].d[0] << ", " << c[i].d[1] << "]";
  return s.str() + "]";
}


} // namespace

TEST(HiPolynomial, OperationsEqualSympy) {
  std::mt19937 rng(11);
  std::ostringstream out;
  bool first = true;
  out << "{\"cases\": [";
  DumpOperations<1>(out, first, rng);
  DumpOperations<2>(out, first, rng);
  DumpOperations<3>(out, first, rng);
  out << "]}\n";
  EXPECT_EQ(RunHiCheck("check_hier_poly.py", "polynomials", out.str()), "");
}

// Keys compare lexicographically with the first variable's exponent most significant, so {0, 5}
// precedes {1, 0} although its total degree is higher.
TEST(HiPolynomial, KeyOrderAndZeroTerms) {
  Polynomial<2> p;
  p[{1, 2}] = 3.0;
  p[{1, 0}] = 2.0;
  p[{0, 5}] = 1.0;
  std::vector<std::array<UInt, 2>> order;
  for (const auto& term : p.GetTerms())
    order.push_back(term.first);
  EXPECT_EQ(order, (std::vector<std::array<UInt, 2>>{{0, 5}, {1, 0}, {1, 2}}));
  Polynomial<3> q;
  q[{0, 1, 0}] = 1.0;
  q[{0, 0, 1}] = 1.0;
  EXPECT_EQ(q.GetTerms().begin()->first, (std::array<UInt, 3>{0, 0, 1}));

  // (x - 1)(x + 1) keeps the cancelled x term until the degree query.
  const Polynomial<1> x = Polynomial<1>::Monomial(1.0, 0, 1);
  // The product is x^2 + (1 - 1) x - 1. The size must be read before GetMaxExponent, which removes
  // the cancelled term from r itself and takes the count from 3 to 2; r is not const for that
  // reason.
  Polynomial<1> r = (x + (-1.0)) * (x + 1.0);
  EXPECT_EQ(r.GetTerms().size(), 3u);
  EXPECT_EQ(r[{1}], 0.0);
  EXPECT_EQ(r.GetMaxExponent(0), 2u);
  EXPECT_EQ(r.GetTerms().size(), 2u);

  // s - p flips every sign; p * (no term) has no term.
  const Polynomial<1> d = 1.0 - x;
  EXPECT_EQ(d.GetTerms().at({0}), 1.0);
  EXPECT_EQ(d.GetTerms().at({1}), -1.0);
  EXPECT_TRUE((Polynomial<1>() * x).GetTerms().empty());
}

TEST(HiPolynomial, MaxExponentDropsOnlyNegligibleTerms) {
  struct Case { double coeff; UInt degree; };
  // The polynomial is coeff * y^3 + x, so the degree in y is 3 if the first term counts and 0 if
  // it is dropped. The cases place the limit between 1e-17 and 1e-16 in magnitude, whatever the
  // sign, and NAN counts as a term to keep.
  for (const Case& c : {Case{1e-17, 0}, Case{-1e-17, 0}, Case{1e-16, 3}, Case{-2e-16, 3}, Case{NAN, 3}}) {
    Polynomial<2> p = Polynomial<2>::Monomial(c.coeff, 1, 3) + Polynomial<2>::Monomial(1.0, 0, 1);
    EXPECT_EQ(p.GetMaxExponent(1), c.degree) << c.coeff;
    // The removal persists: a term that was dropped stays dropped.
    EXPECT_EQ(p.GetTerms().size(), c.degree == 0 ? 1u : 2u) << c.coeff;
  }
  Polynomial<1> empty, zero(0.0);
  EXPECT_EQ(empty.GetMaxExponent(0), 0u);
  EXPECT_EQ(zero.GetMaxExponent(0), 0u);
}

TEST(HiLegendre, FamiliesEqualNumpyAndSympy) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> ux(-1.0, 1.0), ut(0.2, 1.5);
  std::ostringstream out;
  out.precision(17);
  out << "{\"values\": [";
  // The vectors are reused for all n, so a result of the wrong length would carry stale entries
  // into the JSON. At n = 1 il must go from 30 entries to none.
  Vector<double> il(30, 7.0), l, sil, sl;  // il starts longer: it must shrink
  for (UInt n = 1; n <= 20; ++n) {
    const double x = ux(rng), t = ut(rng);
    IntLegendre(il, n, x);
    Legendre(l, n, x);
    ScaledIntLegendre(sil, n, t, x);
    ScaledLegendre(sl, n, t, x);
    out << (n > 1 ? ", " : "") << "{\"n\": " << n << ", \"x\": " << x << ", \"t\": " << t
        << ", \"IntLegendre\": " << ValuesJson(il) << ", \"Legendre\": " << ValuesJson(l)
        << ", \"ScaledIntLegendre\": " << ValuesJson(sil) << ", \"ScaledLegendre\": " << ValuesJson(sl) << "}";
  }
  out << "], \"duals\": [";
  for (UInt n = 1; n <= 8; ++n) {
    DualNumber<2> x(ux(rng)), t(ut(rng));
    // Both arguments get arbitrary derivatives, so the chain rule is tested through x and t
    // together. The comma operator fixes the order of the draws.
    x.d[0] = ux(rng), x.d[1] = ux(rng), t.d[0] = ux(rng), t.d[1] = ux(rng);
    StdVector<DualNumber<2>> a, b, c, d;
    IntLegendre(a, n, x);
    Legendre(b, n, x);
    ScaledIntLegendre(c, n, t, x);
    ScaledLegendre(d, n, t, x);
    out << (n > 1 ? ", " : "") << "{\"n\": " << n << ", \"x\": [" << x.v << ", " << x.d[0] << ", " << x.d[1]
        << "], \"t\": [" << t.v << ", " << t.d[0] << ", " << t.d[1] << "], \"IntLegendre\": " << DualsJson(a)
        << ", \"Legendre\": " << DualsJson(b) << ", \"ScaledIntLegendre\": " << DualsJson(c)
        << ", \"ScaledLegendre\": " << DualsJson(d) << "}";
  }
  out << "], \"polys\": [";
  // Passing the bare variables as arguments makes the recursion build the functions' explicit
  // coefficients. In the scaled families y2 takes the place of t and y1 that of x.
  const Polynomial<1> x1 = Polynomial<1>::Monomial(1.0, 0, 1);
  const Polynomial<2> y1 = Polynomial<2>::Monomial(1.0, 0, 1), y2 = Polynomial<2>::Monomial(1.0, 1, 1);
  for (UInt n = 1; n <= 7; ++n) {
    StdVector<Polynomial<1>> a, b;
    StdVector<Polynomial<2>> c, d;
    IntLegendre(a, n, x1);
    Legendre(b, n, x1);
    ScaledIntLegendre(c, n, y2, y1);
    ScaledLegendre(d, n, y2, y1);
    out << (n > 1 ? ", " : "") << "{\"n\": " << n << ", \"IntLegendre\": " << PolysJson(a)
        << ", \"Legendre\": " << PolysJson(b) << ", \"ScaledIntLegendre\": " << PolysJson(c)
        << ", \"ScaledLegendre\": " << PolysJson(d) << "}";
  }
  out << "]}\n";
  EXPECT_EQ(RunHiCheck("check_hier_poly.py", "legendre", out.str()), "");
}

TEST(HiLegendre, HandValues) {
  Vector<double> r;
  IntLegendre(r, 1, 0.5);
  EXPECT_EQ(r.GetSize(), 0u);
  IntLegendre(r, 2, 0.5);
  ASSERT_EQ(r.GetSize(), 1u);
  // The first integrated function is (x^2 - 1) / 2, here (0.25 - 1) / 2.
  EXPECT_DOUBLE_EQ(r[0], -0.375);
  Legendre(r, 0, 0.3);
  ASSERT_EQ(r.GetSize(), 1u);
  EXPECT_EQ(r[0], 1.0);
  ScaledLegendre(r, 1, 2.0, 0.3);
  ASSERT_EQ(r.GetSize(), 2u);
  // The scaled function of degree 1 is x itself, whatever t is.
  EXPECT_EQ(r[1], 0.3);
  ScaledIntLegendre(r, 2, 0.7, 0.3);
  // Scaling replaces the 1 by t^2: (x^2 - t^2) / 2 with t = 0.7.
  EXPECT_NEAR(r[0], (0.09 - 0.49) / 2, 1e-15);
  StdVector<DualNumber<2>> d;
  // Coordinate seeds a unit derivative in direction 0, so d[0] must be the slope x = 0.3 and d[1]
  // must stay 0.
  IntLegendre(d, 2, DualNumber<2>::Coordinate(0.3, 0));
  EXPECT_NEAR(d[0].v, (0.09 - 1) / 2, 1e-15);
  EXPECT_NEAR(d[0].d[0], 0.3, 1e-15);
  EXPECT_EQ(d[0].d[1], 0.0);
  // L_n(+-1) = 0 and P_n(1) = 1.
  for (double x : {-1.0, 1.0}) {
    IntLegendre(r, 12, x);
    for (UInt k = 0; k < r.GetSize(); ++k)
      EXPECT_NEAR(r[k], 0.0, 1e-13) << k;
  }
  Legendre(r, 12, 1.0);
  for (UInt k = 0; k < r.GetSize(); ++k)
    EXPECT_NEAR(r[k], 1.0, 1e-13) << k;
}

/*
 * Compares the table of closed Newton-Cotes weights with exact fractions worked out by a Python
 * script. For each order k from 1 to 10 the script prints k and its k + 1 weights; the test runs
 * it, reads the numbers back and compares them for equality. The ends of the table are checked
 * too: order 0 is an empty rule and order 11 raises an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Utils/NewtonCotes.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;

namespace {

// Exact rational weights, found by solving the moment equations
// sum_i w_i x_i^j = 1/(j+1) with fractions; each printed as the nearest
// double. scipy's newton_cotes is checked against them as a second opinion.
const char* kReference = R"(
from fractions import Fraction
from scipy.integrate import newton_cotes
for k in range(1, 11):
    n = k + 1
    x = [Fraction(i, k) for i in range(n)]
    a = [[x[i] ** j for i in range(n)] + [Fraction(1, j + 1)] for j in range(n)]
    for c in range(n):
        p = next(r for r in range(c, n) if a[r][c] != 0)
        a[c], a[p] = a[p], a[c]
        for r in range(n):
            if r != c and a[r][c] != 0:
                f = a[r][c] / a[c][c]
                a[r] = [u - f * v for u, v in zip(a[r], a[c])]
    w = [a[i][n] / a[i][i] for i in range(n)]
    an, _ = newton_cotes(k, 1)
    assert all(abs(float(wi) - ai / k) <= 1e-14 for wi, ai in zip(w, an / 1.0))
    print(k, " ".join(repr(float(wi)) for wi in w))
)";

} // namespace

TEST(NewtonCotes, WeightsAreTheNearestDoublesOfTheExactFractions) {
  Tessaron::Test::TempDir dir;
  const std::string script = dir.File("reference.py");
  Tessaron::Test::WriteFile(script, kReference);
  std::string output;
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + script, &output), 0) << output;

  const StdVector<StdVector<double>> table = BuildClosedNewtonCotesWeights<StdVector<double>>();
  ASSERT_EQ(table.GetSize(), 11u);
  EXPECT_EQ(table[0].GetSize(), 0u);
  std::istringstream lines(output);
  UInt rules = 0;
  // The loop ends quietly when no further k can be read, so rules counts the orders; an output
  // that stopped early fails at the check for 10 below.
  for (UInt k; lines >> k; ++rules) {
    ASSERT_EQ(table[k].GetSize(), k + 1);
    double sum = 0.0;
    bool negative = false;
    for (UInt i = 0; i <= k; ++i) {
      std::string text;
      lines >> text;
      // Equality holds without a tolerance because repr prints a text that reads back as the same
      // double.
      EXPECT_EQ(table[k][i], std::strtod(text.c_str(), nullptr)) << "k=" << k << " i=" << i;
      sum += table[k][i];
      negative = negative || table[k][i] < 0;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14) << "k=" << k;
    // Up to order 10, negative weights occur in the rules of order 8 and 10 and in no other, so
    // their absence would be an error as well.
    EXPECT_EQ(negative, k == 8 || k == 10) << "k=" << k;
  }
  EXPECT_EQ(rules, 10u);

  // A few by hand: 1/2 1/2; 1/6 4/6 1/6; 7/90 32/90 12/90 32/90 7/90.
  EXPECT_EQ(table[1][0], 0.5);
  EXPECT_EQ(table[2][1], 4.0 / 6.0);
  EXPECT_EQ(table[3][1], 3.0 / 8.0);
  EXPECT_EQ(table[4][0], 7.0 / 90.0);
  EXPECT_EQ(table[4][2], 12.0 / 90.0);
}

TEST(NewtonCotes, OrderAboveTheTableIsRefused) {
  EXPECT_EQ(ClosedNewtonCotesRule(0).GetSize(), 0u);
  try {
    ClosedNewtonCotesRule(11);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "ClosedNewtonCotesRule: order 11 is above the largest order 10");
  }
}

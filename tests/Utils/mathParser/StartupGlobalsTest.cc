/*
 * Two tests compare the constants with their expected values and call no set-up function first.
 * The weight table is checked against exact fractions for the first four rules, and by size, sum
 * and sign for all ten.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Utils/mathParser/StartupGlobals.hh"

using namespace Tessaron;

TEST(StartupGlobals, ZeroTexts) {
  EXPECT_EQ(zeroText, "0");
  EXPECT_EQ(zeroTextDecimal, "0.0");
  EXPECT_EQ(zeroTextInteger, "0");
  EXPECT_EQ(zeroTextParen, "(0)");
  EXPECT_EQ(zeroTextDecimalParen, "(0.0)");
  EXPECT_EQ(zeroTextIntegerParen, "(0)");
  EXPECT_EQ(materialSchemaPath, "/VRT-Material/VRT_Material.xsd");
}

// The index k is the number of intervals: rule k has k + 1 weights, and slot 0 holds an empty
// vector.
TEST(StartupGlobals, ClosedNewtonCotesWeights) {
  ASSERT_EQ(closedNewtonCotesWeights.GetSize(), 11u);
  EXPECT_EQ(closedNewtonCotesWeights[0].GetSize(), 0u);
  // Exact fractions of the first rules, as the nearest doubles.
  const double expected[4][5] = {{1.0 / 2, 1.0 / 2},
                                 {1.0 / 6, 4.0 / 6, 1.0 / 6},
                                 {1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8},
                                 {7.0 / 90, 32.0 / 90, 12.0 / 90, 32.0 / 90, 7.0 / 90}};
  for (UInt k = 1; k <= 4; ++k)
    for (UInt i = 0; i <= k; ++i)
      EXPECT_EQ(closedNewtonCotesWeights[k][i], expected[k - 1][i]) << k << " " << i;
  for (UInt k = 1; k <= 10; ++k) {
    const Vector<double>& w = closedNewtonCotesWeights[k];
    ASSERT_EQ(w.GetSize(), k + 1);
    double sum = 0.0, smallest = 1.0;
    for (UInt i = 0; i <= k; ++i) {
      sum += w[i];
      smallest = std::min(smallest, w[i]);
    }
    // A rule scaled to the unit interval integrates the constant 1 exactly, so its weights add up
    // to 1 even when some are negative.
    EXPECT_NEAR(sum, 1.0, 1e-14) << k;
    // Only the rules with 9 and 11 points have negative weights.
    EXPECT_EQ(smallest < 0.0, k == 8 || k == 10) << k;
  }
}

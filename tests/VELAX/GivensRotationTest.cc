// Plane rotations of the Krylov solvers.

#include <gtest/gtest.h>

#include <cmath>

#include "VELAX/utils/math/GivensRotation.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Each row gives a, b and the expected c, s, r. The solution is not unique, so the rows also fix
// the sign: c is never negative and r takes the sign of a, as (-3, 4) gives s = -0.8 and r = 0.6 *
// -3 - 0.8 * 4 = -5. With a = 0 the sign moves to s, so r = |b|.
TEST(GivensRotation, RealCases) {
  struct Case {
    Double a, b, c, s, r;
  } cases[] = {
      {3, 4, 0.6, 0.8, 5}, {-3, 4, 0.6, -0.8, -5}, {0, -2, 0, -1, 2},
      {0, 0, 1, 0, 0},     {7, 0, 1, 0, 7},         {1e-3, -2e-3, 1 / std::sqrt(5.0), -2 / std::sqrt(5.0), std::sqrt(5.0) * 1e-3},
  };
  const GivensRotation rot(1);
  for (const Case& k : cases) {
    Double c, s, r;
    rot.ComputeGivensRotation(k.a, k.b, c, s, r);
    EXPECT_NEAR(c, k.c, 1e-15) << k.a << " " << k.b;
    EXPECT_NEAR(s, k.s, 1e-15);
    EXPECT_NEAR(r, k.r, 1e-15);
    // These two checks apply the rotation itself: the first row must give r, and the second must
    // cancel b.
    EXPECT_NEAR(c * k.a + s * k.b, r, 1e-14);
    EXPECT_NEAR(-s * k.a + c * k.b, 0.0, 1e-14);
  }
}

TEST(GivensRotation, ComplexCases) {
  struct Case {
    Complex f, g;
  } cases[] = {{0, Complex(0, 3)}, {1, 1}, {Complex(1, 2), Complex(-3, 0.5)}, {Complex(2, -1), 0}};
  const GivensRotation rot(1);
  for (const Case& k : cases) {
    Double c;
    Complex s, r;
    rot.ComputeGivensRotation(k.f, k.g, c, s, r);
    // c is real and not negative here, so the phase is carried by s and r. The second row
    // therefore needs the conjugate of s to cancel g.
    EXPECT_GE(c, 0.0);
    EXPECT_NEAR(std::abs(c * k.f + s * k.g - r), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(-std::conj(s) * k.f + c * k.g), 0.0, 1e-14);
    // The same answer as LAPACK's zlartg (mode 0).
    Double c0;
    Complex s0, r0;
    GivensRotation(0).ComputeGivensRotation(k.f, k.g, c0, s0, r0);
    EXPECT_NEAR(c, c0, 1e-14);
    EXPECT_NEAR(std::abs(s - s0), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(r - r0), 0.0, 1e-14);
  }
  Double c;
  Complex s, r;
  rot.ComputeGivensRotation(Complex(0), Complex(0, 3), c, s, r);
  // With f = 0 the result is compared exactly: s = conj(g)/|g| = -i turns g = 3i into the real r =
  // 3.
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(r, Complex(3, 0));
  EXPECT_EQ(s, Complex(0, -1));
}

// Mode 0 refuses real arguments although it serves complex ones above, while mode 2 refuses both.
// The texts are compared exactly, and the real and complex ones differ by an apostrophe.
TEST(GivensRotation, RefusedModes) {
  Double c, s, r;
  EXPECT_EQ(MessageOf([&] { GivensRotation(0).ComputeGivensRotation(1.0, 1.0, c, s, r); }),
            "Double is neither float nor double! Don't know what to do!");
  EXPECT_EQ(MessageOf([&] { GivensRotation(2).ComputeGivensRotation(1.0, 1.0, c, s, r); }),
            "Somethings broke! Should not have reached this line of code!");
  Complex cs, cr;
  EXPECT_EQ(MessageOf([&] { GivensRotation(2).ComputeGivensRotation(Complex(1), Complex(1), c, cs, cr); }),
            "Something's broke! Should not have reached this line of code!");
}

} // namespace
} // namespace Tessaron::Test

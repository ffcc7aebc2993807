// The dense reductions: the same bits with one thread and with many, close to
// a sum in long double, and the plain loop below the blocking size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "MatVec/BlockedSum.hh"
#include "MatVec/Vector.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Reductions {
  double inner, norm, distance;
  Complex innerComplex, avgComplex;
};

Reductions Reduce(const Vector<double>& x, const Vector<double>& y, const Vector<Complex>& z) {
  return {x.Inner(y), x.NormL2(), x.Distance(y), z.Inner(z.Conj()), z.Avg()};
}

TEST(Reductions, SameBitsWithOneAndWithManyThreads) {
  // Sizes below, at and above the blocking threshold, some not a multiple of
  // the block or of the lane count (a last block of 1 and of 13 entries).
  for (const UInt n : {1000u, REDUCTION_PARALLEL_MIN, 3u * REDUCTION_PARALLEL_MIN + 4097u,
                       REDUCTION_PARALLEL_MIN + 3u * REDUCTION_BLOCK + 13u}) {
    SCOPED_TRACE(n);
    std::mt19937_64 random(n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Vector<double> x(n), y(n);
    Vector<Complex> z(n);
    long double inner = 0.0L, squares = 0.0L;
    for (UInt i = 0; i < n; ++i) {
      // Magnitudes over many orders make the order of the additions visible.
      x[i] = value(random) * std::pow(10.0, 8.0 * value(random));
      y[i] = value(random);
      z[i] = Complex(value(random), value(random));
      inner += static_cast<long double>(x[i]) * y[i];
      squares += static_cast<long double>(x[i]) * x[i];
    }
    Reductions one, many;
    {
      Tessaron::Test::ScopedThreadCount threads(1);
      one = Reduce(x, y, z);
    }
    {
      Tessaron::Test::ScopedThreadCount threads(15);
      many = Reduce(x, y, z);
    }
    EXPECT_TRUE(SameBits(one.inner, many.inner)) << one.inner << " " << many.inner;
    EXPECT_TRUE(SameBits(one.norm, many.norm));
    EXPECT_TRUE(SameBits(one.distance, many.distance));
    EXPECT_TRUE(SameBits(one.innerComplex.real(), many.innerComplex.real()));
    EXPECT_TRUE(SameBits(one.innerComplex.imag(), many.innerComplex.imag()));
    EXPECT_TRUE(SameBits(one.avgComplex.real(), many.avgComplex.real()));
    EXPECT_NEAR(one.inner, static_cast<double>(inner), 1e-12 * std::sqrt(static_cast<double>(squares)) * std::sqrt(n));
    EXPECT_NEAR(one.norm, std::sqrt(static_cast<double>(squares)), 1e-13 * one.norm);
  }
}

TEST(Reductions, ShortVectorsSumInOneLoop) {
  // Below the threshold the entries are added one after the other: 1e16 + 1
  // loses the 1 each time. The blocked order gives each entry a lane of its
  // own and loses only the 1 that meets 1e16 when the lanes are joined:
  // ((1e16 + 1) + (1 + 1)) + ((1 + 1) + (1 + 1)) = 1e16 + 6.
  Vector<double> x(8, 1.0);
  x[0] = 1e16;
  Vector<double> ones(8, 1.0);
  EXPECT_EQ(x.Inner(ones), 1e16);
  EXPECT_EQ(BlockedSum<double>(8, [&x](UInt i) { return x[i]; }), 1e16 + 6.0);
}

TEST(Reductions, WideLoadsGiveTheSameBits) {
  // Machines with and without AVX2 take different code for a block; both must
  // add the same terms in the same order. Lengths cover a full block, lane
  // groups with and without a tail, and a tail alone; real and complex terms.
  if (!HasAvx2())
    GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> x(REDUCTION_BLOCK), y(REDUCTION_BLOCK);
  std::vector<Complex> z(REDUCTION_BLOCK);
  for (UInt i = 0; i < REDUCTION_BLOCK; ++i) {
    x[i] = value(random) * std::pow(10.0, 8.0 * value(random));
    y[i] = value(random);
    z[i] = Complex(value(random), value(random) * 1e6);
  }
  const auto inner = [&](UInt i) { return x[i] * y[i]; };
  const auto complexInner = [&](UInt i) { return z[i] * std::conj(z[(i * 7) % REDUCTION_BLOCK]); };
  for (const UInt last : {REDUCTION_BLOCK, 4000u + 3u, 64u, 5u}) {
    SCOPED_TRACE(last);
    EXPECT_TRUE(SameBits(LaneSum<double>(1, last, inner), LaneSumAvx2<double>(1, last, inner)));
    const Complex narrow = LaneSum<Complex>(0, last, complexInner);
    const Complex wide = LaneSumAvx2<Complex>(0, last, complexInner);
    EXPECT_TRUE(SameBits(narrow.real(), wide.real()));
    EXPECT_TRUE(SameBits(narrow.imag(), wide.imag()));
  }
}

TEST(Reductions, EveryEntryCountedOnceAtBlockAndLaneEnds) {
  // Integer terms below 2^53 sum exactly in any order, so a term dropped or
  // counted twice at the end of a lane group or of a block shows as a wrong
  // total: the sum of 0 .. n-1 is n (n - 1) / 2, of their squares
  // (n - 1) n (2n - 1) / 6.
  const UInt P = REDUCTION_PARALLEL_MIN, B = REDUCTION_BLOCK;
  for (const UInt n : {P, P + 1u, P + 7u, P + 8u, P + 9u, P + B - 1u, P + B + 1u, P + B + 15u}) {
    SCOPED_TRACE(n);
    Vector<double> x(n);
    for (UInt i = 0; i < n; ++i)
      x[i] = i;
    const std::uint64_t m = n;
    const double exact = static_cast<double>(m * (m - 1) / 2);
    const double squares = static_cast<double>((m - 1) * m * (2 * m - 1) / 6);
    EXPECT_EQ(x.NormL2Squared(), squares);
    EXPECT_EQ(BlockedSum<double>(n, [&x](UInt i) { return x[i]; }), exact);
    Vector<double> ones(n, 1.0);
    EXPECT_EQ(x.Inner(ones), exact);
  }
}

} // namespace
} // namespace Tessaron

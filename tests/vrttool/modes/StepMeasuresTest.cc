/*
 * Compares a test result with a reference result and checks the differences against numbers worked
 * by hand. Each comparison fills a third result with one difference per value and raises a running
 * maximum D, which the caller owns and which carries over from call to call. Real steps also hand
 * back the name of the result that raised D, while harmonic and eigenmode steps print their maxima
 * to a stream. The last test works one level lower and requires the scan behind the real measure
 * to give the same bits with one thread and with many.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "General/Exception.hh"
#include "MatVec/BlockedSum.hh"
#include "support/TestSupport.hh"
#include "vrttool/modes/StepMeasures.hh"

namespace Tessaron {
namespace {

using Complex = std::complex<double>;
constexpr double PI = 3.141592653589793;

// Only the number of names d0, d1, ... depends on dofs; it is not checked against the number of
// values. An empty list gives data of size 0, which the tests pass as the difference result so
// that the comparison has to size it.
template <class T>
std::shared_ptr<Result<T>> MakeResult(const std::vector<T>& values, const std::string& name = "r",
                                      unsigned int dofs = 1) {
  auto result = std::make_shared<Result<T>>();
  result->resultInfo = std::make_shared<ResultInfo>();
  result->resultInfo->resultName = name;
  for (unsigned int k = 0; k < dofs; ++k)
    result->resultInfo->dofNames.Push_back("d" + std::to_string(k));
  result->data.Resize(static_cast<UInt>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    result->data[static_cast<UInt>(i)] = values[i];
  return result;
}

// The angle is in degrees: Polar(2.0, 90) is 2i up to rounding.
Complex Polar(double amplitude, double degrees) { return std::polar(amplitude, degrees * PI / 180.0); }

TEST(StepMeasures, RealDifferencesPlainAndNormed) {
  struct Case {
    int normed;
    // startD is the maximum left by earlier steps and expectD the one after this step.
    double startD;
    std::vector<double> expectDiff;
    double expectD;
    bool renamed;
  };
  // The raw differences are |2 - 1| = 1 and |4 - 4| = 0, so normed the first is 1 / 4 = 0.25.
  // Starting from 0.1, both 0.25 and 1.0 raise D; starting from 0.5, the 0.25 does not.
  const Case cases[] = {
      {1, 0.1, {0.25, 0.0}, 0.25, true},  // divided by A = 4
      {0, 0.1, {1.0, 0.0}, 1.0, true},
      {1, 0.5, {0.25, 0.0}, 0.5, false}, // D already larger: kept, name kept
  };
  for (const Case& c : cases) {
    auto t = MakeResult<double>({2.0, 4.0}, "test");
    auto r = MakeResult<double>({1.0, 4.0}, "ref");
    auto d = MakeResult<double>({}, "test");
    double D = c.startD;
    std::string worst = "before";
    CompareRealStep(*t, *r, *d, c.normed, 4.0, D, worst);
    // Fatal on a mismatch, because the next lines index into data that started out empty.
    ASSERT_EQ(d->data.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(d->data[0], c.expectDiff[0]);
    EXPECT_DOUBLE_EQ(d->data[1], c.expectDiff[1]);
    EXPECT_DOUBLE_EQ(D, c.expectD);
    // Both t and d are named "test", so this rules out the name of the reference but does not tell
    // which of the two was used.
    EXPECT_EQ(worst, c.renamed ? "test" : "before");
  }
}

TEST(StepMeasures, IdenticalZeroDataWithZeroAmplitudeGivesZeroNotNaN) {
  auto t = MakeResult<double>({0.0, 0.0});
  auto r = MakeResult<double>({0.0, 0.0});
  auto d = MakeResult<double>({});
  double D = 0.0;
  std::string worst;
  // Dividing here would be 0 / 0, which is NaN, and NaN compares unequal to 0.0 in the checks
  // below.
  CompareRealStep(*t, *r, *d, 1, 0.0, D, worst);
  EXPECT_EQ(d->data[0], 0.0);
  EXPECT_EQ(d->data[1], 0.0);
  EXPECT_EQ(D, 0.0);
  // A real difference against a zero amplitude is infinite, never hidden.
  auto t2 = MakeResult<double>({0.0, 1e-9});
  CompareRealStep(*t2, *r, *d, 1, 0.0, D, worst);
  EXPECT_TRUE(std::isinf(D));
}

TEST(StepMeasures, DifferentLengthsAreRefusedInsteadOfReadOutOfRange) {
  auto t = MakeResult<double>({1.0, 2.0, 3.0});
  auto r = MakeResult<double>({1.0, 2.0});
  auto d = MakeResult<double>({});
  double D = 0.0;
  std::string worst;
  EXPECT_THROW(CompareRealStep(*t, *r, *d, 0, 1.0, D, worst), Exception);
  auto tc = MakeResult<Complex>({1.0, 2.0});
  auto rc = MakeResult<Complex>({1.0});
  auto dc = MakeResult<Complex>({});
  std::ostringstream out;
  // For the complex measures the first number is the count of degrees of freedom and the second
  // the normed flag.
  EXPECT_THROW(CompareHarmonicStep(*tc, *rc, *dc, 1, 0, D, out), Exception);
  EXPECT_THROW(CompareEigenmodeStep(*tc, *rc, *dc, 1, 0, D, out), Exception);
}

TEST(StepMeasures, PhaseDifferenceWrapsIntoPlusMinusPi) {
  struct Case {
    double testDeg, refDeg, expectDeg;
  };
  // 170 - (-170) = 340, and taking off a full turn gives -20; 0 - 90 = -90 is already in range.
  // The amplitudes 1 and 2 differ so that a result depending on them would show.
  const Case cases[] = {{170, -170, -20}, {-170, 170, 20}, {10, -30, 40}, {0, 90, -90}};
  for (const Case& c : cases)
    EXPECT_NEAR(PhaseDifference(Polar(1.0, c.testDeg), Polar(2.0, c.refDeg)) * 180.0 / PI,
                c.expectDeg, 1e-9)
        << c.testDeg << " vs " << c.refDeg;
}

TEST(StepMeasures, HarmonicSingleValueByHand) {
  auto t = MakeResult<Complex>({Complex(1, 0)});
  auto r = MakeResult<Complex>({Complex(0, 2)});
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::ostringstream out;
  // Not normed, d holds the signed amplitude difference in its real part and the phase difference
  // in degrees in its imaginary part. D is a relative measure even then: the larger of the real
  // and the imaginary difference, each divided by a.
  CompareHarmonicStep(*t, *r, *d, 1, 0, D, out);
  // a = 2, c = 1 - 2, phase 0 - 90 deg; reMax = 1/2, imMax = 2/2.
  EXPECT_DOUBLE_EQ(d->data[0].real(), -1.0);
  EXPECT_NEAR(d->data[0].imag(), -90.0, 1e-12);
  EXPECT_DOUBLE_EQ(D, 1.0);
  // The + maxima start from 0, so a step whose only difference is -1 prints 0 there and not -1.
  EXPECT_EQ(out.str(), "\n\tMaximum + amplitude difference:  0\n"
                       "\tMaximum - amplitude difference: -1\n"
                       "\tMaximum + phase difference:      0 deg\n"
                       "\tMaximum - phase difference:     -90 deg\n"
                       "\n\tMaximum overall rel. difference = 1\n\n");
}

TEST(StepMeasures, HarmonicBlocksRunOnOverDegreesOfFreedom) {
  // Two DOFs, one entity: dof 0 differs by +50 % of a, dof 1 is equal.
  auto t = MakeResult<Complex>({Complex(3, 0), Complex(2, 0)}, "r", 2);
  auto r = MakeResult<Complex>({Complex(2, 0), Complex(2, 0)}, "r", 2);
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::ostringstream out;
  CompareHarmonicStep(*t, *r, *d, 2, 1, D, out);
  // The second degree of freedom has no difference of its own, yet it prints 50 % again, because
  // the maxima are not set back to 0 between blocks. The 50 % is (3 - 2) / 2.
  const std::string block = "\n\tMaximum rel. + amplitude difference:  50 %\n"
                            "\tMaximum rel. - amplitude difference: 0 %\n"
                            "\tMaximum + phase difference:      0 deg\n"
                            "\tMaximum - phase difference:     0 deg\n";
  EXPECT_EQ(out.str(), block + block + "\n\tMaximum overall rel. difference = 0.5\n\n");
  EXPECT_DOUBLE_EQ(D, 0.5);
}

TEST(StepMeasures, EigenmodeSignFlipHasNoAmplitudeDifference) {
  // Each test value is the reference times -1: equal amplitudes, phases half a turn apart. The
  // sign of an eigenvector is arbitrary, so the phase goes into d but must not raise D, which
  // keeps its starting 0.25.
  auto t = MakeResult<Complex>({Complex(-1, -2), Complex(3, -1)});
  auto r = MakeResult<Complex>({Complex(1, 2), Complex(-3, 1)});
  auto d = MakeResult<Complex>({});
  double D = 0.25;
  std::ostringstream out;
  CompareEigenmodeStep(*t, *r, *d, 1, 1, D, out);
  EXPECT_DOUBLE_EQ(D, 0.25);
  for (UInt i = 0; i < 2; ++i) {
    EXPECT_NEAR(d->data[i].real(), 0.0, 1e-15);
    // Rounding decides whether half a turn comes out as +180 or -180, so only the size is checked.
    EXPECT_NEAR(std::abs(d->data[i].imag()), 180.0, 1e-9);
  }
  // An eigenmode step prints no block per degree of freedom, just the closing line with the D that
  // was carried in.
  EXPECT_EQ(out.str(), "\n\tMaximum overall rel. difference = 0.25\n\n");
}

TEST(StepMeasures, EigenmodeAmplitudeDifferenceNormedByLargestReference) {
  // The amplitudes are 1.5 against 1 and 4 against 4. The divisor is the largest reference
  // amplitude, 4, for both values, so the first gives 0.125 and not 0.5 / 1.
  auto t = MakeResult<Complex>({Complex(0, 1.5), Complex(4, 0)});
  auto r = MakeResult<Complex>({Complex(1, 0), Complex(0, -4)});
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::ostringstream out;
  CompareEigenmodeStep(*t, *r, *d, 1, 1, D, out);
  EXPECT_DOUBLE_EQ(d->data[0].real(), 0.5 / 4.0);
  EXPECT_DOUBLE_EQ(d->data[1].real(), 0.0);
  EXPECT_NEAR(d->data[1].imag(), 90.0, 1e-9); // 0 - (-90) deg
  EXPECT_DOUBLE_EQ(D, 0.125);
}

TEST(StepMeasures, MagnitudesBeyondTheLargestDoubleAreMeasured) {
  // |(h, h)| = 1.84e308 exceeds the largest double. By hand: harmonic,
  // |Im t - Im r| / a = 2h / (sqrt(2) h) = sqrt(2), and not normed the
  // amplitude difference 0; eigenmode, normed, (|(h, h)| - |(g, h)|) / |(g, h)|.
  const double h = 1.3e308, g = 1.0e308;
  auto t = MakeResult<Complex>({Complex(h, -h), Complex(1, 0)});
  auto r = MakeResult<Complex>({Complex(h, h), Complex(1, 0)});
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::ostringstream out;
  CompareHarmonicStep(*t, *r, *d, 1, 1, D, out);
  EXPECT_NEAR(D, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(d->data[0].real(), 0.0);
  EXPECT_NEAR(d->data[0].imag(), -90.0, 1e-12);
  D = 0.0;
  CompareHarmonicStep(*t, *r, *d, 1, 0, D, out);
  EXPECT_EQ(d->data[0].real(), 0.0);

  auto te = MakeResult<Complex>({Complex(h, h), Complex(1, 0)});
  auto re = MakeResult<Complex>({Complex(g, h), Complex(1, 0)});
  // The sqrt(2) left by the harmonic step is larger than the value expected here and would hide it
  // if D were not set back.
  D = 0.0;
  CompareEigenmodeStep(*te, *re, *d, 1, 1, D, out);
  // Worked out with the factor 1e308 cancelled, so nothing overflows: (1.8385 - 1.6401) / 1.6401
  // is about 0.121.
  const double expected = (std::sqrt(2.0) * 1.3 - std::hypot(1.0, 1.3)) / std::hypot(1.0, 1.3);
  EXPECT_NEAR(D, expected, 1e-14);
  // Not normed, the difference itself: (sqrt(2) 1.3 - hypot(1, 1.3)) 1e308.
  D = 0.0;
  CompareEigenmodeStep(*te, *re, *d, 1, 0, D, out);
  // D is about 1.98e307; scaling it down lets an absolute tolerance of 1e-14 make sense.
  EXPECT_NEAR(D / 1e308, std::sqrt(2.0) * 1.3 - std::hypot(1.0, 1.3), 1e-14);
}

TEST(StepMeasures, NoDegreesOfFreedomPrintsOnlyTheOverallLine) {
  auto t = MakeResult<Complex>({});
  auto r = MakeResult<Complex>({});
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::ostringstream out;
  // With no degrees of freedom, an entity count formed as values / dofs would be an integer
  // division by zero.
  CompareHarmonicStep(*t, *r, *d, 0, 0, D, out);
  EXPECT_EQ(out.str(), "\n\tMaximum overall rel. difference = 0\n\n");
}

TEST(StepMeasures, NaNNeverRaisesTheMaximum) {
  // The caller reports NaN values; the measure itself keeps D comparable.
  auto t = MakeResult<double>({std::nan(""), 2.0});
  auto r = MakeResult<double>({1.0, 1.0});
  auto d = MakeResult<double>({});
  double D = 0.0;
  std::string worst;
  CompareRealStep(*t, *r, *d, 0, 1.0, D, worst);
  EXPECT_DOUBLE_EQ(D, 1.0);
}

TEST(StepMeasures, AnalysisTypesWithoutMeasureChangeNothing) {
  auto t = MakeResult<Complex>({Complex(5, 0)});
  auto r = MakeResult<Complex>({Complex(1, 0)});
  auto d = MakeResult<Complex>({});
  double D = 0.0;
  std::string worst;
  std::ostringstream out;
  // D, d and the stream are shared by the three types, so the checks after the loop catch a change
  // made by any of them.
  for (auto type : {BasePDEEnums::BUCKLING, BasePDEEnums::MULTIHARMONIC, BasePDEEnums::UNDEFINED}) {
    EXPECT_FALSE(HasStepMeasure(type));
    CompareStep(type, *t, *r, *d, 1, 1, 1.0, D, worst, out);
  }
  EXPECT_EQ(D, 0.0);
  EXPECT_EQ(d->data.GetSize(), 0u);
  EXPECT_EQ(out.str(), "");
  // The counterpart, so that a function returning false for every type would not pass.
  EXPECT_TRUE(HasStepMeasure(BasePDEEnums::EIGEN_VALUE));
}

TEST(StepMeasures, OnePassScanGivesTheSameBitsWithOneAndWithManyThreads) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Below and well above the size from which the scan runs in parallel.
  for (const UInt n : {1000u, 5u * REDUCTION_PARALLEL_MIN + 7u}) {
    SCOPED_TRACE(n);
    // Seeding with n repeats the same data on each run.
    std::mt19937_64 random(n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> t(n), r(n);
    for (UInt i = 0; i < n; ++i) {
      // The power of ten spreads the references over twelve decades but keeps |r| at or below 1e6.
      // The ordinary differences therefore stay near 1e-3 or less, far under the planted 5e6.
      r[i] = value(random) * std::pow(10.0, 6.0 * value(random));
      t[i] = i % 3 == 0 ? r[i] : r[i] * (1.0 + 1e-9 * value(random));
    }
    // Planted: the largest difference, equal and differing infinities, a
    // NaN in each file, all near the end (another thread's share).
    const UInt k = n - 10;
    t[k] = r[k] + 5e6;
    t[k + 1] = r[k + 1] = inf;
    t[k + 2] = -inf;
    r[k + 2] = inf;
    t[k + 3] = nan;
    r[k + 4] = nan;
    auto test = MakeResult<double>(t, "test");
    auto ref = MakeResult<double>(r, "ref");
    for (const int normed : {0, 1}) {
      SCOPED_TRACE(normed);
      auto dOne = MakeResult<double>({}, "test");
      auto dMany = MakeResult<double>({}, "test");
      RealStepScan one, many;
      double amplitudeOne = 0.0, amplitudeMany = 0.0;
      {
        Tessaron::Test::ScopedThreadCount threads(1);
        // Taken under the same thread count as the scan, so that its bits are compared too. It has
        // to pass over the infinities and the NaN planted in ref, or the normed differences would
        // be useless.
        amplitudeOne = LargestFiniteMagnitude(*ref);
        one = ScanRealStep(test->data, ref->data, dOne->data, normed, amplitudeOne);
      }
      {
        Tessaron::Test::ScopedThreadCount threads(15);
        amplitudeMany = LargestFiniteMagnitude(*ref);
        many = ScanRealStep(test->data, ref->data, dMany->data, normed, amplitudeMany);
      }
      // Bytes are compared because == takes 0.0 and -0.0 as equal and a NaN as different from
      // itself.
      EXPECT_EQ(std::memcmp(&amplitudeOne, &amplitudeMany, sizeof(double)), 0);
      ASSERT_EQ(dOne->data.GetSize(), n);
      ASSERT_EQ(dMany->data.GetSize(), n);
      EXPECT_EQ(std::memcmp(dOne->data.GetPointer(), dMany->data.GetPointer(), n * sizeof(double)),
                0);
      for (const RealStepScan& scan : {one, many}) {
        EXPECT_TRUE(scan.testNaN);
        EXPECT_TRUE(scan.refNaN);
        // The pairs k + 1 to k + 4 hold an infinity or a NaN, which makes 4. The equal infinities
        // at k + 1 do not count as differing, which leaves 3.
        EXPECT_EQ(scan.nonFinite, 4u);
        EXPECT_EQ(scan.nonFiniteDiffering, 3u);
      }
      // -inf against inf is the largest difference; both runs see it.
      EXPECT_EQ(one.largestDiff, inf);
      EXPECT_EQ(many.largestDiff, inf);
      // inf - inf would be NaN; equal infinities have to count as no difference.
      EXPECT_EQ(dOne->data[k + 1], 0.0);
      const double planted = normed == 1 ? 5e6 / amplitudeOne : 5e6;
      // r[k] + 5e6 is rounded, so subtracting r[k] gives 5e6 back only nearly; the tolerance grows
      // with the expected value.
      EXPECT_NEAR(dOne->data[k], planted, 1e-9 * planted);
    }
  }
}

} // namespace
} // namespace Tessaron

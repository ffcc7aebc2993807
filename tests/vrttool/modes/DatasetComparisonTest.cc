/*
 * Runs the dataset comparison on small hand-made vectors and checks both the text it prints and
 * the L2DiffResult it fills. The record belongs to the caller and keeps its peaks between calls,
 * so some tests pass several datasets through one record and others preset its values. The
 * eigenvector tests find a divisor, scale the vectors in place and then inspect or compare the
 * scaled values. The last test prints summaries from records that were filled by hand or marked as
 * failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "vrttool/modes/DatasetComparison.hh"

namespace Tessaron {
namespace {

using Complex = std::complex<double>;
// Serves both as the peak stored for data that cannot be compared and as the widest tolerance a
// test can ask for.
constexpr double LARGEST = std::numeric_limits<double>::max();

// Callers name T themselves, so that integer literals and nested braces such as {2, -1} convert to
// the entry type.
template <class T>
Vector<T> Vec(std::initializer_list<T> values) {
  Vector<T> v(static_cast<UInt>(values.size()));
  UInt i = 0;
  for (const T& x : values)
    v[i++] = x;
  return v;
}

// Measure 0 tests the absolute difference against eps, measure 1 the relative one. The fixed
// arguments produce the path in LABEL; `record` is read as well as written, so earlier peaks
// influence the returned text.
std::string Compare(int measure, double eps, const Vector<double>& test, const Vector<double>& ref,
                    L2DiffResult& record) {
  std::ostringstream out;
  CompareDatasets(measure, eps, test, ref, false, 1, 2, "res", "reg", 1, record, out);
  return out.str();
}

// The entry count is that of the test vector: four test entries against three reference entries
// still print this header.
const std::string HEADER4 = "\n/Results/Mesh/MultiStep_1/Step_2/res/reg, 1x4 entries (real)\n";
const std::string HEADER3 = "\n/Results/Mesh/MultiStep_1/Step_2/res/reg, 1x3 entries (real)\n";
const std::string LABEL = "/Results/Mesh/MultiStep_1/Step_2/res/reg";

TEST(DatasetComparison, WorkedExampleAbsoluteMeasure) {
  L2DiffResult record;
  // The norms are sqrt(30) = 5.47723 and sqrt(30.81) = 5.55068, and 0.1 / 5.55068 gives 0.0180158.
  // Entry 3 holds both peaks, so one line reports them together.
  const std::string text =
      Compare(0, 1e-6, Vec<double>({1, 2, 3, 4}), Vec<double>({1, 2, 3, 4.1}), record);
  EXPECT_EQ(text, HEADER4 +
                      "ERROR: L2-Norm: test=5.47723 ref=5.55068 (info: rel_diff=0.0180158) "
                      "abs_diff=0.1 > 1e-06\n"
                      "  INFO: First dataset\n"
                      "  Test: min=1 avg=2.5 max=4\n"
                      "  Ref:  min=1 avg=2.525 max=4.1\n"
                      "  entry with largest abs and rel difference: dataset_index=3 test=4 "
                      "ref=4.1\n");
  // Hand-computed: |d| = 0.1, |ref| = sqrt(30.81).
  EXPECT_NEAR(record.maxAbsDiff, 0.1, 1e-14);
  EXPECT_NEAR(record.maxRelDiff, 0.1 / std::sqrt(30.81), 1e-14);
  EXPECT_EQ(record.maxAbsDiffAt, LABEL);
  EXPECT_EQ(record.maxRelDiffAt, LABEL);
}

TEST(DatasetComparison, IdenticalAndZeroReferences) {
  struct Case {
    int measure;
    Vector<double> test, ref;
    std::string line;
    double relAfter;
  };
  // A zero reference norm allows no quotient: two zero vectors count as identical, while a nonzero
  // test vector gets the largest relative difference.
  const Case cases[] = {
      {1, Vec<double>({1, 2, 3}), Vec<double>({1, 2, 3}), "OK: Identical data=1 2 3\n", 0.0},
      {1, Vec<double>({0, 0, 0}), Vec<double>({0, 0, 0}), "OK: Identical data=0 0 0\n", 0.0},
      {1, Vec<double>({0, 1, 0}), Vec<double>({0, 0, 0}), "ERROR: L2-Norm: test=1 ref=0\n", LARGEST},
  };
  for (const Case& c : cases) {
    L2DiffResult record;
    // The preset shows that none of these cases touches the absolute peak, not even the last one,
    // whose vectors differ by 1.
    record.maxAbsDiff = 0.5;
    EXPECT_EQ(Compare(c.measure, 1e-6, c.test, c.ref, record), HEADER3 + c.line);
    EXPECT_EQ(record.maxRelDiff, c.relAfter);
    EXPECT_EQ(record.maxAbsDiff, 0.5);
  }
  L2DiffResult record;
  Compare(1, 1e-6, Vec<double>({0, 1, 0}), Vec<double>({0, 0, 0}), record);
  EXPECT_EQ(record.maxRelDiffAt, "reference data is zero but test data is not " + LABEL);
  // The relative measure fails at every tolerance, the absolute one does not.
  EXPECT_FALSE(record.Passes(1, LARGEST));
  EXPECT_TRUE(record.Passes(0, LARGEST));
}

TEST(DatasetComparison, DataThatCannotBeComparedFailsTheRecord) {
  const double nan = std::nan("");
  struct Case {
    Vector<double> test, ref;
    std::string header, lines, reason;
  };
  // A NaN on both sides prints a warning instead of an error, but fails the record just the same.
  // The differing sizes are reported without any norms.
  const Case cases[] = {
      {Vec<double>({1, nan, 3}), Vec<double>({1, 2, 3}), HEADER3,
       "  ERROR: search for NaN gave test=1 ref=0\n", "NaN encountered in test data "},
      {Vec<double>({1, 2, 3}), Vec<double>({1, nan, 3}), HEADER3,
       "  ERROR: search for NaN gave test=0 ref=1\n", "NaN encountered in reference data "},
      {Vec<double>({1, nan, 3}), Vec<double>({nan, 2, 3}), HEADER3,
       "  WARNING: search for NaN gave test=1 ref=1\n",
       "NaN encountered in test and reference data "},
      {Vec<double>({1, 2, 3, 4}), Vec<double>({1, 2, 3}), HEADER4,
       "  WARNING: incompatible test_size=4 ref_size=3\n"
       "  ERROR: test and reference data have different sizes\n",
       "incompatible sizes of test and reference data "},
  };
  for (int measure : {0, 1}) {
    for (const Case& c : cases) {
      L2DiffResult record;
      EXPECT_EQ(Compare(measure, 1.0, c.test, c.ref, record), c.header + c.lines);
      EXPECT_EQ(record.maxAbsDiff, LARGEST);
      EXPECT_EQ(record.maxRelDiff, LARGEST);
      EXPECT_EQ(record.maxAbsDiffAt, c.reason + LABEL);
      EXPECT_EQ(record.maxRelDiffAt, c.reason + LABEL);
      // Failed under both measures, at every tolerance.
      EXPECT_FALSE(record.Passes(measure, LARGEST));
      // 1 - measure selects the other measure. Both peaks equal LARGEST here, so comparing value
      // and tolerance alone would let them pass; Passes has to recognise the failure itself.
      EXPECT_FALSE(record.Passes(1 - measure, LARGEST));
    }
  }
}

TEST(DatasetComparison, PeaksAndEqualValues) {
  // Relative measure: the second dataset raises the relative peak within
  // tolerance and the absolute one; the third equals the peaks and only
  // prints its verdict line.
  L2DiffResult record;
  // Sets the first peaks: 0.1 absolute and 0.1 / sqrt(13.41) = 0.0273 relative. The next call
  // raises them to 0.5 and 0.5 / sqrt(11.25) = 0.149.
  Compare(1, 0.5, Vec<double>({1, 2, 3}), Vec<double>({1, 2, 2.9}), record);
  const double firstRel = record.maxRelDiff;
  std::string text = Compare(1, 0.5, Vec<double>({1, 2, 3}), Vec<double>({1, 2, 2.5}), record);
  // Building the expected text with a stream gives the numbers the same default formatting as the
  // tool's output.
  std::ostringstream expect;
  const double dn = 0.5, rn = std::sqrt(1 + 4 + 6.25);
  expect << HEADER3 << "OK: L2-Norm: test=" << std::sqrt(14.0) << " ref=" << rn
         << " (info: abs_diff=" << dn << ") rel_diff=" << dn / rn << " <= 0.5\n"
         << "  Values: test=1 2 3 ref=1 2 2.5\n"
         << "  INFO: New rel peak value within tolerance: previous rel_diff=" << firstRel
         << " new=" << dn / rn << " <= 0.5\n"
         << "  INFO: New unconstrained abs peak value: previous abs_diff=" << 3 - 2.9
         << " new=" << dn << "\n";
  EXPECT_EQ(text, expect.str());
  // An equal value is no new peak, so a repeated dataset must not print the INFO lines again.
  text = Compare(1, 0.5, Vec<double>({1, 2, 3}), Vec<double>({1, 2, 2.5}), record);
  EXPECT_EQ(text.find("INFO"), std::string::npos) << text;

  // Absolute measure above tolerance.
  L2DiffResult abs;
  // Both presets lie below the coming differences, 0.1 and 0.0273, so both peaks are raised. Only
  // the absolute one is held against 0.05; the relative one is reported as unconstrained.
  abs.maxAbsDiff = 0.01;
  abs.maxRelDiff = 0.01;
  text = Compare(0, 0.05, Vec<double>({1, 2, 3}), Vec<double>({1, 2, 2.9}), abs);
  EXPECT_NE(text.find("  INFO: New unconstrained rel peak value: previous rel_diff=0.01 new="),
            std::string::npos) << text;
  EXPECT_NE(text.find("  ERROR: New abs peak value exceeds tolerance: previous abs_diff=0.01 "
                      "new=0.1 > 0.05\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("Test: min"), std::string::npos) << "no statistics for three entries";
}

TEST(DatasetComparison, ComplexStatisticsAndEntryLines) {
  L2DiffResult record;
  std::ostringstream out;
  // Real and imaginary parts have separate statistics: the test minimum (0,-1) is no entry of the
  // vector but joins the real part of entry 2 with the imaginary part of entry 1. Four entries
  // with two components each print as 2x2.
  const auto test = Vec<Complex>({{1, 1}, {2, -1}, {0, 0}, {4, 3}});
  const auto ref = Vec<Complex>({{1, 1}, {2, -2}, {0, 1}, {4, 3}});
  CompareDatasets(0, 1e-6, test, ref, true, 3, 7, "hist", "node 5", 2, record, out);
  const std::string text = out.str();
  // rfind with position 0 matches at the start of the text or nowhere, so this is a prefix check.
  EXPECT_EQ(text.rfind("\n/Results/History/MultiStep_3/Step_7/hist -> node 5, 2x2 entries "
                       "(complex)\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("  Test: min=(0,-1) avg=(1.75,0.75) max=(4,3)\n"), std::string::npos);
  EXPECT_NE(text.find("  Ref:  min=(0,-2) avg=(1.75,0.75) max=(4,3)\n"), std::string::npos);
  EXPECT_NE(text.find("  Different number of zeros: test=1 ref=0\n"), std::string::npos);
  // |d| = (0, 1, 1, 0): abs peak at 1 (first), rel peak at 2 (1/1 > 1/sqrt(8)).
  EXPECT_NE(text.find("  entry with largest rel difference: dataset_index=2 test=(0,0) "
                      "ref=(0,1)\n  entry with largest abs difference: dataset_index=1 "
                      "test=(2,-1) ref=(2,-2)\n"),
            std::string::npos)
      << text;
  EXPECT_DOUBLE_EQ(record.maxAbsDiff, std::sqrt(2.0));
}

TEST(DatasetComparison, ModeNormalisation) {
  // A mode scaled by 2 has MAC 1 and compares as identical.
  auto ref = Vec<Complex>({{1, 0}, {0, 3}, {-1, 1}});
  auto test = ref;
  for (UInt i = 0; i < test.GetSize(); ++i)
    test[i] *= Complex(2.0, 0.0);
  std::ostringstream out;
  // Both vectors are overwritten with their scaled values, which the comparison below relies on.
  // Entry 1 has the largest reference amplitude, 3, so the reference is divided by 3i and the test
  // mode by its own entry there, 6i.
  ASSERT_TRUE(NormaliseModes(test, ref, out));
  EXPECT_EQ(out.str(), "  MAC(test,ref) = 1\n  Normalizing modes by (0,6) (test), (0,3) (ref)\n");
  L2DiffResult record;
  std::ostringstream compared;
  CompareDatasets(1, 1e-6, test, ref, false, 1, 1, "mode", "all", 1, record, compared);
  EXPECT_NE(compared.str().find("OK: Identical data=0+-0.333333i 1+0i 0.333333+0.333333i\n"), std::string::npos) << compared.str();

  // A test mode that is zero where the reference peaks cannot be scaled.
  auto zeroAtPeak = Vec<Complex>({{1, 0}, {0, 0}, {1, 1}});
  // The reference peaks at entry 1, where the test mode is 0 and would give a zero divisor.
  auto ref2 = Vec<Complex>({{1, 0}, {0, 3}, {-1, 1}});
  std::ostringstream refused;
  EXPECT_FALSE(NormaliseModes(zeroAtPeak, ref2, refused));
  EXPECT_NE(refused.str().find("ERROR: cannot normalize modes"), std::string::npos);
  auto shorter = Vec<Complex>({{1, 0}});
  EXPECT_FALSE(NormaliseModes(shorter, ref2, refused));
}

TEST(DatasetComparison, AModeOnSeveralListsHasOneScale) {
  // The place is the largest reference entry over all lists, the first in
  // list order; a list whose vectors differ in length takes no part.
  const auto left = Vec<Complex>({{1, 0}, {0, 2}});
  const auto right = Vec<Complex>({{0, -2}, {1, 1}});
  // Its amplitude of about 12.7 would win, but the matching test list has two entries instead of
  // one.
  const auto odd = Vec<Complex>({{9, 9}});
  const auto leftTest = Vec<Complex>({{2, 0}, {0, 4}});
  const auto rightTest = Vec<Complex>({{0, 4}, {-2, -2}}); // the right part turned in sign
  const auto oddTest = Vec<Complex>({{9, 9}, {1, 1}});
  const ModeDivisors divisors =
      FindModeDivisors({&oddTest, &leftTest, &rightTest}, {&odd, &left, &right});
  ASSERT_TRUE(divisors.found);
  // Left entry 1 and right entry 0 both have amplitude 2, and the earlier list wins. The index
  // still counts the skipped list at position 0.
  EXPECT_EQ(divisors.list, 1u);
  EXPECT_EQ(divisors.entry, 1u);
  EXPECT_EQ(divisors.test, Complex(0, 4));
  EXPECT_EQ(divisors.ref, Complex(0, 2));

  // Every list divided by that one pair: the left parts agree, the turned
  // right part stays a difference of sign.
  auto t = rightTest, r = right;
  std::ostringstream out;
  ASSERT_TRUE(ScaleModes(t, r, divisors, false, out));
  EXPECT_EQ(out.str(), "");
  for (UInt i = 0; i < t.GetSize(); ++i)
    EXPECT_EQ(t[i], -r[i]) << i;

  // No reference entry above 0: a list zero in both modes is left as it is,
  // any other cannot be scaled.
  auto zeros = Vec<Complex>({{0, 0}, {0, 0}});
  auto zeroTest = zeros;
  EXPECT_TRUE(ScaleModes(zeroTest, zeros, ModeDivisors(), true, out));
  auto nonZeroTest = Vec<Complex>({{0, 0}, {1, 0}});
  EXPECT_FALSE(ScaleModes(nonZeroTest, zeros, ModeDivisors(), true, out));
}

TEST(DatasetComparison, SummaryLines) {
  L2DiffResult record;
  record.maxAbsDiff = 2e-7;
  record.maxAbsDiffAt = "A";
  // Comparisons with NaN are false, so the verdict must fail whatever is not within the tolerance,
  // rather than look for values above it.
  record.maxRelDiff = std::nan("");
  record.maxRelDiffAt = "R";
  std::ostringstream out;
  // With `true` the measure that is not tested follows as an INFO line, without a verdict even for
  // NaN; with `false` it is left out.
  PrintDiffSummary(record, 0, 1e-6, "for mesh results", true, out);
  PrintDiffSummary(record, 1, 1e-6, "overall", false, out);
  EXPECT_EQ(out.str(), "OK: Maximal abs diff for mesh results is 2e-07 <= 1e-06 at A\n"
                       "INFO: Maximal rel diff for mesh results is nan at R\n"
                       "ERROR: Maximal rel diff overall is nan > 1e-06 at R\n");

  // A dataset that could not be compared fails also where its value lies
  // within the tolerance.
  L2DiffResult failed;
  MarkDatasetFailed(failed, "NaN encountered in test data X");
  std::ostringstream largest;
  PrintDiffSummary(failed, 1, LARGEST, "overall", false, largest);
  EXPECT_EQ(largest.str(), "ERROR: Maximal rel diff overall is 1.79769e+308 and fails every "
                           "tolerance, also 1.79769e+308 at NaN encountered in test data X\n");
}

} // namespace
} // namespace Tessaron

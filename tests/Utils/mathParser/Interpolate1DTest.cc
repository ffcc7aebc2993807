/*
 * Tests the lookup of y for a given x in a two-column text file, where type 0 takes the nearest
 * sample, 1 interpolates linearly and 2 uses a cubic spline with zero end slopes. The first
 * successful use of a file stores its columns in sampleXCache and sampleYCache under the file
 * name, and later calls work from there. Rewriting a file therefore has no effect once a lookup
 * has read it, so the tests write their table before the first lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "General/Exception.hh"
#include "Utils/mathParser/Interpolate1D.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::TempDir;
using Tessaron::Test::WriteFile;

namespace {

std::string ErrorOf(const std::string& file, double x, double type) {
  try {
    Interpolate1D(file.c_str(), x, type);
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "no error";
}

struct Case {
  double x, type, expected;
};

} // namespace

TEST(Interpolate1D, CommentedTableByType) {
  TempDir dir;
  const std::string file = dir.File("ramp.dat");
  WriteFile(file, "# x y\n0 0\n1 10\n2 20\n");
  // Halfway between two samples type 0 takes the upper one, so 0.5 gives 10 and 0.4 gives 0. The
  // type is cut to a whole number: 1.9 acts as linear. Outside the table the end value is returned
  // whatever the type, even for the unknown type 7.
  const Case cases[] = {
      {0.5, 1, 5.0},  {0.5, 0, 10.0}, {0.4, 0, 0.0},  {1.5, 1.9, 15.0},
      {3.0, 0, 20.0}, {3.0, 1, 20.0}, {3.0, 2, 20.0}, {3.0, 7, 20.0},
      {-1, 0, 0.0},   {-1, 1, 0.0},   {-1, 2, 0.0},   {-1, 7, 0.0},
      {2.0, 1, 20.0}, {0.0, 1, 0.0},  {1.0, 0, 10.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), c.x, c.type), c.expected)
        << "x " << c.x << " type " << c.type;
  // Within the table an unknown type is an error. The message shows the truncated number, so -1.5
  // is reported as -1.
  EXPECT_EQ(ErrorOf(file, 0.5, 7), "Interpolation type 7 not known!");
  EXPECT_EQ(ErrorOf(file, 0.5, -1.5), "Interpolation type -1 not known!");
}

TEST(Interpolate1D, RepeatedXInBracketingPair) {
  TempDir dir;
  const std::string file = dir.File("step.dat");
  WriteFile(file, "0 0\n1 0\n1 5\n");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.5, 1), 0.0);
  // 1.0 is not beyond the last sample, so it is bracketed by the two samples at x = 1, which would
  // mean a division by zero. 0.5 uses the first pair and 1.5 lies past the end, so neither meets
  // the repeated value.
  EXPECT_EQ(ErrorOf(file, 1.0, 1), "You cannot have two equal x values!");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 1.5, 1), 5.0);
}

TEST(Interpolate1D, SingleSampleGivesItsValueEverywhere) {
  TempDir dir;
  const std::string file = dir.File("one.dat");
  WriteFile(file, "4 7\n");
  // With one sample the type is not even looked at: 9 gives no error, also at x = 4 itself.
  for (double x : {-10.0, 4.0, 5.0})
    for (double type : {0.0, 1.0, 2.0, 9.0})
      EXPECT_EQ(Interpolate1D(file.c_str(), x, type), 7.0);
}

TEST(Interpolate1D, LineEndsBlanksAndTrailingText) {
  TempDir dir;
  const std::string file = dir.File("mixed.dat");
  // Lines starting with %, ! or # are comments, and text after the second number is ignored. The
  // lone \r after "note" must end that line, otherwise the sample "1 3" would be swallowed by the
  // comment.
  WriteFile(file, "% header\r\n\r\n   \t \r\n  0 1  trailing words\r\n! note\r"
                  "1\t3\n\n2 5 # comment\n");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.5, 1), 2.0);
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 1.5, 1), 4.0);
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 100, 1), 5.0);
}

TEST(Interpolate1D, TextAfterZeroByteIsIgnored) {
  TempDir dir;
  const std::string file = dir.File("zero.dat");
  // The explicit length of 15 is needed because a string built from a plain literal would stop at
  // the zero byte.
  WriteFile(file, std::string("0 0\n1 1\n\0\n5 50\n", 15));
  // x = 3 lies past the last accepted sample, hence 1. Had "5 50" been read, the result would be
  // 25.5.
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 3, 1), 1.0);
}

TEST(Interpolate1D, ReadErrors) {
  TempDir dir;
  const std::string comma = dir.File("comma.dat");
  // One bad line rejects the whole file, although the first line is valid.
  WriteFile(comma, "0 0\n1, 10\n");
  EXPECT_EQ(ErrorOf(comma, 0.5, 1), "A problem occured while reading from '" +
                                        comma + "'.\nInvalid entry: '1, 10'");
  const std::string single = dir.File("single.dat");
  // The message quotes the entry without its surrounding blanks.
  WriteFile(single, "  3.5   \n");
  EXPECT_EQ(ErrorOf(single, 0.5, 1), "A problem occured while reading from '" +
                                         single + "'.\nInvalid entry: '3.5'");
  const std::string missing = dir.File("missing.dat");
  EXPECT_EQ(ErrorOf(missing, 0.5, 1),
            "Failed to open file '" + missing + "' containing data of sample function!");
}

TEST(Interpolate1D, FileWithoutDataIsRefusedAndNotCached) {
  TempDir dir;
  const std::string file = dir.File("empty.dat");
  for (const char* content : {"", "# only a comment\n\n  \r\n"}) {
    WriteFile(file, content);
    EXPECT_EQ(ErrorOf(file, 0.5, 1),
              "A problem occured while reading from '" + file + "'.\nInvalid entry: ''");
  }
  // A refused file left no entry: the next use reads it again.
  WriteFile(file, "0 2\n1 4\n");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.5, 1), 3.0);
}

TEST(Interpolate1D, FileIsReadOncePerName) {
  TempDir dir;
  const std::string file = dir.File("cached.dat");
  WriteFile(file, "0 0\n1 10\n");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.25, 1), 2.5);
  // Read afresh, this table would give 125 at 0.25; the unchanged 2.5 shows that the stored
  // samples are used.
  WriteFile(file, "0 100\n1 200\n");
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.25, 1), 2.5);
  // Not even the file's existence is needed after the first read.
  std::filesystem::remove(file);
  EXPECT_DOUBLE_EQ(Interpolate1D(file.c_str(), 0.25, 1), 2.5);
  ASSERT_EQ(sampleXCache.count(file), 1u);
  EXPECT_EQ(sampleXCache.at(file).GetSize(), 2u);
  EXPECT_EQ(sampleYCache.at(file)[1], 10.0);
}

TEST(Interpolate1D, ClampedSplineThroughThreeSamples) {
  TempDir dir;
  const std::string file = dir.File("hat.dat");
  WriteFile(file, "0 0\n1 1\n2 0\n");
  // Zero end slopes and the symmetry about x = 1 make the spline
  // 3x^2 - 2x^3 on [0, 1], mirrored on [1, 2].
  for (double x : {0.0, 0.25, 0.5, 0.75, 1.0, 1.3, 1.9, 2.0}) {
    // Maps the right half onto the left: x = 1.3 becomes u = 0.7, where the polynomial gives 1.47
    // - 0.686 = 0.784.
    const double u = x <= 1.0 ? x : 2.0 - x;
    EXPECT_NEAR(Interpolate1D(file.c_str(), x, 2), 3 * u * u - 2 * u * u * u, 1e-15)
        << "x " << x;
  }
  // Near an end the curve behaves like 3h^2, so the difference quotient is about 3e-6, within the
  // 1e-5 allowed.
  const double h = 1e-6;
  EXPECT_NEAR((Interpolate1D(file.c_str(), h, 2) - 0.0) / h, 0.0, 1e-5);
  EXPECT_NEAR((0.0 - Interpolate1D(file.c_str(), 2 - h, 2)) / h, 0.0, 1e-5);
}

TEST(Interpolate1D, RandomTableMatchesNumpyAndScipy) {
  TempDir dir;
  std::string output;
  const std::string script = Tessaron::Test::DataFile("MathParser/interpolation_reference.py");
  // The script receives the directory and has to leave table.dat there; its output holds one row
  // per query with x and the three expected values.
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + script + " " + dir.Path().string(),
                             &output),
            0)
      << output;
  const std::string file = dir.File("table.dat");
  std::istringstream lines(output);
  double x, linear, nearest, spline;
  int count = 0;
  while (lines >> x >> linear >> nearest >> spline) {
    EXPECT_NEAR(Interpolate1D(file.c_str(), x, 1), linear, 1e-12) << "x " << x;
    // Compared exactly, since type 0 returns a stored sample without arithmetic.
    EXPECT_EQ(Interpolate1D(file.c_str(), x, 0), nearest) << "x " << x;
    EXPECT_NEAR(Interpolate1D(file.c_str(), x, 2), spline, 1e-12) << "x " << x;
    ++count;
  }
  // Without this the test would pass if the script printed nothing.
  EXPECT_GT(count, 100);
}

TEST(Interpolate1D, NaturalEndsOfTheSplineRoutine) {
  // Natural ends (slopes above 9.9e29) through samples of a straight line:
  // every second derivative is 0.
  Vector<double> x, y, y2;
  x.Resize(4);
  y.Resize(4);
  for (UInt i = 0; i < 4; ++i) {
    // Uneven spacing, 0, 1, 4 and 9, so that the routine can't rely on equal steps.
    x[i] = i * i;
    y[i] = 2.0 * x[i] + 1.0;
  }
  SplineSecondDerivatives(x, y, 1e30, 1e30, y2);
  ASSERT_EQ(y2.GetSize(), 4u);
  for (UInt i = 0; i < 4; ++i)
    EXPECT_NEAR(y2[i], 0.0, 1e-14);
  // One sample: no curvature and no read beyond the table.
  x.Resize(1);
  y.Resize(1);
  SplineSecondDerivatives(x, y, 0.0, 0.0, y2);
  ASSERT_EQ(y2.GetSize(), 1u);
  EXPECT_EQ(y2[0], 0.0);
}

TEST(Interpolate1D, ConcurrentFirstUseReadsOneTable) {
  TempDir dir;
  const std::string file = dir.File("shared.dat");
  std::string content;
  for (int i = 0; i <= 200; ++i)
    content += std::to_string(i) + " " + std::to_string(3 * i) + "\n";
  WriteFile(file, content);
  // Each thread counts in its own element, which needs no lock; the results are checked after all
  // threads have joined.
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 400; ++k) {
        // At most 0.49 * 399 + 0.25 * 7 = 197.26, so x stays inside the table, where y = 3x holds.
        const double x = 0.49 * k + 0.25 * t;
        if (std::abs(Interpolate1D(file.c_str(), x, 1) - 3 * x) > 1e-12)
          ++wrong[t];
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
  // 201 samples, 0 to 200, show that the racing first reads did not append the table more than
  // once.
  EXPECT_EQ(sampleXCache.at(file).GetSize(), 201u);
}

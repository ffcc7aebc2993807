// The built program on comparisons at the ends of the double range: an
// eigenmode list far below the mode's largest entry, the MAC of modes beyond
// the largest double, the largest finite tolerance against data that cannot
// be compared, and a harmonic value whose modulus exceeds the largest
// double. References from numpy with every list scaled first
// (make_range_fixtures.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

namespace Tessaron {
namespace {

using Test::Contains;
using Test::Measurement;
using Test::ModeFixtureSuite;
using Test::RangeFixtureScript;
using Test::ToolRun;
using Test::ToolSandbox;

constexpr double SMALLEST = std::numeric_limits<double>::denorm_min();
const char* const LARGEST_EPS = "1.7976931348623157e308";

//! A measurement read with strtod, which also reads values below the
//! smallest normal double; NaN when there is none.
double SmallMeasurement(const std::string& out, const std::string& name) {
  const std::string open = "<DartMeasurement name=\"" + name + "\" type=\"numeric/double\">";
  const std::size_t at = out.find(open);
  return at == std::string::npos ? std::nan("")
                                  : std::strtod(out.c_str() + at + open.size(), nullptr);
}

bool Near(double printed, double exact) {
  return std::abs(printed - exact) <= 5e-6 * std::abs(exact);
}

class RangeEnds : public ModeFixtureSuite<RangeFixtureScript> {
protected:
  ToolRun Run(const std::vector<std::string>& arguments) { return box_.Run(arguments); }

  ToolSandbox box_;
};

//! The verdict line of the list "small" at a step.
std::string SmallListLine(const std::string& out, int step) {
  const std::string header =
      "/Results/Mesh/MultiStep_1/Step_" + std::to_string(step) + "/mechDisplacement/small, ";
  const std::size_t at = out.find('\n', out.find(header));
  if (at == std::string::npos || out.find(header) == std::string::npos)
    return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

//! The number after `key` in a line, read with strtod.
double ValueAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key);
  return at == std::string::npos ? std::nan("")
                                  : std::strtod(line.c_str() + at + key.size(), nullptr);
}

//! A printed difference against the exact 10^log10: six digits of it, or,
//! below the normal doubles, the exact value rounded up to a double (so at
//! least the smallest one).
bool MatchesSmall(double printed, double log10) {
  const double exact = std::pow(10.0, log10);
  return printed > 0.0 && printed >= exact * (1 - 5e-6) &&
         printed <= exact * (1 + 5e-6) + 2 * SMALLEST;
}

TEST_F(RangeEnds, AListFarBelowTheModesPeakKeepsItsDifference) {
  // One mode per step, its part on "small" turned against the part on
  // "big" that lies 0 to 400 orders of magnitude above it.
  const ToolRun rel =
      Run({"-m", "relL2diff", In("gaps.vrt"), In("gaps_turned.vrt"), "--eps", "1e-6"});
  EXPECT_EQ(rel.status, 1) << rel.out << rel.err;
  const ToolRun none =
      Run({"-m", "absL2diff", In("gaps.vrt"), In("gaps_turned.vrt"), "--eps", "0"});
  const ToolRun tiny =
      Run({"-m", "absL2diff", In("gaps.vrt"), In("gaps_turned.vrt"), "--eps", "1e-290"});
  for (const nlohmann::json& c : Expected()["gaps"]) {
    const int step = c["step"].get<int>();
    SCOPED_TRACE("gap " + std::to_string(c["gap"].get<int>()) + " " +
                 c["turn"].get<std::string>());
    const std::string line = SmallListLine(rel.out, step);
    EXPECT_EQ(line.rfind("ERROR: L2-Norm: ", 0), 0u) << line;
    EXPECT_TRUE(Near(ValueAfter(line, "rel_diff="), c["relDiff"].get<double>()))
        << line << " against " << c["relDiff"];
    // The absolute difference, up to 400 orders of magnitude below 1, stays
    // above 0: --eps 0 fails it, a tolerance above it passes it.
    EXPECT_TRUE(MatchesSmall(ValueAfter(line, "abs_diff="), c["absDiffLog10"].get<double>()))
        << line << " against 10^" << c["absDiffLog10"];
    EXPECT_EQ(SmallListLine(none.out, step).rfind("ERROR: ", 0), 0u)
        << SmallListLine(none.out, step);
    const bool within = c["absDiffLog10"].get<double>() < -290;
    EXPECT_EQ(SmallListLine(tiny.out, step).rfind(within ? "OK: " : "ERROR: ", 0), 0u)
        << SmallListLine(tiny.out, step);
  }

  // The record of a run holds the difference at its size, rounded up.
  const nlohmann::json& alone = Expected()["gap400_minus"];
  const ToolRun run =
      Run({"-m", "absL2diff", In("gap400.vrt"), In("gap400_minus.vrt"), "--eps", "0"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(MatchesSmall(SmallMeasurement(run.out, "absL2diff"),
                           alone["absDiffLog10"].get<double>()))
      << run.out;
  EXPECT_TRUE(Near(SmallMeasurement(run.out, "relL2diff"), alone["relDiff"].get<double>()))
      << run.out;
  const ToolRun passed =
      Run({"-m", "absL2diff", In("gap400.vrt"), In("gap400_minus.vrt"), "--eps", "1e-290"});
  EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
}

TEST_F(RangeEnds, TheMacOfAModeAndHalfItIsOneBeyondTheLargestDouble) {
  for (const char* scale : {"1e-300", "1e300", "peak"}) {
    SCOPED_TRACE(scale);
    const std::string base = std::string("mac_") + scale;
    const ToolRun run =
        Run({"-m", "relL2diff", In(base + ".vrt"), In(base + "_half.vrt"), "--eps", "0"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(Contains(run.out, "nan")) << run.out;
    std::size_t macs = 0;
    for (std::size_t at = run.out.find("MAC(test,ref) = "); at != std::string::npos;
         at = run.out.find("MAC(test,ref) = ", at + 1), ++macs)
      EXPECT_EQ(run.out.substr(at, run.out.find('\n', at) - at), "MAC(test,ref) = 1");
    EXPECT_EQ(macs, 3u) << run.out; // the whole mode and each of its two lists
  }
}

TEST_F(RangeEnds, TheLargestFiniteToleranceFailsWhatCannotBeCompared) {
  struct Case {
    const char* mode;
    const char* ref;
    const char* test;
    int status;
  };
  const Case cases[] = {
      {"relL2diff", "plain", "plain_nan", 1},
      {"absL2diff", "plain", "plain_nan", 1},
      {"relL2diff", "zero", "plain", 1},
      // The absolute difference from a zero reference is a finite number.
      {"absL2diff", "zero", "plain", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.ref + " " + c.test);
    const ToolRun run = Run({"-m", c.mode, In(std::string(c.ref) + ".vrt"),
                             In(std::string(c.test) + ".vrt"), "--eps", LARGEST_EPS});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(Contains(run.out, "The test passed"), c.status == 0) << run.out;
    if (c.status == 1) {
      EXPECT_TRUE(Contains(run.out, " and fails every tolerance, also 1.79769e+308 at "))
          << run.out;
    }
  }
}

TEST_F(RangeEnds, AHarmonicValueBeyondTheLargestDoubleIsMeasured) {
  const ToolRun run =
      Run({"-m", "scalardiff", In("harm_ref.vrt"), In("harm_test.vrt"), "--eps", "0"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Near(Measurement(run.out, "scalardiff"), Expected()["harmonic"].get<double>()))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "\tMaximum - phase difference:     -90 deg\n")) << run.out;
  const ToolRun within =
      Run({"-m", "scalardiff", In("harm_ref.vrt"), In("harm_test.vrt"), "--eps", "1.5"});
  EXPECT_EQ(within.status, 0) << within.out << within.err;
}

} // namespace
} // namespace Tessaron

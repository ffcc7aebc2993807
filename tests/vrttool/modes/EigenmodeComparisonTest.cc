// The built program on eigenmodes stored on several entity lists: a mode is
// normalised as a whole, so a part that turned against the rest fails the L2
// modes; the MAC at extreme scales; scalardiff's failure line naming the
// result that gave the measure. References from numpy (make_eigen_fixtures.py).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

namespace Tessaron {
namespace {

using Test::Contains;
using Test::EigenFixtureScript;
using Test::ModeFixtureSuite;
using Test::Measurement;
using Test::ToolRun;
using Test::ToolSandbox;

//! The values of the lines that follow each line ending in `after`
//! and start with "  MAC(test,ref) = ", in output order.
std::vector<std::string> MacsAfter(const std::string& out, const std::string& after) {
  const std::string mac = "\n  MAC(test,ref) = ";
  std::vector<std::string> values;
  for (std::size_t at = out.find(after + mac); at != std::string::npos;
       at = out.find(after + mac, at + 1)) {
    const std::size_t begin = at + after.size() + mac.size();
    values.push_back(out.substr(begin, out.find('\n', begin) - begin));
  }
  return values;
}

//! The whole-mode MAC values printed, in output order.
std::vector<double> WholeModeMacs(const std::string& out) {
  std::vector<double> macs;
  for (const std::string& value : MacsAfter(out, " lists"))
    macs.push_back(std::stod(value));
  return macs;
}

bool Near(double printed, double exact) {
  return std::abs(printed - exact) <= 5e-6 * std::max(std::abs(exact), 1e-300) + 1e-15;
}

class EigenmodeComparison : public ModeFixtureSuite<EigenFixtureScript> {
protected:
  ToolRun Run(const std::vector<std::string>& arguments) { return box_.Run(arguments); }

  ToolSandbox box_;
};

TEST_F(EigenmodeComparison, AModeHasOneScaleOverAllItsLists) {
  struct Case {
    const char* test;
    int status; // of relL2diff and absL2diff with --eps 1e-6
  };
  const Case cases[] = {
      {"mode_twice", 0}, {"mode_minus", 0}, {"mode_i", 0}, // the whole mode scaled or turned
      {"mode_right_minus", 1}, {"mode_right_i", 1},       // one region turned against the other
  };
  for (const Case& c : cases) {
    const nlohmann::json& expected = Expected()[c.test];
    double rel = 0.0, abs = 0.0;
    std::vector<double> macs;
    for (const char* kind : {"mesh", "history"})
      for (const auto& [step, values] : expected[kind].items()) {
        rel = std::max(rel, values["relDiff"].get<double>());
        abs = std::max(abs, values["absDiff"].get<double>());
        macs.push_back(values["mac"].get<double>());
      }
    for (const char* mode : {"relL2diff", "absL2diff"}) {
      SCOPED_TRACE(std::string(mode) + " " + c.test);
      const ToolRun run =
          Run({"-m", mode, In("mode.vrt"), In(std::string(c.test) + ".vrt"), "--eps", "1e-6"});
      EXPECT_EQ(run.status, c.status) << run.out << run.err;
      EXPECT_TRUE(Near(Measurement(run.out, "relL2diff"), rel) || rel < 1e-12)
          << Measurement(run.out, "relL2diff") << " against " << rel;
      if (std::string(mode) == "absL2diff") {
        EXPECT_TRUE(Near(Measurement(run.out, "absL2diff"), abs) || abs < 1e-12)
            << Measurement(run.out, "absL2diff") << " against " << abs;
      }
      // One whole-mode MAC per result and step: the mesh steps, then the
      // history steps.
      const std::vector<double> printed = WholeModeMacs(run.out);
      ASSERT_EQ(printed.size(), macs.size()) << run.out;
      for (std::size_t i = 0; i < macs.size(); ++i)
        EXPECT_TRUE(Near(printed[i], macs[i])) << printed[i] << " against " << macs[i];
    }
  }
}

TEST_F(EigenmodeComparison, AModeOnOneListIsComparedAsBefore) {
  for (const auto& [test, status] : {std::pair{"single_twice", 0}, std::pair{"single_flip", 1}}) {
    const ToolRun run =
        Run({"-m", "relL2diff", In("single.vrt"), In(std::string(test) + ".vrt"), "--eps", "1e-6"});
    EXPECT_EQ(run.status, status) << run.out << run.err;
    EXPECT_FALSE(Contains(run.out, "the whole mode")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Normalizing modes by ")) << run.out;
  }
}

TEST_F(EigenmodeComparison, TheMacOfAModeAndTwiceItIsOneAtEveryScale) {
  for (const char* name : {"huge", "tiny"}) {
    SCOPED_TRACE(name);
    const std::string base = name;
    const ToolRun run =
        Run({"-m", "relL2diff", In(base + ".vrt"), In(base + "_twice.vrt"), "--eps", "1e-6"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(Contains(run.out, "nan")) << run.out;
    const std::vector<std::string> macs = MacsAfter(run.out, "");
    for (const std::string& mac : macs)
      EXPECT_EQ(mac, "1");
    EXPECT_EQ(macs.size(), 2u * 3u) << run.out; // per step: the whole mode and each of its two lists
  }
}

TEST_F(EigenmodeComparison, ScalardiffNamesTheResultOfTheMeasure) {
  const ToolRun run =
      Run({"-m", "scalardiff", In("scalar_ref.vrt"), In("scalar_test.vrt"), "--eps", "1e-6"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Near(Measurement(run.out, "scalardiff (mesh)"), 1e-3)) << run.out;
  // gamma differs by 1e-7 of its largest value, a little more of its list's.
  const double history = Measurement(run.out, "scalardiff (history)");
  EXPECT_TRUE(history > 1e-7 && history < 1.1e-7) << run.out;
  EXPECT_TRUE(Contains(run.out, "error: maximum difference 0.001 for 'beta' > 1e-06")) << run.out;

  // The other way round the history result decides and is named.
  const ToolRun other =
      Run({"-m", "scalardiff", In("scalar_ref.vrt"), In("scalar_history.vrt"), "--eps", "1e-6"});
  EXPECT_EQ(other.status, 1) << other.out << other.err;
  EXPECT_TRUE(Contains(other.out, "for 'gamma' > 1e-06")) << other.out;
  EXPECT_GT(Measurement(other.out, "scalardiff (history)"), 1e-3);
}

} // namespace
} // namespace Tessaron

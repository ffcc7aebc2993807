// The built program on hostile but fair input (make_hostile_fixtures.py):
// every case ends in the right verdict or in a clear error naming the file,
// never in a pass of what was not checked, a signal or a hang.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"

namespace Tessaron {
namespace {

namespace fs = std::filesystem;
using Test::Python;
using Test::RunCommand;
using Test::TempDir;
using Test::ToolRun;
using Test::ToolSandbox;

const std::string SCRIPTS = VRT_MODES_SCRIPTS;
const char* const ERROR_HEAD = "The following error occurred during program execution:";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class HostileInput : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fixtures_ = new TempDir();
    const std::string command =
        Python() + " " + SCRIPTS + "/make_hostile_fixtures.py " + fixtures_->Path().string();
    ASSERT_EQ(RunCommand(command), 0) << command;
  }
  static void TearDownTestSuite() { delete fixtures_; }

  static std::string In(const std::string& name) { return fixtures_->File(name); }
  ToolRun Run(const std::vector<std::string>& arguments) { return box_.Run(arguments); }
  std::string Work(const std::string& name) const { return (box_.Work() / name).string(); }

  //! An error run: exit 255, the error head and the texts on standard error.
  static void ExpectError(const ToolRun& run, const std::vector<std::string>& texts) {
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, ERROR_HEAD)) << run.err;
    for (const std::string& text : texts)
      EXPECT_TRUE(Contains(run.err, text)) << "'" << text << "' missing in\n" << run.err;
  }

  ToolSandbox box_;

private:
  static TempDir* fixtures_;
};

TempDir* HostileInput::fixtures_ = nullptr;

TEST_F(HostileInput, NonFiniteReferenceValuesHideNoDifference) {
  struct Case {
    const char* mode;
    const char* ref;
    const char* test;
    int status;
  };
  // Differences beside an infinity, an infinity of the other sign or only in
  // one file fail; the same infinity in both files is no difference.
  const Case cases[] = {
      {"scalardiff", "inf_ref.vrt", "inf_off.vrt", 1},
      {"relL2diff", "inf_ref.vrt", "inf_off.vrt", 1},
      {"absL2diff", "inf_ref.vrt", "inf_off.vrt", 1},
      {"scalardiff", "inf_ref.vrt", "inf_neg.vrt", 1},
      {"relL2diff", "inf_ref.vrt", "inf_neg.vrt", 1},
      {"scalardiff", "ref.vrt", "inf_test.vrt", 1},
      {"relL2diff", "ref.vrt", "inf_test.vrt", 1},
      {"scalardiff", "inf_harm_ref.vrt", "inf_harm_off.vrt", 1},
      {"relL2diff", "inf_harm_ref.vrt", "inf_harm_off.vrt", 1},
      {"scalardiff", "inf_hist_ref.vrt", "inf_hist_off.vrt", 1},
      {"relL2diff", "inf_hist_ref.vrt", "inf_hist_off.vrt", 1},
      {"scalardiff", "inf_ref.vrt", "inf_ref.vrt", 0},
      {"relL2diff", "inf_ref.vrt", "inf_ref.vrt", 0},
      {"scalardiff", "inf_harm_ref.vrt", "inf_harm_ref.vrt", 0},
      {"relL2diff", "inf_harm_ref.vrt", "inf_harm_ref.vrt", 0},
      {"scalardiff", "inf_hist_ref.vrt", "inf_hist_ref.vrt", 0},
      {"relL2diff", "inf_hist_ref.vrt", "inf_hist_ref.vrt", 0},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run({"-m", c.mode, In(c.ref), In(c.test)});
    EXPECT_EQ(run.status, c.status) << c.mode << " " << c.ref << " " << c.test << "\n"
                                    << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "non-finite value(s)")) << c.mode << " " << c.ref << "\n"
                                                          << run.out;
  }
  // The finite difference of 5.0 is measured against the largest finite
  // amplitude, not hidden by the infinity.
  const ToolRun run = Run({"-m", "scalardiff", In("inf_ref.vrt"), In("inf_off.vrt")});
  EXPECT_TRUE(Contains(run.out, "<DartMeasurement name=\"scalardiff (mesh)\" type=\"numeric/double\">0."))
      << run.out;
}

TEST_F(HostileInput, AnalysesOfAnotherNumberKindOrMeasureAreNoPass) {
  for (const char* mode : {"scalardiff", "relL2diff", "meshdiff"})
    for (const char* test : {"kind_transient.vrt", "kind_eigen_i.vrt", "kind_eigen_conj.vrt"}) {
      std::vector<std::string> args = {"-m", mode, In("ref.vrt"), In(test)};
      if (std::string(mode) == "meshdiff")
        args.push_back(Work("diff.h5"));
      SCOPED_TRACE(std::string(mode) + " " + test);
      ExpectError(Run(args), {"Sequence step 2 is a 'harmonic' analysis in the reference file",
                              test});
    }
}

} // namespace
} // namespace Tessaron

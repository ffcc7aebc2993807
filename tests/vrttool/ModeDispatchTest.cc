// The frame of the comparison modes (lines, verdicts, exit codes) around
// comparisons that return given values.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "vrttool/ModeDispatch.hh"

namespace Tessaron::Test {
namespace {

// Serves as a table entry for results that are not a number. It is unequal even to itself, so the
// tests compare its printed form "nan" instead of the double.
const double nan = std::nan("");

// Takes the value as text, so each test spells out the expected number format and does not depend
// on the formatting under test.
std::string Measurement(const std::string& name, const std::string& value) {
  return "<DartMeasurement name=\"" + name + "\" type=\"numeric/double\">" + value +
         "</DartMeasurement>\n";
}

TEST(Measurement, Lines) {
  // The texts follow the default stream format with six significant digits: 123456789.0 is printed
  // as "1.23457e+08" and 1.5e-7 as "1.5e-07".
  const std::vector<std::tuple<std::string, double, std::string>> cases = {
      {"scalardiff", 0.0, "0"},
      {"scalardiff (mesh)", 1.5e-7, "1.5e-07"},
      {"absL2diff", 0.1, "0.1"},
      {"relL2diff (history)", 123456789.0, "1.23457e+08"},
      {"relL2diff", nan, "nan"},
  };
  for (const auto& [name, value, text] : cases) {
    std::ostringstream out;
    PrintMeasurement(out, name, value);
    EXPECT_EQ(out.str(), Measurement(name, text));
  }
}

TEST(FileCount, LeadingNonEmptyArguments) {
  // Counting stops at the first empty name: {"a", "", "c", ""} gives 1, and {"", "b", "c", "d"}
  // gives 0 although three names follow.
  const std::vector<std::pair<std::array<std::string, 4>, unsigned int>> cases = {
      {{"", "", "", ""}, 0}, {{"a", "", "", ""}, 1},   {{"a", "b", "", ""}, 2},
      {{"a", "b", "c", ""}, 3}, {{"a", "b", "c", "d"}, 4}, {{"", "b", "c", "d"}, 0},
      {{"a", "", "c", ""}, 1},
  };
  for (const auto& [files, n] : cases)
    EXPECT_EQ(CountFiles(files), n);
}

TEST(Tolerance, MustBeANumber) {
  const auto options = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  // One eps node stays in the tree and gets a new value for each check, so ReadTolerance must read
  // the tree anew on every call.
  const auto eps = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  eps->SetName("eps");
  options->AddChild(eps);
  eps->SetValue(std::string("1.0e-6"));
  EXPECT_EQ(ReadTolerance(options), 1.0e-6);
  // "nan" is refused although common number parsers accept it, and "1e-3x" although its beginning
  // is a number: the whole text has to be numeric.
  for (const char* text : {"nan", "abc", "1e-3x"}) {
    eps->SetValue(std::string(text));
    try {
      ReadTolerance(options);
      ADD_FAILURE() << text << " was accepted";
    } catch (const Exception& e) {
      // rfind with position 0 can match just at the start, so this tests a prefix and leaves the
      // rest of the message open.
      EXPECT_EQ(e.GetMsg().rfind(std::string("The tolerance eps '") + text + "' is not a number", 0),
                0u)
          << e.GetMsg();
    }
  }
  // Tolerances that decide every comparison before it runs.
  const std::pair<const char*, const char*> refused[] = {
      {"-1", "' is negative; every comparison would fail"},
      {"-1e-9", "' is negative; every comparison would fail"},
      {"inf", "' is infinite; no comparison could fail"},
      {"-inf", "' is infinite; every comparison would fail"},
  };
  // The reason is part of the compared prefix, which fixes the precedence: "-inf" must be reported
  // as infinite, not as negative.
  for (const auto& [text, why] : refused) {
    eps->SetValue(std::string(text));
    try {
      ReadTolerance(options);
      ADD_FAILURE() << text << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg().rfind(std::string("The tolerance --eps '") + text + why, 0), 0u)
          << e.GetMsg();
    }
  }
  // Zero is a valid tolerance and demands equal results. "-0" is accepted too, since negative zero
  // is not less than zero and compares equal to 0.0.
  for (const auto& [text, value] : {std::pair{"0", 0.0}, {"-0", 0.0}, {"1e-6", 1e-6}}) {
    eps->SetValue(std::string(text));
    EXPECT_EQ(ReadTolerance(options), value) << text;
  }
}

//! Comparisons that return fixed values and record their calls.
struct FakeModes {
  // Set these values before a run; the functions made by Modes read them at call time, so a later
  // change affects later calls.
  double meshDiff = 0.0, historyDiff = 0.0;
  L2DiffResult meshL2, historyL2;
  //! The datasets each mesh and each history call compares.
  std::size_t meshDatasets = 1, historyDatasets = 1;
  // Running total over all calls, never set back by the fake. The code under test has to look at
  // its increase during a run, not at its value.
  std::size_t compared = 0;
  std::vector<std::string> calls;

  // The functions hold this object and the stream by reference, so both must outlive the returned
  // modes. The stream should be the one given to the run, so that summaries appear at their place
  // in the text.
  ComparisonModes Modes(std::ostream& out) {
    ComparisonModes modes;
    modes.scalarDiff = [this](const std::string& ref, const std::string& test,
                              const std::string& diff, int normed, bool history,
                              std::string& worst) {
      // Records the arguments as one line, such as "ScalarDiff(ref.h5,test.h5,'',1,mesh)", so that
      // a test can compare both the arguments and the order of the calls.
      calls.push_back("ScalarDiff(" + ref + "," + test + ",'" + diff + "'," +
                      std::to_string(normed) + "," + (history ? "history" : "mesh") + ")");
      // Each pass names its own worst result.
      worst = history ? "mechEnergy" : "elecPotential";
      // Zero datasets leave the total unchanged, which is how a test stages a pass that found
      // nothing to compare.
      compared += history ? historyDatasets : meshDatasets;
      return history ? historyDiff : meshDiff;
    };
    modes.l2Diff = [this](const std::string& ref, const std::string& test, bool history,
                          int measure, double eps) {
      std::ostringstream call;
      call << "L2Diff(" << ref << "," << test << "," << (history ? "history" : "mesh") << ","
           << measure << "," << eps << ")";
      calls.push_back(call.str());
      compared += history ? historyDatasets : meshDatasets;
      return history ? historyL2 : meshL2;
    };
    modes.comparedDatasets = [this] { return compared; };
    // Writes a short marker in place of a real summary. The maximal absolute difference in it
    // shows which record was passed in; the tolerance is ignored.
    modes.printDiffSummary = [&out](const L2DiffResult& r, int measure, double,
                                    const std::string& label, bool withInfo) {
      out << "[summary " << label << " " << measure << " " << withInfo << " " << r.maxAbsDiff
          << "]\n";
    };
    return modes;
  }
};

TEST(ScalarDiffMode, IdenticalFilesPass) {
  FakeModes fake;
  std::ostringstream out;
  EXPECT_EQ(RunScalarDiff("ref.h5", "test.h5", 1e-6, fake.Modes(out), out), 0);
  // Compares the complete output, so the order of headings, measurements and verdict is fixed
  // along with their wording.
  EXPECT_EQ(out.str(), "Checking for mesh results:\n==========================\n" +
                           Measurement("scalardiff (mesh)", "0") +
                           "Checking for history results:\n=============================\n" +
                           Measurement("scalardiff (history)", "0") +
                           Measurement("scalardiff", "0") +
                           "  No differences larger than tolerance found.\n");
  // The mesh pass comes first, and both passes get an empty diff name and normed set to 1.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"ScalarDiff(ref.h5,test.h5,'',1,mesh)",
                                                  "ScalarDiff(ref.h5,test.h5,'',1,history)"}));
}

TEST(ScalarDiffMode, Verdicts) {
  struct Case {
    double mesh, history, eps;
    int code;
    std::string overall;
    std::string named; // the result of the failure line
  };
  // The overall value is the larger of the two, not their sum: 5e-7 and 4e-7 give "5e-07". The
  // strict comparison with eps lets 1e-6 pass at 1e-6, and a value that is not a number must win
  // over 0.0 from either side.
  const std::vector<Case> cases = {
      {1e-6, 0.0, 1e-6, 0, "1e-06", ""},                 // equal to eps passes
      {2e-6, 1e-7, 1e-6, 1, "2e-06", "elecPotential"},   // the mesh value decides
      {1e-7, 3e-6, 1e-6, 1, "3e-06", "mechEnergy"},      // the history value decides
      {0.0, nan, 1e-6, 1, "nan", "mechEnergy"},          // not a number fails
      {nan, 0.0, 1e-6, 1, "nan", "elecPotential"},
      {2e-6, 2e-6, 1e-6, 1, "2e-06", "elecPotential"},   // equal: the mesh result
      {5e-7, 4e-7, 1e-6, 0, "5e-07", ""},
  };
  for (const Case& c : cases) {
    // A new fake for each case keeps the recorded calls and the dataset total of one case out of
    // the next.
    FakeModes fake;
    fake.meshDiff = c.mesh;
    fake.historyDiff = c.history;
    std::ostringstream out;
    const int code = RunScalarDiff("ref.h5", "test.h5", c.eps, fake.Modes(out), out);
    EXPECT_EQ(code, c.code) << c.mesh << " " << c.history;
    // The closing quote follows directly after "scalardiff" in the searched text, so the lines for
    // "(mesh)" and "(history)" cannot match by mistake.
    EXPECT_NE(out.str().find(Measurement("scalardiff", c.overall)), std::string::npos) << out.str();
    if (c.code == 0)
      continue;
    std::ostringstream line;
    line << "error: maximum difference " << c.overall << " for '" << c.named << "' > " << c.eps
         << " for 'ref.h5' and 'test.h5'\n";
    // Tests that the output ends with the error line. The size check has to come first, because
    // the unsigned subtraction would wrap around for a shorter output.
    EXPECT_TRUE(out.str().size() >= line.str().size() &&
                out.str().compare(out.str().size() - line.str().size(), line.str().size(),
                                  line.str()) == 0)
        << out.str();
  }
}

// A comparison that compared no dataset fails, whatever its values; one of
// the two passes comparing something is enough. Counts from earlier
// comparisons of the run do not count.
TEST(ScalarDiffMode, NothingComparedFails) {
  struct Case {
    std::size_t mesh, history, earlier;
    int code;
  };
  // In {0, 0, 5, 1} the total is 5 before and after the run, so nothing was compared and the code
  // is 1. In {0, 2, 0, 0} it rises from 0 to 2 through the history pass alone, and the run passes.
  const std::vector<Case> cases = {{0, 0, 0, 1}, {0, 0, 5, 1}, {1, 0, 0, 0}, {0, 2, 0, 0}};
  for (const Case& c : cases) {
    FakeModes fake;
    fake.meshDatasets = c.mesh;
    fake.historyDatasets = c.history;
    fake.compared = c.earlier;
    std::ostringstream out;
    EXPECT_EQ(RunScalarDiff("ref.h5", "test.h5", 1e-6, fake.Modes(out), out), c.code);
    const std::string verdict =
        c.code == 0 ? "  No differences larger than tolerance found.\n"
                    : "error: nothing was compared for 'ref.h5' and 'test.h5': the reference "
                      "holds no result values, neither mesh nor history results\n";
    // The measurement lines appear even when nothing was compared, with zeros; just the last line
    // tells such a run from a passing one.
    EXPECT_EQ(out.str(), "Checking for mesh results:\n==========================\n" +
                             Measurement("scalardiff (mesh)", "0") +
                             "Checking for history results:\n=============================\n" +
                             Measurement("scalardiff (history)", "0") +
                             Measurement("scalardiff", "0") + verdict);
  }
}

TEST(L2DiffMode, NothingComparedFails) {
  for (const char* mode : {"relL2diff", "absL2diff"}) {
    FakeModes fake;
    // The differences keep their defaults, which print as 0 and would pass the tolerance, so the
    // exit code 1 can come from the missing datasets alone.
    fake.meshDatasets = 0;
    fake.historyDatasets = 0;
    std::ostringstream out;
    EXPECT_EQ(RunL2Diff(mode, "ref.h5", "test.h5", 1e-3, fake.Modes(out), out), 1);
    // Unlike the scalar mode, the verdict stands before the two overall measurements, so those
    // measurements close the output.
    const std::string tail =
        "\nNo history results found or all history results are identical.\n"
        "\n...........................................................\n"
        "The test failed with " + std::string(mode) +
        ": nothing was compared for 'ref.h5' and 'test.h5': the reference holds no result "
        "values, neither mesh nor history results\n" +
        Measurement("absL2diff", "0") + Measurement("relL2diff", "0");
    const std::string text = out.str();
    EXPECT_TRUE(text.size() >= tail.size() &&
                text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        << text;
  }
}

TEST(L2DiffMode, FullOutputOfAFailedRelativeComparison) {
  FakeModes fake;
  // The values are the absolute difference and its place, then the relative difference and its
  // place. In relative mode the mesh record is the worst, since 0.02 exceeds 0.01, and the run
  // fails because 0.02 is above 0.001. The overall absL2diff is therefore 0.1 from that same
  // record, although the history pass has 0.5.
  fake.meshL2 = {0.1, "mesh/elecPotential", 0.02, "mesh/elecPotential step 1"};
  fake.historyL2 = {0.5, "hist/a", 0.01, "hist/a step 2"};
  std::ostringstream out;
  EXPECT_EQ(RunL2Diff("relL2diff", "ref.h5", "test.h5", 1e-3, fake.Modes(out), out), 1);
  // In the summary markers the first number is the measure, 1 for relL2diff, and the second tells
  // whether info is wanted: 1 for the two passes, 0 for the overall summary.
  EXPECT_EQ(out.str(),
            "Check L2-difference of files with mode = relL2diff\n"
            "<DartMeasurement name=\"mode\">relL2diff</DartMeasurement>\n"
            "\nChecking for mesh results:\n..........................\n"
            "\nSummary for mesh results:\n.........................\n"
            "[summary for mesh results 1 1 0.1]\n" +
                Measurement("absL2diff (mesh)", "0.1") + Measurement("relL2diff (mesh)", "0.02") +
                "\nChecking for history results:\n.............................\n"
                "\n\nSummary for history results:\n.............................\n"
                "[summary for history results 1 1 0.5]\n" +
                Measurement("absL2diff (history)", "0.5") +
                Measurement("relL2diff (history)", "0.01") +
                "\n...........................................................\n"
                "The test failed with relL2diff and tolerance 0.001:\n"
                "[summary overall 1 0 0.1]\n"
                "INFO: Maximal absL2diff for the worst case is 0.1 at mesh/elecPotential\n" +
                Measurement("absL2diff", "0.1") + Measurement("relL2diff", "0.02"));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"L2Diff(ref.h5,test.h5,mesh,1,0.001)",
                                                  "L2Diff(ref.h5,test.h5,history,1,0.001)"}));
}

TEST(L2DiffMode, VerdictsAndTheWorstRecord) {
  struct Case {
    std::string mode;
    L2DiffResult mesh, history;
    double eps;
    int code;
    std::string worstAbs; // the overall absL2diff line selects the record
    bool historySummary;
  };
  // Just the measure of the mode is held against eps: the first case passes with 2e-4 against 1e-3
  // although its absolute difference is 0.3. In the second, 0.5 equals the tolerance and still
  // passes.
  const std::vector<Case> cases = {
      // No history differences: no history summary, the mesh record is worst.
      {"relL2diff", {0.3, "m", 2e-4, "m"}, {0.0, "", 0.0, ""}, 1e-3, 0, "0.3", false},
      // Equal measures select the history record.
      {"absL2diff", {0.5, "m", 0.1, "m"}, {0.5, "h", 0.2, "h"}, 0.5, 0, "0.5", true},
      {"absL2diff", {0.4, "m", 0.1, "m"}, {0.6, "h", 0.2, "h"}, 0.5, 1, "0.6", true},
      // A measure that is not a number fails and is selected.
      {"absL2diff", {0.1, "m", 0.1, "m"}, {nan, "h", nan, "h"}, 0.5, 1, "nan", true},
      // ... also in the mesh record while the history record holds none.
      {"relL2diff", {0.1, "m", nan, "m"}, {0.0, "", 0.0, ""}, 0.5, 1, "0.1", false},
  };
  for (const Case& c : cases) {
    FakeModes fake;
    fake.meshL2 = c.mesh;
    fake.historyL2 = c.history;
    std::ostringstream out;
    const int code = RunL2Diff(c.mode, "r", "t", c.eps, fake.Modes(out), out);
    const std::string text = out.str();
    // Attaches the complete output to any failure below, since the checks look for fragments of
    // it.
    SCOPED_TRACE(text);
    EXPECT_EQ(code, c.code);
    EXPECT_NE(text.find(Measurement("absL2diff", c.worstAbs)), std::string::npos);
    // Either the notice or the history summary has to be present, never both: finding no notice
    // must coincide with an expected summary.
    EXPECT_EQ(text.find("\nNo history results found or all history results are identical.\n") ==
                  std::string::npos,
              c.historySummary);
    // The bracket and quote occur in the names of the history measurements, while the plain
    // heading for history results does not contain them.
    EXPECT_EQ(text.find("(history)\"") != std::string::npos, c.historySummary);
    std::ostringstream verdict;
    if (c.code == 0)
      verdict << "The test passed with " << c.mode << " all differences are <= " << c.eps << "\n";
    else
      verdict << "The test failed with " << c.mode << " and tolerance " << c.eps << ":\n";
    EXPECT_NE(text.find(verdict.str()), std::string::npos);
  }
}

TEST(L2DiffMode, TheInfoLineReportsTheOtherMeasure) {
  FakeModes fake;
  // The tolerance of 1.0 lets both runs pass, so this also shows that the info line is printed
  // without a failure. The values 0.25 and 0.125 differ, so a mixed-up measure would be noticed.
  fake.meshL2 = {0.25, "abs-at", 0.125, "rel-at"};
  std::ostringstream rel, abs;
  // Both runs share one fake, whose dataset total grows from 0 to 2 and then to 4; the second run
  // still counts two new datasets. Separate streams keep the two texts apart.
  RunL2Diff("relL2diff", "r", "t", 1.0, fake.Modes(rel), rel);
  RunL2Diff("absL2diff", "r", "t", 1.0, fake.Modes(abs), abs);
  EXPECT_NE(rel.str().find("INFO: Maximal absL2diff for the worst case is 0.25 at abs-at\n"),
            std::string::npos);
  EXPECT_NE(abs.str().find("INFO: Maximal relL2diff for the worst case is 0.125 at rel-at\n"),
            std::string::npos);
}

} // namespace
} // namespace Tessaron::Test

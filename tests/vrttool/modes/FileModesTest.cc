// The file modes on simulation files made with h5py, checked against numpy
// and h5py.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/modes/FileModes.hh"
#include "vrttool/modes/L2Comparison.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/StepComparison.hh"

namespace Tessaron {
namespace {

using Test::Contains;
using Test::ModeFixtureScript;
using Test::ModeFixtureSuite;
namespace fs = std::filesystem;
using Test::Python;
using Test::RunCommand;
using Test::TempDir;

// The directory of check_outputs.py, the script that Check runs on written files.
const std::string SCRIPTS = VRT_MODES_SCRIPTS;

// Gives each test its own options, streams and work directory, while the input files come from the
// base suite. The modes reach all of this through io_, which holds pointers to out_ and err_, so
// copies of io_ print into the same streams.
class FileModes : public ModeFixtureSuite<ModeFixtureScript> {
protected:
  // This hides the base function of the same name, which therefore has to be called explicitly or
  // the input files would not be set up.
  static void SetUpTestSuite() {
    // What main sets up before any file is read: the name tables and the
    // element shapes.
    SetToolEnums();
    Elem::InitShapes();
    ModeFixtureSuite::SetUpTestSuite();
  }

  void SetUp() override {
    options_ = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
    options_->SetName("vrttoolConfig");
    // Readers are made through this hook, so a test can substitute a counting reader without
    // changing the mode it runs.
    io_.makeReader = [](const std::string& file) {
      return std::make_shared<SimInputHDF5>(file, nullptr, nullptr);
    };
    // The writer adds its extension ".vrt" to the name without it.
    io_.makeWriter = [](const std::string& file) {
      // For "sub/dir/copy.vrt" this passes on "sub/dir/copy"; keeping the extension would double
      // it in the written name.
      const fs::path path(file);
      return std::make_shared<SimOutputHDF5>((path.parent_path() / path.stem()).string(), nullptr,
                                             nullptr, false);
    };
    io_.options = options_;
    io_.out = &out_;
    io_.err = &err_;
  }

  void SetOption(const std::string& name, const std::string& value) {
    // INSERT creates the key when it is absent, as the options start without any.
    options_->Get(name, ParamNode::INSERT)->SetValue(value);
  }

  double Scalar(const std::string& ref, const std::string& test, bool history,
                const std::string& diff = "", int normed = 1) {
    // The name of the worst result is dropped here; tests that need it call CompareResultFiles
    // directly. Note that normed and history change places in that call, and that int and bool
    // would convert silently if swapped.
    std::string worst;
    return CompareResultFiles(io_, In(ref), In(test), diff, normed, history, worst);
  }

  //! The exit code the mode ended the run with (-1 when it returned).
  template <class F>
  int ExitCodeOf(F&& run) {
    // Only ToolExit is turned into a code. Any other exception passes through and fails the test,
    // so an expected exit cannot be confused with an error.
    try {
      run();
    } catch (const ToolExit& exit) {
      return exit.code;
    }
    return -1;
  }

  std::string Check(const std::string& args) {
    std::string output;
    // 2>&1 adds the script's error output to the captured text, so that a failed check shows its
    // reason.
    const int rc =
        RunCommand(Python() + " " + SCRIPTS + "/check_outputs.py " + args + " 2>&1", &output);
    // Success is the empty string, so comparing the result with "" prints the script's report when
    // the check fails.
    return rc == 0 ? "" : "check failed (" + std::to_string(rc) + "): " + output;
  }

  TempDir work_;
  std::shared_ptr<ParamNode> options_;
  std::ostringstream out_, err_;
  ModeIO io_;
};

// ---- step-by-step comparison -------------------------------------------------

TEST_F(FileModes, IdenticalFilesHaveNoDifference) {
  // Subtracting equal values gives exactly 0, so no tolerance is needed. Both passes print into
  // out_, and the searches below cover the two together.
  EXPECT_EQ(Scalar("ref.vrt", "same.vrt", false), 0.0);
  EXPECT_EQ(Scalar("ref.vrt", "same.vrt", true), 0.0);
  EXPECT_TRUE(Contains(out_.str(), "\nFound 2 sequence step(s) in '" + In("same.vrt") + "'\n"));
  EXPECT_TRUE(Contains(out_.str(), "\t-- Comparing result mechStress on air --\n")) << out_.str();
  EXPECT_TRUE(Contains(out_.str(), "\t-- Comparing result mechDisplacement on corners --\n"));
}

// A reader that counts the meshes it reads.
class CountingReader : public SimInputHDF5 {
public:
  // The map is held by reference and must outlive the reader, including readers that a file cache
  // keeps alive.
  CountingReader(const std::string& file, std::map<std::string, int>& reads)
      : SimInputHDF5(file, nullptr, nullptr), reads_(reads), file_(file) {}
  void ReadMesh(Grid* grid) override {
    // Counting by file name adds up the reads of all readers opened on the same file.
    ++reads_[file_];
    SimInputHDF5::ReadMesh(grid);
  }

private:
  std::map<std::string, int>& reads_;
  std::string file_;
};

// With a file cache the mesh and history passes of a comparison (scalar and
// L2) read each file's mesh once and give what passes without it give.
TEST_F(FileModes, PassesOfOneComparisonReadEachMeshOnce) {
  std::map<std::string, int> reads;
  // The copy shares options and streams with io_, but its reader hook can be replaced without
  // affecting the uncached runs.
  ModeIO counted = io_;
  counted.makeReader = [&reads](const std::string& file) {
    return std::make_shared<CountingReader>(file, reads);
  };
  std::string worst;
  const double plainMesh = Scalar("ref.vrt", "pert.vrt", false);
  const double plainHistory = Scalar("ref.vrt", "pert.vrt", true);
  const std::string plainOutput = out_.str();
  // Empties the stream so that the cached passes can be compared with the saved output as a whole.
  out_.str("");

  // One cache serves both passes; with a separate cache for each, the meshes would be read twice.
  counted.files = std::make_shared<FileCache>();
  EXPECT_EQ(CompareResultFiles(counted, In("ref.vrt"), In("pert.vrt"), "", 1, false, worst),
            plainMesh);
  EXPECT_EQ(CompareResultFiles(counted, In("ref.vrt"), In("pert.vrt"), "", 1, true, worst),
            plainHistory);
  EXPECT_EQ(out_.str(), plainOutput) << "the passes print what they print without the cache";
  // Comparing the whole map also shows that no further file had its mesh read.
  EXPECT_EQ(reads, (std::map<std::string, int>{{In("ref.vrt"), 1}, {In("pert.vrt"), 1}}));

  // Counts and cache are renewed together: with the old cache still in place, the L2 passes could
  // find the meshes already loaded.
  reads.clear();
  counted.files = std::make_shared<FileCache>();
  const L2DiffResult mesh = CompareL2(counted, In("ref.vrt"), In("pert.vrt"), false, 1, 1e-6);
  const L2DiffResult history = CompareL2(counted, In("ref.vrt"), In("pert.vrt"), true, 1, 1e-6);
  // The values to compare with come from io_, whose plain reader leaves the counts untouched.
  EXPECT_EQ(mesh.maxAbsDiff, CompareL2(io_, In("ref.vrt"), In("pert.vrt"), false, 1, 1e-6).maxAbsDiff);
  EXPECT_EQ(history.maxAbsDiff,
            CompareL2(io_, In("ref.vrt"), In("pert.vrt"), true, 1, 1e-6).maxAbsDiff);
  EXPECT_EQ(reads, (std::map<std::string, int>{{In("ref.vrt"), 1}, {In("pert.vrt"), 1}}));
}

// A reader that counts its reads of result values, per step, result and
// entity list.
class ResultCountingReader : public SimInputHDF5 {
public:
  using Key = std::tuple<bool, UInt, UInt, std::string, std::string>;
  ResultCountingReader(const std::string& file, std::map<std::string, std::map<Key, int>>& reads)
      : SimInputHDF5(file, nullptr, nullptr), reads_(reads), file_(file) {}
  void GetResult(UInt sequenceStep, UInt stepNum, std::shared_ptr<BaseResult> result,
                 bool isHistory) override {
    // The order of the key's fields matters to the test below, which picks them by index for its
    // messages. The count rises before the read, so a read that throws is counted too.
    ++reads_[file_][Key{isHistory, sequenceStep, stepNum, result->resultInfo->resultName,
                        result->entityList->GetName()}];
    SimInputHDF5::GetResult(sequenceStep, stepNum, result, isHistory);
  }

private:
  std::map<std::string, std::map<Key, int>>& reads_;
  std::string file_;
};

// The largest reference amplitude needs every reference step before the
// first comparison; still each file's values are read once per step, result
// and entity list, with and without a difference file. The largest
// difference and the difference file are numpy's.
TEST_F(FileModes, ScalarComparisonReadsEachStepOncePerFile) {
  for (const bool withDiff : {false, true}) {
    SCOPED_TRACE(withDiff ? "difference file" : "no difference file");
    std::map<std::string, std::map<ResultCountingReader::Key, int>> reads;
    ModeIO counted = io_;
    counted.makeReader = [&reads](const std::string& file) {
      return std::make_shared<ResultCountingReader>(file, reads);
    };
    const std::string diff = withDiff ? work_.File("counted_diff.vrt") : "";
    std::string worst;
    const double d =
        CompareResultFiles(counted, In("ref.vrt"), In("pert.vrt"), diff, 1, false, worst);
    EXPECT_NEAR(d, Expected()["pert"]["meshD"].get<double>(),
                1e-12 * Expected()["pert"]["meshD"].get<double>());
    // operator[] adds an empty entry for a file that was never read; the size checks below would
    // then fail.
    const auto& refReads = reads[In("ref.vrt")];
    const auto& testReads = reads[In("pert.vrt")];
    // Two sequence steps (static and harmonic), each with results.
    EXPECT_GT(testReads.size(), 2u);
    // Equal sizes, together with the later check that each test key occurs in the reference, mean
    // that both files were read for exactly the same steps, results and lists.
    EXPECT_EQ(refReads.size(), testReads.size());
    for (const auto* fileReads : {&refReads, &testReads})
      for (const auto& [key, count] : *fileReads)
        EXPECT_EQ(count, 1) << "sequence step " << std::get<1>(key) << " step "
                            << std::get<2>(key) << " " << std::get<3>(key) << " on "
                            << std::get<4>(key);
    for (const auto& [key, count] : testReads)
      EXPECT_TRUE(refReads.count(key)) << std::get<3>(key) << " on " << std::get<4>(key);
    // The last script argument, 1, has to match the normed value given to CompareResultFiles
    // above.
    if (withDiff) {
      EXPECT_EQ(Check("diff " + diff + " " + In("expected.json") + " 1"), "");
    }
  }
}

// Values under test that cannot be read at step 2 end the comparison at
// step 2, after step 1 was compared and the amplitude of every reference
// step was printed.
TEST_F(FileModes, AStepUnderTestThatCannotBeReadFailsAtItsTurn) {
  std::string worst;
  EXPECT_THROW(
      CompareResultFiles(io_, In("late_ref.vrt"), In("late_broken.vrt"), "", 1, false, worst),
      Exception);
  const std::string out = out_.str();
  std::ostringstream amplitude;
  // Written through a stream so that the amplitude is rounded as in the tool's output.
  amplitude << "For result 'elecPotential' maximum amplitude is: "
            << Expected()["late"]["amplitude"].get<double>() << "\n";
  EXPECT_TRUE(Contains(out, amplitude.str())) << out;
  const std::size_t step1 = out.find("Treating step nr 1 ");
  const std::size_t compared = out.find("\t-- Comparing result elecPotential on solid --\n");
  const std::size_t step2 = out.find("Treating step nr 2 ");
  // npos is the largest size_t value, so the chain already fails when either of the first two
  // texts is missing. A missing step 2 would satisfy it and needs its own check.
  EXPECT_TRUE(step1 < compared && compared < step2 && step2 != std::string::npos) << out;
  EXPECT_EQ(out.find("\t-- Comparing result", compared + 1), std::string::npos) << out;
}

TEST_F(FileModes, PerturbedFilesGiveNumpysDifference) {
  const auto& pert = Expected()["pert"];
  std::string worst;
  const double d = CompareResultFiles(io_, In("ref.vrt"), In("pert.vrt"), "", 1, false, worst);
  EXPECT_NEAR(d, pert["meshD"].get<double>(), 1e-12 * pert["meshD"].get<double>());
  // The static part alone: the larger of the two sequence steps is either.
  EXPECT_GE(d, pert["staticD"].get<double>() * (1 - 1e-12));
  EXPECT_FALSE(worst.empty());
  EXPECT_EQ(Scalar("ref.vrt", "pert.vrt", true), 0.0) << "history results are unchanged";

  const double eig = Scalar("eig_ref.vrt", "eig_test.vrt", false);
  EXPECT_NEAR(eig, Expected()["eigen"]["meshD"].get<double>(), 1e-12 * eig);
}

TEST_F(FileModes, NaNIsADifferenceNamingResultAndStep) {
  // Both directions are run because a NaN may sit in either file, and the message must name the
  // right one.
  for (const auto& [ref, test, where] :
       {std::tuple{"ref.vrt", "nan.vrt", "the file under test"},
        std::tuple{"nan.vrt", "ref.vrt", "the reference file"}}) {
    // Without this, the second round could find text printed by the first.
    out_.str("");
    std::string worst;
    const double d = CompareResultFiles(io_, In(ref), In(test), "", 1, false, worst);
    // NaN is unequal even to itself, so EXPECT_EQ could not check it. It must also survive the
    // search for the maximum, where an ordinary greater-than test would drop it.
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(worst, "mechDisplacement");
    EXPECT_TRUE(Contains(out_.str(), "\tERROR: value that is not a number in result "
                                     "'mechDisplacement' on 'solid' at step 2 of sequence step 1 in " +
                                         std::string(where)))
        << out_.str();
  }
}

TEST_F(FileModes, ComparisonsThatCannotBeMadeFail) {
  // Different numbers of sequence steps end the run with exit code 1.
  EXPECT_EQ(ExitCodeOf([&] { Scalar("ref.vrt", "onestep.vrt", false); }), 1);
  EXPECT_TRUE(Contains(out_.str(), "have different number of sequence steps!\n"));

  // Step values: 0.001 under test against 0.0010002 in the reference.
  try {
    // The values differ by 0.0000002, which is 0.02 % of 0.0010002.
    Scalar("stepval.vrt", "ref.vrt", false);
    ADD_FAILURE() << "step values that differ must fail";
  } catch (const Exception& e) {
    EXPECT_TRUE(Contains(e.GetMsg(), "Time / Frequency values of step 1 differ by 0.02 %:\n"
                                     "\treference value: 0.0010002 s / Hz\n"
                                     "\tcompared value:  0.001 s / Hz"))
        << e.GetMsg();
  }

  // A buckling sequence step has no measure: named, not passed unchecked.
  try {
    Scalar("buckling_ref.vrt", "buckling_test.vrt", false);
    ADD_FAILURE() << "an analysis without a measure must fail";
  } catch (const Exception& e) {
    EXPECT_TRUE(Contains(e.GetMsg(), "analysis type 'buckling'")) << e.GetMsg();
  }
}

TEST_F(FileModes, EveryResultIsComparedOnItsOwnSteps) {
  // The last result lists steps 1 and 2; the first differs at step 3.
  const double d = Scalar("own_ref.vrt", "own_test.vrt", false);
  // If the step list of the last result were used for all of them, step 3 would be left out and
  // this difference missed.
  EXPECT_NEAR(d, Expected()["own"]["meshD"].get<double>(), 1e-12);
  EXPECT_TRUE(Contains(out_.str(), "\t  Treating step nr 3 val 0.3 s / Hz/ iteration\n"));
}

TEST_F(FileModes, ASequenceStepMissingInTheFileUnderTestIsNamed) {
  try {
    Scalar("ref.vrt", "ms13.vrt", false);
    ADD_FAILURE() << "sequence step 2 is missing";
  } catch (const Exception& e) {
    // The missing step is named together with both files, unlike the message about different
    // numbers of sequence steps.
    EXPECT_EQ(e.GetMsg(), "Sequence step 2 of the reference file '" + In("ref.vrt") +
                              "' is missing in the file under test '" + In("ms13.vrt") + "'.");
  }
  EXPECT_THROW(CompareL2(io_, In("ref.vrt"), In("ms13.vrt"), false, 1, 1e-6), Exception);
}

TEST_F(FileModes, AStepMissingInTheFileUnderTestIsNamed) {
  struct Case {
    const char* test;
    std::string message;
  };
  // The reference has steps 1, 2 and 4. A file with fewer steps gets a message with both counts;
  // otherwise the message names just the missing step.
  const Case cases[] = {
      {"gaps123.vrt", "Encountered different result steps for result elecPotential (step 4 of "
                      "the reference is missing in the file under test)"},
      {"gaps12.vrt", "Result 'elecPotential' has 2 step(s) but the reference has 3 (step 4 of "
                     "the reference is missing in the file under test)"},
  };
  for (const Case& c : cases) {
    // The scalar and the L2 comparison must refuse the file with the same text.
    for (bool l2 : {false, true}) {
      try {
        if (l2)
          CompareL2(io_, In("gaps.vrt"), In(c.test), false, 1, 1e-6);
        else
          Scalar("gaps.vrt", c.test, false);
        ADD_FAILURE() << c.test;
      } catch (const Exception& e) {
        EXPECT_EQ(e.GetMsg(), c.message);
      }
    }
  }
}

TEST_F(FileModes, NodeLimits) {
  try {
    SetOption("checkLimits", "yes");
    // Comparing the file with itself rules out differences in the values, so the number of nodes
    // is the only reason left to fail.
    Scalar("big.vrt", "big.vrt", false);
    ADD_FAILURE() << "above the hard node limit";
  } catch (const Exception& e) {
    EXPECT_TRUE(Contains(e.GetMsg(), "Number of nodes 1066 exceeds hard limit 1000.\nIn the "
                                     "interests of fast test execution"))
        << e.GetMsg();
  }
  EXPECT_EQ(Scalar("soft.vrt", "soft.vrt", false), 0.0) << "soft limit: a warning only";

  SetOption("checkLimits", "no");
  // The copy differs from the original in its extension alone, which decides whether the limits
  // apply by default. The option "no" has to override that.
  fs::copy_file(In("big.vrt"), work_.File("big.h5ref"));
  std::string worst;
  EXPECT_EQ(CompareResultFiles(io_, work_.File("big.h5ref"), In("big.vrt"), "", 1, false, worst),
            0.0);

  // Without the key, the limits apply to ".h5ref" references only.
  options_ = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  io_.options = options_;
  EXPECT_EQ(Scalar("big.vrt", "big.vrt", false), 0.0);
  EXPECT_THROW(CompareResultFiles(io_, work_.File("big.h5ref"), In("big.vrt"), "", 1, false, worst),
               Exception);
}

TEST_F(FileModes, DifferenceFilesHoldNumpysDifferences) {
  // The two settings write to separate files, so the success message searched for cannot come from
  // the previous round.
  for (int normed : {0, 1}) {
    const std::string diff = work_.File(normed ? "normed.vrt" : "plain.vrt");
    std::string worst;
    CompareResultFiles(io_, In("ref.vrt"), In("pert.vrt"), diff, normed, false, worst);
    EXPECT_TRUE(Contains(out_.str(), "\nOutput successfully written to " + diff + "\n"));
    EXPECT_EQ(Check("diff " + diff + " " + In("expected.json") + " " + std::to_string(normed)),
              "");
  }
}

// ---- L2 comparison -----------------------------------------------------------

TEST_F(FileModes, L2OfEigenmodesEqualsNumpy) {
  const auto& l2 = Expected()["eigen"]["l2"];
  // The two maxima are collected independently and may come from different steps, as the record
  // keeps a separate place for each.
  double rel = 0.0, abs = 0.0;
  for (const auto& [step, values] : l2.items()) {
    rel = std::max(rel, values["relDiff"].get<double>());
    abs = std::max(abs, values["absDiff"].get<double>());
  }
  const L2DiffResult record = CompareL2(io_, In("eig_ref.vrt"), In("eig_test.vrt"), false, 1, 1e-6);
  EXPECT_NEAR(record.maxRelDiff, rel, 1e-12 * rel);
  EXPECT_NEAR(record.maxAbsDiff, abs, 1e-12 * abs);
  EXPECT_EQ(record.maxRelDiffAt.rfind("/Results/Mesh/MultiStep_1/Step_", 0), 0u);
  for (const auto& [step, values] : l2.items()) {
    // The MAC is printed with the stream's default precision, so the expected value is formatted
    // the same way instead of being compared as a number.
    std::ostringstream mac;
    mac << "  MAC(test,ref) = " << values["mac"].get<double>() << "\n";
    EXPECT_TRUE(Contains(out_.str(), mac.str())) << mac.str() << out_.str();
  }
}

TEST_F(FileModes, L2FailsOnNaNAndMissingSequenceSteps) {
  for (const auto& [ref, test, reason] :
       {std::tuple{"nan.vrt", "ref.vrt", "NaN encountered in reference data "},
        std::tuple{"ref.vrt", "nan.vrt", "NaN encountered in test data "}}) {
    // Measure 0 is asked for, yet the place of the relative peak is checked too: data with NaN
    // marks both peaks as failed.
    const L2DiffResult record = CompareL2(io_, In(ref), In(test), false, 0, 1e-6);
    EXPECT_EQ(record.maxAbsDiff, std::numeric_limits<double>::max());
    EXPECT_EQ(record.maxRelDiffAt, std::string(reason) +
                                       "/Results/Mesh/MultiStep_1/Step_2/mechDisplacement/solid");
  }
  const L2DiffResult same = CompareL2(io_, In("ref.vrt"), In("same.vrt"), true, 1, 1e-6);
  EXPECT_EQ(same.maxRelDiff, 0.0);
  EXPECT_EQ(same.maxAbsDiff, 0.0);
  // As in the scalar comparison, differing numbers of sequence steps end the run with exit code 1.
  EXPECT_EQ(ExitCodeOf([&] { CompareL2(io_, In("ref.vrt"), In("onestep.vrt"), false, 1, 1e-6); }),
            1);
}

// ---- convert and calcAverage -------------------------------------------------

TEST_F(FileModes, ConvertCopiesMeshAndMeshResults) {
  // The test does not create sub/dir, so the conversion has to provide the directories itself.
  const std::string outFile = work_.File("sub/dir/copy.vrt");
  ConvertFile(io_, In("ref.vrt"), outFile);
  EXPECT_TRUE(Contains(out_.str(), "\nOutput successfully written to " + outFile + "\n"));
  EXPECT_EQ(Check("same " + In("ref.vrt") + " " + outFile), "");
  EXPECT_TRUE(Contains(out_.str(), "\nFound 2 sequence step(s)\n"));
}

TEST_F(FileModes, ConvertWritesTheListedStepsOnly) {
  const std::string outFile = work_.File("gaps.vrt");
  ConvertFile(io_, In("gaps.vrt"), outFile);
  // The arguments after the file are the sequence step and its expected steps; the gap at step 3
  // must not be filled.
  EXPECT_EQ(Check("steps " + outFile + " 1 1,2,4"), "");
}

TEST_F(FileModes, ConvertReportsAResultItCouldNotReadAndFails) {
  const std::string outFile = work_.File("broken.vrt");
  // The conversion carries on after a result it cannot read and throws at the end, which is why
  // the message can give the total of 2.
  try {
    ConvertFile(io_, In("broken.vrt"), outFile);
    ADD_FAILURE() << "a result that was not converted must fail the run";
  } catch (const Exception& e) {
    EXPECT_TRUE(Contains(e.GetMsg(), "2 result(s) could not be converted")) << e.GetMsg();
  }
  // The element result on both of its regions.
  const std::string report = "\nResult 'mechStress' in MsStep1, step 2 could not be converted:\n\n";
  const std::size_t first = err_.str().find(report);
  // This has to stop the test: npos + 1 wraps to 0, and the next search would start from the
  // beginning again.
  ASSERT_NE(first, std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(report, first + 1), std::string::npos) << err_.str();
  EXPECT_FALSE(Contains(out_.str(), "successfully"));
  // The failed run still leaves its output file behind, so the file's existence is no sign of
  // success.
  EXPECT_TRUE(fs::exists(outFile));
}

TEST_F(FileModes, ConvertOfAMeshWritesTheGridOnly) {
  const std::string outFile = work_.File("mesh.vrt");
  ConvertFile(io_, In("mesh_only.vrt"), outFile);
  // Compares the whole error stream, so any further message would fail the test.
  EXPECT_EQ(err_.str(), "Printing only grid\n");
  EXPECT_TRUE(Contains(out_.str(), "\nFound 0 sequence step(s)\n"));
  EXPECT_TRUE(fs::exists(outFile));
}

TEST_F(FileModes, AverageReplacesValuesByTheirMean) {
  const std::string outFile = work_.File("avg.vrt");
  // A file without a harmonic step is needed here, because averaging refuses such results, as the
  // next test shows.
  AverageFile(io_, In("onestep.vrt"), outFile);
  EXPECT_EQ(Check("average " + In("onestep.vrt") + " " + outFile), "");
}

TEST_F(FileModes, AverageRefusals) {
  struct Case {
    const char* input;
    const char* freeCoord;
    const char* message;
  };
  // The last case uses the file that the previous test averages successfully, so its refusal comes
  // from freeCoord and not from the data.
  const Case cases[] = {
      {"ref.vrt", "", "Averaging over harmonic results does not make sense\n"},
      {"eig_ref.vrt", "", "Averaging over complex results (analysis type 'eigenFrequency') does "
                          "not make sense\n"},
      {"onestep.vrt", "0 0 1 0.1", "selection of region not implemented!\n"},
  };
  for (const Case& c : cases) {
    err_.str("");
    // The options persist across the loop, so the key is set anew for each case.
    SetOption("freeCoord", c.freeCoord);
    // If the mode returned normally, ExitCodeOf would give -1 and the check would fail.
    EXPECT_EQ(ExitCodeOf([&] { AverageFile(io_, In(c.input), work_.File("refused.vrt")); }), 1);
    EXPECT_EQ(err_.str(), c.message);
  }
}

} // namespace
} // namespace Tessaron

// The built program on h5py-made files: console lines, measurement values
// against numpy, output files checked with h5py, exit codes and the
// run-information file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

namespace Tessaron {
namespace {

using Test::Contains;
using Test::ModeFixtureScript;
using Test::ModeFixtureSuite;
using Test::Measurement;
namespace fs = std::filesystem;
using Test::Python;
using Test::RunCommand;
using Test::ToolRun;
using Test::ToolSandbox;

const std::string SCRIPTS = VRT_MODES_SCRIPTS;

//! Whether a measured value printed with six significant digits shows x.
bool ShowsValue(double measured, double x) { return std::abs(measured - x) <= 5e-6 * std::abs(x); }

// The files behind In() are made once and shared by the suite, while gtest builds a new object,
// and so a new box_, for each test. A test that changes a file therefore has to work on a copy
// under Work(), or later tests would read the change.
class ProgramModes : public ModeFixtureSuite<ModeFixtureScript> {
protected:
  ToolRun Run(const std::vector<std::string>& arguments) { return box_.Run(arguments); }
  std::string Work(const std::string& name) const { return (box_.Work() / name).string(); }

  // Runs one check of check_outputs.py and gives "" when it exits with 0, otherwise the exit code
  // and what the script printed. Comparing the result with "" in EXPECT_EQ thus shows the reason
  // in the failure message; 2>&1 is there so that a Python traceback is part of it.
  std::string Check(const std::string& args) {
    std::string output;
    const int rc =
        RunCommand(Python() + " " + SCRIPTS + "/check_outputs.py " + args + " 2>&1", &output);
    return rc == 0 ? "" : "check failed (" + std::to_string(rc) + "): " + output;
  }

  ToolSandbox box_;
};

TEST_F(ProgramModes, ScalardiffOfIdenticalFilesPasses) {
  const ToolRun run = Run({"-m", "scalardiff", In("ref.vrt"), In("same.vrt")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The mesh part, the history part and the total are recorded separately, and each has to be
  // printed as a plain 0.
  for (const char* name : {"scalardiff (mesh)", "scalardiff (history)", "scalardiff"})
    EXPECT_TRUE(Contains(run.out, std::string("<DartMeasurement name=\"") + name +
                                      "\" type=\"numeric/double\">0</DartMeasurement>\n"))
        << name << "\n" << run.out;
  EXPECT_TRUE(Contains(run.out, "  No differences larger than tolerance found.\n"));
  EXPECT_FALSE(fs::exists(Work("scalardiff_ref.vrt.info.xml")));
}

TEST_F(ProgramModes, ScalardiffMeasuresNumpysDifference) {
  // The pair differs in its mesh results only, so the history measurement has to stay 0 and the
  // total has to repeat the mesh value.
  const double meshD = Expected()["pert"]["meshD"].get<double>();
  ToolRun run = Run({"-m", "scalardiff", In("ref.vrt"), In("pert.vrt")});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(ShowsValue(Measurement(run.out, "scalardiff (mesh)"), meshD)) << run.out;
  EXPECT_EQ(Measurement(run.out, "scalardiff (history)"), 0.0);
  EXPECT_TRUE(ShowsValue(Measurement(run.out, "scalardiff"), meshD));
  EXPECT_TRUE(Contains(run.out, "error: maximum difference ")) << run.out;

  // A tolerance just above the difference passes.
  run = Run({"-m", "scalardiff", "--eps", std::to_string(meshD * 1.01), In("ref.vrt"),
             In("pert.vrt")});
  // std::to_string writes six decimals, an error of up to 5e-7. The margin of 1 % outweighs that
  // only while meshD is above 5e-5; with a smaller difference in the fixtures the option would
  // need another format.
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  const double eigenD = Expected()["eigen"]["meshD"].get<double>();
  run = Run({"-m", "scalardiff", In("eig_ref.vrt"), In("eig_test.vrt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(ShowsValue(Measurement(run.out, "scalardiff (mesh)"), eigenD)) << run.out;
}

TEST_F(ProgramModes, ScalardiffFailures) {
  struct Case {
    const char* ref;
    const char* test;
    std::vector<std::string> options;
    int status;
    const char* text; // on standard output (status 1) or standard error (255)
  };
  // Status 1 is the verdict of a comparison that ran, status 255 a run that was refused; the
  // stream searched for the text depends on it. The file big.vrt is paired with itself, so no
  // difference can hide that the node limit is what stops the run.
  const Case cases[] = {
      {"ref.vrt", "onestep.vrt", {}, 1, "have different number of sequence steps!\n"},
      {"ref.vrt", "nan.vrt", {}, 1, "ERROR: value that is not a number in result 'mechDisplacement'"},
      {"stepval.vrt", "ref.vrt", {}, 255, "Time / Frequency values of step 1 differ by 0.02 %"},
      {"buckling_ref.vrt", "buckling_test.vrt", {}, 255, "analysis type 'buckling'"},
      {"big.vrt", "big.vrt", {"--checkLimits=true"}, 255,
       "Number of nodes 1066 exceeds hard limit 1000."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-m", "scalardiff"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(In(c.ref));
    args.push_back(In(c.test));
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, c.status) << c.ref << " " << c.test << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(c.status == 1 ? run.out : run.err, c.text))
        << c.text << "\n" << run.out << run.err;
  }
  // A reference named ".h5ref" has the limits without the option.
  fs::copy_file(In("big.vrt"), Work("big.h5ref"));
  // The bare name is looked up in the tool's working folder, where the copy was just put; the
  // fixture is given with its full path.
  const ToolRun run = Run({"-m", "scalardiff", "big.h5ref", In("big.vrt")});
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(Contains(run.err, "exceeds hard limit")) << run.err;
}

// Files without any result (on the same mesh or on different ones) give the
// comparisons nothing to check: no pass, but a failure that names both.
TEST_F(ProgramModes, ComparisonsThatCompareNothingFail) {
  for (const char* mode : {"scalardiff", "absL2diff", "relL2diff"}) {
    for (const char* test : {"mesh_only_other.vrt", "mesh_only.vrt"}) {
      const ToolRun run = Run({"-m", mode, In("mesh_only.vrt"), In(test)});
      SCOPED_TRACE(std::string(mode) + " " + test + "\n" + run.out + run.err);
      EXPECT_EQ(run.status, 1);
      // The reference comes first and the file under test second, both spelled as on the command
      // line. In the second round of the inner loop both names are the same.
      const std::string why = "nothing was compared for '" + In("mesh_only.vrt") + "' and '" +
                              In(test) +
                              "': the reference holds no result values, neither mesh nor "
                              "history results\n";
      if (std::string(mode) == "scalardiff") {
        EXPECT_TRUE(Contains(run.out, "error: " + why));
        // The record still gets a 0, the same number as for identical files, so only the exit
        // status and the message tell this case from a pass.
        EXPECT_EQ(Measurement(run.out, "scalardiff"), 0.0);
        EXPECT_FALSE(Contains(run.out, "No differences larger than tolerance found."));
      } else {
        EXPECT_TRUE(Contains(run.out, std::string("The test failed with ") + mode + ": " + why));
        // Both L2 modes are read through the measurement "relL2diff", also when absL2diff is the
        // mode that ran.
        EXPECT_EQ(Measurement(run.out, "relL2diff"), 0.0);
        EXPECT_FALSE(Contains(run.out, "The test passed"));
      }
    }
  }
}

TEST_F(ProgramModes, RelL2diffOfEigenmodesMeasuresNumpysNorms) {
  // One measurement stands for the whole file, so it is compared with the largest relative
  // difference over the steps, not with that of a single step.
  double rel = 0.0;
  for (const auto& [step, values] : Expected()["eigen"]["l2"].items())
    rel = std::max(rel, values["relDiff"].get<double>());
  ToolRun run = Run({"-m", "relL2diff", In("eig_ref.vrt"), In("eig_test.vrt")});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(ShowsValue(Measurement(run.out, "relL2diff"), rel)) << run.out;
  // Without --eps the line names the tolerance in force, 1e-06. The run below passes the same pair
  // with 0.01, so the fixture's difference has to lie between the two.
  EXPECT_TRUE(Contains(run.out, "The test failed with relL2diff and tolerance 1e-06:\n"));

  run = Run({"-m", "relL2diff", "--eps", "0.01", In("eig_ref.vrt"), In("eig_test.vrt")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "The test passed with relL2diff all differences are <= 0.01\n"));
}

TEST_F(ProgramModes, L2diffVerdicts) {
  struct Case {
    const char* mode;
    const char* ref;
    const char* test;
    int status;
    const char* text;
  };
  // The message tells which side holds the NaN. The file nan.vrt fails even against itself,
  // because a NaN on both sides does not count as agreement. All four texts are expected on
  // standard output, the failures included.
  const Case cases[] = {
      {"absL2diff", "ref.vrt", "same.vrt", 0, "The test passed with absL2diff"},
      {"absL2diff", "nan.vrt", "ref.vrt", 1, "NaN encountered in reference data"},
      {"relL2diff", "nan.vrt", "nan.vrt", 1, "NaN encountered in test and reference data"},
      {"relL2diff", "ref.vrt", "onestep.vrt", 1, "have different number of sequence steps!\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run({"-m", c.mode, In(c.ref), In(c.test)});
    EXPECT_EQ(run.status, c.status) << c.mode << " " << c.ref << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, c.text)) << c.text << "\n" << run.out;
  }
}

TEST_F(ProgramModes, MeshdiffWritesNumpysDifferences) {
  for (const char* mode : {"meshdiff", "meshdiffnormed"}) {
    // The two files differ, yet the status is 0: these modes write the difference and give no
    // verdict on it.
    const ToolRun run = Run({"-m", mode, In("ref.vrt"), In("pert.vrt"), "diff.vrt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string written = Work("results_hdf5/diff.vrt");
    EXPECT_TRUE(Contains(run.out, "\nOutput successfully written to results_hdf5/diff.vrt\n"))
        << run.out;
    // The last argument tells the script which kind of difference to expect, 1 for the normed one
    // and 0 for the plain one.
    EXPECT_EQ(Check("diff " + written + " " + In("expected.json") + " " +
                    (std::string(mode) == "meshdiffnormed" ? "1" : "0")),
              "");
    EXPECT_TRUE(fs::exists(Work(std::string(mode) + "_ref.vrt.info.xml")));
    // Both modes write to the same name. Without the removal, a second run that wrote nothing
    // could be checked against the first run's file.
    fs::remove(written);
  }
}

TEST_F(ProgramModes, ConvertCopiesTheInput) {
  // The writer keeps the subfolder but not the extension: out/copy.h5 becomes
  // results_hdf5/out/copy.vrt.
  ToolRun run = Run({"-m", "convert", In("ref.vrt"), "out/copy.h5"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "\nOutput successfully written to results_hdf5/out/copy.vrt\n"))
      << run.out;
  EXPECT_EQ(Check("same " + In("ref.vrt") + " " + Work("results_hdf5/out/copy.vrt")), "");
  EXPECT_TRUE(fs::exists(Work("convert_ref.vrt.info.xml")));
  EXPECT_TRUE(Contains(run.out, "'mechEnergy' (sequence step 1)") ||
              Contains(run.err, "'mechEnergy' (sequence step 1)"))
      << "history results are named as not converted\n" << run.out << run.err;

  run = Run({"-m", "convert", In("gaps.vrt"), "gaps.h5"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The step numbers 1, 2 and 4 have to survive as they are; a writer that counted its steps anew
  // would give 1, 2, 3.
  EXPECT_EQ(Check("steps " + Work("results_hdf5/gaps.vrt") + " 1 1,2,4"), "");
}

TEST_F(ProgramModes, ConvertOfAnUnreadableResultFails) {
  const ToolRun run = Run({"-m", "convert", In("broken.vrt"), "broken.h5"});
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "Result 'mechStress' in MsStep1, step 2 could not be converted"));
  EXPECT_TRUE(Contains(run.err, "2 result(s) could not be converted")) << run.err;
  // The output file is there although the run failed, so its existence is no sign of a complete
  // conversion; the exit status and the run-information file, which repeats the failure, are.
  EXPECT_TRUE(fs::exists(Work("results_hdf5/broken.vrt")));
  EXPECT_TRUE(Contains(Tessaron::Test::ReadFile(Work("convert_broken.vrt.info.xml")),
                       "could not be converted"));
}

TEST_F(ProgramModes, CalcAverage) {
  ToolRun run = Run({"-m", "calcAverage", In("onestep.vrt"), "avg.h5"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Check("average " + In("onestep.vrt") + " " + Work("results_hdf5/avg.vrt")), "");
  EXPECT_TRUE(fs::exists(Work("calcAverage_onestep.vrt.info.xml")));

  run = Run({"-m", "calcAverage", In("eig_ref.vrt"), "eig.h5"});
  // Complex results end with status 1, not 255, and leave no run-information file, unlike the
  // failed conversion of broken.vrt above.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "Averaging over complex results (analysis type 'eigenFrequency')"));
  EXPECT_FALSE(fs::exists(Work("calcAverage_eig_ref.vrt.info.xml")));
}

// Damage in one of two files is refused naming that file: a region that
// lost its elements, and a step value that is no finite number (refused in
// every mode that reads step values, instead of a difference of "-nan %").
TEST_F(ProgramModes, DamageIsRefusedNamingTheDamagedFile) {
  const struct {
    const char* file;
    // The code is put between double quotes on a command line, so it may hold single quotes only;
    // a double quote would end the -c argument early.
    const char* python; // changes the h5py file f
    // A function, because the path of the damaged copy is known only once the test runs.
    std::function<std::string(const std::string&)> message; // of the damaged file
  } damages[] = {
      {"no_elements.vrt",
       "g = f['Mesh/Regions/air']; del g['Elements']; "
       "g.create_dataset('Elements', data=numpy.zeros(0, dtype=numpy.int32))",
       [](const std::string& file) {
         return "HDF5 file '" + file + "': Region has neither volume nor surface elements: air";
       }},
      {"inf_step.vrt",
       "d = f['Results/Mesh/MultiStep_1/ResultDescription/mechDisplacement/StepValues']; "
       "d[0] = numpy.inf",
       [](const std::string& file) {
         // Element 0 of StepValues is reported as step 1. The expected text stops after the file
         // name, so whatever follows it in the message is left open.
         return "Step 1 of result 'mechDisplacement' has the step value inf, which is not a "
                "finite number (StepValues) (file '" + file + "'";
       }},
  };
  for (const auto& damage : damages) {
    // The two damages use different file names, since fs::copy_file throws when the target already
    // exists.
    const std::string damaged = Work(damage.file);
    fs::copy_file(In("ref.vrt"), damaged);
    const std::string command = Python() + " -c \"import h5py, numpy; f = h5py.File('" +
                                damaged + "', 'r+'); " + damage.python + "\"";
    ASSERT_EQ(RunCommand(command), 0) << command;
    const std::string named = damage.message(damaged);
    // The three comparisons get the damaged file once under test and once as reference, so a
    // message that blamed a fixed side would be caught. Each difference mode gets it on one side,
    // and the two modes with a single input read it directly.
    std::vector<std::vector<std::string>> runs;
    for (const char* mode : {"scalardiff", "relL2diff", "absL2diff"}) {
      runs.push_back({"-m", mode, In("same.vrt"), damaged});
      runs.push_back({"-m", mode, damaged, In("same.vrt")});
    }
    runs.push_back({"-m", "meshdiff", In("same.vrt"), damaged, "diff.h5"});
    runs.push_back({"-m", "meshdiffnormed", damaged, In("same.vrt"), "diff.h5"});
    runs.push_back({"-m", "convert", damaged, "copy.h5"});
    runs.push_back({"-m", "calcAverage", damaged, "avg.h5"});
    for (const std::vector<std::string>& args : runs) {
      const ToolRun run = Run(args);
      SCOPED_TRACE(std::string(damage.file) + ", " + args[1] + " " + args[2] + " " + args[3]);
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, named)) << named << "\n" << run.err;
      EXPECT_FALSE(Contains(run.out + run.err, "nan %")) << run.out;
    }
  }
}

// An output that is one of the run's inputs, however it is spelled, is
// refused before anything is written, naming the file and both roles; the
// input stays byte for byte.
TEST_F(ProgramModes, AnOutputThatIsAnInputIsRefused) {
  const fs::path work = box_.Work();
  fs::copy_file(In("ref.vrt"), work / "r.vrt");
  fs::copy_file(In("pert.vrt"), work / "t.vrt");
  fs::copy_file(In("onestep.vrt"), work / "o.vrt");
  fs::copy_file(Tessaron::Test::DataFile("gmsh/mixed1_v22a.msh"), work / "g.msh");
  // The two links lead to t.vrt and r.vrt under other names, so comparing path strings, even
  // normalized ones, would not find these inputs.
  fs::create_symlink(work / "t.vrt", work / "t_link.vrt");
  fs::create_hard_link(work / "r.vrt", work / "r_hard.vrt");
  const auto content = [&](const char* name) {
    return Tessaron::Test::ReadFile((work / name).string());
  };
  // The links need no entry of their own: they share their data with r.vrt and t.vrt, so an
  // overwrite through a link shows up there.
  const std::map<std::string, std::string> before = {
      {"r.vrt", content("r.vrt")}, {"t.vrt", content("t.vrt")},
      {"o.vrt", content("o.vrt")}, {"g.msh", content("g.msh")}};
  // Each spelling names the input's file with the writer's extension.
  const std::vector<std::string> spellings = {"/", "/./", "/../work/"};
  const struct {
    std::vector<std::string> args; // the output last, below the working folder
    std::string output;            // the file the writer would write
    std::string role;              // of the input it would replace
    std::string input;
  } cases[] = {
      {{"convert", "t.vrt", "t.h5"}, "t.vrt", "input file", "t.vrt"},
      {{"convert", "g.msh", "g.msh"}, "g.msh", "input file", "g.msh"},
      {{"calcAverage", "o.vrt", "o.vrt"}, "o.vrt", "input file", "o.vrt"},
      {{"meshdiff", "r.vrt", "t.vrt", "t.vrt"}, "t.vrt", "file under test", "t.vrt"},
      {{"meshdiffnormed", "r.vrt", "t.vrt", "r.h5"}, "r.vrt", "reference file", "r.vrt"},
      {{"meshdiff", "r.vrt", "t.vrt", "t_link.vrt"}, "t_link.vrt", "file under test", "t.vrt"},
      {{"meshdiff", "r.vrt", "t.vrt", "r_hard.h5"}, "r_hard.vrt", "reference file", "r.vrt"},
  };
  for (const auto& c : cases) {
    for (const std::string& spelling : spellings) {
      std::vector<std::string> args = {"-m"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      // Only the output gets the absolute spelling. The inputs stay bare names, and the message
      // has to quote them that way: for t.h5 and "/./" it names <work>/./t.vrt as the output and
      // 't.vrt' as the input.
      args.back() = work.string() + spelling + args.back();
      const std::string output = work.string() + spelling + c.output;
      SCOPED_TRACE(args[1] + " " + args.back());
      const ToolRun run = Run(args);
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, "The output file '" + output + "' is the " + c.role + " '" +
                                        c.input + "': the run would replace one of its own inputs"))
          << run.err;
      // Checked after every run rather than once at the end, so a failure points to the spelling
      // that caused it.
      for (const auto& [name, text] : before)
        EXPECT_EQ(content(name.c_str()), text) << name;
    }
  }
  // A relative output name goes into the writer's folder: no input there.
  const ToolRun run = Run({"-m", "meshdiff", "r.vrt", "t.vrt", "t.vrt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "\nOutput successfully written to results_hdf5/t.vrt\n"));
  EXPECT_EQ(content("t.vrt"), before.at("t.vrt"));
}

// Tolerances that decide the verdict before anything is compared are
// refused in every comparison; 0 passes a file against itself.
TEST_F(ProgramModes, TolerancesThatDecideInAdvanceAreRefused) {
  for (const char* mode : {"scalardiff", "relL2diff", "absL2diff"}) {
    // The message has to quote the tolerance as it was typed, so -1e-9 must not come back as a
    // reformatted number.
    for (const char* eps : {"-1", "-1e-9", "inf", "-inf"}) {
      const ToolRun run = Run({"-m", mode, "--eps", eps, In("ref.vrt"), In("same.vrt")});
      SCOPED_TRACE(std::string(mode) + " --eps " + eps);
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, std::string("The tolerance --eps '") + eps + "' is ")) << run.err;
      // No measurement may appear, which shows that the refusal comes before any comparison.
      EXPECT_FALSE(Contains(run.out, "DartMeasurement")) << run.out;
    }
    for (const char* eps : {"0", "1e-6"}) {
      const ToolRun run = Run({"-m", mode, "--eps", eps, In("ref.vrt"), In("same.vrt")});
      EXPECT_EQ(run.status, 0) << mode << " --eps " << eps << "\n" << run.out << run.err;
    }
    // NaN under test fails whatever the tolerance.
    const ToolRun run = Run({"-m", mode, "--eps", "1e300", In("ref.vrt"), In("nan.vrt")});
    EXPECT_EQ(run.status, 1) << mode << "\n" << run.out << run.err;
  }
}

} // namespace
} // namespace Tessaron

// The built program on hostile but fair input (make_hostile_fixtures.py):
// every case ends in the right verdict or in a clear error naming the file,
// never in a pass of what was not checked, a signal or a hang.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

namespace Tessaron {
namespace {

using Test::Contains;
using Test::HostileFixtureScript;
using Test::ModeFixtureSuite;
namespace fs = std::filesystem;
using Test::Python;
using Test::RunCommand;
using Test::ToolRun;
using Test::ToolSandbox;

const std::string SCRIPTS = VRT_MODES_SCRIPTS;
const char* const ERROR_HEAD = "The following error occurred during program execution:";

class HostileInput : public ModeFixtureSuite<HostileFixtureScript> {
protected:
  //! Runs the program through a shell script that first runs `setup`; every
  //! run ends within a minute (a hang gives the status 124).
  ToolRun Run(const std::vector<std::string>& arguments, const std::string& setup = "") {
    const std::string script = (box_.Root() / "tool.sh").string();
    ToolSandbox::Put(script, "#!/bin/sh\n" + setup + "\nexec timeout 60 '" +
                                 Tessaron::Test::ToolExecutable() + "' \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
    return box_.Run(arguments, script);
  }
  std::string Work(const std::string& name) const { return (box_.Work() / name).string(); }

  //! An error run: exit 255, the error head and the texts on standard error.
  static void ExpectError(const ToolRun& run, const std::vector<std::string>& texts) {
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, ERROR_HEAD)) << run.err;
    for (const std::string& text : texts)
      EXPECT_TRUE(Contains(run.err, text)) << "'" << text << "' missing in\n" << run.err;
  }

  ToolSandbox box_;
};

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

TEST_F(HostileInput, ConvertKeepsTheStepsBeyondLastStepNum) {
  const ToolRun run = Run({"-m", "convert", In("laststep.vrt"), "out.h5"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string steps;
  const std::string command = Python() +
                              " -c \"import h5py; f = h5py.File('" + Work("results_hdf5/out.vrt") +
                              "', 'r'); print(sorted(f['Results/Mesh/MultiStep_1']))\"";
  ASSERT_EQ(RunCommand(command, &steps), 0) << steps;
  EXPECT_EQ(steps, "['ResultDescription', 'Step_1', 'Step_2', 'Step_3']\n");
}

// Sizes a file declares but cannot hold are refused before room is made for
// them (the allocator is capped, so that the unfixed program fails fast).
TEST_F(HostileInput, DeclaredSizesTheFileCannotHoldAreRefused) {
  const std::string capped =
      "export ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=1024:allocator_may_return_null=1\"";
  ExpectError(Run({"-m", "convert", In("coords_huge.vrt"), "out.h5"}, capped),
              {"coords_huge.vrt", "dataset Coordinates declares 805306368 values",
               "the declared size cannot be right"});
  ExpectError(Run({"-m", "convert", In("types_huge.vrt"), "out.h5"}, capped),
              {"types_huge.vrt", "Types holds 2147483648 entries, but NumElems is 6"});
}

TEST_F(HostileInput, LinksIntoOtherFilesAreRefused) {
  for (const char* file : {"link/abs_link.vrt", "link/near_link.vrt"}) {
    SCOPED_TRACE(file);
    ExpectError(Run({"-m", "convert", In(file), "out.h5"}),
                {In(file), "holds the link '/UserData'", "target.vrt:/UserData",
                 "external and user-defined links are not followed"});
  }
}

// Pipes and folders never block or pass: the input, an external step file.
TEST_F(HostileInput, OnlyRegularFilesAreRead) {
  ASSERT_EQ(mkfifo(Work("pipe.vrt").c_str(), 0600), 0);
  fs::create_directory(Work("folder.vrt"));
  ExpectError(Run({"-m", "convert", "pipe.vrt", "out.h5"}),
              {"Input file '" + Work("pipe.vrt") + "' is a named pipe, not a regular file"});
  ExpectError(Run({"-m", "scalardiff", In("ref.vrt"), "folder.vrt"}),
              {"Input file '" + Work("folder.vrt") + "' is a folder, not a regular file"});
  ExpectError(Run({"-m", "convert", In("ext/quad4_ext.vrt"), "out.h5"}),
              {"External step file '" + In("ext/quad4_ext_ms1_step2.vrt") + "' is a named pipe"});
}

// A write that fails half way (here the file size limit, as a full disk)
// ends in a clear error; nothing is left under the output name. The HDF5
// library leaks the file it could not close, which is not a finding here.
TEST_F(HostileInput, AFailedWriteLeavesNoOutput) {
  const std::string fullDisk =
      "trap '' XFSZ\nulimit -f 30\nexport ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"";
  const ToolRun run = Run({"-m", "convert", In("big.vrt"), "full.h5"}, fullDisk);
  ExpectError(run, {"results_hdf5/full.vrt"});
  EXPECT_FALSE(fs::exists(Work("results_hdf5/full.vrt")));
  EXPECT_TRUE(fs::is_empty(Work("results_hdf5"))) << "a temporary file is left";
}

// Concurrent conversions to one name: each exits 0 and the file left is one
// whole output.
TEST_F(HostileInput, ConcurrentConversionsLeaveOneWholeFile) {
  std::string command = "cd '" + box_.Work().string() + "' && { ";
  for (int i = 0; i < 6; ++i)
    command += "('" + Tessaron::Test::ToolExecutable() + "' -m convert '" + In("big.vrt") +
               "' same.h5 >/dev/null 2>&1; echo $? > status" + std::to_string(i) + ") & ";
  command += "wait; }";
  ASSERT_EQ(RunCommand(command), 0);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Tessaron::Test::ReadFile(Work("status" + std::to_string(i))), "0\n") << i;
  std::string listing;
  ASSERT_EQ(RunCommand(Python() + " -c \"import h5py; f = h5py.File('" +
                           Work("results_hdf5/same.vrt") +
                           "', 'r'); print(sorted(f), f['Mesh/Nodes/Coordinates'].shape)\" 2>&1",
                       &listing),
            0)
      << listing;
  EXPECT_EQ(listing, "['FileInfo', 'Mesh', 'Results', 'UserData'] (1066, 3)\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Work("results_hdf5")))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"same.vrt"});
}

// A name the Gmsh format cannot hold between its quotes is refused; the
// written file never gains a forged section.
TEST_F(HostileInput, NamesTheOutputFormatCannotHoldAreRefused) {
  const ToolRun run = Run({"-m", "convert", In("quoted_name.vrt"), "mesh.msh"});
  ExpectError(run, {"cannot be written as a quoted name of the Gmsh output",
                    "it holds a quote or a line break"});
  EXPECT_TRUE(fs::is_empty(Work("results_gmsh")));
}

//! What node_list_values.py prints for its arguments.
std::string NodeListValues(const std::string& args) {
  std::string out;
  EXPECT_EQ(RunCommand(Python() + " " + SCRIPTS + "/node_list_values.py " + args + " 2>&1", &out),
            0)
      << args << "\n" << out;
  return out;
}

// node_a.vrt holds 40 on node 1; node_c.vrt lists the same rows for the
// nodes 4, 3, 2, 1, so node 4 would hold 40: no comparison may pass the
// pair, and no mode may read it as if the list were ascending. The same for
// element lists. The valid files still compare as before.
TEST_F(HostileInput, ListsOutOfOrderAreRefusedByEveryMode) {
  const std::string nodes =
      "The Nodes of region 'r' are not ascending: position 1 holds 3 after 4";
  const std::string elems =
      "The Elements of region 'r' are not ascending: position 1 holds 1 after 2";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string file; // the file the refusal names
    std::string message;
  };
  const Case cases[] = {
      {{"-m", "scalardiff", "--eps", "0", In("node_a.vrt"), In("node_c.vrt")}, 255,
       In("node_c.vrt"), nodes},
      {{"-m", "scalardiff", "--eps", "0", In("node_c.vrt"), In("node_a.vrt")}, 255,
       In("node_c.vrt"), nodes},
      {{"-m", "relL2diff", "--eps", "0", In("node_a.vrt"), In("node_c.vrt")}, 255,
       In("node_c.vrt"), nodes},
      {{"-m", "absL2diff", "--eps", "0", In("node_a.vrt"), In("node_c.vrt")}, 255,
       In("node_c.vrt"), nodes},
      {{"-m", "meshdiff", In("node_a.vrt"), In("node_c.vrt"), "diff.vrt"}, 255, In("node_c.vrt"),
       nodes},
      {{"-m", "scalardiff", "--eps", "0", In("node_a.vrt"), In("node_b.vrt")}, 255,
       In("node_b.vrt"), nodes},
      {{"-m", "convert", In("node_c.vrt"), "c.msh"}, 255, In("node_c.vrt"), nodes},
      {{"-m", "scalardiff", "--eps", "0", In("elem_a.vrt"), In("elem_c.vrt")}, 255,
       In("elem_c.vrt"), elems},
      {{"-m", "relL2diff", "--eps", "0", In("elem_a.vrt"), In("elem_c.vrt")}, 255,
       In("elem_c.vrt"), elems},
      {{"-m", "convert", In("elem_c.vrt"), "c.msh"}, 255, In("elem_c.vrt"), elems},
      {{"-m", "scalardiff", "--eps", "0", In("node_a.vrt"), In("node_a.vrt")}, 0, "", ""},
      {{"-m", "relL2diff", "--eps", "0", In("elem_a.vrt"), In("elem_a.vrt")}, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[c.args.size() - 2] + " " + c.args.back());
    const ToolRun run = Run(c.args);
    if (c.status == 0)
      EXPECT_EQ(run.status, 0) << run.out << run.err;
    else
      ExpectError(run, {c.message + " (file '" + c.file + "', group '/Mesh/Regions/r')"});
  }
  EXPECT_FALSE(std::filesystem::exists(Work("results_gmsh/c.msh")));
}

// A named node list is another thing: it keeps the order of its file
// (".mesh" [Save Nodes] 9 top, 5 top goes out as [9, 5]), and values on it
// read back and compare row by row in that order.
TEST_F(HostileInput, NamedNodeListsKeepTheOrderOfTheirFile) {
  ToolSandbox::Put(box_.Work() / "plate.mesh", R"(Plate of four quadrilaterals
[Info]
Dimension 2
NumNodes 9
Num3DElements 0
Num2DElements 4
Num1DElements 0
NumNodeBC 0
NumSaveNodes 2
NumSaveElements 0
Version 1

[Nodes]
#Number x y z
1 0 0 0
2 1 0 0
3 2 0 0
4 0 1 0
5 1 1 0
6 2 1 0
7 0 2 0
8 1 2 0
9 2 2 0

[3D Elements]
#Number Type NumNodes Region
#NodeNumbers

[2D Elements]
#Number Type NumNodes Region
#NodeNumbers
1 6 4 plate
1 2 5 4
2 6 4 plate
2 3 6 5
3 6 4 plate
4 5 8 7
4 6 4 plate
5 6 9 8

[1D Elements]
#Number Type NumNodes Region
#NodeNumbers

[Node BC]
#NodeNr Name

[Save Nodes]
#NodeNr Name
9 top
5 top

[Save Elements]
#ElemNr Name
)");
  ToolRun run = Run({"-m", "convert", "plate.mesh", "plate.vrt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string plate = Work("results_hdf5/plate.vrt");
  EXPECT_EQ(NodeListValues("show '" + plate + "' top"), "nodes 9 5\n");

  // Node 9 holds 90, node 5 holds 50; a copy with the rows swapped differs.
  NodeListValues("add '" + plate + "' '" + Work("values.vrt") + "' top 90 50");
  NodeListValues("add '" + plate + "' '" + Work("swapped.vrt") + "' top 50 90");
  run = Run({"-m", "convert", "values.vrt", "again.vrt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(NodeListValues("show '" + Work("results_hdf5/again.vrt") + "' top"),
            "nodes 9 5\nvalues 90 50\n");
  run = Run({"-m", "scalardiff", "--eps", "0", "values.vrt", "results_hdf5/again.vrt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  run = Run({"-m", "scalardiff", "--eps", "0", "values.vrt", "swapped.vrt"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "for 'listValue' > 0")) << run.out;
}

// The complex measures name the result that fails, as the real ones do;
// the measurement lines and the exit code stay.
TEST_F(HostileInput, FailingComplexComparisonsNameTheirResult) {
  for (const char* stem : {"harmonic", "eigen"}) {
    SCOPED_TRACE(stem);
    const std::string ref = In(std::string(stem) + "_ref.vrt");
    const std::string test = In(std::string(stem) + "_test.vrt");
    const ToolRun run = Run({"-m", "scalardiff", ref, test});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "<DartMeasurement name=\"scalardiff\" type=\"numeric/double\">"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "for 'nodeValue' > 1e-06 for '" + ref + "' and '" + test + "'"))
        << run.out;
  }
}

// A plane reference against a file under test of a solid mesh: the message
// names both files and their dimensions, not the grid's inner refusal only.
TEST_F(HostileInput, MeshesOfDifferentDimensionsNameBothFiles) {
  for (const char* mode : {"scalardiff", "relL2diff"}) {
    SCOPED_TRACE(mode);
    ExpectError(Run({"-m", mode, In("plane.vrt"), In("solid.vrt")}),
                {"The reference file '" + In("plane.vrt") +
                 "' holds a 2-D mesh, the file under test '" + In("solid.vrt") +
                 "' a 3-D mesh: they cannot be compared"});
  }
}

// Every coordinate is multiplied by scaleFac: a factor that is not a finite
// number other than 0 would write NaNs or a mesh collapsed to a point. Both
// readers with the setting refuse it alike, naming the setting and the text.
TEST_F(HostileInput, ScaleFactorsThatAreNoFiniteNumberOtherThanZeroAreRefused) {
  const std::string gmshFile = SCRIPTS + "/../../../examples/box_ascii.msh";
  const struct {
    const char* reader;
    const char* format;
    std::string file;
  } readers[] = {{"hdf5", "HDF5", In("node_a.vrt")}, {"gmsh", "Gmsh", gmshFile}};
  for (const auto& r : readers)
    for (const char* text : {"nan", "inf", "0", "1e999", "two"}) {
      SCOPED_TRACE(std::string(r.reader) + " " + text);
      const ToolRun run =
          Run({"-m", "convert", r.file, "scaled.vrt", "--formatArgs",
                    std::string("<input><") + r.reader + " scaleFac=\"" + text + "\"/></input>"});
      ExpectError(run, {std::string("The setting scaleFac '") + text + "' of the " + r.format +
                            " reader of '",
                        "' is not a finite number other than 0"});
      EXPECT_FALSE(std::filesystem::exists(Work("results_hdf5/scaled.vrt")));
    }
}

} // namespace
} // namespace Tessaron

// The built program on small files written from scratch with h5py, as a
// solver of one's own writes them (make_order_fixtures.py): lists out of
// the documented order are refused by every mode instead of putting values
// on the wrong nodes, a named node list keeps its order, and the messages
// name the result or the files they are about.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"

namespace Tessaron {
namespace {

using Test::Python;
using Test::RunCommand;
using Test::TempDir;
using Test::ToolRun;
using Test::ToolSandbox;

const std::string SCRIPTS = VRT_MODES_SCRIPTS;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ForeignFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fixtures_ = new TempDir();
    const std::string command =
        Python() + " " + SCRIPTS + "/make_order_fixtures.py " + fixtures_->Path().string();
    ASSERT_EQ(RunCommand(command), 0) << command;
  }
  static void TearDownTestSuite() { delete fixtures_; }

  static std::string In(const std::string& name) { return fixtures_->File(name); }
  std::string Work(const std::string& name) const { return (box_.Work() / name).string(); }

  //! What node_list_values.py prints or reports for its arguments.
  static std::string NodeListValues(const std::string& args) {
    std::string out;
    EXPECT_EQ(RunCommand(Python() + " " + SCRIPTS + "/node_list_values.py " + args + " 2>&1", &out),
              0)
        << args << "\n" << out;
    return out;
  }

  ToolSandbox box_;

private:
  static TempDir* fixtures_;
};

TempDir* ForeignFiles::fixtures_ = nullptr;

// node_a.vrt holds 40 on node 1; node_c.vrt lists the same rows for the
// nodes 4, 3, 2, 1, so node 4 would hold 40: no comparison may pass the
// pair, and no mode may read it as if the list were ascending. The same for
// element lists. The valid files still compare as before.
TEST_F(ForeignFiles, ListsOutOfOrderAreRefusedByEveryMode) {
  const std::string nodes = "The Nodes of region 'r' are not ascending: position 1 holds 3 after 4";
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
    const ToolRun run = box_.Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.status == 0)
      continue;
    EXPECT_TRUE(Contains(run.err, c.message + " (file '" + c.file + "', group '/Mesh/Regions/r')"))
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Work("results_gmsh/c.msh")));
}

// A named node list is another thing: it keeps the order of its file
// (".mesh" [Save Nodes] 9 top, 5 top goes out as [9, 5]), and values on it
// read back and compare row by row in that order.
TEST_F(ForeignFiles, NamedNodeListsKeepTheOrderOfTheirFile) {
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
  ToolRun run = box_.Run({"-m", "convert", "plate.mesh", "plate.vrt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string plate = Work("results_hdf5/plate.vrt");
  EXPECT_EQ(NodeListValues("show '" + plate + "' top"), "nodes 9 5\n");

  // Node 9 holds 90, node 5 holds 50; a copy with the rows swapped differs.
  NodeListValues("add '" + plate + "' '" + Work("values.vrt") + "' top 90 50");
  NodeListValues("add '" + plate + "' '" + Work("swapped.vrt") + "' top 50 90");
  run = box_.Run({"-m", "convert", "values.vrt", "again.vrt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(NodeListValues("show '" + Work("results_hdf5/again.vrt") + "' top"),
            "nodes 9 5\nvalues 90 50\n");
  run = box_.Run({"-m", "scalardiff", "--eps", "0", "values.vrt", "results_hdf5/again.vrt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  run = box_.Run({"-m", "scalardiff", "--eps", "0", "values.vrt", "swapped.vrt"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "for 'listValue' > 0")) << run.out;
}

// The complex measures name the result that fails, as the real ones do;
// the measurement lines and the exit code stay.
TEST_F(ForeignFiles, FailingComplexComparisonsNameTheirResult) {
  for (const char* stem : {"harmonic", "eigen"}) {
    SCOPED_TRACE(stem);
    const std::string ref = In(std::string(stem) + "_ref.vrt");
    const std::string test = In(std::string(stem) + "_test.vrt");
    const ToolRun run = box_.Run({"-m", "scalardiff", ref, test});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "<DartMeasurement name=\"scalardiff\" type=\"numeric/double\">"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "for 'nodeValue' > 1e-06 for '" + ref + "' and '" + test + "'"))
        << run.out;
  }
}

// A plane reference against a file under test of a solid mesh: the message
// names both files and their dimensions, not the grid's inner refusal only.
TEST_F(ForeignFiles, MeshesOfDifferentDimensionsNameBothFiles) {
  for (const char* mode : {"scalardiff", "relL2diff"}) {
    SCOPED_TRACE(mode);
    const ToolRun run = box_.Run({"-m", mode, In("plane.vrt"), In("solid.vrt")});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The reference file '" + In("plane.vrt") +
                                      "' holds a 2-D mesh, the file under test '" +
                                      In("solid.vrt") + "' a 3-D mesh: they cannot be compared"))
        << run.err;
  }
}

// Every coordinate is multiplied by scaleFac: a factor that is not a finite
// number other than 0 would write NaNs or a mesh collapsed to a point. Both
// readers with the setting refuse it alike, naming the setting and the text.
TEST_F(ForeignFiles, ScaleFactorsThatAreNoFiniteNumberOtherThanZeroAreRefused) {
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
          box_.Run({"-m", "convert", r.file, "scaled.vrt", "--formatArgs",
                    std::string("<input><") + r.reader + " scaleFac=\"" + text + "\"/></input>"});
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, std::string("The setting scaleFac '") + text + "' of the " +
                                        r.format + " reader of '"))
          << run.err;
      EXPECT_TRUE(Contains(run.err, "' is not a finite number other than 0")) << run.err;
      EXPECT_FALSE(std::filesystem::exists(Work("results_hdf5/scaled.vrt")));
    }
}

} // namespace
} // namespace Tessaron

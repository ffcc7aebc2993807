// Meshes made by gmsh itself, read in every format and checked against
// meshio, against the reference shapes, and through a write-read round trip
// in gmsh.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "DataInOut/SimInOut/gmsh/SimOutputGmsh.hh"
#include "GmshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using tt::ErrorOf;

// The script runs once for the suite and the tests share its folder through a static pointer. The
// files they add there carry the mesh name and the format or case, so that they don't overwrite
// each other.
class GmshMeshesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { dir_ = tt::FolderMadeByScript("make_gmsh_meshes.py"); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string File(const std::string& name) { return dir_->File(name); }

  static tt::TempDir* dir_;
};

tt::TempDir* GmshMeshesTest::dir_ = nullptr;

const char* const meshes[] = {"tet1", "tet2", "mixed1", "mixed2", "mixed2c"};
// The order matters to the first test: v22a supplies the topology later formats are compared with,
// and v22b must come before v22b_swapped, which is compared with its text.
const char* const formats[] = {"v1", "v22a", "v22b", "v22b_swapped"};

// Each file passes three checks: its nodes fit the reference shapes, completing the grid changes
// nothing in the dump, and the script finds the dump in agreement with the ASCII version 2 file.
// The dumps are then compared between formats.
TEST_F(GmshMeshesTest, EveryFormatReadsWhatMeshioReads) {
  for (const char* mesh : meshes) {
    std::string first, binary;
    for (const char* format : formats) {
      const std::string name = std::string(mesh) + "_" + format;
      SCOPED_TRACE(name);
      // Checked before completion, which would repair inverted elements.
      std::unique_ptr<GridVRT> grid = tt::ReadGmsh(File(name + ".msh"), nullptr, false);
      EXPECT_EQ(grid->GetDim(), 3u);
      EXPECT_EQ(tt::CheckAffineElements(*grid), "");
      const std::string dump = File(name + ".json");
      tt::DumpGrid(*grid, dump);
      grid->FinishInit();
      tt::DumpGrid(*grid, dump + ".finished");
      EXPECT_EQ(tt::ReadFile(dump + ".finished"), tt::ReadFile(dump)) << "completion changed the grid";
      std::string out;
      EXPECT_EQ(tt::RunCommand(tt::Python() + " " + tt::GmshScript("check_read_grid.py") +
                                     " " + dump + " " + File(std::string(mesh) + "_v22a.msh") +
                                     (std::string(format) == "v1" ? " --numbered" : "") + " 2>&1",
                                 &out),
                0)
          << out;
      // Every MSH 2 format gives the same elements and lists, number for
      // number (MSH 1 files carry no names); gmsh's ASCII output keeps 16
      // digits, so only the two binary files agree in every coordinate bit.
      const std::string text = tt::ReadFile(dump);
      // DumpGrid puts the coordinates ahead of the line that starts with "elems", so cutting there
      // leaves types, regions, connectivity and lists, free of rounding differences.
      const std::string topology = text.substr(text.find("\n\"elems\""));
      if (std::string(format) == "v1")
        continue;
      if (first.empty())
        first = topology;
      else
        EXPECT_EQ(topology, first);
      if (std::string(format) == "v22b")
        binary = text;
      if (std::string(format) == "v22b_swapped") {
        EXPECT_EQ(text, binary);
      }
    }
  }
}

// Both meshes hold pyramids beside other second order types. With 20-node hexahedra they must come
// out as ET_PYRA13, with 27-node ones as ET_PYRA14; a set suffices, as it would also show a
// mixture of the two.
TEST_F(GmshMeshesTest, SecondOrderPyramidsStayCompleteOnlyBesideCompleteTypes) {
  const auto types = [](const std::string& file) {
    std::unique_ptr<GridVRT> grid = tt::ReadGmsh(file);
    std::set<FEType> found;
    for (UInt e = 1; e <= grid->GetNumElems(); ++e)
      found.insert(grid->GetElem(e)->type);
    return found;
  };
  EXPECT_EQ(types(File("mixed2_v22b.msh")),
            (std::set<FEType>{ET_LINE3, ET_TRIA6, ET_QUAD8, ET_HEXA20, ET_PYRA13, ET_WEDGE15}));
  EXPECT_EQ(types(File("mixed2c_v22b.msh")),
            (std::set<FEType>{ET_LINE3, ET_TRIA6, ET_QUAD9, ET_HEXA27, ET_PYRA14, ET_WEDGE18}));
}

TEST_F(GmshMeshesTest, VersionFourIsRefused) {
  // ReadGmsh is bypassed here to test InitModule alone, so the tables it would set up have to be
  // filled by hand.
  tt::InitStartupTables();
  SimInputGmsh reader(File("tet1_v41.msh"), nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] { reader.InitModule(); }),
            "Gmsh file '" + File("tet1_v41.msh") +
                "', line 2: Gmsh input files with version 4.1 are not supported at this time!\n"
            "The Gmsh reader currently supports up to version 2.");
}

// Writes a grid that was read from a binary file, lets the script compare the result with the
// ASCII file of the same mesh, then reads the result again. The cases mix element orders, ASCII
// and binary output, and byte orders.
TEST_F(GmshMeshesTest, RoundTripKeepsElementsAndOrientationInGmsh) {
  struct Case {
    const char* mesh;
    const char* binary;
    const char* endianness;
  };
  const Case cases[] = {{"tet1", "yes", "big"},     {"tet2", "yes", "little"},
                        {"tet2", "no", "big"},      {"mixed1", "no", "native"},
                        {"mixed2", "yes", "big"},   {"mixed2c", "yes", "big"}};
  for (const Case& c : cases) {
    const std::string tag = std::string(c.mesh) + "_" + c.binary + "_" + c.endianness;
    SCOPED_TRACE(tag);
    std::unique_ptr<GridVRT> grid = tt::ReadGmsh(File(std::string(c.mesh) + "_v22b.msh"));
    auto param = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
    param->SetName("gmsh");
    // A folder per case keeps the outputs apart, as all are named trip.msh: the two tet2 cases go
    // to out_tet2_yes_little and out_tet2_no_big.
    param->Get("directory", ParamNode::APPEND)->SetValue(File("out_" + tag), false);
    param->Get("binaryFormat", ParamNode::APPEND)->SetValue(std::string(c.binary), false);
    param->Get("endianness", ParamNode::APPEND)->SetValue(std::string(c.endianness), false);
    {
      // The block ends the writer's life after Finalize, before the script and the reader open the
      // file.
      SimOutputGmsh writer("trip", param, nullptr, false);
      writer.Init(grid.get(), true);
      writer.Finalize();
    }
    const std::string written = File("out_" + tag + "/trip.msh");
    std::string out;
    EXPECT_EQ(tt::RunCommand(tt::Python() + " " + tt::GmshScript("check_round_trip.py") +
                                   " " + File(std::string(c.mesh) + "_v22a.msh") + " " + written +
                                   " 2>&1",
                               &out),
              0)
        << out;
    // And back through the reader: the same grid again.
    std::unique_ptr<GridVRT> again = tt::ReadGmsh(written);
    EXPECT_EQ(again->GetNumNodes(), grid->GetNumNodes());
    EXPECT_EQ(again->GetNumElems(), grid->GetNumElems());
    // CheckAffineElements allows a deviation of 1e-9, while a third written as 0.333333 is already
    // off by about 3e-7.
    if (std::string(c.binary) == "yes") { // ASCII keeps six digits only
      EXPECT_EQ(tt::CheckAffineElements(*again), "");
    }
  }
}

} // namespace
} // namespace Tessaron

/*
 * Meshes are read here from names such as "QUAD8.refelem", where the name itself selects the
 * element type and the reader delivers one element in its reference coordinates. Read drives the
 * reader through its whole order, from startup tables over InitModule to ReadMesh, and hands back
 * the filled grid with the text printed on the way. The tests then compare that grid with
 * hand-written coordinates and with the shape table, and check which names are refused.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/SimInputRefElems.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "SimInOutTestSupport.hh"

namespace Tessaron {
namespace {

using Tessaron::Test::ErrorOf;

struct ReadElem {
  std::unique_ptr<GridVRT> grid;
  std::string out;
};

ReadElem Read(const std::string& name) {
  Tessaron::Test::InitStartupTables();
  SimInputRefElems reader(name, nullptr, nullptr);
  testing::internal::CaptureStdout();
  // gtest allows one stdout capture at a time, so the capture has to end on the throwing path too.
  // Without this, a refused name would leave it open and the next Read would abort.
  try {
    reader.InitModule();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  ReadElem read;
  read.out = testing::internal::GetCapturedStdout();
  // The grid takes its dimension from the reader, so it is built after InitModule has run.
  read.grid = std::make_unique<GridVRT>(reader.GetDim(), nullptr, nullptr, "default");
  reader.ReadMesh(read.grid.get());
  return read;
}

// Node numbers start at 1. The result has three components for planar elements too, with z = 0
// there, and std::array lets EXPECT_EQ compare all of them at once.
std::array<double, 3> Coord(const Grid& grid, UInt node) {
  Vector<double> c;
  grid.GetNodeCoordinate3D(c, node, false);
  return {c[0], c[1], c[2]};
}

TEST(SimInputRefElemsTest, Quad8GivesTheReferenceQuadrilateral) {
  ReadElem read = Read("QUAD8.refelem");
  EXPECT_EQ(read.out, "Got file name 'QUAD8.refelem'\nFETYPE: QUAD8\n");
  const Grid& grid = *read.grid;
  EXPECT_EQ(grid.GetDim(), 2u);
  ASSERT_EQ(grid.GetNumNodes(), 8u);
  ASSERT_EQ(grid.GetNumElems(), 1u);
  // The start values differ from the expected ones, so a call that left its outputs untouched
  // would fail.
  FEType type = ET_UNDEF;
  RegionIdType region = -5;
  std::vector<UInt> connect(8, 0);
  grid.GetElemData(1, type, region, connect.data());
  EXPECT_EQ(type, ET_QUAD8);
  EXPECT_EQ(grid.GetRegionName(region), "QUAD8");
  EXPECT_EQ(connect, (std::vector<UInt>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The corners come first, counterclockwise from (-1, -1), then the mid-side nodes. Node 5 lies
  // between nodes 1 and 2, at ((-1 + 1) / 2, -1) = (0, -1), and node 8 closes the ring between 4
  // and 1.
  const double expected[8][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                 {0, -1, 0},  {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};
  for (UInt n = 1; n <= 8; ++n)
    EXPECT_EQ(Coord(grid, n), (std::array<double, 3>{expected[n - 1][0], expected[n - 1][1],
                                                      expected[n - 1][2]}))
        << "node " << n;
}

TEST(SimInputRefElemsTest, EveryTypeWithALayoutHasItsShapeNodeCountAndOneElement) {
  struct Case {
    const char* name;
    UInt node;
    std::array<double, 3> at; // hand-copied reference coordinates of one node
  };
  // The coordinates are exact in binary, so they can be compared without a tolerance. TRIA6 node
  // 5, for instance, is the middle of (1, 0) and (0, 1), which is (0.5, 0.5).
  const Case cases[] = {
      {"LINE2", 1, {-1, 0, 0}},      {"LINE3", 3, {0, 0, 0}},      {"TRIA3", 3, {0, 1, 0}},
      {"TRIA6", 5, {0.5, 0.5, 0}},   {"QUAD4", 2, {1, -1, 0}},     {"QUAD8", 6, {1, 0, 0}},
      {"QUAD9", 9, {0, 0, 0}},       {"TET4", 4, {0, 0, 1}},       {"TET10", 9, {0.5, 0, 0.5}},
      {"TET10", 10, {0, 0.5, 0.5}},  {"HEXA8", 7, {1, 1, 1}},      {"HEXA20", 17, {-1, -1, 0}},
      {"HEXA27", 25, {0, 0, -1}},    {"HEXA27", 27, {0, 0, 0}},    {"PYRA5", 1, {1, 1, 0}},
      {"PYRA13", 12, {-0.5, -0.5, 0.5}}, {"PYRA14", 14, {0, 0, 0}}, {"WEDGE6", 5, {1, 0, 1}},
      {"WEDGE15", 13, {0, 0, 0}},    {"WEDGE18", 17, {0.5, 0.5, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadElem read = Read(std::string(c.name) + ".refelem");
    // The enum and the shape table are used after Read, which has called InitStartupTables by
    // then.
    const FEType type = FETypeEnum.Parse(c.name);
    const ElemShape& shape = Elem::shapes.at(type);
    EXPECT_EQ(read.grid->GetDim(), shape.dim);
    ASSERT_EQ(read.grid->GetNumNodes(), shape.numNodes);
    ASSERT_EQ(read.grid->GetNumElems(), 1u);
    EXPECT_EQ(read.grid->GetElem(1)->type, type);
    EXPECT_EQ(read.grid->GetRegionName(read.grid->GetElem(1)->regionId), c.name);
    // k counts positions from 0 while node numbers start at 1, so position k must hold node k + 1.
    for (UInt k = 0; k < shape.numNodes; ++k)
      EXPECT_EQ(read.grid->GetElem(1)->connect[k], k + 1);
    EXPECT_EQ(Coord(*read.grid, c.node), c.at) << "node " << c.node;
  }
}

TEST(SimInputRefElemsTest, TextAfterTheSuffixIsIgnored) {
  ReadElem read = Read("HEXA8.refelem.bak");
  EXPECT_EQ(read.grid->GetElem(1)->type, ET_HEXA8);
  EXPECT_EQ(read.grid->GetNumNodes(), 8u);
}

TEST(SimInputRefElemsTest, NamesThatAreNoTypeWithALayoutAreRefused) {
  for (const char* name : {"hexa8.refelem", "dir/HEXA8.refelem", "QUAD4.mesh", "HEXA"}) {
    SCOPED_TRACE(name);
    // "QUAD4.mesh" and "HEXA" lack the suffix: find returns npos and substr keeps the whole name.
    // A directory is not stripped either, so the refused key of the second name is "dir/HEXA8".
    const std::string typeName = std::string(name).substr(0, std::string(name).find(".refelem"));
    EXPECT_EQ(ErrorOf([&] { Read(name); }),
              "There is no enum key '" + typeName + "' for 'Finite Element Types'");
  }
  // These names are valid enum keys and get past the lookup, but are refused later for having no
  // reference element.
  for (const char* name : {"UNDEF", "POINT", "POLYGON", "POLYHEDRON"}) {
    SCOPED_TRACE(name);
    const std::string msg = ErrorOf([&] { Read(std::string(name) + ".refelem"); });
    EXPECT_NE(msg.find(std::string("The element type ") + name + " has no reference element"),
              std::string::npos)
        << msg;
  }
}

TEST(SimInputRefElemsTest, DeliversAMeshAndNoResults) {
  Tessaron::Test::InitStartupTables();
  SimInputRefElems reader("TRIA3.refelem", nullptr, nullptr);
  EXPECT_TRUE(reader.Supports(SimInput::MESH));
  EXPECT_FALSE(reader.Supports(SimInput::RESULTS));
  std::map<UInt, SimInput::AnalysisType> analysis;
  std::map<UInt, UInt> numSteps;
  reader.GetNumMultiSequenceSteps(analysis, numSteps, false);
  EXPECT_TRUE(analysis.empty() && numSteps.empty());
  reader.GetResult(1, 1, nullptr, false); // does nothing
}

} // namespace
} // namespace Tessaron

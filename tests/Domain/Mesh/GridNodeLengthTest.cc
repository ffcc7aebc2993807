#include <gtest/gtest.h>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

std::vector<double> Read(const GridVRT& grid, UInt node, bool updated) {
  Vector<double> out;
  grid.GetNodeCoordinate(out, node, updated);
  return std::vector<double>(out.GetPointer(), out.GetPointer() + out.GetSize());
}

// A node given three coordinates in a 2-D grid keeps its length through
// updates and offsets; once deleted, a node added in its place has the
// grid's length and lies at the origin.
TEST(GridNodeLength, ANodeOfTheOtherLengthKeepsItUntilDeleted) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  grid->FinishInit();
  Vector<double> wide(3, 0.0);
  wide[0] = 7.0;
  wide[1] = 8.0;
  UInt num = 0;
  grid->AddNode(wide, num);
  ASSERT_EQ(num, 4u);
  EXPECT_EQ(Read(*grid, 4, false), (std::vector<double>{7, 8, 0}));
  EXPECT_EQ(Read(*grid, 3, false), (std::vector<double>{0, 1}));

  Vector<double> moved(2, 0.0);
  moved[0] = 1.0;
  moved[1] = 2.0;
  grid->SetNodeCoordinate(4, moved);
  EXPECT_EQ(Read(*grid, 4, false), (std::vector<double>{1, 2, 0}));
  Vector<double> offset(2, 0.25);
  grid->SetNodeOffsets(StdVector<UInt>{4}, offset);
  EXPECT_EQ(Read(*grid, 4, true), (std::vector<double>{1.25, 2.25, 0}));

  grid->AddNamedNodes("tail", StdVector<UInt>{4});
  grid->DeleteNamedNodes("tail");
  EXPECT_EQ(grid->GetNumNodes(-2), 3u);
  grid->AddNodes(1);
  EXPECT_EQ(Read(*grid, 4, false), (std::vector<double>{0, 0}));
  EXPECT_EQ(Read(*grid, 4, true), (std::vector<double>{0, 0}));
}

} // namespace
} // namespace Tessaron::Test

/*
 * Checks the translation between Gmsh element type numbers and the program's FEType, and the node
 * maps that reorder connectivity between the two numberings. The shape table and the node maps are
 * filled once for the suite and then read by the tests as shared tables. The tests build on each
 * other: type numbers and node counts first, then the refusals, then the maps as pure
 * permutations, and last the place each mapped node takes in the reference shape.
 */
#include <gtest/gtest.h>

#include "DataInOut/SimInOut/gmsh/GmshHelper.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Exception.hh"

namespace Tessaron {
namespace {

class GmshHelperTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Elem::InitShapes();
    InitNodeMaps();
  }
};

// Translates a Gmsh number to FEType and back, so two Gmsh types sharing one FEType would show as
// a wrong `back`. Both directions must also report the node count held in the shape table.
TEST_F(GmshHelperTest, TypesTranslateBothWays) {
  for (UInt t = 1; t <= 19; ++t) {
    FEType type = ET_UNDEF;
    UInt n1 = 0, n2 = 0, back = 0;
    GetFETypeFromGmsh(t, type, n1);
    GetGmshFromFEType(type, back, n2);
    EXPECT_EQ(back, t);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(n1, Elem::shapes[type].numNodes);
  }
  // Node counts of the Gmsh element types, from the Gmsh manual.
  const UInt gmshNodes[19] = {2, 3, 4, 4, 8, 6, 5, 3, 6, 9, 10, 27, 18, 14, 1, 8, 20, 15, 13};
  // The table starts at Gmsh type 1, hence the index t - 1: type 5 reads gmshNodes[4], which is 8.
  for (UInt t = 1; t <= 19; ++t) {
    FEType type = ET_UNDEF;
    UInt n = 0;
    GetFETypeFromGmsh(t, type, n);
    EXPECT_EQ(n, gmshNodes[t - 1]) << "Gmsh type " << t;
  }
}

TEST_F(GmshHelperTest, RefusesTypesWithoutCounterpart) {
  FEType type = ET_UNDEF;
  UInt n = 0;
  // 0 and 20 lie just outside the range 1 to 19 that translates, and 0xFFFFFFFF is what -1 becomes
  // as an unsigned 32-bit number.
  for (UInt t : {0u, 20u, 31u, 0xFFFFFFFFu}) {
    try {
      GetFETypeFromGmsh(t, type, n);
      ADD_FAILURE() << "type " << t << " accepted";
    } catch (const Exception& e) {
      // rfind with start position 0 can match at the front only, so a result of 0 means the
      // message begins with this text.
      EXPECT_EQ(e.GetMsg().rfind("Gmsh element type " + std::to_string(t) + " not supported!\n", 0),
                0u);
      EXPECT_NE(e.GetMsg().find("VRT_SOURCE_DIR/share/doc/developer/AddDoc/element_types."),
                std::string::npos);
    }
  }
  for (FEType bad : {ET_UNDEF, ET_POLYGON, ET_POLYHEDRON, static_cast<FEType>(99)}) {
    try {
      GetGmshFromFEType(bad, n, n);
      ADD_FAILURE() << "type " << bad << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg(), "Wrong FEType for Gmsh.");
    }
  }
}

// A map of size n that holds all of 0 to n - 1 on both sides is a permutation. The repeated
// InitNodeMaps calls would break the size check if entries piled up.
TEST_F(GmshHelperTest, NodeMapsAreOneToOneAndStableUnderRepeatedInit) {
  InitNodeMaps();
  InitNodeMaps();
  for (UInt t = 1; t <= 19; ++t) {
    FEType type = ET_UNDEF;
    UInt n = 0;
    GetFETypeFromGmsh(t, type, n);
    const GmshNodeMap& map = gmshNodeMaps[type];
    ASSERT_EQ(map.size(), n) << "Gmsh type " << t;
    for (UInt i = 0; i < n; ++i) {
      EXPECT_EQ(map.left.count(i), 1u);
      EXPECT_EQ(map.right.count(i), 1u);
    }
  }
}

// Each Gmsh node must land on the program node with the same reference
// coordinates. Gmsh's reference coordinates (from its manual) map onto the
// program's by an orientation-keeping affine map per shape.
TEST_F(GmshHelperTest, NodeOrderMatchesGmshReferenceCoordinates) {
  struct Case {
    FEType type;
    std::vector<std::array<double, 3>> gmsh;
  };
  const double h = 0.5;
  const std::vector<Case> cases = {
      {ET_TET10, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {h, 0, 0}, {h, h, 0}, {0, h, 0},
                  {0, 0, h}, {0, h, h}, {h, 0, h}}},
      {ET_HEXA27, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                   {1, 1, 1},    {-1, 1, 1},  {0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}, {1, 0, -1},
                   {1, -1, 0},   {0, 1, -1},  {1, 1, 0},   {-1, 1, 0},  {0, -1, 1},  {-1, 0, 1},
                   {1, 0, 1},    {0, 1, 1},   {0, 0, -1},  {0, -1, 0},  {-1, 0, 0},  {1, 0, 0},
                   {0, 1, 0},    {0, 0, 1},   {0, 0, 0}}},
      {ET_WEDGE18, {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1},  {1, 0, 1},  {0, 1, 1},
                    {h, 0, -1}, {0, h, -1}, {0, 0, 0},  {h, h, -1}, {1, 0, 0},  {0, 1, 0},
                    {h, 0, 1},  {0, h, 1},  {h, h, 1},  {h, 0, 0},  {0, h, 0},  {h, h, 0}}},
      // Gmsh's pyramid base runs from (-1,-1); the program's from (1,1): a
      // half turn about the axis, which keeps orientation.
      {ET_PYRA14, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0},  {-1, 1, 0}, {0, 0, 1},
                   {0, -1, 0},  {-1, 0, 0}, {-h, -h, h}, {1, 0, 0},  {h, -h, h},
                   {0, 1, 0},   {h, h, h},  {-h, h, h}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    const GmshNodeMap& map = gmshNodeMaps[c.type];
    const ElemShape& shape = Elem::shapes[c.type];
    // Stops the test here on a size mismatch, since the Gmsh positions in the map index c.gmsh
    // below.
    ASSERT_EQ(map.size(), c.gmsh.size());
    for (auto it = map.left.begin(); it != map.left.end(); ++it) {
      std::array<double, 3> g = c.gmsh[it->first];
      // The half turn negates x and y and leaves z: the first Gmsh base corner (-1, -1, 0) becomes
      // (1, 1, 0).
      if (c.type == ET_PYRA14) {
        g[0] = -g[0];
        g[1] = -g[1];
      }
      const Vector<double>& p = shape.nodeCoords[it->second];
      for (UInt d = 0; d < 3; ++d)
        EXPECT_DOUBLE_EQ(p[d], g[d]) << FETypeEnum.ToString(c.type) << " Gmsh node " << it->first;
    }
  }
}

// The coordinate test has no case for this type, so its swapped pair is pinned by number, in both
// directions of the map.
TEST_F(GmshHelperTest, Hexa20PositionsNineAndElevenTradeSlots) {
  const GmshNodeMap& map = gmshNodeMaps[ET_HEXA20];
  EXPECT_EQ(map.left.at(9), 11u);
  EXPECT_EQ(map.left.at(11), 9u);
  EXPECT_EQ(map.right.at(11), 9u);
}

} // namespace
} // namespace Tessaron

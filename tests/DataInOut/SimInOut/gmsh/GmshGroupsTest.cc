// Physical groups of meshes made by gmsh and meshio: numbers shared across
// dimensions, unnamed groups beside named ones, names alike in their first
// word; the counts to expect come from gmsh itself.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "GmshTestSupport.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using tt::ErrorOf;

class GmshGroupsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { dir_ = tt::FolderMadeByScript("make_group_meshes.py"); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { tt::InitStartupTables(); }

  static std::string File(const std::string& name) { return dir_->File(name); }
  //! The reference of a mesh: per group name the numbers gmsh gave.
  static std::map<std::string, std::vector<double>> Reference(const std::string& stem) {
    std::map<std::string, std::vector<double>> ref;
    std::ifstream in(File(stem + ".ref"));
    std::string line, name;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      words >> name;
      for (double v; words >> v;)
        ref[name].push_back(v);
    }
    return ref;
  }

  static tt::TempDir* dir_;
};

tt::TempDir* GmshGroupsTest::dir_ = nullptr;

UInt ElemsOfRegion(const Grid& grid, const std::string& name) {
  const RegionIdType id = grid.GetRegionEnum().Parse(name, -1);
  EXPECT_NE(id, -1) << "no region " << name;
  return id == -1 ? 0 : grid.GetNumElems(id);
}

// gmsh numbers physical groups per dimension: a point, a surface and a
// volume group may all be number 1, and each is read on its own.
TEST_F(GmshGroupsTest, OneNumberInSeveralDimensionsGivesSeparateGroups) {
  for (const char* stem : {"point_volume", "point_surface_volume"}) {
    SCOPED_TRACE(stem);
    const auto ref = Reference(stem);
    auto grid = tt::ReadGmsh(File(std::string(stem) + ".msh"));
    EXPECT_EQ(ElemsOfRegion(*grid, "solid"), ref.at("solid")[0]);
    if (ref.count("skin")) {
      EXPECT_EQ(ElemsOfRegion(*grid, "skin"), ref.at("skin")[0]);
    }
    EXPECT_EQ(grid->GetNumRegions(), ref.count("skin") ? 2u : 1u);
    StdVector<UInt> corner;
    grid->GetNodesByName(corner, "corner");
    ASSERT_EQ(corner.GetSize(), 1u);
    Vector<double> xyz;
    grid->GetNodeCoordinate3D(xyz, corner[0], false);
    for (UInt c = 0; c < 3; ++c)
      EXPECT_DOUBLE_EQ(xyz[c], ref.at("corner")[c]);
  }
}

TEST_F(GmshGroupsTest, UnnamedGroupBesideNamedOnesIsLeftOutWithAWarning) {
  const auto ref = Reference("unnamed_volume");
  const std::string file = File("unnamed_volume.msh");
  std::unique_ptr<GridVRT> grid;
  const std::vector<std::string> warnings = tt::WarningsOf([&] { grid = tt::ReadGmsh(file); });
  ASSERT_EQ(warnings.size(), 1u);
  std::ostringstream want;
  want << "Gmsh file '" << file
       << "': groups without a name are not read beside named ones: physical number 2 of "
          "dimension 3 ("
       << ref.at("volume")[0] << " elements)";
  EXPECT_EQ(warnings[0], want.str());
  EXPECT_EQ(grid->GetNumElems(), ref.at("inlet")[0]);
  EXPECT_EQ(ElemsOfRegion(*grid, "inlet"), ref.at("inlet")[0]);
}

TEST_F(GmshGroupsTest, NamesAlikeInTheirFirstWordAreRefused) {
  const std::string file = File("similar_names.msh");
  EXPECT_EQ(ErrorOf([&] { tt::ReadGmsh(file); }),
            "Gmsh file '" + file +
                "', line 7: the physical names 'left part' (line 6) and 'left wall' would both "
                "be read as 'left', since a name keeps its first word only");
}

} // namespace
} // namespace Tessaron

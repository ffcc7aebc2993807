#include <fstream>

#include <gtest/gtest.h>

#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "GeometryTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

std::vector<double> ReadNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> values;
  double v;
  while (in >> v)
    values.push_back(v);
  return values;
}

// Every element of the gmsh box (tetrahedra, hexahedra, pyramids, wedges, in
// first order and in both second-order forms) against a tetrahedral split
// computed by numpy; the elements fill [0,2] x [0,1] x [0,2].
TEST(VolumeFixture, ElementVolumesEqualTetrahedralSplits) {
  const std::string fixture = DataFile("Geometry/mixed_box.json");
  const nlohmann::json all = ReadJson(fixture);
  for (const char* variant : {"linear", "serendipity", "quadratic"}) {
    SCOPED_TRACE(variant);
    TempDir dir;
    const std::string out = dir.File("volumes.txt");
    ASSERT_EQ(RunCommand(Python() + " " + ScriptPath("tet_split_volumes.py") + " " + fixture + " " +
                         variant + " " + out),
              0);
    const std::vector<double> reference = ReadNumbers(out);
    auto grid = GridFromJson(all[variant]);
    ASSERT_EQ(reference.size(), grid->GetNumElems());
    grid->FinishInit();
    double sum = 0.0;
    std::map<FEType, UInt> types;
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      const double volume = MapOf(*grid, e)->CalcVolume(false);
      EXPECT_NEAR(volume, reference[e - 1], 1e-12) << "element " << e;
      sum += volume;
      ++types[grid->GetElem(e)->type];
    }
    EXPECT_EQ(types.size(), 4u) << "every solid shape is present";
    EXPECT_NEAR(sum, 4.0, 1e-12);
    EXPECT_NEAR(grid->CalcStructureVolume(false), 4.0, 1e-12);
  }
}

} // namespace
} // namespace Tessaron::Test

/*
 * Builds small grids for the geometry tests and shortens the calls they repeat. MakeTestGrid and
 * GridFromJson hand the caller an owning pointer to a grid, MapOf asks that grid for the shape map
 * of one element, and Point supplies coordinates to evaluate. Depth and axisymmetry set on a
 * TestGrid belong before the MapOf call that is to see them.
 */
#ifndef TESSARON_TESTS_DOMAIN_GEOMETRY_GEOMETRYTESTSUPPORT_HH
#define TESSARON_TESTS_DOMAIN_GEOMETRY_GEOMETRYTESTSUPPORT_HH

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../Mesh/MeshTestSupport.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"

namespace Tessaron::Test {

//! A grid whose depth and axisymmetric flag a test can set.
class TestGrid : public GridVRT {
public:
  using GridVRT::GridVRT;
  // Stores the value unchecked, so a test can plant a depth of 0 and watch the request for a map
  // refuse it.
  void SetDepthValue(double depth) { depth_ = depth; }
  void SetAxi(bool axi) { isAxi_ = axi; }
};

//! As MakeGrid, for a TestGrid with an optional information tree.
inline std::unique_ptr<TestGrid> MakeTestGrid(UInt dim, const std::vector<std::string>& regions,
                                              const std::vector<std::vector<double>>& coords,
                                              const std::vector<ElemSpec>& elems,
                                              std::shared_ptr<ParamNode> info = nullptr) {
  return MakeGrid<TestGrid>(dim, regions, coords, elems, std::move(info));
}

//! A map bound to element elemNum of the grid.
inline std::shared_ptr<ElemShapeMap> MapOf(const Grid& grid, UInt elemNum, bool updated = false) {
  return grid.GetElemShapeMap(grid.GetElem(elemNum), updated);
}

inline LocPoint Point(std::initializer_list<double> coords) {
  // The vector gets one component per argument, so the caller fixes the dimension: Point({1, 1})
  // is a point in the plane, Point({1, 1, 0}) one in space.
  Vector<double> v(static_cast<UInt>(coords.size()), 0.0);
  UInt i = 0;
  for (double c : coords)
    v[i++] = c;
  return LocPoint(v);
}

//! A fixture mesh: nodes, regions, elements given by type name.
inline std::unique_ptr<GridVRT> GridFromJson(const nlohmann::json& mesh, UInt dim = 3) {
  std::vector<std::string> regions = mesh["regions"].get<std::vector<std::string>>();
  std::vector<std::vector<double>> coords = mesh["nodes"].get<std::vector<std::vector<double>>>();
  std::vector<ElemSpec> elems;
  InitStartupTables();
  for (const auto& e : mesh["elems"]) {
    const std::string region = e["region"];
    // The region id is the position of the name in the list: with regions "a" and "b", an element
    // in "b" gets id 1.
    const auto pos = std::find(regions.begin(), regions.end(), region) - regions.begin();
    elems.push_back({FETypeEnum.Parse(e["type"].get<std::string>()), static_cast<RegionIdType>(pos),
                     e["connect"].get<std::vector<UInt>>()});
  }
  return MakeGrid(dim, regions, coords, elems);
}

inline nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

inline std::string ScriptPath(const std::string& name) {
  return std::string(VRT_GEOMETRY_TEST_DIR) + "/" + name;
}

} // namespace Tessaron::Test

#endif

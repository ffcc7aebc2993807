#ifndef TESSARON_TESTS_FEBASIS_FESPACE_HISPACEFIXTURES_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_HISPACEFIXTURES_HH

#include <memory>
#include <string>
#include <vector>

#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "Domain/Mesh/SurfElemList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "SpaceFixtures.hh"

namespace Tessaron::Test {

//! A space as the factory's callers make it: created on fresh parameter
//! and info trees, then its default region read.
template <class Space, class... Args>
std::shared_ptr<Space> NewSpace(Grid& grid, Args... args) {
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  auto space = std::make_shared<Space>(std::make_shared<ParamNode>(), info, &grid, args...);
  space->ReadDefaultRegion();
  return space;
}

//! An isotropic approximation of order p.
inline ApproxOrder Iso(UInt dim, UInt p) {
  ApproxOrder approx(dim);
  approx.SetIsoOrder(p);
  return approx;
}

//! Maps a region of the grid with its own approximation.
inline void MapRegion(FeSpace& space, Grid& grid, const std::string& name, const ApproxOrder& approx) {
  const RegionIdType region = grid.GetRegionId(name, false);
  space.SetRegionMapping(region, 1, approx, space.GetInfoNode()->Get("regionList")->Get(name));
}

inline std::shared_ptr<ElemList> RegionElems(Grid& grid, const std::string& name) {
  auto list = std::make_shared<ElemList>(&grid);
  list->SetRegion(grid.GetRegionId(name, false));
  return list;
}

inline std::shared_ptr<SurfElemList> RegionSurfElems(Grid& grid, const std::string& name) {
  auto list = std::make_shared<SurfElemList>(&grid);
  list->SetRegion(grid.GetRegionId(name, false));
  return list;
}

//! A real function of numDofs components on space with the lists and the
//! function id 1; the space's Finalize is the caller's.
inline std::shared_ptr<FeFunction<double>> AttachFunction(std::shared_ptr<FeSpace> space, Grid& grid, UInt numDofs,
                                                          const std::vector<std::shared_ptr<EntityList>>& lists) {
  return LinkFunction<double>(space, grid, numDofs, lists, 1);
}

//! Two unit hexahedra side by side along x (regions a and b), sharing the
//! face x = 1 (nodes 2, 3, 6, 7 of a).
inline std::unique_ptr<GridVRT> TwoHexes() {
  std::vector<std::vector<double>> coords;
  for (double z : {0.0, 1.0})
    for (double y : {0.0, 1.0})
      for (double x : {0.0, 1.0, 2.0})
        coords.push_back({x, y, z});
  // Node k of layer z, row y, column x is 1 + x + 3 y + 6 z.
  auto n = [](UInt x, UInt y, UInt z) { return 1 + x + 3 * y + 6 * z; };
  std::vector<ElemSpec> elems;
  for (UInt i = 0; i < 2; ++i)
    elems.push_back({ET_HEXA8, RegionIdType(i),
                     {n(i, 0, 0), n(i + 1, 0, 0), n(i + 1, 1, 0), n(i, 1, 0), n(i, 0, 1), n(i + 1, 0, 1),
                      n(i + 1, 1, 1), n(i, 1, 1)}});
  auto grid = MakeGrid(3, {"a", "b"}, coords, elems);
  grid->FinishInit();
  return grid;
}

//! Two unit quadrilaterals side by side (regions a and b) with the two
//! bottom edges as line elements of region bottom.
inline std::unique_ptr<GridVRT> TwoQuadsWithBottom() {
  auto grid = MakeGrid(2, {"a", "b", "bottom"}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
                       {{ET_QUAD4, 0, {1, 2, 5, 4}},
                        {ET_QUAD4, 1, {2, 3, 6, 5}},
                        {ET_LINE2, 2, {1, 2}},
                        {ET_LINE2, 2, {2, 3}}});
  grid->FinishInit();
  return grid;
}

} // namespace Tessaron::Test

#endif

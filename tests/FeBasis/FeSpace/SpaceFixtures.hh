#ifndef TESSARON_TESTS_FEBASIS_FESPACE_SPACEFIXTURES_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_SPACEFIXTURES_HH

#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "TestSpace.hh"

namespace Tessaron::Test {

//! A grid filled by MakeGrid and finished, so that its surface elements
//! know their volume neighbours.
inline std::unique_ptr<GridVRT> FinishedGrid(UInt dim, const std::vector<std::string>& regionNames,
                                             const std::vector<std::vector<double>>& coords,
                                             const std::vector<ElemSpec>& elems) {
  auto grid = MakeGrid(dim, regionNames, coords, elems);
  grid->FinishInit();
  return grid;
}

//! Nodes and elements of the text meshes that the test scripts write:
//! "nodes N", N lines "x y z", "elems M n", M lines of n 1-based vertex
//! numbers, each led by its region when withRegions is set. The stream is
//! left after the elements, at what the script writes next.
inline void ReadTextMesh(std::istream& in, FEType type, bool withRegions, std::vector<std::vector<double>>& coords,
                         std::vector<ElemSpec>& elems) {
  std::string word;
  UInt n = 0, m = 0, nv = 0;
  in >> word >> n;
  coords.assign(n, std::vector<double>(3));
  for (auto& c : coords)
    in >> c[0] >> c[1] >> c[2];
  in >> word >> m >> nv;
  elems.assign(m, ElemSpec{type, 0, std::vector<UInt>(nv)});
  for (ElemSpec& e : elems) {
    if (withRegions)
      in >> e.region;
    for (UInt& v : e.connect)
      in >> v;
  }
}

//! nx × ny unit quadrilaterals, nodes numbered row by row from 1.
inline std::unique_ptr<GridVRT> QuadGrid(UInt nx, UInt ny) {
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j <= ny; ++j)
    for (UInt i = 0; i <= nx; ++i)
      coords.push_back({double(i), double(j)});
  std::vector<ElemSpec> elems;
  for (UInt j = 0; j < ny; ++j)
    for (UInt i = 0; i < nx; ++i) {
      const UInt a = j * (nx + 1) + i + 1;
      elems.push_back({ET_QUAD4, 0, {a, a + 1, a + nx + 2, a + nx + 1}});
    }
  return FinishedGrid(2, {"domain"}, coords, elems);
}

//! The element list of a region of the grid.
inline std::shared_ptr<ElemList> DomainList(Grid& grid, const std::string& region = "domain") {
  auto list = std::make_shared<ElemList>(&grid);
  list->SetRegion(grid.GetRegionId(region, false));
  return list;
}

//! A function of T with dofs components linked to the space and given its
//! lists, in the order of the suite; not finalised.
template <class T>
std::shared_ptr<FeFunction<T>> LinkFunction(std::shared_ptr<FeSpace> space, Grid& grid, UInt dofs,
                                            const std::vector<std::shared_ptr<EntityList>>& lists, int id = -999) {
  auto fn = std::make_shared<FeFunction<T>>(nullptr);
  fn->SetGrid(&grid);
  fn->SetFeSpace(space);
  space->SetFeFunction(fn);
  auto info = std::make_shared<ResultInfo>();
  info->entryType = dofs == 1 ? ResultInfo::SCALAR : ResultInfo::VECTOR;
  info->resultType = MECH_DISPLACEMENT;
  for (UInt d = 0; d < dofs; ++d)
    info->dofNames.Push_back(std::string(1, char('x' + d)));
  fn->SetResultInfo(info);
  for (const auto& list : lists)
    fn->AddEntityList(list);
  fn->SetFctId(id);
  return fn;
}

//! A real function of dofs components on the space, built in the order of
//! the suite, with the given lists.
inline std::shared_ptr<FeFunction<double>> MakeFunction(std::shared_ptr<FeSpace> space, Grid& grid, UInt dofs,
                                                        const std::vector<std::shared_ptr<EntityList>>& lists) {
  return LinkFunction<double>(space, grid, dofs, lists);
}

//! A space with the given element on a grid, of kind H1.
inline std::shared_ptr<TestSpace> MakeSpace(Grid& grid, BaseFE* fe, bool virtualNodes) {
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  auto space = std::make_shared<TestSpace>(std::make_shared<ParamNode>(), info, &grid, FeSpace::POLY_LAGRANGE, 0);
  space->fe = fe;
  space->spaceType = FeSpace::SPACE_H1;
  space->useVirtualNodes = virtualNodes ? 1 : 0;
  return space;
}

//! The numbering steps of a space's Finalize.
inline void Number(FeSpace& space) {
  space.AssignNodes();
  space.MarkDirichletDofs();
  space.MapNodalEqns(1);
  space.MapNodalEqns(2);
}

} // namespace Tessaron::Test

#endif

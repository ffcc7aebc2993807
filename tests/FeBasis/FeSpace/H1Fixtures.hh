#ifndef TESSARON_TESTS_FEBASIS_FESPACE_H1FIXTURES_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_H1FIXTURES_HH

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"
#include "SpaceFixtures.hh"

namespace Tessaron::Test {

//! A Lagrange H1 space from the factory on the tool's lone parameter node,
//! its default region read.
inline std::shared_ptr<FeSpaceH1Nodal> MakeH1Space(Grid& grid) {
  auto param = std::make_shared<ParamNode>(ParamNode::INSERT);
  param->SetName("feSpaceNode");
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  auto space = std::dynamic_pointer_cast<FeSpaceH1Nodal>(
      FeSpace::CreateInstance(param, info, FeSpace::SPACE_H1, &grid, false));
  if (!space)
    RaiseError("the factory gave no Lagrange H1 space");
  space->ReadDefaultRegion();
  return space;
}

//! An ApproxOrder of isotropic order p; mapType 2 serendipity, 3 tensor.
inline ApproxOrder IsoOrder(UInt dim, UInt p, int mapType) {
  ApproxOrder a(dim);
  a.SetIsoOrder(p);
  a.mapType = mapType;
  return a;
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

//! Finalises the space and the function.
template <class T>
void FinalizeAll(FeSpace& space, FeFunction<T>& fn) {
  space.Finalize();
  fn.Finalize();
}

} // namespace Tessaron::Test

#endif

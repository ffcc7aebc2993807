#ifndef TESSARON_BENCH_SUPPORT_SCALARFUNCTION_HH
#define TESSARON_BENCH_SUPPORT_SCALARFUNCTION_HH

// A real scalar finite-element function on a space, built in the order of
// the suite, with one entity list.

#include <memory>
#include <string>

#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron::Bench {

inline std::shared_ptr<FeFunction<double>> MakeScalarFunction(std::shared_ptr<FeSpace> space, Grid* grid,
                                                              std::shared_ptr<EntityList> list) {
  auto fn = std::make_shared<FeFunction<double>>(nullptr);
  fn->SetGrid(grid);
  fn->SetFeSpace(space);
  space->SetFeFunction(fn);
  auto info = std::make_shared<ResultInfo>();
  info->entryType = ResultInfo::SCALAR;
  info->dofNames.Push_back("u");
  fn->SetResultInfo(info);
  fn->AddEntityList(list);
  return fn;
}

} // namespace Tessaron::Bench

#endif

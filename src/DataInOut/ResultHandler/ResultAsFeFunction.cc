// Results of a reader as finite-element functions: the values of a nodal
// result copied into the coefficients of a Lagrange H1 space on the
// reader's grid.
#include "DataInOut/ResultHandler/ResultAsFeFunction.hh"

#include <complex>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInput.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The values of a fetched result, which must hold entries of type T.
template <class T>
const Vector<T>& ValuesOf(const BaseResult& result, const SimInput& reader) {
  // The cast gives null when the entries are not of type T. The message then takes them for the
  // other of the two instantiated types: a failed cast to double is reported as complex values.
  const auto* typed = dynamic_cast<const Result<T>*>(&result);
  if (!typed)
    RaiseError("Result '" << result.resultInfo->resultName << "' of '" << reader.GetFileName()
                          << "' holds " << (std::is_same_v<T, double> ? "complex" : "real")
                          << " values; it cannot be read as a "
                          << (std::is_same_v<T, double> ? "real" : "complex")
                          << " finite-element function");
  // The reference points into the result, so the caller must keep the result alive while it reads
  // the values.
  return typed->data;
}

//! Copies the values of one region's result into the function, node by node
//! and degree of freedom by degree of freedom, at the nodes' equations.
template <class T>
void CopyValues(const BaseResult& result, const SimInput& reader, Grid& grid, FeSpace& space,
                Vector<T>& coefficients) {
  const Vector<T>& values = ValuesOf<T>(result, reader);
  const std::string region = result.entityList->GetName();
  const std::shared_ptr<EntityList> nodes = grid.GetEntityList(EntityList::NODE_LIST, region);
  StdVector<int> eqns;
  // Counts the values used so far and starts again at 0 for each region's result, so the values
  // must be stored in the order of the region's nodes and of each node's equations. With two
  // equations a node, the third node takes values[4] and values[5].
  UInt next = 0;
  for (EntityIterator it = nodes->GetIterator(); !it.IsEnd(); ++it) {
    space.GetEqns(eqns, it);
    for (int eqn : eqns) {
      if (eqn <= 0)
        continue;
      // Tested before the read, so a result too short for its region ends in an error and not in a
      // read past the vector.
      if (next >= values.GetSize())
        RaiseError("Result '" << result.resultInfo->resultName << "' of '" << reader.GetFileName()
                              << "' holds " << values.GetSize() << " values on region '" << region
                              << "', fewer than its " << nodes->GetSize() << " nodes need");
      // Equations count from 1 and coefficients from 0: with 10 coefficients, equation 10 still
      // fits at index 9 and equation 11 is refused.
      if (static_cast<UInt>(eqn) > coefficients.GetSize())
        RaiseError("Equation " << eqn << " of a node of region '" << region
                               << "' lies beyond the " << coefficients.GetSize()
                               << " coefficients of the function of '" << reader.GetFileName()
                               << "'");
      // An equation met in two regions is written once for each, so the value of the region later
      // in the set's order stays.
      coefficients[eqn - 1] = values[next++];
    }
  }
}

} // namespace

// The first region's result supplies the grid and the result info; space and function are then
// linked to each other, the regions' elements added, and the values copied last. The checks on
// that first result come before the space is made, so an unsuitable result is refused before any
// set-up.
template <class T>
std::shared_ptr<FeFunction<T>> GetResultAsFeFunction(SimInput& reader, UInt sequenceStep,
                                                     UInt stepNum, SolutionType resultType,
                                                     const std::set<std::string>& regions) {
  if (regions.empty())
    RaiseError("Result " << static_cast<int>(resultType) << " of '" << reader.GetFileName()
                         << "' cannot be read as a finite-element function on no region");
  const std::shared_ptr<BaseResult> first =
      reader.FetchResult(sequenceStep, stepNum, resultType, *regions.begin());
  const std::shared_ptr<ResultInfo> info = first->resultInfo;
  if (info->definedOn != ResultInfo::NODE)
    RaiseError("Result '" << info->resultName << "' of '" << reader.GetFileName()
                          << "' is not defined on nodes; only nodal results can be read as "
                          << "finite-element functions");
  // Called only for its type check; the returned values are not used here. The results of the
  // other regions meet the same check in CopyValues.
  ValuesOf<T>(*first, reader);
  Grid* grid = first->entityList->GetGrid();

  // A reader made without trees gives its space fresh ones.
  const std::shared_ptr<ParamNode> spaceInfo =
      reader.GetInfoNode() ? reader.GetInfoNode()->Get("ResultHandler")
                           : std::make_shared<ParamNode>(ParamNode::INSERT);
  const std::shared_ptr<ParamNode> spaceParam =
      reader.GetParamNode() ? reader.GetParamNode() : std::make_shared<ParamNode>(ParamNode::INSERT);
  const std::shared_ptr<FeSpace> space =
      FeSpace::CreateInstance(spaceParam, spaceInfo, FeSpace::SPACE_H1, grid, false);
  if (!space)
    RaiseError("No Lagrange H1 space can be made for the function of '" << reader.GetFileName()
                                                                         << "'");
  space->ReadDefaultRegion();

  auto function = std::make_shared<FeFunction<T>>(nullptr);
  function->SetGrid(grid);
  function->SetFeSpace(space);
  space->SetFeFunction(function);
  function->SetResultInfo(info);
  // The info object belongs to the fetched result and is shared, so every holder of it sees this
  // link to the function.
  info->feFunction = function;

  StdVector<std::shared_ptr<BaseResult>> results;
  for (const std::string& region : regions) {
    // The first region's result is already at hand from the checks above, so each region is
    // fetched once.
    results.Push_back(region == *regions.begin()
                          ? first
                          : reader.FetchResult(sequenceStep, stepNum, resultType, region));
    function->AddEntityList(grid->GetEntityList(EntityList::ELEM_LIST, region));
  }
  function->SetFctId(-999);
  // Both are finalised before the copy, because CopyValues asks the space for equation numbers and
  // tests them against the size of the function's coefficient vector.
  space->Finalize();
  function->Finalize();
  for (const std::shared_ptr<BaseResult>& result : results)
    CopyValues<T>(*result, reader, *grid, *space, *function->GetSingleVector());
  return function;
}

// The template's body is in this source file, so a T without an instantiation here would not link.
template std::shared_ptr<FeFunction<double>> GetResultAsFeFunction<double>(
    SimInput&, UInt, UInt, SolutionType, const std::set<std::string>&);
template std::shared_ptr<FeFunction<std::complex<double>>>
GetResultAsFeFunction<std::complex<double>>(SimInput&, UInt, UInt, SolutionType,
                                            const std::set<std::string>&);

} // namespace Tessaron

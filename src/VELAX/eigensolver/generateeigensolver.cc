/*
 * Finds an eigensolver entry by id and reads its kind from the element name, then refuses it, so a
 * call ends in an exception and returns no pointer.
 */
#include "VELAX/eigensolver/generateeigensolver.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "VELAX/precond/generateprecond.hh"

namespace Tessaron {

BaseEigenSolver* GenerateEigenSolver(std::shared_ptr<SolStrategy> strategy,
                                     std::shared_ptr<ParamNode> eigenSolverList,
                                     std::shared_ptr<ParamNode>, std::shared_ptr<ParamNode>,
                                     std::shared_ptr<ParamNode>, const std::string& id) {
  // The strategy is only asked when id is empty; with an id given it is not touched.
  const std::string wanted = id.empty() ? strategy->GetEigenSolverId() : id;
  std::shared_ptr<ParamNode> entry = FindListElementById(eigenSolverList, wanted);
  if (!entry)
    RaiseError("EigenSolver with id '" << wanted << "' was not found!");
  const EigenSolverType kind = EigenSolverTypeEnum.Parse(entry->GetName());
  RaiseError("EigenSolver '" << EigenSolverTypeEnum.ToString(kind) << "' is not built yet");
}

} // namespace Tessaron

#ifndef TESSARON_VELAX_EIGENSOLVER_GENERATEEIGENSOLVER_HH
#define TESSARON_VELAX_EIGENSOLVER_GENERATEEIGENSOLVER_HH

#include <memory>
#include <string>

#include "VELAX/SolStrategy.hh"
#include "VELAX/eigensolver/BaseEigenSolver.hh"

namespace Tessaron {

//! A new eigensolver (owned by the caller): the last entry of
//! eigenSolverList whose id is id, or for an empty id the strategy's
//! eigensolver id; its element name is the kind. No kind is built yet: an
//! entry of a known kind is refused as not built.
BaseEigenSolver* GenerateEigenSolver(std::shared_ptr<SolStrategy> strategy,
                                     std::shared_ptr<ParamNode> eigenSolverList,
                                     std::shared_ptr<ParamNode> solverList,
                                     std::shared_ptr<ParamNode> precondList,
                                     std::shared_ptr<ParamNode> info, const std::string& id);

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_SOLVER_GENERATEEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_GENERATEEIGENSOLVER_HH

#include <memory>
#include <string>

#include "VELAX/solver/BaseEigenSolver.hh"

namespace Tessaron {

//! A new eigensolver (owned by the caller): the last child of
//! eigenSolverList whose id is eigenSolverId, or the strategy's eigensolver
//! id when that is empty; its element name is the kind. A non-empty id asks
//! for the inner solver of a quadratic one, which may not be quadratic.
BaseEigenSolver* GenerateEigenSolver(std::shared_ptr<SolStrategy> strategy,
                                     std::shared_ptr<ParamNode> eigenSolverList,
                                     std::shared_ptr<ParamNode> solverList,
                                     std::shared_ptr<ParamNode> precondList,
                                     std::shared_ptr<ParamNode> info,
                                     const std::string& eigenSolverId);

} // namespace Tessaron

#endif

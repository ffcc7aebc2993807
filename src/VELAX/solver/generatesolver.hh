#ifndef TESSARON_VELAX_SOLVER_GENERATESOLVER_HH
#define TESSARON_VELAX_SOLVER_GENERATESOLVER_HH

#include <memory>
#include <set>

#include "VELAX/SolStrategy.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! A new solver (owned by the caller) for mat: the last child of solverList
//! whose id is the strategy's solver id; its element name is the kind.
//! Calls the solver's InitTimers.
BaseSolver* GenerateSolver(const BaseMatrix& mat, std::shared_ptr<SolStrategy> strategy,
                           std::shared_ptr<ParamNode> solverList, std::shared_ptr<ParamNode> info);

//! The bare direct solver of the coarsest multigrid level.
BaseSolver* GenerateSolverPrimitive(const BaseMatrix& mat, std::shared_ptr<ParamNode> info);

//! The storage types a solver kind works with; empty means no restriction.
std::set<MatrixStorageType> SolverStorageTypes(SolverType type);

} // namespace Tessaron

#endif

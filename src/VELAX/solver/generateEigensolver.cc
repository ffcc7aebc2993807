/*
 * Turns an element of the eigensolver list into a new eigensolver, the element's name choosing the
 * class. An empty id falls back on the strategy's id, while a given one marks the request for an
 * inner solver. A kind that cannot be created ends in an exception, so the returned pointer is
 * never null.
 */
#include "VELAX/solver/generateEigensolver.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/ArpackEigenSolver.hh"
#include "VELAX/solver/ExternalEigenSolver.hh"
#include "VELAX/solver/FeastEigenSolver.hh"
#include "VELAX/solver/QuadraticEigenSolver.hh"

namespace Tessaron {

BaseEigenSolver* GenerateEigenSolver(std::shared_ptr<SolStrategy> strategy,
                                     std::shared_ptr<ParamNode> eigenSolverList,
                                     std::shared_ptr<ParamNode> solverList,
                                     std::shared_ptr<ParamNode> precondList,
                                     std::shared_ptr<ParamNode> info,
                                     const std::string& eigenSolverId) {
  const std::string id = eigenSolverId.empty() ? strategy->GetEigenSolverId() : eigenSolverId;
  std::shared_ptr<ParamNode> xml = FindListElementById(eigenSolverList, id);
  if (!xml)
    RaiseError("Solver with id '" << id << "' was not found!");
  // A fallback of its own keeps an unrecognised name apart from NO_EIGEN_SOLVER, which passes this
  // test and is refused after the switch.
  constexpr EigenSolverType unknown = EigenSolverType(-1);
  const EigenSolverType kind = EigenSolverTypeEnum.Parse(xml->GetName(), unknown);
  if (kind == unknown)
    RaiseError("Could not determine eigensolver!");
  // A quadratic solver receives the whole list to draw its inner solver from, so without this test
  // it could pick itself.
  if (!eigenSolverId.empty() && kind == EIGEN_QUADRATIC)
    RaiseError("Use a different Solver for the GEVP, e.g. FEAST");

  BaseEigenSolver* solver = nullptr;
  switch (kind) {
  case EIGEN_ARPACK:
    solver = new ArpackEigenSolver(strategy, xml, solverList, precondList, info);
    break;
  case EIGEN_FEAST:
    solver = new FeastEigenSolver(strategy, xml, solverList, precondList, info);
    break;
  case EIGEN_PHIST:
    RaiseError("compiled without PHIST_EV: set USE_PHIST_EV=ON to use the PHIST_EV solver");
  case EIGEN_TIRN:
    RaiseError("compiled without TIRN: set USE_ARPACK=ON and USE_SUPERLU=ON to use the TIRN "
               "solver.");
  case EIGEN_QUADRATIC:
    solver = new QuadraticEigenSolver(strategy, xml, solverList, precondList, info,
                                      eigenSolverList);
    break;
  case EIGEN_EXTERNAL:
    solver = new ExternalEigenSolver(strategy, xml, solverList, precondList, info);
    break;
  case NO_EIGEN_SOLVER:
    break;
  }
  if (!solver)
    RaiseError("The eigensolver kind '" << xml->GetName() << "' of id '" << id
               << "' creates no eigensolver");
  // Recorded after construction, so no constructor can rely on it.
  solver->factoryType = kind;
  return solver;
}

} // namespace Tessaron

#include "VELAX/solver/DirectSolverSupport.hh"

#include <cfloat>
#include <cmath>

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"

namespace Tessaron {

void ReportDirectSetup(BaseDirectSolver& solver, Double factorEntries, Double fillFactor, bool isComplex) {
  const bool detailed = programOptions && programOptions->IsDetailed();
  auto setup = solver.GetInfoNode()->Get("process")->Get("setup", detailed ? ParamNode::APPEND : ParamNode::UNSET);
  setup->Get("fillFactor")->SetValue(fillFactor);
  setup->Get("memoryMB")->SetValue(solver.WarnFactorisationCost(factorEntries, isComplex, 0.0, 0.0));
}

void RefineDirectSolve(BaseSolver& solver, IterativeRefinement& refinement, UInt& steps, const BaseMatrix& A,
                       BaseVector& x, const BaseVector& b, UInt verbosity, const char* who, bool& singularWarned) {
  if (steps == 0)
    return;
  const UInt count = steps;
  steps = 0;
  Double residual = 0.0;
  try {
    residual = refinement.Refine(solver, A, x, b, count, verbosity);
  } catch (...) {
    steps = count;
    throw;
  }
  steps = count;
  // A backward-stable solve of a matrix that is not singular to working
  // precision refines to a residual of a few eps; the remains of a singular
  // factor leave one of the size of b (the least-squares residual or more).
  const Double bound = std::sqrt(DBL_EPSILON);
  if (singularWarned || residual <= bound)
    return;
  singularWarned = true;
  RaiseWarning(who << ": after " << count << " steps of iterative refinement ||b - A x|| / ||b|| is " << residual
               << ", above sqrt(eps) = " << bound << ": the matrix is singular to working precision");
}

} // namespace Tessaron

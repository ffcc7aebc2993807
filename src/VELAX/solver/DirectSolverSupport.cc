#include "VELAX/solver/DirectSolverSupport.hh"

#include "DataInOut/ParamHandling/ProgramOptions.hh"

namespace Tessaron {

void ReportDirectSetup(BaseDirectSolver& solver, Double factorEntries, Double fillFactor, bool isComplex) {
  const bool detailed = programOptions && programOptions->IsDetailed();
  auto setup = solver.GetInfoNode()->Get("process")->Get("setup", detailed ? ParamNode::APPEND : ParamNode::UNSET);
  setup->Get("fillFactor")->SetValue(fillFactor);
  setup->Get("memoryMB")->SetValue(solver.WarnFactorisationCost(factorEntries, isComplex, 0.0, 0.0));
}

void RefineDirectSolve(BaseSolver& solver, IterativeRefinement& refinement, UInt& steps, const BaseMatrix& A,
                       BaseVector& x, const BaseVector& b, UInt verbosity) {
  if (steps == 0)
    return;
  const UInt count = steps;
  steps = 0;
  try {
    refinement.Refine(solver, A, x, b, count, verbosity);
  } catch (...) {
    steps = count;
    throw;
  }
  steps = count;
}

} // namespace Tessaron

/*
 * Implements the services that iterative and direct solvers build on: operand checks, timers, the
 * stopping threshold, solve reports and the cost warning. An iterative solve first calls
 * InitStoppingCriterion, which stores the reference norm in refNorm_, and ends with
 * WriteSolveReport, which divides by it. The reports accumulate under process in the information
 * element, where LastSolveReportsSuccess reads the newest one.
 */
#include "VELAX/solver/BaseSolver.hh"

#include <iostream>

#include "General/Environment.hh"
#include "General/Exception.hh"

namespace Tessaron {

BaseSolver::~BaseSolver() {
  solveTimer.reset();
  solverSetupTimer.reset();
}

std::string BaseSolver::Name() const { return SolverTypeEnum.ToString(GetSolverType()); }

void BaseSolver::InitTimers() {
  const std::string name = Name();
  ParamNode::SharedPtr summary = infoNode->Get("summary");
  solverSetupTimer = std::make_shared<Timer>("setup_" + name);
  summary->Get("setup/timer")->SetValue(solverSetupTimer);
  solveTimer = std::make_shared<Timer>("solve_" + name);
  summary->Get("solve/timer")->SetValue(solveTimer);
}

void BaseSolver::Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) {
  Solve(sysMat, r, z);
}

void BaseSolver::PrintResidual(int iteration, Double norm) {
  std::cout << "Residual L2 norm of iteration " << iteration << " = " << norm << std::endl;
}

// The default refuses every mode; a solver that can handle the transpose has to override this.
void BaseSolver::SetTransposeMode(int) { RaiseError("Solver does not know transpose"); }

void BaseSolver::RequirePrecond() const {
  if (!precond)
    RaiseError(Name() << " solver: no preconditioner was set (use the Id preconditioner for none)");
}

void BaseSolver::RequireXml() const {
  if (!xml)
    RaiseError(Name() << " solver: it reads its settings from a parameter element, and none was given");
}

bool BaseSolver::LastSolveReportsSuccess() const {
  // A missing report counts as success at each stage: no information element, no process node, no
  // solver entry, or an entry without the verdict.
  if (!infoNode || !infoNode->Has("process"))
    return true;
  const ParamNode::List reports = infoNode->Get("process")->GetList("solver");
  if (reports.GetSize() == 0 || !reports[reports.GetSize() - 1]->Has("solutionIsOkay"))
    return true;
  // WriteSolveReport appends its entries, so the last one belongs to the latest solve.
  return reports[reports.GetSize() - 1]->Get("solutionIsOkay")->As<bool>();
}

void BaseSolver::CheckOperands(const BaseMatrix& A, const BaseVector& b, const BaseVector& x) const {
  if (b.GetEntryType() != A.GetEntryType() || x.GetEntryType() != A.GetEntryType())
    RaiseError(Name() << " solver: the right-hand side and solution must have the entry type of the matrix");
  // The right-hand side follows the rows and the solution the columns: a 3 x 2 matrix takes b of
  // size 3 and x of size 2.
  if (b.GetSize() != A.GetNumRows() || x.GetSize() != A.GetNumCols())
    RaiseError(Name() << " solver: a " << A.GetNumRows() << " x " << A.GetNumCols()
               << " matrix cannot take a right-hand side of size " << b.GetSize()
               << " and a solution of size " << x.GetSize());
}

void BaseIterativeSolver::SetPenaltyStopping(std::shared_ptr<const StoppingWeights> weights,
                                             std::shared_ptr<const BaseVector> referenceRhs) {
  // Call this before a solve: StopNorm uses new weights at once, but refNorm_ follows only at the
  // next InitStoppingCriterion, and mixing the two would compare different norms.
  weights_ = std::move(weights);
  referenceRhs_ = std::move(referenceRhs);
}

Double BaseIterativeSolver::InitStoppingCriterion(Double tol, const BaseVector& rhs,
                                                  const BaseVector& r0, Double& r0Norm, bool) {
  r0Norm = StopNorm(r0);
  if (r0Norm == 0.0)
    RaiseWarning("I like zeros! You too?");
  RequireXml();
  // The rule is looked up at every solve, and a missing type is inserted as relNormRes0.
  ParamNode::SharedPtr rule = xml->Get("stoppingRule", ParamNode::INSERT);
  std::string typeName = "relNormRes0";
  rule->GetValue("type", typeName, ParamNode::INSERT);
  StopCritType type = NO_STOP_CRIT_TYPE;
  String2Enum(typeName, type);
  switch (type) {
  case ABS_NORM:
    refNorm_ = 1.0;
    break;
  case REL_NORM_RHS:
    refNorm_ = referenceRhs_ ? StopNorm(*referenceRhs_) : StopNorm(rhs);
    // A zero reference would make the threshold 0, which no positive residual can meet, so ||r0||
    // takes its place.
    if (refNorm_ == 0.0) {
      refNorm_ = r0Norm;
      rule->Get("type")->SetValue(std::string("relNormRes0"));
    }
    break;
  case REL_NORM_RES0:
    refNorm_ = r0Norm;
    break;
  case NO_STOP_CRIT_TYPE:
    RaiseError("No valid stopping criterion supplied");
  }
  // With tol 1e-6 and a right-hand side of norm 200, relNormRHS gives 2e-4; absNorm gives 1e-6
  // whatever the system.
  return tol * refNorm_;
}

void BaseIterativeSolver::WriteSolveReport(int numIter, Double finalNorm, bool converged,
                                           bool countReduction) {
  const Double reduction = finalNorm / refNorm_;
  ParamNode::SharedPtr solver = infoNode->Get("process")->Get("solver", ParamNode::APPEND);
  solver->Get("numIter")->SetValue(numIter);
  solver->Get("finalNorm")->SetValue(finalNorm);
  solver->Get("solutionIsOkay")->SetValue(converged);
  ++numSolves_;
  sumIterations_ += std::uint32_t(numIter);
  // The sum lives as long as the solver, so a single NaN would spoil every later average; callers
  // clear countReduction when the ratio has no meaning.
  if (countReduction)
    sumReductions_ += reduction;
  ParamNode::SharedPtr stats = infoNode->Get("summary")->Get("statistics");
  // Integer division drops the fraction: solves of 10 and 15 iterations average to 12.
  stats->Get("avgIterations")->SetValue(UInt(sumIterations_ / numSolves_));
  stats->Get("avgResReduction")->SetValue(sumReductions_ / numSolves_);
}

bool BaseIterativeSolver::RefuseNonFinite(Double r0Norm) const {
  if (IsFiniteNorm(r0Norm))
    return false;
  RaiseWarning(Name() << " solver: the initial residual norm is " << r0Norm
               << "; the solve stops without iterating");
  return true;
}

Double BaseDirectSolver::WarnFactorisationCost(Double numEntries, bool isComplex, Double flops,
                                               Double memMB) {
  // Counts 12 bytes per real entry and 20 per complex one. 1e8 complex entries give about 1907 MB;
  // the 4096 MB limit is passed at roughly 358 million real or 215 million complex entries.
  if (memMB == 0.0)
    memMB = (12.0 + 8.0 * (isComplex ? 1.0 : 0.0)) * numEntries / 1048576.0;
  if (!costWarned && (memMB > 4096.0 || flops > 1e12)) {
    costWarned = true;
    std::ostringstream text;
    text << Name() << " factorization uses about " << std::int32_t(memMB) << " MB";
    if (flops > 0.0)
      text << " and " << std::int32_t(flops / 1e9) << " GFlop";
    text << ". Consider an iterative solver.";
    infoNode->Get("summary")->SetWarning(text.str());
  }
  // The figure is returned whether or not a warning was written, because ReportDirectSetup records
  // it as memoryMB.
  return memMB;
}

} // namespace Tessaron

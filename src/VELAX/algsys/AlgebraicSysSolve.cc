// Set-up of preconditioner and solver, the solve with Dirichlet values,
// static condensation and the optional condition-number estimate, and the
// read-out of the solution per function.

#include <memory>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "VELAX/precond/BasePrecond.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

namespace {

const char* const NOT_CREATED =
    "Matrices were not created yet. Please call AlgebraicSys::CreateLinSys() first!";

//! Starts a timer (when there is one) and stops it when the scope ends
//! normally; a failing step leaves it started.
class TimerRun {
public:
  explicit TimerRun(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {
    if (timer_)
      timer_->Start();
  }
  void Stop() {
    if (timer_)
      timer_->Stop();
  }

private:
  std::shared_ptr<Timer> timer_;
};

} // namespace

void AlgebraicSys::SetupPrecond() {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (!precond)
    RaiseError("AlgebraicSys::SetupPrecond: the preconditioner is not created yet");
  TimerRun timer(precond->GetSetupTimer());
  StdMatrix* first = sysMat->GetPointer(0, 0);
  if (hasMGPrecond) {
    if (!first || !mgAuxMatrix)
      RaiseError("AlgebraicSys::SetupPrecond: the multigrid set-up needs block (0, 0) and an "
                 << "auxiliary matrix");
    precond->SetupAux(*first, *mgAuxMatrix, int(mgAuxKind), mgAuxLists, mgAuxValues);
  } else if (solveOnFirstBlock) {
    precond->Setup(*first);
  } else {
    precond->Setup(*sysMat);
  }
  timer.Stop();
}

void AlgebraicSys::SetupSolver() {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (!solver)
    RaiseError("AlgebraicSys::SetupSolver: the solver is not created yet");
  TimerRun timer(solver->GetSolverSetupTimer());
  if (solveOnFirstBlock)
    solver->Setup(*sysMat->GetPointer(0, 0));
  else
    solver->Setup(*sysMat);
  if (precond)
    solver->SetPrecond(precond);
  ExportLinSys(true, false, false);
  timer.Stop();
}

void AlgebraicSys::EstimateConditionNumber() {
  const NodePtr eigenList = paramNode->Get("eigenSolverList");
  const NodePtr solverList = paramNode->Get("solverList");
  const NodePtr precondList = paramNode->Get("precondList");
  const NodePtr eigenInfo = infoNode->Get("solve_eigen");
  std::unique_ptr<BaseEigenSolver> eigen(
      GenerateEigenSolver(solStrategy, eigenList, solverList, precondList, eigenInfo, ""));
  const NodePtr node = infoNode->Get("process", ParamNode::INSERT)
                           ->Get("conditionNumber", ParamNode::APPEND);
  try {
    Double condNumber = 0.0;
    Vector<Double> values, bounds;
    eigen->CalcConditionNumber(*feMatrices[SYSTEM]->GetPointer(0, 0), condNumber, values, bounds);
    node->Get("value", ParamNode::INSERT)->SetValue(condNumber);
    const NodePtr extremal = node->Get("extremalEigenValues", ParamNode::INSERT);
    for (UInt i = 0; i < values.GetSize(); ++i) {
      const NodePtr ev = extremal->Get("eigenvalue", ParamNode::APPEND);
      ev->Get("value", ParamNode::INSERT)->SetValue(values[i]);
      ev->Get("tolerance", ParamNode::INSERT)
          ->SetValue(i < bounds.GetSize() ? bounds[i] : Double(0.0));
    }
  } catch (const Exception&) {
    RaiseWarning("Calculation of condition number for system matrix did not converge");
    node->Get("value", ParamNode::INSERT)->SetValue(Double(0.0));
  }
  eigen.reset();
  solStrategy->GetSetupNode()->Get("calcConditionNumber", ParamNode::INSERT)->SetValue(false);
}

void AlgebraicSys::CondenseRHS() {
  const UInt l = numBlocks - 1;
  const SBM_Matrix& a = *feMatrices[SYSTEM];
  const StdMatrix* inner = a.GetPointer(l, l);
  if (!inner)
    RaiseError("AlgebraicSys: the interior block (" << l << ", " << l << ") of the condensed "
               << "system is missing");
  for (UInt i = 0; i + 1 < numBlocks; ++i) {
    std::unique_ptr<SingleVector> y(GenerateVectorObject(rhs->GetSubVector(l)));
    inner->Mult(rhs->GetSubVector(l), *y);
    SingleVector& target = rhs->GetSubVector(i);
    if (const StdMatrix* coupling = a.GetPointer(i, l))
      coupling->MultSub(*y, target);
  }
}

void AlgebraicSys::BackSubstitute() {
  const UInt l = numBlocks - 1;
  const SBM_Matrix& a = *feMatrices[SYSTEM];
  std::unique_ptr<SingleVector> y(GenerateVectorObject(rhs->GetSubVector(l)));
  for (UInt i = 0; i + 1 < numBlocks; ++i) {
    const SingleVector& x = sol->GetSubVector(i);
    if (a.IsSymmetric()) {
      if (const StdMatrix* coupling = a.GetPointer(i, l))
        coupling->MultTSub(x, *y);
    } else if (const StdMatrix* coupling = a.GetPointer(l, i)) {
      coupling->MultSub(x, *y);
    }
  }
  a.GetPointer(l, l)->Mult(*y, sol->GetSubVector(l));
}

bool AlgebraicSys::SolverReportsSuccess() const {
  const NodePtr info = solver->GetInfoNode();
  if (!info || !info->Has("process"))
    return true;
  const ParamNode::List reports = info->Get("process")->GetList("solver");
  if (reports.GetSize() == 0 || !reports[reports.GetSize() - 1]->Has("solutionIsOkay"))
    return true;
  return reports[reports.GetSize() - 1]->Get("solutionIsOkay")->As<bool>();
}

void AlgebraicSys::Solve(bool setIDBC, bool deltaIDBC) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (!solver)
    RaiseError("AlgebraicSys::Solve: the solver is not created yet");
  if (solStrategy->GetCalcConditionNumber())
    EstimateConditionNumber();
  TimerRun timer(solver->GetSolveTimer());
  // The solvers have no reference norm of their own to clear; the penalty
  // system starts an iterative solve from the Dirichlet values.
  if (usePenalty && dynamic_cast<BaseIterativeSolver*>(solver))
    idbcHandler->SetIDBCInSol(*solverSol, deltaIDBC);
  const NodePtr okay = infoNode->Get("process", ParamNode::INSERT)
                           ->Get("solver", ParamNode::INSERT)
                           ->Get("solutionIsOkay", ParamNode::INSERT);
  okay->SetValue(true);
  if (setIDBC)
    idbcHandler->AddIDBCToRHS(*rhs, deltaIDBC);
  if (staticCondensation)
    CondenseRHS();
  ExportLinSys(false, true, false);
  if (solveOnFirstBlock)
    solver->Solve(*sysMat->GetPointer(0, 0), solverRhs->GetSubVector(0), solverSol->GetSubVector(0));
  else
    solver->Solve(*sysMat, *solverRhs, *solverSol);
  if (staticCondensation)
    BackSubstitute();
  if (setIDBC)
    idbcHandler->RemoveIDBCFromRHS(*rhs, deltaIDBC);
  // The solver records its verdict below its own node; carry it over.
  okay->SetValue(SolverReportsSuccess());
  if (!okay->As<bool>())
    RaiseWarning("Solver reports a problem! Consult .las file for further diagnostics!");
  ExportLinSys(false, false, true);
  timer.Stop();
}

void AlgebraicSys::GetSolutionVal(SBM_Vector& out, bool withIDBC, bool deltaIDBC) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  out.Resize(numFcts);
  StdVector<UInt> blockOf, rowOf;
  for (UInt i = 0; i < numFcts; ++i) {
    SingleVector& v = out.GetSubVector(i);
    GetFctSBMIndices(i, blockOf, rowOf);
    v.Resize(fctNumEqns[i]);
    v.Init();
    const bool real = v.GetEntryType() == DOUBLE;
    for (UInt k = 0; k < fctNumEqns[i]; ++k) {
      const UInt b = blockOf[k], r = rowOf[k];
      // Equations that no block holds keep 0.
      if (r == 0)
        continue;
      if (r <= LastFree(b)) {
        if (real) {
          Double x;
          sol->GetSubVector(b).GetEntry(r - 1, x);
          v.SetEntry(k, x);
        } else {
          Complex x;
          sol->GetSubVector(b).GetEntry(r - 1, x);
          v.SetEntry(k, x);
        }
      } else if (withIDBC) {
        if (real) {
          Double x;
          idbcHandler->GetIDBC(b, r, x, deltaIDBC);
          v.SetEntry(k, x);
        } else {
          Complex x;
          idbcHandler->GetIDBC(b, r, x, deltaIDBC);
          v.SetEntry(k, x);
        }
      }
    }
  }
}

} // namespace Tessaron

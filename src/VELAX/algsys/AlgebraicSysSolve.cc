// Set-up of preconditioner and solver, the solve with Dirichlet values,
// static condensation and the optional condition-number estimate, and the
// read-out of the solution per function.

#include <memory>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/algsys/IDBC_HandlerPenalty.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "VELAX/precond/BasePrecond.hh"
#include "VELAX/precond/BaseSBMPrecond.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/solver/SolverVectors.hh"
#include "VELAX/solver/StoppingWeights.hh"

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

const char* const SET_MG_AUX = "AlgebraicSys::SetMGAuxData";

//! The weight of a penalty row in a stopping norm: the inverse of the factor
//! by which its penalty exceeds the largest diagonal magnitude.
constexpr Double PENALTY_ROW_WEIGHT = 1.0 / IDBC_PENALTY_FACTOR;

//! The 0-based penalty rows of the first numBlocks blocks, per block.
template <class T>
std::map<UInt, std::vector<UInt>> PenaltyRowsOf(IDBC_HandlerPenalty<T>& handler, UInt numBlocks) {
  std::map<UInt, std::vector<UInt>> rows;
  for (UInt b = 0; b < numBlocks; ++b) {
    const StdVector<UInt>& fixed = handler.GetFixedEqns(b);
    for (UInt k = 0; k < fixed.GetSize(); ++k)
      rows[b].push_back(fixed[k] - 1);
  }
  return rows;
}

//! Clears a solver's penalty stopping when the solve ends, however it ends.
class PenaltyStoppingScope {
public:
  explicit PenaltyStoppingScope(BaseSolver* solver)
      : solver_(dynamic_cast<BaseIterativeSolver*>(solver)) {}
  ~PenaltyStoppingScope() {
    if (solver_)
      solver_->SetPenaltyStopping(nullptr, nullptr);
  }
  PenaltyStoppingScope(const PenaltyStoppingScope&) = delete;
  PenaltyStoppingScope& operator=(const PenaltyStoppingScope&) = delete;

private:
  BaseIterativeSolver* solver_;
};

//! The multigrid's copy of an auxiliary matrix: real entries, square, the
//! diagonal first in every row, as the multigrid set-up takes it.
std::unique_ptr<CRS_Matrix<Double>> MultigridAuxCopy(const BaseMatrix& given) {
  const MatrixStorageType storage = given.GetStorageType();
  if (storage != SPARSE_NON_SYM && storage != SPARSE_SYM)
    RaiseError(SET_MG_AUX << ": the auxiliary matrix has storage type '"
               << MatrixStorageTypeEnum.ToString(storage) << "'; the multigrid takes 'sparseNonSym' "
               << "(any sub-format) or 'sparseSym'");
  if (given.GetEntryType() != DOUBLE)
    RaiseError(SET_MG_AUX << ": the auxiliary matrix has entry type '"
               << MatrixEntryTypeEnum.ToString(given.GetEntryType())
               << "'; the multigrid takes a real ('double') auxiliary matrix");
  const UInt n = given.GetNumRows();
  if (given.GetNumCols() != n)
    RaiseError(SET_MG_AUX << ": the auxiliary matrix is " << n << " x " << given.GetNumCols()
               << ", not square");
  std::unique_ptr<CRS_Matrix<Double>> copy;
  if (const auto* crs = dynamic_cast<const CRS_Matrix<Double>*>(&given)) {
    const UInt* rowPtr = crs->GetRowPointer();
    if (rowPtr == nullptr)
      RaiseError(SET_MG_AUX << ": the auxiliary matrix has no sparsity pattern yet");
    // Arrays of its own: neither the caller's order nor a pooled pattern
    // is touched.
    copy = std::make_unique<CRS_Matrix<Double>>(n, n, rowPtr[n], rowPtr, crs->GetColPointer(),
                                                crs->GetDataPointer());
  } else if (const auto* scrs = dynamic_cast<const SCRS_Matrix<Double>*>(&given)) {
    if (n > 0 && scrs->GetRowPointer() == nullptr)
      RaiseError(SET_MG_AUX << ": the auxiliary matrix has no sparsity pattern yet");
    copy = std::make_unique<CRS_Matrix<Double>>(*scrs);
  } else {
    RaiseError(SET_MG_AUX << ": the auxiliary matrix of storage type '"
               << MatrixStorageTypeEnum.ToString(storage) << "' is neither a CRS_Matrix nor an "
               << "SCRS_Matrix of real entries");
  }
  // The copy starts UNSORTED, whatever the given order was, so the
  // conversion moves every stored diagonal to the front of its row.
  copy->ConvertToSubFormat(LEX_DIAG_FIRST);
  const UInt* rp = copy->GetRowPointer();
  const UInt* ci = copy->GetColPointer();
  for (UInt i = 0; i < n; ++i)
    if (rp[i] == rp[i + 1] || ci[rp[i]] != i)
      RaiseError(SET_MG_AUX << ": row " << i << " (counted from 0) of the auxiliary matrix stores "
                 << "no diagonal entry; the multigrid needs the diagonal first in every row "
                 << "(LEX_DIAG_FIRST)");
  return copy;
}

} // namespace

void AlgebraicSys::SetMGAuxData(const BaseMatrix& auxMatrix, UInt kind,
                                const StdVector<StdVector<UInt>>& edges,
                                const StdVector<UInt>& nodeNumbers) {
  if (kind > 2)
    RaiseError(SET_MG_AUX << ": kind " << kind << " is none of 0 (scalar nodal), 1 (nodal with "
               << "several unknowns per node) and 2 (edge elements)");
  // The copy the hierarchy was set up with stays in mgAuxSetUp.
  mgAuxMatrix = MultigridAuxCopy(auxMatrix);
  mgAuxKind = kind;
  mgAuxLists = edges;
  mgAuxValues = nodeNumbers;
}

void AlgebraicSys::CheckMGAuxData(const StdMatrix* first) const {
  if (!first)
    RaiseError("AlgebraicSys::SetupPrecond: the multigrid set-up needs block (0, 0) of the "
               << "system matrix");
  if (!mgAuxMatrix)
    RaiseError("AlgebraicSys::SetupPrecond: the multigrid preconditioner (MG) needs its "
               << "auxiliary matrix; set it with " << SET_MG_AUX << " before SetupPrecond");
  const UInt rows = first->GetNumRows(), auxRows = mgAuxMatrix->GetNumRows();
  // Kind 2: the multigrid compares its edge list with the rows itself.
  if ((mgAuxKind == 0 && rows != auxRows) ||
      (mgAuxKind == 1 && (auxRows == 0 || rows % auxRows != 0)))
    RaiseError("AlgebraicSys::SetupPrecond: block (0, 0) has " << rows << " rows, which do not "
               << "fit the " << auxRows << " rows of the multigrid auxiliary matrix of kind "
               << mgAuxKind << " (" << SET_MG_AUX << ")");
}

void AlgebraicSys::SetupBlockPreconds(BaseSBMPrecond& blockwise) {
  // Everything is checked before any block is set up.
  bool mgOnFirst = false;
  for (UInt i = 0; i < blockwise.GetNumBlocks(); ++i) {
    const BasePrecond* p = blockwise.GetBlockPrecond(i);
    if (!p || p->GetPrecondType() != PRECOND_MG)
      continue;
    if (i != 0)
      RaiseError("AlgebraicSys::SetupPrecond: the multigrid preconditioner (MG) of block #"
                 << i + 1 << " of the block preconditioner has no auxiliary matrix: the one of "
                 << SET_MG_AUX << " belongs to block #1, block (0, 0) of the system matrix");
    mgOnFirst = true;
  }
  if (!mgOnFirst) {
    blockwise.Setup(*sysMat);
    return;
  }
  StdMatrix* first = sysMat->GetPointer(0, 0);
  CheckMGAuxData(first);
  for (UInt i = 0; i < blockwise.GetNumBlocks(); ++i) {
    BasePrecond* p = blockwise.GetBlockPrecond(i);
    StdMatrix* block = sysMat->GetPointer(i, i);
    if (!p)
      continue;
    if (!block)
      RaiseError("AlgebraicSys::SetupPrecond: the diagonal block #" << i + 1
                 << " of the system matrix is missing");
    if (i == 0)
      p->SetupAux(*first, *mgAuxMatrix, int(mgAuxKind), mgAuxLists, mgAuxValues);
    else
      p->Setup(*block);
  }
  mgAuxSetUp = mgAuxMatrix;
}

void AlgebraicSys::SetupPrecond() {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (!precond)
    RaiseError("AlgebraicSys::SetupPrecond: the preconditioner is not created yet");
  StdMatrix* first = sysMat->GetPointer(0, 0);
  // A block preconditioner takes the multigrid's auxiliary data to its MG
  // block itself: its own SetupAux would set up none of its blocks.
  auto* blockwise = hasMGPrecond ? dynamic_cast<BaseSBMPrecond*>(precond) : nullptr;
  if (hasMGPrecond && !blockwise)
    CheckMGAuxData(first);
  TimerRun timer(precond->GetSetupTimer());
  if (blockwise) {
    SetupBlockPreconds(*blockwise);
  } else if (hasMGPrecond) {
    precond->SetupAux(*first, *mgAuxMatrix, int(mgAuxKind), mgAuxLists, mgAuxValues);
    // The new hierarchy replaced the one that borrowed an older copy.
    mgAuxSetUp = mgAuxMatrix;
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
  Double condNumber = 0.0;
  Vector<Double> values, bounds;
  std::string failure;
  try {
    eigen->CalcConditionNumber(*feMatrices[SYSTEM]->GetPointer(0, 0), condNumber, values, bounds);
    // A condition number is at least 1; anything else is no estimate.
    if (!(condNumber >= 1.0 && IsFiniteNorm(condNumber)))
      failure = "the eigensolver gave no estimate";
  } catch (const Exception& e) {
    failure = e.GetMsg();
  }
  // A made-up value would pass for an estimate: a failure records nothing.
  if (!failure.empty())
    RaiseWarning("Calculation of condition number for system matrix failed, no condition number "
                 "written: " << failure);
  else {
    const NodePtr node = infoNode->Get("process", ParamNode::INSERT)
                             ->Get("conditionNumber", ParamNode::APPEND);
    node->Get("value", ParamNode::INSERT)->SetValue(condNumber);
    const NodePtr extremal = node->Get("extremalEigenValues", ParamNode::INSERT);
    for (UInt i = 0; i < values.GetSize(); ++i) {
      const NodePtr ev = extremal->Get("eigenvalue", ParamNode::APPEND);
      ev->Get("value", ParamNode::INSERT)->SetValue(values[i]);
      ev->Get("tolerance", ParamNode::INSERT)
          ->SetValue(i < bounds.GetSize() ? bounds[i] : Double(0.0));
    }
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

bool AlgebraicSys::SolverReportsSuccess() const { return solver->LastSolveReportsSuccess(); }

void AlgebraicSys::SetPenaltyStopping(bool deltaIDBC) {
  auto* iterative = dynamic_cast<BaseIterativeSolver*>(solver);
  if (!usePenalty || !iterative)
    return;
  // The solver's operands: block (0, 0) and block 0, or the block system.
  const UInt blocks = solveOnFirstBlock ? 1 : sysMat->GetNumRows();
  std::map<UInt, std::vector<UInt>> rows;
  if (auto* real = dynamic_cast<IDBC_HandlerPenalty<Double>*>(idbcHandler))
    rows = PenaltyRowsOf(*real, blocks);
  else if (auto* complex = dynamic_cast<IDBC_HandlerPenalty<Complex>*>(idbcHandler))
    rows = PenaltyRowsOf(*complex, blocks);
  else
    return;
  auto weights = std::make_shared<const StoppingWeights>(std::move(rows), PENALTY_ROW_WEIGHT);
  // y_D: the Dirichlet values in their rows, zero elsewhere; b - A y_D is
  // the right-hand side that elimination would give the free rows.
  const BaseMatrix& A = solveOnFirstBlock ? static_cast<const BaseMatrix&>(*sysMat->GetPointer(0, 0))
                                          : static_cast<const BaseMatrix&>(*sysMat);
  const BaseVector& b = solveOnFirstBlock ? static_cast<const BaseVector&>(solverRhs->GetSubVector(0))
                                          : static_cast<const BaseVector&>(*solverRhs);
  std::unique_ptr<BaseVector> dirichlet = NewVectorLike(*sysMat);
  idbcHandler->SetIDBCInSol(dynamic_cast<SBM_Vector&>(*dirichlet), deltaIDBC);
  const BaseVector& y = solveOnFirstBlock
                            ? static_cast<const BaseVector&>(
                                  dynamic_cast<SBM_Vector&>(*dirichlet).GetSubVector(0))
                            : static_cast<const BaseVector&>(*dirichlet);
  std::shared_ptr<BaseVector> moved = NewVectorLike(A);
  A.CompRes(*moved, y, b);
  iterative->SetPenaltyStopping(std::move(weights), std::move(moved));
}

void AlgebraicSys::Solve(bool setIDBC, bool deltaIDBC) {
  if (!linSysCreated)
    RaiseError(NOT_CREATED);
  if (!solver)
    RaiseError("AlgebraicSys::Solve: the solver is not created yet");
  if (solStrategy->GetCalcConditionNumber())
    EstimateConditionNumber();
  TimerRun timer(solver->GetSolveTimer());
  // The penalty system starts an iterative solve from the Dirichlet values;
  // its stopping norm is set once the right-hand side is complete.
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
  PenaltyStoppingScope penaltyScope(solver);
  SetPenaltyStopping(deltaIDBC);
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

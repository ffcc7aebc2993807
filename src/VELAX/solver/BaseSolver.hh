#ifndef TESSARON_VELAX_SOLVER_BASESOLVER_HH
#define TESSARON_VELAX_SOLVER_BASESOLVER_HH

#include <memory>

#include "VELAX/precond/BasePrecond.hh"
#include "VELAX/solver/StoppingWeights.hh"

namespace Tessaron {

//! A linear solver; every solver is also a preconditioner (Apply = Solve).
class BaseSolver : public BasePrecond {
public:
  ~BaseSolver() override;

  //! New set-up and solve timers "setup_<name>" and "solve_<name>" in
  //! summary/setup/timer and summary/solve/timer of the information element.
  void InitTimers() override;
  //! The solver as a preconditioner: Solve(sysMat, r, z), z the initial guess.
  void Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) override;
  virtual void SetNewMatrixPattern() = 0;
  //! sysMat * sol = rhs; sol holds the initial guess of iterative solvers.
  virtual void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) = 0;
  virtual SolverType GetSolverType() const = 0;
  virtual void SetTransposeMode(int mode);
  //! Whether the last solve report says the solution is okay; true for a
  //! solver that writes none (its failures raise).
  bool LastSolveReportsSuccess() const;

  //! The preconditioner iterative solvers apply; not owned.
  void SetPrecond(BasePrecond* p) { precond = p; }
  std::shared_ptr<Timer> GetSolverSetupTimer() const { return solverSetupTimer; }
  std::shared_ptr<Timer> GetSolveTimer() const { return solveTimer; }

protected:
  BaseSolver() = default;

  //! Keeps the parameter element and takes the information child of info.
  void Attach(ParamPtr xmlNode, const ParamPtr& info, const char* child) {
    xml = std::move(xmlNode);
    infoNode = info->Get(child);
  }
  //! The solver's keyword, for messages.
  std::string Name() const;
  //! Refuses a solve without preconditioner, naming the solver.
  void RequirePrecond() const;
  //! Refuses a solver without parameter element, naming the solver.
  void RequireXml() const;
  //! Refuses b and x whose size or entry type do not fit the matrix.
  void CheckOperands(const BaseMatrix& A, const BaseVector& b, const BaseVector& x) const;

  //! Prints "Residual L2 norm of iteration <i> = <norm>" on standard output.
  static void PrintResidual(int iteration, Double norm);

  BasePrecond* precond = nullptr;
  std::shared_ptr<Timer> solverSetupTimer;
  std::shared_ptr<Timer> solveTimer;
};

//! An iterative solver: the stopping rule, the solve report and statistics.
class BaseIterativeSolver : public BaseSolver {
public:
  //! r0Norm = ||r0||; returns tol times the reference norm of the rule in
  //! xml/stoppingRule/type (absNorm, relNormRHS or relNormRes0, the default).
  virtual Double InitStoppingCriterion(Double tol, const BaseVector& rhs, const BaseVector& r0,
                                       Double& r0Norm, bool flag);

  Double GetReferenceNorm() const { return refNorm_; }
  UInt GetNumSolves() const { return numSolves_; }

  //! For the solves of a penalty Dirichlet system: the stopping norm weighs
  //! the penalty rows (residuals, ||r0|| and the verdict alike), and
  //! relNormRHS measures against referenceRhs, the right-hand side with the
  //! Dirichlet values moved over to the free rows (b - A y_D), as
  //! elimination has it; a zero referenceRhs falls back to ||r0||. Null
  //! pointers restore the plain norms.
  void SetPenaltyStopping(std::shared_ptr<const StoppingWeights> weights,
                          std::shared_ptr<const BaseVector> referenceRhs);

protected:
  BaseIterativeSolver() = default;

  //! The norm every stopping test takes: NormL2, or the weighed norm of a
  //! penalty system.
  Double StopNorm(const BaseVector& v) const { return weights_ ? weights_->Norm(v) : v.NormL2(); }
  //! Weighs the penalty rows of v in place (nothing without weights).
  void Weigh(BaseVector& v) const {
    if (weights_)
      weights_->Weigh(v);
  }
  //! The right-hand side that relNormRHS measures against, or null for b.
  const BaseVector* ReferenceRhs() const { return referenceRhs_.get(); }

  //! Appends process/solver with numIter, finalNorm and solutionIsOkay and
  //! updates summary/statistics (avgIterations, avgResReduction). The
  //! reduction is counted only when countReduction is set.
  void WriteSolveReport(int numIter, Double finalNorm, bool converged, bool countReduction = true);
  //! A non-finite initial residual ends a solve at once: warns and says so.
  bool RefuseNonFinite(Double r0Norm) const;

  Double refNorm_ = -1.0;
  std::shared_ptr<const StoppingWeights> weights_;
  std::shared_ptr<const BaseVector> referenceRhs_;
  std::uint32_t numSolves_ = 0;
  std::uint32_t sumIterations_ = 0;
  Double sumReductions_ = 0.0;
};

//! A direct solver: the once-per-object warning about factorisation cost.
class BaseDirectSolver : public BaseSolver {
public:
  //! Memory of the factor in MB (estimated from numEntries when memMB is 0);
  //! warns once when it exceeds 4096 MB or flops exceed 1e12.
  Double WarnFactorisationCost(Double numEntries, bool isComplex, Double flops, Double memMB);

protected:
  BaseDirectSolver() = default;

  bool costWarned = false;
};

//! Whether x is finite (NaN and infinities are not).
inline bool IsFiniteNorm(Double x) { return x - x == 0.0; }

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_SOLVER_LDLSOLVER_HH
#define TESSARON_VELAX_SOLVER_LDLSOLVER_HH

#include <vector>

#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/IterativeRefinement.hh"
#include "VELAX/utils/math/LDLSystemSolve.hh"
#include "VELAX/utils/math/SupernodalLDL.hh"

namespace Tessaron {

//! Sparse direct solver A = L D L^T without pivoting for sparseSym matrices
//! (complex: complex symmetric, no conjugation), followed by itRefSteps
//! (default 2) steps of iterative refinement. The symbolic phase (the
//! pattern of L through the elimination tree) runs at the first Setup and
//! again whenever the matrix pattern differs from the one it was made from;
//! the numeric phase runs at every Setup, in dense blocks on the supernodes
//! of that pattern (BLAS products). Non-finite matrix entries and
//! right-hand sides, zero and non-finite pivots are errors naming the row.
//! A matrix singular to working precision warns once per factorisation:
//! a pivot below max(1e-14, n * eps) of the largest diagonal entry of A, or
//! a refined solution that leaves ||b - A x|| above sqrt(eps) ||b||.
//! Settings: itRefSteps, itRefVerbosity, saveFacFile ("fac.out"),
//! savePatternOnly.
template <class T>
class LDLSolver : public BaseDirectSolver, public LDLSystemSolve<T> {
public:
  LDLSolver(ParamPtr xml, ParamPtr info);
  ~LDLSolver() override;

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return DIRECT_LDL; }

  //! The factor: nnzU strictly upper entries of U = L^T, 1 / D after Setup.
  UInt GetNnzU() const { return factorRowPtr_.empty() ? 0 : factorRowPtr_.back(); }
  const std::vector<UInt>& GetFactorRowPtr() const { return factorRowPtr_; }
  const std::vector<UInt>& GetFactorColInd() const { return factorColInd_; }
  const std::vector<T>& GetFactorValues() const { return factorValues_; }
  const std::vector<T>& GetFactorInvDiag() const { return factorDiag_; }

  //! Writes F = D + L^T (or its pattern) as a MatrixMarket file.
  void ExportFactorisation(const char* fileName, bool patternOnly) const;

private:
  void SymbolicFactorise(const SCRS_Matrix<T>& A);
  void Factorise(const SCRS_Matrix<T>& A);
  bool SamePatternAsSymbolic(const SCRS_Matrix<T>& A) const;

  bool isFactorised_ = false;
  UInt sysMatDim_ = 0;
  // The pattern of A the symbolic phase was made from.
  std::vector<UInt> patternRowPtr_;
  std::vector<UInt> patternColInd_;
  //! The numeric phase in dense blocks on the supernodes of the pattern.
  SupernodalLDL<T> numeric_;
  std::vector<T> factorDiag_;
  std::vector<T> factorValues_;
  std::vector<UInt> factorColInd_;
  std::vector<UInt> factorRowPtr_;
  IterativeRefinement itRefinement_;
  UInt itRefSteps_ = 2;
  //! The singular-matrix warning of the current factorisation was given.
  bool singularWarned_ = false;
};

extern template class LDLSolver<Double>;
extern template class LDLSolver<Complex>;

} // namespace Tessaron

#endif

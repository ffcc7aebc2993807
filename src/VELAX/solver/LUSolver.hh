#ifndef TESSARON_VELAX_SOLVER_LUSOLVER_HH
#define TESSARON_VELAX_SOLVER_LUSOLVER_HH

#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/IterativeRefinement.hh"

namespace Tessaron {

//! Sparse direct solver A = L U without pivoting for sparseNonSym matrices
//! (complex: plain LU, no conjugation), computed in Crout order (step k
//! gives row k of U and column k of L) and followed by itRefSteps (default
//! 2) steps of iterative refinement. L is unit lower triangular, kept by
//! columns; U is kept by rows, each row starting with the reciprocal of its
//! diagonal. Every Setup factorises anew. Zero and non-finite pivots are
//! errors naming the row; a pivot below 1e-14 of the largest diagonal entry
//! of A warns. Settings: itRefSteps, itRefVerbosity, saveFacFile ("fac.out").
template <class T>
class LUSolver : public BaseDirectSolver {
public:
  LUSolver(ParamPtr xml, ParamPtr info);
  ~LUSolver() override;

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return DIRECT_LU; }

  UInt GetNnzL() const { return UInt(lValues_.size()); }
  UInt GetNnzU() const { return UInt(uValues_.size()); }
  const std::vector<UInt>& GetLColPtr() const { return lColPtr_; }
  const std::vector<UInt>& GetLRowInd() const { return lRowInd_; }
  const std::vector<T>& GetLValues() const { return lValues_; }
  const std::vector<UInt>& GetURowPtr() const { return uRowPtr_; }
  const std::vector<UInt>& GetUColInd() const { return uColInd_; }
  //! The first value of each row is 1 / U(i, i).
  const std::vector<T>& GetUValues() const { return uValues_; }

  //! Writes F = L + U - I as a MatrixMarket file (diagonal U(i, i) itself).
  void ExportFactorisation(const char* fileName) const;

private:
  void Factorise(const CRS_Matrix<T>& A);
  void ClearFactors();

  bool isFactorised_ = false;
  UInt dim_ = 0;
  std::vector<UInt> lColPtr_, lRowInd_;
  std::vector<T> lValues_;
  std::vector<UInt> uRowPtr_, uColInd_;
  std::vector<T> uValues_;
  IterativeRefinement itRefinement_;
  UInt itRefSteps_ = 2;
};

extern template class LUSolver<Double>;
extern template class LUSolver<Complex>;

} // namespace Tessaron

#endif

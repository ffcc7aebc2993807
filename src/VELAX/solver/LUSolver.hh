#ifndef TESSARON_VELAX_SOLVER_LUSOLVER_HH
#define TESSARON_VELAX_SOLVER_LUSOLVER_HH

#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/CroutLU.hh"
#include "VELAX/utils/math/IterativeRefinement.hh"

namespace Tessaron {

//! Sparse direct solver A = L U without pivoting for sparseNonSym matrices
//! (complex: plain LU, no conjugation): the complete factorisation of
//! CroutLU, in dense blocks on the supernodes of the pattern of A + A^T and
//! kept in the Crout layout, followed by itRefSteps (default 2) steps of
//! iterative refinement. Every Setup factorises anew. Non-finite matrix
//! entries and right-hand sides, zero and non-finite pivots are errors
//! naming the row. A matrix singular to working precision warns once per
//! factorisation: a pivot below max(1e-14, n * eps) of the largest diagonal
//! entry of A, or a refined solution that leaves ||b - A x|| above
//! sqrt(eps) ||b||. Settings: itRefSteps, itRefVerbosity, saveFacFile
//! ("fac.out").
template <class T>
class LUSolver : public BaseDirectSolver, private CroutLU<T> {
public:
  LUSolver(ParamPtr xml, ParamPtr info);
  ~LUSolver() override;

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return DIRECT_LU; }

  UInt GetNnzL() const { return this->GetNumLEntries(); }
  UInt GetNnzU() const { return this->GetNumUEntries(); }
  const std::vector<UInt>& GetLColPtr() const { return this->GetLColPointers(); }
  const std::vector<UInt>& GetLRowInd() const { return this->GetLRowIndices(); }
  using CroutLU<T>::GetLValues;
  const std::vector<UInt>& GetURowPtr() const { return this->GetURowPointers(); }
  const std::vector<UInt>& GetUColInd() const { return this->GetUColIndices(); }
  //! The first value of each row is 1 / U(i, i).
  using CroutLU<T>::GetUValues;

  //! Writes F = L + U - I as a MatrixMarket file (diagonal U(i, i) itself).
  void ExportFactorisation(const char* fileName) const { this->ExportILUFactorisation(fileName); }

private:
  //! A complete factorisation keeps every entry.
  void DropEntries(UInt, std::vector<T>&, std::vector<UInt>&, std::vector<T>&, std::vector<UInt>&) override {}
  //! Warns once when a pivot is tiny against the largest diagonal entry of
  //! A; whether it did.
  bool WarnTinyPivots(const CRS_Matrix<T>& A) const;

  bool isFactorised_ = false;
  IterativeRefinement itRefinement_;
  UInt itRefSteps_ = 2;
  //! The singular-matrix warning of the current factorisation was given.
  bool singularWarned_ = false;
};

extern template class LUSolver<Double>;
extern template class LUSolver<Complex>;

} // namespace Tessaron

#endif

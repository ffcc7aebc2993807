/*
 * Factorises a sparse symmetric matrix and solves with the factor. Setup checks the matrix, renews
 * the symbolic pattern only when it has to, runs the numeric phase and then inverts the diagonal
 * in place. Solve needs that finished state, guarded by isFactorised_, and passes its first
 * solution on to iterative refinement. The pattern arrays copied from A decide whether the next
 * Setup can keep the symbolic phase. The factor arrays are shared by the numeric phase, the
 * triangular solve and the export.
 */
#include "VELAX/solver/LDLSolver.hh"

#include <algorithm>
#include <cmath>

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Vector.hh"
#include "VELAX/utils/math/LDLFactorFile.hh"
#include "VELAX/solver/DirectSolverSupport.hh"
#include "VELAX/utils/math/FiniteCheck.hh"

namespace Tessaron {

template <class T>
LDLSolver<T>::LDLSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "directLDL");
  itRefSteps_ = Setting("itRefSteps", UInt(2));
}

template <class T>
LDLSolver<T>::~LDLSolver() = default;

// Raises an error when called. A changed pattern needs no announcement here, because Setup
// compares the matrix with the stored pattern itself.
template <class T>
void LDLSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void LDLSolver<T>::Setup(BaseMatrix& sysMat) {
  RequireXml();
  if (sysMat.GetStructureType() != SPARSE)
    RaiseError("LDLSolver cannot deal with matrices other than " << "SCRS_Matrix/sparseSym");
  const StdMatrix& std = dynamic_cast<const StdMatrix&>(sysMat);
  if (std.GetStorageType() != SPARSE_SYM)
    RaiseError("LDLSolver::Setup: The LDLSolver requires the system "
               << "matrix to be an SCRS_Matrix, i.e. sparseSym. The system "
               << "matrix you supplied is a matrix in '" << MatrixStorageTypeEnum.ToString(std.GetStorageType())
               << "' format.");
  const SCRS_Matrix<T>& A = dynamic_cast<const SCRS_Matrix<T>&>(sysMat);
  const UInt n = A.GetNumCols();
  // While a valid factor exists, the dimension may not change; only the pattern may. After a
  // failed Setup isFactorised_ is false, so a matrix of another size is accepted then.
  if (isFactorised_ && n != sysMatDim_)
    RaiseError("LDLSolver::Setup: newMatrixPattern = false, but "
               << "matrix dimension changed from " << sysMatDim_ << " to " << n);
  if (n < 3)
    RaiseError("Sorry but your problem is too small for the LDLSolver! "
               << "We only solve problems with n > 2!");
  sysMatDim_ = n;
  // This check runs before isFactorised_ is cleared, so a non-finite entry raises its error while
  // the previous factor is still marked as usable.
  RequireFiniteRows(n, A.GetRowPointer(), A.GetColPointer(), A.GetDataPointer(), "LDLSolver::Setup");
  // A failed numeric phase leaves no usable factor behind.
  const bool symbolicValid = isFactorised_ && SamePatternAsSymbolic(A);
  isFactorised_ = false;
  // After a failed numeric phase symbolicValid is false even for an unchanged pattern, so the next
  // Setup rebuilds the symbolic part as well.
  if (!symbolicValid)
    SymbolicFactorise(A);
  Factorise(A);
  // From here on factorDiag_ holds 1 / D, so the solve multiplies instead of dividing: a pivot of
  // 4 is stored as 0.25. The loop must run exactly once per numeric phase, since a second pass
  // would bring D back.
  for (T& d : factorDiag_)
    d = T(1.0) / d;
  isFactorised_ = true;

  ReportDirectSetup(*this, GetNnzU(), Double(GetNnzU()) / Double(A.GetNumStoredEntries()), IsComplexV<T>);

  bool patternOnly = false;
  xml->GetValue("savePatternOnly", patternOnly, ParamNode::INSERT);
  if (xml->Has("saveFacFile")) {
    std::string file = "fac.out";
    xml->GetValue("saveFacFile", file, ParamNode::INSERT);
    // Only the full factor is written here, at every Setup. The pattern alone is written by
    // SymbolicFactorise, and so only when the pattern is renewed.
    if (!patternOnly)
      ExportFactorisation(file.c_str(), false);
  }
}

template <class T>
bool LDLSolver<T>::SamePatternAsSymbolic(const SCRS_Matrix<T>& A) const {
  const UInt n = A.GetNumRows();
  if (patternRowPtr_.size() != n + 1)
    return false;
  const UInt* rp = A.GetRowPointer();
  if (!std::equal(rp, rp + n + 1, patternRowPtr_.begin()))
    return false;
  // Equal row pointers imply equal entry counts, so rp[n] is also the length of patternColInd_ and
  // the comparison stays inside both arrays.
  return std::equal(A.GetColPointer(), A.GetColPointer() + rp[n], patternColInd_.begin());
}

template <class T>
void LDLSolver<T>::SymbolicFactorise(const SCRS_Matrix<T>& A) {
  const UInt n = A.GetNumCols();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  // The pattern is copied, not referenced, so that a later Setup can compare against it even if
  // the caller has changed the matrix in place.
  patternRowPtr_.assign(rp, rp + n + 1);
  patternColInd_.assign(ci, ci + rp[n]);

  FactorPattern(n, rp, ci, factorRowPtr_, factorColInd_, "LDLSolver::SymbolicFactorise");
  factorDiag_.assign(n, T(0.0));
  factorValues_.assign(factorColInd_.size(), T(0.0));
  // Analyse reads the factor pattern, so it has to follow FactorPattern. Factorise later passes
  // the same two arrays again, and they must not change in between.
  numeric_.Analyse(n, factorRowPtr_.data(), factorColInd_.data());

  bool patternOnly = false;
  std::string file = "fac.out";
  const bool hasFile = xml->Has("saveFacFile");
  if (hasFile)
    xml->GetValue("saveFacFile", file, ParamNode::INSERT);
  xml->GetValue("savePatternOnly", patternOnly, ParamNode::INSERT);
  if (hasFile && patternOnly)
    ExportFactorisation(file.c_str(), true);
}

template <class T>
void LDLSolver<T>::Factorise(const SCRS_Matrix<T>& A) {
  if (factorRowPtr_[1] - factorRowPtr_[0] < 2)
    RaiseWarning("First row has no off-diagonal entry! I'm frightened! "
                 << "Can this be correct my master?");
  singularWarned_ = numeric_.Factorise(A.GetRowPointer(), A.GetColPointer(), A.GetDataPointer(), factorRowPtr_.data(),
                                       factorColInd_.data(), factorValues_.data(), factorDiag_.data(),
                                       "LDLSolver::Factorise");
}

template <class T>
void LDLSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (!isFactorised_)
    RaiseError("LDLSolver::Solve: No factorisation available. " << "Call Setup() first!");
  const Vector<T>& rhs = dynamic_cast<const Vector<T>&>(b);
  Vector<T>& sol = dynamic_cast<Vector<T>&>(x);
  if (rhs.GetSize() != sysMatDim_ || sol.GetSize() != sysMatDim_)
    RaiseError("LDLSolver::Solve: The right-hand side has " << rhs.GetSize() << " and the solution "
               << sol.GetSize() << " entries, while the factorised matrix is " << sysMatDim_ << " x "
               << sysMatDim_);
  RequireFiniteRhs(rhs.GetPointer(), sysMatDim_, "LDLSolver::Solve");
  // The base class is named explicitly because this class has a Solve of its own. The diagonal
  // handed over is already the reciprocal one left by Setup.
  this->LDLSystemSolve<T>::Solve(factorColInd_.data(), factorRowPtr_.data(), factorValues_.data(),
                                 factorDiag_.data(), sol, rhs, sysMatDim_);
  const UInt verbosity = Setting("itRefVerbosity", UInt(2));
  RefineDirectSolve(*this, itRefinement_, itRefSteps_, A, x, b, verbosity, "LDLSolver::Solve", singularWarned_);
}

template <class T>
void LDLSolver<T>::ExportFactorisation(const char* fileName, bool patternOnly) const {
  WriteLDLFactorFile(fileName, "LDLSolver", patternOnly, sysMatDim_, factorRowPtr_.data(), factorColInd_.data(),
                     factorValues_.data(), factorDiag_.data());
}

// The header declares these two instantiations extern, so another entry type needs a line both
// there and here.
template class LDLSolver<Double>;
template class LDLSolver<Complex>;

} // namespace Tessaron

/*
 * Solves sparse non-symmetric systems with a complete LU factorisation followed by iterative
 * refinement. Setup has the private base CroutLU build the factor, looks for tiny pivots and only
 * then marks the factor as usable. Solve refuses to run without that mark, applies the factor and
 * refines the result against the matrix it is given. The singular-matrix flag set in Setup travels
 * on into the refinement.
 */
#include "VELAX/solver/LUSolver.hh"

#include <algorithm>
#include <cmath>

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Vector.hh"
#include "VELAX/solver/DirectSolverSupport.hh"
#include "VELAX/utils/math/FiniteCheck.hh"
#include "VELAX/utils/math/PivotCheck.hh"

namespace Tessaron {

template <class T>
LUSolver<T>::LUSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "directLU");
  itRefSteps_ = Setting("itRefSteps", UInt(2));
  this->fillFactor_ = 25; // complete factors fill far more than incomplete ones
}

template <class T>
LUSolver<T>::~LUSolver() = default;

template <class T>
void LUSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void LUSolver<T>::Setup(BaseMatrix& sysMat) {
  RequireXml();
  if (sysMat.GetStructureType() != SPARSE)
    RaiseError("LUSolver cannot deal with matrices other than StdMatrix");
  const StdMatrix& std = dynamic_cast<const StdMatrix&>(sysMat);
  if (std.GetStorageType() != SPARSE_NON_SYM)
    RaiseError("LUSolver::Setup: The LUSolver requires the system matrix"
               << " to be a CRS_Matrix, i.e. sparseNonSym. The system matrix"
               << " you supplied is a matrix in " << MatrixStorageTypeEnum.ToString(std.GetStorageType())
               << " format.");
  CRS_Matrix<T>& A = dynamic_cast<CRS_Matrix<T>&>(sysMat);
  // Cleared before the checks, so an error in any later step leaves the solver without a usable
  // factor, even if an earlier Setup had succeeded.
  isFactorised_ = false;
  RequireFiniteRows(A.GetNumRows(), A.GetRowPointer(), A.GetColPointer(), A.GetDataPointer(), "LUSolver::Setup");
  this->FactoriseComplete(A);
  // Needs the finished factor, as it reads the pivots back from U. The assignment also resets the
  // flag for the new factorisation.
  singularWarned_ = WarnTinyPivots(A);
  isFactorised_ = true;

  // Each count is converted before the addition, so the sum cannot wrap around in UInt.
  const Double entries = Double(this->GetNumLEntries()) + Double(this->GetNumUEntries());
  ReportDirectSetup(*this, entries, entries / Double(A.GetNnz()), IsComplexV<T>);
  if (xml->Has("saveFacFile")) {
    std::string file = "fac.out";
    xml->GetValue("saveFacFile", file, ParamNode::INSERT);
    ExportFactorisation(file.c_str());
  }
}

template <class T>
void LUSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (!isFactorised_)
    RaiseError("LUSolver::Solve: No factorisation available. Call Setup() " << "first!");
  const Vector<T>& rhs = dynamic_cast<const Vector<T>&>(b);
  // The shorter of the two lengths bounds the check, so it does not read past the end of the
  // right-hand side.
  RequireFiniteRhs(rhs.GetPointer(), std::min(rhs.GetSize(), this->GetDimension()), "LUSolver::Solve");
  CroutLU<T>::Solve(rhs, dynamic_cast<Vector<T>&>(x));
  const UInt verbosity = Setting("itRefVerbosity", UInt(2));
  RefineDirectSolve(*this, itRefinement_, itRefSteps_, A, x, b, verbosity, "LUSolver::Solve", singularWarned_);
}

// Takes the largest absolute diagonal entry of A as the scale and compares the pivots with it in
// row order, stopping at the first one that warns.
template <class T>
bool LUSolver<T>::WarnTinyPivots(const CRS_Matrix<T>& A) const {
  const UInt n = A.GetNumRows();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const T* av = A.GetDataPointer();
  Double largest = 0.0;
  for (UInt r = 0; r < n; ++r)
    for (UInt q = rp[r]; q < rp[r + 1]; ++q)
      if (ci[q] == r)
        largest = std::max(largest, Double(std::abs(av[q])));
  const std::vector<UInt>& rowStart = this->GetURowPointers();
  const std::vector<T>& u = this->GetUValues();
  bool warned = false;
  // Each row of U starts with the reciprocal pivot, so it is inverted back: a stored 0.25 stands
  // for a pivot of 4.
  for (UInt k = 0; k < n && !warned; ++k)
    WarnTinyPivot(T(1.0) / u[rowStart[k]], largest, k, n, "LUSolver::Factorise", warned);
  return warned;
}

template class LUSolver<Double>;
template class LUSolver<Complex>;

} // namespace Tessaron

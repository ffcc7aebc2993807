#include "VELAX/solver/LDLSolver.hh"

#include <algorithm>
#include <cmath>
#include <limits>

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Vector.hh"
#include "VELAX/utils/math/LDLFactorFile.hh"
#include "VELAX/solver/DirectSolverSupport.hh"

namespace Tessaron {

namespace {

constexpr UInt NO_COLUMN = std::numeric_limits<UInt>::max();

} // namespace

template <class T>
LDLSolver<T>::LDLSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "directLDL");
  itRefSteps_ = Setting("itRefSteps", UInt(2));
}

template <class T>
LDLSolver<T>::~LDLSolver() = default;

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
  if (isFactorised_ && n != sysMatDim_)
    RaiseError("LDLSolver::Setup: newMatrixPattern = false, but "
               << "matrix dimension changed from " << sysMatDim_ << " to " << n);
  if (n < 3)
    RaiseError("Sorry but your problem is too small for the LDLSolver! "
               << "We only solve problems with n > 2!");
  sysMatDim_ = n;
  // A failed numeric phase leaves no usable factor behind.
  const bool symbolicValid = isFactorised_ && SamePatternAsSymbolic(A);
  isFactorised_ = false;
  if (!symbolicValid)
    SymbolicFactorise(A);
  Factorise(A);
  for (T& d : factorDiag_)
    d = T(1.0) / d;
  isFactorised_ = true;

  ReportDirectSetup(*this, GetNnzU(), Double(GetNnzU()) / Double(A.GetNumStoredEntries()), IsComplexV<T>);

  bool patternOnly = false;
  xml->GetValue("savePatternOnly", patternOnly, ParamNode::INSERT);
  if (xml->Has("saveFacFile")) {
    std::string file = "fac.out";
    xml->GetValue("saveFacFile", file, ParamNode::INSERT);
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
  return std::equal(A.GetColPointer(), A.GetColPointer() + rp[n], patternColInd_.begin());
}

template <class T>
void LDLSolver<T>::SymbolicFactorise(const SCRS_Matrix<T>& A) {
  const UInt n = A.GetNumCols();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  patternRowPtr_.assign(rp, rp + n + 1);
  patternColInd_.assign(ci, ci + rp[n]);

  // Column f of L: the entries of row f of A right of the diagonal and, of
  // every child k in the elimination tree (the first entry of column k is
  // f), the entries after that first one. A column with a single entry has
  // no children to feed.
  factorRowPtr_.assign(n + 1, 0);
  factorColInd_.clear();
  factorColInd_.reserve(rp[n]);
  std::vector<UInt> childHead(n, NO_COLUMN), childNext(n, NO_COLUMN), mark(n, NO_COLUMN);
  std::vector<UInt> column;
  column.reserve(n);
  for (UInt f = 0; f < n; ++f) {
    column.clear();
    // The children first: a single child and nothing new from A (the common
    // case inside a supernode) leave the column sorted already.
    for (UInt child = childHead[f]; child != NO_COLUMN; child = childNext[child])
      for (UInt k = factorRowPtr_[child] + 1; k < factorRowPtr_[child + 1]; ++k)
        if (mark[factorColInd_[k]] != f) {
          mark[factorColInd_[k]] = f;
          column.push_back(factorColInd_[k]);
        }
    for (UInt k = rp[f] + 1; k < rp[f + 1]; ++k)
      if (mark[ci[k]] != f) {
        mark[ci[k]] = f;
        column.push_back(ci[k]);
      }
    if (!std::is_sorted(column.begin(), column.end()))
      std::sort(column.begin(), column.end());
    if (std::uint64_t(factorColInd_.size()) + column.size() > std::numeric_limits<UInt>::max())
      RaiseError("LDLSolver::SymbolicFactorise: the factor of this " << n << " x " << n
                 << " matrix has more entries than a 32-bit index can count");
    factorColInd_.insert(factorColInd_.end(), column.begin(), column.end());
    factorRowPtr_[f + 1] = UInt(factorColInd_.size());
    if (column.size() >= 2) {
      childNext[f] = childHead[column[0]];
      childHead[column[0]] = f;
    }
  }
  factorDiag_.assign(n, T(0.0));
  factorValues_.assign(factorColInd_.size(), T(0.0));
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
  numeric_.Factorise(A.GetRowPointer(), A.GetColPointer(), A.GetDataPointer(), factorRowPtr_.data(),
                     factorColInd_.data(), factorValues_.data(), factorDiag_.data(), "LDLSolver::Factorise");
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
  this->LDLSystemSolve<T>::Solve(factorColInd_.data(), factorRowPtr_.data(), factorValues_.data(),
                                 factorDiag_.data(), sol, rhs, sysMatDim_);
  const UInt verbosity = Setting("itRefVerbosity", UInt(2));
  RefineDirectSolve(*this, itRefinement_, itRefSteps_, A, x, b, verbosity);
}

template <class T>
void LDLSolver<T>::ExportFactorisation(const char* fileName, bool patternOnly) const {
  WriteLDLFactorFile(fileName, "LDLSolver", patternOnly, sysMatDim_, factorRowPtr_.data(), factorColInd_.data(),
                     factorValues_.data(), factorDiag_.data());
}

template class LDLSolver<Double>;
template class LDLSolver<Complex>;

} // namespace Tessaron

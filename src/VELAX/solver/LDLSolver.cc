#include "VELAX/solver/LDLSolver.hh"

#include <algorithm>
#include <cmath>
#include <limits>

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Vector.hh"
#include "VELAX/utils/math/LDLFactorFile.hh"
#include "VELAX/solver/DirectSolverSupport.hh"
#include "VELAX/utils/math/PivotCheck.hh"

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
    for (UInt k = rp[f] + 1; k < rp[f + 1]; ++k) {
      mark[ci[k]] = f;
      column.push_back(ci[k]);
    }
    for (UInt child = childHead[f]; child != NO_COLUMN; child = childNext[child])
      for (UInt k = factorRowPtr_[child] + 1; k < factorRowPtr_[child + 1]; ++k)
        if (mark[factorColInd_[k]] != f) {
          mark[factorColInd_[k]] = f;
          column.push_back(factorColInd_[k]);
        }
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
  workVec_.assign(n, T(0.0));
  firstEntry_.assign(n, 0);
  rowListHead_.assign(n, NO_COLUMN);
  rowListNext_.assign(n, NO_COLUMN);
  updating_.clear();
  updating_.reserve(n);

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
  const UInt n = sysMatDim_;
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const T* av = A.GetDataPointer();
  const UInt* R = factorRowPtr_.data();
  const UInt* col = factorColInd_.data();
  T* v = factorValues_.data();
  T* D = factorDiag_.data();
  T* w = workVec_.data();
  UInt* head = rowListHead_.data();
  UInt* next = rowListNext_.data();
  UInt* first = firstEntry_.data();

  Double largest = 0.0;
  for (UInt i = 0; i < n; ++i) {
    D[i] = av[rp[i]];
    largest = std::max(largest, Double(std::abs(D[i])));
  }
  std::fill(rowListHead_.begin(), rowListHead_.end(), NO_COLUMN);
  if (R[1] - R[0] < 2)
    RaiseWarning("First row has no off-diagonal entry! I'm frightened! "
                 << "Can this be correct my master?");
  bool warned = false;

  // Left-looking by columns. The columns that update column j are those
  // with their next unused entry in row j; they wait in the list of row j
  // and are applied in ascending order, so the sums are formed in a fixed
  // order. D is updated eagerly when a column is gathered, so D(j) is final
  // when column j starts.
  for (UInt j = 0; j < n; ++j) {
    RequirePivot(D[j], j, "LDLSolver::Factorise");
    WarnTinyPivot(D[j], largest, j, "LDLSolver::Factorise", warned);
    for (UInt q = rp[j] + 1; q < rp[j + 1]; ++q)
      w[ci[q]] = av[q];

    updating_.clear();
    for (UInt c = head[j]; c != NO_COLUMN; c = next[c])
      updating_.push_back(c);
    head[j] = NO_COLUMN;
    std::sort(updating_.begin(), updating_.end());
    for (UInt c : updating_) {
      const UInt p = first[c];
      const UInt end = R[c + 1];
      if (p + 1 >= end)
        continue;
      const T s = v[p] * D[c];
      for (UInt q = p + 1; q < end; ++q)
        w[col[q]] = w[col[q]] - s * v[q];
      first[c] = p + 1;
      next[c] = head[col[p + 1]];
      head[col[p + 1]] = c;
    }

    const T invD = T(1.0) / D[j];
    for (UInt m = R[j]; m < R[j + 1]; ++m) {
      const UInt i = col[m];
      v[m] = invD * w[i];
      w[i] = T(0.0);
      D[i] = D[i] - (v[m] * D[j]) * v[m];
    }
    // A column with one entry only updates the diagonal, done above.
    if (R[j + 1] - R[j] >= 2) {
      first[j] = R[j];
      next[j] = head[col[R[j]]];
      head[col[R[j]]] = j;
    }
  }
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

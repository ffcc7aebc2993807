#include "VELAX/solver/LUSolver.hh"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Vector.hh"
#include "VELAX/solver/DirectSolverSupport.hh"
#include "VELAX/utils/math/PivotCheck.hh"

namespace Tessaron {

namespace {

constexpr UInt NONE = std::numeric_limits<UInt>::max();

// Multiplier of the storage reserved for the factors before the first step.
constexpr std::uint64_t FILL_FACTOR = 25;

//! Lists of earlier factor rows or columns waiting for a step, kept in the
//! order they were appended; every member is in at most one list at a time.
class WaitingLists {
public:
  explicit WaitingLists(UInt n) : head_(n, NONE), tail_(n, NONE), next_(n, NONE) {}

  void Append(UInt list, UInt member) {
    next_[member] = NONE;
    if (head_[list] == NONE)
      head_[list] = member;
    else
      next_[tail_[list]] = member;
    tail_[list] = member;
  }
  UInt First(UInt list) const { return head_[list]; }
  UInt Next(UInt member) const { return next_[member]; }
  //! The members of list in ascending order; the list is emptied.
  void TakeSorted(UInt list, std::vector<UInt>& out) {
    out.clear();
    for (UInt m = head_[list]; m != NONE; m = next_[m])
      out.push_back(m);
    head_[list] = tail_[list] = NONE;
    std::sort(out.begin(), out.end());
  }

private:
  std::vector<UInt> head_, tail_, next_;
};

template <class T> bool NonZero(const T& v) { return v != T(0.0); }

} // namespace

template <class T>
LUSolver<T>::LUSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "directLU");
  itRefSteps_ = Setting("itRefSteps", UInt(2));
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
  const CRS_Matrix<T>& A = dynamic_cast<const CRS_Matrix<T>&>(sysMat);
  isFactorised_ = false;
  Factorise(A);
  isFactorised_ = true;

  const Double entries = Double(lValues_.size()) + Double(uValues_.size());
  ReportDirectSetup(*this, entries, entries / Double(A.GetNnz()), IsComplexV<T>);
  if (xml->Has("saveFacFile")) {
    std::string file = "fac.out";
    xml->GetValue("saveFacFile", file, ParamNode::INSERT);
    ExportFactorisation(file.c_str());
  }
}

template <class T>
void LUSolver<T>::ClearFactors() {
  dim_ = 0;
  lColPtr_.clear();
  lRowInd_.clear();
  lValues_.clear();
  uRowPtr_.clear();
  uColInd_.clear();
  uValues_.clear();
}

template <class T>
void LUSolver<T>::Factorise(const CRS_Matrix<T>& A) {
  ClearFactors();
  const UInt n = A.GetNumRows();
  if (A.GetNumCols() != n)
    RaiseError("CroutLU::Factorise encountered a " << n << " x " << A.GetNumCols()
               << "system matrix. Should be square, however.");
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const T* av = A.GetDataPointer();
  const UInt nnz = n == 0 ? 0 : rp[n];

  // The strictly lower part of A by columns, rows ascending in each column.
  std::vector<UInt> lowPtr(n + 1, 0), lowRow, fill;
  std::vector<T> lowVal;
  for (UInt r = 0; r < n; ++r)
    for (UInt q = rp[r]; q < rp[r + 1]; ++q)
      if (ci[q] < r)
        ++lowPtr[ci[q] + 1];
  for (UInt c = 0; c < n; ++c)
    lowPtr[c + 1] += lowPtr[c];
  lowRow.resize(lowPtr[n]);
  lowVal.resize(lowPtr[n]);
  fill.assign(lowPtr.begin(), lowPtr.end() - 1);
  Double largest = 0.0;
  for (UInt r = 0; r < n; ++r)
    for (UInt q = rp[r]; q < rp[r + 1]; ++q) {
      if (ci[q] < r) {
        lowRow[fill[ci[q]]] = r;
        lowVal[fill[ci[q]]++] = av[q];
      } else if (ci[q] == r) {
        largest = std::max(largest, Double(std::abs(av[q])));
      }
    }

  const std::uint64_t room =
      std::min<std::uint64_t>(std::uint64_t(n) * (n + 1) / 2, FILL_FACTOR * ((std::uint64_t(n) + nnz) / 2)) + 1;
  lRowInd_.reserve(room);
  lValues_.reserve(room);
  uColInd_.reserve(room);
  uValues_.reserve(room);
  lColPtr_.reserve(n + 2);
  uRowPtr_.reserve(n + 2);
  lColPtr_.push_back(0);
  uRowPtr_.push_back(0);

  // Dense work row and column, with the positions each step touches so that
  // a step costs in proportion to its entries, not to its index range.
  std::vector<T> z(n, T(0.0)), w(n, T(0.0));
  std::vector<UInt> zSeen(n, NONE), wSeen(n, NONE), zList(n), wList(n);
  // Cursors: the next unused entry of every U row and L column; a U row
  // waits in the list of its cursor's column, an L column in that of its
  // cursor's row.
  std::vector<UInt> uCursor(n, 0), lCursor(n, 0), moved;
  WaitingLists uRowsByCol(n), lColsByRow(n);
  bool warned = false;
  T* zv = z.data();
  T* wv = w.data();
  UInt* zMark = zSeen.data();
  UInt* wMark = wSeen.data();
  UInt* zCols = zList.data();
  UInt* wRows = wList.data();
  for (UInt k = 0; k < n; ++k) {
    // The factors grow by appending: their arrays are taken afresh per step.
    const UInt* uCol = uColInd_.data();
    const T* uVal = uValues_.data();
    const UInt* uPtr = uRowPtr_.data();
    const UInt* lRow = lRowInd_.data();
    const T* lVal = lValues_.data();
    const UInt* lPtr = lColPtr_.data();

    // Row k of U: row k of A from the diagonal on, minus L(k, i) U(i, :).
    UInt zCount = 0, wCount = 0;
    zMark[k] = k;
    zCols[zCount++] = k;
    for (UInt q = rp[k]; q < rp[k + 1]; ++q) {
      const UInt j = ci[q];
      if (j < k)
        continue;
      zv[j] = av[q];
      if (zMark[j] != k) {
        zMark[j] = k;
        zCols[zCount++] = j;
      }
    }
    for (UInt i = lColsByRow.First(k); i != NONE; i = lColsByRow.Next(i)) {
      const T l = lVal[lCursor[i]];
      for (UInt p = uCursor[i]; p < uPtr[i + 1]; ++p) {
        const UInt j = uCol[p];
        zv[j] -= l * uVal[p];
        if (zMark[j] != k) {
          zMark[j] = k;
          zCols[zCount++] = j;
        }
      }
    }
    // Column k of L (before the division): column k of A below the
    // diagonal, minus L(:, i) U(i, k).
    for (UInt p = lowPtr[k]; p < lowPtr[k + 1]; ++p) {
      const UInt r = lowRow[p];
      wv[r] = lowVal[p];
      if (wMark[r] != k) {
        wMark[r] = k;
        wRows[wCount++] = r;
      }
    }
    for (UInt i = uRowsByCol.First(k); i != NONE; i = uRowsByCol.Next(i)) {
      const T u = uVal[uCursor[i]];
      for (UInt p = lCursor[i]; p < lPtr[i + 1]; ++p) {
        const UInt r = lRow[p];
        if (r == k)
          continue;
        wv[r] -= u * lVal[p];
        if (wMark[r] != k) {
          wMark[r] = k;
          wRows[wCount++] = r;
        }
      }
    }

    const T pivot = z[k];
    RequirePivot(pivot, k, "LUSolver::Factorise");
    WarnTinyPivot(pivot, largest, k, "LUSolver::Factorise", warned);
    // Computed zeros, stored zeros of A included, are not kept.
    std::sort(zCols, zCols + zCount);
    for (UInt c = 0; c < zCount; ++c)
      if (const UInt j = zCols[c]; NonZero(z[j])) {
        uColInd_.push_back(j);
        uValues_.push_back(z[j]);
        z[j] = T(0.0);
      }
    std::sort(wRows, wRows + wCount);
    for (UInt c = 0; c < wCount; ++c)
      if (const UInt r = wRows[c]; NonZero(w[r])) {
        lRowInd_.push_back(r);
        lValues_.push_back(w[r] / pivot);
        w[r] = T(0.0);
      }
    if (uValues_.size() >= NONE || lValues_.size() >= NONE)
      RaiseError("LUSolver::Factorise: the factors of this " << n << " x " << n
                 << " matrix have more entries than a 32-bit index can count");
    uRowPtr_.push_back(UInt(uValues_.size()));
    lColPtr_.push_back(UInt(lValues_.size()));

    // Move on the cursors that were at column (row) k, in ascending order,
    // then start those of the new row and column.
    uRowsByCol.TakeSorted(k, moved);
    for (UInt j : moved)
      if (++uCursor[j] < uRowPtr_[j + 1])
        uRowsByCol.Append(uColInd_[uCursor[j]], j);
    lColsByRow.TakeSorted(k, moved);
    for (UInt j : moved)
      if (++lCursor[j] < lColPtr_[j + 1])
        lColsByRow.Append(lRowInd_[lCursor[j]], j);
    uCursor[k] = uRowPtr_[k] + 1;
    if (uCursor[k] < uRowPtr_[k + 1])
      uRowsByCol.Append(uColInd_[uCursor[k]], k);
    lCursor[k] = lColPtr_[k];
    if (lCursor[k] < lColPtr_[k + 1])
      lColsByRow.Append(lRowInd_[lCursor[k]], k);
  }
  for (UInt i = 0; i < n; ++i)
    uValues_[uRowPtr_[i]] = T(1.0) / uValues_[uRowPtr_[i]];
  dim_ = n;
}

template <class T>
void LUSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (!isFactorised_)
    RaiseError("LUSolver::Solve: No factorisation available. Call Setup() " << "first!");
  const Vector<T>& rhs = dynamic_cast<const Vector<T>&>(b);
  Vector<T>& sol = dynamic_cast<Vector<T>&>(x);
  if (rhs.GetSize() != dim_ || sol.GetSize() != dim_)
    RaiseError("CroutLU::Solve: The size of the input vectors is " << "x = " << sol.GetSize() << " and y = "
               << rhs.GetSize() << ", while matrix is " << dim_ << " x " << dim_);
  if (dim_ > 0) {
    const T* y = rhs.GetPointer();
    T* v = sol.GetPointer();
    if (v != y)
      std::copy_n(y, dim_, v);
    for (UInt j = 0; j < dim_; ++j) {
      const T vj = v[j];
      for (UInt p = lColPtr_[j]; p < lColPtr_[j + 1]; ++p)
        v[lRowInd_[p]] -= lValues_[p] * vj;
    }
    for (UInt i = dim_; i-- > 0;) {
      T s = v[i];
      for (UInt p = uRowPtr_[i] + 1; p < uRowPtr_[i + 1]; ++p)
        s -= uValues_[p] * v[uColInd_[p]];
      v[i] = s * uValues_[uRowPtr_[i]];
    }
  }
  const UInt verbosity = Setting("itRefVerbosity", UInt(2));
  RefineDirectSolve(*this, itRefinement_, itRefSteps_, A, x, b, verbosity);
}

template <class T>
void LUSolver<T>::ExportFactorisation(const char* fileName) const {
  std::FILE* file = std::fopen(fileName, "w");
  if (!file)
    RaiseError("CroutLU::ExportILUFactorisation: Cannot open file " << fileName << " for writing!");
  std::fprintf(file, IsComplexV<T> ? "%%%%MatrixMarket matrix coordinate complex general\n"
                                   : "%%%%MatrixMarket matrix coordinate real general\n");
  std::fprintf(file, "%%\n%% (I)LU factorisation matrix F = L + U - I ");
  std::fprintf(file, "computed by CroutLU\n%%\n");
  std::fprintf(file, "%d\t%d\t%d\n", int(dim_), int(dim_), int(lValues_.size() + uValues_.size()));
  for (UInt i = 0; i < dim_; ++i) {
    std::fprintf(file, "%6d\t%6d\t", int(i + 1), int(i + 1));
    PrintSingleEntry(file, T(1.0) / uValues_[uRowPtr_[i]]);
    std::fprintf(file, "\n");
    for (UInt p = uRowPtr_[i] + 1; p < uRowPtr_[i + 1]; ++p) {
      std::fprintf(file, "%6d\t%6d\t", int(i + 1), int(uColInd_[p] + 1));
      PrintSingleEntry(file, uValues_[p]);
      std::fprintf(file, "\n");
    }
  }
  for (UInt j = 0; j < dim_; ++j)
    for (UInt p = lColPtr_[j]; p < lColPtr_[j + 1]; ++p) {
      std::fprintf(file, "%6d\t%6d\t", int(lRowInd_[p] + 1), int(j + 1));
      PrintSingleEntry(file, lValues_[p]);
      std::fprintf(file, "\n");
    }
  if (std::fclose(file) != 0)
    RaiseWarning("CroutLU::ExportILUFactorisation: Could not close file " << fileName << " after writing!");
}

template class LUSolver<Double>;
template class LUSolver<Complex>;

} // namespace Tessaron

/*
 * Stores a sparse matrix as compressed rows: rowPtr_ bounds each row, colInd_ and data_ run in
 * parallel over the entries, and diagPtr_ remembers where each diagonal sits. The values belong to
 * the matrix, while the three index arrays are either its own or borrowed from a PatternPool,
 * which patternPool_ tells apart. A pattern has to be set before entries are accessed. Entry
 * access goes through FindEntry, whose search depends on subFormat_, so code that reorders a row
 * must keep subFormat_ and diagPtr_ in step with it.
 */
#include "MatVec/CRS_Matrix.hh"

#include <cstring>
#include <iostream>
#include <sstream>

#include "MatVec/AtomicAdd.hh"
#include "MatVec/BlockScatter.hh"
#include "MatVec/MatrixMarketWriter.hh"
#include "MatVec/PatternPool.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/SparseCounts.hh"
#include "Utils/TextHelpers.hh"
#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron {

namespace {

// The result is a real array even for n = 0, so a null rowPtr_ can keep meaning "no pattern". The
// guard keeps memcpy away from a null source.
UInt* CopyOf(const UInt* src, std::size_t n) {
  UInt* dst = new UInt[n];
  if (n > 0)
    std::memcpy(dst, src, n * sizeof(UInt));
  return dst;
}

//! Refuses compressed-row arrays whose row pointers do not run from 0 to
//! nnz without decreasing or whose columns are not below ncols.
void CheckRowArrays(UInt nrows, UInt ncols, UInt nnz, const UInt* rowPtr, const UInt* colInd) {
  // rowPtr must hold nrows + 1 values. Once both ends are right and nothing decreases, every row
  // range lies within [0, nnz], so later loops stay inside colInd and data_. Column order and
  // duplicates within a row are not checked.
  if (rowPtr[0] != 0 || rowPtr[nrows] != nnz)
    RaiseError("CRS_Matrix: row pointers run from " << rowPtr[0] << " to " << rowPtr[nrows]
               << " but the matrix has " << nnz << " entries");
  for (UInt i = 0; i < nrows; ++i)
    if (rowPtr[i] > rowPtr[i + 1])
      RaiseError("CRS_Matrix: row pointers decrease at row " << i);
  for (UInt k = 0; k < nnz; ++k)
    if (colInd[k] >= ncols)
      RaiseError("CRS_Matrix: column index " << colInd[k] << " is not below " << ncols);
}

} // namespace

// ---------------------------------------------------------------------------
// construction
// ---------------------------------------------------------------------------

template <class T>
CRS_Matrix<T>::CRS_Matrix(UInt nrows, UInt ncols, UInt nnz)
    : Base(nrows, ncols, nnz), data_(new T[nnz]()) {}

// The values are copied in either case. A pooled pattern is shared by registering the copy as
// another user; an own pattern is duplicated, because each matrix deletes its own arrays.
template <class T>
CRS_Matrix<T>::CRS_Matrix(const CRS_Matrix& other)
    : Base(other), data_(new T[other.nnz_]), subFormat_(other.subFormat_) {
  std::copy(other.data_, other.data_ + nnz_, data_);
  if (other.patternPool_ != nullptr) {
    SetSparsityPattern(other.patternPool_, other.patternId_);
    // SetSparsityPattern may have set LEX after inspecting the columns; the copy has to carry the
    // source's sub-format instead.
    subFormat_ = other.subFormat_;
  } else if (other.rowPtr_ != nullptr) {
    rowPtr_ = CopyOf(other.rowPtr_, std::size_t(nrows_) + 1);
    colInd_ = CopyOf(other.colInd_, nnz_);
    diagPtr_ = CopyOf(other.diagPtr_, nrows_);
  }
}

// Expands symmetric storage to full rows in two passes: the first counts the mirrored entries per
// row, the second places them. Example with n = 3 and stored entries (0,0), (0,2), (1,1), (2,2):
// extra is {0, 0, 1}, the total is 5, rowPtr_ becomes 0, 2, 3, 5 and diagPtr_ 0, 2, 4. Entry (0,2)
// is mirrored to position 3 as (2,0).
template <class T>
CRS_Matrix<T>::CRS_Matrix(const SCRS_Matrix<T>& sym) : Base(sym.GetNumRows(), sym.GetNumCols(), 0) {
  if (nrows_ != ncols_)
    RaiseError("SCRS matrix is not a square matrix!");
  const UInt n = nrows_;
  const UInt* sRow = sym.GetRowPointer();
  const UInt* sCol = sym.GetColPointer();
  const T* sVal = sym.GetDataPointer();
  const UInt stored = sym.GetNumStoredEntries();
  // Row i of the result: its entries below the diagonal (mirrored from the
  // stored column i), then the stored row i.
  std::vector<UInt> extra(n, 0);
  for (UInt i = 0; i < n; ++i)
    for (UInt k = sRow[i]; k < sRow[i + 1]; ++k)
      if (sCol[k] != i)
        ++extra[sCol[k]];
  // Summed in 64 bits, since mirroring can nearly double the count and a UInt sum could wrap
  // before CheckedCount sees it.
  std::uint64_t total = stored;
  for (UInt i = 0; i < n; ++i)
    total += extra[i];
  nnz_ = CheckedCount(total, "CRS_Matrix from SCRS_Matrix: number of entries");
  rowPtr_ = new UInt[std::size_t(n) + 1];
  diagPtr_ = new UInt[n];
  colInd_ = new UInt[nnz_];
  data_ = new T[nnz_];
  rowPtr_[0] = 0;
  std::vector<UInt> fill(n);
  // fill[i] starts at the front of row i, and the stored part begins extra[i] places later.
  // diagPtr_ points at the first stored entry, which relies on each stored row beginning with its
  // diagonal.
  for (UInt i = 0; i < n; ++i) {
    fill[i] = rowPtr_[i];
    diagPtr_[i] = rowPtr_[i] + extra[i];
    rowPtr_[i + 1] = diagPtr_[i] + (sRow[i + 1] - sRow[i]);
    std::memcpy(colInd_ + diagPtr_[i], sCol + sRow[i], sizeof(UInt) * (sRow[i + 1] - sRow[i]));
    std::copy(sVal + sRow[i], sVal + sRow[i + 1], data_ + diagPtr_[i]);
  }
  // Rows are visited in ascending i, so the mirrored columns of each target row also arrive
  // ascending. The diagonal is skipped because it was already copied with the stored part.
  for (UInt i = 0; i < n; ++i)
    for (UInt k = sRow[i]; k < sRow[i + 1]; ++k) {
      const UInt j = sCol[k];
      if (j == i)
        continue;
      colInd_[fill[j]] = i;
      data_[fill[j]] = sVal[k];
      ++fill[j];
    }
  // The column order of the stored rows was copied without a check, so lookups must scan until
  // ConvertToSubFormat sorts the rows.
  subFormat_ = UNSORTED;
}

template <class T>
CRS_Matrix<T>::CRS_Matrix(UInt n, UInt nnz, const UInt* rowPtr, const UInt* colInd,
                          const Double* values)
  requires IsDoubleV<T>
    : CRS_Matrix(n, n, nnz, rowPtr, colInd, values) {}

// Copies all three input arrays, so the caller keeps its own. The checks come before the copies
// and before FindDiagonals, which uses the row pointers as loop bounds.
template <class T>
CRS_Matrix<T>::CRS_Matrix(UInt nrows, UInt ncols, UInt nnz, const UInt* rowPtr,
                          const UInt* colInd, const Double* values)
  requires IsDoubleV<T>
    : Base(nrows, ncols, nnz), data_(new T[nnz]) {
  CheckRowArrays(nrows, ncols, nnz, rowPtr, colInd);
  rowPtr_ = CopyOf(rowPtr, std::size_t(nrows) + 1);
  colInd_ = CopyOf(colInd, nnz);
  diagPtr_ = new UInt[nrows]();
  std::copy(values, values + nnz, data_);
  FindDiagonals();
}

// Takes the arrays over without copying; the entry count is read from rowPtr[nrows]. The
// destructor frees them with delete[], so they must come from new[]. Null colInd and values are
// accepted when there are no entries.
template <class T>
CRS_Matrix<T>::CRS_Matrix(UInt nrows, UInt ncols, std::unique_ptr<UInt[]> rowPtr,
                          std::unique_ptr<UInt[]> colInd, std::unique_ptr<Double[]> values)
  requires IsDoubleV<T>
    : Base(nrows, ncols, rowPtr ? rowPtr[nrows] : 0) {
  if (!rowPtr || (nnz_ > 0 && (!colInd || !values)))
    RaiseError("CRS_Matrix: " << nrows << " x " << ncols << " arrays to take over are missing");
  CheckRowArrays(nrows, ncols, nnz_, rowPtr.get(), colInd.get());
  // The diagonal positions first: a failed allocation leaves the arrays to
  // their unique_ptrs.
  diagPtr_ = new UInt[nrows]();
  // From here the matrix owns the arrays. Empty arrays stand in for null ones, so the members are
  // non-null even with zero entries.
  rowPtr_ = rowPtr.release();
  colInd_ = colInd ? colInd.release() : new UInt[0];
  data_ = values ? values.release() : new T[0];
  FindDiagonals();
}

template <class T>
CRS_Matrix<T>::~CRS_Matrix() {
  delete[] data_;
  if (patternPool_ != nullptr) {
    // An exception leaving a destructor would end the program, so a failed deregistration is only
    // reported.
    try {
      patternPool_->DeRegisterUser(patternId_);
    } catch (const Exception& e) {
      std::cerr << e.what() << std::endl;
    }
    patternId_ = 0;
  } else {
    FreeOwnPattern();
  }
  patternPool_ = nullptr;
}

// Allocates just the arrays that are still null, so an own pattern of the same size is reused and
// overwritten. New arrays are zeroed, which for diagPtr_ is also the mark of a row without a
// diagonal.
template <class T>
void CRS_Matrix<T>::AllocatePattern() {
  if (rowPtr_ == nullptr)
    rowPtr_ = new UInt[std::size_t(nrows_) + 1]();
  if (colInd_ == nullptr)
    colInd_ = new UInt[nnz_]();
  if (diagPtr_ == nullptr)
    diagPtr_ = new UInt[nrows_]();
}

// Only for arrays the matrix owns: pooled ones may still serve other matrices. The pointers are
// reset so that a later AllocatePattern allocates afresh.
template <class T>
void CRS_Matrix<T>::FreeOwnPattern() {
  delete[] rowPtr_;
  delete[] colInd_;
  delete[] diagPtr_;
  rowPtr_ = colInd_ = diagPtr_ = nullptr;
}

// Turns a borrowed pattern into a private copy. The copies are made while the matrix is still
// registered, so they do not depend on the pool keeping the pattern after this user leaves.
template <class T>
void CRS_Matrix<T>::DetachFromPool() {
  UInt* rowPtr = CopyOf(rowPtr_, std::size_t(nrows_) + 1);
  UInt* colInd = CopyOf(colInd_, nnz_);
  UInt* diagPtr = CopyOf(diagPtr_, nrows_);
  patternPool_->DeRegisterUser(patternId_);
  patternPool_ = nullptr;
  patternId_ = 0;
  rowPtr_ = rowPtr;
  colInd_ = colInd;
  diagPtr_ = diagPtr;
}

// ---------------------------------------------------------------------------
// sizes and memory
// ---------------------------------------------------------------------------

template <class T>
Double CRS_Matrix<T>::GetMemoryUsage() const {
  Double bytes = Double(nnz_) * sizeof(T);
  // A pooled pattern is not counted here. An own one has nrows + 1 row pointers, nrows diagonal
  // positions and nnz columns: 3 rows with 5 entries give 2 * 3 + 5 + 1 = 12 indices.
  if (patternPool_ == nullptr)
    bytes += (2.0 * nrows_ + nnz_ + 1.0) * sizeof(UInt);
  return bytes;
}

template <class T>
void CRS_Matrix<T>::Init() {
  std::fill(data_, data_ + nnz_, T());
}

template <class T>
UInt CRS_Matrix<T>::GetMaxRowSize() const {
  return rowPtr_ != nullptr ? MaxRowLength(rowPtr_, nrows_) : 0;
}

// ---------------------------------------------------------------------------
// pattern set-up
// ---------------------------------------------------------------------------

template <class T>
void CRS_Matrix<T>::SetSparsityPattern(const BaseGraph& graph) {
  if (HasPattern())
    RaiseError("There seems to already be a sparsity pattern!");
  if (!graph.IsFinalised() || graph.GetNumRows() != nrows_ || graph.GetNumCols() != ncols_ ||
      graph.GetNnz() != nnz_)
    RaiseError("CRS_Matrix<T>::SetSparsityPattern: the " << graph.GetNumRows() << " x "
               << graph.GetNumCols() << " graph with " << graph.GetNnz() << " entries"
               << (graph.IsFinalised() ? "" : " (not finalised)") << " does not fit the "
               << nrows_ << " x " << ncols_ << " matrix with " << nnz_ << " entries");
  AllocatePattern();
  const UInt* gRow = graph.GetRowPointer();
  const UInt* gCol = graph.GetColPointer();
  rowPtr_[0] = 0;
  // Row pointers are rebuilt from the row lengths, so the graph's own offsets need not start at 0.
  // A row without a diagonal keeps diagPtr_ 0, which HasDiagonal later tells from a real position.
  for (UInt i = 0; i < nrows_; ++i) {
    rowPtr_[i + 1] = rowPtr_[i] + (gRow[i + 1] - gRow[i]);
    diagPtr_[i] = 0;
    for (UInt k = gRow[i]; k < gRow[i + 1]; ++k) {
      const UInt pos = rowPtr_[i] + (k - gRow[i]);
      colInd_[pos] = gCol[k];
      if (gCol[k] == i)
        diagPtr_[i] = pos;
    }
  }
  // The columns were copied in the graph's order without comparing them, so this holds only if the
  // graph's rows ascend strictly. FindEntry and LocateInSortedRow depend on it.
  subFormat_ = LEX;
}

// Copies the pattern of a real matrix, also into a complex one, and replaces an own pattern in
// place. The values are not touched: they stay at their positions and now belong to whatever
// entries the new pattern puts there.
template <class T>
void CRS_Matrix<T>::SetSparsityPattern(const StdMatrix& other) {
  if (patternPool_ != nullptr)
    RaiseError("Setting of sparsity pattern not allowed if a pattern pool is present.");
  if (other.GetEntryType() != DOUBLE)
    RaiseError("CRS_Matrix<T>::SetSparsityPattern not yet implemented for complex matrices.");
  // A real matrix of another storage type ends here with std::bad_cast, as the cast is to a
  // reference.
  const CRS_Matrix<Double>& src = dynamic_cast<const CRS_Matrix<Double>&>(other);
  if (src.rowPtr_ == nullptr || src.nrows_ != nrows_ || src.ncols_ != ncols_ || src.nnz_ != nnz_)
    RaiseError("CRS_Matrix<T>::SetSparsityPattern: the " << src.nrows_ << " x " << src.ncols_
               << " matrix with " << src.nnz_ << " entries"
               << (src.rowPtr_ == nullptr ? " (without pattern)" : "") << " does not fit the "
               << nrows_ << " x " << ncols_ << " matrix with " << nnz_ << " entries");
  AllocatePattern();
  std::memcpy(colInd_, src.colInd_, sizeof(UInt) * nnz_);
  std::memcpy(rowPtr_, src.rowPtr_, sizeof(UInt) * (std::size_t(nrows_) + 1));
  std::memcpy(diagPtr_, src.diagPtr_, sizeof(UInt) * nrows_);
  subFormat_ = src.subFormat_;
}

// Borrows the arrays of a pooled pattern. Registration comes first, because it yields the pattern
// to test; a misfit is therefore deregistered before the error is raised, so the pool's user count
// stays balanced.
template <class T>
void CRS_Matrix<T>::SetSparsityPattern(PatternPool* pool, UInt patternId) {
  if (pool == nullptr)
    RaiseError("CRS_Matrix<T>::SetSparsityPattern: patternPool = NULL! This cannot work ;-)");
  if (HasPattern())
    RaiseError("There seems to already be a sparsity pattern!");
  BaseSparsityPattern* pattern = pool->RegisterUser(patternId);
  const CRS_Pattern* crs = dynamic_cast<const CRS_Pattern*>(pattern);
  if (crs == nullptr || crs->GetArrays().numRows != nrows_ || crs->GetArrays().numEntries != nnz_) {
    pool->DeRegisterUser(patternId);
    if (crs == nullptr)
      RaiseError("Invalid cast attempt!");
    RaiseError("CRS_Matrix<T>::SetSparsityPattern: pattern " << patternId << " of "
               << crs->GetArrays().numRows << " rows and " << crs->GetArrays().numEntries
               << " entries does not fit the matrix of " << nrows_ << " rows and " << nnz_
               << " entries");
  }
  patternPool_ = pool;
  patternId_ = patternId;
  const PatternArrays& a = crs->GetArrays();
  colInd_ = a.colInd;
  rowPtr_ = a.rowPtr;
  diagPtr_ = a.diagPtr;
  // LEX is claimed only if every row ascends strictly. The first pair out of order, or a duplicate
  // column, ends the method with the sub-format unchanged. Rows with fewer than two entries pass
  // without a comparison.
  for (UInt i = 0; i < nrows_; ++i)
    for (UInt k = rowPtr_[i] + 1; k < rowPtr_[i + 1]; ++k)
      if (colInd_[k - 1] >= colInd_[k])
        return;
  subFormat_ = LEX;
}

// Gives the matrix's own index arrays to the pool without copying. The pointers stay valid for
// this matrix, but from then on it is a registered user like any other, and the destructor
// deregisters it instead of freeing the arrays.
template <class T>
UInt CRS_Matrix<T>::TransferPatternToPool(PatternPool* pool) {
  if (pool == nullptr)
    RaiseError("CRS_Matrix<T>::TransferPatternToPool: patternPool = NULL! This cannot work ;-)");
  if (patternPool_ != nullptr)
    RaiseError("CRS_Matrix<T>::TransferPatternToPool: Do not own pattern, so I refuse to transfer it!");
  if (rowPtr_ == nullptr)
    RaiseError("CRS_Matrix<T>::TransferPatternToPool: the matrix has no pattern to transfer");
  PatternArrays arrays{colInd_, rowPtr_, diagPtr_, nrows_, nnz_};
  CRS_Pattern* pattern = new CRS_Pattern(arrays);
  UInt id = 0;
  try {
    id = pool->InsertPattern(pattern);
  } catch (...) {
    pattern->Release(); // the matrix keeps its arrays
    delete pattern;
    throw;
  }
  patternPool_ = pool;
  patternId_ = id;
  pool->RegisterUser(id);
  return id;
}

// ---------------------------------------------------------------------------
// sub-formats
// ---------------------------------------------------------------------------

template <class T>
void CRS_Matrix<T>::SwapEntries(UInt a, UInt b) {
  std::swap(colInd_[a], colInd_[b]);
  std::swap(data_[a], data_[b]);
}

template <class T>
void CRS_Matrix<T>::SortRange(UInt lo, UInt hi) {
  // Quicksort with the last entry as pivot; the right part continues the loop.
  while (hi - lo > 1) {
    const UInt pivot = colInd_[hi - 1];
    UInt store = lo;
    // Columns below the pivot gather in front of store. Example: 5, 2, 9, 4 has pivot 4 and
    // becomes 2, 5, 9, 4; the pivot then swaps into position 1, giving 2, 4, 9, 5, and the loop
    // goes on with 9, 5. Since store is at most hi - 1, lo never passes hi and hi - lo cannot
    // wrap.
    for (UInt k = lo; k < hi - 1; ++k)
      if (colInd_[k] < pivot)
        SwapEntries(k, store++);
    SwapEntries(store, hi - 1);
    SortRange(lo, store);
    lo = store + 1;
  }
}

// Depends on subFormat_: with LEX_DIAG_FIRST only the first entry of a row is looked at, otherwise
// the whole row. If a column occurs twice, the last position wins.
template <class T>
void CRS_Matrix<T>::FindDiagonals() {
  for (UInt i = 0; i < nrows_; ++i) {
    diagPtr_[i] = 0;
    if (subFormat_ == LEX_DIAG_FIRST) {
      if (rowPtr_[i] < rowPtr_[i + 1] && colInd_[rowPtr_[i]] == i)
        diagPtr_[i] = rowPtr_[i];
      continue;
    }
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
      if (colInd_[k] == i)
        diagPtr_[i] = k;
  }
}

// Reorders columns and values row by row. Rows already in LEX or LEX_DIAG_FIRST order need only
// their diagonal moved, by neighbour swaps that preserve the order of the other entries; UNSORTED
// rows go through SortRange.
template <class T>
void CRS_Matrix<T>::ConvertToSubFormat(CRS_SubFormat target) {
  if (target == subFormat_)
    return;
  if (target == UNSORTED)
    RaiseError(" Cannot convert CRS_Matrix to UNSORTED sub-format!");
  if (target != LEX && target != LEX_DIAG_FIRST)
    RaiseError("Congratulations! You have found a missing case implementation!");
  if (patternPool_ != nullptr)
    DetachFromPool(); // the other users keep the pooled order
  const CRS_SubFormat from = subFormat_;
  for (UInt i = 0; i < nrows_; ++i) {
    const UInt lo = rowPtr_[i], hi = rowPtr_[i + 1];
    if (target == LEX && from == LEX_DIAG_FIRST) {
      if (lo == hi || diagPtr_[i] != lo || colInd_[lo] != i)
        continue;
      // The leading diagonal moves right past the smaller columns. Row 3 with columns 3, 0, 1, 5
      // becomes 0, 3, 1, 5 and then 0, 1, 3, 5, so diagPtr_ ends at lo + 2.
      UInt k = lo;
      while (k + 1 < hi && colInd_[k + 1] < i) {
        SwapEntries(k, k + 1);
        ++k;
      }
      diagPtr_[i] = k;
    } else if (target == LEX) {
      SortRange(lo, hi);
    } else if (from == LEX) {
      if (!HasDiagonal(i))
        continue;
      // The reverse walk: 0, 1, 3, 5 in row 3 becomes 3, 0, 1, 5. Swapping lo with the diagonal
      // directly would break the ascending order behind it.
      for (UInt k = diagPtr_[i]; k > lo; --k)
        SwapEntries(k, k - 1);
      diagPtr_[i] = lo;
    } else {
      UInt k = lo;
      while (k < hi && colInd_[k] != i)
        ++k;
      if (k == hi)
        continue;
      SwapEntries(lo, k);
      SortRange(lo + 1, hi);
    }
  }
  // Must be set before FindDiagonals, which reads it. The other conversions have already updated
  // diagPtr_ row by row.
  subFormat_ = target;
  if (from == UNSORTED)
    FindDiagonals();
}

// ---------------------------------------------------------------------------
// entry access
// ---------------------------------------------------------------------------

template <class T>
UInt CRS_Matrix<T>::FindEntry(UInt row, UInt col) const {
  if (row >= nrows_)
    return NOT_FOUND;
  UInt lo = rowPtr_[row], hi = rowPtr_[row + 1];
  if (subFormat_ == UNSORTED) {
    for (UInt k = lo; k < hi; ++k)
      if (colInd_[k] == col)
        return k;
    return NOT_FOUND;
  }
  if (subFormat_ == LEX_DIAG_FIRST) {
    if (col == row)
      return (lo < hi && colInd_[lo] == row) ? lo : NOT_FOUND;
    ++lo;
  }
  while (lo < hi) {
    // Written this way because lo + hi could wrap in UInt. Example: columns 1, 4, 7, 9 at
    // positions 10 to 13, searching 9: mid is 12, then lo becomes 13 and the next mid hits.
    const UInt mid = lo + (hi - lo) / 2;
    if (colInd_[mid] > col)
      hi = mid;
    else if (colInd_[mid] < col)
      lo = mid + 1;
    else
      return mid;
  }
  return NOT_FOUND;
}

template <class T>
UInt CRS_Matrix<T>::FindOrFail(UInt row, UInt col, const char* op) const {
  const UInt pos = FindEntry(row, col);
  if (pos != NOT_FOUND)
    return pos;
  // The whole matrix is listed on the error stream before the error is raised, which can be long
  // output for a large matrix.
  std::cerr << Print(' ', '\n');
  RaiseError(op << ": Index pair = (" << row << " , " << col << ") not found\n");
}

// The quiet counterpart of FindOrFail: a missing entry returns false, prints nothing and leaves
// value unchanged.
template <class T>
bool CRS_Matrix<T>::TryGetMatrixEntry(UInt row, UInt col, T& value) const {
  const UInt pos = FindEntry(row, col);
  if (pos == NOT_FOUND)
    return false;
  value = data_[pos];
  return true;
}

// Each entry operation exists for both entry types; the one of the other
// type keeps the refusing default of StdMatrix.

template <class T>
template <class V>
void CRS_Matrix<T>::SetTyped(UInt row, UInt col, const V& value, bool setCounterPart) {
  if constexpr (std::is_same_v<V, T>) {
    data_[FindOrFail(row, col, "SetMatrixEntry")] = value;
    // Both entries receive the same value, without conjugation for complex ones. The first is
    // already written if the mirrored entry proves missing and raises.
    if (setCounterPart && row != col)
      data_[FindOrFail(col, row, "SetMatrixEntry")] = value;
  } else {
    StdMatrix::SetMatrixEntry(row, col, value, setCounterPart);
  }
}

template <class T>
template <class V>
void CRS_Matrix<T>::GetTyped(UInt row, UInt col, V& value) const {
  if constexpr (std::is_same_v<V, T>)
    value = data_[FindOrFail(row, col, "GetMatrixEntry")];
  else
    StdMatrix::GetMatrixEntry(row, col, value);
}

template <class T>
template <class V>
void CRS_Matrix<T>::AddTyped(UInt row, UInt col, const V& value) {
  // Atomic on every call, so threads may add to the same entry. The lookup itself takes no lock,
  // so the pattern must not be changed meanwhile.
  if constexpr (std::is_same_v<V, T>)
    AtomicAdd(data_[FindOrFail(row, col, "AddToMatrixEntry")], value);
  else
    StdMatrix::AddToMatrixEntry(row, col, value);
}

template <class T>
template <class V>
void CRS_Matrix<T>::AddBlockTyped(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                                  const V* values, bool transposed) {
  if constexpr (std::is_same_v<V, T>) {
    // Only LEX rows can use the single forward walk, with minCol 0 so that no column is skipped.
    // Other sub-formats, and rows outside the matrix, search entry by entry. This needs NOT_FOUND
    // to equal BLOCK_ENTRY_MISSING, since ScatterBlock would take another value for a position in
    // data_.
    auto locate = [this](UInt row, const UInt* targetCols, const UInt* order, UInt n, UInt* pos) {
      if (row < nrows_ && subFormat_ == LEX) {
        LocateInSortedRow(colInd_, rowPtr_[row], rowPtr_[row + 1], targetCols, order, n, 0, pos);
        return;
      }
      for (UInt q = 0; q < n; ++q)
        pos[q] = FindEntry(row, targetCols[q]);
    };
    // Called for an entry known to be missing, so FindOrFail repeats the search just to print the
    // matrix and raise its usual message.
    auto fail = [this](UInt row, UInt col) { FindOrFail(row, col, "AddToMatrixEntry"); };
    ScatterBlock(data_, numRows, rows, numCols, cols, values, transposed, locate, fail);
  } else {
    StdMatrix::AddToMatrixBlock(numRows, rows, numCols, cols, values, transposed);
  }
}

template <class T>
template <class V>
void CRS_Matrix<T>::SetDiagTyped(UInt row, const V& value) {
  if constexpr (std::is_same_v<V, T>) {
    // Without this test a row lacking a diagonal would overwrite position 0, which belongs to some
    // other entry.
    if (!HasDiagonal(row))
      RaiseError("CRS_Matrix::SetDiagEntry: row " << row << " holds no diagonal entry");
    data_[diagPtr_[row]] = value;
  } else {
    StdMatrix::SetDiagEntry(row, value);
  }
}

template <class T>
template <class V>
void CRS_Matrix<T>::GetDiagTyped(UInt row, V& value) const {
  if constexpr (std::is_same_v<V, T>)
    value = GetDiagValue(row);
  else
    StdMatrix::GetDiagEntry(row, value);
}

template <class T>
void CRS_Matrix<T>::SetMatrixEntry(UInt row, UInt col, const Complex& value, bool setCounterPart) {
  SetTyped(row, col, value, setCounterPart);
}
template <class T>
void CRS_Matrix<T>::SetMatrixEntry(UInt row, UInt col, const Double& value, bool setCounterPart) {
  SetTyped(row, col, value, setCounterPart);
}
template <class T>
void CRS_Matrix<T>::GetMatrixEntry(UInt row, UInt col, Complex& value) const { GetTyped(row, col, value); }
template <class T>
void CRS_Matrix<T>::GetMatrixEntry(UInt row, UInt col, Double& value) const { GetTyped(row, col, value); }
template <class T>
void CRS_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const Complex& value) { AddTyped(row, col, value); }
template <class T>
void CRS_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const Double& value) { AddTyped(row, col, value); }
template <class T>
void CRS_Matrix<T>::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols,
                                     const UInt* cols, const Complex* values, bool transposed) {
  AddBlockTyped(numRows, rows, numCols, cols, values, transposed);
}
template <class T>
void CRS_Matrix<T>::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols,
                                     const UInt* cols, const Double* values, bool transposed) {
  AddBlockTyped(numRows, rows, numCols, cols, values, transposed);
}
template <class T>
void CRS_Matrix<T>::SetDiagEntry(UInt row, const Complex& value) { SetDiagTyped(row, value); }
template <class T>
void CRS_Matrix<T>::SetDiagEntry(UInt row, const Double& value) { SetDiagTyped(row, value); }
template <class T>
void CRS_Matrix<T>::GetDiagEntry(UInt row, Complex& value) const { GetDiagTyped(row, value); }
template <class T>
void CRS_Matrix<T>::GetDiagEntry(UInt row, Double& value) const { GetDiagTyped(row, value); }

// diagPtr_ is 0 both for a diagonal at position 0 and for none, so the position is verified. If
// row 2 starts at 4 and has no diagonal, 0 lies before the row; for row 0 the column comparison
// decides. The row itself must be below nrows_.
template <class T>
bool CRS_Matrix<T>::HasDiagonal(UInt row) const {
  const UInt d = diagPtr_[row];
  return d >= rowPtr_[row] && d < rowPtr_[row + 1] && colInd_[d] == row;
}

// A diagonal that is not stored reads as zero, whereas SetDiagTyped raises for it.
template <class T>
T CRS_Matrix<T>::GetDiagValue(UInt row) const {
  return HasDiagonal(row) ? data_[diagPtr_[row]] : T();
}

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

template <class T>
std::string CRS_Matrix<T>::Print(char colSep, char rowSep) const {
  std::ostringstream out;
  // A matrix without a pattern prints just the closing newline. Indices are zero-based and appear
  // in storage order.
  if (rowPtr_ != nullptr)
    for (UInt i = 0; i < nrows_; ++i)
      for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
        out << i << colSep << colInd_[k] << colSep << FormatPrintValue(data_[k]) << rowSep;
  out << '\n';
  return out.str();
}

template <class T>
std::string CRS_Matrix<T>::Dump() const {
  // The index arrays are shown with length 0 while there is no pattern; the values exist from
  // construction and are always listed.
  const bool has = rowPtr_ != nullptr;
  return " row=" + ArrayToString(rowPtr_, has ? nrows_ + 1 : 0) + "\n col=" +
         ArrayToString(colInd_, has ? nnz_ : 0) + "\n val=" + ArrayToString(data_, nnz_);
}

template <class T>
void CRS_Matrix<T>::ExportMatrixMarket(const std::string& fileName, const std::string& comment) const {
  MatrixMarketWriter out(fileName, IsComplexV<T>, false, comment, nrows_, ncols_, nnz_);
  if (rowPtr_ != nullptr)
    for (UInt i = 0; i < nrows_; ++i)
      for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
        out.Entry(i, colInd_[k], data_[k]);
  out.Close();
}

// The member templates are defined in this source file, so other sources can link only against
// these two entry types. The constructors requiring IsDoubleV are instantiated for Double alone.
template class CRS_Matrix<Double>;
template class CRS_Matrix<Complex>;

} // namespace Tessaron

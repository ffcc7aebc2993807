/*
 * Stores a sparse symmetric matrix as its upper triangle, diagonal included, in compressed rows:
 * row i occupies positions rowPtr_[i] to rowPtr_[i + 1] - 1 of colInd_ and data_. Columns ascend
 * within a row, so the diagonal comes first, and lookups, products and diagonal access build on
 * that. A pattern must be set before entries are touched; it comes from a graph, another matrix or
 * a pool, and patternPool_ tells whether the index arrays are shared or owned here. Typed helpers
 * serve the Double and Complex overloads: they act when the value type is T and otherwise pass the
 * call to StdMatrix.
 */
#include "MatVec/SCRS_Matrix.hh"

#include <cstring>
#include <iostream>
#include <sstream>

#include "MatVec/AtomicAdd.hh"
#include "MatVec/BlockScatter.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/MatrixMarketWriter.hh"
#include "MatVec/PatternPool.hh"
#include "MatVec/SparseCounts.hh"
#include "MatVec/SparseKernels.hh"
#include "Utils/TextHelpers.hh"
#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron {

namespace {

//! Stored entries of a symmetric matrix of nnz non-zeros in both triangles.
UInt StoredCount(UInt nrows, UInt nnz) {
  // The diagonal is always stored in full, so fewer non-zeros than rows cannot be right, and the
  // unsigned subtraction below would wrap around. Example: 3 rows with 7 non-zeros have 4 off the
  // diagonal, of which 2 are stored, giving 3 + 2 = 5 entries.
  if (nnz < nrows)
    RaiseError("SCRS_Matrix: " << nnz << " non-zeros cannot hold the diagonal of " << nrows
               << " rows");
  return nrows + (nnz - nrows) / 2;
}

// Entry count above which the column-restricted additions run in parallel; up to it they stay on
// one thread.
constexpr UInt PARALLEL_ENTRIES = 100000;

} // namespace

// ---------------------------------------------------------------------------
// construction
// ---------------------------------------------------------------------------

template <class T>
SCRS_Matrix<T>::SCRS_Matrix(UInt nrows, UInt ncols, UInt nnz)
    : Base(nrows, ncols, nnz), numEntries_(StoredCount(nrows, nnz)), data_(new T[numEntries_]()) {}

// Values are always copied. A pooled pattern is shared by registering as one more user of it,
// while an owned pattern is duplicated, because each matrix deletes its own arrays.
template <class T>
SCRS_Matrix<T>::SCRS_Matrix(const SCRS_Matrix& other)
    : Base(other), numEntries_(other.numEntries_), data_(new T[other.numEntries_]) {
  std::copy(other.data_, other.data_ + numEntries_, data_);
  if (other.patternPool_ != nullptr) {
    SetSparsityPattern(other.patternPool_, other.patternId_);
  } else if (other.rowPtr_ != nullptr) {
    rowPtr_ = new UInt[std::size_t(nrows_) + 1];
    colInd_ = new UInt[numEntries_];
    std::memcpy(rowPtr_, other.rowPtr_, sizeof(UInt) * (std::size_t(nrows_) + 1));
    std::memcpy(colInd_, other.colInd_, sizeof(UInt) * numEntries_);
  }
}

template <class T>
SCRS_Matrix<T>::~SCRS_Matrix() {
  delete[] data_;
  if (patternPool_ != nullptr) {
    // Pooled index arrays belong to the pool, so the matrix only signs off. The exception is
    // caught and printed because one leaving a destructor would end the program.
    try {
      patternPool_->DeRegisterUser(patternId_);
    } catch (const Exception& e) {
      std::cerr << e.what() << std::endl;
    }
  } else {
    delete[] rowPtr_;
    delete[] colInd_;
  }
}

template <class T>
Double SCRS_Matrix<T>::GetMemoryUsage() const {
  Double bytes = Double(nnz_) * sizeof(T);
  // Index arrays count only without a pool, as pooled ones are shared between matrices: one row
  // pointer per row plus one, and one column index per stored entry.
  if (patternPool_ == nullptr)
    bytes += 4.0 * (Double(nrows_) + numEntries_ + 1.0);
  return bytes;
}

// Zeroes the values and keeps the pattern, so the matrix can be assembled again with the same
// structure.
template <class T>
void SCRS_Matrix<T>::Init() {
  std::fill(data_, data_ + numEntries_, T());
}

template <class T>
UInt SCRS_Matrix<T>::GetMaxRowSize() const {
  return rowPtr_ != nullptr ? MaxRowLength(rowPtr_, nrows_) : 0;
}

// ---------------------------------------------------------------------------
// pattern set-up
// ---------------------------------------------------------------------------

template <class T>
void SCRS_Matrix<T>::SetSparsityPattern(const BaseGraph& graph) {
  rowBlocks_ = graph.GetRowBlockRanges();
  colBlocks_ = graph.GetColBlockRanges();
  if (HasPattern())
    RaiseError("There seems to already be a sparsity pattern!");
  if (!graph.IsFinalised() || graph.GetNumRows() != nrows_ || graph.GetNumCols() != ncols_)
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern: the " << graph.GetNumRows() << " x "
               << graph.GetNumCols() << " graph" << (graph.IsFinalised() ? "" : " (not finalised)")
               << " does not fit the " << nrows_ << " x " << ncols_ << " matrix");
  const UInt* gRow = graph.GetRowPointer();
  const UInt* gCol = graph.GetColPointer();
  // Count the upper triangle before writing, so that nothing lands past colInd_.
  std::uint64_t count = 0;
  bool diagonalsFirst = true;
  // Finds the first column at or right of the diagonal in each row and counts from there to the
  // row's end, which relies on ascending columns in the graph. If row 2 holds columns 0, 2 and 5,
  // column 0 is skipped, 2 is the diagonal and the row adds 2 to the count.
  for (UInt j = 0; j < nrows_; ++j) {
    UInt k = gRow[j];
    while (k < gRow[j + 1] && gCol[k] < j)
      ++k;
    diagonalsFirst = diagonalsFirst && k < gRow[j + 1] && gCol[k] == j;
    count += gRow[j + 1] - k;
  }
  if (count != numEntries_) {
    RaiseError("SCRS_Matrix: Mismatch in number of stored entries!\n"
               << " numEntries_ = " << numEntries_ << "\n rowPtr_[this->nrows_+1] = " << count
               << "\n");
  }
  // Diagonal access and products read the entry at rowPtr_[row] as the diagonal without checking
  // its column, so a row lacking it would silently yield a different entry.
  if (!diagonalsFirst)
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern: the graph lacks a diagonal entry");
  rowPtr_ = new UInt[std::size_t(nrows_) + 1];
  colInd_ = new UInt[numEntries_];
  rowPtr_[0] = 0;
  UInt pos = 0;
  for (UInt j = 0; j < nrows_; ++j) {
    for (UInt k = gRow[j]; k < gRow[j + 1]; ++k)
      if (gCol[k] >= j)
        colInd_[pos++] = gCol[k];
    // Closes row j and opens row j + 1 at the same position; rows with 2, 1 and 1 entries give the
    // row pointer 0, 2, 3, 4.
    rowPtr_[j + 1] = pos;
  }
}

// Replaces an owned pattern by a copy of the one in other and resets all values to zero. The two
// matrices may differ in entry type, since only index arrays are taken over, but must agree in
// rows, columns and stored entries. A pooled pattern is refused because its arrays are not this
// matrix's to delete.
template <class T>
void SCRS_Matrix<T>::SetSparsityPattern(const StdMatrix& other) {
  if (patternPool_ != nullptr)
    RaiseError("Setting of sparsity pattern not allowed if a pattern pool is present.");
  const UInt* srcRow = nullptr;
  const UInt* srcCol = nullptr;
  UInt srcRows = 0, srcCols = 0, srcEntries = 0;
  // A generic lambda, because the Double and Complex matrices are unrelated types whose fields can
  // only be read after the matching cast.
  auto take = [&](const auto& src) {
    srcRow = src.rowPtr_;
    srcCol = src.colInd_;
    srcRows = src.nrows_;
    srcCols = src.ncols_;
    srcEntries = src.numEntries_;
  };
  if (other.GetEntryType() == DOUBLE)
    take(dynamic_cast<const SCRS_Matrix<Double>&>(other));
  else if (other.GetEntryType() == COMPLEX)
    take(dynamic_cast<const SCRS_Matrix<Complex>&>(other));
  else
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern not yet implemented for complex matrices.");
  if (srcRow == nullptr || srcRows != nrows_ || srcCols != ncols_ || srcEntries != numEntries_)
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern: the " << srcRows << " x " << srcCols
               << " matrix storing " << srcEntries << " entries"
               << (srcRow == nullptr ? " (without pattern)" : "") << " does not fit the "
               << nrows_ << " x " << ncols_ << " matrix storing " << numEntries_);
  delete[] colInd_;
  delete[] rowPtr_;
  delete[] data_;
  // Nulled before allocating again: if one of the allocations below throws, the destructor meets
  // null instead of pointers already freed.
  colInd_ = nullptr;
  rowPtr_ = nullptr;
  data_ = nullptr;
  colInd_ = new UInt[numEntries_];
  rowPtr_ = new UInt[std::size_t(nrows_) + 1];
  data_ = new T[numEntries_]();
  std::memcpy(colInd_, srcCol, sizeof(UInt) * numEntries_);
  std::memcpy(rowPtr_, srcRow, sizeof(UInt) * (std::size_t(nrows_) + 1));
}

// Uses a pattern kept in the pool without copying it. Registering comes first because it is what
// hands out the pattern, so the fit can be tested only afterwards.
template <class T>
void SCRS_Matrix<T>::SetSparsityPattern(PatternPool* pool, UInt patternId) {
  if (pool == nullptr)
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern: patternPool = NULL! " << "This cannot work ;-)");
  if (HasPattern())
    RaiseError("There seems to already be a sparsity pattern!");
  BaseSparsityPattern* pattern = pool->RegisterUser(patternId);
  const SCRS_Pattern* scrs = dynamic_cast<const SCRS_Pattern*>(pattern);
  if (scrs == nullptr || scrs->GetArrays().numRows != nrows_ ||
      scrs->GetArrays().numEntries != numEntries_) {
    // Leave the pool again: a matrix with a pool but no arrays cannot be used.
    pool->DeRegisterUser(patternId);
    if (scrs == nullptr)
      RaiseError("Invalid cast attempt!");
    RaiseError("SCRS_Matrix<T>::SetSparsityPattern: pattern " << patternId << " of "
               << scrs->GetArrays().numRows << " rows storing " << scrs->GetArrays().numEntries
               << " entries does not fit the matrix of " << nrows_ << " rows storing "
               << numEntries_);
  }
  // With patternPool_ set, the destructor signs off from the pool instead of deleting the arrays
  // assigned below.
  patternPool_ = pool;
  patternId_ = patternId;
  colInd_ = scrs->GetArrays().colInd;
  rowPtr_ = scrs->GetArrays().rowPtr;
}

// Hands the owned index arrays to the pool and stays on as their first user here. rowPtr_ and
// colInd_ keep pointing to the same arrays, so entry access goes on unchanged. Returns the id
// under which other matrices can share the pattern.
template <class T>
UInt SCRS_Matrix<T>::TransferPatternToPool(PatternPool* pool) {
  if (pool == nullptr)
    RaiseError("SCRS_Matrix<T>::TransferPatternToPool: " << "patternPool = NULL! This cannot work ;-)");
  if (patternPool_ != nullptr)
    RaiseError("SCRS_Matrix<T>::TransferPatternToPool: "
               << "Do not own pattern, so I refuse to transfer it!");
  if (rowPtr_ == nullptr)
    RaiseError("SCRS_Matrix<T>::TransferPatternToPool: the matrix has no pattern to transfer");
  SCRS_Pattern* pattern = new SCRS_Pattern(PatternArrays{colInd_, rowPtr_, nullptr, nrows_, numEntries_});
  UInt id = 0;
  try {
    id = pool->InsertPattern(pattern);
  } catch (...) {
    pattern->Release(); // the matrix keeps its arrays
    delete pattern;
    throw;
  }
  // Past this point the pool owns the arrays. Recording it switches the destructor from deleting
  // to signing off, and the registration below is the counterpart of that sign-off.
  patternId_ = id;
  patternPool_ = pool;
  pool->RegisterUser(id);
  return id;
}

// ---------------------------------------------------------------------------
// entry access
// ---------------------------------------------------------------------------

template <class T>
UInt SCRS_Matrix<T>::FindOrFail(UInt row, UInt col, UInt reportRow, UInt reportCol) const {
  if (row < nrows_) {
    UInt lo = rowPtr_[row], hi = rowPtr_[row + 1];
    while (lo < hi) {
      // Written as an offset from lo because lo + hi could overflow UInt on large matrices.
      const UInt mid = lo + (hi - lo) / 2;
      if (colInd_[mid] > col)
        hi = mid;
      else if (colInd_[mid] < col)
        lo = mid + 1;
      else
        return mid;
    }
  }
  std::cerr << " Index pair = (" << reportRow << " , " << reportCol << ")" << std::endl;
  RaiseError("Index pair not found!");
}

// Each entry operation exists for both entry types; the one of the other
// type keeps the refusing default of StdMatrix.

template <class T>
template <class V>
void SCRS_Matrix<T>::SetTyped(UInt row, UInt col, const V& value, bool setCounterPart) {
  if constexpr (std::is_same_v<V, T>) {
    // One stored value stands for both (row, col) and (col, row), so writing it changes both; the
    // caller must agree to that by passing setCounterPart.
    if (row != col && !setCounterPart)
      RaiseError("SCRS_Matrix: Can not set entry at position (" << row << ", " << col
                 << ") without its counterPart!");
    // Smaller index first maps either triangle to the stored one: a request for (4, 1) lands on
    // (1, 4).
    data_[FindOrFail(std::min(row, col), std::max(row, col), row, col)] = value;
  } else {
    StdMatrix::SetMatrixEntry(row, col, value, setCounterPart);
  }
}

template <class T>
template <class V>
void SCRS_Matrix<T>::GetTyped(UInt row, UInt col, V& value) const {
  if constexpr (std::is_same_v<V, T>)
    value = data_[FindOrFail(std::min(row, col), std::max(row, col), row, col)];
  else
    StdMatrix::GetMatrixEntry(row, col, value);
}

// Expects contributions for both triangles, as a full element matrix supplies them. Those with col
// < row are dropped without an error; adding them too would count each off-diagonal value twice. A
// caller passing only lower entries changes nothing.
template <class T>
template <class V>
void SCRS_Matrix<T>::AddTyped(UInt row, UInt col, const V& value) {
  if constexpr (std::is_same_v<V, T>) {
    if (col >= row) // the lower triangle is the mirror of the stored one
      AtomicAdd(data_[FindOrFail(row, col, row, col)], value);
  } else {
    StdMatrix::AddToMatrixEntry(row, col, value);
  }
}

template <class T>
template <class V>
void SCRS_Matrix<T>::AddBlockTyped(UInt numRows, const UInt* rows, UInt numCols,
                                   const UInt* cols, const V* values, bool transposed) {
  if constexpr (std::is_same_v<V, T>) {
    // Columns below the row are the mirrored lower triangle: skipped.
    auto locate = [this](UInt row, const UInt* targetCols, const UInt* order, UInt n, UInt* pos) {
      // rowPtr_ has no range for a row beyond the matrix, so positions are classified by hand. In
      // a matrix of 5 rows, row 6 with columns 3 and 7 gives skipped for 3 and missing for 7.
      if (row < nrows_) {
        LocateInSortedRow(colInd_, rowPtr_[row], rowPtr_[row + 1], targetCols, order, n, row, pos);
        return;
      }
      for (UInt q = 0; q < n; ++q)
        pos[q] = targetCols[q] < row ? BLOCK_ENTRY_SKIPPED : BLOCK_ENTRY_MISSING;
    };
    // Searching again for the missing position raises the same error as a single AddToMatrixEntry
    // would.
    auto fail = [this](UInt row, UInt col) { FindOrFail(row, col, row, col); };
    ScatterBlock(data_, numRows, rows, numCols, cols, values, transposed, locate, fail);
  } else {
    StdMatrix::AddToMatrixBlock(numRows, rows, numCols, cols, values, transposed);
  }
}

// Needs no search, as the diagonal is the first entry of its row. The row is not checked and must
// be below the number of rows.
template <class T>
template <class V>
void SCRS_Matrix<T>::SetDiagTyped(UInt row, const V& value) {
  if constexpr (std::is_same_v<V, T>)
    data_[rowPtr_[row]] = value;
  else
    StdMatrix::SetDiagEntry(row, value);
}

template <class T>
template <class V>
void SCRS_Matrix<T>::GetDiagTyped(UInt row, V& value) const {
  if constexpr (std::is_same_v<V, T>)
    value = data_[rowPtr_[row]];
  else
    StdMatrix::GetDiagEntry(row, value);
}

// The public overloads below just fix the value type; whether it matches T is settled at compile
// time in the typed helpers.
template <class T>
void SCRS_Matrix<T>::SetMatrixEntry(UInt row, UInt col, const Complex& value, bool setCounterPart) {
  SetTyped(row, col, value, setCounterPart);
}
template <class T>
void SCRS_Matrix<T>::SetMatrixEntry(UInt row, UInt col, const Double& value, bool setCounterPart) {
  SetTyped(row, col, value, setCounterPart);
}
template <class T>
void SCRS_Matrix<T>::GetMatrixEntry(UInt row, UInt col, Complex& value) const { GetTyped(row, col, value); }
template <class T>
void SCRS_Matrix<T>::GetMatrixEntry(UInt row, UInt col, Double& value) const { GetTyped(row, col, value); }
template <class T>
void SCRS_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const Complex& value) { AddTyped(row, col, value); }
template <class T>
void SCRS_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const Double& value) { AddTyped(row, col, value); }
template <class T>
void SCRS_Matrix<T>::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols,
                                      const UInt* cols, const Complex* values, bool transposed) {
  AddBlockTyped(numRows, rows, numCols, cols, values, transposed);
}
template <class T>
void SCRS_Matrix<T>::AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols,
                                      const UInt* cols, const Double* values, bool transposed) {
  AddBlockTyped(numRows, rows, numCols, cols, values, transposed);
}
template <class T>
void SCRS_Matrix<T>::SetDiagEntry(UInt row, const Complex& value) { SetDiagTyped(row, value); }
template <class T>
void SCRS_Matrix<T>::SetDiagEntry(UInt row, const Double& value) { SetDiagTyped(row, value); }
template <class T>
void SCRS_Matrix<T>::GetDiagEntry(UInt row, Complex& value) const { GetDiagTyped(row, value); }
template <class T>
void SCRS_Matrix<T>::GetDiagEntry(UInt row, Double& value) const { GetDiagTyped(row, value); }

// Allocates a row by row array of n * n values that the caller must free with delete[]. With n = 3
// the entry (1, 2) goes to index 1 * 3 + 2 = 5. Only stored entries are written, so positions
// below the diagonal stay zero.
template <class T>
void SCRS_Matrix<T>::CopySCRSMatrix2Vec(Complex*& dense) const {
  if constexpr (IsComplexV<T>) {
    // Widened to size_t so that n * n is not computed in UInt, where it could overflow.
    const std::size_t n = nrows_;
    dense = new Complex[n * n]();
    for (UInt i = 0; i < nrows_; ++i)
      for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
        dense[i * n + colInd_[k]] = data_[k];
  } else {
    (void)dense;
    RaiseError("CopySCRSMatrix2Vec is only implemented for complex valued " << "scalar matrices!");
  }
}

// ---------------------------------------------------------------------------
// diagonal blocks
// ---------------------------------------------------------------------------

template <class T>
void SCRS_Matrix<T>::GetDiagBlockInfo(UInt& numRowBlocks, UInt& numColBlocks, UInt& product) const {
  numRowBlocks = rowBlocks_.GetSize();
  numColBlocks = colBlocks_.GetSize();
  product = numRowBlocks * numColBlocks;
}

// Builds dense block i from the ranges that SetSparsityPattern took from the graph. Diagonal
// values go to [d][d] and mirrored ones to swapped offsets, so the row and column range of the
// block must coincide.
template <class T>
template <class B>
void SCRS_Matrix<T>::FillDiagBlock(UInt i, B& block) const {
  if (i >= rowBlocks_.GetSize() || i >= colBlocks_.GetSize())
    RaiseError("SCRS_Matrix::GetDiagBlock: block " << i << " does not exist");
  const UInt r0 = rowBlocks_[i].first, r1 = rowBlocks_[i].second;
  const UInt c0 = colBlocks_[i].first, c1 = colBlocks_[i].second;
  // Both range ends are inclusive: a range from 3 to 5 gives 3 rows.
  block.Resize(r1 - r0 + 1, c1 - c0 + 1);
  block.Init();
  for (UInt r = r0; r <= r1; ++r) {
    const UInt d = r - r0;
    block[d][d] = data_[rowPtr_[r]];
    // Starts behind the diagonal and writes each entry twice, since only the upper half is stored.
    // With ranges starting at 3, the entry (3, 5) fills [0][2] and [2][0].
    for (UInt k = rowPtr_[r] + 1; k < rowPtr_[r + 1]; ++k) {
      const UInt c = colInd_[k];
      if (c >= c0 && c <= c1) {
        block[d][c - c0] = data_[k];
        block[c - c0][d] = data_[k];
      }
    }
  }
}

template <class T>
void SCRS_Matrix<T>::GetDiagBlock(UInt i, Matrix<Complex>& block) const {
  if constexpr (IsComplexV<T>)
    FillDiagBlock(i, block);
  else
    StdMatrix::GetDiagBlock(i, block);
}

template <class T>
void SCRS_Matrix<T>::GetDiagBlock(UInt i, Matrix<Double>& block) const {
  if constexpr (IsDoubleV<T>)
    FillDiagBlock(i, block);
  else
    StdMatrix::GetDiagBlock(i, block);
}

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

template <class T>
void SCRS_Matrix<T>::SymmetricProduct(const Vector<T>& xv, Vector<T>& yv, bool subtract) const {
  const T* x = xv.GetPointer();
  T* y = yv.GetPointer();
  for (UInt i = 0; i < nrows_; ++i) {
    const UInt k0 = rowPtr_[i];
    // Subtraction negates x instead of the matrix values, so one loop serves both signs.
    const T xi = subtract ? -x[i] : x[i];
    T yi = T();
    MulAdd(yi, data_[k0], xi);
    for (UInt k = k0 + 1; k < rowPtr_[i + 1]; ++k) {
      const UInt j = colInd_[k];
      MulAdd(yi, data_[k], subtract ? -x[j] : x[j]);
      MulAdd(y[j], data_[k], xi);
    }
    // Added rather than assigned, as y[i] already holds its start value and the shares passed on
    // by earlier rows.
    y[i] += yi;
  }
}

template <class T>
void SCRS_Matrix<T>::Mult(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  // The product accumulates, so old contents of y must be cleared first.
  y.Init();
  SymmetricProduct(x, y, false);
}

template <class T>
void SCRS_Matrix<T>::MultAdd(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  SymmetricProduct(x, y, false);
}

template <class T>
void SCRS_Matrix<T>::MultSub(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  SymmetricProduct(x, y, true);
}

// Computes r = b - A x by copying b and subtracting the product. r may be the same vector as b,
// but not as x, which the copy would overwrite.
template <class T>
void SCRS_Matrix<T>::CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const {
  // The smaller of the two sizes is passed so that one check covers both r and b.
  this->CheckOperands(x.GetSize(), std::min(r.GetSize(), b.GetSize()), false);
  for (UInt i = 0; i < nrows_; ++i)
    r[i] = b[i];
  SymmetricProduct(x, r, true);
}

// ---------------------------------------------------------------------------
// scaling and additions
// ---------------------------------------------------------------------------

template <class T>
void SCRS_Matrix<T>::Scale(const Complex& factor) { ScaleValues(data_, numEntries_, factor); }

template <class T>
void SCRS_Matrix<T>::Scale(Double factor) { ScaleValues(data_, numEntries_, factor); }

template <class T>
void SCRS_Matrix<T>::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("Implement me");
}

// Additions combine values by position, so equal sizes are not enough: position k must mean the
// same row and column in both matrices. Matrices sharing one pooled pattern pass on pointer
// equality alone; otherwise the index arrays are compared in full.
template <class T>
template <class S>
void SCRS_Matrix<T>::CheckSamePattern(const SCRS_Matrix<S>& other) const {
  const bool sizes = other.nrows_ == nrows_ && other.numEntries_ == numEntries_;
  if (sizes && other.rowPtr_ == rowPtr_ && other.colInd_ == colInd_)
    return;
  if (sizes && rowPtr_ != nullptr && other.rowPtr_ != nullptr &&
      std::memcmp(rowPtr_, other.rowPtr_, sizeof(UInt) * (std::size_t(nrows_) + 1)) == 0 &&
      std::memcmp(colInd_, other.colInd_, sizeof(UInt) * numEntries_) == 0)
    return;
  RaiseError("SCRS_Matrix::Add: the operand (" << other.nrows_ << " rows, " << other.numEntries_
             << " stored entries) does not have the sparsity pattern of this matrix (" << nrows_
             << " rows, " << numEntries_ << " stored entries)");
}

// Adds factor * other on the selected rows and columns, where an empty set selects all. The sets
// pick stored positions, so the row is the smaller index: rows {2} with columns {0} touch nothing,
// while rows {0} with columns {2} reach that entry.
template <class T>
template <class F, class S>
void SCRS_Matrix<T>::AddOnSets(const F& factor, const SCRS_Matrix<S>& other, const IndexSet& rows,
                               const IndexSet& cols) {
  CheckSamePattern(other);
  const S* src = other.data_;
  if (!rows.empty()) {
    // The sets are sorted, so checking the largest row covers all of them before any value
    // changes. Column indices need no check, as one outside the pattern matches nothing.
    if (*rows.rbegin() >= nrows_)
      RaiseError("SCRS_Matrix::Add: row index " << *rows.rbegin() << " is not below the "
                 << nrows_ << " rows");
    for (UInt r : rows) {
      auto it = cols.begin();
      for (UInt k = rowPtr_[r]; k < rowPtr_[r + 1]; ++k) {
        if (cols.empty()) {
          data_[k] += factor * src[k];
          continue;
        }
        // Set and row both ascend, so the iterator only moves forward and each row is a single
        // merge. With columns {1, 4} and a row storing 1, 2 and 4, entries 1 and 4 are updated and
        // 2 is passed over.
        while (it != cols.end() && *it < colInd_[k])
          ++it;
        if (it != cols.end() && *it == colInd_[k])
          data_[k] += factor * src[k];
      }
    }
    return;
  }
  const UInt n = numEntries_;
  const UInt* colInd = colInd_;
  T* val = data_;
  // With all rows selected, the row pointer is not needed and the loops run over the stored
  // entries directly.
  if (cols.empty()) {
    for (UInt k = 0; k < n; ++k)
      val[k] += factor * src[k];
    return;
  }
  const UInt cmin = *cols.begin(), cmax = *cols.rbegin();
  // A set has no duplicates, so it is free of gaps exactly when its size equals its span: {4, 5,
  // 6} has 3 = 6 - 4 + 1, {4, 6} has 2 and not 3. Two comparisons then replace a set lookup per
  // entry. Either loop may run in parallel, as iteration k writes val[k] alone.
  if (cols.size() == std::size_t(cmax) - cmin + 1) {
#pragma omp parallel for schedule(static) if (n > PARALLEL_ENTRIES)
    for (UInt k = 0; k < n; ++k)
      if (colInd[k] >= cmin && colInd[k] <= cmax)
        val[k] += factor * src[k];
  } else {
#pragma omp parallel for schedule(static) if (n > PARALLEL_ENTRIES)
    for (UInt k = 0; k < n; ++k)
      if (cols.count(colInd[k]))
        val[k] += factor * src[k];
  }
}

template <class T>
void SCRS_Matrix<T>::Add(Double factor, const StdMatrix& mat) {
  // A Complex matrix also accepts a Double operand. The reverse fails in the cast below with
  // std::bad_cast, since a Double entry cannot hold the sum.
  if (IsComplexV<T> && mat.GetEntryType() == DOUBLE)
    AddOnSets(factor, dynamic_cast<const SCRS_Matrix<Double>&>(mat), {}, {});
  else
    AddOnSets(factor, dynamic_cast<const SCRS_Matrix<T>&>(mat), {}, {});
}

template <class T>
void SCRS_Matrix<T>::Add(const Complex&, const StdMatrix&) {
  RaiseError("Complex Add is not implemented for SCRS_Matrix.");
}

template <class T>
void SCRS_Matrix<T>::Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
                         const IndexSet& cols) {
  // Two empty sets, or two of full size, are taken as the whole matrix. That path also lets a
  // Complex matrix take a Double operand, which the restricted one below does not. If just one set
  // is empty, AddOnSets treats it as all rows or all columns.
  if ((rows.empty() && cols.empty()) || (rows.size() == nrows_ && cols.size() == ncols_)) {
    Add(factor, mat);
    return;
  }
  AddOnSets(factor, dynamic_cast<const SCRS_Matrix<T>&>(mat), rows, cols);
}

template <class T>
void SCRS_Matrix<T>::Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
                         const IndexSet& cols) {
  if ((rows.empty() && cols.empty()) || (rows.size() == nrows_ && cols.size() == ncols_)) {
    Add(factor, mat);
    return;
  }
  if constexpr (IsComplexV<T>) {
    AddOnSets(factor, dynamic_cast<const SCRS_Matrix<T>&>(mat), rows, cols);
  } else {
    RaiseError("Adding a Complex-scaled matrix to a Double matrix is not a supported operation.");
  }
}

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

template <class T>
std::string SCRS_Matrix<T>::Print(char colSep, char rowSep) const {
  std::ostringstream out;
  if (rowPtr_ != nullptr)
    for (UInt i = 0; i < nrows_; ++i) {
      const UInt k0 = rowPtr_[i];
      out << i << colSep << i << colSep << FormatPrintValue(data_[k0]) << rowSep;
      for (UInt k = k0 + 1; k < rowPtr_[i + 1]; ++k) {
        const std::string v = FormatPrintValue(data_[k]);
        out << i << colSep << colInd_[k] << colSep << v << rowSep;
        out << colInd_[k] << colSep << i << colSep << v << rowSep;
      }
    }
  out << '\n';
  return out.str();
}

// Shows the raw arrays as stored, without mirroring. Without a pattern the index arrays are given
// length 0, so their null pointers are not read.
template <class T>
std::string SCRS_Matrix<T>::Dump() const {
  const bool has = rowPtr_ != nullptr;
  return " row=" + ArrayToString(rowPtr_, has ? nrows_ + 1 : 0) + "\n col=" +
         ArrayToString(colInd_, has ? numEntries_ : 0) + "\n val=" +
         ArrayToString(data_, numEntries_);
}

template <class T>
void SCRS_Matrix<T>::ExportMatrixMarket(const std::string& fileName, const std::string& comment) const {
  // Announces numEntries_ rather than the non-zeros of both triangles, as just one triangle is
  // written.
  MatrixMarketWriter out(fileName, IsComplexV<T>, true, comment, nrows_, ncols_, numEntries_);
  if (rowPtr_ != nullptr)
    for (UInt i = 0; i < nrows_; ++i)
      for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
        out.Entry(colInd_[k], i, data_[k]);
  out.Close();
}

// The member definitions live in this source file, so other code can link only against the entry
// types instantiated here.
template class SCRS_Matrix<Double>;
template class SCRS_Matrix<Complex>;

} // namespace Tessaron

/*
 * Stores a sparse matrix as dense blocks cut out by row and column ranges. SetSparsityPattern has
 * to run first: it takes the cuts from a graph, finds the blocks that the graph touches and lays
 * their values one after another in data_, row by row within each block. Entry access searches the
 * block row and then the block column to get a position in data_, while the products and the
 * export walk the blocks in storage order. Complex matrices have Mult only; the accumulating
 * products go through dgemv and are limited to Double.
 */
#include "MatVec/VBR_Matrix.hh"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "MatVec/Matrix.hh"
#include "MatVec/MatrixMarketWriter.hh"
#include "MatVec/SparseKernels.hh"
#include "Utils/NumericLibraries.hh"
#include "VELAX/Graph/BaseGraph.hh"

extern "C" {
// The Fortran interface takes every argument by address, which is why BlockProducts keeps its
// constants in local variables.
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy);
}

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, dgemv_);

// A null source stays null, so a matrix that has no structure yet can be copied too.
UInt* CopyOf(const UInt* src, std::size_t n) {
  if (src == nullptr)
    return nullptr;
  UInt* dst = new UInt[n];
  if (n > 0)
    std::memcpy(dst, src, n * sizeof(UInt));
  return dst;
}

//! First index of each range, then total: the cuts of one side.
UInt* CutsOf(const BlockRanges& ranges, UInt total, UInt& numBlocks, const char* side) {
  // Without ranges each index becomes a block of its own: total 3 gives the cuts 0 1 2 3. Ranges
  // that start at 0, 2 and 5 with total 6 give 0 2 5 6.
  numBlocks = ranges.GetSize() > 0 ? ranges.GetSize() : total;
  UInt* start = new UInt[std::size_t(numBlocks) + 1];
  for (UInt b = 0; b < numBlocks; ++b)
    start[b] = ranges.GetSize() > 0 ? ranges[b].first : b;
  start[numBlocks] = total;
  // Only the first index of each range is read, so this test is what guarantees a full cut: the
  // blocks start at 0, none is empty and the last one begins before total. The searches depend on
  // strictly ascending cuts.
  for (UInt b = 0; b < numBlocks; ++b)
    if ((b == 0 && start[0] != 0) || start[b] >= start[b + 1]) {
      // The array has no owner yet, so it is freed before the error leaves the function.
      delete[] start;
      RaiseError("VBR_Matrix::SetSparsityPattern: the " << side << " block ranges do not cut 0 to "
                 << total << " into ascending blocks");
    }
  return start;
}

} // namespace

// Makes a deep copy: the destructor frees the arrays, so two matrices must not share them. The
// lengths repeat those used in SetSparsityPattern, where every cut or pointer array has one
// closing element more than its blocks.
template <class T>
VBR_Matrix<T>::VBR_Matrix(const VBR_Matrix& other)
    : Base(other), numValues_(other.numValues_), numBlockRows_(other.numBlockRows_),
      numBlockCols_(other.numBlockCols_), numBlocks_(other.numBlocks_),
      blockRowFactor_(other.blockRowFactor_), numOffDiagEntries_(other.numOffDiagEntries_) {
  rowBlockStart_ = CopyOf(other.rowBlockStart_, std::size_t(numBlockRows_) + 1);
  colBlockStart_ = CopyOf(other.colBlockStart_, std::size_t(numBlockCols_) + 1);
  blockOffset_ = CopyOf(other.blockOffset_, std::size_t(numBlocks_) + 1);
  blockColInd_ = CopyOf(other.blockColInd_, numBlocks_);
  blockRowPtr_ = CopyOf(other.blockRowPtr_, std::size_t(numBlockRows_) + 1);
  diagBlockOffset_ = CopyOf(other.diagBlockOffset_, std::size_t(numBlockRows_) + 1);
  if (nrows_ == ncols_)
    diagPos_ = CopyOf(other.diagPos_, nrows_);
  if (other.data_ != nullptr) {
    data_ = new T[numValues_];
    std::copy(other.data_, other.data_ + numValues_, data_);
  }
}

template <class T>
VBR_Matrix<T>::~VBR_Matrix() {
  FreeStructure();
}

// Setting the pointers to null makes a second call harmless and lets FindPosition refuse entries
// until a new structure exists. The counts are left as they are.
template <class T>
void VBR_Matrix<T>::FreeStructure() {
  for (UInt** a : {&rowBlockStart_, &colBlockStart_, &blockOffset_, &blockColInd_, &blockRowPtr_,
                   &diagPos_, &diagBlockOffset_}) {
    delete[] *a;
    *a = nullptr;
  }
  delete[] data_;
  data_ = nullptr;
}

template <class T>
Double VBR_Matrix<T>::GetMemoryUsage() const {
  // Index arrays count 4 bytes per element: three over the block rows, two over the blocks and one
  // over the block columns. The 5 stands for the closing elements of the five arrays that have
  // one. With 2 block rows, 2 block columns and 3 blocks this is 4 * (6 + 6 + 2 + 5) = 76 bytes,
  // before the values and the diagonal positions.
  Double bytes = Double(numValues_) * sizeof(T) +
                 4.0 * (3.0 * numBlockRows_ + 2.0 * numBlocks_ + numBlockCols_ + 5.0);
  if (nrows_ == ncols_)
    bytes += 4.0 * nrows_;
  return bytes;
}

// Clears the values and keeps the structure, so the matrix can be assembled again on the same
// blocks.
template <class T>
void VBR_Matrix<T>::Init() {
  std::fill(data_, data_ + numValues_, T());
}

// ---------------------------------------------------------------------------
// structure from a graph
// ---------------------------------------------------------------------------

template <class T>
void VBR_Matrix<T>::SetSparsityPattern(const BaseGraph& graph) {
  // The test comes before FreeStructure, so a graph that does not fit leaves the matrix unchanged.
  if (!graph.IsFinalised() || graph.GetNumRows() != nrows_ || graph.GetNumCols() != ncols_)
    RaiseError("VBR_Matrix::SetSparsityPattern: the graph is not a finalised " << nrows_ << " x "
               << ncols_ << " graph");
  FreeStructure();
  numOffDiagEntries_ = 0;
  rowBlockStart_ = CutsOf(graph.GetRowBlockRanges(), nrows_, numBlockRows_, "row");
  colBlockStart_ = CutsOf(graph.GetColBlockRanges(), ncols_, numBlockCols_, "column");
  blockRowPtr_ = new UInt[std::size_t(numBlockRows_) + 1];
  // The zero fill matters: the loop sets only block rows that have a diagonal block and never the
  // closing element, yet the copy constructor reads all of them.
  diagBlockOffset_ = new UInt[std::size_t(numBlockRows_) + 1]();
  std::vector<UInt> blockCols, offsets;
  // The reserved size is only an estimate to save reallocations; the vectors grow beyond it when
  // needed.
  blockCols.reserve(std::size_t(10) * nrows_);
  offsets.reserve(std::size_t(10) * nrows_);
  const UInt* gRow = graph.GetRowPointer();
  const UInt* gCol = graph.GetColPointer();
  const UInt* cuts = colBlockStart_;
  const UInt* cutEnd = cuts + numBlockCols_ + 1;
  // The running offset has 64 bits so that passing the 32-bit limit can be detected instead of
  // wrapping.
  std::uint64_t u = 0;
  UInt rowsWalked = 0;
  // The set drops repeated block columns and yields them in ascending order, which the binary
  // search in FindPosition needs.
  std::set<UInt> inRow;
  for (UInt b = 0; b < numBlockRows_; ++b) {
    blockRowPtr_[b] = UInt(blockCols.size());
    const UInt rows = rowBlockStart_[b + 1] - rowBlockStart_[b];
    inRow.clear();
    for (UInt r = rowBlockStart_[b]; r < rowBlockStart_[b + 1]; ++r, ++rowsWalked)
      for (UInt k = gRow[r]; k < gRow[r + 1]; ++k) {
        // upper_bound finds the first cut beyond the column, so the block is the one before it.
        // With the cuts 0 2 5 6, column 4 finds the cut 5 at index 2 and belongs to block 1.
        const UInt c = UInt(std::upper_bound(cuts, cutEnd, gCol[k]) - cuts) - 1;
        inRow.insert(c);
        // This counts graph entries outside the diagonal block, not blocks, so several entries in
        // one block each count.
        if (c != b)
          ++numOffDiagEntries_;
      }
    for (UInt c : inRow) {
      blockCols.push_back(c);
      // The conversion loses nothing, because the limit was tested after the previous block was
      // added.
      offsets.push_back(UInt(u));
      if (c == b)
        diagBlockOffset_[b] = UInt(u);
      // One factor is widened before the multiplication; a block of 70000 x 70000 would already
      // overflow 32 bits.
      u += std::uint64_t(colBlockStart_[c + 1] - colBlockStart_[c]) * rows;
      if (u > 0xFFFFFFFFu)
        RaiseError("VBR_Matrix::SetSparsityPattern: the dense blocks hold more than 2^32 values");
    }
  }
  numBlocks_ = UInt(blockCols.size());
  blockRowPtr_[numBlockRows_] = numBlocks_;
  numValues_ = UInt(u);
  blockColInd_ = CopyOf(blockCols.data(), numBlocks_);
  blockOffset_ = new UInt[std::size_t(numBlocks_) + 1];
  std::copy(offsets.begin(), offsets.end(), blockOffset_);
  // The closing element makes blockOffset_[k + 1] - blockOffset_[k] the size of block k, the last
  // one included.
  blockOffset_[numBlocks_] = numValues_;
  data_ = new T[numValues_]();
  // This is the number of block rows per row, from which FindBlockRow makes its first guess. With
  // 12 rows in 4 block rows it is 1 / 3, and row 7 gives 2.33, hence block row 2.
  blockRowFactor_ = rowsWalked > 0 ? 1.0f / (float(rowsWalked) / float(numBlockRows_)) : 0.0f;
  if (nrows_ == ncols_) {
    diagPos_ = new UInt[nrows_];
    // This has to come last, since FindPosition uses data_, the cuts and blockRowFactor_. It
    // raises when a diagonal entry lies in no stored block, so a square matrix needs its whole
    // diagonal covered.
    for (UInt i = 0; i < nrows_; ++i)
      diagPos_[i] = FindPosition(i, i);
  }
}

template <class T>
void VBR_Matrix<T>::SetSparsityPattern(const StdMatrix&) {
  RaiseError("VBR_Matrix::SetSparsityPattern: Not implemented");
}

// ---------------------------------------------------------------------------
// entries
// ---------------------------------------------------------------------------

template <class T>
UInt VBR_Matrix<T>::FindBlockRow(UInt row) const {
  // The proportional guess can point one past the last block row when the
  // float factor rounds up: clamp it.
  UInt p = std::min(UInt(float(row) * blockRowFactor_), numBlockRows_ - 1);
  // The guess is the first probe of a binary search. With blocks of equal size it usually hits at
  // once; otherwise each miss narrows lo to hi and the next probe is the middle. At least one
  // block row is required, or numBlockRows_ - 1 would wrap.
  UInt lo = 0, hi = numBlockRows_ - 1;
  while (lo <= hi) {
    if (row < rowBlockStart_[p]) {
      // Stopping here keeps p - 1 from wrapping around to a huge index.
      if (p == 0)
        break;
      hi = p - 1;
    } else if (row < rowBlockStart_[p + 1]) {
      return p;
    } else {
      lo = p + 1;
    }
    p = lo + (hi - lo) / 2;
  }
  // The count itself means not found; FindPosition tests for it.
  return numBlockRows_;
}

template <class T>
UInt VBR_Matrix<T>::FindPosition(UInt row, UInt col) const {
  // The test of data_ turns an access before SetSparsityPattern into the error below instead of a
  // read through null pointers.
  if (data_ != nullptr && row < nrows_ && col < ncols_) {
    const UInt b = FindBlockRow(row);
    if (b < numBlockRows_) {
      // The block columns of a row ascend and do not overlap, so comparing col with both cuts of
      // the middle block decides the side. For a block at offset 10 with rows from 2 and columns 4
      // to 6, entry (3, 5) is at 10 + 1 * 3 + 1 = 14.
      UInt lo = blockRowPtr_[b], hi = blockRowPtr_[b + 1];
      while (lo < hi) {
        const UInt mid = lo + (hi - lo) / 2;
        const UInt c = blockColInd_[mid];
        if (col < colBlockStart_[c])
          hi = mid;
        else if (col >= colBlockStart_[c + 1])
          lo = mid + 1;
        else
          return blockOffset_[mid] + (row - rowBlockStart_[b]) * (colBlockStart_[c + 1] - colBlockStart_[c]) +
                 (col - colBlockStart_[c]);
      }
    }
  }
  RaiseError("Index pair (" << row << ", " << col << ") not found");
}

// The flag for the counterpart is ignored: only (row, col) is written. A position inside a stored
// block is accepted even if the graph had no entry there.
template <class T>
void VBR_Matrix<T>::SetMatrixEntry(UInt row, UInt col, const T& value, bool) {
  data_[FindPosition(row, col)] = value;
}

template <class T>
void VBR_Matrix<T>::GetMatrixEntry(UInt row, UInt col, T& value) const {
  value = data_[FindPosition(row, col)];
}

template <class T>
void VBR_Matrix<T>::AddToMatrixEntry(UInt row, UInt col, const T& value) {
  data_[FindPosition(row, col)] += value;
}

// ---------------------------------------------------------------------------
// diagonal blocks
// ---------------------------------------------------------------------------

template <class T>
void VBR_Matrix<T>::GetDiagBlockInfo(UInt& numRowBlocks, UInt& numColBlocks, UInt& numBlocks) const {
  numRowBlocks = numBlockRows_;
  numColBlocks = numBlockCols_;
  numBlocks = numBlocks_;
}

// The row cut gives both dimensions, so block i has to be square and stored. Its values are copied
// from the row-major storage that starts at diagBlockOffset_[i].
template <class T>
void VBR_Matrix<T>::GetDiagBlock(UInt i, Matrix<T>& block) const {
  const UInt n = rowBlockStart_[i + 1] - rowBlockStart_[i];
  block.Resize(n);
  const T* src = data_ + diagBlockOffset_[i];
  for (UInt r = 0; r < n; ++r)
    for (UInt c = 0; c < n; ++c)
      block[r][c] = src[std::size_t(n) * r + c];
}

// The reverse of GetDiagBlock, with the same conditions; block must hold at least n x n values, as
// its size is not tested.
template <class T>
void VBR_Matrix<T>::SetDiagBlock(UInt i, const Matrix<T>& block) {
  const UInt n = rowBlockStart_[i + 1] - rowBlockStart_[i];
  T* dst = data_ + diagBlockOffset_[i];
  for (UInt r = 0; r < n; ++r)
    for (UInt c = 0; c < n; ++c)
      dst[std::size_t(n) * r + c] = block[r][c];
}

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

template <class T>
void VBR_Matrix<T>::Mult(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  // y is reset before x is read, so the two must not be the same vector.
  y.Init();
  const T* xp = x.GetPointer();
  T* yp = y.GetPointer();
  for (UInt b = 0; b < numBlockRows_; ++b)
    for (UInt k = blockRowPtr_[b]; k < blockRowPtr_[b + 1]; ++k) {
      const UInt c0 = colBlockStart_[blockColInd_[k]], c1 = colBlockStart_[blockColInd_[k] + 1];
      // v advances by one per entry, which is right only with rows outside and columns inside, the
      // order in which the block is stored.
      const T* v = data_ + blockOffset_[k];
      for (UInt r = rowBlockStart_[b]; r < rowBlockStart_[b + 1]; ++r)
        for (UInt c = c0; c < c1; ++c)
          MulAdd(yp[r], *v++, xp[c]);
    }
}

// Adds alpha * A * x, or alpha * A^T * x, to y. The cast lets the body compile for Complex as
// well, but RealProduct calls it only for Double, where offsets in T and in Double agree.
template <class T>
void VBR_Matrix<T>::BlockProducts(const Double* x, Double* y, Double alpha, bool transposed) const {
  const int one = 1;
  // With beta = 1 each call adds to y, so the blocks of one row accumulate.
  const Double beta = 1.0;
  for (UInt b = 0; b < numBlockRows_; ++b) {
    const UInt r0 = rowBlockStart_[b];
    const int rows = int(rowBlockStart_[b + 1] - r0);
    for (UInt k = blockRowPtr_[b]; k < blockRowPtr_[b + 1]; ++k) {
      const UInt c0 = colBlockStart_[blockColInd_[k]];
      const int cols = int(colBlockStart_[blockColInd_[k] + 1] - c0);
      // Row-major R x C values read as a column-major C x R array.
      const Double* a = reinterpret_cast<const Double*>(data_) + blockOffset_[k];
      // Read by columns, a block is already its own transpose, so "N" gives the transposed product
      // and "T" the plain one. A 2 x 3 block is passed as 3 x 2 with leading dimension 3.
      if (transposed)
        dgemv_("N", &cols, &rows, &alpha, a, &cols, x + r0, &one, &beta, y + c0, &one);
      else
        dgemv_("T", &cols, &rows, &alpha, a, &cols, x + c0, &one, &beta, y + r0, &one);
    }
  }
}

// The compile-time branch leaves no dgemv path for Complex; the caller's text becomes the error
// there. For Double the operand sizes are tested before any raw pointer is used.
template <class T>
void VBR_Matrix<T>::RealProduct(const Vector<T>& x, Vector<T>& y, Double alpha, bool transposed,
                                const char* complexRefusal) const {
  if constexpr (IsComplexV<T>) {
    RaiseError(complexRefusal);
  } else {
    this->CheckOperands(x.GetSize(), y.GetSize(), transposed);
    BlockProducts(x.GetPointer(), y.GetPointer(), alpha, transposed);
  }
}

template <class T>
void VBR_Matrix<T>::MultAdd(const Vector<T>& x, Vector<T>& y) const {
  RealProduct(x, y, 1.0, false, "General case not implemented");
}

template <class T>
void VBR_Matrix<T>::MultSub(const Vector<T>& x, Vector<T>& y) const {
  RealProduct(x, y, -1.0, false, "General case not implemented");
}

template <class T>
void VBR_Matrix<T>::CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const {
  // Refusing here, and not only in RealProduct, keeps r unchanged for Complex.
  if constexpr (IsComplexV<T>)
    RaiseError("General case not implemented");
  // r starts as b and A * x is subtracted from it, so r must not be the same vector as x.
  r = b;
  RealProduct(x, r, -1.0, false, "General case not implemented");
}

template <class T>
void VBR_Matrix<T>::MultTAdd(const Vector<T>& x, Vector<T>& y) const {
  RealProduct(x, y, 1.0, true, "Not implemented");
}

template <class T>
void VBR_Matrix<T>::MultTSub(const Vector<T>& x, Vector<T>& y) const {
  RealProduct(x, y, -1.0, true, "Not implemented");
}

// Refuses for both entry types, although MultTAdd gives the transposed product for Double.
template <class T>
void VBR_Matrix<T>::MultT(const Vector<T>&, Vector<T>&) const {
  RaiseError("Implement me");
}

// ---------------------------------------------------------------------------
// refusals
// ---------------------------------------------------------------------------

template <class T>
void VBR_Matrix<T>::Scale(Double) {
  RaiseError("Not implemented");
}
template <class T>
void VBR_Matrix<T>::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("Implement me");
}
template <class T>
void VBR_Matrix<T>::Add(Double, const StdMatrix&) {
  RaiseError("Implement me");
}
template <class T>
void VBR_Matrix<T>::Add(Double, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Not implemented");
}
template <class T>
void VBR_Matrix<T>::Add(const Complex&, const StdMatrix&) {
  RaiseError("Complex Add-subset is not implemented for VBR_Matrix.");
}
template <class T>
void VBR_Matrix<T>::Add(const Complex&, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Complex Add-subset is not implemented for VBR_Matrix.");
}
template <class T>
std::string VBR_Matrix<T>::Print(char, char) const {
  RaiseError("Implement me");
}

template <class T>
void VBR_Matrix<T>::ExportMatrixMarket(const std::string& fileName, const std::string& comment) const {
  // The announced entry count is numValues_, so the loops must write every stored value, including
  // zeros that only fill up a block. Entries come block by block, not sorted by row over the whole
  // matrix.
  MatrixMarketWriter out(fileName, IsComplexV<T>, false, comment, nrows_, ncols_, numValues_);
  for (UInt b = 0; b < numBlockRows_; ++b)
    for (UInt k = blockRowPtr_[b]; k < blockRowPtr_[b + 1]; ++k) {
      const UInt c0 = colBlockStart_[blockColInd_[k]], c1 = colBlockStart_[blockColInd_[k] + 1];
      const T* v = data_ + blockOffset_[k];
      for (UInt r = rowBlockStart_[b]; r < rowBlockStart_[b + 1]; ++r)
        for (UInt c = c0; c < c1; ++c)
          out.Entry(r, c, *v++);
    }
  out.Close();
}

// The member definitions are in this source file, so other entry types would not link without an
// instantiation here.
template class VBR_Matrix<Double>;
template class VBR_Matrix<Complex>;

} // namespace Tessaron

/*
 * Implements a matrix built from separately allocated StdMatrix blocks on a grid, where a null
 * pointer stands for an empty block. Blocks enter through SetSubMatrix or, when an addition meets
 * an empty position, as scaled copies handed to AdoptBlock. A symmetric matrix stores its upper
 * block triangle, and the products supply the other half by applying those blocks transposed.
 * Products first cast the general vectors to SBM_Vector and then work block by block. The flag
 * ownsBlocks_ separates a full matrix, which frees its blocks, from a weak copy, which shares them
 * and refuses new ones.
 */
#include "MatVec/SBM_Matrix.hh"

#include <sstream>

#include "MatVec/GenerateStdMatrixObject.hh"
#include "MatVec/SBM_Vector.hh"

namespace Tessaron {

namespace {

// Raises when v is not a block vector, so the products can call this before they change their
// target.
const SBM_Vector& In(const BaseVector& v) {
  const auto* s = dynamic_cast<const SBM_Vector*>(&v);
  if (s == nullptr)
    RaiseError("Invalid cast attempt!");
  return *s;
}

// The cast only takes away the const that In adds; v arrived as non-const, so writing through the
// result is allowed.
SBM_Vector& Out(BaseVector& v) { return const_cast<SBM_Vector&>(In(v)); }

//! Block i of v or null, also beyond its last block.
const SingleVector* Part(const SBM_Vector& v, UInt i) {
  return i < v.GetSize() ? v.GetBlock(i) : nullptr;
}

// Falls back to the number, so that an error message can still show a type the enum table does not
// hold.
std::string EntryName(MatrixEntryType type) {
  return MatrixEntryTypeEnum.Has(type) ? MatrixEntryTypeEnum.ToString(type)
                                       : std::to_string(int(type));
}

//! The keys of a map, or 0 to count - 1 when it is empty.
std::vector<UInt> Taken(const SBM_Matrix::IndexMap& map, UInt count, const char* what) {
  std::vector<UInt> keys;
  if (map.empty())
    for (UInt i = 0; i < count; ++i)
      keys.push_back(i);
  // Does nothing for an empty map, so with count 3 the result stays 0, 1, 2. Given keys are
  // checked here because the caller passes them to Block without going through GetPointer and its
  // range check.
  for (const auto& entry : map) {
    if (entry.first >= count)
      RaiseError("SBM_Matrix::Add: block " << what << " " << entry.first
                 << " is out of range for " << count << " block " << what << "s");
    keys.push_back(entry.first);
  }
  return keys;
}

} // namespace

SBM_Matrix::SBM_Matrix(UInt numBlockRows, UInt numBlockCols, bool symmetric)
    : numBlockRows_(numBlockRows), numBlockCols_(numBlockCols), symmetric_(symmetric) {
  // Symmetry pairs block (i, j) with block (j, i), which needs as many block rows as block
  // columns.
  if (symmetric && numBlockRows != numBlockCols)
    RaiseError("SBM_Matrix::SBM_Matrix: Request for a symmetric SBM_Matrix of dimension "
               << numBlockRows << " x " << numBlockCols
               << "! However, we only support square symmetric matrices!");
  blocks_.Resize(numBlockRows * numBlockCols, nullptr);
}

// Deep copy: the new matrix gets its own duplicate of each block and owns it, even when other is a
// weak copy.
SBM_Matrix::SBM_Matrix(const SBM_Matrix& other)
    : BaseMatrix(other), numBlockRows_(other.numBlockRows_), numBlockCols_(other.numBlockCols_),
      symmetric_(other.symmetric_), entryType_(other.entryType_) {
  blocks_.Resize(other.blocks_.GetSize(), nullptr);
  // The destructor does not run when a constructor throws, so the blocks copied so far are freed
  // here. The array was filled with null first, so DeleteBlocks finds either a finished copy or
  // null.
  try {
    for (UInt k = 0; k < blocks_.GetSize(); ++k)
      if (other.blocks_[k] != nullptr)
        blocks_[k] = GenerateStdMatrixObject(*other.blocks_[k]);
  } catch (...) {
    DeleteBlocks();
    throw;
  }
}

// Weak copy: a view of the leading numBlockRows x numBlockCols blocks of other. It holds the same
// pointers, so changes to the entries show in both matrices, and the blocks must stay alive as
// long as the view is used.
SBM_Matrix::SBM_Matrix(const SBM_Matrix& other, UInt numBlockRows, UInt numBlockCols)
    : BaseMatrix(other), numBlockRows_(numBlockRows), numBlockCols_(numBlockCols),
      symmetric_(other.symmetric_), ownsBlocks_(false), entryType_(other.entryType_) {
  if (numBlockRows > other.numBlockRows_ || numBlockCols > other.numBlockCols_)
    RaiseError("A weak copy cannot view " << numBlockRows << " x " << numBlockCols
               << " blocks of a SBM-matrix with " << other.numBlockRows_ << " x "
               << other.numBlockCols_ << " blocks");
  blocks_.Resize(numBlockRows * numBlockCols, nullptr);
  // Copied by position, because a narrower view numbers its blocks differently: counted row by
  // row, block (1, 0) is number 3 with three block columns but number 2 with two.
  for (UInt i = 0; i < numBlockRows; ++i)
    for (UInt j = 0; j < numBlockCols; ++j)
      Block(i, j) = other.Block(i, j);
}

SBM_Matrix::~SBM_Matrix() {
  if (ownsBlocks_)
    DeleteBlocks();
}

// Resetting each pointer to null keeps a second call harmless, since deleting null does nothing.
void SBM_Matrix::DeleteBlocks() {
  for (UInt k = 0; k < blocks_.GetSize(); ++k) {
    delete blocks_[k];
    blocks_[k] = nullptr;
  }
}

// A null result means an empty block inside the grid; a position outside the grid raises instead.
StdMatrix* SBM_Matrix::GetPointer(UInt row, UInt col) const {
  if (row >= numBlockRows_ || col >= numBlockCols_)
    RaiseError("SBM_Matrix: block (" << row << "," << col << ") is out of range for "
               << numBlockRows_ << " x " << numBlockCols_ << " blocks");
  return Block(row, col);
}

// ---------------------------------------------------------------------------
// blocks
// ---------------------------------------------------------------------------

void SBM_Matrix::SetSubMatrix(UInt row, UInt col, MatrixEntryType entryType,
                              MatrixStorageType storageType, UInt numRows, UInt numCols,
                              UInt numNonZeros, bool allowOverwrite, bool silent) {
  if (!ownsBlocks_)
    RaiseError("As this is a weak copy of a SBM-matrix, I refuse to set a submatrix");
  // Called only for its range check, which has to come before the first use of Block.
  GetPointer(row, col);
  // In a symmetric matrix a request for (2, 1) ends here with a warning and changes nothing, while
  // (1, 2) is stored.
  if (symmetric_ && col < row) {
    RaiseWarning("SBM_Matrix::SetSubMatrix: Not setting sub-matrix at position ( "
                 << row << " , " << col
                 << " ), since SBM_Matrix is symmetric we only store its triangle!");
    return;
  }
  const bool replaces = Block(row, col) != nullptr;
  if (replaces && !allowOverwrite)
    RaiseError("SBM_Matrix::SetSubMatrix: Cowardly refusing the over-write sub-matrix at "
               "position ( " << row << " , " << col << " )");
  // The checks run before an old block is deleted: a refused overwrite
  // keeps it.
  if (entryType_ != NO_ENTRY_TYPE && entryType != entryType_)
    RaiseError("SBM_Matrix::SetSubMatrix: Entry type '" << EntryName(entryType)
               << "' does not match entry type '" << EntryName(entryType_)
               << "' of other sub-matrices");
  // Blocks side by side must agree in their rows, blocks above one another in their columns, and
  // an empty neighbour sets no condition. With a 4 x 3 block at (0, 0), a block at (0, 1) needs 4
  // rows and one at (1, 0) needs 3 columns.
  if (col > 0 && Block(row, col - 1) && Block(row, col - 1)->GetNumRows() != numRows)
    RaiseError("SBM_Matrix::SetSubMatrix: Cannot insert matrix at (" << row << "," << col
               << ") with " << numRows << " rows, since matrix at (" << row << "," << col - 1
               << ") has " << Block(row, col - 1)->GetNumRows() << " rows!");
  if (col + 1 < numBlockCols_ && Block(row, col + 1) && Block(row, col + 1)->GetNumRows() != numRows)
    RaiseError("SBM_Matrix::SetSubMatrix: Cannot insert matrix at (" << row << "," << col
               << ") with " << numRows << "rows, since matrix at (" << row << "," << col + 1
               << ") has " << Block(row, col + 1)->GetNumRows() << " rows!");
  if (row > 0 && Block(row - 1, col) && Block(row - 1, col)->GetNumCols() != numCols)
    RaiseError("SBM_Matrix::SetSubMatrix: Cannot insert matrix at (" << row << " , " << col
               << ") with " << numCols << " columns, since matrix at (" << row - 1 << ","
               << col << ") has " << Block(row - 1, col)->GetNumCols() << " column!");
  if (row + 1 < numBlockRows_ && Block(row + 1, col) && Block(row + 1, col)->GetNumCols() != numCols)
    RaiseError("SBM_Matrix::SetSubMatrix: Cannot insert matrix at (" << row << "," << col
               << ") with " << numCols << "columns, since matrix at (" << row + 1 << ","
               << col << ") has " << Block(row + 1, col)->GetNumCols() << " column!");
  // The new block is created before the old one is deleted, so a failure here also leaves the
  // matrix as it was.
  StdMatrix* block = GenerateStdMatrixObject(entryType, storageType, numRows, numCols, numNonZeros);
  if (block == nullptr)
    RaiseError("SBM_Matrix::SetSubMatrix: Cannot create a sub-matrix of entry type '"
               << EntryName(entryType) << "'");
  if (replaces) {
    delete Block(row, col);
    Block(row, col) = nullptr;
    if (!silent)
      RaiseWarning("SBM_Matrix got overwritten");
  }
  Block(row, col) = block;
  // The first block fixes the entry type, and the check above holds later calls to it, overwrites
  // included.
  entryType_ = entryType;
}

// Takes over block in either case: a weak copy deletes it before raising, so the caller has
// nothing left to free. The position must be empty, because a block already there would be
// overwritten without being deleted.
void SBM_Matrix::AdoptBlock(UInt row, UInt col, StdMatrix* block) {
  if (!ownsBlocks_) {
    delete block;
    RaiseError("As this is a weak copy of a SBM-matrix, I refuse to set a submatrix");
  }
  Block(row, col) = block;
  if (entryType_ == NO_ENTRY_TYPE)
    entryType_ = block->GetEntryType();
}

// ---------------------------------------------------------------------------
// additions
// ---------------------------------------------------------------------------

const SBM_Matrix& SBM_Matrix::AddOperand(const BaseMatrix& mat) const {
  const auto* other = dynamic_cast<const SBM_Matrix*>(&mat);
  if (other == nullptr)
    RaiseError("Invalid cast attempt!");
  if (other->symmetric_ != symmetric_)
    RaiseError("SBM_Matrix::Add: Cannot mix symmetric and unsymmetric matrices in Add() so far!");
  // Compares the number of blocks only, not the sizes inside them.
  if (other->numBlockRows_ != numBlockRows_ || other->numBlockCols_ != numBlockCols_)
    RaiseError("SBM_Matrix::Add: Cannot add a " << other->numBlockRows_ << " x "
               << other->numBlockCols_ << " block matrix to a " << numBlockRows_ << " x "
               << numBlockCols_ << " one");
  return *other;
}

// Adds factor * mat block by block. A block empty in mat contributes nothing, and a position empty
// only in this matrix gains a block, so the block structure can grow.
void SBM_Matrix::Add(Double factor, const BaseMatrix& mat) {
  const SBM_Matrix& other = AddOperand(mat);
  for (UInt i = 0; i < numBlockRows_; ++i)
    for (UInt j = 0; j < numBlockCols_; ++j) {
      const StdMatrix* ob = other.Block(i, j);
      if (ob == nullptr)
        continue;
      if (Block(i, j) != nullptr) {
        Block(i, j)->Add(factor, *ob);
        continue;
      }
      // An empty block counts as zero, so the sum is just the scaled copy. Until AdoptBlock takes
      // it the copy has no owner, which is why a failing Scale must delete it; the position then
      // stays empty.
      StdMatrix* copy = GenerateStdMatrixObject(*ob);
      try {
        copy->Scale(factor);
      } catch (...) {
        delete copy;
        throw;
      }
      AdoptBlock(i, j, copy);
    }
}

// One body for real and complex factors. The map keys choose the block rows and columns, and the
// mapped values are the index sets passed on to the block's own Add. Row keys 0 and 2 with column
// key 1 visit the blocks (0, 1) and (2, 1).
template <class F>
void SBM_Matrix::AddOnSubsets(const F& factor, const SBM_Matrix& other, IndexMap& rowIndices,
                              IndexMap& colIndices) {
  AddOperand(other);
  // The keys are copied before the loops, so entries that indexing the maps may add cannot change
  // which blocks are visited.
  const std::vector<UInt> rows = Taken(rowIndices, numBlockRows_, "row");
  const std::vector<UInt> cols = Taken(colIndices, numBlockCols_, "column");
  for (UInt r : rows)
    for (UInt c : cols) {
      const StdMatrix* ob = other.Block(r, c);
      if (ob == nullptr)
        continue;
      if (Block(r, c) == nullptr) {
        // Only a copy scaled on the sets could stand here; no block format
        // scales on sets, and a refused copy is not kept.
        StdMatrix* copy = GenerateStdMatrixObject(*ob);
        try {
          copy->Scale(factor, rowIndices[r], colIndices[c]);
        } catch (...) {
          delete copy;
          throw;
        }
        AdoptBlock(r, c, copy);
        continue;
      }
      Block(r, c)->Add(factor, *ob, rowIndices[r], colIndices[c]);
    }
}

void SBM_Matrix::Add(Double factor, const SBM_Matrix& other, IndexMap& rowIndices,
                     IndexMap& colIndices) {
  AddOnSubsets(factor, other, rowIndices, colIndices);
}

void SBM_Matrix::Add(const Complex& factor, const SBM_Matrix& other, IndexMap& rowIndices,
                     IndexMap& colIndices) {
  AddOnSubsets(factor, other, rowIndices, colIndices);
}

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

void SBM_Matrix::AccumulateProduct(const SBM_Vector& x, SBM_Vector& y) const {
  // Adds the product to y without clearing it; callers that want the plain product call Init
  // first. The vectors are asked for a block only where the matrix stores one.
  for (UInt i = 0; i < numBlockRows_; ++i) {
    if (symmetric_) {
      // Block (i, k) left of the diagonal is not stored but equals the transpose of (k, i). With
      // three block rows and i = 1, block (0, 1) is applied transposed to part 0 of x here; the
      // loop below then applies (1, 1) and (1, 2) to parts 1 and 2.
      for (UInt k = 0; k < i; ++k)
        if (const StdMatrix* a = Block(k, i)) {
          SingleVector& yi = y.GetSubVector(i);
          a->MultTAdd(x.GetSubVector(k), yi);
        }
    }
    for (UInt j = symmetric_ ? i : 0; j < numBlockCols_; ++j)
      if (const StdMatrix* a = Block(i, j)) {
        SingleVector& yi = y.GetSubVector(i);
        a->MultAdd(x.GetSubVector(j), yi);
      }
  }
}

void SBM_Matrix::MultAdd(const BaseVector& x, BaseVector& y) const {
  AccumulateProduct(In(x), Out(y));
}

void SBM_Matrix::Mult(const BaseVector& x, BaseVector& y) const {
  // Both casts come before Init, so a wrong vector type raises while y is still unchanged. As y is
  // cleared before x is read, the two must be different vectors.
  const SBM_Vector& xs = In(x);
  SBM_Vector& ys = Out(y);
  ys.Init();
  AccumulateProduct(xs, ys);
}

void SBM_Matrix::MultT(const BaseVector& x, BaseVector& y) const {
  // The result is dropped; the call is there to raise on a wrong x before y is cleared.
  In(x);
  Out(y).Init();
  MultTAdd(x, y);
}

void SBM_Matrix::MultTAdd(const BaseVector& x, BaseVector& y) const {
  const SBM_Vector& xs = In(x);
  SBM_Vector& ys = Out(y);
  RaiseWarning("SBM_Matrix::MultTAdd has not yet been tested, my contain bugs");
  // A symmetric matrix equals its transpose, so the ordinary product gives the result.
  if (symmetric_) {
    AccumulateProduct(xs, ys);
    return;
  }
  // Transposed, block (i, j) takes part i of x to part j of y, hence the swapped roles of the
  // indices.
  for (UInt j = 0; j < numBlockCols_; ++j)
    for (UInt i = 0; i < numBlockRows_; ++i)
      if (const StdMatrix* a = Block(i, j)) {
        SingleVector& yj = ys.GetSubVector(j);
        a->MultTAdd(xs.GetSubVector(i), yj);
      }
}

void SBM_Matrix::MultSub(const BaseVector& x, BaseVector& y) const {
  const SBM_Vector& xs = In(x);
  SBM_Vector& ys = Out(y);
  if (symmetric_)
    RaiseError("MultSub not implemented for symmetric SBM_Matrices, since MultTSub is not for "
               "normal matrices!");
  for (UInt i = 0; i < numBlockRows_; ++i)
    for (UInt j = 0; j < numBlockCols_; ++j) {
      const StdMatrix* a = Block(i, j);
      // An absent block of x counts as zero, so there is nothing to subtract.
      if (a == nullptr || Part(xs, j) == nullptr)
        continue;
      if (Part(ys, j) == nullptr)
        RaiseError("Pattern mis-match in SBM_Vectors!");
      SingleVector& yi = ys.GetSubVector(i);
      a->MultSub(xs.GetSubVector(j), yi);
    }
}

void SBM_Matrix::CompRes(BaseVector& r, const BaseVector& x, const BaseVector& b) const {
  SBM_Vector& rs = Out(r);
  const SBM_Vector& xs = In(x);
  // Checks the type of b before r is cleared. Since r is overwritten before x and b are read, it
  // must be a different vector from both.
  In(b);
  rs.Init();
  AccumulateProduct(xs, rs);
  // The factor is passed as Complex or Double to match the entry type of r.
  if (rs.GetEntryType() == COMPLEX)
    rs.Axpy(Complex(-1.0, 0.0), b);
  else
    rs.Axpy(-1.0, b);
}

// ---------------------------------------------------------------------------
// queries, text and files
// ---------------------------------------------------------------------------

void SBM_Matrix::Init() {
  // Empty blocks stay empty, so the block structure survives.
  for (UInt k = 0; k < blocks_.GetSize(); ++k)
    if (blocks_[k] != nullptr)
      blocks_[k]->Init();
}

// Looks at the blocks (i, i) only, up to the smaller grid dimension. The search starts at 0, which
// is also the result when no diagonal block is set.
Double SBM_Matrix::GetMaxDiag() const {
  Double m = 0.0;
  for (UInt i = 0; i < std::min(numBlockRows_, numBlockCols_); ++i)
    if (const StdMatrix* a = Block(i, i))
      m = std::max(m, a->GetMaxDiag());
  return m;
}

MatrixStorageType SBM_Matrix::GetStorageType() const {
  RaiseWarning("what should be the storage type of a SBM_Matrix?");
  return NO_STORAGE_TYPE;
}

// Sums the blocks alone, without the pointer array; a weak copy reports the blocks it shares as
// well.
Double SBM_Matrix::GetMemoryUsage() const {
  Double bytes = 0.0;
  for (UInt k = 0; k < blocks_.GetSize(); ++k)
    if (blocks_[k] != nullptr)
      bytes += blocks_[k]->GetMemoryUsage();
  return bytes;
}

// Positions below the diagonal of a symmetric matrix are listed as empty, since their values are
// held by the mirrored block.
std::string SBM_Matrix::Print(char colSep, char rowSep) const {
  std::ostringstream out;
  for (UInt i = 0; i < numBlockRows_; ++i)
    for (UInt j = 0; j < numBlockCols_; ++j) {
      out << "sub-matrix #" << i << " - " << j << "\n";
      if (const StdMatrix* a = Block(i, j))
        out << "\n--------------\n" << a->Print(colSep, rowSep);
      else
        out << "\n-EMPTY-\n";
    }
  return out.str();
}

// Each stored block is exported under its own name: base name "K" and block (0, 1) give "K_0_1".
// Empty blocks are skipped.
void SBM_Matrix::Export(const std::string& baseName, MatrixOutputFormat format,
                        const std::string& comment) const {
  for (UInt j = 0; j < numBlockCols_; ++j)
    for (UInt i = 0; i < numBlockRows_; ++i)
      if (const StdMatrix* a = Block(i, j))
        a->Export(baseName + "_" + std::to_string(i) + "_" + std::to_string(j), format, comment);
}

void SBM_Matrix::ExportSubMatrices(const std::string& baseName, MatrixOutputFormat format,
                                   const std::string& comment,
                                   const StdVector<UInt>& blockNumbers) const {
  for (UInt n : blockNumbers) {
    // Testing for zero columns first keeps the division below defined.
    if (numBlockCols_ == 0 || n >= blocks_.GetSize())
      RaiseError("SBM_Matrix::ExportSubMatrices: block number " << n << " is out of range for "
                 << numBlockRows_ << " x " << numBlockCols_ << " blocks");
    // Numbers run row by row: with three block columns, number 5 is block (1, 2). A number that
    // names an empty block is passed over silently.
    const UInt i = n / numBlockCols_, j = n % numBlockCols_;
    if (const StdMatrix* a = Block(i, j))
      a->Export(baseName + "_" + std::to_string(i) + "_" + std::to_string(j), format, comment);
  }
}

} // namespace Tessaron

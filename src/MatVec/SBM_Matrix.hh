#ifndef TESSARON_MATVEC_SBM_MATRIX_HH
#define TESSARON_MATVEC_SBM_MATRIX_HH

#include <map>
#include <set>

#include "MatVec/StdMatrix.hh"

namespace Tessaron {

class SBM_Vector;

//! Block matrix of single-block matrices (StdMatrix), one per pair of
//! equation groups, or none (a zero block). Works on SBM_Vector operands
//! block by block. A symmetric block matrix stores its upper block triangle
//! and reads block (j, i) as the transpose of block (i, j). An owning block
//! matrix deletes its blocks; a weak view shares those of another and must
//! not outlive it.
class SBM_Matrix : public BaseMatrix {
public:
  //! Block row -> the rows (or columns) within that block; an empty set
  //! stands for all of them.
  using IndexMap = std::map<UInt, std::set<UInt>>;

  //! All blocks absent; a symmetric matrix must be square.
  SBM_Matrix(UInt numBlockRows, UInt numBlockCols, bool symmetric);
  //! Deep copy: every block copied in its own format.
  SBM_Matrix(const SBM_Matrix& other);
  //! Weak view of the leading numBlockRows x numBlockCols blocks of other.
  SBM_Matrix(const SBM_Matrix& other, UInt numBlockRows, UInt numBlockCols);
  ~SBM_Matrix() override;
  SBM_Matrix& operator=(const SBM_Matrix&) = delete;

  //! Block counts, not scalar sizes.
  UInt GetNumRows() const override { return numBlockRows_; }
  UInt GetNumCols() const override { return numBlockCols_; }
  void Init() override;
  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  //! Every present block as <baseName>_<row>_<col> plus the block's suffix.
  void Export(const std::string& baseName, MatrixOutputFormat format,
              const std::string& comment = "") const override;
  //! this += factor * mat, block by block; a block only mat has is copied.
  void Add(Double factor, const BaseMatrix& mat) override;
  void Mult(const BaseVector& x, BaseVector& y) const override;
  void MultT(const BaseVector& x, BaseVector& y) const override;
  void MultAdd(const BaseVector& x, BaseVector& y) const override;
  void MultTAdd(const BaseVector& x, BaseVector& y) const override;
  void MultSub(const BaseVector& x, BaseVector& y) const override;
  void CompRes(BaseVector& r, const BaseVector& x, const BaseVector& b) const override;
  //! Largest GetMaxDiag of the present diagonal blocks, from 0.0.
  Double GetMaxDiag() const override;
  MatrixStructureType GetStructureType() const override { return SBM; }
  //! Warns, then answers noStorageType.
  MatrixStorageType GetStorageType() const override;
  MatrixEntryType GetEntryType() const override { return entryType_; }
  Double GetMemoryUsage() const override;
  //! Export of the listed blocks only; block number n is block row
  //! n / block columns, block column n % block columns.
  virtual void ExportSubMatrices(const std::string& baseName, MatrixOutputFormat format,
                                 const std::string& comment,
                                 const StdVector<UInt>& blockNumbers) const;

  //! Block (row, col) or null.
  StdMatrix* GetPointer(UInt row, UInt col) const;
  bool IsSymmetric() const { return symmetric_; }
  bool OwnsBlocks() const { return ownsBlocks_; }
  //! Creates block (row, col) as an empty matrix of the given kind; its
  //! pattern and values are set through the block itself.
  void SetSubMatrix(UInt row, UInt col, MatrixEntryType entryType, MatrixStorageType storageType,
                    UInt numRows, UInt numCols, UInt numNonZeros, bool allowOverwrite = false,
                    bool silent = false);
  //! this += factor * other on the given block rows and columns (all when a
  //! map is empty) and, within each block, the rows and columns of its set.
  void Add(Double factor, const SBM_Matrix& other, IndexMap& rowIndices, IndexMap& colIndices);
  void Add(const Complex& factor, const SBM_Matrix& other, IndexMap& rowIndices,
           IndexMap& colIndices);

private:
  StdMatrix*& Block(UInt row, UInt col) { return blocks_[row * numBlockCols_ + col]; }
  StdMatrix* Block(UInt row, UInt col) const { return blocks_[row * numBlockCols_ + col]; }
  void DeleteBlocks();
  //! Operand checks shared by both Add forms.
  const SBM_Matrix& AddOperand(const BaseMatrix& mat) const;
  //! y += A x (symmetric blocks read transposed below the diagonal).
  void AccumulateProduct(const SBM_Vector& x, SBM_Vector& y) const;
  //! Takes a new block at an empty position; deletes it when that fails.
  void AdoptBlock(UInt row, UInt col, StdMatrix* block);
  template <class F>
  void AddOnSubsets(const F& factor, const SBM_Matrix& other, IndexMap& rowIndices,
                    IndexMap& colIndices);

  StdVector<StdMatrix*> blocks_;
  UInt numBlockRows_ = 0;
  UInt numBlockCols_ = 0;
  bool symmetric_ = false;
  bool ownsBlocks_ = true;
  MatrixEntryType entryType_ = NO_ENTRY_TYPE;
};

} // namespace Tessaron

#endif

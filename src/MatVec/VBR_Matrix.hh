#ifndef TESSARON_MATVEC_VBR_MATRIX_HH
#define TESSARON_MATVEC_VBR_MATRIX_HH

#include "MatVec/SparseVELAXMatrix.hh"

namespace Tessaron {

//! Sparse matrix of dense blocks (storage variableBlockRow). Rows are cut
//! into block rows and columns into block columns by the block ranges of
//! the sparsity graph (or one row and column per block without ranges);
//! every block pair holding a coupling is stored whole, row by row. The
//! complex class offers Mult only of the products.
template <class T>
class VBR_Matrix : public SparseVELAXMatrix<T> {
  using Base = SparseVELAXMatrix<T>;
  using Base::ncols_;
  using Base::nnz_;
  using Base::nrows_;

public:
  using IndexSet = StdMatrix::IndexSet;
  using Base::Add;
  using Base::CompRes;
  using Base::Mult;
  using Base::MultAdd;
  using Base::MultSub;
  using Base::MultT;
  using Base::MultTAdd;
  using Base::MultTSub;
  using Base::Scale;
  using Base::SetSparsityPattern;
  using Base::SetMatrixEntry;
  using Base::GetMatrixEntry;
  using Base::AddToMatrixEntry;
  using Base::SetDiagEntry;
  using Base::GetDiagEntry;
  using Base::GetDiagBlock;
  using Base::SetDiagBlock;

  //! Sizes only: no structure and no values until SetSparsityPattern.
  VBR_Matrix(UInt nrows, UInt ncols, UInt nnz) : Base(nrows, ncols, nnz) {}
  VBR_Matrix(const VBR_Matrix& other);
  ~VBR_Matrix() override;
  VBR_Matrix& operator=(const VBR_Matrix&) = delete;

  MatrixStorageType GetStorageType() const override { return VARIABLE_BLOCK_ROW; }
  Double GetMemoryUsage() const override;
  void Init() override;
  //! Number of stored blocks of block row row.
  UInt GetRowSize(UInt row) const override { return blockRowPtr_[row + 1] - blockRowPtr_[row]; }
  T GetDiagValue(UInt row) const override { return data_[diagPos_[row]]; }

  // --- block structure, read by the system report ------------------------------
  UInt GetNumValues() const { return numValues_; }
  UInt GetNumOffDiagEntries() const { return numOffDiagEntries_; }
  float GetBlockRowFactor() const { return blockRowFactor_; }

  // --- pattern --------------------------------------------------------------------
  //! Builds the block structure from a finalised graph; values become zero.
  void SetSparsityPattern(const BaseGraph& graph) override;
  void SetSparsityPattern(const StdMatrix& other) override;

  // --- entries (anywhere inside a stored block) -----------------------------------
  void SetMatrixEntry(UInt row, UInt col, const T& value, bool setCounterPart) override;
  void GetMatrixEntry(UInt row, UInt col, T& value) const override;
  void AddToMatrixEntry(UInt row, UInt col, const T& value) override;
  void SetDiagEntry(UInt row, const T& value) override { data_[diagPos_[row]] = value; }
  void GetDiagEntry(UInt row, T& value) const override { value = data_[diagPos_[row]]; }
  //! Position of (row, col) in the values; refuses one outside every block.
  UInt FindPosition(UInt row, UInt col) const;

  // --- diagonal blocks ------------------------------------------------------------
  void GetDiagBlockInfo(UInt& numRowBlocks, UInt& numColBlocks, UInt& numBlocks) const override;
  void GetDiagBlock(UInt i, Matrix<T>& block) const override;
  void SetDiagBlock(UInt i, const Matrix<T>& block) override;

  // --- products -------------------------------------------------------------------
  void Mult(const Vector<T>& x, Vector<T>& y) const override;
  void MultT(const Vector<T>& x, Vector<T>& y) const override;
  void MultAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultTAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultSub(const Vector<T>& x, Vector<T>& y) const override;
  void MultTSub(const Vector<T>& x, Vector<T>& y) const override;
  void CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const override;

  // --- refused: scaling, additions, listing ----------------------------------------
  void Scale(Double factor) override;
  void Scale(Double factor, const IndexSet& rows, const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  //! Block rows, their blocks, rows and columns in ascending order.
  void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const override;

private:
  void FreeStructure();
  //! Block row holding row, starting from the proportional guess.
  UInt FindBlockRow(UInt row) const;
  //! The real block products through dgemv: y_rows += alpha B x_cols, or
  //! with transposed y_cols += alpha B^T x_rows.
  void BlockProducts(const Double* x, Double* y, Double alpha, bool transposed) const;
  //! The real block products on vectors; the complex class refuses.
  void RealProduct(const Vector<T>& x, Vector<T>& y, Double alpha, bool transposed,
                   const char* complexRefusal) const;

  UInt numValues_ = 0;
  UInt numBlockRows_ = 0;
  UInt numBlockCols_ = 0;
  UInt numBlocks_ = 0;
  UInt* rowBlockStart_ = nullptr;
  UInt* colBlockStart_ = nullptr;
  UInt* blockOffset_ = nullptr;
  UInt* blockColInd_ = nullptr;
  UInt* blockRowPtr_ = nullptr;
  UInt* diagPos_ = nullptr;
  UInt* diagBlockOffset_ = nullptr;
  T* data_ = nullptr;
  float blockRowFactor_ = 0.0f;
  UInt numOffDiagEntries_ = 0;
};

extern template class VBR_Matrix<Double>;
extern template class VBR_Matrix<Complex>;

} // namespace Tessaron

#endif

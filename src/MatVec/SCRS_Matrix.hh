#ifndef TESSARON_MATVEC_SCRS_MATRIX_HH
#define TESSARON_MATVEC_SCRS_MATRIX_HH

#include "MatVec/SparseVELAXMatrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class PatternPool;

//! Symmetric sparse matrix (storage sparseSym): the diagonal and the upper
//! triangle in compressed rows, each row beginning with its diagonal and
//! ascending after it. A stored (i, j) stands for a(i,j) and a(j,i); complex
//! matrices are complex symmetric, never conjugated. GetNnz counts both
//! triangles; numEntries_ the stored ones. The matrix also carries the
//! index ranges of its diagonal blocks for block preconditioners.
template <class T>
class SCRS_Matrix : public SparseVELAXMatrix<T> {
  using Base = SparseVELAXMatrix<T>;
  using Base::ncols_;
  using Base::nnz_;
  using Base::nrows_;

public:
  using IndexSet = StdMatrix::IndexSet;
  using BlockRange = std::pair<UInt, UInt>;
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

  //! Stores rows + (nnz - rows) / 2 zero values, no pattern yet. A count nnz
  //! below the row count is refused: every row stores its diagonal.
  SCRS_Matrix(UInt nrows, UInt ncols, UInt nnz);
  //! Shares a pooled pattern, else copies it; the block lists start empty.
  SCRS_Matrix(const SCRS_Matrix& other);
  ~SCRS_Matrix() override;
  SCRS_Matrix& operator=(const SCRS_Matrix&) = delete;

  MatrixStorageType GetStorageType() const override { return SPARSE_SYM; }
  Double GetMemoryUsage() const override;
  void Init() override;
  UInt GetNumStoredEntries() const { return numEntries_; }
  UInt GetRowSize(UInt row) const override { return rowPtr_[row + 1] - rowPtr_[row]; }
  UInt GetMaxRowSize() const override;
  const UInt* GetRowPointer() const override { return rowPtr_; }
  UInt* GetRowPointer() override { return rowPtr_; }
  const UInt* GetColPointer() const override { return colInd_; }
  UInt* GetColPointer() override { return colInd_; }
  const T* GetDataPointer() const override { return data_; }
  T* GetDataPointer() override { return data_; }
  T GetDiagValue(UInt row) const override { return data_[rowPtr_[row]]; }

  void SetSparsityPattern(const BaseGraph& graph) override;
  void SetSparsityPattern(const StdMatrix& other) override;
  void SetSparsityPattern(PatternPool* pool, UInt patternId) override;
  UInt TransferPatternToPool(PatternPool* pool) override;

  void SetMatrixEntry(UInt row, UInt col, const Complex& value, bool setCounterPart) override;
  void SetMatrixEntry(UInt row, UInt col, const Double& value, bool setCounterPart) override;
  void GetMatrixEntry(UInt row, UInt col, Complex& value) const override;
  void GetMatrixEntry(UInt row, UInt col, Double& value) const override;
  void AddToMatrixEntry(UInt row, UInt col, const Complex& value) override;
  void AddToMatrixEntry(UInt row, UInt col, const Double& value) override;
  //! Entries of the lower triangle are left out, as with AddToMatrixEntry.
  void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                        const Complex* values, bool transposed) override;
  void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                        const Double* values, bool transposed) override;
  void SetDiagEntry(UInt row, const Complex& value) override;
  void SetDiagEntry(UInt row, const Double& value) override;
  void GetDiagEntry(UInt row, Complex& value) const override;
  void GetDiagEntry(UInt row, Double& value) const override;
  void CopySCRSMatrix2Vec(Complex*& dense) const override;

  void GetDiagBlockInfo(UInt& numRowBlocks, UInt& numColBlocks, UInt& product) const override;
  void GetDiagBlock(UInt i, Matrix<Complex>& block) const override;
  void GetDiagBlock(UInt i, Matrix<Double>& block) const override;

  void Mult(const Vector<T>& x, Vector<T>& y) const override;
  void MultT(const Vector<T>& x, Vector<T>& y) const override { Mult(x, y); }
  void MultAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultTAdd(const Vector<T>& x, Vector<T>& y) const override { MultAdd(x, y); }
  void MultSub(const Vector<T>& x, Vector<T>& y) const override;
  void MultTSub(const Vector<T>& x, Vector<T>& y) const override { MultSub(x, y); }
  void CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const override;

  void Scale(const Complex& factor) override;
  void Scale(Double factor) override;
  void Scale(Double factor, const IndexSet& rows, const IndexSet& cols) override;
  void Add(const Complex& factor, const StdMatrix& mat) override;
  void Add(Double factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;

  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  std::string Dump() const override;
  void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const override;

private:
  bool HasPattern() const { return rowPtr_ != nullptr || colInd_ != nullptr || patternPool_ != nullptr; }
  template <class V> void SetTyped(UInt row, UInt col, const V& value, bool setCounterPart);
  template <class V> void GetTyped(UInt row, UInt col, V& value) const;
  template <class V> void AddTyped(UInt row, UInt col, const V& value);
  template <class V>
  void AddBlockTyped(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                     const V* values, bool transposed);
  template <class V> void SetDiagTyped(UInt row, const V& value);
  template <class V> void GetDiagTyped(UInt row, V& value) const;
  //! Position of (row, col) with row <= col, or after the report an error.
  UInt FindOrFail(UInt row, UInt col, UInt reportRow, UInt reportCol) const;
  template <class S> void CheckSamePattern(const SCRS_Matrix<S>& other) const;
  template <class F, class S>
  void AddOnSets(const F& factor, const SCRS_Matrix<S>& other, const IndexSet& rows,
                 const IndexSet& cols);
  template <class B> void FillDiagBlock(UInt i, B& block) const;
  //! y += sign * A x over the stored triangle.
  void SymmetricProduct(const Vector<T>& x, Vector<T>& y, bool subtract) const;

  template <class S> friend class SCRS_Matrix;

  UInt numEntries_ = 0;
  UInt* rowPtr_ = nullptr;
  UInt* colInd_ = nullptr;
  T* data_ = nullptr;
  StdVector<BlockRange> rowBlocks_;
  StdVector<BlockRange> colBlocks_;
  PatternPool* patternPool_ = nullptr;
  UInt patternId_ = 0;
};

extern template class SCRS_Matrix<Double>;
extern template class SCRS_Matrix<Complex>;

} // namespace Tessaron

#endif

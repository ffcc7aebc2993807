#ifndef TESSARON_MATVEC_CRS_MATRIX_HH
#define TESSARON_MATVEC_CRS_MATRIX_HH

#include <memory>

#include "MatVec/SparseVELAXMatrix.hh"

namespace Tessaron {

class PatternPool;
template <class T> class SCRS_Matrix;

//! Order of the entries within each compressed row.
enum CRS_SubFormat : int {
  UNSORTED = 0,       //!< any order
  LEX = 1,            //!< columns strictly ascending
  LEX_DIAG_FIRST = 2, //!< the diagonal first, then ascending columns
};

//! General sparse matrix in compressed rows (storage sparseNonSym). It owns
//! its values; its pattern (row pointers, column indices, diagonal
//! positions) is its own or, after TransferPatternToPool or SetSparsityPattern
//! from a pool, shared through a PatternPool. Indices are 0-based. A row
//! without diagonal keeps diagonal position 0 for raw readers; the diagonal
//! accessors know such rows and answer 0 (SetDiagEntry refuses).
template <class T>
class CRS_Matrix : public SparseVELAXMatrix<T> {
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

  static constexpr UInt NOT_FOUND = 0xFFFFFFFFu;

  //! nnz zero values, no pattern yet, sub-format UNSORTED.
  CRS_Matrix(UInt nrows, UInt ncols, UInt nnz);
  //! Shares a pooled pattern with the source, else copies all arrays.
  CRS_Matrix(const CRS_Matrix& other);
  //! The full matrix of a symmetric one: both triangles, sub-format UNSORTED.
  explicit CRS_Matrix(const SCRS_Matrix<T>& sym);
  //! An n x n matrix copying plain compressed-row arrays.
  CRS_Matrix(UInt n, UInt nnz, const UInt* rowPtr, const UInt* colInd, const Double* values)
    requires IsDoubleV<T>;
  //! The rectangular form of the array constructor.
  CRS_Matrix(UInt nrows, UInt ncols, UInt nnz, const UInt* rowPtr, const UInt* colInd,
             const Double* values)
    requires IsDoubleV<T>;
  //! Takes over compressed-row arrays made by new[] instead of copying them:
  //! nrows + 1 row pointers, and columns and values of rowPtr[nrows]
  //! entries; checked as the copying constructor checks them.
  CRS_Matrix(UInt nrows, UInt ncols, std::unique_ptr<UInt[]> rowPtr, std::unique_ptr<UInt[]> colInd,
             std::unique_ptr<Double[]> values)
    requires IsDoubleV<T>;
  ~CRS_Matrix() override;
  CRS_Matrix& operator=(const CRS_Matrix&) = delete;

  // --- type and size answers -------------------------------------------------
  MatrixStorageType GetStorageType() const override { return SPARSE_NON_SYM; }
  Double GetMemoryUsage() const override;
  void Init() override;
  UInt GetRowSize(UInt row) const override { return rowPtr_[row + 1] - rowPtr_[row]; }
  UInt GetMaxRowSize() const override;
  const UInt* GetRowPointer() const override { return rowPtr_; }
  UInt* GetRowPointer() override { return rowPtr_; }
  const UInt* GetColPointer() const override { return colInd_; }
  UInt* GetColPointer() override { return colInd_; }
  const T* GetDataPointer() const override { return data_; }
  T* GetDataPointer() override { return data_; }
  const UInt* GetDiagPointer() const { return diagPtr_; }
  CRS_SubFormat GetSubFormat() const { return subFormat_; }
  void SetSubFormat(CRS_SubFormat format) { subFormat_ = format; }
  UInt GetPatternId() const { return patternId_; }

  // --- pattern ------------------------------------------------------------------
  void SetSparsityPattern(const BaseGraph& graph) override;
  void SetSparsityPattern(const StdMatrix& other) override;
  void SetSparsityPattern(PatternPool* pool, UInt patternId) override;
  UInt TransferPatternToPool(PatternPool* pool) override;
  void ConvertToSubFormat(CRS_SubFormat target);

  // --- entries --------------------------------------------------------------------
  void SetMatrixEntry(UInt row, UInt col, const Complex& value, bool setCounterPart) override;
  void SetMatrixEntry(UInt row, UInt col, const Double& value, bool setCounterPart) override;
  void GetMatrixEntry(UInt row, UInt col, Complex& value) const override;
  void GetMatrixEntry(UInt row, UInt col, Double& value) const override;
  void AddToMatrixEntry(UInt row, UInt col, const Complex& value) override;
  void AddToMatrixEntry(UInt row, UInt col, const Double& value) override;
  void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                        const Complex* values, bool transposed) override;
  void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                        const Double* values, bool transposed) override;
  void SetDiagEntry(UInt row, const Complex& value) override;
  void SetDiagEntry(UInt row, const Double& value) override;
  void GetDiagEntry(UInt row, Complex& value) const override;
  void GetDiagEntry(UInt row, Double& value) const override;
  T GetDiagValue(UInt row) const override;
  //! The value of (row, col) and true when it is stored; false otherwise.
  bool TryGetMatrixEntry(UInt row, UInt col, T& value) const;
  bool GetEntry(UInt row, UInt col, T& value) const { return TryGetMatrixEntry(row, col, value); }
  //! Position of (row, col) in the arrays, NOT_FOUND when not stored.
  UInt FindEntry(UInt row, UInt col) const;

  // --- products -------------------------------------------------------------------
  void Mult(const Vector<T>& x, Vector<T>& y) const override;
  void MultT(const Vector<T>& x, Vector<T>& y) const override;
  void MultAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultTAdd(const Vector<T>& x, Vector<T>& y) const override;
  void MultSub(const Vector<T>& x, Vector<T>& y) const override;
  void MultTSub(const Vector<T>& x, Vector<T>& y) const override;
  void CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const override;
  //! Products of a real matrix with complex vectors.
  template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
  void Mult(const Vector<V>& x, Vector<V>& y) const;
  template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
  void MultT(const Vector<V>& x, Vector<V>& y) const;
  template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
  void MultAdd(const Vector<V>& x, Vector<V>& y) const;
  template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
  void MultTAdd(const Vector<V>& x, Vector<V>& y) const;
  //! Row i times x.
  T MultRow(UInt row, const Vector<T>& x) const;

  // --- scaling and additions --------------------------------------------------------
  void Scale(const Complex& factor) override;
  void Scale(Double factor) override;
  void Scale(Double factor, const IndexSet& rows, const IndexSet& cols) override;
  void Add(const Complex& factor, const StdMatrix& mat) override;
  void Add(Double factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;

  // --- array exchange and the Galerkin product ---------------------------------------
  //! Pattern and values from compressed-row arrays, for a matrix without a
  //! pattern; the arrays are checked first and a refusal changes nothing.
  void SetFromCSR(const StdVector<UInt>& rowPtr, const StdVector<UInt>& colInd,
                  const StdVector<T>& values);
  //! Writes the arrays into outputs that already hold rows + 1 and nnz
  //! entries (they are not resized).
  void CopyToCSR(StdVector<UInt>& colInd, StdVector<UInt>& rowPtr, StdVector<T>& values) const;
  void GetCSRArrays(StdVector<UInt>& colInd, StdVector<UInt>& rowPtr, StdVector<T>& values) const {
    CopyToCSR(colInd, rowPtr, values);
  }
  //! Column by column into caller arrays of cols + 1, nnz and nnz entries;
  //! rows ascend within a column.
  void CopyToCSC(UInt* colPtr, UInt* rowInd, T* values) const;
  //! The multigrid's Galerkin product into compressed-row arrays: type 1
  //! gives P^T B P, type 2 gives P B^T P^T (columns ascending). With setThis
  //! the arrays become this matrix's pattern and values (SetFromCSR).
  void MultTriple_MKL(const CRS_Matrix<Double>& B, const StdMatrix& P, StdVector<UInt>& rowPtr,
                      StdVector<UInt>& colInd, StdVector<Double>& values, int type, bool setThis);

  // --- text ---------------------------------------------------------------------------
  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  std::string Dump() const override;
  void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const override;

private:
  //! Arrays of an own pattern for the current sizes.
  void AllocatePattern();
  void FreeOwnPattern();
  //! Copies a pooled pattern into own arrays and leaves the pool.
  void DetachFromPool();
  bool HasPattern() const { return rowPtr_ != nullptr || colInd_ != nullptr || patternPool_ != nullptr; }
  //! Diagonal positions found anew after the entries moved.
  void FindDiagonals();
  bool HasDiagonal(UInt row) const;
  //! Sorts positions [lo, hi) of the arrays by column.
  void SortRange(UInt lo, UInt hi);
  void SwapEntries(UInt a, UInt b);
  template <class V> void SetTyped(UInt row, UInt col, const V& value, bool setCounterPart);
  template <class V> void GetTyped(UInt row, UInt col, V& value) const;
  template <class V> void AddTyped(UInt row, UInt col, const V& value);
  template <class V>
  void AddBlockTyped(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                     const V* values, bool transposed);
  template <class V> void SetDiagTyped(UInt row, const V& value);
  template <class V> void GetDiagTyped(UInt row, V& value) const;
  //! Position of (row, col) or, after printing the matrix, an error naming op.
  UInt FindOrFail(UInt row, UInt col, const char* op) const;
  //! Throws unless other has this pattern; shared arrays pass at once.
  template <class S> void CheckSamePattern(const CRS_Matrix<S>& other) const;
  //! values[k] += factor * other[k] on the positions that keep(k) selects.
  template <class F, class S> void AddPositions(const F& factor, const S* other, UInt lo, UInt hi);
  template <class F, class S>
  void AddOnSets(const F& factor, const CRS_Matrix<S>& other, const IndexSet& rows,
                 const IndexSet& cols);
  template <class V, bool ADD, bool SUB> void RowProduct(const V* x, V* y) const;
  template <class V> void ColumnProduct(const V* x, V* y, bool subtract) const;

  template <class S> friend class CRS_Matrix;

  UInt* rowPtr_ = nullptr;
  UInt* colInd_ = nullptr;
  UInt* diagPtr_ = nullptr;
  T* data_ = nullptr;
  CRS_SubFormat subFormat_ = UNSORTED;
  PatternPool* patternPool_ = nullptr;
  UInt patternId_ = 0;
};

extern template class CRS_Matrix<Double>;
extern template void CRS_Matrix<Double>::Mult(const Vector<Complex>&, Vector<Complex>&) const;
extern template void CRS_Matrix<Double>::MultT(const Vector<Complex>&, Vector<Complex>&) const;
extern template void CRS_Matrix<Double>::MultAdd(const Vector<Complex>&, Vector<Complex>&) const;
extern template void CRS_Matrix<Double>::MultTAdd(const Vector<Complex>&, Vector<Complex>&) const;
extern template class CRS_Matrix<Complex>;

} // namespace Tessaron

#endif

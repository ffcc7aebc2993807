#ifndef TESSARON_MATVEC_STDMATRIX_HH
#define TESSARON_MATVEC_STDMATRIX_HH

#include <set>
#include <string>

#include "MatVec/BaseMatrix.hh"

namespace Tessaron {

class BaseGraph;
class PatternPool;
class SingleVector;
template <class T> class Matrix;

//! The abstract single-block matrix. It holds the row and column counts and
//! supplies the defaults of the single-block operations: the BaseVector
//! entry points narrow their operands to SingleVector, most optional
//! operations refuse with a fixed text. Of each pair of overloads the complex
//! one comes first.
class StdMatrix : public BaseMatrix {
public:
  using IndexSet = std::set<UInt>;

  UInt GetNumRows() const override { return nrows_; }
  UInt GetNumCols() const override { return ncols_; }
  void Export(const std::string& baseName, MatrixOutputFormat format,
              const std::string& comment = "") const override;
  void Add(Double factor, const BaseMatrix& mat) override;
  void Mult(const BaseVector& x, BaseVector& y) const override;
  void MultT(const BaseVector& x, BaseVector& y) const override;
  void MultAdd(const BaseVector& x, BaseVector& y) const override;
  void MultTAdd(const BaseVector& x, BaseVector& y) const override;
  void MultSub(const BaseVector& x, BaseVector& y) const override;
  void Scale(const Complex& factor) override;
  void Scale(Double factor) override;
  void CompRes(BaseVector& r, const BaseVector& x, const BaseVector& b) const override;
  MatrixStructureType GetStructureType() const override { return SPARSE; }
  MatrixStorageType GetStorageType() const override;

  //! Number of sub-matrices of a single-block matrix: always 1.
  virtual UInt GetNumSubMatrices() const { return 1; }
  //! Stored non-zero count.
  virtual UInt GetNnz() const;
  //! Writes the file under exactly this name.
  virtual void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const = 0;
  virtual void CompRes(SingleVector& r, const SingleVector& x, const SingleVector& b) const = 0;
  //! this += factor * mat on the entries of the given rows and columns; an
  //! empty set stands for all rows or all columns.
  virtual void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
                   const IndexSet& cols) = 0;
  virtual void Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
                   const IndexSet& cols) = 0;
  virtual void Add(const Complex& factor, const StdMatrix& mat) = 0;
  virtual void Add(Double factor, const StdMatrix& mat) = 0;
  virtual void Mult(const SingleVector& x, SingleVector& y) const = 0;
  virtual void MultT(const SingleVector& x, SingleVector& y) const = 0;
  virtual void MultAdd(const SingleVector& x, SingleVector& y) const = 0;
  virtual void MultTAdd(const SingleVector& x, SingleVector& y) const = 0;
  virtual void MultSub(const SingleVector& x, SingleVector& y) const = 0;
  //! y -= A^T x
  virtual void MultTSub(const SingleVector& x, SingleVector& y) const;
  virtual void Scale(const Complex& factor, const IndexSet& rows, const IndexSet& cols);
  virtual void Scale(Double factor, const IndexSet& rows, const IndexSet& cols);
  //! Number of row blocks, of column blocks and their product.
  virtual void GetDiagBlockInfo(UInt& numRowBlocks, UInt& numColBlocks, UInt& product) const;
  virtual void GetDiagBlock(UInt i, Matrix<Complex>& block) const;
  virtual void GetDiagBlock(UInt i, Matrix<Double>& block) const;
  virtual void SetDiagBlock(UInt i, const Matrix<Complex>& block);
  virtual void SetDiagBlock(UInt i, const Matrix<Double>& block);
  virtual void SetSparsityPattern(const StdMatrix& other);
  virtual void SetSparsityPattern(PatternPool* pool, UInt patternId);
  virtual void SetSparsityPattern(const BaseGraph& graph) = 0;
  //! Hands the own pattern to the pool; returns its pattern id.
  virtual UInt TransferPatternToPool(PatternPool* pool);
  virtual void SetMatrixEntry(UInt row, UInt col, const Complex& value, bool setCounterPart);
  virtual void SetMatrixEntry(UInt row, UInt col, const Double& value, bool setCounterPart);
  virtual void GetMatrixEntry(UInt row, UInt col, Complex& value) const;
  virtual void GetMatrixEntry(UInt row, UInt col, Double& value) const;
  //! Dense row-major copy of a symmetric matrix, allocated with new[] and
  //! owned by the caller. Does nothing unless a class supplies it.
  virtual void CopySCRSMatrix2Vec(Complex*& dense) const;
  virtual void AddToMatrixEntry(UInt row, UInt col, const Complex& value);
  virtual void AddToMatrixEntry(UInt row, UInt col, const Double& value);
  //! Adds the row-major numRows x numCols block values: values[p * numCols + q]
  //! goes to (rows[p], cols[q]), with transposed to (cols[q], rows[p]), in
  //! the block's order, as AddToMatrixEntry of each entry would. Compressed-row
  //! storages find the positions row by row and refuse a block with an
  //! entry they do not store before adding anything.
  virtual void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                                const Complex* values, bool transposed);
  virtual void AddToMatrixBlock(UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                                const Double* values, bool transposed);
  virtual void SetDiagEntry(UInt row, const Complex& value);
  virtual void SetDiagEntry(UInt row, const Double& value);
  virtual void GetDiagEntry(UInt row, Complex& value) const;
  virtual void GetDiagEntry(UInt row, Double& value) const;

  //! The Harwell-Boeing file <baseName>.<type code> of a compressed-row
  //! (compressed by columns first) or symmetric compressed-row matrix.
  void ExportHarwellBoeing(const std::string& baseName, bool isComplex) const;
  //! The stored column indices of a compressed-row or symmetric
  //! compressed-row matrix, each + 1 with oneBased; empty for other kinds.
  void CopyColIndices(StdVector<UInt>& out, bool oneBased) const;
  //! The first row-count row pointers (+ 1 with oneBased) and, with
  //! appendCount, the stored entry count itself as the last element.
  void CopyRowPointers(StdVector<UInt>& out, bool oneBased, bool appendCount) const;

protected:
  StdMatrix() = default;
  StdMatrix(UInt nrows, UInt ncols) : nrows_(nrows), ncols_(ncols) {}
  StdMatrix(const StdMatrix&) = default;

  UInt nrows_ = 0;
  UInt ncols_ = 0;
};

} // namespace Tessaron

#endif

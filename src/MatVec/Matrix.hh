#ifndef TESSARON_MATVEC_MATRIX_HH
#define TESSARON_MATVEC_MATRIX_HH

#include <ostream>
#include <string>
#include <type_traits>

#include <boost/container/small_vector.hpp>

#include "MatVec/DenseMatrix.hh"
#include "MatVec/Vector.hh"

//! Expression-template base of the dense matrix: products and transposes
//! are lazy and evaluated into the target on assignment.
template <class T, class M>
class Dim2 {
public:
  virtual ~Dim2() {}
};

namespace Tessaron {

//! Unit of the matrix buffer: keeps the buffer aligned for any entry type.
struct alignas(16) MatrixChunk {
  unsigned char bytes[16];
};

//! Small dense matrix of UInt, Double or Complex entries. One buffer holds
//! the table of row pointers followed by all entries, contiguous in
//! row-major order; matrices up to 6 x 6 fit into the object itself. The
//! buffer only grows. Row pointers point into the object's own buffer, so
//! copies rebuild them instead of copying them.
template <class T>
class Matrix : public DenseMatrix, public ::Dim2<T, Matrix<T>> {
public:
  using value_type = T;
  //! Chunks needed for a 6 x 6 matrix: the inline capacity.
  static constexpr UInt INLINE_CHUNKS =
      (6 * sizeof(T*) + 36 * sizeof(T) + sizeof(MatrixChunk) - 1) / sizeof(MatrixChunk);
  using Buffer = boost::container::small_vector<MatrixChunk, INLINE_CHUNKS>;

  Matrix() = default;
  //! rows x cols zero entries.
  Matrix(UInt rows, UInt cols);
  Matrix(const Matrix& other);
  ~Matrix() override = default;
  Matrix& operator=(const Matrix& other);
  //! Evaluates a lazy product or transpose into this matrix (resized first).
  template <class E>
    requires requires(const E& e) { e.IsMatrixExpression(); }
  Matrix& operator=(const E& expr);

  // --- shape and access -----------------------------------------------------
  UInt GetNumRows() const { return rows_; }
  UInt GetNumCols() const { return cols_; }
  //! Row i; m[i][j] is entry (i, j). No bounds check.
  T* operator[](UInt i) { return rowPointers_[i]; }
  const T* operator[](UInt i) const { return rowPointers_[i]; }
  T& operator()(UInt i, UInt j) { return rowPointers_[i][j]; }
  const T& operator()(UInt i, UInt j) const { return rowPointers_[i][j]; }
  //! First of the rows * cols contiguous entries, or null without entries.
  T* GetPointer() { return rowPointers_ ? rowPointers_[0] : nullptr; }
  const T* GetPointer() const { return rowPointers_ ? rowPointers_[0] : nullptr; }
  //! Bytes the buffer holds without growing.
  std::size_t GetCapacityBytes() const { return buffer_.capacity() * sizeof(MatrixChunk); }

  //! New shape; entries keep their values only when the shape is unchanged.
  void Resize(UInt rows, UInt cols);
  void Resize(UInt n) { Resize(n, n); }
  void Init();
  //! Every entry set to value.
  void Init(const T& value);

  // --- element-wise ---------------------------------------------------------
  Matrix& operator*=(const T& factor);
  //! this = factor * m; with allowMismatch the overlapping block only.
  void Assign(const Matrix& m, const T& factor, bool allowMismatch);
  Matrix<Double> GetPart(ComplexPart part) const requires IsComplexV<T>;
  void GetPart(Matrix<Double>& out, ComplexPart part) const requires IsComplexV<T> {
    out = GetPart(part);
  }
  void SetPart(ComplexPart part, const Matrix<Double>& m, bool zeroOther) requires IsComplexV<T>;

  // --- sub-matrices ---------------------------------------------------------
  void GetSubMatrix(Matrix& out, const StdVector<UInt>& rowIndices,
                    const StdVector<UInt>& colIndices) const;
  void SetSubMatrix(const Matrix& m, const StdVector<UInt>& rowIndices,
                    const StdVector<UInt>& colIndices);
  void SetSubMatrix(const Matrix<Double>& m, UInt rowOffset, UInt colOffset) requires IsDoubleV<T>;
  //! The same as GetSubMatrix and SetSubMatrix by index lists.
  void ExtractSubMatrix(Matrix& out, const StdVector<UInt>& rowIndices,
                        const StdVector<UInt>& colIndices) const {
    GetSubMatrix(out, rowIndices, colIndices);
  }
  void InsertSubMatrix(const Matrix& m, const StdVector<UInt>& rowIndices,
                       const StdVector<UInt>& colIndices) {
    SetSubMatrix(m, rowIndices, colIndices);
  }

  // --- products -------------------------------------------------------------
  void Transpose(Matrix& result) const;
  void Determinant(Double& det) const requires IsDoubleV<T>;
  //! c = this * b; c must already have the product's shape.
  void Mult(const DenseMatrix& b, DenseMatrix& c) const requires IsDoubleV<T>;
  //! c = transpose(this) * b; c must already have the product's shape.
  void MultT(const DenseMatrix& b, DenseMatrix& c) const requires IsDoubleV<T>;
  //! c = alpha * op(this) * op(b) + beta * c through BLAS gemm; c must
  //! already have the product's shape. conjugate makes op the conjugate
  //! transpose of complex matrices.
  void MultBlas(const Matrix& b, Matrix& c, bool transA, bool transB, const T& alpha,
                const T& beta, bool conjugate = false) const requires IsFloatingV<T>;

  // --- inversion and rotation -----------------------------------------------
  //! Inverse (left pseudo-inverse when not square) into another matrix.
  void Invert(Matrix<Double>& result) const requires IsDoubleV<T>;
  //! (A^T A)^-1 A^T of this matrix A.
  void PseudoInverse(Matrix<Double>& result) const requires IsDoubleV<T>;
  //! In-place inverse through LAPACK getrf/getri.
  void InvertLapack() requires IsFloatingV<T>;
  //! This tensor expressed with the rotation rot (second-order tensors and
  //! Voigt material and coupling tensors).
  void Rotate(const Matrix<Double>& rot, Matrix<T>& result) const requires IsFloatingV<T>;

  // --- text -----------------------------------------------------------------
  std::string ToString(ToStringFormat format = ToStringFormat(2), const std::string& rowSeparator = "",
                       int precision = -1) const override;
  std::string ToXmlString(const std::string& tag, int indent, bool withPart,
                          const std::string& attributes) const override;

private:
  void CopyEntries(const Matrix& other);
  UInt NumEntries() const { return rows_ * cols_; }

  UInt rows_ = 0;
  UInt cols_ = 0;
  T** rowPointers_ = nullptr;
  Buffer buffer_;
};

//! Scientific notation, precision 7, one row per line.
std::ostream& operator<<(std::ostream& out, const Matrix<Double>& m);

extern template class Matrix<UInt>;
extern template class Matrix<Double>;
extern template class Matrix<Complex>;

} // namespace Tessaron

#include "MatVec/MatrixExpressions.hh"

namespace Tessaron {

template <class T>
template <class E>
  requires requires(const E& e) { e.IsMatrixExpression(); }
Matrix<T>& Matrix<T>::operator=(const E& expr) {
  const UInt rows = expr.GetNumRows();
  const UInt cols = expr.GetNumCols();
  Resize(rows, cols);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j)
      rowPointers_[i][j] = expr(i, j);
  return *this;
}

} // namespace Tessaron

#endif

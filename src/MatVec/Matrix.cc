/*
 * Implements dense matrices whose single buffer holds a table of row pointers followed by the
 * entries, row after row. Resize builds that layout and has to run before entries are touched;
 * element-wise methods then treat the entries as one flat array, while products and sub-matrices
 * go through the row table. BLAS and LAPACK read the same memory as column-major transposes, which
 * settles the operand order in MultBlas and lets InvertLapack work in place. Invert picks closed
 * forms, elimination or PseudoInverse, and PseudoInverse hands its larger normal matrices back to
 * Invert. Rotation and text output build on these parts.
 */
#include "MatVec/Matrix.hh"

#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <vector>

#include "MatVec/MatrixSizeStatistics.hh"
#include "Utils/NumericLibraries.hh"

// Dense BLAS and LAPACK through their standard Fortran interfaces. The
// trailing lengths are the hidden lengths of the character arguments.
extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b,
            const int* ldb, const double* beta, double* c, const int* ldc, std::size_t,
            std::size_t);
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, std::size_t, std::size_t);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv,
             int* info);
void zgetri_(const int* n, std::complex<double>* a, const int* lda, const int* ipiv,
             std::complex<double>* work, const int* lwork, int* info);
}

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, dgemm_);
VRT_LAZY_FUNCTION(LapackLibrary, zgemm_);
VRT_LAZY_FUNCTION(LapackLibrary, dgetrf_);
VRT_LAZY_FUNCTION(LapackLibrary, dgetri_);
VRT_LAZY_FUNCTION(LapackLibrary, zgetrf_);
VRT_LAZY_FUNCTION(LapackLibrary, zgetri_);

} // namespace

// ---------------------------------------------------------------------------
// construction and shape
// ---------------------------------------------------------------------------

template <class T>
Matrix<T>::Matrix(UInt rows, UInt cols) {
  // Init writes through the row table, so it can only follow Resize.
  Resize(rows, cols);
  Init();
}

// A memberwise copy would leave rowPointers_ aimed into the other matrix's buffer. The bases are
// therefore default-constructed, Resize builds a table of this matrix's own, and only the entries
// are copied.
template <class T>
Matrix<T>::Matrix(const Matrix& other) : DenseMatrix(), ::Dim2<T, Matrix<T>>() {
  Resize(other.rows_, other.cols_);
  CopyEntries(other);
}

template <class T>
Matrix<T>& Matrix<T>::operator=(const Matrix& other) {
  if (this == &other)
    return *this;
  Resize(other.rows_, other.cols_);
  CopyEntries(other);
  return *this;
}

// Both matrices must already have the same shape, since the count is taken from this one alone.
template <class T>
void Matrix<T>::CopyEntries(const Matrix& other) {
  const UInt n = NumEntries();
  // An empty matrix has a null row table, so rowPointers_[0] must not be read.
  if (n == 0)
    return;
  T* dst = rowPointers_[0];
  const T* src = other.rowPointers_[0];
  for (UInt k = 0; k < n; ++k)
    dst[k] = src[k];
}

// Entries keep their values only if the shape stays the same. After a change of shape they hold
// leftover bytes at shifted positions, so the caller has to fill them.
template <class T>
void Matrix<T>::Resize(UInt rows, UInt cols) {
  if (rows == rows_ && cols == cols_)
    return;
  // The requested shape is kept even when it has no entries: a 0 x 5 matrix still reports 5
  // columns. The null row table is what the flat loops avoid by testing or counting NumEntries().
  if (rows == 0 || cols == 0) {
    rows_ = rows;
    cols_ = cols;
    buffer_.resize(0);
    rowPointers_ = nullptr;
    return;
  }
  // The byte need is kept below 4 GiB; refuse before anything changes.
  const std::uint64_t need = std::uint64_t(rows) * sizeof(T*) +
                             std::uint64_t(rows) * std::uint64_t(cols) * sizeof(T);
  if (need >= (std::uint64_t(1) << 32))
    RaiseError("Matrix of " << rows << " x " << cols
               << " entries would need more than 4 GiB of memory");
  rows_ = rows;
  cols_ = cols;
  const std::size_t chunks = (need + sizeof(MatrixChunk) - 1) / sizeof(MatrixChunk);
  // Counts the cases in which the buffer has to grow. The test must precede the resize, after
  // which the capacity would always suffice.
  if (buffer_.capacity() < chunks)
    MatrixSizeStatistics::CountIfEnabled(rows * cols);
  // Shrinking keeps the bytes and the capacity; growth appends zero bytes.
  buffer_.resize(chunks);
  // The table is rebuilt on each change of shape because the buffer may have moved and the row
  // length may differ. For a 2 x 3 matrix of doubles with 8-byte pointers the entries start at
  // byte 16, and row 1 starts at entry 3.
  unsigned char* start = buffer_.data()->bytes;
  rowPointers_ = reinterpret_cast<T**>(start);
  T* entries = reinterpret_cast<T*>(start + std::size_t(rows) * sizeof(T*));
  for (UInt i = 0; i < rows; ++i)
    rowPointers_[i] = entries + std::size_t(i) * cols;
}

template <class T>
void Matrix<T>::Init() {
  const UInt n = NumEntries();
  for (UInt k = 0; k < n; ++k)
    rowPointers_[0][k] = T();
}

template <class T>
void Matrix<T>::Init(const T& value) {
  const UInt n = NumEntries();
  for (UInt k = 0; k < n; ++k)
    rowPointers_[0][k] = value;
}

// ---------------------------------------------------------------------------
// element-wise
// ---------------------------------------------------------------------------

template <class T>
Matrix<T>& Matrix<T>::operator*=(const T& factor) {
  const UInt n = NumEntries();
  for (UInt k = 0; k < n; ++k)
    rowPointers_[0][k] *= factor;
  return *this;
}

template <class T>
void Matrix<T>::Assign(const Matrix& m, const T& factor, bool allowMismatch) {
  if (m.rows_ == rows_ && m.cols_ == cols_) {
    const UInt n = NumEntries();
    for (UInt k = 0; k < n; ++k)
      rowPointers_[0][k] = factor * m.rowPointers_[0][k];
    return;
  }
  if (!allowMismatch)
    RaiseError("matrices do not match");
  // Clears first if m leaves part of this matrix uncovered: a 2 x 2 matrix assigned to a 3 x 3 one
  // leaves zeros in the last row and column. A 4 x 4 source overwrites everything with its upper
  // left 3 x 3 block, so no clearing is needed.
  if (m.rows_ < rows_ || m.cols_ < cols_)
    Init();
  const UInt rows = std::min(rows_, m.rows_);
  const UInt cols = std::min(cols_, m.cols_);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j)
      rowPointers_[i][j] = factor * m.rowPointers_[i][j];
}

template <class T>
Matrix<Double> Matrix<T>::GetPart(ComplexPart part) const requires IsComplexV<T> {
  Matrix<Double> result(rows_, cols_);
  const UInt n = NumEntries();
  // Part 1 selects the real parts and part 2 the imaginary ones; other values are refused.
  if (part == ComplexPart(1)) {
    for (UInt k = 0; k < n; ++k)
      result.GetPointer()[k] = rowPointers_[0][k].real();
  } else if (part == ComplexPart(2)) {
    for (UInt k = 0; k < n; ++k)
      result.GetPointer()[k] = rowPointers_[0][k].imag();
  } else {
    RaiseError("Matrix<Complex>::GetPart: Only possible for REAL or IMAG part!");
  }
  return result;
}

template <class T>
void Matrix<T>::SetPart(ComplexPart part, const Matrix<Double>& m, bool zeroOther)
  requires IsComplexV<T>
{
  if (part != ComplexPart(1) && part != ComplexPart(2))
    RaiseError("Matrix<Complex>::SetPart: Only possible for REAL or IMAG part!");
  // The flat loop reads m in this matrix's layout: the shapes must agree.
  if (m.GetNumRows() != rows_ || m.GetNumCols() != cols_)
    RaiseError("matrices do not match");
  const UInt n = NumEntries();
  for (UInt k = 0; k < n; ++k) {
    // Setting the real part of 3 + 4i to 7 gives 7 + 4i, or 7 + 0i with zeroOther.
    Complex& e = rowPointers_[0][k];
    const Double v = m.GetPointer()[k];
    if (part == ComplexPart(1))
      e = Complex(v, zeroOther ? 0.0 : e.imag());
    else
      e = Complex(zeroOther ? 0.0 : e.real(), v);
  }
}

// ---------------------------------------------------------------------------
// sub-matrices
// ---------------------------------------------------------------------------

template <class T>
void Matrix<T>::GetSubMatrix(Matrix& out, const StdVector<UInt>& rowIndices,
                             const StdVector<UInt>& colIndices) const {
  const UInt nr = rowIndices.GetSize();
  const UInt nc = colIndices.GetSize();
  // out must be a different matrix, because it is reshaped before this one is read. The indices
  // may repeat and come in any order, rows {2, 0} putting row 2 first, but they are not
  // range-checked.
  out.Resize(nr, nc);
  for (UInt i = 0; i < nr; ++i)
    for (UInt j = 0; j < nc; ++j)
      out[i][j] = rowPointers_[rowIndices[i]][colIndices[j]];
}

template <class T>
void Matrix<T>::SetSubMatrix(const Matrix& m, const StdVector<UInt>& rowIndices,
                             const StdVector<UInt>& colIndices) {
  // m must have at least as many rows and columns as there are indices. If an index appears twice,
  // the later row or column of m wins.
  const UInt nr = rowIndices.GetSize();
  const UInt nc = colIndices.GetSize();
  for (UInt i = 0; i < nr; ++i)
    for (UInt j = 0; j < nc; ++j)
      rowPointers_[rowIndices[i]][colIndices[j]] = m[i][j];
}

template <class T>
void Matrix<T>::SetSubMatrix(const Matrix<Double>& m, UInt rowOffset, UInt colOffset)
  requires IsDoubleV<T>
{
  // The block must fit: rowOffset plus the rows of m may not exceed the rows here, and likewise
  // for the columns.
  for (UInt i = 0; i < m.GetNumRows(); ++i)
    for (UInt j = 0; j < m.GetNumCols(); ++j)
      rowPointers_[rowOffset + i][colOffset + j] = m[i][j];
}

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

template <class T>
void Matrix<T>::Transpose(Matrix& result) const {
  // result must not be this matrix, since it is reshaped before the entries are read.
  result.Resize(cols_, rows_);
  for (UInt i = 0; i < cols_; ++i)
    for (UInt j = 0; j < rows_; ++j)
      result[i][j] = rowPointers_[j][i];
}

namespace {

// c(i, j) = sum_k a(i, k) * b(k, j), first term k = 0; zero without terms.
template <class A, class B>
Double DotEntry(const A& a, const B& b, UInt inner) {
  if (inner == 0)
    return 0.0;
  // Starting from the first product instead of 0.0 keeps a sum of negative zeros at -0.0.
  Double sum = a(0) * b(0);
  for (UInt k = 1; k < inner; ++k)
    sum += a(k) * b(k);
  return sum;
}

// The closed-form determinant of the n x n matrix m (n 1 to 3), read as
// m[i][j]: Matrix rows or a plain array.
template <class M>
Double SmallDeterminant(const M& m, UInt n) {
  // Callers keep n within 1 to 3; a larger value would fall through to the 3 x 3 formula. For the
  // rows (1, 2) and (3, 4) the 2 x 2 form gives 4 * 1 - 2 * 3 = -2.
  if (n == 1)
    return m[0][0];
  if (n == 2)
    return m[1][1] * m[0][0] - m[0][1] * m[1][0];
  return m[0][1] * m[1][2] * m[2][0] + m[0][0] * m[1][1] * m[2][2] + m[1][0] * m[0][2] * m[2][1] -
         m[0][2] * m[1][1] * m[2][0] - m[1][0] * m[0][1] * m[2][2] - m[1][2] * m[0][0] * m[2][1];
}

// The closed-form determinant of m, refused when it is zero (the matrix
// has no inverse).
template <class M>
Double InvertibleDeterminant(const M& m, UInt n) {
  const Double d = SmallDeterminant(m, n);
  // The comparison is exact, so a tiny determinant passes, unlike the pivot test with its
  // threshold in Invert.
  if (d == 0.0)
    RaiseError("Get divison by zero in matrix inversion");
  return d;
}

// The closed-form inverse of the n x n matrix m (n 1 to 3) with the nonzero
// determinant d into r (sized already, not m).
template <class M, class R>
void SmallInverse(const M& m, UInt n, Double d, R& r) {
  // Each entry is a cofactor of the transpose times 1 / d. The rows (1, 2) and (3, 4) with d = -2
  // give (-2, 1) and (1.5, -0.5). Entries of m are still read after r has been partly written,
  // hence r must be separate.
  const Double s = 1.0 / d;
  if (n == 1) {
    r[0][0] = 1.0 / m[0][0];
  } else if (n == 2) {
    r[0][0] = m[1][1] * s;
    r[0][1] = -m[0][1] * s;
    r[1][0] = -m[1][0] * s;
    r[1][1] = m[0][0] * s;
  } else {
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * s;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    r[1][0] = (m[1][2] * m[2][0] - m[2][2] * m[1][0]) * s;
    r[1][1] = (m[2][2] * m[0][0] - m[0][2] * m[2][0]) * s;
    r[1][2] = (m[0][2] * m[1][0] - m[1][2] * m[0][0]) * s;
    r[2][0] = (m[2][1] * m[1][0] - m[1][1] * m[2][0]) * s;
    r[2][1] = (m[0][1] * m[2][0] - m[2][1] * m[0][0]) * s;
    r[2][2] = (m[1][1] * m[0][0] - m[0][1] * m[1][0]) * s;
  }
}

} // namespace

template <class T>
void Matrix<T>::Determinant(Double& det) const requires IsDoubleV<T> {
  // The closed forms read rows x rows entries.
  if (rows_ >= 1 && rows_ <= 3 && cols_ != rows_)
    RaiseError("Determinant of a " << rows_ << " x " << cols_ << " matrix: the matrix must be square");
  // A matrix without rows also ends here, despite the wording of the message.
  if (rows_ < 1 || rows_ > 3)
    RaiseError("Dimension larger than 3!");
  det = SmallDeterminant(*this, rows_);
}

template <class T>
void Matrix<T>::Mult(const DenseMatrix& bm, DenseMatrix& cm) const requires IsDoubleV<T> {
  const Matrix<Double>& b = dynamic_cast<const Matrix<Double>&>(bm);
  Matrix<Double>& c = dynamic_cast<Matrix<Double>&>(cm);
  // The target is checked, not resized, so the caller sizes it beforehand. It must be neither
  // factor, as its entries are written while theirs are still being read.
  if (b.rows_ != cols_ || c.rows_ != rows_ || c.cols_ != b.cols_)
    RaiseError("incompatible sizes");
  for (UInt i = 0; i < rows_; ++i)
    for (UInt j = 0; j < b.cols_; ++j)
      c[i][j] = DotEntry([&](UInt k) { return (*this)[i][k]; }, [&](UInt k) { return b[k][j]; },
                         b.rows_);
}

template <class T>
void Matrix<T>::MultT(const DenseMatrix& bm, DenseMatrix& cm) const requires IsDoubleV<T> {
  const Matrix<Double>& b = dynamic_cast<const Matrix<Double>&>(bm);
  Matrix<Double>& c = dynamic_cast<Matrix<Double>&>(cm);
  // Computes the transpose of this matrix times b, without forming the transpose: a 3 x 2 matrix
  // and a 3 x 4 b need a 2 x 4 target.
  if (b.rows_ != rows_ || c.rows_ != cols_ || c.cols_ != b.cols_)
    RaiseError("incompatible sizes");
  for (UInt i = 0; i < cols_; ++i)
    for (UInt j = 0; j < b.cols_; ++j)
      c[i][j] = DotEntry([&](UInt k) { return (*this)[k][i]; }, [&](UInt k) { return b[k][j]; },
                         b.rows_);
}

namespace {

// A dimension above INT_MAX would not survive the conversion to the int that the Fortran interface
// takes.
int BlasInt(UInt n) {
  if (n > static_cast<UInt>(INT_MAX))
    RaiseError("Matrix dimension " << n << " is too large for BLAS/LAPACK");
  return static_cast<int>(n);
}

} // namespace

template <class T>
void Matrix<T>::MultBlas(const Matrix& b, Matrix& c, bool transA, bool transB, const T& alpha,
                         const T& beta, bool conjugate) const requires IsFloatingV<T> {
  // Sizes as they are after the optional transposition: a 2 x 3 matrix with transA counts as 3 x
  // 2.
  const UInt opRowsA = transA ? cols_ : rows_;
  const UInt k = transA ? rows_ : cols_;
  const UInt kB = transB ? b.cols_ : b.rows_;
  const UInt opColsB = transB ? b.rows_ : b.cols_;
  if (k != kB || c.rows_ != opRowsA || c.cols_ != opColsB)
    RaiseError("incompatible sizes");
  if (c.rows_ == 0 || c.cols_ == 0)
    return;
  // Handled without the library because a leading dimension below could be 0, which gemm rejects.
  // With beta 0 the old entries are not multiplied, so a NaN in c does not survive.
  if (k == 0) {
    // No terms: c = beta * c (beta 0 clears, as gemm does).
    for (UInt e = 0; e < c.NumEntries(); ++e)
      c.rowPointers_[0][e] = beta == T(0) ? T(0) : beta * c.rowPointers_[0][e];
    return;
  }
  // Row-major c is the column-major transpose: c^T = op(b)^T op(this)^T,
  // so b goes first.
  const char transChar = IsComplexV<T> && conjugate ? 'c' : 't';
  // BLAS already sees each row-major operand transposed, so an operand that is not to be
  // transposed gets 'n' and one that is gets 't'. The conjugate flag therefore acts only on
  // transposed operands, and only for complex entries.
  const char ta = transB ? transChar : 'n';
  const char tb = transA ? transChar : 'n';
  // A 2 x 3 matrix times a 3 x 4 b gives m = 4, n = 2, kk = 3, lda = 4, ldb = 3 and ldc = 4. Each
  // leading dimension is the stored row length of its matrix, whether or not it is transposed.
  const int m = BlasInt(c.cols_);
  const int n = BlasInt(c.rows_);
  const int kk = BlasInt(k);
  const int lda = transB ? kk : m;
  const int ldb = transA ? n : kk;
  const int ldc = m;
  if constexpr (IsComplexV<T>)
    zgemm_(&ta, &tb, &m, &n, &kk, &alpha, b.GetPointer(), &lda, GetPointer(), &ldb, &beta,
           c.GetPointer(), &ldc, 1, 1);
  else
    dgemm_(&ta, &tb, &m, &n, &kk, &alpha, b.GetPointer(), &lda, GetPointer(), &ldb, &beta,
           c.GetPointer(), &ldc, 1, 1);
}

// ---------------------------------------------------------------------------
// inversion
// ---------------------------------------------------------------------------

template <class T>
void Matrix<T>::Invert(Matrix<Double>& result) const requires IsDoubleV<T> {
  if (&result == this) {
    // The closed forms write result before they have read all of this.
    Matrix<Double> inverse;
    Invert(inverse);
    result = inverse;
    return;
  }
  // A matrix that is not square has no inverse; it gets the least-squares one instead.
  if (rows_ != cols_) {
    PseudoInverse(result);
    return;
  }
  // With n = 0 both the closed forms and the elimination loop are skipped, and result becomes an
  // empty copy.
  const UInt n = rows_;
  if (n >= 1 && n <= 3) {
    // Checked before result is resized, so a refused matrix leaves it as it was.
    const Double d = InvertibleDeterminant(*this, n);
    result.Resize(n, n);
    SmallInverse(*this, n, d, result);
    return;
  }
  // In-place Gauss-Jordan elimination without pivoting.
  result = *this;
  Matrix<Double>& r = result;
  for (UInt i = 0; i < n; ++i) {
    const Double p = r[i][i];
    // Written as a negated comparison so that a NaN pivot is refused too.
    if (!(std::abs(p) > 1e-40))
      RaiseError("Get divison by zero in matrix inversion");
    const Double inv = 1.0 / p;
    for (UInt j = 0; j < n; ++j) {
      if (j == i)
        continue;
      // The pivot row entry is scaled and negated first, then added to the other rows in
      // proportion to their entries in column i. With pivot 2, r[i][j] = 4, r[k][i] = 3 and
      // r[k][j] = 10, the row entry becomes -2 and r[k][j] becomes -2 * 3 + 10 = 4.
      r[i][j] = -r[i][j] * inv;
      for (UInt k = 0; k < n; ++k)
        if (k != i)
          r[k][j] = r[i][j] * r[k][i] + r[k][j];
    }
    // Column i may be scaled only now, because the elimination above needs its old values. The
    // loop also touches the pivot itself, which the next assignment replaces by its reciprocal.
    for (UInt k = 0; k < n; ++k)
      r[k][i] = inv * r[k][i];
    r[i][i] = inv;
  }
}

// Computes (J^T J)^-1 J^T, which times J gives the identity and needs linearly independent
// columns. For the single column (3, 4), G = 25 and H = 0.04, so the result is the row (0.12,
// 0.16), and 0.12 * 3 + 0.16 * 4 = 1.
template <class T>
void Matrix<T>::PseudoInverse(Matrix<Double>& result) const requires IsDoubleV<T> {
  const auto& j = *this;
  // Sizes taken before result, which may be this matrix, is resized.
  const UInt rows = rows_, cols = cols_;
  if (cols >= 1 && cols <= 3 && rows <= 3) {
    // The Jacobians of surface and line elements, at every integration
    // point: G = J^T J, H = G^-1 and P = J H in plain arrays, each entry
    // the sum of the general path below in the same order.
    Double g[3][3], h[3][3], p[3][3];
    for (UInt a = 0; a < cols; ++a)
      for (UInt b = 0; b < cols; ++b)
        g[a][b] = DotEntry([&](UInt k) { return j[k][a]; }, [&](UInt k) { return j[k][b]; }, rows);
    SmallInverse(g, cols, InvertibleDeterminant(g, cols), h);
    for (UInt a = 0; a < rows; ++a)
      for (UInt b = 0; b < cols; ++b)
        p[a][b] = DotEntry([&](UInt k) { return j[a][k]; }, [&](UInt k) { return h[k][b]; }, cols);
    // j still refers to this matrix, so result, which may be the same object, is touched only once
    // p is complete.
    result.Resize(cols, rows);
    for (UInt a = 0; a < cols; ++a)
      for (UInt b = 0; b < rows; ++b)
        result[a][b] = p[b][a];
    return;
  }
  // Larger matrices: the scratch matrices are kept per thread instead of
  // allocated per call.
  thread_local Matrix<Double> g, h, p;
  // MultT and Mult expect targets of the right size, so g and p are sized here, while h is sized
  // by Invert.
  g.Resize(cols_, cols_);
  MultT(*this, g);
  // g is square, so Invert does not come back into PseudoInverse while the shared scratch matrices
  // are in use.
  g.Invert(h);
  p.Resize(rows_, cols_);
  Mult(h, p);
  // The first write to result, after the last read of this matrix, so the two may be the same.
  // G^-1 is symmetric, which makes the transpose of J G^-1 equal to G^-1 J^T.
  p.Transpose(result);
}

template <class T>
void Matrix<T>::InvertLapack() requires IsFloatingV<T> {
  if (rows_ != cols_)
    RaiseError("incompatible sizes");
  if (rows_ == 0)
    return;
  const int n = BlasInt(rows_);
  // The workspace length n * n must fit an int as well, which limits n to 46340.
  if (std::uint64_t(rows_) * rows_ > std::uint64_t(INT_MAX))
    RaiseError("Matrix dimension " << rows_ << " is too large for BLAS/LAPACK");
  const int lwork = n * n;
  std::vector<int> pivots(n);
  std::vector<T> work(std::size_t(n) * n, T(0));
  int info = 0;
  // LAPACK sees the row-major entries as the transpose; the inverse of the
  // transpose read back row-major is the inverse itself.
  if constexpr (IsComplexV<T>)
    zgetrf_(&n, &n, GetPointer(), &n, pivots.data(), &info);
  else
    dgetrf_(&n, &n, GetPointer(), &n, pivots.data(), &info);
  // A positive info names a zero pivot, meaning a singular matrix; a negative one names a bad
  // argument. The entries have been overwritten by the factorization at this point, so the
  // original matrix is gone on failure.
  if (info != 0)
    RaiseError("Error during LU-factorization of matrix. " << "Error value is " << info);
  // getri starts from the factors and pivots that getrf left behind, so neither may be changed in
  // between.
  if constexpr (IsComplexV<T>)
    zgetri_(&n, GetPointer(), &n, pivots.data(), work.data(), &lwork, &info);
  else
    dgetri_(&n, GetPointer(), &n, pivots.data(), work.data(), &lwork, &info);
  if (info != 0)
    RaiseError("Error during inversion of matrix. " << "Error value is " << info);
}

// ---------------------------------------------------------------------------
// rotation
// ---------------------------------------------------------------------------

namespace {

// Voigt transformation of symmetric 2D tensors (xx, yy, xy).
Matrix<Double> VoigtRotation2(const Matrix<Double>& R) {
  // Written out from R S R^T for a symmetric S. The 2 in the last column accounts for xy standing
  // for both xy and yx. A quarter turn with rows (0, -1) and (1, 0) maps (xx, yy, xy) to (yy, xx,
  // -xy).
  Matrix<Double> t(3, 3);
  t[0][0] = R[0][0] * R[0][0];
  t[0][1] = R[0][1] * R[0][1];
  t[0][2] = 2 * R[0][0] * R[0][1];
  t[1][0] = R[1][0] * R[1][0];
  t[1][1] = R[1][1] * R[1][1];
  t[1][2] = 2 * R[1][0] * R[1][1];
  t[2][0] = R[1][0] * R[0][0];
  t[2][1] = R[1][1] * R[0][1];
  t[2][2] = R[0][1] * R[1][0] + R[1][1] * R[0][0];
  return t;
}

// Voigt transformation of symmetric 3D tensors (xx, yy, zz, yz, xz, xy).
Matrix<Double> VoigtRotation3(const Matrix<Double>& R) {
  Matrix<Double> t(6, 6);
  // The three normal components; the shear columns carry a 2 because each shear value occurs twice
  // in the tensor.
  for (UInt i = 0; i < 3; ++i) {
    t[i][0] = R[i][0] * R[i][0];
    t[i][1] = R[i][1] * R[i][1];
    t[i][2] = R[i][2] * R[i][2];
    t[i][3] = 2 * R[i][1] * R[i][2];
    t[i][4] = 2 * R[i][0] * R[i][2];
    t[i][5] = 2 * R[i][0] * R[i][1];
  }
  // The shear rows combine two different rows of R: 1 and 2 for yz, 0 and 2 for xz, 0 and 1 for
  // xy. Both products of a symmetric pair appear separately here, so no factor 2 is needed.
  t[3][0] = R[2][0] * R[1][0];
  t[3][1] = R[2][1] * R[1][1];
  t[3][2] = R[2][2] * R[1][2];
  t[3][3] = R[2][1] * R[1][2] + R[2][2] * R[1][1];
  t[3][4] = R[2][2] * R[1][0] + R[1][2] * R[2][0];
  t[3][5] = R[2][1] * R[1][0] + R[1][1] * R[2][0];
  t[4][0] = R[2][0] * R[0][0];
  t[4][1] = R[2][1] * R[0][1];
  t[4][2] = R[2][2] * R[0][2];
  t[4][3] = R[0][1] * R[2][2] + R[0][2] * R[2][1];
  t[4][4] = R[2][2] * R[0][0] + R[0][2] * R[2][0];
  t[4][5] = R[2][1] * R[0][0] + R[0][1] * R[2][0];
  t[5][0] = R[1][0] * R[0][0];
  t[5][1] = R[1][1] * R[0][1];
  t[5][2] = R[1][2] * R[0][2];
  t[5][3] = R[0][1] * R[1][2] + R[0][2] * R[1][1];
  t[5][4] = R[1][2] * R[0][0] + R[0][2] * R[1][0];
  t[5][5] = R[0][1] * R[1][0] + R[1][1] * R[0][0];
  return t;
}

// result = left * m * right^T, in two steps through a temporary.
template <class T>
void RotateWith(const Matrix<Double>& left, const Matrix<T>& m, const Matrix<Double>& right,
                Matrix<T>& result) {
  // left and right may differ in size: a 2 x 3 matrix takes a 2 x 2 left and a 3 x 3 right factor
  // and keeps its shape.
  Matrix<Double> rightT;
  right.Transpose(rightT);
  Matrix<T> n;
  n = m * rightT;
  result = left * n;
}

bool IsShape(const Matrix<Double>& m, UInt rows, UInt cols) {
  return m.GetNumRows() == rows && m.GetNumCols() == cols;
}

} // namespace

template <class T>
void Matrix<T>::Rotate(const Matrix<Double>& rot, Matrix<T>& result) const requires IsFloatingV<T> {
  const UInt r = rows_, c = cols_;
  // The shape of rot decides what a 3 x 3 matrix means: with a 3 x 3 rotation it is an ordinary
  // tensor, with a 2 x 2 rotation it relates 2D Voigt vectors.
  const bool rot2 = IsShape(rot, 2, 2), rot3 = IsShape(rot, 3, 3);
  if (r == 1 && c == 1) {
    result = *this;
  } else if (r == 2 && c == 2 && rot2) {
    RotateWith(rot, *this, rot, result);
  } else if (r == 3 && c == 3 && rot3) {
    RotateWith(rot, *this, rot, result);
  } else if (r == 3 && c == 3 && rot2) {
    const Matrix<Double> t2 = VoigtRotation2(rot);
    RotateWith(t2, *this, t2, result);
  } else if (r == 2 && c == 3 && rot2) {
    // Mixed shapes have a plain vector on one side and a Voigt vector on the other, so each side
    // gets its own transformation; the 3D cases 3 x 6 and 6 x 3 work likewise.
    RotateWith(rot, *this, VoigtRotation2(rot), result);
  } else if (r == 3 && c == 2 && rot2) {
    RotateWith(VoigtRotation2(rot), *this, rot, result);
  } else if (r == 3 && c == 6 && rot3) {
    RotateWith(rot, *this, VoigtRotation3(rot), result);
  } else if (r == 6 && c == 3 && rot3) {
    RotateWith(VoigtRotation3(rot), *this, rot, result);
  } else if (r == 6 && c == 6 && rot3) {
    const Matrix<Double> t3 = VoigtRotation3(rot);
    RotateWith(t3, *this, t3, result);
  } else {
    RaiseError("Rotation of " << r << " x " << c << " matrix not implemented yet.");
  }
}

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

namespace {

template <class T> void WriteMatrixEntry(std::ostream& out, const T& v, char imagUnit) {
  // The plus sign is written even before a negative imaginary part, so 1 - 2i appears as 1+-2i.
  if constexpr (IsComplexV<T>)
    out << v.real() << "+" << v.imag() << imagUnit;
  else
    out << v;
}

template <class T> bool IsNonZeroEntry(const T& v) {
  if constexpr (IsComplexV<T>)
    return v.real() != 0.0 || v.imag() != 0.0; // NaN compares unequal
  else
    return v != T(0);
}

// Unsigned entries take their own branch because std::abs has no overload for them and the call
// would be ambiguous.
template <class T> Double Magnitude(const T& v) {
  if constexpr (IsComplexV<T>)
    return std::abs(v);
  else if constexpr (std::is_same_v<T, UInt>)
    return static_cast<Double>(v);
  else
    return std::abs(v);
}

} // namespace

template <class T>
std::string Matrix<T>::ToString(ToStringFormat format, const std::string& rowSeparator,
                                int precision) const {
  // Format 2 writes nested lists such as [[1, 2],[3, 4]] with j as the imaginary unit. A separator
  // given by the caller replaces the default between rows in each format that uses one.
  const std::string colSep = format == 2 ? ", " : " ";
  const std::string rowSep = !rowSeparator.empty() ? rowSeparator : (format == 2 ? "," : "\n");
  const char unit = format == 2 ? 'j' : 'i';
  std::ostringstream out;
  // A precision of 0 or less leaves the stream's default number format.
  if (precision > 0)
    out << std::scientific << std::setprecision(precision);
  auto writeRow = [&](UInt i) {
    for (UInt j = 0; j < cols_; ++j) {
      if (j > 0)
        out << colSep;
      WriteMatrixEntry(out, rowPointers_[i][j], unit);
    }
  };
  switch (format) {
  case 0:
  case 1:
    if (format == 1)
      out << "[";
    for (UInt i = 0; i < rows_; ++i) {
      if (i > 0)
        out << rowSep;
      if (cols_ > 0)
        writeRow(i);
    }
    if (format == 1)
      out << "]";
    break;
  case 2:
    out << "[";
    for (UInt i = 0; i < rows_; ++i) {
      if (i > 0)
        out << rowSep;
      out << "[";
      if (cols_ > 0)
        writeRow(i);
      out << "]";
    }
    out << "]";
    break;
  case 3: {
    // A NaN entry shows as the maximum; the minimum is that of the numbers.
    // Without entries both are written as 0.
    UInt nnz = 0;
    Double lo = 0.0, hi = 0.0;
    bool haveLo = false;
    const UInt n = NumEntries();
    for (UInt k = 0; k < n; ++k) {
      const T& v = rowPointers_[0][k];
      nnz += IsNonZeroEntry(v) ? 1 : 0;
      const Double a = Magnitude(v);
      // haveLo marks whether a number has been seen yet, since the starting 0 would otherwise beat
      // every magnitude.
      if (!std::isnan(a) && (!haveLo || a < lo)) {
        lo = a;
        haveLo = true;
      }
      // Once hi is NaN it stays so, because a > hi is then false and a further NaN keeps the
      // first. Entries 2, NaN, 5 give min 2 and max NaN.
      if (k == 0 || a > hi || std::isnan(a))
        hi = std::isnan(hi) ? hi : a;
    }
    // With nothing but NaN entries the minimum shows NaN as well, instead of the starting 0.
    if (n > 0 && !haveLo)
      lo = hi;
    out << "rows=" << rows_ << " cols=" << cols_ << " nnz=" << nnz << " min=" << lo
        << " max=" << hi;
    break;
  }
  case 4:
    // Each row with non-zero entries is followed by the row separator
    // unless it is the last row of the matrix.
    for (UInt i = 0; i < rows_; ++i) {
      // The row label is held back until a non-zero entry turns up, so zero rows leave no trace.
      // The rows (0, 5) and (0, 0) give "row=0 1:5" and a separator.
      bool rowStarted = false;
      for (UInt j = 0; j < cols_; ++j) {
        const T& v = rowPointers_[i][j];
        if (!IsNonZeroEntry(v))
          continue;
        if (!rowStarted)
          out << "row=" << i;
        rowStarted = true;
        out << " " << j << ":";
        WriteMatrixEntry(out, v, 'i');
      }
      if (rowStarted && i + 1 != rows_)
        out << rowSep;
    }
    break;
  default:
    return "";
  }
  return out.str();
}

template <class T>
std::string Matrix<T>::ToXmlString(const std::string& tag, int indent, bool withPart,
                                   const std::string& attributes) const {
  // A negative indent counts as 0. The padding applies to the lines after the opening tag, which
  // the caller has to place itself.
  const std::string pad(indent > 0 ? std::size_t(indent) : 0, ' ');
  const char* part = IsComplexV<T> ? "complex" : "real";
  std::ostringstream out;
  out << "<" << tag;
  // The attributes are inserted as they are, so they must already be valid XML text.
  if (!attributes.empty())
    out << " " << attributes;
  out << " dim1=\"" << rows_ << "\" dim2=\"" << cols_ << "\">";
  // The part element stands at the element's own indentation, the rows two
  // levels deeper.
  if (withPart)
    out << "\n" << pad << "<" << part << ">";
  const std::string rowPad = pad + (withPart ? "    " : "  ");
  for (UInt i = 0; i < rows_; ++i) {
    out << "\n" << rowPad;
    for (UInt j = 0; j < cols_; ++j) {
      if (j > 0)
        out << " ";
      const T& v = rowPointers_[i][j];
      // The width holds for one output only and must be set again for each entry; 13 characters
      // fit a sign, six decimals and a two-digit exponent.
      out << std::scientific << std::setprecision(6) << std::setw(13);
      if constexpr (IsComplexV<T>) {
        // A complex entry is written as zero only if both parts are below the threshold, so a tiny
        // real part beside a large imaginary one is kept.
        const bool tiny = std::abs(v.real()) < 1e-13 && std::abs(v.imag()) < 1e-13;
        out << (tiny ? Complex(0.0, 0.0) : v);
      } else if constexpr (IsDoubleV<T>) {
        out << (std::abs(v) < 1e-13 ? 0.0 : v);
      } else {
        // Converted so that the scientific format applies: 3 is written as 3.000000e+00.
        out << static_cast<Double>(v);
      }
    }
  }
  if (withPart)
    out << "\n" << pad << "</" << part << ">";
  out << "\n" << pad << "</" << tag << ">";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const Matrix<Double>& m) {
  out.flags(out.flags() | std::ios::scientific);
  const std::streamsize saved = out.precision(7);
  for (UInt i = 0; i < m.GetNumRows(); ++i) {
    for (UInt j = 0; j < m.GetNumCols(); ++j)
      out << std::setw(14) << m[i][j] << " ";
    out << std::endl;
  }
  out.precision(saved);
  return out;
}

// The member definitions are in this source file, so other files can link only against the entry
// types instantiated here. Members whose requires clause does not hold for a type are left out for
// it.
template class Matrix<UInt>;
template class Matrix<Double>;
template class Matrix<Complex>;

} // namespace Tessaron

#ifndef TESSARON_MATVEC_MATRIXEXPRESSIONS_HH
#define TESSARON_MATVEC_MATRIXEXPRESSIONS_HH

// Lazy matrix formulas: A * B, Transpose(A), Transpose(A) * B, A * s, and the
// matrix-vector products M * v and Transpose(M) * v. Each entry is a dot
// product accumulated from index 0 upward; assignment resizes the target
// first, so the target must not be one of the operands. Inner dimensions
// are checked when the expression is built.

#include <type_traits>

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

template <class T> class Matrix;
template <class T> class Vector;

template <class E> struct IsMatrixClass : std::false_type {};
template <class T> struct IsMatrixClass<Matrix<T>> : std::true_type {};

//! Matrices and transposed views can be factors of a product.
template <class E>
using MatrixHold = std::conditional_t<IsMatrixClass<E>::value, const E&, const E>;

//! Lazy transpose of a matrix: entry (i, j) is the matrix's (j, i).
template <class T>
class MatTransposeView {
public:
  explicit MatTransposeView(const Matrix<T>& m) : m_(m) {}
  void IsMatrixExpression() const {}
  UInt GetNumRows() const { return m_.GetNumCols(); }
  UInt GetNumCols() const { return m_.GetNumRows(); }
  const T& operator()(UInt i, UInt j) const { return m_[j][i]; }

private:
  const Matrix<T>& m_;
};

template <class T>
MatTransposeView<T> Transpose(const Matrix<T>& m) {
  return MatTransposeView<T>(m);
}

template <class E> struct IsProductFactor : IsMatrixClass<E> {};
template <class T> struct IsProductFactor<MatTransposeView<T>> : std::true_type {};

//! Lazy product of two matrix factors.
template <class L, class R>
class MatMatMultExpr {
public:
  MatMatMultExpr(const L& l, const R& r) : l_(l), r_(r) {
    if (l.GetNumCols() != r.GetNumRows())
      RaiseError("incompatible sizes");
  }
  void IsMatrixExpression() const {}
  UInt GetNumRows() const { return l_.GetNumRows(); }
  UInt GetNumCols() const { return r_.GetNumCols(); }
  auto operator()(UInt i, UInt j) const {
    using Entry = decltype(l_(0, 0) * r_(0, 0));
    const UInt inner = l_.GetNumCols();
    if (inner == 0)
      return Entry();
    Entry sum = l_(i, 0) * r_(0, j);
    for (UInt k = 1; k < inner; ++k)
      sum += l_(i, k) * r_(k, j);
    return sum;
  }

private:
  MatrixHold<L> l_;
  MatrixHold<R> r_;
};

//! Lazy matrix times scalar.
template <class T, class S>
class MatScaleExpr {
public:
  MatScaleExpr(const Matrix<T>& m, const S& s) : m_(m), s_(s) {}
  void IsMatrixExpression() const {}
  UInt GetNumRows() const { return m_.GetNumRows(); }
  UInt GetNumCols() const { return m_.GetNumCols(); }
  auto operator()(UInt i, UInt j) const { return m_[i][j] * s_; }

private:
  const Matrix<T>& m_;
  S s_;
};

//! Lazy matrix (or transposed matrix) times vector.
template <class M, class V>
class MatVecMultExpr {
public:
  MatVecMultExpr(const M& m, const V& v) : m_(m), v_(v) {
    if (m.GetNumCols() != v.GetSize())
      RaiseError("incompatible sizes");
  }
  void IsVectorExpression() const {}
  UInt GetSize() const { return m_.GetNumRows(); }
  //! Dot product of row i with the vector.
  auto operator[](UInt i) const {
    using Entry = decltype(m_(0, 0) * v_[0]);
    const UInt inner = m_.GetNumCols();
    if (inner == 0)
      return Entry();
    Entry sum = m_(i, 0) * v_[0];
    for (UInt k = 1; k < inner; ++k)
      sum += m_(i, k) * v_[k];
    return sum;
  }

private:
  MatrixHold<M> m_;
  const V& v_;
};

template <class L, class R>
  requires(IsProductFactor<L>::value && IsProductFactor<R>::value)
MatMatMultExpr<L, R> operator*(const L& l, const R& r) {
  return MatMatMultExpr<L, R>(l, r);
}

template <class T, class S>
  requires(std::is_arithmetic_v<S> || std::is_same_v<S, Complex>)
MatScaleExpr<T, S> operator*(const Matrix<T>& m, const S& s) {
  return MatScaleExpr<T, S>(m, s);
}

template <class T, class S>
  requires(std::is_arithmetic_v<S> || std::is_same_v<S, Complex>)
MatScaleExpr<T, S> operator*(const S& s, const Matrix<T>& m) {
  return MatScaleExpr<T, S>(m, s);
}

template <class M, class U>
  requires IsProductFactor<M>::value
MatVecMultExpr<M, Vector<U>> operator*(const M& m, const Vector<U>& v) {
  return MatVecMultExpr<M, Vector<U>>(m, v);
}

} // namespace Tessaron

#endif

#ifndef TESSARON_MATVEC_VECTOREXPRESSIONS_HH
#define TESSARON_MATVEC_VECTOREXPRESSIONS_HH

// Lazy vector formulas: sums, differences and scalar multiples of vectors,
// evaluated entry by entry when assigned to a Vector<T> (Vector::operator=).
// Operand vectors are held by reference, sub-expressions by value. The size
// of an expression is the size of its first operand; a later operand that is
// shorter is refused, so evaluation never reads past an operand.

#include <type_traits>

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

template <class T> class Vector;

template <class E> struct IsVectorClass : std::false_type {};
template <class T> struct IsVectorClass<Vector<T>> : std::true_type {};

//! A dense vector or a lazy vector expression.
template <class E>
concept VectorOperand = IsVectorClass<E>::value || requires(const E& e) { e.IsVectorExpression(); };

//! A factor of a vector expression.
template <class S>
concept VectorScalar = std::is_arithmetic_v<S> || std::is_same_v<S, Complex>;

//! Vectors are held by reference, expression nodes (small) by value.
template <class E>
using VectorHold = std::conditional_t<IsVectorClass<E>::value, const E&, const E>;

struct VectorPlusOp {
  template <class A, class B> static auto Apply(const A& a, const B& b) { return a + b; }
};
struct VectorMinusOp {
  template <class A, class B> static auto Apply(const A& a, const B& b) { return a - b; }
};

template <class L, class R, class Op>
class VecBinaryExpr {
public:
  VecBinaryExpr(const L& l, const R& r) : l_(l), r_(r) {
    if (r.GetSize() < l.GetSize())
      RaiseError("incompatible sizes");
  }
  void IsVectorExpression() const {}
  UInt GetSize() const { return l_.GetSize(); }
  auto operator[](UInt i) const { return Op::Apply(l_[i], r_[i]); }

private:
  VectorHold<L> l_;
  VectorHold<R> r_;
};

template <class E, class S>
class VecScaleExpr {
public:
  VecScaleExpr(const E& e, const S& s) : e_(e), s_(s) {}
  void IsVectorExpression() const {}
  UInt GetSize() const { return e_.GetSize(); }
  auto operator[](UInt i) const { return e_[i] * s_; }

private:
  VectorHold<E> e_;
  S s_;
};

template <VectorOperand L, VectorOperand R>
VecBinaryExpr<L, R, VectorPlusOp> operator+(const L& l, const R& r) {
  return VecBinaryExpr<L, R, VectorPlusOp>(l, r);
}

template <VectorOperand L, VectorOperand R>
VecBinaryExpr<L, R, VectorMinusOp> operator-(const L& l, const R& r) {
  return VecBinaryExpr<L, R, VectorMinusOp>(l, r);
}

template <VectorOperand E, VectorScalar S>
VecScaleExpr<E, S> operator*(const E& e, const S& s) {
  return VecScaleExpr<E, S>(e, s);
}

template <VectorScalar S, VectorOperand E>
VecScaleExpr<E, S> operator*(const S& s, const E& e) {
  return VecScaleExpr<E, S>(e, s);
}

} // namespace Tessaron

#endif

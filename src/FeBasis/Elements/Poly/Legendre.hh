#ifndef TESSARON_FEBASIS_ELEMENTS_POLY_LEGENDRE_HH
#define TESSARON_FEBASIS_ELEMENTS_POLY_LEGENDRE_HH

#include "Utils/StdVector.hh"

// The four one-dimensional recurrences of the hierarchical elements, each
// written once over the arithmetic type T (double, DualNumber<D> or
// Polynomial<D>) and the result container (Vector, StdVector or any
// container with resize). Every step multiplies by the reciprocal 1/i and
// combines the terms in one fixed order, so the three arithmetic types run
// the same operations. The result is resized to exactly the number of
// members produced and every entry is overwritten.

namespace Tessaron {

namespace LegendreDetail {
template <class C>
void SetSize(C& c, UInt n) {
  if constexpr (requires { c.Resize(n); })
    c.Resize(n);
  else
    c.resize(n);
}

//! One member of the recurrence m_i = (cx * x * prev - co * older [* t2]) / i.
//! Always inlined: the kernels call it in their innermost loops.
template <bool Scaled, class T>
[[gnu::always_inline]] inline T Step(double cx, const T& x, const T& prev, double co, const T& older, const T& t2,
                                     double r) {
  T a = co * older;
  if constexpr (Scaled)
    a = a * t2;
  T b = cx * x;
  b = b * prev;
  b = b - a;
  return b * r;
}
} // namespace LegendreDetail

//! Integrated Legendre polynomials: entry k holds L_{k+2}(x), k = 0 ... n-2
//! (n - 1 entries; empty for n <= 1). L_0 = -1, L_1 = x.
template <class C, class T>
void IntLegendre(C& result, UInt n, const T& x) {
  LegendreDetail::SetSize(result, n >= 1 ? n - 1 : 0);
  T older(-1.0), prev(x);
  for (UInt i = 2; i <= n; ++i) {
    const double r = 1.0 / static_cast<double>(i), di = static_cast<double>(i);
    T next = LegendreDetail::Step<false>(2.0 * di - 3.0, x, prev, di - 3.0, older, x, r);
    result[i - 2] = next;
    older = prev;
    prev = next;
  }
}

//! Legendre polynomials: entry k holds P_k(x), k = 0 ... n.
template <class C, class T>
void Legendre(C& result, UInt n, const T& x) {
  LegendreDetail::SetSize(result, n + 1);
  result[0] = 1.0;
  T older(0.0), prev(1.0);
  for (UInt i = 1; i <= n; ++i) {
    const double r = 1.0 / static_cast<double>(i), di = static_cast<double>(i);
    T next = LegendreDetail::Step<false>(2.0 * di - 1.0, x, prev, di - 1.0, older, x, r);
    result[i] = next;
    older = prev;
    prev = next;
  }
}

//! Scaled integrated Legendre polynomials t^k L_k(x/t): entry k holds
//! L^S_{k+2}(x, t), k = 0 ... n-2. The scale comes before the argument.
template <class C, class T>
void ScaledIntLegendre(C& result, UInt n, const T& t, const T& x) {
  LegendreDetail::SetSize(result, n >= 1 ? n - 1 : 0);
  const T t2 = t * t;
  T older(-1.0), prev(x);
  for (UInt i = 2; i <= n; ++i) {
    const double r = 1.0 / static_cast<double>(i), di = static_cast<double>(i);
    T next = LegendreDetail::Step<true>(2.0 * di - 3.0, x, prev, di - 3.0, older, t2, r);
    result[i - 2] = next;
    older = prev;
    prev = next;
  }
}

//! Scaled Legendre polynomials t^k P_k(x/t): entry k holds P^S_k(x, t),
//! k = 0 ... n.
template <class C, class T>
void ScaledLegendre(C& result, UInt n, const T& t, const T& x) {
  LegendreDetail::SetSize(result, n + 1);
  result[0] = 1.0;
  if (n == 0)
    return;
  result[1] = x;
  const T t2 = t * t;
  T older(1.0), prev(x);
  for (UInt i = 2; i <= n; ++i) {
    const double r = 1.0 / static_cast<double>(i), di = static_cast<double>(i);
    T next = LegendreDetail::Step<true>(2.0 * di - 1.0, x, prev, di - 1.0, older, t2, r);
    result[i] = next;
    older = prev;
    prev = next;
  }
}

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_UTILS_MATH_SUPERNODALLDL_HH
#define TESSARON_VELAX_UTILS_MATH_SUPERNODALLDL_HH

#include <vector>

#include "VELAX/utils/math/Supernodes.hh"

namespace Tessaron {

//! Numeric phase of a complete L D L^T without pivoting (complex: complex
//! symmetric, nothing conjugated) on a fixed factor pattern (FactorPattern),
//! in dense blocks on its supernodes. Every supernode is factorised
//! left-looking: the supernodes below it in the elimination tree subtract
//! their dense products (BLAS when large enough), then the block is
//! factorised by column panels. The values land in the pattern's own
//! arrays, so the solve and the factor files see the layout of the scalar
//! algorithm; only the order of the floating-point sums differs. No entry
//! is added to the pattern.
template <class T>
class SupernodalLDL : public Supernodes {
public:
  //! Factorises the upper-stored matrix (rp, ci, av; the diagonal first in
  //! every row, then ascending columns) onto the pattern given to Analyse:
  //! v receives L at the pattern's positions, D the diagonal. A zero or
  //! non-finite pivot is an error naming who and the row; a pivot below
  //! max(1e-14, n * eps) of the largest diagonal entry of A warns once (singular to
  //! working precision), and the result says whether it did.
  bool Factorise(const UInt* rp, const UInt* ci, const T* av, const UInt* R, const UInt* col, T* v, T* D,
                 const char* who);

private:
  void Update(UInt s, UInt d, const UInt* R, const UInt* col, const T* D);
  void FactoriseBlock(UInt s, T* D, Double largest, bool& warned, const char* who);

  std::vector<T> block_;
  std::vector<T> product_;
  std::vector<T> scaled_;
};

extern template class SupernodalLDL<Double>;
extern template class SupernodalLDL<Complex>;

} // namespace Tessaron

#endif

#ifndef TESSARON_FEBASIS_ELEMENTS_H1_H1HIKERNELSUPPORT_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_H1HIKERNELSUPPORT_HH

// What the hierarchical kernels share: a short sequence type that keeps the
// one-dimensional families on the stack, and the three arithmetic types
// with their output containers, for the explicit instantiations.

#include <boost/container/small_vector.hpp>

#include "FeBasis/Elements/Poly/DualNumber.hh"
#include "FeBasis/Elements/Poly/Legendre.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! One family L_2 ... L_p (or P_0 ... P_n) at one argument.
template <class T>
using HiSeq = boost::container::small_vector<T, 16>;

} // namespace Tessaron

// Instantiates the member kernel CalcShFncT of shape class CLS of dimension D
// for values, derivatives and degrees.
#define VRT_INSTANTIATE_H1_KERNEL(CLS, D)                                                      \
  template void CLS::CalcShFncT<double, Vector<double>>(const double*, const Elem*,           \
                                                        Vector<double>&) const;               \
  template void CLS::CalcShFncT<DualNumber<D>, StdVector<DualNumber<D>>>(                      \
      const DualNumber<D>*, const Elem*, StdVector<DualNumber<D>>&) const;                     \
  template void CLS::CalcShFncT<Polynomial<D>, StdVector<Polynomial<D>>>(                      \
      const Polynomial<D>*, const Elem*, StdVector<Polynomial<D>>&) const;

#endif

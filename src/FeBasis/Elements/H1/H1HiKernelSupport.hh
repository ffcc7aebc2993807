#ifndef TESSARON_FEBASIS_ELEMENTS_H1_H1HIKERNELSUPPORT_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_H1HIKERNELSUPPORT_HH

// The explicit instantiations of the H1 kernels for their three arithmetic
// types and output containers.

#include "FeBasis/Elements/HiKernelSupport.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"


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

#ifndef TESSARON_FEBASIS_ELEMENTS_HIKERNELSUPPORT_HH
#define TESSARON_FEBASIS_ELEMENTS_HIKERNELSUPPORT_HH

// What the hierarchical H1 and HCurl kernels share: a short sequence type
// that keeps the one-dimensional families on the stack, and the vertex
// quantities of the tensor-product shapes.

#include <boost/container/small_vector.hpp>

#include "Domain/ElemMapping/ElemShape.hh"
#include "FeBasis/Elements/Poly/DualNumber.hh"
#include "FeBasis/Elements/Poly/Legendre.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! One family L_2 ... L_p (or P_0 ... P_n) at one argument.
template <class T>
using HiSeq = boost::container::small_vector<T, 16>;

//! Vertex functions N_v (the product of the (1 + c_m x_m)/2) and sigma_v
//! (the sum of the (1 + c_m x_m), halved) of a tensor-product shape of
//! dimension D, c the vertex's reference coordinates.
template <UInt D, class T>
inline void TensorVertexData(const ElemShape& s, const T* x, T* N, T* sigma) {
  const double scale = D == 1 ? 0.5 : D == 2 ? 0.25 : 0.125;
  for (UInt v = 0; v < s.numVertices; ++v) {
    T f[D];
    for (UInt m = 0; m < D; ++m)
      f[m] = 1.0 + s.nodeCoords[v][m] * x[m];
    T prod = f[0], sum = f[0];
    for (UInt m = 1; m < D; ++m) {
      prod = prod * f[m];
      sum = sum + f[m];
    }
    N[v] = prod * scale;
    sigma[v] = sum * 0.5;
  }
}

} // namespace Tessaron

#endif

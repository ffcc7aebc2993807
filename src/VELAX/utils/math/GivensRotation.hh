#ifndef TESSARON_VELAX_UTILS_MATH_GIVENSROTATION_HH
#define TESSARON_VELAX_UTILS_MATH_GIVENSROTATION_HH

#include <cstdint>

#include "MatVec/VectorTypes.hh"

namespace Tessaron {

//! One plane rotation mapping (a, b) to (r, 0), with c >= 0:
//! real (x, y) -> (c x + s y, -s x + c y); complex (x, y) ->
//! (c x + s y, -conj(s) x + c y). Mode 1 uses the formulas of this class,
//! mode 0 hands complex operands to LAPACK's zlartg. No scaling against
//! overflow: operands beyond about 1e154 (real) or 1e77 (complex) overflow.
class GivensRotation {
public:
  explicit GivensRotation(std::uint32_t mode = 1) : mode_(mode) {}

  void ComputeGivensRotation(Double a, Double b, Double& c, Double& s, Double& r) const;
  void ComputeGivensRotation(const Complex& f, const Complex& g, Double& c, Complex& s,
                             Complex& r) const;

private:
  std::uint32_t mode_;
};

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_UTILS_MATH_FINITEVALUE_HH
#define TESSARON_VELAX_UTILS_MATH_FINITEVALUE_HH

#include <cmath>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Whether a real value, or both parts of a complex one, are finite.
inline bool IsFiniteValue(Double v) { return std::isfinite(v); }
inline bool IsFiniteValue(const Complex& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

} // namespace Tessaron

#endif

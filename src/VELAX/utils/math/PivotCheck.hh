#ifndef TESSARON_VELAX_UTILS_MATH_PIVOTCHECK_HH
#define TESSARON_VELAX_UTILS_MATH_PIVOTCHECK_HH

#include <cmath>

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"
#include "VELAX/utils/math/FiniteValue.hh"

namespace Tessaron {

//! A factorisation without pivoting divides by every pivot: a zero or
//! non-finite one would fill the factor with Inf/NaN, so it is refused,
//! naming the factorising class and the row (counted from 0).
template <class T>
void RequirePivot(const T& pivot, UInt row, const char* who) {
  if (pivot == T(0.0))
    RaiseError(who << ": Zero pivot in row " << row << "!");
  if (!IsFiniteValue(pivot))
    RaiseError(who << ": Non-finite pivot " << pivot << " in row " << row << "!");
}

//! Warns once (warned is set) when |pivot| is below 1e-14 of largest, the
//! largest diagonal entry of the matrix: singular in working precision.
template <class T>
void WarnTinyPivot(const T& pivot, Double largest, UInt row, const char* who, bool& warned) {
  constexpr Double TINY_PIVOT = 1e-14;
  if (warned || std::abs(pivot) >= TINY_PIVOT * largest)
    return;
  warned = true;
  RaiseWarning(who << ": The pivot of row " << row << " is " << pivot
               << ", below 1e-14 of the largest diagonal entry: the matrix is singular in working precision");
}

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_UTILS_MATH_PIVOTCHECK_HH
#define TESSARON_VELAX_UTILS_MATH_PIVOTCHECK_HH

#include <cmath>
#include <string>

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"
#include "VELAX/utils/math/FiniteCheck.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron {

//! A factorisation without pivoting divides by every pivot: a zero or
//! non-finite one would fill the factor with Inf/NaN, so it is refused,
//! naming the factorising class and the row (counted from 0).
template <class T>
void RequirePivot(const T& pivot, UInt row, const char* who) {
  if (pivot == T(0.0))
    RaiseError(who << ": Zero pivot in row " << row << "!");
  RequireFinitePivot(pivot, row, who);
}

//! Warns once (warned is set) when |pivot| / largest, largest the largest
//! diagonal entry of the n x n matrix, falls below max(1e-14, n * eps): singular to
//! working precision.
template <class T>
void WarnTinyPivot(const T& pivot, Double largest, UInt row, UInt n, const char* who, bool& warned) {
  const Double ratio = std::abs(pivot) / largest;
  if (warned || !IsSingularMeasure(ratio, n))
    return;
  warned = true;
  const std::string measure = "the ratio of the pivot of row " + std::to_string(row) + " to the largest diagonal entry";
  WarnSingular(who, measure, ratio, n);
}

} // namespace Tessaron

#endif

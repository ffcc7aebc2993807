#ifndef TESSARON_VELAX_UTILS_MATH_SINGULARITY_HH
#define TESSARON_VELAX_UTILS_MATH_SINGULARITY_HH

#include <algorithm>
#include <cfloat>
#include <sstream>
#include <string>

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

//! The bound below which a reciprocal condition measure of an n x n factor
//! (a condition estimate, a pivot ratio) counts as singular to working
//! precision: max(1e-14, n * eps). Rounding alone leaves the last pivot of
//! an exactly singular matrix at a few eps times the growth of the
//! elimination, which rises with n (about 2e-14 of the diagonal for the
//! 1600 unknowns of a 40 x 40 Neumann Laplacian), and the condition
//! estimates of the libraries at eps or far below; a matrix whose condition
//! number stays below 1 / (n * eps) still yields digits. The floor 1e-14 is
//! the tiny-pivot bound the own factorisations always had, kept for small n.
inline Double SingularBound(UInt n) { return std::max(1e-14, Double(n) * DBL_EPSILON); }

//! Whether measure (a reciprocal condition estimate or a pivot ratio)
//! marks an n x n matrix as singular to working precision.
inline bool IsSingularMeasure(Double measure, UInt n) { return !(measure >= SingularBound(n)); }

//! "<measure> is <value>, below max(1e-14, n * eps) = <bound>: the matrix
//! is singular to working precision".
inline std::string DescribeSingular(const std::string& measure, Double value, UInt n) {
  std::ostringstream text;
  text << measure << " is " << value << ", below max(1e-14, n * eps) = " << SingularBound(n)
       << ": the matrix is singular to working precision";
  return text.str();
}

//! Warns "<who>: " and the text of DescribeSingular.
inline void WarnSingular(const char* who, const std::string& measure, Double value, UInt n) {
  RaiseWarning(who << ": " << DescribeSingular(measure, value, n));
}

//! The verdict on LAPACK's condition estimate rcond of an n x n factor
//! (routine, info as it returned): an invalid argument is an error, a
//! matrix singular to working precision warns, both naming who.
inline void JudgeConditionEstimate(const char* who, const char* routine, Double rcond, int info, UInt n) {
  if (info < 0)
    RaiseError(who << ": " << routine << " reports input value no. " << -info << " is invalid");
  if (IsSingularMeasure(rcond, n))
    WarnSingular(who, std::string(routine) + "'s estimate of the reciprocal condition number", rcond, n);
}

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_UTILS_MATH_FINITECHECK_HH
#define TESSARON_VELAX_UTILS_MATH_FINITECHECK_HH

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"
#include "VELAX/utils/math/FiniteValue.hh"

namespace Tessaron {

//! A direct solver factorises whatever it is given: a NaN or an infinity
//! in the matrix would come back as an all-NaN solution, so it is refused
//! before the factorisation, naming the solver and the row and column
//! (counted from 0).
template <class T>
void RequireFiniteEntry(const T& value, UInt row, UInt col, const char* who) {
  if (!IsFiniteValue(value))
    RaiseError(who << ": Non-finite matrix entry " << value << " in row " << row << ", column " << col << "!");
}

//! The same for every entry of a matrix in compressed rows.
template <class T>
void RequireFiniteRows(UInt n, const UInt* rowPtr, const UInt* colInd, const T* values, const char* who) {
  for (UInt i = 0; i < n; ++i)
    for (UInt q = rowPtr[i]; q < rowPtr[i + 1]; ++q)
      RequireFiniteEntry(values[q], i, colInd[q], who);
}

//! A pivot that came out non-finite (an elimination that overflowed) would
//! fill the solution with Inf/NaN: refused, naming the solver and the row.
template <class T>
void RequireFinitePivot(const T& pivot, UInt row, const char* who) {
  if (!IsFiniteValue(pivot))
    RaiseError(who << ": Non-finite pivot " << pivot << " in row " << row << "!");
}

//! A right-hand side with NaN or an infinity is refused, naming the row.
template <class T>
void RequireFiniteRhs(const T* b, UInt n, const char* who) {
  for (UInt i = 0; i < n; ++i)
    if (!IsFiniteValue(b[i]))
      RaiseError(who << ": Non-finite right-hand side entry " << b[i] << " in row " << i << "!");
}

} // namespace Tessaron

#endif

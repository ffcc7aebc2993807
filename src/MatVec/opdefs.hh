#ifndef TESSARON_MATVEC_OPDEFS_HH
#define TESSARON_MATVEC_OPDEFS_HH

#include <complex>
#include <cstdio>
#include <istream>
#include <type_traits>

#include "General/Exception.hh"

namespace Tessaron {

//! Scalar names of the vector and matrix code: all sizes, counts and
//! indices are unsigned 32-bit.
using UInt = unsigned int;
using Double = double;
using Complex = std::complex<double>;

template <class T> inline constexpr bool IsComplexV = std::is_same_v<T, Complex>;

//! Reads one vector entry from a text stream: one number for Double, real
//! and imaginary part for Complex. Refuses other entry types.
template <class T> void ReadSingleEntry(std::istream& in, T& entry);
template <> void ReadSingleEntry<Double>(std::istream& in, Double& entry);
template <> void ReadSingleEntry<Complex>(std::istream& in, Complex& entry);

//! Writes one vector entry in the " % 22.16E" form of the vector files and
//! returns the result of the formatted write (negative on failure).
//! Refuses other entry types.
template <class T> int PrintSingleEntry(std::FILE* file, const T& entry);
template <> int PrintSingleEntry<Double>(std::FILE* file, const Double& entry);
template <> int PrintSingleEntry<Complex>(std::FILE* file, const Complex& entry);

template <class T> void ReadSingleEntry(std::istream&, T&) {
  RaiseError("ReadSingleEntry not implemented for this data type ");
}

template <class T> int PrintSingleEntry(std::FILE*, const T&) {
  RaiseError("PrintSingleEntry not implemented for this data type ");
}

//! A real entry cannot take a complex factor: the refusals of real vectors.
[[noreturn]] void RefuseComplexDivision();
[[noreturn]] void RefuseComplexMultiplication();

} // namespace Tessaron

#endif

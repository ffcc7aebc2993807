#ifndef TESSARON_MATVEC_OPDEFS_HH
#define TESSARON_MATVEC_OPDEFS_HH

#include <complex>
#include <cstdio>
#include <istream>
#include <string_view>
#include <type_traits>

#include "General/Exception.hh"

namespace Tessaron {

//! Scalar names of the vector and matrix code: all sizes, counts and
//! indices are unsigned 32-bit.
using UInt = unsigned int;
using Double = double;
using Complex = std::complex<double>;

template <class T> inline constexpr bool IsComplexV = std::is_same_v<T, Complex>;

//! Reads one vector or matrix entry from the stream: one number for Double,
//! real and imaginary part for Complex. A failed read raises "Error reading
//! the matrix/vector entry" and leaves entry unwritten. Refuses other entry
//! types.
template <class T> void ReadSingleEntry(std::istream& in, T& entry);
template <> void ReadSingleEntry<Double>(std::istream& in, Double& entry);
template <> void ReadSingleEntry<Complex>(std::istream& in, Complex& entry);

//! The fast reader of the vector and matrix files: takes one entry from the
//! front of text, as ReadSingleEntry does from a stream, each number a
//! decimal number after blanks that ends at a blank or at the end of the
//! text. Returns false when text does not start with them (an empty line, a
//! comment, a word, a number glued to other characters such as "1,5" or
//! "1.5D+00", an overflow); then entry and text are unspecified. Refuses
//! other entry types.
template <class T> bool ReadEntryText(std::string_view& text, T& entry);
template <> bool ReadEntryText<Double>(std::string_view& text, Double& entry);
template <> bool ReadEntryText<Complex>(std::string_view& text, Complex& entry);

//! Takes a whole number, with an optional sign, from the front of text in
//! the same way.
bool ReadWholeNumber(std::string_view& text, long long& value);

//! Room that FormatEntryText needs.
inline constexpr std::size_t ENTRY_TEXT_SIZE = 40;

//! Writes value in the form " % 22.16E" of the vector and matrix files into
//! out (ENTRY_TEXT_SIZE characters, no terminating zero) and returns the
//! length: the characters the C library's formatted output gives, made
//! several times faster (files of millions of entries go to outside programs).
std::size_t FormatEntryText(Double value, char* out);
//! Both parts of value one after the other (2 ENTRY_TEXT_SIZE characters).
std::size_t FormatEntryText(const Complex& value, char* out);

//! Writes one vector entry in the " % 22.16E" form of the vector files and
//! returns the result of the formatted write (negative on failure).
//! Refuses other entry types.
template <class T> int PrintSingleEntry(std::FILE* file, const T& entry);
template <> int PrintSingleEntry<Double>(std::FILE* file, const Double& entry);
template <> int PrintSingleEntry<Complex>(std::FILE* file, const Complex& entry);

template <class T> void ReadSingleEntry(std::istream&, T&) {
  RaiseError("ReadSingleEntry not implemented for this data type ");
}

template <class T> bool ReadEntryText(std::string_view&, T&) {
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

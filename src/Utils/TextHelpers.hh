#ifndef TESSARON_UTILS_TEXTHELPERS_HH
#define TESSARON_UTILS_TEXTHELPERS_HH

#include <complex>
#include <string>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! "[a, b, c]" of count entries in the default stream format ("[]" for none);
//! a complex entry is written as "re + imi".
std::string ArrayToString(const UInt* data, UInt count);
std::string ArrayToString(const double* data, UInt count);
std::string ArrayToString(const std::complex<double>* data, UInt count);

//! A copy of text usable in file and column names: ":" and "," become "_",
//! "(" and ")" are removed.
std::string ReplaceSpecialChars(const std::string& text);

//! Empties out (keeping its storage) and appends the tokens of text between
//! delimiters. Blanks after the start and after each delimiter are skipped;
//! a token before a delimiter keeps its trailing blanks, the last token ends
//! at its first blank. Always appends at least one (maybe empty) token.
void SplitString(const std::string& text, StdVector<std::string>& out, char delimiter);

} // namespace Tessaron

#endif

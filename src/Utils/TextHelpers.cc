/*
 * Formats number arrays as bracketed lists, cleans text for use in names and cuts text into
 * tokens. The ArrayToString overloads share one template, which leaves the form of an entry to the
 * WriteEntry overload picked by its type.
 */
#include "Utils/TextHelpers.hh"

#include <sstream>

namespace Tessaron {

namespace {

void WriteEntry(std::ostream& out, UInt v) { out << v; }
void WriteEntry(std::ostream& out, double v) { out << v; }
// The plus sign is fixed, so 1-2i comes out as "1 + -2i".
void WriteEntry(std::ostream& out, const std::complex<double>& v) {
  out << v.real() << " + " << v.imag() << "i";
}

template <class T>
std::string JoinBracketed(const T* data, UInt count) {
  std::ostringstream out;
  out << "[";
  for (UInt i = 0; i < count; ++i) {
    if (i > 0)
      out << ", ";
    WriteEntry(out, data[i]);
  }
  out << "]";
  return out.str();
}

} // namespace

std::string ArrayToString(const UInt* data, UInt count) { return JoinBracketed(data, count); }
std::string ArrayToString(const double* data, UInt count) { return JoinBracketed(data, count); }
std::string ArrayToString(const std::complex<double>* data, UInt count) {
  return JoinBracketed(data, count);
}

std::string ReplaceSpecialChars(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == ':' || c == ',')
      result += '_';
    else if (c != '(' && c != ')')
      result += c;
  }
  return result;
}

void SplitString(const std::string& text, StdVector<std::string>& out, char delimiter) {
  out.Clear(true);
  const std::size_t n = text.size();
  auto nextNonBlank = [&](std::size_t from) {
    while (from < n && text[from] == ' ')
      ++from;
    return from;
  };
  std::size_t start = nextNonBlank(0);
  std::size_t j = start;
  while (j < n) {
    if (text[j] == delimiter) {
      out.Push_back(text.substr(start, j - start));
      start = nextNonBlank(j + 1);
      j = start;
    } else {
      ++j;
    }
  }
  // The loop stores a token only at a delimiter, so the rest is stored here: "a , b c" cut at ','
  // gives "a " and "b". After a closing delimiter start equals n, which find and substr accept,
  // and the last token is empty.
  std::size_t end = text.find(' ', start);
  if (end == std::string::npos)
    end = n;
  out.Push_back(text.substr(start, end - start));
}

} // namespace Tessaron

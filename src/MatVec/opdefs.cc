#include "MatVec/opdefs.hh"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Tessaron {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

//! The start of the number after the blanks at the front of text, and
//! whether a digit (or a point) follows its optional sign: "inf", "nan" and
//! words are no entries.
const char* NumberStart(std::string_view text) {
  const char* p = text.data();
  const char* last = p + text.size();
  while (p != last && IsBlank(*p))
    ++p;
  const char* q = p != last && (*p == '+' || *p == '-') ? p + 1 : p;
  if (q == last || !((*q >= '0' && *q <= '9') || *q == '.'))
    return nullptr;
  return p;
}

//! Removes the number ending at end from text when a blank or the end of
//! the text follows it.
bool Consume(std::string_view& text, const char* end) {
  const char* last = text.data() + text.size();
  if (end != last && !IsBlank(*end))
    return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool ReadDouble(std::string_view& text, double& value) {
  const char* p = NumberStart(text);
  if (!p)
    return false;
  if (*p == '+')
    ++p;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(p, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // An underflow reads as the nearest representable value (as strtod
    // gives it); an overflow is no entry.
    value = std::strtod(std::string(p, end).c_str(), nullptr);
    if (!std::isfinite(value))
      return false;
  } else if (ec != std::errc()) {
    return false;
  }
  return Consume(text, end);
}

} // namespace

template <> bool ReadSingleEntry<Double>(std::string_view& text, Double& entry) {
  return ReadDouble(text, entry);
}

template <> bool ReadSingleEntry<Complex>(std::string_view& text, Complex& entry) {
  Double re = 0.0, im = 0.0;
  if (!ReadDouble(text, re) || !ReadDouble(text, im))
    return false;
  entry = Complex(re, im);
  return true;
}

bool ReadWholeNumber(std::string_view& text, long long& value) {
  const char* p = NumberStart(text);
  if (!p)
    return false;
  if (*p == '+')
    ++p;
  const auto [end, ec] = std::from_chars(p, text.data() + text.size(), value);
  return ec == std::errc() && Consume(text, end);
}

std::size_t FormatEntryText(Double value, char* out) {
  // to_chars in scientific form with a precision gives printf's digits and
  // exponent; what is left is the upper case, the blank for a missing sign
  // and the padding to the width of 22.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value,
                                    std::chars_format::scientific, 16);
  const std::size_t length = static_cast<std::size_t>(result.ptr - text);
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] >= 'a' && text[i] <= 'z')
      text[i] = static_cast<char>(text[i] - 'a' + 'A');
  const bool negative = text[0] == '-';
  const std::size_t field = length + (negative ? 0 : 1);
  std::size_t at = 0;
  out[at++] = ' ';
  for (std::size_t pad = field; pad < 22; ++pad)
    out[at++] = ' ';
  if (!negative)
    out[at++] = ' ';
  std::memcpy(out + at, text, length);
  return at + length;
}

std::size_t FormatEntryText(const Complex& value, char* out) {
  const std::size_t length = FormatEntryText(value.real(), out);
  return length + FormatEntryText(value.imag(), out + length);
}

namespace {

int WriteText(std::FILE* file, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, file) == length ? static_cast<int>(length) : -1;
}

} // namespace

template <> int PrintSingleEntry<Double>(std::FILE* file, const Double& entry) {
  char text[ENTRY_TEXT_SIZE];
  return WriteText(file, text, FormatEntryText(entry, text));
}

template <> int PrintSingleEntry<Complex>(std::FILE* file, const Complex& entry) {
  char text[2 * ENTRY_TEXT_SIZE];
  return WriteText(file, text, FormatEntryText(entry, text));
}

void RefuseComplexDivision() {
  RaiseError("We cannot divide a real-valued scalar by a "
             << "complex-valued one! The result would not be Double!");
}

void RefuseComplexMultiplication() {
  RaiseError("We cannot multiply a real-valued scalar with a "
             << "complex-valued one! The result would not be Double!");
}

} // namespace Tessaron

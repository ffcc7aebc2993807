#include "MatVec/opdefs.hh"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MatVec/DecimalDigits.hh"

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

//! Whether the eight characters at p are decimal digits, and their value.
bool EightDigitsAt(const char* p, std::uint64_t& value) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t ZEROS = 0x3030303030303030ULL, HIGH = 0xF0F0F0F0F0F0F0F0ULL;
  if ((w & HIGH) != ZEROS || ((w + 0x0606060606060606ULL) & HIGH) != ZEROS)
    return false;
  // The first character is the lowest byte: pairs, then quadruples, then all.
  w = ((w & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
  w = ((w & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  value = ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
  return true;
}

//! The texts of 17 significant digits that the vector and matrix files
//! hold ("d.dddddddddddddddd", "e" or "E", the exponent's sign and two or
//! three digits, after an optional sign), read without the library's
//! general scanner, to the value the library gives; false for every other
//! text and for the values that the fast conversion declines, which the
//! caller then reads exactly.
bool ReadSeventeenDigits(const char* p, const char* last, double& value, const char*& end) {
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  std::uint64_t high = 0, low = 0;
  if (last - p < 22 || !IsDigit(p[0]) || p[1] != '.' || !EightDigitsAt(p + 2, high) ||
      !EightDigitsAt(p + 10, low) || (p[18] != 'e' && p[18] != 'E') ||
      (p[19] != '-' && p[19] != '+') || !IsDigit(p[20]) || !IsDigit(p[21]))
    return false;
  const std::uint64_t m = std::uint64_t(p[0] - '0') * 10000000000000000ULL + high * 100000000 + low;
  int power = (p[20] - '0') * 10 + (p[21] - '0');
  const char* after = p + 22;
  if (after != last && IsDigit(*after))
    power = power * 10 + (*after++ - '0');
  if (after != last && !IsBlank(*after))
    return false;
  double magnitude = 0.0;
  if (m != 0 && !DecimalToDouble(m, (p[19] == '-' ? -power : power) - 16, magnitude))
    return false;
  value = negative ? -magnitude : magnitude;
  end = after;
  return true;
}

bool ReadDouble(std::string_view& text, double& value) {
  const char* last = text.data() + text.size();
  const char* p = text.data();
  while (p != last && IsBlank(*p))
    ++p;
  if (const char* end; p != last && ReadSeventeenDigits(p, last, value, end))
    return Consume(text, end);
  // A whole number (the "0" imaginary parts of eigenvector files) converts
  // to the nearest double as the general scanner would give it; only the
  // sign of a zero needs its text.
  if (long long whole = 0; p != last && ReadWholeNumber(text, whole)) {
    value = whole == 0 && *p == '-' ? -0.0 : double(whole);
    return true;
  }
  p = NumberStart(text);
  if (!p)
    return false;
  if (*p == '+')
    ++p;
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

template <> void ReadSingleEntry<Double>(std::istream& in, Double& entry) {
  Double value = 0.0;
  if (!(in >> value))
    RaiseError("Error reading the matrix/vector entry");
  entry = value;
}

template <> void ReadSingleEntry<Complex>(std::istream& in, Complex& entry) {
  Double re = 0.0, im = 0.0;
  if (!(in >> re >> im))
    RaiseError("Error reading the matrix/vector entry");
  entry = Complex(re, im);
}

template <> bool ReadEntryText<Double>(std::string_view& text, Double& entry) {
  return ReadDouble(text, entry);
}

template <> bool ReadEntryText<Complex>(std::string_view& text, Complex& entry) {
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

namespace {

constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

//! The eight decimal digits of n < 10^8.
void EightDigits(std::uint32_t n, char* out) {
  for (int i = 6; i >= 0; i -= 2, n /= 100)
    std::memcpy(out + i, DIGIT_PAIRS + 2 * (n % 100), 2);
}

//! " % 22.16E" of a finite non-zero value from its 17 rounded digits: a
//! blank, the sign or a blank, d.dddddddddddddddd, E, the exponent's sign
//! and at least two digits (the field is never shorter than 22).
std::size_t ComposeEntryText(bool negative, std::uint64_t digits, int exponent, char* out) {
  constexpr std::uint64_t LEAD = 10000000000000000ULL;
  const std::uint64_t lead = digits / LEAD;
  const std::uint64_t rest = digits - lead * LEAD;
  out[0] = ' ';
  out[1] = negative ? '-' : ' ';
  out[2] = char('0' + lead);
  out[3] = '.';
  EightDigits(std::uint32_t(rest / 100000000), out + 4);
  EightDigits(std::uint32_t(rest % 100000000), out + 12);
  out[20] = 'E';
  out[21] = exponent < 0 ? '-' : '+';
  const unsigned power = unsigned(exponent < 0 ? -exponent : exponent);
  if (power < 100) {
    std::memcpy(out + 22, DIGIT_PAIRS + 2 * power, 2);
    return 24;
  }
  out[22] = char('0' + power / 100);
  std::memcpy(out + 23, DIGIT_PAIRS + 2 * (power % 100), 2);
  return 25;
}

} // namespace

std::size_t FormatEntryText(Double value, char* out) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (SeventeenDigits(value, digits, exponent))
    return ComposeEntryText(std::signbit(value), digits, exponent, out);
  // Zeros, infinities, NaNs and the rare values next to a rounding
  // boundary: to_chars in scientific form with a precision gives printf's
  // digits and exponent; what is left is the upper case, the blank for a
  // missing sign and the padding to the width of 22.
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

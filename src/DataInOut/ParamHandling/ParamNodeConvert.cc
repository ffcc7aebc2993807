// Conversion of a node's value into the basic types (ParamNode::As).

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Optional "+" or "-", then one or more decimal digits and nothing else.
//! Gives the sign and the magnitude; false when the text is no such number
//! or the magnitude exceeds limit.
bool ParseDecimal(const std::string& text, unsigned long long limit, bool& negative,
                  unsigned long long& magnitude) {
  std::string::size_type i = 0;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // A lone sign or an empty text has no digits and is refused here, before the loop could accept
  // it as zero.
  if (i == text.size())
    return false;
  magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    magnitude = magnitude * 10 + static_cast<unsigned long long>(text[i] - '0');
    // Testing after each digit keeps magnitude near limit, so for the 32-bit limits passed in this
    // file the next multiplication by ten cannot overflow, however long the text is.
    if (magnitude > limit)
      return false;
  }
  return true;
}

// Only text is lowered, so word must be given in lower case. The match starts at pos, which lets
// callers skip a sign: "-INF" with pos 1 equals "inf". The rest of text must be used up, unlike in
// StartsWithNoCase.
bool EqualsNoCase(const std::string& text, std::string::size_type pos, const char* word) {
  std::string::size_type i = 0;
  for (; word[i]; ++i)
    if (pos + i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i])
      return false;
  return pos + i == text.size();
}

bool StartsWithNoCase(const std::string& text, std::string::size_type pos, const char* word) {
  for (std::string::size_type i = 0; word[i]; ++i)
    if (pos + i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i])
      return false;
  return true;
}

//! Text to double: signed "nan" (optionally with a bracketed tail that ends
//! the text), "inf" and "infinity" in any case; otherwise the whole text must
//! be one number read by the stream, not ending in "e", "E", "+" or "-".
bool ParseDouble(const std::string& text, double& result) {
  std::string::size_type i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  const double sign = negative ? -1.0 : 1.0;
  if (StartsWithNoCase(text, i, "nan")) {
    const std::string::size_type tail = i + 3;
    const bool bracketed = tail < text.size() && text[tail] == '(' && text.back() == ')' &&
                           text.find(')', tail) == text.size() - 1;
    if (tail == text.size() || bracketed) {
      // copysign keeps the sign of "-nan", which multiplying by -1.0 would not guarantee;
      // As<std::string> looks at that sign when it writes the value.
      result = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
      return true;
    }
    return false;
  }
  if (EqualsNoCase(text, i, "inf") || EqualsNoCase(text, i, "infinity")) {
    result = sign * std::numeric_limits<double>::infinity();
    return true;
  }
  if (text.empty())
    return false;
  const char lastChar = text.back();
  if (lastChar == 'e' || lastChar == 'E' || lastChar == '+' || lastChar == '-')
    return false;
  // The classic locale fixes "." as the decimal point whatever the global locale is, and noskipws
  // makes a leading blank an error.
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0.0;
  in >> std::noskipws >> value;
  // fail is asked first because peek may itself set the fail bit once the text is used up. The
  // peek refuses leftovers: "1.5mm" reads 1.5 and stops at "m".
  if (in.fail() || in.peek() != std::char_traits<char>::eof())
    return false;
  result = value;
  return true;
}

// Being noreturn, it can end the As functions without a return statement after it.
[[noreturn]] void RaiseCastError(const std::string& name) {
  RaiseError("cannot cast value in XML node '" << name << "' to desired type.");
}

// The finite test is needed because floor of an infinity equals that infinity, which would pass as
// a whole number.
bool IsIntegral(double v) { return std::isfinite(v) && std::floor(v) == v; }

} // namespace

// any_cast matches the stored type exactly, so each accepted kind needs its own branch. An empty
// value counts as 0, and a kind without a branch, such as bool, raises the cast error.
template <>
int ParamNode::As<int>() const {
  if (!value_.has_value())
    return 0;
  if (const int* v = std::any_cast<int>(&value_))
    return *v;
  if (const UInt* v = std::any_cast<UInt>(&value_))
    return static_cast<int>(*v);
  if (const double* v = std::any_cast<double>(&value_)) {
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 gives 3, while 3.5 and 2147483648.0 raise the error.
    if (IsIntegral(*v) && *v >= -2147483648.0 && *v <= 2147483647.0)
      return static_cast<int>(*v);
    RaiseCastError(name_);
  }
  if (const std::string* s = std::any_cast<std::string>(&value_)) {
    bool negative = false;
    unsigned long long magnitude = 0;
    // The limit is one above the largest int so that "-2147483648" gets through; the second test
    // then refuses the same digits without a minus. Negating as long long avoids overflow for that
    // lowest value.
    if (ParseDecimal(*s, 2147483648ULL, negative, magnitude) &&
        (negative || magnitude <= 2147483647ULL))
      return negative ? static_cast<int>(-static_cast<long long>(magnitude))
                      : static_cast<int>(magnitude);
  }
  RaiseCastError(name_);
}

template <>
UInt ParamNode::As<UInt>() const {
  if (!value_.has_value())
    return 0;
  if (const UInt* v = std::any_cast<UInt>(&value_))
    return *v;
  if (const int* v = std::any_cast<int>(&value_))
    return static_cast<UInt>(*v);
  if (const double* v = std::any_cast<double>(&value_)) {
    // A negative double may not be cast to an unsigned type directly, so the magnitude is cast and
    // then negated in unsigned arithmetic. -1.0 thus gives the largest UInt, the same as the int
    // -1 in the branch above.
    const double magnitude = std::fabs(*v);
    if (IsIntegral(magnitude) && magnitude <= 4294967295.0) {
      const UInt m = static_cast<UInt>(magnitude);
      return *v < 0 ? static_cast<UInt>(0u - m) : m;
    }
    RaiseCastError(name_);
  }
  if (const std::string* s = std::any_cast<std::string>(&value_)) {
    // A negative text is refused instead of wrapping around to a huge count.
    bool negative = false;
    unsigned long long magnitude = 0;
    // "-0" is still accepted, as its magnitude is zero.
    if (ParseDecimal(*s, 4294967295ULL, negative, magnitude) && (!negative || magnitude == 0))
      return static_cast<UInt>(magnitude);
  }
  RaiseCastError(name_);
}

template <>
double ParamNode::As<double>() const {
  if (!value_.has_value())
    return 0.0;
  if (const double* v = std::any_cast<double>(&value_))
    return *v;
  if (const int* v = std::any_cast<int>(&value_))
    return *v;
  if (const UInt* v = std::any_cast<UInt>(&value_))
    return *v;
  // Text must be a complete number for ParseDouble; expressions such as "2*3" raise the error here
  // and need MathParse.
  if (const std::string* s = std::any_cast<std::string>(&value_)) {
    double result = 0.0;
    if (ParseDouble(*s, result))
      return result;
  }
  RaiseCastError(name_);
}

template <>
std::string ParamNode::As<std::string>() const {
  if (!value_.has_value())
    return std::string();
  if (const std::string* s = std::any_cast<std::string>(&value_))
    return *s;
  if (const int* v = std::any_cast<int>(&value_))
    return std::to_string(*v);
  if (const UInt* v = std::any_cast<UInt>(&value_))
    return std::to_string(*v);
  if (const double* v = std::any_cast<double>(&value_)) {
    // NaN and infinity get fixed spellings instead of those of the C library, and ParseDouble
    // reads each of them back.
    if (std::isnan(*v))
      return std::signbit(*v) ? "-nan" : "nan";
    if (std::isinf(*v))
      return *v < 0 ? "-inf" : "inf";
    char buffer[64];
    // 17 significant digits are enough to restore any IEEE double exactly from its text. The price
    // is a longer text for some values: 0.1 becomes "0.10000000000000001". The precision_ of the
    // node plays no part.
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, *v);
    return buffer;
  }
  RaiseCastError(name_);
}

// Unlike the other conversions, an empty value is an error here, not false. Numbers are refused
// too, even 0 and 1, though the texts "0" and "1" are accepted. The words are compared
// case-sensitively, so "Yes" raises the error.
template <>
bool ParamNode::As<bool>() const {
  if (const bool* v = std::any_cast<bool>(&value_))
    return *v;
  if (const std::string* s = std::any_cast<std::string>(&value_)) {
    for (const char* word : {"yes", "true", "on", "enable", "1"})
      if (*s == word)
        return true;
    for (const char* word : {"no", "false", "off", "disable", "0", "none"})
      if (*s == word)
        return false;
    RaiseError("Cannot convert node '" << name_ << "' with value '" << *s << "' to boolean");
  }
  RaiseError("Cannot convert node '" << name_ << "' to boolean, it's neither string nor bool");
}

} // namespace Tessaron

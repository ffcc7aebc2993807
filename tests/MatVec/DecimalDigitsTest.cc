#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MatVec/DecimalDigits.hh"
#include "MatVec/opdefs.hh"

using namespace Tessaron;

namespace {

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

//! Doubles where decimal conversions go wrong first: both signs of zeros,
//! subnormals, the limits, every power of 2 and of 10 with both neighbours,
//! values whose 17-digit rounding carries into the next power of ten, exact
//! halfway cases of the 17-digit rounding (18 digits ending in 5), random
//! bit patterns and random values of the sizes in the files.
std::vector<double> AwkwardDoubles() {
  std::vector<double> v = {0.0, -0.0, 5e-324, 1e-323, 2.2250738585072009e-308,
                           2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 1.0 / 3,
                           9.99999999999999999e-1, 99999999999999999.0, 9.9999999999999995e22,
                           // x.xxx5 at the 18th digit, exactly: the ties of the rounding.
                           2251799813685247.75, 883781414077969.375, 4.5035996273704955e15,
                           1.4411518807585587e17, 0.5, 0.25, 1125899906842624.125};
  for (int e = -1074; e <= 1023; ++e)
    v.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e)
    v.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  // More ties: 16-digit integers (below 2^51) plus a quarter or three
  // quarters, 15-digit ones (below 2^50) plus an odd number of eighths.
  for (std::uint64_t k = 0; k < 200; ++k) {
    const double sixteen = double(1000000000000000ULL + k * 6270000000001ULL);
    const double fifteen = double(100000000000000ULL + k * 4500000000003ULL);
    for (double tail : {0.25, 0.75})
      v.push_back(sixteen + tail);
    for (double tail : {0.125, 0.375, 0.625, 0.875})
      v.push_back(fifteen + tail);
  }
  const std::size_t special = v.size();
  for (std::size_t i = 0; i < special; ++i) {
    v.push_back(std::nextafter(v[i], 0.0));
    v.push_back(std::nextafter(v[i], std::numeric_limits<double>::infinity()));
  }
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    v.push_back(std::bit_cast<double>(gen()));
    v.push_back(unit(gen) * std::pow(10.0, int(gen() % 9) - 6));
  }
  std::erase_if(v, [](double x) { return !std::isfinite(x); });
  const std::size_t all = v.size();
  for (std::size_t i = 0; i < all; ++i)
    v.push_back(-v[i]);
  return v;
}

//! The text the files hold for x: " % 22.16E", or the outside program's
//! " % .16e" with an exponent of three digits.
std::string FileText(double x, bool lower) {
  char text[64];
  std::snprintf(text, sizeof text, lower ? " % .16e" : " % 22.16E", x);
  std::string s = text;
  if (lower) {
    const std::size_t e = s.find('e');
    if (s.size() - e == 4)
      s.insert(e + 2, "0");
  }
  return s;
}

} // namespace

// Every text written equals the C library's " % 22.16E", bit for bit, also
// where the 17 digits sit at a rounding boundary (the fast path declines
// those and the library's exact conversion takes over).
TEST(DecimalDigits, EntryTextsEqualPrintfForAwkwardDoubles) {
  for (double x : AwkwardDoubles()) {
    char expected[64], got[ENTRY_TEXT_SIZE];
    std::snprintf(expected, sizeof expected, " % 22.16E", x);
    ASSERT_EQ(std::string(got, FormatEntryText(x, got)), std::string(expected)) << x;
  }
}

// The fast digits decline what they cannot decide, and only that: exact
// ties of the 17-digit rounding (the 18th significant digit a 5, nothing
// after it), zeros, infinities and NaNs. Elsewhere they give printf's digits.
TEST(DecimalDigits, SeventeenDigitsDeclineOnlyTiesAndNonFiniteValues) {
  std::uint64_t digits = 0;
  int exponent = 0;
  for (double x : {0.0, -0.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(SeventeenDigits(x, digits, exponent)) << x;
  std::size_t ties = 0;
  for (double x : AwkwardDoubles()) {
    if (x == 0.0)
      continue;
    char text[128];
    if (!SeventeenDigits(x, digits, exponent)) {
      std::snprintf(text, sizeof text, "%.80e", std::fabs(x));
      const std::string exact(text);
      ASSERT_EQ(exact[18], '5') << exact;
      ASSERT_EQ(exact.find_first_not_of('0', 19), exact.find('e')) << exact;
      ++ties;
      continue;
    }
    std::snprintf(text, sizeof text, "%.16e", std::fabs(x));
    const std::string want(text);
    ASSERT_EQ(std::to_string(digits), want.substr(0, 1) + want.substr(2, 16)) << x;
    ASSERT_EQ(exponent, std::atoi(want.c_str() + 19)) << x;
  }
  // The ties built into the awkward doubles, both signs.
  EXPECT_GE(ties, 2 * 1200u);
}

// Texts of both layouts read to strtod's double bit for bit: the exact
// ties of the binary rounding (17-digit integers halfway between doubles)
// go to the even neighbour.
TEST(DecimalDigits, FileTextsReadToStrtodsDouble) {
  std::vector<std::string> texts;
  for (double x : AwkwardDoubles())
    for (bool lower : {false, true})
      texts.push_back(FileText(x, lower));
  // 2^54 + 2 + 4 k lies halfway between 2^54 + 4 k and 2^54 + 4 (k + 1).
  for (std::uint64_t n = (std::uint64_t(1) << 54) + 2; n < (std::uint64_t(1) << 54) + 4000; n += 4) {
    const std::string digits = std::to_string(n);
    texts.push_back("  " + digits.substr(0, 1) + "." + digits.substr(1) + "E+16");
    texts.push_back(" -" + digits.substr(0, 1) + "." + digits.substr(1) + "e+016");
  }
  for (const std::string& text : texts) {
    const double want = std::strtod(text.c_str(), nullptr);
    std::string_view rest = text;
    double got = 0.0;
    ASSERT_TRUE(ReadEntryText(rest, got)) << text;
    ASSERT_EQ(Bits(got), Bits(want)) << text;
    EXPECT_TRUE(rest.empty()) << text;
  }
  // Declined by the fast conversion: exact ties, underflow, overflow.
  double value = 0.0;
  EXPECT_FALSE(DecimalToDouble(18014398509481986ULL, 0, value));
  EXPECT_FALSE(DecimalToDouble(49406564584124654ULL, -340, value));
  EXPECT_FALSE(DecimalToDouble(17976931348623159ULL, 292, value));
  ASSERT_TRUE(DecimalToDouble(18014398509481987ULL, 0, value));
  EXPECT_EQ(value, 18014398509481988.0);
}

// A text that only starts like the files' layout is read as a whole by the
// general path or refused, never in part.
TEST(DecimalDigits, TextsOffTheLayoutAreReadWholeOrRefused) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  const Case cases[] = {
      {" 1.2345678901234567E+0001", true, 12.345678901234567},
      {" 1.2345678901234567E+01x", false, 0},
      {" 1.2345678901234567E+1", true, 12.345678901234567},
      {" 1.234567890123456E+01", true, 12.34567890123456},
      {" 1.23456789012345678E+01", true, 12.3456789012345678},
      {" +1.2345678901234567e-05", true, 1.2345678901234567e-05},
      {" 1.2345678901234567E01", true, 12.345678901234567},
      {" 1.2345678901234567E+", false, 0},
      {" 1.23456789012x4567E+01", false, 0},
      {" 0.0000000000000000E+00", true, 0.0},
      {" -0.0000000000000000e+000", true, -0.0},
      {" 4.9406564584124654E-324", true, 5e-324},
      {" 1.7976931348623159E+308", false, 0},
      // Whole numbers: short ones are read exactly, longer ones by the
      // general path, never in part.
      {" 0", true, 0.0},
      {"-0", true, -0.0},
      {" +7", true, 7.0},
      {" 123456789012345", true, 123456789012345.0},
      {" 12345678901234567", true, 12345678901234567.0},
      {" 12a", false, 0},
      {" 0x1", false, 0},
      {" -", false, 0},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    double got = 1.0;
    ASSERT_EQ(ReadEntryText(text, got), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(Bits(got), Bits(c.value)) << c.text;
      EXPECT_TRUE(text.empty()) << c.text;
    }
  }
}

#include "MatVec/DecimalDigits.hh"

#include <bit>
#include <cstring>
#include <vector>

namespace Tessaron {

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int MIN_POWER = -350;
constexpr int MAX_POWER = 350;

//! 10^q as T * 2^exp2 with T = hi 2^64 + lo in [2^127, 2^128), truncated:
//! T <= 10^q / 2^exp2 < T + 1.
struct Power {
  std::uint64_t hi, lo;
  int exp2;
};

//! A whole number of any size, 32-bit limbs from the lowest.
using Big = std::vector<std::uint32_t>;

int BitLength(const Big& n) {
  for (std::size_t i = n.size(); i-- > 0;)
    if (n[i] != 0)
      return int(32 * i) + 32 - std::countl_zero(n[i]);
  return 0;
}

bool Bit(const Big& n, int i) { return i >= 0 && (n[std::size_t(i) / 32] >> (i % 32)) & 1; }

//! The leading 128 bits of n (shifted up when n is shorter), n = T 2^(e - scale).
Power Leading(const Big& n, int scale) {
  const int length = BitLength(n);
  U128 t = 0;
  for (int i = length - 1; i >= length - 128; --i)
    t = (t << 1) | U128(Bit(n, i));
  return {std::uint64_t(t >> 64), std::uint64_t(t), length - 128 - scale};
}

void MultiplyBy10(Big& n) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t product = std::uint64_t(limb) * 10 + carry;
    limb = std::uint32_t(product);
    carry = product >> 32;
  }
  if (carry)
    n.push_back(std::uint32_t(carry));
}

void DivideBy10(Big& n) {
  std::uint64_t remainder = 0;
  for (std::size_t i = n.size(); i-- > 0;) {
    const std::uint64_t part = (remainder << 32) | n[i];
    n[i] = std::uint32_t(part / 10);
    remainder = part % 10;
  }
}

//! The powers of ten from 10^MIN_POWER to 10^MAX_POWER: the positive ones
//! from the exact integers, the negative ones as floor(2^1408 / 10^m)
//! (repeated integer division by 10 is exact floor division), which keeps
//! more than 128 bits down to 10^-350.
const Power* Powers() {
  static const std::vector<Power> table = [] {
    std::vector<Power> powers(MAX_POWER - MIN_POWER + 1);
    Big n{1};
    for (int q = 0; q <= MAX_POWER; ++q, MultiplyBy10(n))
      powers[std::size_t(q - MIN_POWER)] = Leading(n, 0);
    constexpr int SCALE = 1408;
    Big r(SCALE / 32 + 1, 0);
    r.back() = 1;
    for (int m = 1; m <= -MIN_POWER; ++m) {
      DivideBy10(r);
      powers[std::size_t(-m - MIN_POWER)] = Leading(r, SCALE);
    }
    return powers;
  }();
  return table.data() - MIN_POWER;
}

//! The leading 128 bits of the 192-bit product a * T. With the truncations
//! of T and of the product, a * 10^q / 2^(exp2 + 64) lies in [top, top + 2).
U128 LeadingProduct(std::uint64_t a, const Power& p) {
  return U128(a) * p.hi + ((U128(a) * p.lo) >> 64);
}

//! Rounds X in [top, top + 2) to whole units of 2^(64 + bits), bits in
//! [1, 63]: false when X may lie within a few parts of halfway between two
//! units (the exact ties among them).
bool RoundUnits(U128 top, int bits, std::uint64_t& rounded) {
  const std::uint64_t high = std::uint64_t(top >> 64), low = std::uint64_t(top);
  const std::uint64_t rest = high & ((std::uint64_t(1) << bits) - 1);
  const std::uint64_t half = std::uint64_t(1) << (bits - 1);
  if ((rest == half && low <= 4) || (rest == half - 1 && low >= ~std::uint64_t(0) - 3))
    return false;
  rounded = (high >> bits) + (rest >= half ? 1 : 0);
  return true;
}

} // namespace

bool SeventeenDigits(double x, std::uint64_t& digits, int& exponent) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  const int biased = int(bits >> 52) & 0x7FF;
  if (biased == 0x7FF || (biased == 0 && fraction == 0))
    return false;
  const std::uint64_t f = biased == 0 ? fraction : fraction | std::uint64_t(1) << 52;
  const int shift = std::countl_zero(f);
  // |x| = a 2^e with a in [2^63, 2^64).
  const std::uint64_t a = f << shift;
  const int e = (biased == 0 ? -1074 : biased - 1075) - shift;
  // floor(log10 |x|) is k or k + 1 (the factor is log10(2) 2^18, rounded
  // down, which can put k one too high for negative e).
  int k = ((e + 63) * 78913) >> 18;
  constexpr std::uint64_t LOW = 10000000000000000ULL, HIGH = 100000000000000000ULL;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int q = 16 - k;
    if (q < MIN_POWER || q > MAX_POWER)
      return false;
    const Power& p = Powers()[q];
    // |x| 10^q = X 2^(e + exp2 + 64) with X in [top, top + 2); the
    // product lies in [10^15, 10^18), so 66 to 76 fraction bits.
    const int fractionBits = -(e + p.exp2 + 64);
    if (fractionBits < 65 || fractionBits > 127)
      return false;
    const U128 top = LeadingProduct(a, p);
    // The power is found from the whole part first: a tie of the rounding
    // at a wrong power says nothing.
    const std::uint64_t whole = std::uint64_t(top >> fractionBits);
    if (whole >= HIGH) {
      ++k;
      continue;
    }
    if (whole + 1 < LOW) {
      --k;
      continue;
    }
    std::uint64_t n;
    if (!RoundUnits(top, fractionBits - 64, n))
      return false;
    if (n < LOW) {
      --k;
      continue;
    }
    // A rounding that carries to 10^17 is 10^16 one power up.
    digits = n == HIGH ? LOW : n;
    exponent = n == HIGH ? k + 1 : k;
    return true;
  }
  return false;
}

bool DecimalToDouble(std::uint64_t m, int q, double& value) {
  if (m == 0 || q < MIN_POWER || q > MAX_POWER)
    return false;
  const int shift = std::countl_zero(m);
  const Power& p = Powers()[q];
  // m 10^q = X 2^(exp2 + 64 - shift) with X in [top, top + 2), top in
  // [2^126, 2^128): the 53 bits of the double lie below its leading bit.
  const U128 top = LeadingProduct(m << shift, p);
  const int below = 10 + int(top >> 127);
  std::uint64_t significand;
  if (!RoundUnits(top, below, significand))
    return false;
  int e = below + p.exp2 + 128 - shift;
  if (significand == std::uint64_t(1) << 53) {
    significand >>= 1;
    ++e;
  }
  const int biased = e + 52 + 1023;
  if (biased < 1 || biased > 2046)
    return false;
  value = std::bit_cast<double>(std::uint64_t(biased) << 52 |
                                (significand & ((std::uint64_t(1) << 52) - 1)));
  return true;
}

} // namespace Tessaron

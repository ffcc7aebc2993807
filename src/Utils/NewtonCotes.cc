#include "Utils/NewtonCotes.hh"

#include <cstdint>
#include <numeric>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Big = __int128;

Big Gcd(Big a, Big b) {
  if (a < 0)
    a = -a;
  if (b < 0)
    b = -b;
  while (b != 0) {
    const Big r = a % b;
    a = b;
    b = r;
  }
  return a;
}

} // namespace

StdVector<double> ClosedNewtonCotesRule(UInt k) {
  if (k > MAX_CLOSED_NEWTON_COTES_ORDER)
    RaiseError("ClosedNewtonCotesRule: order " << k << " is above the largest order "
               << MAX_CLOSED_NEWTON_COTES_ORDER);
  StdVector<double> weights(k == 0 ? 0 : k + 1);
  if (k == 0)
    return weights;

  // Exact rationals: with t = k x the Lagrange basis of point i is
  // prod_{j != i} (t - j) / (i - j), and w_i = (1/k) * integral_0^k of it dt.
  // Every magnitude stays far below the range of 128-bit integers for k <= 10.
  Big lcm = 1;
  for (UInt m = 1; m <= k + 1; ++m)
    lcm = lcm / Gcd(lcm, m) * m;

  for (UInt i = 0; i <= k; ++i) {
    StdVector<Big> coef(k + 1); // coefficients of t^0 .. t^k
    coef[0] = 1;
    UInt degree = 0;
    Big denominator = 1;
    for (UInt j = 0; j <= k; ++j) {
      if (j == i)
        continue;
      // multiply by (t - j)
      for (UInt m = degree + 1; m > 0; --m)
        coef[m] = coef[m - 1] - static_cast<Big>(j) * coef[m];
      coef[0] = -static_cast<Big>(j) * coef[0];
      ++degree;
      denominator *= static_cast<Big>(i) - static_cast<Big>(j);
    }
    Big numerator = 0;
    Big power = k; // k^(m+1)
    for (UInt m = 0; m <= degree; ++m, power *= k)
      numerator += coef[m] * power * (lcm / (m + 1));
    denominator *= lcm * static_cast<Big>(k);
    const Big g = Gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    if (denominator < 0) {
      numerator = -numerator;
      denominator = -denominator;
    }
    // Both below 2^53: exact as doubles, so the quotient is correctly rounded.
    const Big exact = Big(1) << 53;
    if (numerator >= exact || -numerator >= exact || denominator >= exact)
      RaiseError("ClosedNewtonCotesRule: weight " << i << " of order " << k
                 << " is not representable");
    weights[i] = static_cast<double>(static_cast<std::int64_t>(numerator)) /
                 static_cast<double>(static_cast<std::int64_t>(denominator));
  }
  return weights;
}

} // namespace Tessaron

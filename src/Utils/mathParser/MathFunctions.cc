/*
 * Computes the extra functions that MathParser registers with its parsers. The comparisons return
 * 1.0 or 0.0, which If then tests as greater than zero. The signals work out their position within
 * a period, pulse or burst and choose a formula by it; none keeps state between calls. The Bessel
 * functions run through CallBessel for uniform errors, the spherical ones after SphericalOrder has
 * converted the order.
 */
#include "Utils/mathParser/MathFunctions.hh"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/math/special_functions/bessel.hpp>

#include "General/Exception.hh"

namespace Tessaron::MathFunctions {

namespace {

constexpr double twoPi = 6.283185307179586;

double Sqr(double v) { return v * v; }

// The order of a spherical Bessel function as an unsigned integer. The
// order is truncated towards zero; a negative, non-finite or too large order
// cannot be converted and is refused.
unsigned SphericalOrder(const char* function, double n) {
  const double order = std::trunc(n);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  // An order of -0.5 truncates to zero and passes.
  if (!(order >= 0.0 && order <= std::numeric_limits<unsigned>::max()))
    RaiseError(function << ": the order " << n
                        << " is not a non-negative whole number");
  return static_cast<unsigned>(order);
}

// Boost.Math reports domain, pole and overflow errors with standard
// exceptions; they become an Exception that keeps Boost's text.
template <typename F>
double CallBessel(const char* function, double x, double order, F f) {
  try {
    return f();
  } catch (const std::exception& e) {
    RaiseError(function << "(" << x << ", " << order << "): " << e.what());
  }
}

} // namespace

double Greater(double a, double b) { return a > b ? 1.0 : 0.0; }
double GreaterEqual(double a, double b) { return a >= b ? 1.0 : 0.0; }
double LessEqual(double a, double b) { return a <= b ? 1.0 : 0.0; }
double Less(double a, double b) { return a < b ? 1.0 : 0.0; }

double If(double c, double a, double b) { return c > 0.0 ? a : b; }

double SinBurst(double f, double N, double nIn, double nOut, double t) {
  const double T = 1.0 / f;
  const double wave = std::sin(twoPi * f * t);
  // The fade argument grows from 0 to pi/2 at t = nIn * T, where the factor reaches 1 and joins
  // the full wave. With nIn = 0 and t >= 0 this branch is skipped, so nothing is divided by zero.
  if (t < nIn * T)
    return wave * Sqr(std::sin(twoPi * f * t / (4.0 * nIn)));
  if (t < (N - nOut) * T)
    return wave;
  // The factor falls from 1 at (N - nOut) * T to 0 at N * T. With nOut = 0 the branch above has
  // already covered the whole burst.
  if (t < N * T)
    return wave * Sqr(std::sin((t - N * T) * twoPi * f / (4.0 * nOut)));
  return 0.0;
}

double FadeIn(double tau, double type, double t) {
  // L = -ln(1 - 0.999), with 1 - 0.999 as the double arithmetic gives it.
  const double L = -std::log(0.0010000000000000009);
  // The type is compared without truncation, so 1.5 matches none and gives 0.
  if (type == 1.0)
    return t < tau ? Sqr(std::sin(twoPi * t / tau * 0.25)) : 1.0;
  // Types 2 and 3 approach 1 without a cut at tau: at t = tau both exponents equal -L, which gives
  // 0.999.
  if (type == 2.0)
    return 1.0 - std::exp(-L * t / tau);
  if (type == 3.0)
    return 1.0 - std::exp(-Sqr(t * std::sqrt(L) / tau));
  return 0.0;
}

double Spike(double tau, double t) {
  if (t > tau || t < 0.0)
    return 0.0;
  const double half = tau / 2.0;
  // For tau = 2 and t = 1.5, half is 1 and the falling side gives 2 - 1.5 = 0.5.
  return t <= half ? t / half : 2.0 - t / half;
}

double Chirp(double T, double f0, double f1, double nIn, double nOut, double t) {
  if (t > T)
    return 0.0;
  const double fm = (f0 + f1) * 0.5;
  // The frequency is the derivative of k * t * t + f0 * t, that is f0 + 2 * k * t. For f0 = 10, f1
  // = 20 and T = 1, k is 5 and the frequency at T is 20.
  const double k = (f1 - f0) * 0.5 / T;
  const double tIn = nIn / fm;
  const double tOut = T - nOut / fm;
  const double fadeIn = t < tIn ? Sqr(std::sin(twoPi * fm * t / (4.0 * nIn))) : 1.0;
  const double fadeOut =
      t > tOut ? 1.0 - Sqr(std::sin((tOut - t) * twoPi * fm / (4.0 * nOut))) : 1.0;
  return std::sin(twoPi * (k * t * t + f0 * t)) * fadeIn * fadeOut;
}

double CosPulseComb(double f, double w, double t) {
  const double T = 1.0 / f;
  // Time since the last multiple of T. A pulse window is centred on that multiple, so half of it
  // lies at the start of a period and half at its end.
  const double tau = t - std::floor(t * f) * T;
  if (tau < w / 2.0 || tau > T - w / 2.0)
    return 1.0 + std::cos(twoPi * t / w);
  return 0.0;
}

double SquareBurst(double f, double N, double polarType, double d, double e,
                   double t) {
  // Truncated as a double, so that no value can overflow an integer.
  const double type = std::trunc(polarType);
  const double T = 1.0 / f;
  const double tau = std::fmod(t, T);
  const double w = d / 100.0 * T;
  double value = 0.0;
  if (type == 0.0) {
    // For f = 1, d = 50 and e = 0.1 the value rises until 0.1, stays 1 until 0.5 and falls to 0 at
    // 0.6.
    if (tau < e)
      value = tau / e;
    else if (tau < w)
      value = 1.0;
    else if (tau < w + e)
      value = 1.0 - (tau - w) / e;
    else
      value = 0.0;
  } else if (type == 1.0) {
    // The bipolar ramps are centred on the sign changes. With the same numbers the value is 0 at
    // tau = 0, 1 from 0.05, 0 at 0.5 and -1 from 0.55 to 0.95.
    const double h = e / 2.0;
    if (tau < h)
      value = 2.0 * tau / e;
    else if (tau < w - h)
      value = 1.0;
    else if (tau < w + h)
      value = 1.0 - (tau - w + h) * 2.0 / e;
    else if (tau < T - h)
      value = -1.0;
    else
      value = (h + tau - T) * 2.0 / e - 1.0;
  } else {
    RaiseError("Polar Type '" << type << "' not known!");
  }
  // Tested last, so an unknown polar type is refused at times after the burst as well.
  return t > N * T ? 0.0 : value;
}

double Gauss(double a, double sigma, double n, double b) {
  const double z = (b - a) / sigma;
  const double g = std::exp(-z * z / 2.0);
  if (n == 1.0)
    return g;
  return g / (std::sqrt(twoPi) * sigma);
}

double Triangle(double f, double low, double high, double d, double phi,
                double t) {
  const double T = 1.0 / f;
  const double s = phi / 360.0 * T + t;
  const double u = (s - std::floor(s / T) * T) / T;
  // With d = 0 the wave only falls; with d = 1 this branch takes the whole period, so neither
  // slope divides by zero.
  if (d != 0.0 && u <= d)
    return (high - low) / d * u + low;
  return (low - high) / (1.0 - d) * (u - d) + high;
}

// floor rounds down, unlike the truncation of std::fmod: Mod(-1, 3) is -1 + 3 = 2.
double Mod(double a, double b) { return a - std::floor(a / b) * b; }

double BesselCylJ(double x, double nu) {
  return CallBessel("besselCylJ", x, nu,
                    [&] { return boost::math::cyl_bessel_j(nu, x); });
}

double BesselCylY(double x, double nu) {
  return CallBessel("besselCylY", x, nu,
                    [&] { return boost::math::cyl_neumann(nu, x); });
}

double BesselSphJ(double x, double n) {
  const unsigned order = SphericalOrder("besselSphJ", n);
  return CallBessel("besselSphJ", x, n,
                    [&] { return boost::math::sph_bessel(order, x); });
}

double BesselSphY(double x, double n) {
  const unsigned order = SphericalOrder("besselSphY", n);
  return CallBessel("besselSphY", x, n,
                    [&] { return boost::math::sph_neumann(order, x); });
}

} // namespace Tessaron::MathFunctions

#ifndef TESSARON_UTILS_MATHPARSER_MATHFUNCTIONS_HH
#define TESSARON_UTILS_MATHPARSER_MATHFUNCTIONS_HH

//! The suite's extra expression functions: comparisons written as words, a
//! conditional, excitation signals of time-domain simulations and Bessel
//! functions. All are pure functions of doubles; T = 1/f is a period.
namespace Tessaron::MathFunctions {

double Greater(double a, double b);      // gt
double GreaterEqual(double a, double b); // ge
double LessEqual(double a, double b);    // le
double Less(double a, double b);         // lt

//! a when c > 0, else b (also when c is not a number).
double If(double c, double a, double b);

//! N periods of sin(2 pi f t), faded in over nIn and out over nOut periods.
double SinBurst(double f, double N, double nIn, double nOut, double t);
//! Ramp from 0 towards 1 over tau: type 1 sine squared, 2 exponential,
//! 3 Gaussian; any other type gives 0.
double FadeIn(double tau, double type, double t);
//! Triangular pulse of length tau, peak 1 at tau/2.
double Spike(double tau, double t);
//! Linear chirp from f0 to f1 over T, faded in and out over nIn and nOut
//! periods of the mean frequency.
double Chirp(double T, double f0, double f1, double nIn, double nOut, double t);
//! Train of raised-cosine pulses of width w.
double CosPulseComb(double f, double w, double t);
//! Trapezoidal square wave of N periods: polar type 0 unipolar, 1 bipolar;
//! d is the pulse width in percent of the period, e the rise time.
double SquareBurst(double f, double N, double polarType, double d, double e,
                   double t);
//! Gaussian bell around a of width sigma; n = 1 gives peak 1, otherwise the
//! normal density.
double Gauss(double a, double sigma, double n, double b);
//! Periodic triangle wave between low and high, rising for the fraction d of
//! the period, shifted by the phase phi in degrees.
double Triangle(double f, double low, double high, double d, double phi,
                double t);
//! a - floor(a / b) * b: the result has the sign of b.
double Mod(double a, double b);

//! Bessel functions: the point x first, the order second. The spherical
//! ones take the order truncated towards zero, which must be a
//! non-negative whole number.
double BesselCylJ(double x, double nu);
double BesselCylY(double x, double nu);
double BesselSphJ(double x, double n);
double BesselSphY(double x, double n);

} // namespace Tessaron::MathFunctions

#endif

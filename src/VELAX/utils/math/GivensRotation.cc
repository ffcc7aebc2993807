/*
 * Computes c, s and r of one plane rotation by closed formulas, after zero operands have been
 * handled in branches of their own. Complex operands go to zlartg_ in mode 0 instead. Real
 * operands are accepted in mode 1 alone.
 */
#include "VELAX/utils/math/GivensRotation.hh"

#include <algorithm>
#include <cmath>

#include "General/Exception.hh"
#include "Utils/NumericLibraries.hh"

extern "C" void zlartg_(const std::complex<double>* f, const std::complex<double>* g, double* cs,
                        std::complex<double>* sn, std::complex<double>* r);

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, zlartg_);

} // namespace

void GivensRotation::ComputeGivensRotation(Double a, Double b, Double& c, Double& s, Double& r) const {
  if (mode_ == 0)
    RaiseError("Double is neither float nor double! Don't know what to do!");
  if (mode_ != 1)
    RaiseError("Somethings broke! Should not have reached this line of code!");
  // Testing b first gives a = b = 0 the identity rotation with r = 0.
  if (b == 0.0) {
    c = 1.0;
    s = 0.0;
    r = a;
  } else if (a == 0.0) {
    c = 0.0;
    s = b > 0.0 ? 1.0 : -1.0;
    r = std::fabs(b);
  } else {
    const Double R = std::sqrt(a * a + b * b);
    const Double inv = 1.0 / R;
    // r takes the sign of a, which keeps c from going negative: a = -3, b = 4 gives c = 0.6, s =
    // -0.8, r = -5.
    const Double sign = a > 0.0 ? 1.0 : -1.0;
    c = std::fabs(a) * inv;
    s = sign * b * inv;
    r = sign * R;
  }
}

namespace {

bool IsZero(const Complex& z) { return std::max(std::fabs(z.real()), std::fabs(z.imag())) == 0.0; }

} // namespace

void GivensRotation::ComputeGivensRotation(const Complex& fIn, const Complex& gIn, Double& c,
                                           Complex& s, Complex& r) const {
  // r may alias f's storage: work on copies.
  const Complex f = fIn, g = gIn;
  if (mode_ == 0) {
    Double cs = c;
    Complex sn = s, rr = r;
    zlartg_(&f, &g, &cs, &sn, &rr);
    c = cs;
    s = sn;
    r = rr;
    return;
  }
  if (mode_ != 1)
    RaiseError("Something's broke! Should not have reached this line of code!");
  if (IsZero(g)) {
    c = 1.0;
    s = 0.0;
    r = f;
  } else if (IsZero(f)) {
    const Double absG = std::abs(g);
    c = 0.0;
    r = Complex(absG, 0.0);
    s = std::conj(g) / absG;
  } else {
    // r keeps the phase of f and c stays real: f = 3i, g = 4 gives F = 9, G = 16, d = 1/15, hence
    // c = 0.6, r = 5i, s = 0.8i.
    const Double F = f.real() * f.real() + f.imag() * f.imag();
    const Double G = g.real() * g.real() + g.imag() * g.imag();
    const Double d = 1.0 / std::sqrt(F * (F + G));
    c = F * d;
    r = (F + G) * d * f;
    s = d * f * std::conj(g);
  }
}

} // namespace Tessaron

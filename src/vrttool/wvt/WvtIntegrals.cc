/*
 * Computes the integrand of the weight function at single integration points, accumulating region
 * totals as it goes, and derives from the run's arguments the sensor velocity by which the phase
 * terms are divided.
 */
#include "vrttool/wvt/WvtIntegrals.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"

namespace Tessaron {

WvtPointContribution AddWvtPoint(const WvtPointFields& p, double rho,
                                 std::complex<double> vP, WvtTotals& totals) {
  using Complex = std::complex<double>;
  const UInt d = p.dim;
  const double dV = p.dV;
  WvtPointContribution c;
  Complex density = 0.0, densityPhi = 0.0;
  totals.volume += dV;
  for (UInt j = 0; j < d; ++j) {
    Complex w = 0.0, f = 0.0;
    for (UInt k = 0; k < d; ++k) {
      // The two sums read grad transposed to each other: w runs over the field component k for a
      // fixed derivative j, f over the derivative k for a fixed component j.
      w += p.u2[k] * p.grad[k * d + j];
      f += p.meanFlow[k] * p.grad[j * d + k];
    }
    w *= -2.0 * rho;
    f *= -rho;
    const double v = p.meanFlow[j];
    // vP must not be zero here. The fields keep the complex quotient, while deltaPhi sums just its
    // imaginary part.
    const Complex phi = w / vP;
    totals.flowRate += v * dV;
    totals.upPrime += v * w * dV;
    totals.deltaPhi += v * phi.imag() * dV;
    density += v * w * dV;
    densityPhi += v * phi * dV;
    c.values[0][j] = w * dV;
    c.values[1][j] = v * dV;
    c.values[3][j] = phi * dV;
    c.values[5][j] = p.u1[j] * dV;
    c.values[6][j] = p.u2[j] * dV;
    c.values[7][j] = f * dV;
  }
  c.values[2][0] = density;
  c.values[4][0] = densityPhi;
  return c;
}

double NumberOr(const std::shared_ptr<ParamNode>& node, const std::string& path, double fallback) {
  return node->Has(path) ? node->Get(path, ParamNode::MUST_EXIST)->As<double>() : fallback;
}

std::complex<double> SensorVelocity(const std::shared_ptr<ParamNode>& wvt,
                                    std::complex<double> previous, double omega) {
  std::complex<double> vP = previous;
  double re = 1.0, im = 0.0;
  if (wvt->Has("u_p")) {
    re = NumberOr(wvt, "u_p/real", 1.0);
    im = NumberOr(wvt, "u_p/imag", 0.0);
    vP = std::complex<double>(re, im) * std::complex<double>(0.0, omega);
  }
  // Parts missing from v_p fall back to re and im as left above: v_p with real 5 alone gives 5 +
  // 0i, or 5 + 3i after a u_p with imag 3.
  if (wvt->Has("v_p")) {
    re = NumberOr(wvt, "v_p/real", re);
    im = NumberOr(wvt, "v_p/imag", im);
    vP = std::complex<double>(re, im);
  }
  return vP;
}

} // namespace Tessaron

#ifndef TESSARON_VRTTOOL_WVT_WVTINTEGRALS_HH
#define TESSARON_VRTTOOL_WVT_WVTINTEGRALS_HH

#include <complex>
#include <memory>
#include <string>

#include "Utils/StdVector.hh"

namespace Tessaron {

class ParamNode;

//! The four totals of a region at one frequency step.
struct WvtTotals {
  double volume = 0.0;
  double flowRate = 0.0;
  std::complex<double> upPrime = 0.0;
  double deltaPhi = 0.0;
};

//! The fields at one integration point: d components each (d = 2 or 3).
struct WvtPointFields {
  UInt dim = 3;
  //! Primary field u1 and secondary field u2.
  const std::complex<double>* u1 = nullptr;
  const std::complex<double>* u2 = nullptr;
  //! grad[c * dim + m] = d u1_c / d x_m.
  const std::complex<double>* grad = nullptr;
  //! Mean flow V (real).
  const double* meanFlow = nullptr;
  //! Integration weight times Jacobian determinant.
  double dV = 0.0;
};

//! What one point adds to the eight output fields, in their order
//! (fluidMechWVT, meanFluidMechVelocity, fluidMechWVTDensity,
//! fluidMechWVTPhi, fluidMechWVTDensityPhi, fluidMechWVT_u1, _u2, _f):
//! d values for a vector field, one for a scalar field.
struct WvtPointContribution {
  std::complex<double> values[8][3] = {};
};

//! W = -2 rho (grad u1)^T u2 and f = -rho (V . grad) u1 at the point; adds
//! the point to the totals and returns its contributions to the fields.
WvtPointContribution AddWvtPoint(const WvtPointFields& point, double rho,
                                 std::complex<double> sensorVelocity, WvtTotals& totals);

//! The number at path below node; fallback when the node has none.
double NumberOr(const std::shared_ptr<ParamNode>& node, const std::string& path, double fallback);

//! v_P from the wvt arguments at angular frequency omega: u_p (real 1,
//! imag 0 where absent) gives (re + i im) i omega; v_p then replaces the
//! parts it names and gives re + i im. Without either, previous stays.
std::complex<double> SensorVelocity(const std::shared_ptr<ParamNode>& wvt,
                                    std::complex<double> previous, double omega);

} // namespace Tessaron

#endif

// The contributions of one integration point to the wvt totals and fields,
// against hand-computed values.

#include <gtest/gtest.h>

#include <complex>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "vrttool/wvt/WvtIntegrals.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

void ExpectNear(Complex got, Complex expected, const char* what) {
  EXPECT_NEAR(got.real(), expected.real(), 1e-12 * (1 + std::abs(expected))) << what;
  EXPECT_NEAR(got.imag(), expected.imag(), 1e-12 * (1 + std::abs(expected))) << what;
}

WvtPointFields Fields(UInt dim, const Complex* u1, const Complex* u2, const Complex* grad,
                      const double* v, double dV) {
  WvtPointFields p;
  p.dim = dim;
  p.u1 = u1;
  p.u2 = u2;
  p.grad = grad;
  p.meanFlow = v;
  p.dV = dV;
  return p;
}

TEST(WvtPoint, AxialPrimaryAndSecondaryFieldsGiveTheAxialWeightVector) {
  // u1 = (a x, 0, 0): G_0 = (a, 0, 0); u2 = (b, 0, 0); rho = 1000:
  // W = (-2000 a b, 0, 0). V = (1, 0, 2): f = -rho (V . grad) u1 = (-1000 a, 0, 0).
  const Complex a(2.0, 1.0), b(0.5, -3.0), x(0.25, 0.0);
  const Complex u1[3] = {a * x, 0.0, 0.0}, u2[3] = {b, 0.0, 0.0};
  const Complex grad[9] = {a, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double v[3] = {1.0, 0.0, 2.0};
  const WvtPointFields p = Fields(3, u1, u2, grad, v, 0.125);
  const Complex vP(0.0, 4.0);
  WvtTotals t;
  t.volume = 1.0; // totals accumulate
  const WvtPointContribution c = AddWvtPoint(p, 1000.0, vP, t);

  const Complex w = -2000.0 * a * b;
  EXPECT_DOUBLE_EQ(t.volume, 1.125);
  EXPECT_DOUBLE_EQ(t.flowRate, 3.0 * 0.125);
  ExpectNear(t.upPrime, w * 0.125, "u'_P");
  EXPECT_NEAR(t.deltaPhi, (w / vP).imag() * 0.125, 1e-12 * std::abs(w));
  ExpectNear(c.values[0][0], w * 0.125, "W_x dV");
  ExpectNear(c.values[0][2], 0.0, "W_z dV");
  ExpectNear(c.values[1][2], 2.0 * 0.125, "V_z dV");
  ExpectNear(c.values[2][0], w * 0.125, "V . W dV");
  ExpectNear(c.values[3][0], w / vP * 0.125, "W_x / v_P dV");
  ExpectNear(c.values[4][0], w / vP * 0.125, "V . W / v_P dV");
  ExpectNear(c.values[5][0], a * x * 0.125, "u1_x dV");
  ExpectNear(c.values[6][0], b * 0.125, "u2_x dV");
  ExpectNear(c.values[7][0], -1000.0 * a * 0.125, "f_x dV");
}

TEST(WvtPoint, TransposedGradientAndConvectiveTermInTwoDimensions) {
  // grad u1 = [[1, 2i], [3, 4]] (rows: components c, columns: x_m),
  // u2 = (1, i), V = (2, 5), rho = 0.5, dV = 1:
  // W_j = -2 rho sum_k u2_k G_k[j] = -(u2_0 G_0[j] + u2_1 G_1[j])
  //   W_0 = -(1 * 1 + i * 3) = -1 - 3i,  W_1 = -(1 * 2i + i * 4) = -6i
  // f_j = -rho sum_m V_m G_j[m]
  //   f_0 = -0.5 (2 * 1 + 5 * 2i) = -1 - 5i,  f_1 = -0.5 (2 * 3 + 5 * 4) = -13
  const Complex i(0.0, 1.0);
  const Complex grad[4] = {1.0, 2.0 * i, 3.0, 4.0};
  const Complex u1[2] = {7.0, 8.0}, u2[2] = {1.0, i};
  const double v[3] = {2.0, 5.0, 99.0}; // the third component is not used in 2-D
  const WvtPointFields p = Fields(2, u1, u2, grad, v, 1.0);
  WvtTotals t;
  const WvtPointContribution c = AddWvtPoint(p, 0.5, 1.0, t);
  ExpectNear(c.values[0][0], Complex(-1.0, -3.0), "W_0");
  ExpectNear(c.values[0][1], Complex(0.0, -6.0), "W_1");
  ExpectNear(c.values[7][0], Complex(-1.0, -5.0), "f_0");
  ExpectNear(c.values[7][1], -13.0, "f_1");
  // V . W = 2 (-1 - 3i) + 5 (-6i) = -2 - 36i; R = 7.
  ExpectNear(t.upPrime, Complex(-2.0, -36.0), "u'_P");
  EXPECT_DOUBLE_EQ(t.flowRate, 7.0);
  EXPECT_DOUBLE_EQ(t.deltaPhi, -36.0);
  EXPECT_DOUBLE_EQ(t.volume, 1.0);
}

TEST(WvtSensorVelocity, ArgumentsGiveOrReplaceTheSensorVelocity) {
  const double omega = 2 * 3.141592653589793 * 100.0;
  const Complex i(0.0, 1.0), previous(7.0, -1.0);
  const struct {
    const char* args;
    Complex expected;
  } cases[] = {
      {"<wvt/>", previous},                                       // neither: unchanged
      {"<wvt><u_p real=\"2\"/></wvt>", 2.0 * i * omega},           // u_P i omega
      {"<wvt><u_p real=\"1e-6\" imag=\"2e-6\"/></wvt>", Complex(1e-6, 2e-6) * i * omega},
      {"<wvt><v_p imag=\"3\"/></wvt>", Complex(1.0, 3.0)},         // real part 1 by default
      {"<wvt><u_p imag=\"5\"/><v_p real=\"4\"/></wvt>", Complex(4.0, 5.0)},
  };
  for (const auto& c : cases) {
    const std::shared_ptr<ParamNode> wvt = Xerces::ParseString(c.args);
    const Complex v = SensorVelocity(wvt, previous, omega);
    EXPECT_NEAR(v.real(), c.expected.real(), 1e-9 * std::abs(c.expected)) << c.args;
    EXPECT_NEAR(v.imag(), c.expected.imag(), 1e-9 * std::abs(c.expected)) << c.args;
  }
}

} // namespace
} // namespace Tessaron::Test

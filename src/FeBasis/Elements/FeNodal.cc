/*
 * Computes one-dimensional Gauss-Lobatto points by Newton iteration and evaluates the Lagrange
 * polynomials through them and their derivatives. The evaluation methods fetch their points by
 * order from lobattoPoints, which is filled on demand or ahead of time by FillLobattoPointCache.
 */
#include "FeBasis/Elements/FeNodal.hh"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessaron {

namespace {
//! Newton passes allowed; from the Chebyshev start values a few suffice.
constexpr UInt maxLobattoPasses = 100;
} // namespace

void FeNodal::GetLocalDOFCoordinates(Matrix<double>&) {
  RaisePlainError("GetLocalDOFCoordinates: Not implemented here...");
}

void FeNodal::ComputeMonomialCoefficients(Matrix<UInt>&, Matrix<double>&) {
  RaisePlainError("ComputeMonomialCoefficients: Not implemented here...");
}

// The cosine start values run from 1 down to -1, hence the reversal at the end: N = 2 starts near
// 1, 0, -1 and returns -1, 0, 1. Starting change at 2 forces a first pass.
StdVector<double> FeNodal::CalcLobattoPoints(UInt N) {
  if (N == 0)
    RaiseError("Gauss-Lobatto points are defined for orders of at least 1, not for order 0");
  const UInt n = N + 1;
  const double pi = 4.0 * std::atan(1.0);
  std::vector<double> x(n), previous(n, 2.0), change(n, 2.0);
  for (UInt i = 0; i < n; ++i)
    x[i] = std::cos(pi * i / N);
  UInt pass = 0;
  // A not-a-number change never compares greater; it counts as not converged.
  auto notConverged = [&] {
    for (double c : change)
      if (!(c <= 1e-14))
        return true;
    return false;
  };
  while (notConverged()) {
    if (pass++ == maxLobattoPasses)
      RaiseError("Gauss-Lobatto points of order " << N << " did not converge in "
                 << maxLobattoPasses << " Newton passes");
    previous = x;
    for (UInt j = 0; j < n; ++j) {
      double p0 = 1.0, p1 = x[j];
      // Legendre recurrence: afterwards p1 holds the polynomial of degree N and p0 that of degree
      // N - 1. For N = 1 the loop is skipped, as x and 1 are already those two.
      for (UInt k = 1; k < N; ++k) {
        const double p2 = ((2.0 * k + 1.0) * x[j] * p1 - k * p0) / (k + 1.0);
        p0 = p1;
        p1 = p2;
      }
      // The numerator is zero at 1 and -1, so the end points stay put while the inner ones
      // converge.
      x[j] = previous[j] - (x[j] * p1 - p0) / (n * p1);
      change[j] = std::fabs(x[j] - previous[j]);
    }
  }
  std::reverse(x.begin(), x.end());
  return StdVector<double>(x.begin(), x.end());
}

void FeNodal::FillLobattoPointCache(UInt maxOrder) {
  for (UInt N = 1; N <= maxOrder; ++N)
    lobattoPoints[N] = CalcLobattoPoints(N);
}

// A std::map keeps references valid when entries are added, so the result survives later calls for
// other orders.
const StdVector<double>& FeNodal::LobattoPoints(UInt N) {
  auto it = lobattoPoints.find(N);
  if (it == lobattoPoints.end())
    it = lobattoPoints.emplace(N, CalcLobattoPoints(N)).first;
  return it->second;
}

// Polynomial i is 1 at its own point and 0 at the others; N = 1 at x = 0 gives 0.5 twice.
void FeNodal::CalcLagrangeShFnc1D(Vector<double>& values, double x, UInt N) {
  const StdVector<double>& xi = LobattoPoints(N);
  values.Resize(N + 1);
  values.Init();
  for (UInt i = 0; i <= N; ++i) {
    values[i] = 1.0;
    for (UInt j = 0; j <= N; ++j)
      if (j != i)
        values[i] = ((x - xi[j]) / (xi[i] - xi[j])) * values[i];
  }
}

// Applies the product rule: for each j it adds the product of the remaining factors, and divides
// by the point distances at the end. Nothing is divided by x - xi[j], so x may coincide with a
// point. For N = 1 the empty product is 1 and the results are -0.5 and 0.5.
void FeNodal::CalcLagrangeDerivShFnc1D(Vector<double>& derivatives, double x, UInt N) {
  const StdVector<double>& xi = LobattoPoints(N);
  derivatives.Resize(N + 1);
  derivatives.Init();
  for (UInt i = 0; i <= N; ++i)
    for (UInt j = 0; j <= N; ++j) {
      if (j == i)
        continue;
      double b = 1.0;
      for (UInt k = 0; k <= N; ++k)
        if (k != i && k != j)
          b *= x - xi[k];
      derivatives[i] = b + derivatives[i];
    }
  for (UInt i = 0; i <= N; ++i)
    for (UInt j = 0; j <= N; ++j)
      if (j != i)
        derivatives[i] = (1.0 / (xi[i] - xi[j])) * derivatives[i];
}

} // namespace Tessaron

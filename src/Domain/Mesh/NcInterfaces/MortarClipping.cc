#include <cmath>

#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Polygon = StdVector<Vector<double>>;

double Distance3(const Vector<double>& a, const Vector<double>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

//! Unit normal of a polygon by Newell's sum, which points so that the
//! polygon runs counter-clockwise around it; false for a degenerate polygon.
bool NewellNormal(const Polygon& S, double n[3]) {
  n[0] = n[1] = n[2] = 0.0;
  const UInt count = S.GetSize();
  for (UInt i = 0; i < count; ++i) {
    const Vector<double>& a = S[i];
    const Vector<double>& b = S[(i + 1) % count];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0.0))
    return false;
  for (UInt d = 0; d < 3; ++d)
    n[d] /= len;
  return true;
}

//! Signed distance of X from the line a-b in the plane of normal n, positive
//! on the left of a-b (inside a counter-clockwise polygon).
double SideDistance(const Vector<double>& a, const Vector<double>& b, const Vector<double>& X,
                    const double n[3]) {
  const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {X[0] - a[0], X[1] - a[1], X[2] - a[2]};
  const double c[3] = {e[1] * w[2] - e[2] * w[1], e[2] * w[0] - e[0] * w[2], e[0] * w[1] - e[1] * w[0]};
  const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  return len > 0.0 ? (c[0] * n[0] + c[1] * n[1] + c[2] * n[2]) / len : 0.0;
}

//! The part of the convex polygon `in` on the inner side of the edge a-b.
//! Every point it keeps or makes lies on the boundary of `in` and on or
//! inside the half-plane, so no tolerance decides what is inside.
void ClipByEdge(const Polygon& in, const Vector<double>& a, const Vector<double>& b, const double n[3],
                Polygon& out) {
  out.Resize(0);
  const UInt count = in.GetSize();
  for (UInt k = 0; k < count; ++k) {
    const Vector<double>& cur = in[k];
    const Vector<double>& next = in[(k + 1) % count];
    const double dc = SideDistance(a, b, cur, n), dn = SideDistance(a, b, next, n);
    if (dc >= 0.0)
      out.Push_back(cur);
    if ((dc > 0.0 && dn < 0.0) || (dc < 0.0 && dn > 0.0)) {
      const double t = dc / (dc - dn);
      Vector<double> cut(3, 0.0);
      for (UInt d = 0; d < 3; ++d)
        cut[d] = cur[d] + t * (next[d] - cur[d]);
      out.Push_back(cut);
    }
  }
}

//! Drops corners that are the same point as the one before (closer than
//! tol) and corners within tol of the line through their neighbours. Both
//! only shrink a convex polygon, so it stays inside what it was inside.
void DropCloseCorners(Polygon& poly, double tol) {
  Polygon kept;
  for (const Vector<double>& p : poly)
    if (kept.GetSize() == 0 || Distance3(p, kept[kept.GetSize() - 1]) >= tol)
      kept.Push_back(p);
  while (kept.GetSize() > 1 && Distance3(kept[0], kept[kept.GetSize() - 1]) < tol)
    kept.Resize(kept.GetSize() - 1);
  bool dropped = true;
  while (dropped && kept.GetSize() >= 3) {
    dropped = false;
    const UInt count = kept.GetSize();
    for (UInt k = 0; k < count; ++k) {
      const Vector<double>& prev = kept[(k + count - 1) % count];
      const Vector<double>& next = kept[(k + 1) % count];
      const Vector<double>& p = kept[k];
      // Distance of p from the chord prev-next.
      double e[3], w[3];
      for (UInt d = 0; d < 3; ++d) {
        e[d] = next[d] - prev[d];
        w[d] = p[d] - prev[d];
      }
      const double c[3] = {e[1] * w[2] - e[2] * w[1], e[2] * w[0] - e[0] * w[2], e[0] * w[1] - e[1] * w[0]};
      const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      if (len > 0.0 && std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / len < tol) {
        Polygon rest;
        for (UInt j = 0; j < count; ++j)
          if (j != k)
            rest.Push_back(kept[j]);
        kept = rest;
        dropped = true;
        break;
      }
    }
  }
  poly = kept;
}

} // namespace

bool MortarInterface::ClipPolygons(Polygon& P, const Polygon& S, Polygon& result) const {
  result.Resize(0);
  // 1. Corner spheres apart: no intersection.
  Vector<double> c1, c2;
  GetCentroid(P, c1);
  GetCentroid(S, c2);
  const double r1 = GetMaxDistance(P, c1), r2 = GetMaxDistance(S, c2);
  if (Distance3(c1, c2) > r1 + r2)
    return false;
  // 2. Normal of the secondary plane; a curved interface projects P onto it.
  double n[3];
  if (!NewellNormal(S, n))
    return false;
  if (!isCoplanar) {
    double meanHeight = 0.0;
    for (Vector<double>& X : P) {
      const double h = n[0] * (X[0] - S[0][0]) + n[1] * (X[1] - S[0][1]) + n[2] * (X[2] - S[0][2]);
      meanHeight += h / double(P.GetSize());
      for (UInt d = 0; d < 3; ++d)
        X[d] -= h * n[d];
    }
    // A primary element farther from the secondary plane than the elements
    // are wide lies across the interface (the far side of a closed surface),
    // not on the secondary element.
    if (std::abs(meanHeight) > 0.5 * (r1 + r2))
      return false;
  }
  // 3. P clipped by the half-planes of the edges of S: the exact overlap of
  // the two convex polygons, in the order of P.
  result = P;
  Polygon clipped;
  const UInt nS = S.GetSize();
  for (UInt i = 0; i < nS && result.GetSize() > 0; ++i) {
    ClipByEdge(result, S[i], S[(i + 1) % nS], n, clipped);
    result = clipped;
  }
  // 4. tolAbs decides which corners are the same point; what is left is
  // the overlap when it still spans an area.
  DropCloseCorners(result, tolAbs);
  if (result.GetSize() < 3) {
    result.Resize(0);
    return false;
  }
  return true;
}

} // namespace Tessaron

#include <cmath>

#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Polygon = StdVector<Vector<double>>;

int Wrap(int i, int n) { return ((i % n) + n) % n; }

double Distance3(const Vector<double>& a, const Vector<double>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

//! One cut of a primary edge with a secondary edge.
struct CutRecord {
  int edge = 0;
  int code = 0;
  bool followSecondary = false;
  Vector<double> point;
};

} // namespace

bool MortarInterface::ClipPolygons(Polygon& P, const Polygon& S, Polygon& result) const {
  const double eps = tolAbs;
  const int nP = static_cast<int>(P.GetSize()), nS = static_cast<int>(S.GetSize());
  result.Resize(0);
  // 1. Corner spheres apart: no intersection.
  Vector<double> c1, c2;
  GetCentroid(P, c1);
  GetCentroid(S, c2);
  if (Distance3(c1, c2) > GetMaxDistance(P, c1) + GetMaxDistance(S, c2))
    return false;
  // 2. Normal of the secondary plane; a curved interface projects P onto it.
  double n[3], su[3], sv[3];
  for (UInt d = 0; d < 3; ++d) {
    su[d] = S[1][d] - S[0][d];
    sv[d] = S[2][d] - S[0][d];
  }
  n[0] = su[1] * sv[2] - su[2] * sv[1];
  n[1] = su[2] * sv[0] - su[0] * sv[2];
  n[2] = su[0] * sv[1] - su[1] * sv[0];
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0.0))
    return false;
  for (double& x : n)
    x /= len;
  if (!isCoplanar)
    for (Vector<double>& X : P) {
      const double h = n[0] * (X[0] - S[0][0]) + n[1] * (X[1] - S[0][1]) + n[2] * (X[2] - S[0][2]);
      for (UInt d = 0; d < 3; ++d)
        X[d] -= h * n[d];
    }
  // 3. Containment, and the start vertex: the outside corner before the
  // first inside one.
  int inside = 0, start = nP;
  for (int j = 0; j < nP; ++j) {
    if (IsPointInPolygon(P[j], S, c2))
      ++inside;
    else if (inside == 0 || start == nP)
      start = j;
  }
  if (inside == nP) {
    result = P;
    return nP >= 3;
  }
  if (inside == 0) {
    int sInside = 0;
    for (int j = 0; j < nS; ++j)
      sInside += IsPointInPolygon(S[j], P, c1) ? 1 : 0;
    if (sInside == nS) {
      result = S;
      return nS >= 3;
    }
  }
  const int a0 = start == nP ? 0 : start;
  // 4. Walk S in the sense of P.
  double e[3], f[3];
  for (UInt d = 0; d < 3; ++d) {
    e[d] = P[1][d] - P[0][d];
    f[d] = P[2][d] - P[0][d];
  }
  const double orient = n[0] * (e[1] * f[2] - e[2] * f[1]) + n[1] * (e[2] * f[0] - e[0] * f[2]) +
                        n[2] * (e[0] * f[1] - e[1] * f[0]);
  const int dirS = orient >= 0 ? 1 : -1;
  auto s = [&](int i) -> const Vector<double>& { return S[Wrap(i, nS)]; };
  auto p = [&](int i) -> const Vector<double>& { return P[Wrap(i, nP)]; };

  // 5. Cut search along the primary edges from the start vertex.
  CutRecord records[2];
  int cuts = 0, a = a0;
  Vector<double> point, scratch;
  auto store = [&](int edge, int code, bool follow, const Vector<double>& at) {
    if (cuts < 2)
      records[cuts] = CutRecord{Wrap(edge, nS), code, follow, at};
    ++cuts;
  };
  for (int tried = 0; tried < nP && cuts == 0; ++tried, a = Wrap(a + 1, nP)) {
    for (int step = 0, m = 0; step < nS; ++step, m += dirS) {
      const int code = IntersectSegments(p(a), p(a + 1), s(m), s(m + dirS), point);
      switch (code) {
      case 3: store(m, 3, false, point); break;
      case 4:
        if (IntersectSegments(p(a), p(a + 1), s(m), s(m + 2 * dirS), scratch) >= 2 ||
            IntersectSegments(p(a), p(a + 1), s(m - dirS), s(m + dirS), scratch) >= 2)
          store(m, 4, false, point);
        break;
      case 6: case 8:
        if (IntersectSegments(p(a), p(a + 1), s(m - dirS), s(m + dirS), scratch) >= 2)
          store(m, code, false, point);
        else if (IntersectSegments(s(m), s(m + dirS), p(a - 1), p(a + 1), scratch) >= 2 ||
                 (code == 6 && IntersectSegments(s(m), s(m + dirS), p(a), p(a + 2), scratch) >= 2))
          store(m, code, true, point);
        break;
      case 9:
        records[0] = CutRecord{Wrap(m, nS), 4, false, p(a)};
        records[1] = CutRecord{Wrap(m, nS), 6, true, s(m)};
        cuts = 2;
        break;
      default: break;
      }
    }
    if (cuts > 0)
      break;
  }
  if (cuts == 0)
    return false;
  if (cuts > 2) {
    RaiseWarning("Detected more than 2 line cuts!\nA line cannot cut more than two edges of a "
                 "convex polygon.\nThis can occur, e.g. if two elements touch on a node or a "
                 "line(2D).\nIgnoring this pair of elements. Please check the intersection grid.");
    return false;
  }
  // 7. Start of the trace: the secondary vertex after each cut.
  auto edgeIndex = [&](const CutRecord& r) {
    return r.code == 6 || r.code == 8 ? r.edge : Wrap(r.edge + dirS, nS);
  };
  const Polygon* W;  // walked polygon
  const Polygon* B;  // boundary polygon
  int G, I, v, L, w, L2;
  if (cuts == 2 && Distance3(records[0].point, records[1].point) >= eps) {
    const double d0 = Distance3(records[0].point, p(a)), d1 = Distance3(records[1].point, p(a));
    const CutRecord& nearer = d0 < d1 ? records[0] : records[1];
    const CutRecord& farther = d0 < d1 ? records[1] : records[0];
    result.Push_back(nearer.point);
    result.Push_back(farther.point);
    // The trace goes on along the secondary edge of the farther cut and
    // stops at the secondary vertex after the nearer one.
    W = &P, G = 1, v = Wrap(a + 1, nP), L = a;
    B = &S, I = dirS, w = farther.edge, L2 = edgeIndex(nearer);
  } else {
    const CutRecord& cut = records[0];
    result.Push_back(cut.point);
    if (cut.followSecondary) {
      W = &P, G = 1, v = Wrap(a + 1, nP), L = a;
      B = &S, I = dirS, w = cut.edge, L2 = edgeIndex(cut);
    } else {
      result.Push_back(p(a + 1));
      W = &S, G = dirS, v = L = edgeIndex(cut);
      B = &P, I = 1, w = Wrap(a + 1, nP), L2 = a;
    }
  }
  // 8. Trace: follow the boundary polygon until an edge of the walked one
  // cuts it, then swap roles. Bounded, so bad geometry cannot loop forever.
  auto at = [](const Polygon* poly, int i) -> const Vector<double>& {
    return (*poly)[Wrap(i, static_cast<int>(poly->GetSize()))];
  };
  int r = v;
  bool swapped = false;
  const int maxSteps = 4 * (nP + nS) * (nP + nS) + 16;
  bool closed = false;
  for (int steps = 0; steps < maxSteps; ++steps) {
    const int nW = static_cast<int>(W->GetSize());
    bool cut = false;
    if (!(v == L && swapped)) {
      do {
        const int code = IntersectSegments(at(B, w), at(B, w + I), at(W, v), at(W, v + G), point);
        int effective = code;
        if (code == 4 || code == 9)
          effective = IntersectSegments(at(B, w), at(B, w + I), at(W, v), at(W, v + 2 * G), scratch) >= 2
                          ? 0 : 8;
        if (effective == 3 || effective == 6) {
          result.Push_back(point);
          cut = true;
        } else if (effective == 8 &&
                   IntersectSegments(at(B, w), at(B, w + I), at(W, v - G), at(W, v + G), scratch) < 2) {
          cut = true;
        }
        if (cut)
          break;
        v = Wrap(v + G, nW);
      } while (v != L);
    }
    const int nB = static_cast<int>(B->GetSize());
    const int wNext = Wrap(w + I, nB);
    if (cut) {
      std::swap(W, B);
      std::swap(G, I);
      std::swap(L, L2);
      w = v;
      v = r = wNext;
      swapped = true;
    } else {
      result.Push_back(at(B, wNext));
      w = wNext;
      v = r;
      if (wNext == L2) {
        closed = true;
        break;
      }
    }
  }
  if (!closed) {
    result.Resize(0);
    return false;
  }
  // 9. The last point closes the polygon.
  result.Resize(result.GetSize() - 1);
  return result.GetSize() >= 3;
}

} // namespace Tessaron

// Global-to-local mapping of LagrangeElemShapeMap and the projections onto
// surface elements. The inversion tries a coinciding node, then a closed
// form for lines, linear simplices and plane quadrilaterals, and otherwise
// iterates (Newton-Raphson with step halving, or a line search for the
// types the Newton iteration does not serve).

#include <cmath>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

constexpr double NODE_TOL = 1e-10;
constexpr double NEWTON_TOL = 1e-12;
constexpr UInt NEWTON_MAX_ITER = 60;
constexpr UInt NEWTON_MAX_HALVINGS = 60;

double Dot(const double* a, const double* b, UInt n) {
  double sum = 0.0;
  for (UInt i = 0; i < n; ++i)
    sum += a[i] * b[i];
  return sum;
}

void Cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

//! delta = -M^-1 r by Cramer's rule, divided by the returned determinant.
double SolveCramer3(const double m[3][3], const double* r, double* delta) {
  const double det = Det3(m);
  for (UInt col = 0; col < 3; ++col) {
    double a[3][3];
    for (UInt i = 0; i < 3; ++i)
      for (UInt j = 0; j < 3; ++j)
        a[i][j] = j == col ? r[i] : m[i][j];
    delta[col] = -Det3(a) / det;
  }
  return det;
}

//! The point ξ of the reference shape with its first d entries.
Vector<double> Head(const Vector<double>& xi, UInt d) {
  Vector<double> out(d, 0.0);
  for (UInt i = 0; i < d && i < xi.GetSize(); ++i)
    out[i] = xi[i];
  return out;
}

} // namespace

void LagrangeElemShapeMap::NodeImage(UInt k, double* out) const {
  // Lagrange shape functions interpolate: node k maps onto its own coordinates.
  for (UInt i = 0; i < coords_.GetNumRows(); ++i)
    out[i] = coords_[i][k];
}

double LagrangeElemShapeMap::DistanceToNode(UInt k, const Vector<double>& x) const {
  double p[3] = {0.0, 0.0, 0.0}, sum = 0.0;
  NodeImage(k, p);
  for (UInt i = 0; i < coords_.GetNumRows(); ++i)
    sum += (p[i] - x[i]) * (p[i] - x[i]);
  return std::sqrt(sum);
}

double LagrangeElemShapeMap::Residual(const Vector<double>& xi, const Vector<double>& x,
                                      double* r) const {
  Local2Global(globalWork_, LocPoint(-1, xi));
  double sum = 0.0;
  for (UInt i = 0; i < globalWork_.GetSize(); ++i) {
    r[i] = globalWork_[i] - (i < x.GetSize() ? x[i] : 0.0);
    sum += r[i] * r[i];
  }
  return std::sqrt(sum);
}

void LagrangeElemShapeMap::Global2Local(Vector<double>& local, const Vector<double>& global) {
  FeH1& fe = RefElem("Global2Local");
  if (FindCoincidentNode(local, global))
    return;
  local.Init();
  switch (fe.GetFeType()) {
  case ET_LINE2:
  case ET_LINE3:
    Global2LocalLine(local, global);
    break;
  case ET_TRIA3:
  case ET_TET4:
    Global2LocalSimplex(local, global);
    break;
  case ET_QUAD4:
  case ET_QUAD8:
  case ET_QUAD9:
    if (coords_.GetNumRows() == 2) {
      Global2LocalQuad2D(local, global);
      // The closed form ignores the mid-side nodes: a curved QUAD8 or
      // QUAD9 continues with Newton from it.
      if (fe.GetFeType() != ET_QUAD4)
        RefineWithNewton(local, global);
    } else {
      Global2LocalNewton(local, global);
    }
    break;
  case ET_TRIA6:
  case ET_TET10:
  case ET_HEXA8:
  case ET_HEXA20:
  case ET_HEXA27:
  case ET_PYRA5:
  case ET_PYRA13:
  case ET_WEDGE6:
  case ET_WEDGE15:
  case ET_WEDGE18:
    Global2LocalNewton(local, global);
    break;
  default:
    // The line search stops at a scaled residual of 1e-5 (or gives up with
    // 99s): Newton continues from it to the full accuracy.
    if (Global2LocalLineSearch(local, global)) {
      RefineWithNewton(local, global);
    } else {
      // The search gave up: Newton from the origin, else the 99s that lie
      // outside every reference element.
      const Vector<double> origin(shape_->dim, 0.0);
      Global2LocalNewton(local, global, &origin);
      double r[3];
      if (!(Residual(local, global, r) <= NEWTON_TOL)) {
        RaiseWarning("Global2Local lost its memory, Resetting the point to 99");
        local = Vector<double>(shape_->dim, 99.0);
      }
    }
  }
}

void LagrangeElemShapeMap::RefineWithNewton(Vector<double>& local, const Vector<double>& x) {
  double r[3];
  const Vector<double> start = Head(local, shape_->dim);
  if (!(Residual(start, x, r) > NEWTON_TOL))
    return;
  Global2LocalNewton(local, x, &start);
}

bool LagrangeElemShapeMap::FindCoincidentNode(Vector<double>& local, const Vector<double>& x) {
  const UInt gd = coords_.GetNumRows();
  local.Resize(gd);
  for (UInt k = 0; k < shape_->numNodes && k < coords_.GetNumCols(); ++k) {
    if (DistanceToNode(k, x) < NODE_TOL) {
      local.Init();
      const Vector<double>& xi = shape_->nodeCoords[k];
      for (UInt i = 0; i < xi.GetSize() && i < gd; ++i)
        local[i] = xi[i];
      return true;
    }
  }
  return false;
}

void LagrangeElemShapeMap::Global2LocalLine(Vector<double>& local, const Vector<double>& x) {
  // The signed projection parameter: points beyond an end map beyond ±1,
  // so the inside test refuses them. A curved LINE3 is taken as straight.
  const UInt gd = coords_.GetNumRows();
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, ab[3] = {0, 0, 0}, ax[3] = {0, 0, 0};
  NodeImage(0, a);
  NodeImage(1, b);
  for (UInt i = 0; i < gd; ++i) {
    ab[i] = b[i] - a[i];
    ax[i] = x[i] - a[i];
  }
  const double t = Dot(ax, ab, gd) / Dot(ab, ab, gd);
  const double xi1 = shape_->nodeCoords[0][0], xi2 = shape_->nodeCoords[1][0];
  local[0] = xi1 + t * (xi2 - xi1);
}

void LagrangeElemShapeMap::Global2LocalSimplex(Vector<double>& local, const Vector<double>& x) {
  const UInt gd = coords_.GetNumRows();
  const StdVector<Vector<double>>& xi = shape_->nodeCoords;
  if (elem_->type == ET_TRIA3) {
    double l1, l2;
    if (gd == 2) {
      const double x1 = coords_[0][0], x2 = coords_[0][1], x3 = coords_[0][2];
      const double y1 = coords_[1][0], y2 = coords_[1][1], y3 = coords_[1][2];
      const double p = x[0], q = x[1];
      const double det = (y1 - y3) * (x3 - x2) + (y2 - y3) * (x1 - x3);
      l1 = ((p - x3) * (y2 - y3) + (q - y3) * (x3 - x2)) / det;
      l2 = ((y3 - y1) * (p - x3) + (q - y3) * (x1 - x3)) / det;
    } else {
      // Signed coordinates in the triangle's plane: w = x - P1 split along
      // e1 and e2 (the normal part dropped), so points outside the triangle
      // get a negative coordinate.
      double p1[3], p2[3], p3[3], e1[3], e2[3], w[3], n[3], c[3];
      NodeImage(0, p1);
      NodeImage(1, p2);
      NodeImage(2, p3);
      for (UInt i = 0; i < 3; ++i) {
        e1[i] = p2[i] - p1[i];
        e2[i] = p3[i] - p1[i];
        w[i] = x[i] - p1[i];
      }
      Cross(e1, e2, n);
      const double nn = Dot(n, n, 3);
      Cross(w, e2, c);
      l2 = Dot(c, n, 3) / nn;
      Cross(e1, w, c);
      const double l3 = Dot(c, n, 3) / nn;
      l1 = 1.0 - l2 - l3;
    }
    const double l3 = 1.0 - l1 - l2;
    local.Resize(2);
    for (UInt i = 0; i < 2; ++i)
      local[i] = l1 * xi[0][i] + l2 * xi[1][i] + l3 * xi[2][i];
    return;
  }
  // TET4: barycentric coordinates relative to node 4, by Cramer's rule
  // (the closed-form inverse, without allocation: the element search runs
  // this for every candidate).
  double m[3][3], rhs[3], l[3];
  for (UInt i = 0; i < 3; ++i) {
    for (UInt j = 0; j < 3; ++j)
      m[i][j] = coords_[i][j] - coords_[i][3];
    rhs[i] = coords_[i][3] - x[i];
  }
  SolveCramer3(m, rhs, l);
  const double l4 = 1.0 - l[0] - l[1] - l[2];
  local.Resize(3);
  for (UInt i = 0; i < 3; ++i)
    local[i] = l[0] * xi[0][i] + l[1] * xi[1][i] + l[2] * xi[2][i] + l4 * xi[3][i];
}

void LagrangeElemShapeMap::Global2LocalQuad2D(Vector<double>& local, const Vector<double>& x) {
  // Closed-form inverse of the bilinear map of the four corners, for
  // counter-clockwise corners in the reference order.
  const double x1 = coords_[0][0], x2 = coords_[0][1], x3 = coords_[0][2], x4 = coords_[0][3];
  const double y1 = coords_[1][0], y2 = coords_[1][1], y3 = coords_[1][2], y4 = coords_[1][3];
  const double a0 = ((x3 - x1) * (y4 - y2) - (x4 - x2) * (y3 - y1)) / 2.0;
  const double m = x[0] - (x1 + x2 + x3 + x4) / 4.0;
  const double n = x[1] - (y1 + y2 + y3 + y4) / 4.0;
  const double o = (y1 - y2 + y3 - y4) * m;
  const double u = (x1 - x2 + x3 - x4) * n;
  const double bXi = a0 - o + u;
  const double cXi = (y1 + y2 - y3 - y4) * m - (x1 + x2 - x3 - x4) * n;
  const double aXi = (x3 - x4) * (y1 - y2) - (x1 - x2) * (y3 - y4);
  const double bEta = -a0 - o + u;
  const double cEta = (y1 - y2 - y3 + y4) * m - (x1 - x2 - x3 + x4) * n;
  const double aEta = (y1 - y4) * (x2 - x3) - (y2 - y3) * (x1 - x4);
  local.Resize(2);
  local[0] = 2.0 * cXi / (-bXi - std::sqrt(bXi * bXi - 2.0 * aXi * cXi));
  local[1] = 2.0 * cEta / (std::sqrt(bEta * bEta + 2.0 * aEta * cEta) - bEta);
}

double LagrangeElemShapeMap::CalcNewtonStep(const Matrix<double>& jac, const double* r,
                                            double* delta) {
  const UInt rows = jac.GetNumRows(), cols = jac.GetNumCols();
  if (rows == 2 && cols == 2) {
    const double det = jac[0][0] * jac[1][1] - jac[0][1] * jac[1][0];
    delta[0] = (jac[0][1] * r[1] - jac[1][1] * r[0]) / det;
    delta[1] = (jac[1][0] * r[0] - jac[0][0] * r[1]) / det;
    return det;
  }
  if (rows == 3 && cols == 3) {
    double m[3][3];
    for (UInt i = 0; i < 3; ++i)
      for (UInt j = 0; j < 3; ++j)
        m[i][j] = jac[i][j];
    return SolveCramer3(m, r, delta);
  }
  if (rows == 3 && cols == 2) {
    // The unit normal as third column: its step component absorbs the
    // normal part of the residual, which projects onto the surface.
    const double c0[3] = {jac[0][0], jac[1][0], jac[2][0]};
    const double c1[3] = {jac[0][1], jac[1][1], jac[2][1]};
    double n[3];
    Cross(c0, c1, n);
    const double len = std::sqrt(Dot(n, n, 3));
    double m[3][3], full[3];
    for (UInt i = 0; i < 3; ++i) {
      m[i][0] = c0[i];
      m[i][1] = c1[i];
      m[i][2] = n[i] / len;
    }
    const double det = SolveCramer3(m, r, full);
    delta[0] = full[0];
    delta[1] = full[1];
    return det;
  }
  RaiseError("Not implemented yet");
}

void LagrangeElemShapeMap::Global2LocalNewton(Vector<double>& local, const Vector<double>& x,
                                              const Vector<double>* start) {
  const UInt d = shape_->dim;
  local.Resize(d);
  local.Init();
  if (d < 1 || d > 3)
    return;
  double r[3];
  Vector<double> xi(d, 0.0), trial(d, 0.0);
  double best = Residual(xi, x, r);
  if (start != nullptr) {
    const double norm = Residual(*start, x, r);
    if (norm < best) {
      best = norm;
      xi = *start;
    }
  }

  // Start candidates ±o per coordinate, the first coordinate varying slowest;
  // a given start stands for them (corners of a pyramid lie on its apex
  // singularity).
  // A pyramid takes its candidates inside itself: outside, its rational map
  // is not one-to-one and can meet the point where the element is not.
  const bool pyramid = Elem::GetShapeType(elem_->type) == ST_PYRA;
  for (double o : {0.5, 1.0})
    if (start == nullptr)
    for (UInt combo = 0; combo < (1u << d); ++combo) {
      for (UInt i = 0; i < d; ++i)
        trial[i] = (combo >> (d - 1 - i)) & 1u ? o : -o;
      if (pyramid) {
        trial[2] = 0.25 * (2.0 + trial[2]);
        trial[0] *= 1.0 - trial[2];
        trial[1] *= 1.0 - trial[2];
      }
      const double norm = Residual(trial, x, r);
      if (norm < best) {
        best = norm;
        xi = trial;
      }
    }

  // The tolerance is tested on the best start; a not-a-number candidate
  // must not end the iteration before it began.
  double norm = Residual(xi, x, r);
  UInt iter = 0;
  double delta[3];
  double trialR[3];
  while (norm > NEWTON_TOL && iter < NEWTON_MAX_ITER) {
    ++iter;
    CalcJacobian(jacWork_, LocPoint(-1, xi));
    CalcNewtonStep(jacWork_, r, delta);
    double trialNorm = norm;
    double scale = 1.0;
    for (UInt k = 0; k < NEWTON_MAX_HALVINGS; ++k, scale *= 0.5) {
      for (UInt i = 0; i < d; ++i)
        trial[i] = xi[i] + delta[i] * scale;
      trialNorm = Residual(trial, x, trialR);
      if (trialNorm < norm)
        break;
    }
    xi = trial;
    norm = trialNorm;
    for (UInt i = 0; i < coords_.GetNumRows(); ++i)
      r[i] = trialR[i];
  }
  if (iter == NEWTON_MAX_ITER)
    RaiseWarning("Newton-Raphson algorithm did not converge for global to local conversion in point"
                 << x.ToString(ToStringFormat(2)) << ". The determined local coordinates are "
                 << xi.ToString(ToStringFormat(2)) << ". The remaining f_test is " << norm << ".");
  local = xi;
}

bool LagrangeElemShapeMap::Global2LocalLineSearch(Vector<double>& local, const Vector<double>& x) {
  constexpr double TAU = 0.3819660112501051; // (3 - sqrt(5)) / 2
  constexpr double STOP = 1e-5;
  const UInt d = shape_->dim;
  const UInt gd = coords_.GetNumRows();
  auto point = [](const Vector<double>& base, const double* dir, double alpha) {
    Vector<double> p(3, 0.0);
    for (UInt i = 0; i < 3; ++i)
      p[i] = base[i] + alpha * dir[i];
    return p;
  };
  // r(ξ) and |r| for a three-entry point.
  auto eval = [&](const Vector<double>& p, double* res) { return Residual(Head(p, d), x, res); };
  auto dot = [gd](const double* a, const double* b) { return Dot(a, b, gd); };

  // Start at the node whose image is nearest to x.
  Vector<double> xi(3, 0.0);
  double r[3] = {0, 0, 0};
  double h = 9.99e7;
  for (UInt k = 0; k < shape_->numNodes && k < coords_.GetNumCols(); ++k) {
    const double distance = DistanceToNode(k, x);
    if (distance < h) {
      h = distance;
      xi.Init();
      for (UInt i = 0; i < d; ++i)
        xi[i] = shape_->nodeCoords[k][i];
    }
  }
  h = eval(xi, r);
  Vector<double> bestPoint = xi;
  double fBest = h;

  bool done = false;
  Vector<double> result;
  for (UInt outer = 0; outer < 6 && !done; ++outer) {
    if (d == 1)
      RaiseError("Line elements should not use the Newton-Raphson method!");
    CalcJacobian(jacWork_, LocPoint(-1, Head(xi, d)));
    double delta[3] = {0, 0, 0};
    const double s = std::sqrt(std::abs(CalcNewtonStep(jacWork_, r, delta)));
    const double len = std::sqrt(Dot(delta, delta, 3));
    for (double& v : delta)
      v /= len;
    auto scaled = [s](double v) { return s < 1.0 ? v / s : v; };
    if (scaled(h) < STOP) {
      result = xi;
      break;
    }

    // Bracket a sign change of the residual along the direction.
    const Vector<double> xi0 = xi;
    double alphaLo = 0.0, fLo = h, alpha = 1.0, f = h;
    double prev[3] = {r[0], r[1], r[2]}, rAlpha[3] = {0, 0, 0};
    bool bracketed = false;
    for (UInt step = 0; step < 20; ++step) {
      f = eval(point(xi0, delta, alpha), rAlpha);
      if (scaled(f) < STOP) {
        result = point(xi0, delta, alpha);
        done = true;
        break;
      }
      if (dot(prev, rAlpha) < 0.0) {
        bracketed = true;
        break;
      }
      if (f < fBest) {
        bestPoint = point(xi0, delta, alpha);
        fBest = f;
      }
      alphaLo = alpha;
      fLo = f;
      for (UInt i = 0; i < 3; ++i)
        prev[i] = rAlpha[i];
      alpha *= 4.0;
    }
    if (done)
      break;
    if (!bracketed) {
      alpha = 4.0 * alphaLo;
      f = fLo;
    }

    // Golden-section narrowing of the bracket.
    bool stopMark = false;
    double r1[3] = {0, 0, 0}, r2[3] = {0, 0, 0};
    for (UInt round = 0; round < 20; ++round) {
      const double span = alpha - alphaLo;
      double a1 = alphaLo + TAU * span, a2 = alpha - TAU * span;
      if (s < 1.0 && (fLo / s < STOP || f / s < STOP)) {
        stopMark = true;
        break;
      }
      const double move = TAU * span / 16.0;
      double f1 = eval(point(xi0, delta, a1), r1);
      double f2 = eval(point(xi0, delta, a2), r2);
      if (dot(r1, r2) > 0.0) {
        UInt moves = 0;
        for (; moves < 16 && dot(r1, r2) > 0.0; ++moves) {
          a1 -= move;
          f1 = eval(point(xi0, delta, a1), r1);
        }
        if (dot(r1, r2) <= 0.0) {
          for (UInt m = 0; m < 16 && dot(r1, r2) < 0.0; ++m) {
            a2 -= move;
            f2 = eval(point(xi0, delta, a2), r2);
          }
        } else {
          for (UInt m = 0; m < 16 && dot(r1, r2) > 0.0; ++m) {
            a2 += move;
            f2 = eval(point(xi0, delta, a2), r2);
          }
        }
        if (a1 > a2)
          a2 += move;
      }
      if (f1 < fLo) {
        alphaLo = a1;
        fLo = f1;
      }
      if (f2 < f) {
        alpha = a2;
        f = f2;
      }
      if (fLo < fBest) {
        bestPoint = point(xi0, delta, alphaLo);
        fBest = fLo;
      }
      if (f < fBest) {
        bestPoint = point(xi0, delta, alpha);
        fBest = f;
      }
    }

    if (fBest < fLo && fBest < f) {
      result = bestPoint;
      break;
    }
    xi = f > fLo ? point(xi0, delta, alphaLo) : point(xi0, delta, alpha);
    h = fBest;
    eval(xi, r);
    if (stopMark) {
      result = xi;
      break;
    }
  }

  if (result.GetSize() == 0) {
    local = Vector<double>(d, 99.0);
    return false;
  }
  local = result;
  return true;
}

void LagrangeElemShapeMap::ProjectOntoSurfElem(const Vector<double>& dir, Vector<double>& point) {
  RefElem("ProjectOntoSurfElem");
  const UInt gd = coords_.GetNumRows();
  if (shape_->dim == gd)
    RaiseError("It is possible to project onto a surface element only.");
  double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  NodeImage(0, p0);
  NodeImage(1, p1);
  if (gd == 2) {
    const double t0 = p1[0] - p0[0], t1 = p1[1] - p0[1];
    const double len = std::sqrt(t0 * t0 + t1 * t1);
    n[0] = t1 / len;
    n[1] = -t0 / len;
  } else {
    double p2[3], e1[3], e2[3];
    NodeImage(2, p2);
    for (UInt i = 0; i < 3; ++i) {
      e1[i] = p1[i] - p0[i];
      e2[i] = p2[i] - p0[i];
    }
    Cross(e1, e2, n);
    const double len = std::sqrt(Dot(n, n, 3));
    for (double& v : n)
      v /= len;
  }
  double offset[3] = {0, 0, 0}, v[3] = {0, 0, 0};
  for (UInt i = 0; i < gd; ++i) {
    offset[i] = point[i] - p0[i];
    v[i] = dir[i];
  }
  const double t = Dot(n, offset, gd) / Dot(n, v, gd);
  for (UInt i = 0; i < gd; ++i)
    point[i] -= t * v[i];
}

void LagrangeElemShapeMap::ProjectCakePiece(const Vector<double>& offset,
                                            const Vector<double>& centre, double& angle,
                                            Vector<double>& point) {
  RefElem("ProjectCakePiece");
  if (coords_.GetNumRows() != 2)
    RaiseError("Cake-piece projection only implemented in 2D so far!");
  if (shape_->dim == 2)
    RaiseError("It is possible to project onto a surface element only.");
  double p0[2], p1[2];
  NodeImage(0, p0);
  NodeImage(1, p1);
  double t[2] = {p1[0] - p0[0], p1[1] - p0[1]};
  double w[2] = {point[0] - p0[0], point[1] - p0[1]};
  const double tLen = std::sqrt(Dot(t, t, 2)), wLen = std::sqrt(Dot(w, w, 2));
  for (UInt i = 0; i < 2; ++i) {
    t[i] /= tLen;
    w[i] /= wLen;
  }
  // A point on the element's line stays where it is.
  if (std::abs(w[1] * t[0] - t[1] * w[0]) < 0.001)
    return;
  auto rotate = [](double phi, double vx, double vy, double* out) {
    out[0] = vx * std::cos(phi) - vy * std::sin(phi);
    out[1] = vx * std::sin(phi) + vy * std::cos(phi);
  };
  double rotated[2];
  if (offset[0] * w[0] + offset[1] * w[1] < 0.0) {
    rotate(-angle, point[0] + offset[0] - centre[0], point[1] + offset[1] - centre[1], rotated);
    point[0] = rotated[0] + centre[0];
    point[1] = rotated[1] + centre[1];
  } else {
    rotate(angle, point[0] - centre[0], point[1] - centre[1], rotated);
    point[0] = rotated[0] + centre[0] - offset[0];
    point[1] = rotated[1] + centre[1] - offset[1];
  }
}

} // namespace Tessaron

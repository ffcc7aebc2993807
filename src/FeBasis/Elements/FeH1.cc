/*
 * Evaluates the shape functions of scalar elements by looking a point up in a cache first and
 * calling the element's own kernel when nothing usable is kept for it. Fresh results are stored
 * under the point for the next call, unless caching is off or the point is numbered -1. Global
 * derivatives pass through the scratch matrix derivWork and are then multiplied by the inverse
 * Jacobian. Elements can also fill the value and derivative caches ahead of time through
 * CachePoints.
 */
#include "FeBasis/Elements/FeH1.hh"

namespace Tessaron {

// The incompatible-mode caches are taken over only when the source both caches and has such modes.
FeH1::FeH1(const FeH1& other)
    : BaseFE(other), fullNodeSet(other.fullNodeSet), hasIcModes(other.hasIcModes),
      derivWork(other.derivWork) {
  if (other.useCache) {
    shFncCache = other.shFncCache;
    locDerivCache = other.locDerivCache;
    if (other.hasIcModes) {
      icModesCache = other.icModesCache;
      icModesDerivCache = other.icModesDerivCache;
    }
  }
  derivWork.Init();
}

void FeH1::GetShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  // Elements that never cache (hierarchical ones) skip the lookup.
  if (!shFncCache.empty() && comp == 1) {
    if (const Vector<double>* kept = shFncCache.Find(lp)) {
      out = *kept;
      return;
    }
  }
  CalcShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    shFncCache.Keep(lp) = out;
}

void FeH1::GetShFnc(Matrix<double>&, const LocPoint&, const Elem*, UInt) {
  RaiseError("This GetShFnc is not implemented for H1 elements");
}

void FeH1::GetIcModesShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  const Vector<double>* kept = icModesCache.Find(lp);
  if (kept != nullptr && comp == 1) {
    out = *kept;
    return;
  }
  CalcIcModesShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    icModesCache.Keep(lp) = out;
}

void FeH1::CalcIcModesShFnc(Vector<double>&, const Vector<double>&, const Elem*, UInt) {
  RaiseError("Element does not support incompatible modes");
}

void FeH1::CalcLocDerivIcModes(Matrix<double>&, const Vector<double>&, const Elem*, UInt) {
  RaiseError("Element does not support incompatible modes");
}

void FeH1::GetLocDerivShFnc(Matrix<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  if (const Matrix<double>* kept = locDerivCache.Find(lp)) {
    out = *kept;
    return;
  }
  CalcLocDerivShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    locDerivCache.Keep(lp) = out;
}

// Both branches leave the local derivatives in derivWork, so a cached entry is copied and not
// altered. Each result entry is the chain rule summed over the local directions: with 2 directions
// and a 2 x 3 inverse Jacobian, n x 2 local derivatives become n x 3 global ones.
void FeH1::GetGlobDerivShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp) {
  const Matrix<double>* kept = locDerivCache.Find(lpm.lp);
  if (kept != nullptr && comp == 1) {
    derivWork = *kept;
  } else {
    CalcLocDerivShFnc(derivWork, lpm.lp.coords, elem, comp);
    if (useCache && lpm.lp.number != -1)
      locDerivCache.Keep(lpm.lp) = derivWork;
  }
  const Matrix<double>& inv = lpm.jacInv;
  const UInt rows = derivWork.GetNumRows(), dirs = derivWork.GetNumCols(), cols = inv.GetNumCols();
  // The product needs one row per local direction; with another size the loop below would read
  // past the inverse or leave part of it out.
  if (inv.GetNumRows() != dirs)
    RaiseError("GetGlobDerivShFnc: the inverse Jacobian has " << inv.GetNumRows()
               << " rows, but the element has " << dirs << " local directions");
  out.Resize(rows, cols);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j) {
      double sum = 0.0;
      for (UInt k = 0; k < dirs; ++k)
        sum += derivWork[i][k] * inv[k][j];
      out[i][j] = sum;
    }
}

// The kernels get no mesh element here and write straight into the cache entries, so an element
// that caches ahead of time must be able to evaluate from coordinates alone.
void FeH1::CachePoint(const LocPoint& lp) {
  if (lp.number == -1)
    return;
  CalcShFnc(shFncCache.Keep(lp), lp.coords, nullptr, 1);
  CalcLocDerivShFnc(locDerivCache.Keep(lp), lp.coords, nullptr, 1);
}

void FeH1::CachePoints(const std::map<int, LocPoint>& points) {
  // The map's key plays no part; the number inside the point decides.
  for (const auto& entry : points)
    CachePoint(entry.second);
}

void FeH1::CachePoints(const StdVector<LocPoint>& points) {
  if (!useCache)
    return;
  for (UInt i = 0; i < points.GetSize(); ++i)
    CachePoint(points[i]);
}

} // namespace Tessaron

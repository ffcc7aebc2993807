#include "FeBasis/Elements/FeH1.hh"

namespace Tessaron {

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
    auto hit = shFncCache.find(lp.number);
    if (hit != shFncCache.end()) {
      out = hit->second;
      return;
    }
  }
  CalcShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    shFncCache[lp.number] = out;
}

void FeH1::GetShFnc(Matrix<double>&, const LocPoint&, const Elem*, UInt) {
  RaiseError("This GetShFnc is not implemented for H1 elements");
}

void FeH1::GetIcModesShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  auto hit = icModesCache.find(lp.number);
  if (hit != icModesCache.end() && comp == 1) {
    out = hit->second;
    return;
  }
  CalcIcModesShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    icModesCache[lp.number] = out;
}

void FeH1::CalcIcModesShFnc(Vector<double>&, const Vector<double>&, const Elem*, UInt) {
  RaiseError("Element does not support incompatible modes");
}

void FeH1::CalcLocDerivIcModes(Matrix<double>&, const Vector<double>&, const Elem*, UInt) {
  RaiseError("Element does not support incompatible modes");
}

void FeH1::GetLocDerivShFnc(Matrix<double>& out, const LocPoint& lp, const Elem* elem, UInt comp) {
  auto hit = locDerivCache.find(lp.number);
  if (hit != locDerivCache.end()) {
    out = hit->second;
    return;
  }
  CalcLocDerivShFnc(out, lp.coords, elem, comp);
  if (useCache && lp.number != -1)
    locDerivCache[lp.number] = out;
}

void FeH1::GetGlobDerivShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp) {
  auto hit = locDerivCache.find(lpm.lp.number);
  if (hit != locDerivCache.end() && comp == 1) {
    derivWork = hit->second;
  } else {
    CalcLocDerivShFnc(derivWork, lpm.lp.coords, elem, comp);
    if (useCache && lpm.lp.number != -1)
      locDerivCache[lpm.lp.number] = derivWork;
  }
  const Matrix<double>& inv = lpm.jacInv;
  const UInt rows = derivWork.GetNumRows(), dirs = derivWork.GetNumCols(), cols = inv.GetNumCols();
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

void FeH1::CachePoint(const LocPoint& lp) {
  if (lp.number == -1)
    return;
  CalcShFnc(shFncCache[lp.number], lp.coords, nullptr, 1);
  CalcLocDerivShFnc(locDerivCache[lp.number], lp.coords, nullptr, 1);
}

void FeH1::CachePoints(const std::map<int, LocPoint>& points) {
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

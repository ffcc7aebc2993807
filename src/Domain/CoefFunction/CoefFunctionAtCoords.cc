/*
 * Evaluates a coefficient function at arbitrary global points. One grid search finds the element
 * and local coordinates of all points, then each found point is mapped and handed to the
 * function's own GetVector or GetScalar. The public versions share one template and differ in the
 * value type, the getter and the zero they pass in. The vector versions let the caller choose the
 * geometry through updatedGeo, the scalar ones fix it to false.
 */
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Locates every point, then stores eval(value, mapped point) for a point
//! with element and zero() with a warning for one without. The evaluation
//! uses the geometry the search used.
template <class VALUE, class EVAL, class ZERO>
void EvalAtFoundPoints(CoefFunction& coef, const CoefFunction::Points& points,
                       StdVector<VALUE>& values, Grid* grid,
                       const CoefFunction::EntityLists& lists, bool updatedGeo, EVAL eval,
                       ZERO zero) {
  // Results keep the order of points: values[i], elems[i] and locals[i] belong to points[i], and a
  // null elems[i] marks a point that was not found.
  values.Resize(points.GetSize());
  StdVector<LocPoint> locals;
  StdVector<const Elem*> elems;
  grid->GetElemsAtGlobalCoords(points, locals, elems, lists, CoefFunction::COORD_SEARCH_TOL,
                               CoefFunction::COORD_INSIDE_TOL, true, updatedGeo);
  LocPointMapped lpm;
  for (UInt i = 0; i < points.GetSize(); ++i) {
    if (elems[i]) {
      // This must come before lpm.Set: the hook may return another element and, since locals[i] is
      // passed by reference, rewrite the local point that Set reads next.
      const Elem* elem = coef.ElemToEvaluate(elems[i], locals[i], points[i], grid, updatedGeo);
      lpm.Set(locals[i], grid->GetElemShapeMap(elem, updatedGeo), 0.0);
      eval(values[i], lpm);
    } else {
      values[i] = zero();
      RaiseWarning("Could not find suitable element for position " << points[i].ToString()
                   << ". Setting values to zero for this point");
    }
  }
}

} // namespace

// By default the element found by the search is used and the local point stays as it is. An
// override that returns another element must also make the local point fit that element.
const Elem* CoefFunction::ElemToEvaluate(const Elem* elem, LocPoint&, const Vector<double>&, Grid*,
                                         bool) {
  return elem;
}

void CoefFunction::GetVectorValuesAtCoords(const Points& points, StdVector<Vector<Complex>>& values,
                                           Grid* grid, const EntityLists& lists, bool updatedGeo) {
  // The zero vector is built with GetVecSize() entries, so a point without element still yields a
  // vector of the function's size and not an empty one.
  EvalAtFoundPoints(
      *this, points, values, grid, lists, updatedGeo,
      [this](Vector<Complex>& v, const LocPointMapped& lpm) { GetVector(v, lpm); },
      [this] { return Vector<Complex>(GetVecSize(), Complex(0.0, 0.0)); });
}

void CoefFunction::GetVectorValuesAtCoords(const Points& points, StdVector<Vector<double>>& values,
                                           Grid* grid, const EntityLists& lists, bool updatedGeo) {
  EvalAtFoundPoints(
      *this, points, values, grid, lists, updatedGeo,
      [this](Vector<double>& v, const LocPointMapped& lpm) { GetVector(v, lpm); },
      [this] { return Vector<double>(GetVecSize(), 0.0); });
}

void CoefFunction::GetScalarValuesAtCoords(const Points& points, StdVector<Complex>& values,
                                           Grid* grid, const EntityLists& lists) {
  EvalAtFoundPoints(
      *this, points, values, grid, lists, false,
      [this](Complex& v, const LocPointMapped& lpm) { GetScalar(v, lpm); },
      [] { return Complex(0.0, 0.0); });
}

void CoefFunction::GetScalarValuesAtCoords(const Points& points, StdVector<double>& values,
                                           Grid* grid, const EntityLists& lists) {
  EvalAtFoundPoints(
      *this, points, values, grid, lists, false,
      [this](double& v, const LocPointMapped& lpm) { GetScalar(v, lpm); }, [] { return 0.0; });
}

} // namespace Tessaron

// Values of a coefficient function on the unknowns of a hierarchical space:
// straight onto the vertex unknowns for functions without space dependence
// in H1-type spaces, else by a local L2 projection onto the lists' basis.
#include <complex>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceHi.hh"

namespace Tessaron {

FeSpaceHi::MapContext::~MapContext() {}

void FeSpaceHi::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                  std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals,
                                  bool reuse, const std::set<UInt>& dofs, bool) {
  ProjectCoefFct(lists, std::move(coef), std::move(feFct), vals, reuse, dofs);
}

void FeSpaceHi::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                  std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                                  const std::set<UInt>& dofs, bool) {
  ProjectCoefFct(lists, std::move(coef), std::move(feFct), vals, reuse, dofs);
}

template <class T>
void FeSpaceHi::MapConstant(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef,
                            std::map<int, T>& vals, const std::set<UInt>& dofs) {
  const LocPointMapped nowhere;
  Vector<T> value;
  if (coef.GetDimType() == CoefFunction::SCALAR) {
    value.Resize(1);
    coef.GetScalar(value[0], nowhere);
  } else {
    coef.GetVector(value, nowhere);
  }
  for (UInt d : dofs)
    if (d >= value.GetSize())
      RaiseError("FeSpaceHi: the value for dof " << d << " was asked for, but the coefficient function gives "
                 << value.GetSize() << " components");
  StdVector<int> eqns;
  for (UInt l = 0; l < lists.GetSize(); ++l)
    for (UInt d : dofs) {
      GetListEqns(eqns, lists[l], d, ALL);
      for (int e : eqns)
        vals[e] = T(0);
      GetListEqns(eqns, lists[l], d, VERTEX);
      for (int e : eqns)
        vals[e] = value[d];
    }
}

template <class T>
void FeSpaceHi::ProjectCoefFct(const StdVector<std::shared_ptr<EntityList>>& lists,
                               std::shared_ptr<CoefFunction> coef, std::shared_ptr<BaseFeFunction>,
                               std::map<int, T>& vals, bool, const std::set<UInt>& dofs) {
  if (lists.GetSize() == 0)
    RaiseError("FeSpaceHi: a coefficient function is to be mapped onto no entity list");
  if (!coef)
    RaiseError("FeSpaceHi: no coefficient function to map onto the space");
  const CoefDependType dep = coef->GetDependType();
  if ((dep == CoefFunction::CONSTANT || dep == CoefFunction::TIMEFREQ) && spaceType != SPACE_HCURL) {
    MapConstant(lists, *coef, vals, dofs);
    return;
  }
  RaiseError("FeSpaceHi: the local projection of a space-dependent coefficient function is not available yet");
}

} // namespace Tessaron

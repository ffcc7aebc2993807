/*
 * Evaluates a coefficient function at one point per entity and stores the values entity by entity,
 * with the dofs of an entity side by side. The result needs its list and description beforehand,
 * and its value type must be T because the cast is unchecked.
 */
#include <complex>

#include "DataInOut/ResultHandler/EntityPoints.hh"
#include "DataInOut/ResultHandler/ResultFunctor.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"

namespace Tessaron {

template <class T>
void FieldCoefFunctor<T>::Evaluate(std::shared_ptr<BaseResult> result) {
  const EntityList& list = *result->entityList;
  StdVector<Vector<double>> points;
  GetEntityPoints(list, points);
  const UInt numDofs = result->resultInfo->dofNames.GetSize();
  Vector<T>& values = static_cast<Result<T>&>(*result).data;
  values.Resize(list.GetSize() * numDofs);
  StdVector<std::shared_ptr<EntityList>> noLists;
  if (coef_->GetDimType() == CoefFunction::SCALAR) {
    StdVector<T> scalars;
    coef_->GetScalarValuesAtCoords(points, scalars, list.GetGrid(), noLists);
    for (UInt i = 0; i < scalars.GetSize(); ++i)
      values[i * numDofs] = scalars[i];
    return;
  }
  StdVector<Vector<T>> vectors;
  coef_->GetVectorValuesAtCoords(points, vectors, list.GetGrid(), noLists, false);
  // Stops at the shorter of the two sizes. With 3 dofs, component 1 of entity 2 lands at 2 * 3 + 1
  // = 7.
  for (UInt i = 0; i < vectors.GetSize(); ++i)
    for (UInt d = 0; d < numDofs && d < vectors[i].GetSize(); ++d)
      values[i * numDofs + d] = vectors[i][d];
}

template class FieldCoefFunctor<double>;
template class FieldCoefFunctor<std::complex<double>>;

} // namespace Tessaron

// Values of a finite-element function: element coefficients, point values
// through the interpolation operator, entity values, whole results, and the
// copy of another function's values.
#include <cmath>
#include <functional>
#include <limits>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BaseBOperator.hh"
#include "General/Exception.hh"

namespace Tessaron {


// The single gate to solVec for the readers and writers of coefficients. It returns a mutable
// reference even from a const function, and Finalize invalidates that reference when it allocates
// anew.
template <class T>
Vector<T>& FeFunction<T>::Coefficients() const {
  if (!solVec)
    RaiseError("FeFunction: the values of '" << ToString() << "' are asked for before Finalize");
  return *solVec;
}

// Equation 5 reads sol[4]. Equation -5, a copy of 5, reads the same entry, so a slave needs no
// storage of its own.
template <class T>
T FeFunction<T>::Coefficient(int eqn) const {
  // Returns before Coefficients is called, so equation 0 can be read even without a coefficient
  // vector.
  if (eqn == 0)
    return T(0);
  const UInt k = static_cast<UInt>(eqn < 0 ? -eqn : eqn);
  const Vector<T>& sol = Coefficients();
  if (k > sol.GetSize())
    RaiseError("FeFunction: equation " << eqn << " lies beyond the " << sol.GetSize() << " coefficients of '"
               << ToString() << "'");
  return sol[k - 1] * scaleFactor;
}

// Applies the rule of Coefficient inline, so that solVec is looked up once per element. With
// equations {4, 0, -2} the result is sol[3], 0 and sol[1], the nonzero reads times scaleFactor. A
// change to the sign or scale rule has to be made in both places.
template <class T>
void FeFunction<T>::GetElemSolution(Vector<T>& out, const Elem* elem) {
  if (elem == nullptr)
    RaiseError("FeFunction: the element solution of '" << ToString() << "' is asked for without an element");
  // The buffer belongs to the calling thread and is refilled by the next GetElemSolution on it, so
  // no reference to it may be kept across calls.
  StdVector<int>& eqns = eqnBuffers.Mine();
  feSpace->GetElemEqns(eqns, elem);
  const Vector<T>& sol = Coefficients();
  const UInt size = sol.GetSize();
  out.Resize(eqns.GetSize());
  for (UInt i = 0; i < eqns.GetSize(); ++i) {
    const int e = eqns[i];
    const UInt k = static_cast<UInt>(e < 0 ? -e : e);
    if (k > size)
      RaiseError("FeFunction: equation " << e << " of element #" << elem->elemNum << " lies beyond the " << size
                 << " coefficients of '" << ToString() << "'");
    out[i] = k == 0 ? T(0) : sol[k - 1] * scaleFactor;
  }
}

// Entries of equation 0 count in the mean: coefficients 2, 0 and 4 give 2. The division is by the
// number of element equations, with no weighting by shape functions or volume.
template <class T>
void FeFunction<T>::GetAvgElemValue(T& out, const Elem* elem) {
  Vector<T>& values = elemSolBuffers.Mine();
  GetElemSolution(values, elem);
  T sum = T(0);
  for (UInt i = 0; i < values.GetSize(); ++i)
    sum += values[i];
  out = values.GetSize() == 0 ? T(std::numeric_limits<double>::quiet_NaN()) : sum / double(values.GetSize());
}

// Uses this thread's elemSolBuffers for the coefficients, so out must not be that buffer, or the
// operator would write over its own input. The coefficients are already scaled by GetElemSolution,
// and the result must not be scaled again.
template <class T>
void FeFunction<T>::Interpolate(Vector<T>& out, const LocPointMapped& lp, const Elem* elem) {
  if (!interpolOp)
    RaiseError("FeFunction: '" << ToString() << "' has no interpolation operator (set a result description; "
               << "a constant space gives none)");
  Vector<T>& coefs = elemSolBuffers.Mine();
  GetElemSolution(coefs, elem);
  interpolOp->ApplyOp(out, lp, feSpace->GetFe(elem->elemNum), coefs);
}

template <class T>
void FeFunction<T>::GetScalar(T& out, const LocPointMapped& lp) {
  if (lp.elem == nullptr)
    RaiseError("FeFunction: '" << ToString() << "' is evaluated at a point without element");
  // A constant space has no interpolation operator, so the value is the element's first
  // coefficient, whatever the position of the point.
  if (feSpace->GetSpaceType() == FeSpace::SPACE_CONSTANT) {
    Vector<T>& coefs = elemSolBuffers.Mine();
    GetElemSolution(coefs, lp.elem);
    if (coefs.GetSize() == 0)
      RaiseError("FeFunction: element #" << lp.elem->elemNum << " has no equations in '" << ToString() << "'");
    out = coefs[0];
    return;
  }
  // The result goes to pointBuffers because Interpolate fills elemSolBuffers with the coefficients
  // at the same time.
  Vector<T>& value = pointBuffers.Mine();
  Interpolate(value, lp, lp.elem);
  if (value.GetSize() == 0)
    RaiseError("FeFunction: the interpolation of '" << ToString() << "' gave no value");
  // Only the first component is returned. A function with several dofs has to be read through
  // GetVector.
  out = value[0];
}

template <class T>
void FeFunction<T>::GetVector(Vector<T>& out, const LocPointMapped& lp) {
  if (lp.elem == nullptr)
    RaiseError("FeFunction: '" << ToString() << "' is evaluated at a point without element");
  Interpolate(out, lp, lp.elem);
}

// The grid searches only the function's regions and returns the element together with the node's
// local position in it. From there the path is the same as for any other point.
template <class T>
bool FeFunction<T>::InterpolateAtNode(Vector<T>& out, UInt node) {
  LocPoint local;
  const Elem* elem = grid->GetElemOfHigherOrderNode(node, local, regions);
  if (elem == nullptr) {
    // The zeros have one entry per vector component, so a caller that ignores the return value
    // still gets a vector of the usual size.
    out.Resize(GetVecSize(), T(0));
    return false;
  }
  LocPointMapped lp;
  lp.Set(local, grid->GetElemShapeMap(elem, true), 0.0);
  Interpolate(out, lp, elem);
  return true;
}

// Coefficients come first and interpolation is the fallback, used only when the space gives the
// entity no equation at all. A node whose equations are all 0 counts as having equations and reads
// zeros.
template <class T>
void FeFunction<T>::GetEntitySolution(SingleVector& out, const EntityIterator& it) {
  Vector<T>* values = dynamic_cast<Vector<T>*>(&out);
  if (values == nullptr)
    RaiseError("FeFunction: the entity values of '" << ToString() << "' need a vector of its own value type");
  StdVector<int> eqns;
  feSpace->GetEqns(eqns, it);
  if (eqns.GetSize() > 0) {
    values->Resize(eqns.GetSize());
    for (UInt i = 0; i < eqns.GetSize(); ++i)
      (*values)[i] = Coefficient(eqns[i]);
    return;
  }
  // An element offers no single point to interpolate at, so without equations it is refused.
  if (it.GetType() == EntityList::ELEM_LIST || it.GetType() == EntityList::SURF_ELEM_LIST)
    RaiseError("Interpolation for extract result not implemented for the Element case");
  if (it.GetType() != EntityList::NODE_LIST)
    RaiseError("FeFunction: entity " << it.GetIdString() << " of a list of kind " << int(it.GetType())
               << " has no equations in '" << ToString() << "' and is no node to interpolate at");
  if (!InterpolateAtNode(*values, it.GetNode()))
    RaiseWarning("Some elements were skipped during the interpolation");
}

// Reads one dof at a time, so the column j of every row belongs to the same shape function. With 3
// dofs and 8 functions the matrix is 3 x 8, and each dof must supply exactly 8 equations.
template <class T>
void FeFunction<T>::GetElemSolutionByDof(DenseMatrix& out, const EntityIterator& it) {
  Matrix<T>* values = dynamic_cast<Matrix<T>*>(&out);
  if (values == nullptr)
    RaiseError("FeFunction: the element values of '" << ToString() << "' need a matrix of its own value type");
  const UInt d = GetVecSize();
  const UInt n = feSpace->GetNumFncs(it);
  values->Resize(d, n);
  StdVector<int> eqns;
  for (UInt k = 0; k < d; ++k) {
    feSpace->GetEqns(eqns, it, k);
    if (eqns.GetSize() != n)
      RaiseError("FeFunction: entity " << it.GetIdString() << " has " << eqns.GetSize() << " equations of dof " << k
                 << " for its " << n << " shape functions");
    // Unlike GetElemSolution, this leaves out the master's value at negative equations: {3, -1, 0}
    // fills only the first column.
    for (UInt j = 0; j < n; ++j)
      (*values)[k][j] = eqns[j] >= 1 ? Coefficient(eqns[j]) : T(0);
  }
}

// Follows the same order as GetEntitySolution, but writes into one flat array: with 3 dofs, entity
// 2 (from 0) occupies entries 6 to 8.
template <class T>
void FeFunction<T>::ExtractResult(std::shared_ptr<BaseResult> base) {
  std::shared_ptr<Result<T>> result = std::dynamic_pointer_cast<Result<T>>(base);
  if (!result)
    RaiseError("FeFunction: '" << ToString() << "' extracts only into a result of its own value type");
  if (!result->resultInfo || !result->entityList)
    RaiseError("FeFunction: the result to extract '" << ToString() << "' into has no description or entity list");
  const UInt d = result->resultInfo->dofNames.GetSize();
  const EntityList& list = *result->entityList;
  result->data.Resize(d * list.GetSize(), T(0));
  // Nodes that no element holds are passed over below, so their entries must already be 0 rather
  // than values of an earlier extraction.
  result->data.Init(T(0));
  StdVector<int> eqns;
  Vector<T> interpolated;
  bool skipped = false;
  UInt pos = 0;
  // pos advances in the loop header, so the continue statements below still move on to the next
  // entity's slot.
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it, pos += d) {
    feSpace->GetEqns(eqns, it);
    if (eqns.GetSize() > 0) {
      // A different count would write into the neighbour's slot or leave a gap in this one.
      if (eqns.GetSize() != d)
        RaiseError("FeFunction: entity " << it.GetIdString() << " of list '" << list.GetName() << "' has "
                   << eqns.GetSize() << " equations in '" << ToString() << "', but the result has " << d
                   << " values per entity");
      for (UInt j = 0; j < d; ++j)
        result->data[pos + j] = Coefficient(eqns[j]);
      continue;
    }
    if (it.GetType() == EntityList::ELEM_LIST || it.GetType() == EntityList::SURF_ELEM_LIST)
      RaisePlainError("Interpolation for extract result not implemented for the Element case");
    if (it.GetType() != EntityList::NODE_LIST)
      RaiseError("FeFunction: entity " << it.GetIdString() << " of list '" << list.GetName()
                 << "' has no equations in '" << ToString() << "' and is no node to interpolate at");
    // Misses are collected in a flag and reported once after the loop, not once per node.
    if (!InterpolateAtNode(interpolated, it.GetNode())) {
      skipped = true;
      continue;
    }
    if (interpolated.GetSize() != d)
      RaiseError("FeFunction: '" << ToString() << "' gives " << interpolated.GetSize() << " values at node "
                 << it.GetNode() << ", but the result has " << d << " values per entity");
    for (UInt j = 0; j < d; ++j)
      result->data[pos + j] = interpolated[j];
  }
  if (skipped)
    RaiseWarning("Some elements were skipped during the interpolation");
}

// Two ways lead to the coefficients. If the approximations differ on a common list, the other
// function is mapped onto this space; otherwise its values are copied entity by entity. Both read
// the other function through its own scale factor and store the result unscaled by this one.
template <class T>
void FeFunction<T>::MapFromFeFunction(std::shared_ptr<BaseFeFunction> other) {
  if (!other)
    RaiseError("FeFunction: no function to take the values of '" << ToString() << "' from");
  Vector<T>& sol = Coefficients();
  EntityLists common;
  IntersectEntityLists(entityLists, other->GetEntityLists(), common);
  bool sameApprox = true;
  // A single differing list is enough to send all common lists through the mapping, including
  // those that match.
  for (UInt l = 0; l < common.GetSize(); ++l)
    sameApprox = feSpace->HasSameApprox(common[l], other->GetFeSpace()) && sameApprox;
  if (common.GetSize() > 0 && !sameApprox) {
    std::map<int, T> vals;
    MapOntoSpace(common, other, vals, false, {}, true);
    // Only positive equations are stored. Equation 0 has no entry, and a negative one reads its
    // master's. Coefficients that the mapping does not reach keep their old values here, unlike in
    // the copy below.
    for (const auto& [e, v] : vals)
      if (e > 0 && static_cast<UInt>(e) <= sol.GetSize())
        sol[e - 1] = v;
    return;
  }
  // The other function's values, as this function's value type.
  std::function<void(Vector<T>&, const EntityIterator&)> valuesAt;
  // The reader is chosen before sol is cleared, so a function of an unsuitable type is refused
  // with the coefficients intact. The lambdas hold raw pointers, which stay valid because other is
  // held for the whole call.
  if (auto* same = dynamic_cast<FeFunction<T>*>(other.get())) {
    valuesAt = [same](Vector<T>& out, const EntityIterator& it) { same->GetEntitySolution(out, it); };
  } else if (auto* real = dynamic_cast<FeFunction<double>*>(other.get()); real != nullptr && IsComplex()) {
    // A real function is read in its own type first, since GetEntitySolution refuses a vector of
    // another type. Each value then becomes a complex number with imaginary part 0.
    valuesAt = [real](Vector<T>& out, const EntityIterator& it) {
      Vector<double> v;
      real->GetEntitySolution(v, it);
      out.Resize(v.GetSize());
      for (UInt i = 0; i < v.GetSize(); ++i)
        out[i] = T(v[i]);
    };
  } else {
    RaiseError("FeFunction: '" << ToString() << "' takes values only from a function of its own value type"
               << (IsComplex() ? " or a real one" : ""));
  }
  // Equations outside the common lists end up 0. With no common list at all, the whole function
  // becomes 0.
  sol.Init(T(0));
  StdVector<int> eqns;
  Vector<T> values;
  for (UInt l = 0; l < common.GetSize(); ++l)
    for (EntityIterator it = common[l]->GetIterator(); !it.IsEnd(); ++it) {
      valuesAt(values, it);
      feSpace->GetEqns(eqns, it);
      // Values and equations are paired by position, so the counts must agree before anything of
      // this entity is stored.
      if (values.GetSize() != eqns.GetSize())
        RaiseError("FeFunction: entity " << it.GetIdString() << " of list '" << common[l]->GetName() << "' has "
                   << values.GetSize() << " values in the other function but " << eqns.GetSize()
                   << " equations in '" << ToString() << "'");
      // An equation shared by several entities is written several times, and the last value stays.
      for (UInt j = 0; j < eqns.GetSize(); ++j)
        if (eqns[j] > 0 && static_cast<UInt>(eqns[j]) <= sol.GetSize())
          sol[eqns[j] - 1] = values[j];
    }
}

// The results arrive in vals, keyed by equation number, and nothing is written to solVec here, so
// each caller decides which equations to take. shared_from_this requires the function to be owned
// by a shared_ptr; otherwise it throws.
template <class T>
void FeFunction<T>::MapOntoSpace(const EntityLists& lists, std::shared_ptr<CoefFunction> coef,
                                 std::map<int, T>& vals, bool reuse, const std::set<UInt>& dofs, bool updatedGeo) {
  std::shared_ptr<FeFunction<T>> self = std::static_pointer_cast<FeFunction<T>>(shared_from_this());
  feSpace->MapCoefFctToSpace(lists, std::move(coef), self, vals, reuse, dofs, updatedGeo);
}

// The definitions are visible only in this source, so a new member defined here needs its own line
// in the macro to be usable from other sources. The signature must match the definition exactly.
#define VRT_INSTANTIATE_EVAL(T)                                                                              \
  template void FeFunction<T>::GetElemSolution(Vector<T>&, const Elem*);                                    \
  template void FeFunction<T>::GetAvgElemValue(T&, const Elem*);                                            \
  template void FeFunction<T>::GetScalar(T&, const LocPointMapped&);                                        \
  template void FeFunction<T>::GetVector(Vector<T>&, const LocPointMapped&);                                \
  template void FeFunction<T>::GetEntitySolution(SingleVector&, const EntityIterator&);                     \
  template void FeFunction<T>::GetElemSolutionByDof(DenseMatrix&, const EntityIterator&);                   \
  template void FeFunction<T>::ExtractResult(std::shared_ptr<BaseResult>);                                  \
  template void FeFunction<T>::MapFromFeFunction(std::shared_ptr<BaseFeFunction>);                          \
  template T FeFunction<T>::Coefficient(int) const;                                                         \
  template Vector<T>& FeFunction<T>::Coefficients() const;                                                  \
  template bool FeFunction<T>::InterpolateAtNode(Vector<T>&, UInt);                                         \
  template void FeFunction<T>::Interpolate(Vector<T>&, const LocPointMapped&, const Elem*);                 \
  template void FeFunction<T>::MapOntoSpace(const EntityLists&, std::shared_ptr<CoefFunction>, std::map<int, T>&, \
                                            bool, const std::set<UInt>&, bool);
VRT_INSTANTIATE_EVAL(double)
VRT_INSTANTIATE_EVAL(std::complex<double>)
#undef VRT_INSTANTIATE_EVAL

} // namespace Tessaron

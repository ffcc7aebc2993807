// The operators and integrators a finite-element function builds on its own
// space: the interpolation (identity) operator and the mass and
// right-hand-side integrators of projections onto the space.
#include <memory>

#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/Elements/HCurl/HCurlElems.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BBInt.hh"
#include "Forms/BUIntegrator.hh"
#include "Forms/IdentityOperator.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! I(FeH1, D, dofs); null for dofs outside 1 ... 3.
template <UInt D, class T>
BaseBOperator* H1Identity(UInt dofs) {
  // The dof count is a template argument of the operator, so each allowed run-time value needs its
  // own case.
  switch (dofs) {
  case 1: return new IdentityOperator<FeH1, D, 1, T>();
  case 2: return new IdentityOperator<FeH1, D, 2, T>();
  case 3: return new IdentityOperator<FeH1, D, 3, T>();
  default: return nullptr;
  }
}

// Turns the run-time dimension into the template argument D and leaves the dof count to the
// overload above. A dimension outside 1 to 3 gives null, just as an unsupported dof count does.
template <class T>
BaseBOperator* H1Identity(UInt dim, UInt dofs) {
  switch (dim) {
  case 1: return H1Identity<1, T>(dofs);
  case 2: return H1Identity<2, T>(dofs);
  case 3: return H1Identity<3, T>(dofs);
  default: return nullptr;
  }
}

//! The operator of the projection integrators; rhsLines gives lines the
//! two-dimensional operator, as the right-hand side does.
template <class T>
BaseBOperator* ProjectionOperator(FeSpace::SpaceType type, UInt dim, UInt dofs, bool rhsLines) {
  switch (type) {
  case FeSpace::SPACE_H1:
  case FeSpace::SPACE_L2:
    // For dim = 1 and one dof, the mass integrator gets the operator for D = 1 and the right-hand
    // side the one for D = 2. For dim 2 and 3 both get the same operator.
    return H1Identity<T>(rhsLines && dim == 1 ? 2 : dim, dofs);
  case FeSpace::SPACE_HCURL:
    // The edge operator exists here only for D = 3. It is vector-valued by itself, so dofs is
    // ignored.
    if (dim != 3)
      RaiseError("HCURL mapping only working in 3D");
    return new IdentityOperator<FeHCurl, 3, 1, T>();
  default:
    RaiseError("FeSpace type not suited for interpolation");
  }
}

} // namespace

// Returns a new operator that the caller owns; SetResultInfo stores it in interpolOp. Null is a
// regular result, both for a constant space and for a dof count outside 1 to 3.
template <class T>
BaseBOperator* FeFunction<T>::GetIdentityOperator(UInt dim, UInt dofs) {
  if (!feSpace)
    RaiseError("FeFunction: the interpolation operator needs a space, but none was set");
  switch (feSpace->GetSpaceType()) {
  case FeSpace::SPACE_H1:
  case FeSpace::SPACE_L2:
    // Every dimension other than 2 takes the three-dimensional operator, including 1. This differs
    // from ProjectionOperator, which passes the dimension on.
    return H1Identity<T>(dim == 2 ? 2 : 3, dofs);
  case FeSpace::SPACE_HCURL:
    return new IdentityOperator<FeHCurl, 3, 1, T>();
  case FeSpace::SPACE_CONSTANT:
    RaiseWarning("The interpolation operator for FeSpaceConst is not initialized.");
    return nullptr;
  default:
    RaiseError("FeSpace type not suited for interpolation");
  }
}

// With the identity operator and coefficient 1, the form is the plain mass matrix of the space.
// Null means that no operator fits dim and dofs, so callers must check before using the
// integrator.
template <class T>
BiLinearForm* FeFunction<T>::CreateMassIntegrator(UInt dim, UInt dofs, bool updatedGeo) {
  if (!feSpace)
    RaiseError("FeFunction: the mass integrator needs a space, but none was set");
  // The constant 1 of the entry type, the value the parser would give "1.0".
  auto one = std::make_shared<CoefFunctionConst<T>>();
  one->SetDimType(SCALAR);
  one->scalarValue = T(1);
  std::unique_ptr<BaseBOperator> op(ProjectionOperator<T>(feSpace->GetSpaceType(), dim, dofs, false));
  if (!op)
    return nullptr;
  // Until this point the unique_ptr frees the operator on an early exit; release then hands the
  // raw pointer to the integrator. The caller receives the integrator as a raw pointer too.
  return new BBInt<T, double>(op.release(), one, T(1), updatedGeo);
}

// Builds the counterpart to CreateMassIntegrator with the same null result, but with f as the
// integrand and the two-dimensional operator for lines.
template <class T>
LinearForm* FeFunction<T>::CreateRhsIntegrator(UInt dim, UInt dofs, std::shared_ptr<CoefFunction> f,
                                               bool updatedGeo) {
  if (!feSpace)
    RaiseError("FeFunction: the right-hand-side integrator needs a space, but none was set");
  std::unique_ptr<BaseBOperator> op(ProjectionOperator<T>(feSpace->GetSpaceType(), dim, dofs, true));
  if (!op)
    return nullptr;
  return new BUIntegrator<T, 0>(op.release(), T(1), std::move(f), updatedGeo, true, false, "");
}

// Instantiated member by member, because the class instantiation in FeFunction.cc cannot see these
// definitions.
template BaseBOperator* FeFunction<double>::GetIdentityOperator(UInt, UInt);
template BaseBOperator* FeFunction<std::complex<double>>::GetIdentityOperator(UInt, UInt);
template BiLinearForm* FeFunction<double>::CreateMassIntegrator(UInt, UInt, bool);
template BiLinearForm* FeFunction<std::complex<double>>::CreateMassIntegrator(UInt, UInt, bool);
template LinearForm* FeFunction<double>::CreateRhsIntegrator(UInt, UInt, std::shared_ptr<CoefFunction>, bool);
template LinearForm* FeFunction<std::complex<double>>::CreateRhsIntegrator(UInt, UInt,
                                                                          std::shared_ptr<CoefFunction>, bool);

} // namespace Tessaron

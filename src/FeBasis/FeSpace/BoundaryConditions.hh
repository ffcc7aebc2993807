#ifndef TESSARON_FEBASIS_FESPACE_BOUNDARYCONDITIONS_HH
#define TESSARON_FEBASIS_FESPACE_BOUNDARYCONDITIONS_HH

#include <memory>
#include <set>

#include "Utils/StdVector.hh"

namespace Tessaron {

class CoefFunction;
class EntityList;

//! Dofs (positions among the function's dof names, from 0) fixed to 0 on a list.
struct HomDirichletBc {
  std::shared_ptr<EntityList> entities;
  std::set<UInt> dofs;
};

//! Dofs prescribed on a list by a value function (scalar, or a vector over the dofs).
struct InhomDirichletBc {
  std::shared_ptr<EntityList> entities;
  std::set<UInt> dofs;
  std::shared_ptr<CoefFunction> value;
  //! Evaluate the value on the updated geometry.
  bool updatedGeo = false;
  //! Handed with every value to the function's Dirichlet value modifier.
  UInt modifierParam = 0;
  //! In a multiharmonic system: its real part, truncated, is the harmonic.
  CoefFunction* harmonicFct = nullptr;
};

//! Every carrier of the list after the first becomes, for slaveDof, a copy of
//! the first carrier's masterDof.
struct ConstraintBc {
  std::shared_ptr<EntityList> entities;
  UInt masterDof = 0;
  UInt slaveDof = 0;
};

} // namespace Tessaron

#endif

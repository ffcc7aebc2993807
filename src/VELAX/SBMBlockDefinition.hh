#ifndef TESSARON_VELAX_SBMBLOCKDEFINITION_HH
#define TESSARON_VELAX_SBMBLOCKDEFINITION_HH

#include "Utils/StdVector.hh"

namespace Tessaron {

//! The equations of one SBM block as the graphs see them: equation numbers
//! 1..lastFreeIndex are free, lastFreeIndex+1..numEqns carry inhomogeneous
//! Dirichlet values; optional sub-blocks list 0-based equation indices.
struct SBMBlockDefinition {
  UInt numEqns = 0;
  UInt lastFreeIndex = 0;
  StdVector<StdVector<UInt>> subBlocks;
  bool subBlocksDefined = false;
};

} // namespace Tessaron

#endif

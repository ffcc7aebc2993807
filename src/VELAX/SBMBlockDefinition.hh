#ifndef TESSARON_VELAX_SBMBLOCKDEFINITION_HH
#define TESSARON_VELAX_SBMBLOCKDEFINITION_HH

#include <unordered_map>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! The equations of one SBM block as the graphs see them: equation numbers
//! 1..lastFreeIndex are free, lastFreeIndex+1..numEqns carry inhomogeneous
//! Dirichlet values; optional sub-blocks list 0-based equation indices.
//! eqnIndex holds, per function id, the function's equation numbers in the
//! block and their 1-based rows (the algebraic system fills it).
struct SBMBlockDefinition {
  StdVector<std::unordered_map<UInt, UInt>> eqnIndex;
  UInt numEqns = 0;
  UInt lastFreeIndex = 0;
  StdVector<StdVector<UInt>> subBlocks;
  bool subBlocksDefined = false;
};

} // namespace Tessaron

#endif

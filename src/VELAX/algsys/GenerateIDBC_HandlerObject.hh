#ifndef TESSARON_VELAX_ALGSYS_GENERATEIDBC_HANDLEROBJECT_HH
#define TESSARON_VELAX_ALGSYS_GENERATEIDBC_HANDLEROBJECT_HH

#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class GraphManager;

//! Elimination: a void handler when no block has Dirichlet equations,
//! else IDBC_Handler of the entry type (double or complex). The caller owns
//! the result.
BaseIDBC_Handler* GenerateIDBC_HandlerObject(std::set<FEMatrixType> usedFEMatrices,
                                             GraphManager* graphManager,
                                             const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType);

//! Multiharmonic elimination (complex entries over 2N + 1 harmonic blocks).
BaseIDBC_Handler* GenerateIDBC_HandlerObject(std::set<FEMatrixType> usedFEMatrices,
                                             GraphManager* graphManager,
                                             const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType, UInt numHarmonics,
                                             UInt bandwidth);

//! Penalty: an IDBC_HandlerPenalty of the entry type, also without
//! Dirichlet equations.
BaseIDBC_Handler* GenerateIDBC_HandlerObject(const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType);

} // namespace Tessaron

#endif

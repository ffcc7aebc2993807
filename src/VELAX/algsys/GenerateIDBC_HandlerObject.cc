/*
 * Chooses and creates the Dirichlet handler for an algebraic system; the argument list selects the
 * overload. The two elimination variants take the graph manager and first look for Dirichlet
 * equations, returning a void handler if there are none. The penalty variant needs neither graphs
 * nor matrix types and goes by the entry type alone. Entry types without a matching handler raise
 * an error.
 */
#include "VELAX/algsys/GenerateIDBC_HandlerObject.hh"

#include "VELAX/algsys/IDBC_Handler.hh"
#include "VELAX/algsys/IDBC_HandlerPenalty.hh"
#include "VELAX/algsys/IDBC_HandlerVoid.hh"

namespace Tessaron {

namespace {

// One non-zero count is enough: {0, 3} gives true, while {0, 0} and an empty list give false.
bool HasDirichlet(const StdVector<UInt>& blockNumFixed) {
  for (UInt n : blockNumFixed)
    if (n != 0)
      return true;
  return false;
}

// Falls back to the number of a type without a registered name, so that the error text can be
// built for such a value too.
std::string EntryName(MatrixEntryType type) {
  return MatrixEntryTypeEnum.Has(type) ? MatrixEntryTypeEnum.ToString(type)
                                       : std::to_string(int(type));
}

} // namespace

BaseIDBC_Handler* GenerateIDBC_HandlerObject(std::set<FEMatrixType> usedFEMatrices,
                                             GraphManager* graphManager,
                                             const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType) {
  // This comes before the entry type is looked at, so an unsupported type raises no error as long
  // as there are no Dirichlet equations.
  if (!HasDirichlet(blockNumFixed))
    return new IDBC_HandlerVoid();
  const UInt numBlocks = blockNumFixed.GetSize();
  if (entryType == DOUBLE)
    return new IDBC_Handler<Double>(usedFEMatrices, graphManager, numBlocks);
  if (entryType == COMPLEX)
    return new IDBC_Handler<Complex>(usedFEMatrices, graphManager, numBlocks);
  RaiseError("GenerateIDBC_HandlerObject: Cannot generate IDBC_Handler<T> object with T = '"
             << EntryName(entryType) << "'");
}

BaseIDBC_Handler* GenerateIDBC_HandlerObject(std::set<FEMatrixType> usedFEMatrices,
                                             GraphManager* graphManager,
                                             const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType, UInt numHarmonics,
                                             UInt bandwidth) {
  if (!HasDirichlet(blockNumFixed))
    return new IDBC_HandlerVoid();
  if (entryType != COMPLEX)
    RaiseError("GenerateIDBC_HandlerObject: Can only generate IDBC_HandlerMH<Complex>  not for "
               "T = '" << EntryName(entryType) << "'");
  // The block count is passed on, but that constructor leaves the parameter unnamed and sizes
  // itself from numHarmonics.
  return new IDBC_Handler<Complex>(usedFEMatrices, graphManager, blockNumFixed.GetSize(),
                                   numHarmonics, bandwidth);
}

BaseIDBC_Handler* GenerateIDBC_HandlerObject(const StdVector<UInt>& blockNumFixed,
                                             MatrixEntryType entryType) {
  if (entryType == DOUBLE)
    return new IDBC_HandlerPenalty<Double>(blockNumFixed);
  if (entryType == COMPLEX)
    return new IDBC_HandlerPenalty<Complex>(blockNumFixed);
  RaiseError("GenerateIDBC_HandlerObject: Cannot generate IDBC_HandlerPenalty<T> object with T = '"
             << EntryName(entryType) << "'");
}

} // namespace Tessaron

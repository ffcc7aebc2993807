/*
 * Closes a Dirichlet coupling graph: sets become lists, entries are counted, rows move to their
 * permuted places, and only then are they sorted and packed into CSR, after which the row lists
 * are released.
 */
#include "VELAX/Graph/IDBC_Graph.hh"

namespace Tessaron {

void IDBC_Graph::FinaliseAssembly(const Permutation& rowPerm) {
  if (finalised_)
    RaiseError("IDBC_Graph::FinaliseAssembly: the graph is already finalised");
  ConvertSetsToLists();
  if (reorderingType_ != NO_REORDERING)
    RaiseWarning("IDBC_Graph::FinaliseAssembly: Re-ordering strategy = '"
                 << ReorderingTypeEnum.ToString(reorderingType_)
                 << "' makes no sense in my case! Ignoring it!");
  CountEntries();
  if (rowPerm.GetSize() > 0 && numRows_ > 0) {
    CheckPermutation(rowPerm, numRows_, "row");
    MoveRows(rowPerm);
  }
  SortRows();
  BuildCSR();
  ReleaseRowLists();
}

} // namespace Tessaron

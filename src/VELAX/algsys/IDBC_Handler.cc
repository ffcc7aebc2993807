/*
 * Eliminates inhomogeneous Dirichlet values by moving their contribution to the right-hand side.
 * For each matrix type a companion matrix couples free rows to Dirichlet columns, and
 * BuildSystemMatrix sums the weighted companions into the SYSTEM one. AddIDBCToRHS then subtracts
 * that matrix times the current values, and RemoveIDBCFromRHS reverses it. Two flags guard this
 * order: adding needs a build since the last InitMatrix, and removing needs an add since the last
 * InitMatrix or SetIDBC. With deltaIDBC the old values are taken off, so only the increment
 * counts.
 */
#include "VELAX/algsys/IDBC_Handler.hh"

#include <iostream>

#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/StdMatrix.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/Graph/IDBC_Graph.hh"

namespace Tessaron {

namespace {

template <class T> constexpr MatrixEntryType EntryTypeOf = IsComplexV<T> ? COMPLEX : DOUBLE;

// Written as a negated equality so that NaN counts as non-zero: a NaN factor reaches the system
// matrix and shows up in the result instead of being skipped.
bool IsNonZero(const Double& f) { return !(f == 0.0); }
bool IsNonZero(const Complex& f) { return !(f.real() == 0.0) || !(f.imag() == 0.0); }

// Builds a block vector that fits the given matrix. For a moment both smart pointers hold the same
// object; release() makes the first let go, so it is deleted only once.
std::unique_ptr<SBM_Vector> VectorFor(const SBM_Matrix& shape, MatrixEntryType type) {
  std::unique_ptr<BaseVector> v(GenerateVectorObject(shape, type));
  std::unique_ptr<SBM_Vector> s(dynamic_cast<SBM_Vector*>(v.get()));
  v.release();
  return s;
}

} // namespace

template <class T>
IDBC_Handler<T>::IDBC_Handler(const std::set<FEMatrixType>& usedFEMatrices,
                              GraphManager* graphManager, UInt numBlocks) {
  numFreeEqns_.Resize(numBlocks, 0);
  numFixedEqns_.Resize(numBlocks, 0);
  for (UInt i = 0; i < numBlocks; ++i)
    numFreeEqns_[i] = graphManager->GetGraph(i, 0)->GetNumRows();
  BlockPairs pairs;
  for (UInt i = 0; i < numBlocks; ++i)
    for (UInt j = 0; j < numBlocks; ++j)
      if (graphManager->HasIDBCGraph(i, j)) {
        // The columns of an IDBC graph are the Dirichlet equations of column block j. All graphs
        // of one column write the same slot and the last one stays; a block without such a graph
        // keeps 0.
        numFixedEqns_[j] = graphManager->GetIDBCGraph(i, j)->GetNumCols();
        pairs.push_back({i, j});
      }
  CreateCompanions(usedFEMatrices, graphManager, numBlocks, pairs);
}

// The requires clause restricts this constructor to complex entries, so the explicit instantiation
// for Double below leaves it out.
template <class T>
IDBC_Handler<T>::IDBC_Handler(const std::set<FEMatrixType>& usedFEMatrices,
                              GraphManager* graphManager, UInt, UInt numHarmonics, UInt bandwidth)
  requires IsComplexV<T>
{
  const UInt last = 2 * numHarmonics, harmonics = last + 1;
  // This is the number of block pairs in a band of numHarmonics + 1 blocks from the diagonal. For
  // numHarmonics = 1 there are 3 harmonic blocks and 9 - 2 = 7 pairs: three on the diagonal and
  // two on either side of it.
  const UInt size = harmonics * harmonics - numHarmonics * (numHarmonics + 1);
  numFreeEqns_.Resize(size, 0);
  numFixedEqns_.Resize(size, 0);
  UInt e = 0;
  const auto record = [&](UInt i, UInt k) {
    // The equation counts are sized for that band, so a wider one would write past their end.
    if (e >= size)
      RaiseError("IDBC_Handler::IDBC_Handler: a bandwidth of " << bandwidth << " exceeds "
                 << numHarmonics << " + 1 harmonic blocks");
    numFreeEqns_[e] = graphManager->GetGraph(i, k)->GetNumRows();
    numFixedEqns_[e] = graphManager->GetIDBCGraph(i, k)->GetNumCols();
  };
  BlockPairs pairs;
  // Walks the diagonal and the upper part of the band; the mirrored pair (k, i) is handled
  // together with (i, k). With numHarmonics = 1 and bandwidth 2, row 0 visits (0,0) and (0,1), the
  // latter also bringing in (1,0).
  for (UInt i = 0; i <= last; ++i)
    for (UInt k = i; k < i + bandwidth && k <= last; ++k, ++e) {
      if (!graphManager->HasIDBCGraph(i, k))
        continue;
      record(i, k);
      pairs.push_back({i, k});
      if (k != i) {
        ++e;
        record(k, i);
        if (graphManager->HasIDBCGraph(k, i))
          pairs.push_back({k, i});
      }
    }
  CreateCompanions(usedFEMatrices, graphManager, harmonics, pairs);
}

template <class T>
void IDBC_Handler<T>::CreateCompanions(const std::set<FEMatrixType>& usedFEMatrices,
                                       GraphManager* graphManager, UInt numBlocks,
                                       const BlockPairs& pairs) {
  // The set must not be empty because the vectors below take their shape from the first companion.
  if (usedFEMatrices.empty())
    RaiseError("IDBC_Handler::IDBC_Handler: Call to constructor with empty usedFEMatrices set!");
  if (usedFEMatrices.size() > MAX_NUM_FE_MATRICES)
    RaiseError("IDBC_Handler::IDBC_Handler: Detected serious inconsistency! Size of "
               "usedFEMatrices set exceeds value of MAX_NUM_FE_MATRICES macro");
  usedFEMatrices_ = usedFEMatrices;
  for (FEMatrixType type : usedFEMatrices_) {
    auto companion = std::make_unique<SBM_Matrix>(numBlocks, numBlocks, false);
    for (const auto& [i, j] : pairs) {
      const IDBC_Graph& graph = *graphManager->GetIDBCGraph(i, j);
      companion->SetSubMatrix(i, j, EntryTypeOf<T>, SPARSE_NON_SYM, graph.GetNumRows(),
                              graph.GetNumCols(), graph.GetNnz(), false, false);
      // SetSubMatrix has to come first, since it creates the block whose pattern is filled in
      // here.
      companion->GetPointer(i, j)->SetSparsityPattern(graph);
    }
    companionMatrices_[type] = std::move(companion);
  }
  // All companions are built from the same pairs and graphs, so any of them can serve as the
  // shape.
  const SBM_Matrix& shape = *companionMatrices_.begin()->second;
  queueVector_ = VectorFor(shape, EntryTypeOf<T>);
  scratchVector_ = VectorFor(shape, EntryTypeOf<T>);
  idbcValues_ = VectorFor(shape, EntryTypeOf<T>);
  oldIdbcValues_ = VectorFor(shape, EntryTypeOf<T>);
}

template <class T>
IDBC_Handler<T>::~IDBC_Handler() = default;

// ---------------------------------------------------------------------------
// look-ups
// ---------------------------------------------------------------------------

template <class T>
SBM_Matrix& IDBC_Handler<T>::Companion(FEMatrixType matrixType, const char* op) const {
  // A matrix type that was not in usedFEMatrices ends here. This also holds for SYSTEM, which
  // building and the right-hand side operations need.
  const auto it = companionMatrices_.find(matrixType);
  if (it == companionMatrices_.end())
    RaiseError("IDBC_Handler::" << op << ": Received invalid matrix identifier '"
               << int(matrixType) << "'");
  return *it->second;
}

template <class T>
StdMatrix& IDBC_Handler<T>::CompanionBlock(FEMatrixType matrixType, UInt rowBlock, UInt colBlock,
                                           const char* op) const {
  // The indices are checked before GetPointer is called, and a pair within range but without a
  // block is refused as well, so the returned reference is always valid.
  SBM_Matrix& companion = Companion(matrixType, op);
  StdMatrix* block = rowBlock < companion.GetNumRows() && colBlock < companion.GetNumCols()
                         ? companion.GetPointer(rowBlock, colBlock)
                         : nullptr;
  if (block == nullptr)
    RaiseError("IDBC_Handler::" << op << ": There is no companion block for the SBM block pair ("
               << rowBlock << "," << colBlock << ")");
  return *block;
}

template <class T>
UInt IDBC_Handler<T>::Position(UInt sbmBlock, UInt row, const char* op) const {
  // Rows are 1-based with the free ones first. With 10 free and 3 fixed equations, rows 11 to 13
  // become positions 0 to 2, while 10 and 14 are refused. The check has to precede the
  // subtraction, which would go below zero for a free row.
  if (sbmBlock >= numFreeEqns_.GetSize() || row <= numFreeEqns_[sbmBlock] ||
      row > numFreeEqns_[sbmBlock] + numFixedEqns_[sbmBlock])
    RaiseError("IDBC_Handler::" << op << ": Index " << row << " in sbmBlock #" << sbmBlock
               << " is no Dirichlet entry");
  return row - numFreeEqns_[sbmBlock] - 1;
}

// ---------------------------------------------------------------------------
// values
// ---------------------------------------------------------------------------

template <class T>
void IDBC_Handler<T>::SetIDBC(UInt sbmBlock, UInt row, const T& value) {
  const UInt p = Position(sbmBlock, row, "SetIDBC");
  idbcValues_->GetSubVector(sbmBlock).SetEntry(p, value);
  // Removal multiplies with the values held at that time, so after a change it would no longer
  // cancel what was added.
  remIDBCPossible_ = false;
}

template <class T>
void IDBC_Handler<T>::GetIDBC(UInt sbmBlock, UInt row, T& value, bool deltaIDBC) const {
  const UInt p = Position(sbmBlock, row, "GetIDBC");
  idbcValues_->GetSubVector(sbmBlock).GetEntry(p, value);
  // With a current value of 5 and an old one of 3, the increment returned is 2.
  if (deltaIDBC) {
    T old;
    oldIdbcValues_->GetSubVector(sbmBlock).GetEntry(p, old);
    value -= old;
  }
}

template <class T>
void IDBC_Handler<T>::UpdateOldIDBC() {
  // Clearing and then adding amounts to a copy; without Init the earlier reference values would
  // pile up. Increments are zero afterwards until a value changes.
  oldIdbcValues_->Init();
  oldIdbcValues_->Add(*idbcValues_);
}

template <class T>
void IDBC_Handler<T>::ResetIDBC() {
  idbcValues_->Init();
  oldIdbcValues_->Init();
}

template <class T>
void IDBC_Handler<T>::SetIDBCInSol(SBM_Vector& sol, bool deltaIDBC) {
  // Fewer blocks than the handler knows are accepted, but more would index past the equation
  // counts.
  if (sol.GetSize() > numFixedEqns_.GetSize())
    RaiseError("IDBC_Handler::SetIDBCInSol: a solution of " << sol.GetSize()
               << " blocks for a system of " << numFixedEqns_.GetSize() << " blocks");
  for (UInt i = 0; i < sol.GetSize(); ++i) {
    if (numFixedEqns_[i] == 0)
      continue;
    SingleVector& target = sol.GetSubVector(i);
    const SingleVector& values = idbcValues_->GetSubVector(i);
    const SingleVector& old = oldIdbcValues_->GetSubVector(i);
    for (UInt k = 0; k < numFixedEqns_[i]; ++k) {
      T v, o;
      values.GetEntry(k, v);
      if (deltaIDBC) {
        old.GetEntry(k, o);
        v -= o;
      }
      // Entries of the solution are 0-based, so with 10 free equations the first Dirichlet value
      // lands at entry 10, which is row 11 for SetIDBC.
      target.SetEntry(numFreeEqns_[i] + k, v);
    }
  }
}

template <class T>
void IDBC_Handler<T>::PrintIDBC() {
  std::cout << "Old IDBC Values: " << oldIdbcValues_->ToString(ToStringFormat(2), "", -1) << "\n";
  std::cout << "New IDBC Values: " << idbcValues_->ToString(ToStringFormat(2), "", -1) << "\n";
}

template <class T>
void IDBC_Handler<T>::PrintIDBCVector() {
  std::cout << "IDBC-Vector\n" << idbcValues_->ToString(ToStringFormat(2), "", -1) << "\n";
}

// ---------------------------------------------------------------------------
// companions
// ---------------------------------------------------------------------------

template <class T>
void IDBC_Handler<T>::InitMatrix(FEMatrixType matrixType) {
  Companion(matrixType, "InitMatrix").Init();
  // Clearing any companion, not just SYSTEM, invalidates both steps, so BuildSystemMatrix has to
  // run again before AddIDBCToRHS.
  addIDBCPossible_ = false;
  remIDBCPossible_ = false;
}

template <class T>
void IDBC_Handler<T>::AddWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock,
                                           UInt row, UInt col, const T& value) {
  // row and col reach the block unchanged, without Position. With 10 free equations, the Dirichlet
  // row 11 of SetIDBC is col 0 here.
  CompanionBlock(matrixType, rowBlock, colBlock, "AddWeightFixedToFree")
      .AddToMatrixEntry(row, col, value);
}

template <class T>
void IDBC_Handler<T>::SetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock,
                                           UInt row, UInt col, const T& value) {
  CompanionBlock(matrixType, rowBlock, colBlock, "SetWeightFixedToFree")
      .SetMatrixEntry(row, col, value, false);
}

template <class T>
void IDBC_Handler<T>::GetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock,
                                           UInt row, UInt col, T& value) const {
  CompanionBlock(matrixType, rowBlock, colBlock, "GetWeightFixedToFree")
      .GetMatrixEntry(row, col, value);
}

template <class T>
template <class F>
void IDBC_Handler<T>::Build(const std::map<FEMatrixType, F>& factors, ColIndices& colIndices) {
  // The sum is added to what the SYSTEM companion already holds. Call InitMatrix(SYSTEM) before a
  // rebuild, or the earlier contributions stay in.
  SBM_Matrix& system = Companion(SYSTEM, "BuildSystemMatrix");
  SBM_Matrix::IndexMap allRows;
  for (const auto& [type, factor] : factors) {
    const auto it = companionMatrices_.find(type);
    // Types without a companion are passed over without an error, and zero factors save the
    // addition.
    if (it != companionMatrices_.end() && IsNonZero(factor))
      system.Add(factor, *it->second, allRows, colIndices);
  }
  addIDBCPossible_ = true;
}

template <class T>
void IDBC_Handler<T>::BuildSystemMatrix(const std::map<FEMatrixType, Complex>& factors,
                                        ColIndices& colIndices) {
  Build(factors, colIndices);
}

template <class T>
void IDBC_Handler<T>::BuildSystemMatrix(const std::map<FEMatrixType, Double>& factors,
                                        ColIndices& colIndices) {
  Build(factors, colIndices);
}

// ---------------------------------------------------------------------------
// right-hand side
// ---------------------------------------------------------------------------

template <class T>
void IDBC_Handler<T>::AddIDBCToRHS(SBM_Vector& rhs, bool deltaIDBC) {
  if (!addIDBCPossible_)
    RaiseError("IDBCHandler::AddIDBCToRHS: Internal error! Refusing to add Dirichlet BCs, since "
               "addIDBCPossible_ = false! Did you call BuildSystemMatrix()?");
  const SBM_Matrix& system = Companion(SYSTEM, "AddIDBCToRHS");
  // For a coupling weight of 2, a value of 5 and an old value of 3, a right-hand side of 20 first
  // drops to 10 and with deltaIDBC rises to 16, that is 20 - 2 * (5 - 3).
  system.MultSub(*idbcValues_, rhs);
  if (deltaIDBC)
    system.MultAdd(*oldIdbcValues_, rhs);
  remIDBCPossible_ = true;
}

template <class T>
void IDBC_Handler<T>::RemoveIDBCFromRHS(SBM_Vector& rhs, bool deltaIDBC) {
  if (!remIDBCPossible_)
    RaiseError("IDBCHandler::RemoveIDBCFromRHS: Internal error! Refusing to remove Dirichlet "
               "BCs, since remIDBCPossible_ = false! Either FE matrices or Dirichlet values have "
               "changed since last call to AddIDBCToRHS()!");
  const SBM_Matrix& system = Companion(SYSTEM, "RemoveIDBCFromRHS");
  // Mirrors AddIDBCToRHS with the signs swapped. The flag does not record which mode was used, so
  // the caller must pass the same deltaIDBC as when adding.
  system.MultAdd(*idbcValues_, rhs);
  if (deltaIDBC)
    system.MultSub(*oldIdbcValues_, rhs);
}

template <class T>
void IDBC_Handler<T>::AddFixedToFreeRHS(FEMatrixType matrixType, UInt sbmBlock, UInt row,
                                        SBM_Vector& rhs, const T& value) {
  // Both look-ups come before the product, so a wrong type or row is refused while rhs is still
  // unchanged.
  const SBM_Matrix& companion = Companion(matrixType, "AddFixedToFreeRHS");
  const UInt p = Position(sbmBlock, row, "AddFixedToFreeRHS");
  // A scratch vector of its own: values queued meanwhile stay queued.
  scratchVector_->Init();
  scratchVector_->GetSubVector(sbmBlock).SetEntry(p, value);
  companion.MultAdd(*scratchVector_, rhs);
}

template <class T>
void IDBC_Handler<T>::QueueFixedToFreeRHS(UInt sbmBlock, UInt row, const T& value) {
  const UInt p = Position(sbmBlock, row, "QueueFixedToFreeRHS");
  // The queue is cleared on the first value after a flush, not by the flush itself.
  if (!queuePending_) {
    queueVector_->Init();
    queuePending_ = true;
  }
  // Values for the same equation add up: queueing 2 and then 3 has the effect of a single 5.
  queueVector_->GetSubVector(sbmBlock).AddToEntry(p, value);
}

template <class T>
void IDBC_Handler<T>::FlushQueuedFixedToFreeRHS(FEMatrixType matrixType, SBM_Vector& rhs) {
  if (!queuePending_)
    return;
  // One product covers all queued values, where AddFixedToFreeRHS needs one per value. The queue
  // counts as pending until the product is done.
  Companion(matrixType, "FlushQueuedFixedToFreeRHS").MultAdd(*queueVector_, rhs);
  queuePending_ = false;
}

// The template bodies live in this source file, so other sources can link only against these two
// entry types.
template class IDBC_Handler<Double>;
template class IDBC_Handler<Complex>;

} // namespace Tessaron

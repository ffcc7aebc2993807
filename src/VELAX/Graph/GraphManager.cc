/*
 * Collects, per pair of blocks, which free equations couple with each other and with Dirichlet
 * equations, and turns the result into finished graphs with one permutation per block. The order
 * of calls is fixed: SetupInit sizes the pair tables, RegisterBlock stores definitions and creates
 * the diagonal or harmonic band graphs, AddElementCouplings sorts one element's equations into
 * shared scratch lists that AddPairCouplings enters pair by pair, FinaliseAssembly closes the
 * graphs, and GetReordering hands out the permutations. Pair (row, col) sits at row * numBlocks_ +
 * col in both graph tables, where null means that no graph exists.
 */
#include "VELAX/Graph/GraphManager.hh"

#include <algorithm>
#include <cstdint>

#include "Domain/Domain/Domain.hh"
#include "VELAX/Graph/IDBC_Graph.hh"
#include "VELAX/SBMBlockDefinition.hh"

namespace Tessaron {

// Both tables own their graphs; the block definitions are borrowed and left alone.
GraphManager::~GraphManager() {
  for (UInt k = 0; k < graphs_.GetSize(); ++k)
    delete graphs_[k];
  for (UInt k = 0; k < idbcGraphs_.GetSize(); ++k)
    delete idbcGraphs_[k];
}

void GraphManager::SetupInit(UInt numBlocks, bool distinctGraphs, UInt estimatedRowSize,
                             bool multiHarmonic, UInt couplingWidth, UInt numHarmonics,
                             bool fullCoupling) {
  estimatedRowSize_ = estimatedRowSize;
  // A given estimate stays fixed; without one, AddElementCouplings raises the value as larger
  // elements arrive.
  estimateGiven_ = estimatedRowSize != 0;
  if (multiHarmonic) {
    couplingWidth_ = couplingWidth;
    numHarmonics_ = numHarmonics;
    fullCoupling_ = fullCoupling;
  }
  if (distinctGraphs)
    RaiseError("Definition of distinct graphs not supported yet");
  if (multiHarmonic && numHarmonics > numBlocks)
    RaiseError("GraphManager::SetupInit: " << numHarmonics << " harmonics need as many blocks, but "
               << numBlocks << " were declared");
  numBlocks_ = numBlocks;
  const UInt pairs = numBlocks * numBlocks;
  graphs_.Resize(pairs, nullptr);
  idbcGraphs_.Resize(pairs, nullptr);
  reorderings_.Resize(numBlocks);
  for (UInt b = 0; b < numBlocks; ++b)
    reorderings_[b].Clear(true);
  const UInt lists = multiHarmonic ? pairs : numBlocks;
  // In multiharmonic mode the one definition is kept in singleBlockDef_, so blockDefs_ is not
  // sized.
  if (!multiHarmonic)
    blockDefs_.Resize(numBlocks, nullptr);
  for (auto* scratch : {&freeRows_, &idbcRows_, &freeCols_, &idbcCols_})
    scratch->assign(lists, {});
  multiHarmonic_ = multiHarmonic;
}

// Resolves a block to its definition. In multiharmonic mode the block number plays no part, as all
// harmonics share one definition. In standard mode the index is not range-checked here, so callers
// check it first.
const SBMBlockDefinition& GraphManager::Definition(UInt block) const {
  const SBMBlockDefinition* def = multiHarmonic_ ? singleBlockDef_ : blockDefs_[block];
  if (def == nullptr)
    RaiseError("GraphManager: block " << block << " has no definition; register it first");
  return *def;
}

UInt GraphManager::NumFree(UInt block) const { return Definition(block).lastFreeIndex; }

// Free equations are numbered first, from 1 to lastFreeIndex, and the Dirichlet ones follow: 12
// equations with lastFreeIndex 10 leave 2.
UInt GraphManager::NumDirichlet(UInt block) const {
  const SBMBlockDefinition& def = Definition(block);
  return def.numEqns - def.lastFreeIndex;
}

// Largest distance j - i between coupled harmonics: a coupling width of 5 gives 5 with full
// coupling and (5 - 1) / 2 = 2 otherwise.
UInt GraphManager::HarmonicBand() const {
  return fullCoupling_ ? couplingWidth_ : (couplingWidth_ - 1) / 2;
}

// The call that brings the count up to numBlocks_ closes registration, and AddElementCouplings
// refuses to work before that.
void GraphManager::RegisterBlock(UInt block, SBMBlockDefinition* definition) {
  if (registrationClosed_)
    RaiseError("Attempt to use RegisterBlock() after end of registration phase, i.e. after the "
               << "first call to AssembleInit()!");
  ++registeredBlocks_;
  if (registeredBlocks_ > numBlocks_)
    RaiseError("GraphManager::RegisterBlock: You tried to register a " << registeredBlocks_
               << "-th block but SetupInit specified only " << numBlocks_ << " to be expected!");
  if (registeredBlocks_ == numBlocks_)
    registrationClosed_ = true;
  if (block >= numBlocks_ || definition == nullptr || blockDefs_[block] != nullptr)
    RaiseError("GraphManager::RegisterBlock: block " << block << " cannot be registered among "
               << numBlocks_ << " blocks" << (definition == nullptr ? " without a definition" : ""));
  if (definition->lastFreeIndex > definition->numEqns)
    RaiseError("GraphManager::RegisterBlock: block " << block << " has " << definition->lastFreeIndex
               << " free equations of only " << definition->numEqns);
  // Must be stored before CreateIDBCGraph runs, which reads the Dirichlet count back through
  // Definition.
  blockDefs_[block] = definition;
  try {
    const UInt f = definition->lastFreeIndex;
    graphs_[block * numBlocks_ + block] = new BaseGraph(f, f, estimatedRowSize_);
  } catch (const Exception& e) {
    RaiseErrorWithCause(e, "Generation of graph object for block #" << block << " failed!");
  }
  CreateIDBCGraph(block, block);
}

// Creates the graphs of the upper band of harmonic pairs: 3 harmonics with a band of 1 give (0,0),
// (0,1), (1,1), (1,2) and (2,2). Pairs below the diagonal follow in AddPairCouplings when
// counterparts are asked for.
void GraphManager::RegisterBlock(SBMBlockDefinition* definition) {
  if (registrationClosed_)
    RaiseError("Attempt to use RegisterBlock() after end of registration phase, i.e. after the "
               << "first call to AssembleInit()!");
  const UInt before = registeredBlocks_++;
  if (before != 0)
    RaiseError("GraphManager::RegisterBlock: You tried to register a " << registeredBlocks_
               << "-th block but in multiharmonic analysis only 1 block is expected!");
  registrationClosed_ = true;
  if (definition == nullptr || definition->lastFreeIndex > definition->numEqns)
    RaiseError("GraphManager::RegisterBlock: the multiharmonic block definition is not usable");
  singleBlockDef_ = definition;
  const UInt w = HarmonicBand();
  const UInt f = definition->lastFreeIndex;
  // The sum is formed in 64 bits so that a wide band cannot wrap around before it is clipped to
  // the last harmonic.
  for (UInt i = 0; i < numHarmonics_; ++i)
    for (UInt j = i; j <= std::min<std::uint64_t>(std::uint64_t(i) + w, numHarmonics_ - 1); ++j) {
      try {
        if (graphs_[i * numBlocks_ + j] == nullptr)
          graphs_[i * numBlocks_ + j] = new BaseGraph(f, f, estimatedRowSize_);
      } catch (const Exception& e) {
        RaiseErrorWithCause(e, "Generation of graph object for block #" << i << "," << j
                                   << " failed!");
      }
      CreateIDBCGraph(i, j);
    }
}

// Leaves an existing graph untouched, so it can be called again for each element. Both blocks need
// a definition by the time a graph is made.
void GraphManager::CreateGraph(UInt row, UInt col) {
  CheckPair(row, col);
  // This is a reference into the table, so the new graph lands directly in its slot; if the
  // constructor throws, the slot stays null.
  BaseGraph*& graph = graphs_[row * numBlocks_ + col];
  if (graph != nullptr)
    return;
  const UInt rows = NumFree(row), cols = NumFree(col);
  try {
    graph = new BaseGraph(rows, cols, estimatedRowSize_);
  } catch (const Exception& e) {
    RaiseErrorWithCause(e, "GraphManager: Generation of sub-graph for pair (" << row << " , " << col
                               << ") and a " << rows << " x " << cols << " matrix failed ");
  }
}

// Creates nothing when the column block has no Dirichlet equations, which is why code that reads
// idbcGraphs_ tests for null first.
void GraphManager::CreateIDBCGraph(UInt row, UInt col) {
  CheckPair(row, col);
  IDBC_Graph*& graph = idbcGraphs_[row * numBlocks_ + col];
  const UInt dirichlet = NumDirichlet(col);
  if (graph != nullptr || dirichlet == 0)
    return;
  const UInt rows = NumFree(row);
  try {
    graph = new IDBC_Graph(rows, dirichlet, estimatedRowSize_);
  } catch (const Exception& e) {
    RaiseErrorWithCause(e, " GraphManager: Generation of IDBC sub-graph for index pair ("
                               << row << " , " << col << ") and a " << rows << " x " << dirichlet
                               << " matrix failed ");
  }
}

void GraphManager::CheckPair(UInt row, UInt col) const {
  if (row >= numBlocks_ || col >= numBlocks_)
    RaiseError("GraphManager: block pair (" << row << " , " << col << ") lies outside the "
               << numBlocks_ << " blocks");
}

// An index out of range and a missing graph end in the same error, so the result is never null.
// HasGraph asks the same question without raising.
BaseGraph* GraphManager::GetGraph(UInt row, UInt col) const {
  BaseGraph* graph = (row < numBlocks_ && col < numBlocks_) ? graphs_[row * numBlocks_ + col] : nullptr;
  if (graph == nullptr)
    RaiseError("GraphManager: There exists no graph for the block index  pair ( " << row << " , "
               << col << ") which could be returned by the GetGraph() method.");
  return graph;
}

IDBC_Graph* GraphManager::GetIDBCGraph(UInt row, UInt col) const {
  IDBC_Graph* graph =
      (row < numBlocks_ && col < numBlocks_) ? idbcGraphs_[row * numBlocks_ + col] : nullptr;
  if (graph == nullptr)
    RaiseError("GraphManager::GetIDBCGraph: An IDBC graph object for block index pair (" << row
               << " , " << col << ") does not or not yet exist!");
  return graph;
}

// The pair (i, j) selects the graphs, while si and sj select the scratch lists to read. The two
// differ in multiharmonic mode, where all harmonic pairs read list 0.
void GraphManager::AddPairCouplings(UInt i, UInt j, UInt si, UInt sj, bool setCounterPart) {
  // Diagonal graphs exist since registration. Off-diagonal ones are created on first use, so that
  // the GetGraph calls below find them.
  if (i != j) {
    CreateGraph(i, j);
    if (setCounterPart) {
      CreateGraph(j, i);
      CreateIDBCGraph(i, j);
      CreateIDBCGraph(j, i);
    } else {
      CreateIDBCGraph(i, j);
    }
  }
  BaseGraph* graph = GetGraph(i, j);
  // The estimate may have grown since this graph was created.
  if (graph->GetEstimatedRowSize() < estimatedRowSize_)
    graph->SetEstimatedRowSize(estimatedRowSize_);
  graph->AddCouplings(freeRows_[si], freeCols_[sj]);
  if (IDBC_Graph* idbc = idbcGraphs_[i * numBlocks_ + j])
    idbc->AddCouplings(freeRows_[si], idbcCols_[sj]);
  // On a diagonal pair with the same rows and columns the transposed
  // couplings are the ones just entered.
  if (setCounterPart &&
      !(i == j && freeRows_[si] == freeCols_[sj] && idbcRows_[si] == idbcCols_[sj])) {
    // The roles swap for the transposed entries: the element's free columns become rows of pair
    // (j, i), and its Dirichlet rows become the Dirichlet columns there.
    GetGraph(j, i)->AddCouplings(freeCols_[sj], freeRows_[si]);
    if (IDBC_Graph* idbc = idbcGraphs_[j * numBlocks_ + i])
      idbc->AddCouplings(freeCols_[sj], idbcRows_[si]);
  }
}

void GraphManager::AddElementCouplings(const StdVector<UInt>& rowBlocks, const StdVector<int>& rowEqns,
                                       const StdVector<UInt>& colBlocks, const StdVector<int>& colEqns,
                                       bool setCounterPart) {
  if (!registrationClosed_ || graphsFinalised_)
    RaiseError("GraphManager::AddElementCouplings: couplings are taken only after every block "
               << "is registered and before the graphs are finalised");
  if (rowBlocks.GetSize() != rowEqns.GetSize() || colBlocks.GetSize() != colEqns.GetSize())
    RaiseError("GraphManager::AddElementCouplings: " << rowBlocks.GetSize() << " row blocks for "
               << rowEqns.GetSize() << " row equations, " << colBlocks.GetSize()
               << " column blocks for " << colEqns.GetSize() << " column equations");
  if (!estimateGiven_) {
    // Scales the element's column count by 1.5 per dimension to guess the length of an assembled
    // row: 8 columns in 3 dimensions give 8 * 27 = 216, and 216 >> 3 = 27. Without a domain or a
    // grid, 3 dimensions are assumed. The estimate is raised by larger elements but not lowered by
    // smaller ones.
    const UInt d = (domain && !domain->GetGrids().empty()) ? domain->GetDim() : 3;
    std::uint64_t grown = colEqns.GetSize();
    for (UInt k = 0; k < d; ++k)
      grown *= 3;
    grown >>= d;
    if (grown > estimatedRowSize_)
      estimatedRowSize_ = static_cast<UInt>(std::min<std::uint64_t>(grown, 0xFFFFFFFFu));
  }
  // Emptied list by list, so the buffers keep their memory from one element to the next.
  for (auto* scratch : {&freeRows_, &idbcRows_, &freeCols_, &idbcCols_})
    for (auto& list : *scratch)
      list.clear();
  auto sort = [&](const StdVector<UInt>& blocks, const StdVector<int>& eqns,
                  std::vector<std::vector<UInt>>& free, std::vector<std::vector<UInt>>& idbc) {
    for (UInt k = 0; k < blocks.GetSize(); ++k) {
      const UInt b = blocks[k];
      const int e = eqns[k];
      if (e == 0)
        continue;
      // The range test has to come before NumFree, which indexes blockDefs_ unchecked, and the
      // sign test before the cast to UInt, which would turn a negative number into a huge one.
      if (e < 0 || b >= free.size() || (!multiHarmonic_ && b >= numBlocks_))
        RaiseError("GraphManager::AddElementCouplings: equation " << e << " of block " << b
                   << " cannot be entered");
      const UInt f = NumFree(multiHarmonic_ ? 0 : b);
      const UInt eq = static_cast<UInt>(e);
      // Both results are 0-based: with 10 free equations, number 10 becomes free index 9 and
      // number 12 becomes Dirichlet index 1.
      if (eq <= f)
        free[b].push_back(eq - 1);
      else
        idbc[b].push_back(eq - f - 1);
    }
  };
  sort(rowBlocks, rowEqns, freeRows_, idbcRows_);
  sort(colBlocks, colEqns, freeCols_, idbcCols_);
  if (!multiHarmonic_) {
    // Visits (i, j) as well as (j, i), because the element's row and column equations may differ.
    for (UInt i = 0; i < numBlocks_; ++i)
      for (UInt j = 0; j < numBlocks_; ++j)
        AddPairCouplings(i, j, i, j, setCounterPart);
    return;
  }
  // The band must match the one in RegisterBlock, since the diagonal graphs looked up here were
  // created there.
  const UInt w = HarmonicBand();
  for (UInt i = 0; i < numHarmonics_; ++i)
    for (UInt j = i; j <= std::min<std::uint64_t>(std::uint64_t(i) + w, numHarmonics_ - 1); ++j)
      AddPairCouplings(i, j, 0, 0, setCounterPart);
}

void GraphManager::FinaliseAssembly(const StdVector<ReorderingType>& types) {
  if (graphsFinalised_)
    RaiseError("GraphManager::FinaliseAssembly: the graphs are already finalised");
  if (types.GetSize() != numBlocks_)
    RaiseError("GraphManager::FinaliseAssembly: " << types.GetSize() << " reordering types for "
               << numBlocks_ << " blocks");
  // Diagonal graphs go first because they settle the permutations that the off-diagonal graphs are
  // given for their rows and columns.
  for (UInt b = 0; b < numBlocks_; ++b) {
    const SBMBlockDefinition& def = Definition(b);
    BaseGraph* diag = GetGraph(b, b);
    if (def.subBlocksDefined)
      diag->SetSubBlocks(&def.subBlocks);
    // Without reordering the permutation keeps size 0, which IDBC_Graph takes as leaving its rows
    // in place.
    if (types[b] != NO_REORDERING)
      reorderings_[b].Resize(def.lastFreeIndex);
    diag->FinaliseAssembly(types[b], false, &reorderings_[b], nullptr);
    if (IDBC_Graph* idbc = idbcGraphs_[b * numBlocks_ + b])
      idbc->FinaliseAssembly(reorderings_[b]);
  }
  for (UInt r = 0; r < numBlocks_; ++r)
    for (UInt c = 0; c < numBlocks_; ++c) {
      BaseGraph* graph = graphs_[r * numBlocks_ + c];
      if (r == c || graph == nullptr)
        continue;
      // An off-diagonal graph gets no ordering of its own; it is handed the finished permutations
      // of its row block and its column block.
      graph->FinaliseAssembly(NO_REORDERING, true, &reorderings_[r], &reorderings_[c]);
      graph->SetDiagGraphs(GetGraph(r, r), GetGraph(c, c));
      if (IDBC_Graph* idbc = idbcGraphs_[r * numBlocks_ + c])
        idbc->FinaliseAssembly(reorderings_[r]);
    }
  // Set last, so that an error above leaves GetReordering locked.
  graphsFinalised_ = true;
}

void GraphManager::GetReordering(UInt block, Permutation& perm) {
  if (block >= numBlocks_)
    RaiseError("GraphManager::GetReordering: block with number '" << block
               << "' was not registered using RegisterBlock()!");
  if (!graphsFinalised_)
    RaiseError("GraphManager::GetReordering: No reordering vector available since the graphs have "
               << "not been reordered, yet!");
  // The caller gets a copy and the stored permutation is then cleared, so the caller has to keep
  // what it receives.
  perm = reorderings_[block];
  reorderings_[block].Clear(true);
}

} // namespace Tessaron

// The algebraic system's life cycle and registration: construction, Init,
// functions and blocks, couplings, graph finalisation, equation translation
// and destruction.

#include "VELAX/algsys/AlgebraicSys.hh"

#include <algorithm>
#include <cstdlib>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/PatternPool.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/precond/BasePrecond.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

AlgebraicSys::AlgebraicSys(NodePtr param, NodePtr info, bool complexVecs, bool multHarm)
    : paramNode(std::move(param)), infoNode(std::move(info)), isMultHarm(multHarm),
      complexVectors(complexVecs) {
  if (!paramNode || !infoNode)
    RaiseError("AlgebraicSys needs a parameter node and an information node");
  // SYSTEM is in the set from the start, so FinaliseGraphs can take two or more entries as the
  // sign that a finite-element matrix type was registered.
  matrixTypes.insert(SYSTEM);
  solStrategy = GenerateSolStrategy(paramNode->Get("solutionStrategy", ParamNode::INSERT));
  solStrategy->SetMultiHarmonic(isMultHarm);
  // Fixed for the object's lifetime at this point as far as the block layout goes: DefineSBMBlock
  // and FinaliseGraphs use this copy and do not ask the strategy again.
  usePenalty = solStrategy->UseIDBCPenalty();
  infoNode->Get("setup", ParamNode::INSERT)
      ->Get("idbcHandling", ParamNode::INSERT)
      ->SetValue(std::string(usePenalty ? "penalty" : "elimination"));
}

AlgebraicSys::~AlgebraicSys() {
  delete solver;
  solver = nullptr;
  // The multigrid hierarchy borrows the auxiliary copies (mgAuxMatrix,
  // mgAuxSetUp), which the members' destruction releases after it.
  delete precond;
  precond = nullptr;
  delete graphManager;
  graphManager = nullptr;
  delete idbcHandler;
  idbcHandler = nullptr;
  // The graph manager was handed these pointers by FinishRegistration, so the definitions are
  // deleted after it.
  for (SBMBlockDefinition* def : blocks)
    delete def;
  // The views go before the matrices they look at, the matrices before the
  // pool, so that no pooled pattern has users left when the pool goes.
  delete sysMat;
  delete solverRhs;
  delete solverSol;
  for (auto& entry : feMatrices)
    delete entry.second;
  feMatrices.clear();
  delete rhs;
  delete sol;
  delete patternPool;
}

// Sizes the per-function tables. It has to run before RegisterFct, which refuses every function
// while numFcts is still 0.
void AlgebraicSys::Init(UInt n, bool distinct) {
  distinctGraphs = distinct;
  numFcts = n;
  fctNumEqns.Resize(n, 0);
  fctLastFreeEqn.Resize(n, 0);
  fctEqnBlock.Resize(n);
  fctEqnRow.Resize(n);
  hasMGPrecond = false;
  if (paramNode->Has("precondList"))
    hasMGPrecond = paramNode->Get("precondList")->Has("MG");
  // A working copy of the setting: DefineSBMBlock clears it when the inner block turns out empty.
  staticCondensation = solStrategy->UseStaticCondensation();
  infoNode->Get("setup", ParamNode::INSERT)
      ->Get("staticCondensation", ParamNode::INSERT)
      ->SetValue(staticCondensation);
  if (n > 1 && staticCondensation)
    RaiseWarning("Static condensation is currently just implemented for "
                 << "systems with one FeFunction only."
                 << "However for mech-acou problems it works as the coupling boundary contains no "
                 << "inner degrees of freedom.");
  if (isMultHarm && staticCondensation)
    RaiseError("Static condensation cannot be applied in a multiharmonic analysis!");
}

UInt AlgebraicSys::RegisterFct(const std::string& name) {
  if (registrationFinished)
    RaiseError("Can not register new Functions after registration is completed");
  for (const auto& entry : fctNames)
    if (entry.second == name)
      RaiseError("A FeFunction with name '" << name << "' was already registered!");
  // Ids are handed out in order of registration, starting at 0, and serve as index into the
  // per-function tables.
  const int id = int(fctNames.size());
  // The per-function tables have numFcts entries; a function beyond them
  // would be written out of range later on.
  if (UInt(id) >= numFcts)
    RaiseError("AlgebraicSys::RegisterFct: function '" << name << "' would be function " << id
               << ", but Init announced " << numFcts << " functions");
  fctNames[id] = name;
  // Symmetric until shown otherwise: one unsymmetric coupling of the function with itself clears
  // the flag, and no later coupling sets it again.
  fctSymmetric[id] = true;
  return UInt(id);
}

void AlgebraicSys::CheckFct(UInt fct, const char* operation) const {
  if (fct >= numFcts)
    RaiseError("AlgebraicSys::" << operation << ": function id " << fct << " is not below the "
               << numFcts << " functions of the system");
}

// Indexes fctNumEqns without a check, so CheckFct has to come first. Equation 0 passes; the
// callers sort it out beforehand.
void AlgebraicSys::CheckEqn(UInt fct, UInt eqn, const char* operation) const {
  if (eqn > fctNumEqns[fct])
    RaiseError("AlgebraicSys::" << operation << ": equation " << eqn << " of function " << fct
               << " is beyond its " << fctNumEqns[fct] << " equations");
}

// Clears the function's block and row tables, so it belongs before the DefineSBMBlock calls that
// fill them. Equal arguments mean a function without Dirichlet equations.
void AlgebraicSys::SetFctNumEqns(UInt fct, UInt numEqns, UInt lastFreeEqn) {
  if (registrationFinished)
    RaiseError("Can not register new Functions after registration is completed");
  CheckFct(fct, "SetFctNumEqns");
  if (lastFreeEqn > numEqns)
    RaiseError("AlgebraicSys::SetFctNumEqns: the last free equation " << lastFreeEqn
               << " of function " << fct << " is beyond its " << numEqns << " equations");
  fctNumEqns[fct] = numEqns;
  fctLastFreeEqn[fct] = lastFreeEqn;
  fctEqnBlock[fct].Resize(numEqns);
  fctEqnBlock[fct].Init(0);
  fctEqnRow[fct].Resize(numEqns);
  fctEqnRow[fct].Init(0);
}

// Works in two passes: the first checks and collects, the second numbers the rows and writes the
// tables. The result is the new block's number, counted from 0 in the order of the calls.
UInt AlgebraicSys::DefineSBMBlock(const BlockEquations& equations, bool inner) {
  if (registrationFinished)
    RaiseError("Can not define new SBM matrix blocks after registration is completed");
  if (equations.empty() || equations.begin()->second.empty()) {
    RaiseWarning("Implement dropping of empty block ...");
    // Without inner equations there is nothing to condense.
    if (inner && staticCondensation)
      staticCondensation = false;
    return NO_BLOCK;
  }
  // Check every id and equation first, so that a refused block leaves the
  // tables as they were. e and -e name one equation: it takes one row, at
  // its first place in the set.
  std::map<int, StdVector<UInt>> ordered;
  for (const auto& [fct, eqns] : equations) {
    if (fct < 0)
      RaiseError("AlgebraicSys::DefineSBMBlock: function id " << fct << " is negative");
    CheckFct(UInt(fct), "DefineSBMBlock");
    std::set<UInt> seen;
    for (int eqn : eqns) {
      const UInt e = UInt(std::abs(eqn));
      // The set {-3, 0, 3, 5} yields 3 and 5: -3 comes first and takes the row, 0 is no equation
      // and the second 3 is dropped.
      if (e == 0 || !seen.insert(e).second)
        continue;
      CheckEqn(UInt(fct), e, "DefineSBMBlock");
      const UInt owner = fctEqnBlock[fct][e - 1];
      // A table entry of 0 can mean block 0 or no block yet, so the block's own index decides
      // whether the equation is taken. The bound on owner covers the first block, when there is no
      // definition to look into.
      if (owner < numBlocks && blocks[owner]->eqnIndex[fct].count(e))
        RaiseError("AlgebraicSys::DefineSBMBlock: equation " << e << " of function " << fct
                   << " already belongs to block " << owner);
      ordered[fct].Push_back(e);
    }
  }
  const UInt b = numBlocks++;
  blockSymmetric.Push_back(true);
  blockNumFixed.Push_back(0);
  auto* def = new SBMBlockDefinition();
  blocks.Push_back(def);
  // One map per function of the system, also for those without equations here, so that a function
  // id can index the list directly.
  def->eqnIndex.Resize(numFcts);

  // Free rows are numbered first across all functions, then the Dirichlet rows. Example: function
  // 0 has equations 1 to 3 with 2 the last free one, function 1 has 1 and 2 with 1 the last free
  // one. The free equations get rows 1, 2 and 3, so g is 3; equation 3 of function 0 gets row 4
  // and equation 2 of function 1 row 5, so m is 5 and blockNumFixed is 2.
  UInt g = 0;
  std::map<int, std::set<UInt>> dirichlet;
  for (const auto& [fct, eqns] : ordered)
    for (UInt e : eqns) {
      if (e > fctLastFreeEqn[fct])
        dirichlet[fct].insert(e);
      else
        def->eqnIndex[fct][e] = fctEqnRow[fct][e - 1] = ++g;
      // Dirichlet equations are entered as well; their row follows in the loop below, once the
      // number of free rows is known.
      fctEqnBlock[fct][e - 1] = b;
      fctBlocks[fct].insert(b);
    }
  UInt m = g;
  for (const auto& [fct, eqns] : dirichlet)
    for (UInt e : eqns)
      def->eqnIndex[fct][e] = fctEqnRow[fct][e - 1] = ++m;
  blockNumFixed[b] = m - g;
  def->numEqns = m;
  // With penalty the Dirichlet rows stay in the system as free rows (5 in the example above),
  // while blockNumFixed still counts them (2).
  def->lastFreeIndex = usePenalty ? m : g;
  def->subBlocksDefined = false;
  return b;
}

// Serves FinishRegistration and FinaliseGraphs in the multiharmonic case; a missing domain and a
// missing driver end in the same error.
UInt AlgebraicSys::GetDriverNumHarmonicBlocks() const {
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  if (!driver)
    RaiseError("A multiharmonic system needs an analysis driver, but the domain has none");
  return driver->GetNumHarmonicBlocks();
}

void AlgebraicSys::FinishRegistration() {
  if (registrationFinished)
    RaiseError("AlgebraicSys::FinishRegistration: the registration is already finished");
  if (numBlocks == 0)
    RaiseError("AlgebraicSys::FinishRegistration: the system has no SBM block");
  // The manager stays local until every block is registered. If a step throws, it is deleted and
  // graphManager and registrationFinished keep their old values.
  auto* manager = new GraphManager();
  try {
    if (isMultHarm) {
      const UInt h = GetDriverNumHarmonicBlocks();
      manager->SetupInit(h, distinctGraphs, solStrategy->GetEstimatedRowSize(), true,
                         solStrategy->GetHarmonicCouplingWidth(), h,
                         solStrategy->IsHarmonicFullCoupling());
      // Only the first block is registered; the manager is set up for h harmonic blocks that share
      // its layout.
      manager->RegisterBlock(blocks[0]);
      solveOnFirstBlock = false;
    } else {
      manager->SetupInit(numBlocks, distinctGraphs, solStrategy->GetEstimatedRowSize(), false, 0,
                         0, false);
      for (UInt i = 0; i < numBlocks; ++i)
        manager->RegisterBlock(i, blocks[i]);
      // With two blocks and static condensation the second block's unknowns are eliminated, which
      // leaves the first one to solve.
      solveOnFirstBlock =
          numBlocks == 1 || (numBlocks == 2 && solStrategy->UseStaticCondensation());
    }
  } catch (...) {
    delete manager;
    throw;
  }
  graphManager = manager;
  registrationFinished = true;
}

// Records which function pairs a matrix type couples; FinaliseGraphs turns them into block pairs.
// The pairs are kept in sets, so registering one twice changes nothing.
void AlgebraicSys::RegisterFctCoupling(FEMatrixType type, bool symmetric, bool complex, int rowFct,
                                       int colFct) {
  if (type == NO_FE_MATRIX)
    return;
  if (rowFct < 0 || colFct < 0)
    RaiseError("AlgebraicSys::RegisterFctCoupling: function ids " << rowFct << " and " << colFct
               << " must not be negative");
  CheckFct(UInt(rowFct), "RegisterFctCoupling");
  CheckFct(UInt(colFct), "RegisterFctCoupling");
  matrixTypes.insert(type);
  fctCouplings[type].insert({rowFct, colFct});
  if (rowFct == colFct) {
    if (!symmetric)
      fctSymmetric[rowFct] = false;
  } else {
    // One unsymmetric coupling between different functions makes the flag false for good. A
    // symmetric one also enters its mirror image: (0, 1) brings in (1, 0).
    symmetricCouplings = symmetricCouplings && symmetric;
    if (symmetric)
      fctCouplings[type].insert({colFct, rowFct});
  }
  if (complex)
    complexMatrices = true;
}

// R is UInt for the element loops and int for the graph manager. Output k belongs to equation k,
// so both outputs keep the length and order of the input, including entries for equation 0.
template <class R>
void AlgebraicSys::TranslateEqns(UInt fct, const StdVector<int>& eqns, StdVector<UInt>& blockOut,
                                 StdVector<R>& rowOut) {
  CheckFct(fct, "MapEqnsToSBMIndices");
  const UInt n = eqns.GetSize();
  blockOut.Resize(n);
  rowOut.Resize(n);
  for (UInt k = 0; k < n; ++k) {
    UInt b, r;
    MapEqn(fct, eqns[k], b, r);
    blockOut[k] = b;
    rowOut[k] = R(r);
  }
}

void AlgebraicSys::MapEqn(UInt fct, int eqn, UInt& block, UInt& row) {
  const UInt e = UInt(std::abs(eqn));
  // Block 0 is a real block, so callers can recognise a missing equation only by row 0, as real
  // rows start at 1.
  block = 0;
  row = 0;
  if (e == 0)
    return;
  CheckEqn(fct, e, "MapEqnsToSBMIndices");
  const UInt b = fctEqnBlock[fct][e - 1];
  // Happens while no block is defined yet: the table then says 0 and numBlocks is 0 too.
  if (b >= numBlocks)
    return;
  block = b;
  // An equation that no block holds has row 0.
  row = fctEqnRow[fct][e - 1];
}

void AlgebraicSys::MapEqnsToSBMIndices(UInt fct, const StdVector<int>& eqns,
                                       StdVector<UInt>& blockOut, StdVector<UInt>& rowOut) {
  TranslateEqns(fct, eqns, blockOut, rowOut);
}

void AlgebraicSys::MapEqnsToHarmonicRows(UInt fct, const StdVector<int>& eqns,
                                         StdVector<UInt>& blockOut, StdVector<UInt>& rowOut) {
  // One equation layout for every harmonic: the rows of block 0.
  TranslateEqns(fct, eqns, blockOut, rowOut);
  // Overwrites the block numbers just translated; only the rows are kept.
  blockOut.Init(0);
}

// The harmonics run fastest. With equations {3, 0}, equation 3 in row 7 and harmonics {1, 2}, the
// blocks are 1, 2, 0, 0 and the rows 7, 7, 0, 0. An empty harmonics list gives empty outputs.
void AlgebraicSys::MapEqnsToHarmonicBlocks(UInt fct, const StdVector<int>& eqns,
                                           StdVector<UInt>& blockOut, StdVector<UInt>& rowOut,
                                           const StdVector<UInt>& harmonics) {
  CheckFct(fct, "MapEqnsToHarmonicBlocks");
  blockOut.Clear(true);
  rowOut.Clear(true);
  for (UInt k = 0; k < eqns.GetSize(); ++k) {
    UInt b, r;
    MapEqn(fct, eqns[k], b, r);
    const bool none = eqns[k] == 0;
    for (UInt h : harmonics) {
      blockOut.Push_back(none ? 0 : h);
      rowOut.Push_back(r);
    }
  }
}

void AlgebraicSys::GetFctSBMIndices(UInt fct, StdVector<UInt>& blockOut, StdVector<UInt>& rowOut) {
  CheckFct(fct, "GetFctSBMIndices");
  // Equations that no block holds get block 0 and row 0.
  blockOut = fctEqnBlock[fct];
  // Rows copied before FinaliseGraphs may be outdated afterwards, because the reordering rewrites
  // fctEqnRow.
  rowOut = fctEqnRow[fct];
}

// Translates both equation lists and passes them to the graph manager. The matrix type is not
// read, so it makes no difference to the graph which type a coupling comes from.
void AlgebraicSys::AddElementToGraph(UInt rowFct, const StdVector<int>& rowEqns, UInt colFct,
                                     const StdVector<int>& colEqns, FEMatrixType,
                                     bool setCounterPart) {
  if (!graphManager)
    RaiseError("AlgebraicSys::AddElementToGraph: the graphs take couplings only between "
               << "FinishRegistration and CreateLinSys");
  // The calling thread's own buffers, reused from call to call; their contents are overwritten
  // each time.
  StdVector<UInt>& rowBlocks = rowBlockBuf.Mine();
  StdVector<UInt>& colBlocks = colBlockBuf.Mine();
  StdVector<int>& rowIdx = rowGraphBuf.Mine();
  StdVector<int>& colIdx = colGraphBuf.Mine();
  if (isMultHarm) {
    StdVector<UInt>& rows = rowIndexBuf.Mine();
    StdVector<UInt>& cols = colIndexBuf.Mine();
    MapEqnsToHarmonicBlocks(rowFct, rowEqns, rowBlocks, rows, harmonicBlocks);
    MapEqnsToHarmonicBlocks(colFct, colEqns, colBlocks, cols, harmonicBlocks);
    rowIdx.Resize(rows.GetSize());
    colIdx.Resize(cols.GetSize());
    for (UInt k = 0; k < rows.GetSize(); ++k)
      rowIdx[k] = int(rows[k]);
    for (UInt k = 0; k < cols.GetSize(); ++k)
      colIdx[k] = int(cols[k]);
  } else {
    TranslateEqns(rowFct, rowEqns, rowBlocks, rowIdx);
    // A diagonal block (same function, same equations) translates once.
    const bool sameEqns = rowFct == colFct && rowEqns.GetSize() == colEqns.GetSize() &&
                          std::equal(rowEqns.begin(), rowEqns.end(), colEqns.begin());
    if (sameEqns) {
      colBlocks = rowBlocks;
      colIdx = rowIdx;
    } else {
      TranslateEqns(colFct, colEqns, colBlocks, colIdx);
    }
  }
  // For a function coupled with itself the counterpart is always requested, whatever the caller
  // passed.
  graphManager->AddElementCouplings(rowBlocks, rowIdx, colBlocks, colIdx,
                                    rowFct == colFct ? true : setCounterPart);
}

// Ends the graph phase: derives the block couplings, settles block symmetry, runs the storage
// check and lets the graph manager reorder. The new row numbers are then written back into the
// tables, so rows translated earlier must not be used for assembly.
void AlgebraicSys::FinaliseGraphs() {
  if (!graphManager)
    RaiseError("AlgebraicSys::FinaliseGraphs: the graphs exist only between FinishRegistration "
               << "and CreateLinSys");
  for (const auto& [type, pairs] : fctCouplings)
    for (const auto& [rowFct, colFct] : pairs) {
      // Each function pair becomes the product of the functions' blocks: with function 0 in blocks
      // 0 and 1 and function 1 in block 2, the pair (0, 1) gives (0, 2) and (1, 2).
      auto& target = blockCouplings[type];
      for (UInt r : fctBlocks[rowFct])
        for (UInt c : fctBlocks[colFct])
          target.insert({r, c});
    }
  // Fetched before the loop so that the SYSTEM entry exists: the loop then adds to this set only
  // and does not alter the map it walks through.
  auto& system = blockCouplings[SYSTEM];
  if (matrixTypes.size() >= 2)
    for (const auto& [type, pairs] : blockCouplings)
      if (type != SYSTEM)
        system.insert(pairs.begin(), pairs.end());
  // The system matrix also gets every block pair that has a graph, even if no registered coupling
  // names it. In the multiharmonic case these are pairs of harmonic blocks.
  const UInt n = isMultHarm ? GetDriverNumHarmonicBlocks() : numBlocks;
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      if (graphManager->HasGraph(i, j))
        system.insert({i, j});

  // Each thread's slot gets one list per block now, as the number of blocks is final.
  for (auto* storage : {&freeRowPos, &freeRowIdx, &fixedRowPos, &fixedRowIdx, &freeColPos,
                        &freeColIdx, &fixedColPos, &fixedColIdx})
    for (BlockLists& slot : storage->GetSlots())
      slot.Resize(numBlocks);

  // A block counts as symmetric only if every function with equations in it is; one unsymmetric
  // function is enough to clear it.
  for (const auto& [fct, symmetric] : fctSymmetric)
    for (UInt b : fctBlocks[fct])
      blockSymmetric[b] = blockSymmetric[b] && symmetric;

  CheckStorageAndSolver();
  WriteEquationInfo();

  // A multiharmonic system repeats its one block in every harmonic block.
  StdVector<ReorderingType> orderings(n);
  for (UInt i = 0; i < n; ++i) {
    std::string name = "noReordering";
    solStrategy->GetMatrixNode(isMultHarm ? 0 : i)->GetValue("reordering", name);
    orderings[i] = ReorderingTypeEnum.Parse(name);
  }
  graphManager->FinaliseAssembly(orderings);

  for (UInt i = 0; i < numBlocks; ++i) {
    Permutation perm;
    graphManager->GetReordering(i, perm);
    // No reordering leaves the permutation empty: the identity.
    if (perm.GetSize() == 0)
      continue;
    // Under elimination only the free equations move and the Dirichlet rows keep their place
    // behind them; under penalty every row is free and may move. Rows beyond the permutation stay
    // as they are.
    auto& index = blocks[i]->eqnIndex;
    for (UInt f = 0; f < index.GetSize(); ++f)
      for (auto& [e, r] : index[f])
        if ((usePenalty || e <= fctLastFreeEqn[f]) && r >= 1 && r <= perm.GetSize()) {
          // The permutation is read at the old row - 1 and holds new 1-based rows: with {3, 1, 2},
          // row 1 becomes 3, row 2 becomes 1 and row 3 becomes 2.
          r = perm[r - 1];
          // The array is a second copy of the index and has to change with it, or the element
          // loops would write to the old rows.
          fctEqnRow[f][e - 1] = r;
        }
  }
}

void AlgebraicSys::SetEqnCoordinates(const StdVector<Vector<double>>& coords, UInt& dim) {
  geometryDim = dim;
  hasEdgeData = false;
  eqnCoordinates.Resize(coords.GetSize());
  for (UInt i = 0; i < coords.GetSize(); ++i)
    eqnCoordinates[i] = coords[i];
}

// Merges into the edge data already there: entries whose key is not in weights stay. A weight
// without a node list leaves the entry's nodes unchanged, and a node list without a weight is
// ignored.
void AlgebraicSys::SetEdgeData(const std::unordered_map<int, double>& weights,
                               const std::unordered_map<int, StdVector<UInt>>& nodeLists) {
  geometryDim = 1;
  hasEdgeData = true;
  for (const auto& [key, weight] : weights) {
    EdgeEntry& entry = edgeData[key];
    entry.weight = weight;
    const auto nodes = nodeLists.find(key);
    if (nodes != nodeLists.end())
      entry.nodes = nodes->second;
  }
}

const SBMBlockDefinition& AlgebraicSys::GetBlockDefinition(UInt block) const {
  if (block >= numBlocks)
    RaiseError("AlgebraicSys: block " << block << " is not below the " << numBlocks << " blocks");
  return *blocks[block];
}

bool AlgebraicSys::IsBlockSymmetric(UInt block) const {
  // Called for its range check alone.
  GetBlockDefinition(block);
  return blockSymmetric[block];
}

bool AlgebraicSys::IsFctSymmetric(UInt fct) const {
  CheckFct(fct, "IsFctSymmetric");
  // at() throws for an id below numFcts that was never registered, where operator[] would quietly
  // add an entry.
  return fctSymmetric.at(int(fct));
}

const std::set<std::pair<UInt, UInt>>& AlgebraicSys::GetBlockCouplings(FEMatrixType type) {
  // operator[] adds an empty set for a type without couplings, so the returned reference is valid
  // for any type; this is why the method is not const.
  return blockCouplings[type];
}

SBM_Matrix* AlgebraicSys::GetMatrix(FEMatrixType type) const {
  const auto it = feMatrices.find(type);
  return it == feMatrices.end() ? nullptr : it->second;
}

} // namespace Tessaron

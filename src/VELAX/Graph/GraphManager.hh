#ifndef TESSARON_VELAX_GRAPH_GRAPHMANAGER_HH
#define TESSARON_VELAX_GRAPH_GRAPHMANAGER_HH

#include <vector>

#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron {

class IDBC_Graph;
struct SBMBlockDefinition;

//! The sparsity graphs of one algebraic system: for every pair of SBM blocks
//! a coupling graph over their free equations and, where the column block
//! has Dirichlet equations, a Dirichlet coupling graph. Filled from one
//! thread; finalised once, diagonal graphs first.
class GraphManager {
public:
  GraphManager() = default;
  virtual ~GraphManager();
  GraphManager(const GraphManager&) = delete;
  GraphManager& operator=(const GraphManager&) = delete;

  //! estimatedRowSize 0 means none given. The last three settings are used
  //! only in multiharmonic mode.
  void SetupInit(UInt numBlocks, bool distinctGraphs, UInt estimatedRowSize, bool multiHarmonic,
                 UInt couplingWidth, UInt numHarmonics, bool fullCoupling);
  //! Standard mode: once per block, in block order.
  void RegisterBlock(UInt block, SBMBlockDefinition* definition);
  //! Multiharmonic mode: the one block definition.
  void RegisterBlock(SBMBlockDefinition* definition);
  //! Enters the couplings of one element: per row and column its SBM block
  //! and its equation number in that block (0: none). setCounterPart adds
  //! the transposed couplings as well.
  virtual void AddElementCouplings(const StdVector<UInt>& rowBlocks, const StdVector<int>& rowEqns,
                                   const StdVector<UInt>& colBlocks, const StdVector<int>& colEqns,
                                   bool setCounterPart);
  void CreateGraph(UInt row, UInt col);
  void CreateIDBCGraph(UInt row, UInt col);
  BaseGraph* GetGraph(UInt row, UInt col) const;
  //! Whether block pair (row, col) has a coupling graph.
  bool HasGraph(UInt row, UInt col) const {
    return row < numBlocks_ && col < numBlocks_ && graphs_[row * numBlocks_ + col] != nullptr;
  }
  IDBC_Graph* GetIDBCGraph(UInt row, UInt col) const;
  //! Whether block pair (row, col) has a Dirichlet coupling graph.
  bool HasIDBCGraph(UInt row, UInt col) const {
    return row < numBlocks_ && col < numBlocks_ && idbcGraphs_[row * numBlocks_ + col] != nullptr;
  }
  //! One reordering type per block.
  void FinaliseAssembly(const StdVector<ReorderingType>& types);
  //! The permutation of a block; each can be fetched once.
  void GetReordering(UInt block, Permutation& perm);
  UInt GetEstimatedRowSize() const { return estimatedRowSize_; }

private:
  const SBMBlockDefinition& Definition(UInt block) const;
  UInt NumFree(UInt block) const;
  UInt NumDirichlet(UInt block) const;
  //! Band width of the harmonic couplings.
  UInt HarmonicBand() const;
  void CheckPair(UInt row, UInt col) const;
  void AddPairCouplings(UInt i, UInt j, UInt si, UInt sj, bool setCounterPart);

  UInt estimatedRowSize_ = 0;
  bool estimateGiven_ = false;
  StdVector<BaseGraph*> graphs_;
  StdVector<IDBC_Graph*> idbcGraphs_;
  StdVector<Permutation> reorderings_;
  StdVector<SBMBlockDefinition*> blockDefs_;
  SBMBlockDefinition* singleBlockDef_ = nullptr;
  UInt numBlocks_ = 0;
  UInt registeredBlocks_ = 0;
  bool graphsFinalised_ = false;
  UInt couplingWidth_ = 0;
  UInt numHarmonics_ = 0;
  bool fullCoupling_ = false;
  bool registrationClosed_ = false;
  bool multiHarmonic_ = false;
  std::vector<std::vector<UInt>> freeRows_;
  std::vector<std::vector<UInt>> idbcRows_;
  std::vector<std::vector<UInt>> freeCols_;
  std::vector<std::vector<UInt>> idbcCols_;
};

} // namespace Tessaron

#endif

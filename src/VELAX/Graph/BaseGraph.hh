#ifndef TESSARON_VELAX_GRAPH_BASEGRAPH_HH
#define TESSARON_VELAX_GRAPH_BASEGRAPH_HH

#include <memory>
#include <utility>
#include <vector>

#include "Utils/StdVector.hh"
#include "VELAX/Graph/ColumnSet.hh"
#include "General/SolverTypes.hh"

namespace Tessaron {

class ParamNode;
class Timer;

//! Inclusive 0-based range (first, last) of the new indices of one sub-block.
using BlockRange = std::pair<UInt, UInt>;
using BlockRanges = StdVector<BlockRange>;
//! Permutation: entry i is the new 1-based number of old 0-based index i.
using Permutation = StdVector<UInt>;

//! The coupling graph of one pair of SBM blocks: which 0-based rows couple
//! with which 0-based columns. Couplings are collected in one hash set per
//! row; FinaliseAssembly turns them once into compressed rows (distinct,
//! ascending columns), optionally renumbered. The read interface below is
//! inline so that the matrices can take their pattern from a graph without
//! linking the algebraic-system library.
class BaseGraph {
public:
  //! A graph of 0 rows or columns is refused.
  BaseGraph(UInt numRows, UInt numCols, UInt estimatedRowSize);
  //! Inline, like the read interface: the matrices, which see the graph
  //! through this header only, then find its type information in their own
  //! objects.
  virtual ~BaseGraph() {
    delete[] colInd_;
    delete[] rowPtr_;
  }
  BaseGraph(const BaseGraph&) = delete;
  BaseGraph& operator=(const BaseGraph&) = delete;

  //! Records every pair (row, column); duplicates are ignored.
  void AddCouplings(const std::vector<UInt>& rows, const std::vector<UInt>& cols);
  //! The sub-block lists of the block definition (not owned), or null.
  void SetSubBlocks(const StdVector<StdVector<UInt>>* subBlocks) { subBlocks_ = subBlocks; }
  void SetDiagGraphs(BaseGraph* rowDiagGraph, BaseGraph* colDiagGraph);
  void SetEstimatedRowSize(UInt size) { estimatedRowSize_ = size; }
  UInt GetEstimatedRowSize() const { return estimatedRowSize_; }

  //! Turns the row sets into compressed rows. For a diagonal graph
  //! (external false) perm receives the permutation of the type; for a
  //! coupling graph (external true) perm is the row block's permutation and
  //! colPerm (or perm when null) the column block's.
  void FinaliseAssembly(ReorderingType type, bool external, Permutation* perm,
                        const Permutation* colPerm);
  //! Lower and upper band and the mean band of a finalised square graph.
  void GetBandWith(UInt& lower, UInt& upper, UInt& average);

  // --- read interface of a finalised graph ---------------------------------
  UInt GetNumRows() const { return numRows_; }
  UInt GetNumCols() const { return numCols_; }
  UInt GetNnz() const { return nnz_; }
  const UInt* GetRowPointer() const { return rowPtr_; }
  const UInt* GetColPointer() const { return colInd_; }
  ReorderingType GetReorderingType() const { return reorderingType_; }
  bool IsFinalised() const { return finalised_; }
  //! The block ranges of the row block's diagonal graph.
  const BlockRanges& GetRowBlockRanges() const {
    const BaseGraph* g = this;
    while (g->finalised_) {
      if (g->rowDiagGraph_ == nullptr)
        return g->blockRanges_;
      g = g->rowDiagGraph_;
    }
    RaiseError("");
  }
  //! The block ranges of the column block's diagonal graph.
  const BlockRanges& GetColBlockRanges() const {
    const BaseGraph* g = this;
    while (g->colDiagGraph_ != nullptr)
      g = g->colDiagGraph_;
    return g->blockRanges_;
  }
  std::shared_ptr<ParamNode> GetInfoNode() const { return infoNode_; }

protected:
  void ConvertSetsToLists();
  void SortRows();
  void CountEntries();
  void Reorder(ReorderingType type, Permutation& perm);
  void ReorderForBlocks(Permutation& perm);
  void BuildCSR();
  //! Rows moved to new positions: old row i goes to perm[i] - 1.
  void MoveRows(const Permutation& perm);
  void ReleaseRowLists();
  //! Refuses a permutation that does not number 1..n once each: it would
  //! merge or lose rows.
  static void CheckPermutation(const Permutation& perm, UInt n, const char* what);

  std::shared_ptr<Timer> timer_;
  UInt estimatedRowSize_ = 0;
  std::shared_ptr<ParamNode> infoNode_;
  StdVector<std::vector<UInt>> rows_;
  UInt numRows_ = 0;
  UInt nnz_ = 0;
  UInt bandLower_ = 0;
  UInt bandUpper_ = 0;
  UInt bandSumOrAverage_ = 0;
  BaseGraph* rowDiagGraph_ = nullptr;
  BaseGraph* colDiagGraph_ = nullptr;
  ReorderingType reorderingType_ = NO_REORDERING;
  UInt* colInd_ = nullptr;
  UInt* rowPtr_ = nullptr;
  bool finalised_ = false;
  UInt numCols_ = 0;
  UInt numRowsCopy_ = 0;
  const StdVector<StdVector<UInt>>* subBlocks_ = nullptr;
  BlockRanges blockRanges_;
  StdVector<ColumnSet> rowSets_;
  bool setsConverted_ = false;

private:
  void ReorderMetis(Permutation& perm);
  void ReorderSloan(Permutation& perm);
};

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_MULTIGRID_AGGLOMERATE_HH
#define TESSARON_VELAX_MULTIGRID_AGGLOMERATE_HH

#include <unordered_map>

#include "MatVec/CRS_Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! One coarsening step of the edge-element multigrid: groups the nodes of
//! the nodal auxiliary matrix B into agglomerates (each one coarse node)
//! and derives the coarse edges from the couplings of the coarse B. Edges
//! are pairs of node numbers; nodeNumbers gives the number of each row of B.
class Agglomerate {
public:
  //! nodeToCoarse of a row that lies in no coarse node.
  static constexpr UInt NO_COARSE = UInt(-1);

  Agglomerate() = default;

  //! The level's edges and node numbers, and the map number -> row.
  void Fill(const StdVector<StdVector<UInt>>& levelEdges, const StdVector<UInt>& levelNodeNumbers);
  //! The agglomeration of B's rows; returns the number of coarse nodes.
  int Setup(const CRS_Matrix<Double>& B);
  //! The coarse edges from the coarse auxiliary matrix; returns their number.
  UInt CreateCoarseEdges(const CRS_Matrix<Double>& coarseB);
  //! Orients every coarse edge from the smaller to the larger node number,
  //! sorts them by the second number and drops repetitions.
  void SortCoarseEdges();
  UInt GetRealNodeNumOfCIndex(UInt c) const;
  //! Sum of all member counts: the entries of the nodal restriction.
  UInt NumRestrictionEntries() const;

  const StdVector<int>& GetState() const { return state; }
  const StdVector<UInt>& GetNodeToCoarse() const { return nodeToCoarse; }
  const StdVector<StdVector<UInt>>& GetMembers() const { return members; }
  const std::unordered_map<UInt, UInt>& GetNodeIndex() const { return nodeIndex; }
  const StdVector<StdVector<UInt>>& GetCoarseEdgeNodes() const { return coarseEdgeNodes; }
  const StdVector<StdVector<UInt>>& GetCoarseEdgeIndices() const { return coarseEdgeIndices; }
  int GetNumCoarseEdges() const { return numCoarseEdges; }
  int GetNumCoarseNodes() const { return numCoarseNodes; }
  int GetNumFineNodes() const { return numFineNodes; }
  const StdVector<UInt>& GetCoarseNodeNumbers() const { return coarseNodeNumbers; }
  const StdVector<StdVector<UInt>>& GetEdges() const { return edges; }

private:
  StdVector<StdVector<UInt>> edges;
  StdVector<UInt> nodeNumbers;
  std::unordered_map<UInt, UInt> nodeIndex;
  StdVector<StdVector<UInt>> members;
  StdVector<int> state;
  StdVector<UInt> seeds;
  StdVector<UInt> nodeToCoarse;
  StdVector<UInt> coarseNodeNumbers;
  int numFineNodes = 0;
  int numCoarseEdges = 0;
  int numCoarseNodes = 0;
  const int maxNumNodes = 20;
  const int minNumNodes = 5;
  StdVector<StdVector<UInt>> coarseEdgeNodes;
  StdVector<StdVector<UInt>> coarseEdgeIndices;
};

} // namespace Tessaron

#endif

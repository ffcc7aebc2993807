#ifndef TESSARON_VELAX_MULTIGRID_TOPOLOGY_HH
#define TESSARON_VELAX_MULTIGRID_TOPOLOGY_HH

#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! For every node a list of nodes, stored row by row: node i's list is
//! cols[rowStart[i]] ... cols[rowStart[i] + count[i] - 1].
struct StrengthGraph {
  int numRows = 0;
  std::vector<UInt> rowStart; //!< numRows + 1 slot starts
  std::vector<int> count;     //!< used length of every slot
  std::vector<int> cols;

  const int* List(int i) const { return cols.data() + rowStart[i]; }
};

//! One coarsening step of the nodal multigrid: the strength graph of the
//! auxiliary matrix B and a greedy coarse/fine splitting of its nodes.
//! Coarse nodes are numbered 0 ... nc-1 in the order they are chosen.
//! B must hold its rows with the diagonal first and outlive the topology.
class Topology {
public:
  static constexpr int UNDECIDED = -3;
  static constexpr int FORCED_FINE = -2;
  static constexpr int FINE = -1;

  //! Builds S and its transpose and the initial states; returns the start
  //! node of the splitting.
  int Setup(const CRS_Matrix<Double>& B, double alpha, double strongDiagRatio,
            double forceFineRatio);
  //! The coarse/fine splitting; returns the number of coarse nodes.
  int Split(int maxCoarseDepend, int gamma);
  //! The next coarse node near last, -1 when there is none.
  int NextCandidate(int last, int maxCoarseDepend);
  //! 1 for a coarse node, else the number of coarse nodes in its S list.
  int NumCoarseConnections(int i) const;
  //! Per coarse node 1 + its fine dependents; returns their sum, the
  //! number of entries of the scalar interpolation.
  UInt CountInterpolationEntries(StdVector<UInt>& perCoarse) const;

  const std::vector<int>& GetState() const { return state_; }
  int GetNumNodes() const { return numNodes_; }
  int GetNumCoarse() const { return numCoarse_; }
  //! S: the nodes node i strongly depends on.
  const StrengthGraph& GetStrong() const { return strong_; }
  //! S transposed: the nodes that strongly depend on node j.
  const StrengthGraph& GetStrongT() const { return strongT_; }

private:
  bool IsUndecided(int i) const { return state_[i] == UNDECIDED; }

  const UInt* rowStart_ = nullptr; // B's arrays
  const UInt* columns_ = nullptr;
  StrengthGraph strong_;
  StrengthGraph strongT_;
  std::vector<int> state_;
  int startNode_ = -1;
  int numNodes_ = 0;
  int numCoarse_ = 0;
};

} // namespace Tessaron

#endif

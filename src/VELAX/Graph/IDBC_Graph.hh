#ifndef TESSARON_VELAX_GRAPH_IDBC_GRAPH_HH
#define TESSARON_VELAX_GRAPH_IDBC_GRAPH_HH

#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron {

//! Couplings of the free equations of a row block (rows) with the Dirichlet
//! equations of a column block (columns, 0-based in the Dirichlet numbering).
class IDBC_Graph : public BaseGraph {
public:
  using BaseGraph::BaseGraph;
  ~IDBC_Graph() override {}

  //! Rows follow the row block's permutation (empty: rows stay); columns
  //! keep the Dirichlet numbering.
  void FinaliseAssembly(const Permutation& rowPerm);
};

} // namespace Tessaron

#endif

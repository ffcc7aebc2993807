#ifndef TESSARON_TESTS_MATVEC_SPARSEFIXTURES_HH
#define TESSARON_TESTS_MATVEC_SPARSEFIXTURES_HH

// Small sparse matrices and finalised graphs for the sparse-matrix tests.

#include <memory>
#include <utility>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron::Test {

using Entries = std::vector<std::pair<UInt, UInt>>;

//! A finalised rows x cols graph (square when cols is 0) of the given pairs.
inline std::unique_ptr<BaseGraph> FinalisedGraph(UInt rows, const Entries& entries, UInt cols = 0) {
  auto graph = std::make_unique<BaseGraph>(rows, cols ? cols : rows, 4);
  for (const auto& [r, c] : entries)
    graph->AddCouplings({r}, {c});
  Permutation perm;
  graph->FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  return graph;
}

//! A CRS matrix with the pattern of the graph of these entries.
template <class T>
std::unique_ptr<CRS_Matrix<T>> CrsOf(UInt rows, const Entries& entries, UInt cols = 0) {
  auto graph = FinalisedGraph(rows, entries, cols);
  auto m = std::make_unique<CRS_Matrix<T>>(rows, graph->GetNumCols(), graph->GetNnz());
  m->SetSparsityPattern(*graph);
  return m;
}

//! An SCRS matrix with the pattern of the (symmetric) entries given for
//! both triangles.
template <class T>
std::unique_ptr<SCRS_Matrix<T>> ScrsOf(UInt rows, const Entries& entries) {
  auto graph = FinalisedGraph(rows, entries);
  auto m = std::make_unique<SCRS_Matrix<T>>(rows, rows, graph->GetNnz());
  m->SetSparsityPattern(*graph);
  return m;
}

//! Entries (r, c) and (c, r) of every pair, and every diagonal entry.
inline Entries Symmetric(UInt rows, const Entries& upper) {
  Entries all;
  for (UInt i = 0; i < rows; ++i)
    all.push_back({i, i});
  for (const auto& [r, c] : upper) {
    all.push_back({r, c});
    all.push_back({c, r});
  }
  return all;
}

} // namespace Tessaron::Test

#endif

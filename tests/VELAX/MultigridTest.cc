// The algebraic multigrid: settings, coarse/fine splitting, interpolation,
// node agglomeration with coarse edges and edge restriction, smoothers,
// hierarchy and cycle, and the preconditioner with its errors.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <omp.h>
#include <iostream>
#include <map>
#include <sstream>

#include "MultigridFixtures.hh"
#include "SolverFixtures.hh"
#include "VELAX/multigrid/AFWsmoother.hh"
#include "VELAX/multigrid/agglomerate.hh"
#include "VELAX/multigrid/amg.hh"
#include "VELAX/multigrid/galerkin.hh"
#include "VELAX/multigrid/topology.hh"
#include "VELAX/multigrid/transfer.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Edges = StdVector<StdVector<UInt>>;

std::vector<int> StatesOf(const Topology& t) { return t.GetState(); }

// Copies into a std::vector, which GoogleTest can compare with a literal list and print on
// failure.
std::vector<UInt> V(const StdVector<UInt>& v) { return std::vector<UInt>(v.begin(), v.end()); }

//! The dense form of a small CRS matrix.
std::vector<std::vector<double>> Dense(const CRS_Matrix<Double>& m) {
  // Entries are added into zeros, so the order within a row does not matter and duplicates sum up.
  // A stored zero looks like a missing entry here; tests that care about the structure read the
  // arrays instead.
  std::vector<std::vector<double>> d(m.GetNumRows(), std::vector<double>(m.GetNumCols(), 0.0));
  for (UInt i = 0; i < m.GetNumRows(); ++i)
    for (UInt k = m.GetRowPointer()[i]; k < m.GetRowPointer()[i + 1]; ++k)
      d[i][m.GetColPointer()[k]] += m.GetDataPointer()[k];
  return d;
}

//! Runs f with standard output captured; returns what it printed.
template <class F>
std::string StdoutOf(F&& f) {
  std::ostringstream captured;
  std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
  try {
    f();
  } catch (...) {
    // Restoring before the rethrow keeps std::cout from pointing at the destroyed local buffer.
    // The error tests depend on it, as they run throwing set-ups through this helper.
    std::cout.rdbuf(old);
    throw;
  }
  std::cout.rdbuf(old);
  return captured.str();
}

// ---------------------------------------------------------------------------
// settings

TEST(AMGSettings, DefaultsAreReadWithoutInsertingAndKeysOverride) {
  auto xml = Element("MG");
  AMGSettings s;
  // A value unlike the default, so the check for 3 below shows that reading settings also
  // overwrites fields whose key is absent.
  s.numPreSmooth = 99;
  ReadSettings(s, xml);
  EXPECT_EQ(s.maxCoarseDepend, 6);
  EXPECT_EQ(s.minSystemSize, 200);
  EXPECT_EQ(s.numPreSmooth, 3);
  EXPECT_EQ(s.cycleParam, 1);
  EXPECT_EQ(s.gamma, -1);
  EXPECT_EQ(s.alpha, 0.01);
  EXPECT_EQ(s.forceFineRatio, 1e-10);
  EXPECT_EQ(s.gs_jacobi_omega, 2.0 / 3.0);
  EXPECT_EQ(s.directSolverType, 11);
  // Looking up a missing key must not create it: the element is still without children after all
  // defaults were read.
  EXPECT_EQ(xml->GetNumChildren(), 0u);

  // Here gamma is given explicitly with its default value, next to four keys that change
  // something. The five children counted at the end are exactly these.
  xml = Element("MG", {{"cycleParam", "2"}, {"gamma", "-1"}, {"alpha", "0.25"},
                       {"logging", "false"}, {"minSystemSize", "10"}});
  ReadSettings(s, xml);
  EXPECT_EQ(s.cycleParam, 2);
  EXPECT_EQ(s.gamma, -1);
  EXPECT_EQ(s.alpha, 0.25);
  EXPECT_FALSE(s.logging);
  EXPECT_EQ(s.minSystemSize, 10);
  EXPECT_EQ(xml->GetNumChildren(), 5u);

  // Any exception will do: the text is not pinned, just that a negative count, and below a word in
  // place of a number, are refused.
  EXPECT_NE(MessageOf([&] { ReadSettings(s, Element("MG", {{"numPreSmooth", "-2"}})); }),
            "<no exception>");
  EXPECT_NE(MessageOf([&] { ReadSettings(s, Element("MG", {{"alpha", "strong"}})); }),
            "<no exception>");
}

// ---------------------------------------------------------------------------
// coarse/fine splitting

TEST(Topology, ChainAlternatesFromNodeOne) {
  auto B = FromRows(ChainLaplacian(9), 9, LEX_DIAG_FIRST);
  Topology t;
  // The return value is 1 for this symmetric pattern and 0 for the star in
  // ErrorsAndNonSymmetricPattern, whose dependents do not fit into the row of the node they depend
  // on.
  EXPECT_EQ(t.Setup(*B, 0.01, 0.0, 1e-10), 1);
  EXPECT_EQ(t.Split(6, -1), 4);
  // Coarse nodes carry their coarse number, counted in row order, and fine nodes a negative state.
  // Nodes 1, 3, 5 and 7 become 0 to 3.
  EXPECT_EQ(StatesOf(t), (std::vector<int>{-1, 0, -1, 1, -1, 2, -1, 3, -1}));
  StdVector<UInt> perCoarse;
  // Rows of P: four coarse nodes with one entry each, the end nodes 0 and 8 with one each, and 2,
  // 4 and 6 with two each, so 4 + 2 + 6 = 12.
  EXPECT_EQ(t.CountInterpolationEntries(perCoarse), 12u);
  // Counted by coarse node, each serves itself and its two neighbours. The array is as long as the
  // fine grid, and the slots past the fourth stay 0.
  EXPECT_EQ(V(perCoarse), (std::vector<UInt>{3, 3, 3, 3, 0, 0, 0, 0, 0}));
}

TEST(Topology, WeakRowsAndDiagonalMatricesGiveNoCoarseNodes) {
  // A diagonal matrix: every node fine at once.
  auto D = FromRows({{{0, 2.0}}, {{1, 3.0}}, {{2, 4.0}}}, 3, LEX_DIAG_FIRST);
  Topology t;
  t.Setup(*D, 0.01, 0.0, 1e-10);
  // Without off-diagonal entries nothing can be strongly coupled, so Setup already decides these
  // nodes and Split finds no work.
  EXPECT_EQ(StatesOf(t), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(t.Split(6, -1), 0);

  // Row 2 couples only by 1e-12 against a diagonal of 1: forced fine, never coarse.
  auto B = FromRows({{{0, 2.0}, {1, -1.0}},
                     {{1, 2.0}, {0, -1.0}, {2, -1e-12}},
                     {{2, 1.0}, {1, -1e-12}, {3, -1e-12}},
                     {{3, 2.0}, {2, -1e-12}, {4, -1.0}},
                     {{4, 2.0}, {3, -1.0}}},
                    5, LEX_DIAG_FIRST);
  Topology w;
  w.Setup(*B, 0.01, 0.0, 1e-10);
  // The state is fixed in Setup, before Split runs; the check after Split shows that the splitting
  // does not overturn it.
  EXPECT_EQ(StatesOf(w)[2], Topology::FINE);
  w.Split(6, -1);
  EXPECT_LT(StatesOf(w)[2], 0);
  // Nodes 3 and 4 are unreachable from the start through dependents and
  // still decided by the scan.
  for (int s : StatesOf(w))
    EXPECT_NE(s, Topology::UNDECIDED);
}

TEST(Topology, ErrorsAndNonSymmetricPattern) {
  // Row 1 has no entries at all, so not even a diagonal, which Setup reports as a singular matrix.
  auto empty = FromRows({{{0, 1.0}}, {}}, 2, LEX_DIAG_FIRST);
  Topology t;
  EXPECT_EQ(MessageOf([&] { t.Setup(*empty, 0.01, 0.0, 1e-10); }), "topology: auxMat is singular");
  // Row 0 passes, because in ascending order its diagonal at column 0 comes first anyway. Row 1 is
  // the first where LEX and diagonal first differ, hence the row number in the message.
  auto lex = FromRows({{{0, 2.0}, {1, -1.0}}, {{0, -1.0}, {1, 2.0}}}, 2, LEX);
  EXPECT_EQ(MessageOf([&] { t.Setup(*lex, 0.01, 0.0, 1e-10); }),
            "AMG: the auxiliary matrix must store the diagonal first in every row "
            "(LEX_DIAG_FIRST), but row 1 starts with column 0");
  // Node 0 names only node 1 but is named by every row: its five
  // dependents do not fit into the two slots of its row.
  std::vector<Row> rows = {{{0, 4.0}, {1, -1.0}}};
  for (UInt i = 1; i < 6; ++i)
    rows.push_back({{i, 2.0}, {0, -1.0}});
  auto star = FromRows(rows, 6, LEX_DIAG_FIRST);
  Topology s;
  EXPECT_EQ(s.Setup(*star, 0.01, 0.0, 1e-10), 0);
  // Rows 1 to 5 each name node 0, although the row of node 0 names node 1 alone. The count must
  // reflect the dependents and not the length of the row.
  EXPECT_EQ(s.GetStrongT().count[0], 5);
  EXPECT_EQ(s.Split(6, 0), 1);
  // Node 0 has the most dependents and becomes the one coarse node; its five dependents then turn
  // fine.
  EXPECT_EQ(StatesOf(s), (std::vector<int>{0, -1, -1, -1, -1, -1}));
}

// ---------------------------------------------------------------------------
// interpolation

TEST(Transfer, EqualWeightsAndTheirBlockForm) {
  // A chain 0..4 (coarse 1 and 3) and an isolated node 5, fine without any
  // coarse node: its row of P stays empty.
  std::vector<Row> rows = ChainLaplacian(5);
  // The extra row has only its diagonal, so node 5 has no neighbour to interpolate from.
  rows.push_back({{5, 1.0}});
  auto B = FromRows(rows, 6, LEX_DIAG_FIRST);
  Topology t;
  t.Setup(*B, 0.01, 0.0, 1e-10);
  ASSERT_EQ(t.Split(6, -1), 2);
  ASSERT_EQ(StatesOf(t), (std::vector<int>{-1, 0, -1, 1, -1, -1}));
  TransferOperator op;
  ASSERT_TRUE(op.CreateOperators(*B, *B, &t, nullptr, 0, 0));
  const auto P = Dense(*op.GetP());
  // The weight is 1 divided by the number of coarse neighbours. Nodes 0 and 4 see one coarse node
  // and get 1, node 2 sees two and gets 0.5 each, and a coarse node takes its own value with 1.
  EXPECT_EQ(P, (std::vector<std::vector<double>>{{1, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(Dense(*op.GetPAux()), P);

  // Three unknowns per node: each weight on the diagonal of its 3 x 3 block.
  CRS_Matrix<Double> sys3(18, 18, 0), sys3plus(19, 19, 0);
  // The system matrix stores no entries, so the weights can come only from B. Its size supplies
  // the block width: 18 rows over 6 nodes make 3 unknowns a node.
  ASSERT_TRUE(op.CreateOperators(sys3, *B, &t, nullptr, 0, 1));
  const auto P3 = Dense(*op.GetP());
  ASSERT_EQ(P3.size(), 18u);
  ASSERT_EQ(P3[0].size(), 6u);
  // Row 7 is unknown 1 of node 2 and column 4 is unknown 1 of coarse node 1, so the entry is
  // P[2][1] = 0.5. Column 3 belongs to unknown 0 and must hold 0.
  for (UInt i = 0; i < 18; ++i)
    for (UInt j = 0; j < 6; ++j)
      EXPECT_EQ(P3[i][j], i % 3 == j % 3 ? P[i / 3][j / 3] : 0.0) << i << " " << j;
  EXPECT_EQ(op.GetP()->GetNnz(), 3 * op.GetPAux()->GetNnz());
  // 19 rows cannot be divided among 6 nodes.
  EXPECT_EQ(MessageOf([&] { op.CreateOperators(sys3plus, *B, &t, nullptr, 0, 1); }),
            "AMG: Ah and Bh have wrong dimension!");

  // In these cases either the interpolation type or the kind is one that CreateOperators answers
  // with an exception. An unknown kind such as 5 is reported by the return value instead, as the
  // last check shows.
  struct Case {
    int interpolation, kind;
    const char* message;
  } cases[] = {
      {1, 0, "AMG: simple-weighted interpolation not yet implemented"},
      {2, 0, "AMG: smoothed scaling interpolation not yet implemented"},
      {3, 0, "AMG: develop interpolation not yet implemented"},
      {7, 0, "topology: TransferOperator::CreateOperators: non supported constant 7 as interpolation type\n"},
      {0, 2, "transfer: edge-version shouldn't be handled here!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf([&] { op.CreateOperators(*B, *B, &t, nullptr, c.interpolation, c.kind); }),
              c.message);
  EXPECT_FALSE(op.CreateOperators(*B, *B, &t, nullptr, 0, 5));
}

// ---------------------------------------------------------------------------
// agglomeration, coarse edges, edge restriction

StdVector<UInt> Iota(UInt n, UInt first = 0) {
  StdVector<UInt> v(n);
  for (UInt i = 0; i < n; ++i)
    v[i] = first + i;
  return v;
}

TEST(Agglomerate, ChainAgglomeratesAreAllSmallAndDissolve) {
  auto B = FromRows(ChainLaplacian(12), 12, LEX_DIAG_FIRST);
  Agglomerate a;
  // There are no edges and node numbers equal row numbers, since this test is about the grouping
  // alone.
  a.Fill(Edges(), Iota(12));
  // In a chain a node has at most two neighbours, so the groups stay too small to be kept. With
  // all of them dissolved no coarse node is left, the restriction has no entries and every node
  // maps to NO_COARSE.
  EXPECT_EQ(a.Setup(*B), 0);
  EXPECT_EQ(a.NumRestrictionEntries(), 0u);
  for (UInt k = 0; k < 12; ++k)
    EXPECT_EQ(a.GetNodeToCoarse()[k], Agglomerate::NO_COARSE);

  auto lex = FromRows(ChainLaplacian(3), 3, LEX);
  EXPECT_EQ(MessageOf([&] { a.Setup(*lex); }),
            "AMG: Agglomerate needs Auxiliary auxMat to be LEX_DIAG_FIRST");
  Agglomerate b;
  // The numbers given are 0, 1 and 2. An edge end without a row is caught in Fill, before Setup
  // sees a matrix.
  EXPECT_EQ(MessageOf([&] { b.Fill(Edges{StdVector<UInt>{0, 7}}, Iota(3)); }),
            "AMG: edge 0 names node number 7, which belongs to no row of the auxiliary matrix");
}

TEST(Agglomerate, GridAgglomeratesCoverEveryNodeOnce) {
  // A 12 x 12 grid plus an isolated node 144 (a row with only its diagonal).
  std::vector<Row> rows = GridLaplacian(12, 2);
  rows.push_back({{144, 1.0}});
  auto B = FromRows(rows, 145, LEX_DIAG_FIRST);
  Agglomerate a;
  // Numbers start at 100 so that node numbers and row indices differ; mixing them up would show in
  // the check of the coarse node numbers.
  a.Fill(Edges(), Iota(145, 100));
  const int nc = a.Setup(*B);
  ASSERT_GT(nc, 1);
  // Counts how often each row appears in a member list. Both a row in two agglomerates and a row
  // in none are errors for the grid nodes.
  std::vector<int> seen(145, 0);
  for (int c = 0; c < nc; ++c) {
    const auto& m = a.GetMembers()[c];
    EXPECT_EQ(a.GetState()[m[0]], c); // the seed first
    // A coarse node inherits the node number of its seed: a seed in row 30 gives the number 130.
    EXPECT_EQ(a.GetCoarseNodeNumbers()[c], 100 + m[0]);
    for (UInt k : m) {
      ++seen[k];
      EXPECT_EQ(a.GetNodeToCoarse()[k], UInt(c));
    }
  }
  for (UInt k = 0; k < 144; ++k)
    EXPECT_EQ(seen[k], 1) << k;
  // The isolated node has no neighbour to join: it stays out of the coarse space.
  EXPECT_EQ(seen[144], 0);
  EXPECT_EQ(a.GetNodeToCoarse()[144], Agglomerate::NO_COARSE);
  // One restriction entry for each agglomerated node, the isolated one contributing none.
  EXPECT_EQ(a.NumRestrictionEntries(), 144u);
  TransferOperator op;
  ASSERT_TRUE(op.CreateNodalRestriction(*B, a));
  const auto R = Dense(*op.GetRAux());
  // Each node is restricted with weight 1 to its own agglomerate, so a coarse value is a plain sum
  // over the members.
  for (UInt k = 0; k < 144; ++k)
    EXPECT_EQ(R[a.GetNodeToCoarse()[k]][k], 1.0);
}

//! Three 6-node cliques, each joined to the next through one inner node:
//! rows 0-5, 6, 7-12, 13, 14-19. The agglomerates are {0..7}, {8..14} and
//! {15..19} (seeds 0, 8, 15); only consecutive ones are coupled.
std::unique_ptr<CRS_Matrix<Double>> CliqueChain() {
  std::vector<std::vector<UInt>> adj(20);
  // Enters both directions, which keeps the pattern symmetric.
  auto link = [&](UInt a, UInt b) {
    adj[a].push_back(b);
    adj[b].push_back(a);
  };
  // Each clique takes six consecutive rows. Rows 6 and 13 lie between them and are tied in by the
  // four links that follow.
  for (UInt first : {0u, 7u, 14u})
    for (UInt i = first; i < first + 6; ++i)
      for (UInt j = i + 1; j < first + 6; ++j)
        link(i, j);
  link(5, 6);
  link(6, 7);
  link(12, 13);
  link(13, 14);
  std::vector<Row> rows(20);
  for (UInt i = 0; i < 20; ++i) {
    // A row has at most six neighbours with -1 each, so a diagonal of 20 makes the matrix strongly
    // diagonally dominant.
    rows[i].push_back({i, 20.0});
    // The links were appended in the order they were made, while LEX_DIAG_FIRST wants ascending
    // columns after the diagonal.
    std::sort(adj[i].begin(), adj[i].end());
    for (UInt j : adj[i])
      rows[i].push_back({j, -1.0});
  }
  return FromRows(rows, 20, LEX_DIAG_FIRST);
}

//! Node numbers of the clique chain: seeds 10, 20 and 30, the others 100 + row.
StdVector<UInt> CliqueChainNumbers() {
  // Start from 100 + row, then give the three seeds small, recognisable numbers. Coarse nodes take
  // their seed's number, so expected coarse edges can be read off as 10, 20 and 30.
  StdVector<UInt> numbers = Iota(20, 100);
  numbers[0] = 10;
  numbers[8] = 20;
  numbers[15] = 30;
  return numbers;
}

TEST(Agglomerate, CoarseEdgesOfThreeCoarseNodesInARow) {
  auto B = CliqueChain();
  Agglomerate a;
  a.Fill(Edges(), CliqueChainNumbers());
  // The exact count matters: the expected edges below presume the coarse numbering 0, 1, 2 along
  // the chain.
  ASSERT_EQ(a.Setup(*B), 3);
  EXPECT_EQ(V(a.GetMembers()[1]), (std::vector<UInt>{8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(V(a.GetCoarseNodeNumbers()), (std::vector<UInt>{10, 20, 30}));
  TransferOperator op;
  op.CreateNodalRestriction(*B, a);
  // Coarse edges are read from the couplings of the coarse auxiliary matrix, so the nodal
  // restriction and this product have to come first.
  auto coarseB = GalerkinProduct(*B, *op.GetRAux(), 2, LEX_DIAG_FIRST);
  // Couplings (c, d) and (d, c) are both stored; each pair gives one edge.
  ASSERT_EQ(a.CreateCoarseEdges(*coarseB), 2u);
  // The same edge is available in two forms: here by node numbers, which a coarser level needs as
  // its edge list, and below by coarse row indices.
  EXPECT_EQ(V(a.GetCoarseEdgeNodes()[0]), (std::vector<UInt>{10, 20}));
  EXPECT_EQ(V(a.GetCoarseEdgeNodes()[1]), (std::vector<UInt>{20, 30}));
  EXPECT_EQ(V(a.GetCoarseEdgeIndices()[0]), (std::vector<UInt>{0, 1}));
  EXPECT_EQ(V(a.GetCoarseEdgeIndices()[1]), (std::vector<UInt>{1, 2}));
}

TEST(Agglomerate, EdgeRestrictionSignsFollowTheCoarsePair) {
  // Node 7 (row 3, coarse node 0) and node 9 (row 10, coarse node 1); the
  // coarse edge between them is stored as coarse nodes (0, 1).
  auto B = CliqueChain();
  // Rows 3 and 10 are not seeds, so renaming them leaves the coarse node numbers 10, 20 and 30 as
  // they were.
  StdVector<UInt> numbers = CliqueChainNumbers();
  numbers[3] = 7;
  numbers[10] = 9;
  const Edges edges{StdVector<UInt>{7, 9}, StdVector<UInt>{101, 102}, StdVector<UInt>{9, 7},
                    StdVector<UInt>{30, 114}};
  Agglomerate a;
  a.Fill(edges, numbers);
  ASSERT_EQ(a.Setup(*B), 3);
  TransferOperator op;
  // The calls build on each other: nodal restriction, coarse auxiliary matrix, coarse edges, and
  // then the edge restriction, whose rows are those coarse edges.
  op.CreateNodalRestriction(*B, a);
  auto coarseB = GalerkinProduct(*B, *op.GetRAux(), 2, LEX_DIAG_FIRST);
  ASSERT_EQ(a.CreateCoarseEdges(*coarseB), 2u);
  ASSERT_TRUE(op.CreateEdgeRestriction(edges, numbers, a));
  // 7 -> 9 has the coarse pair (1, 0): -1; 9 -> 7 gives +1 and, being the
  // last, sets the orientation; 101 -> 102 lies in one coarse node; 30 ->
  // 114 runs from coarse node 2 to coarse node 1: the pair (1, 2), +1.
  EXPECT_EQ(Dense(*op.GetR()), (std::vector<std::vector<double>>{{-1, 0, 1, 0}, {0, 0, 0, 1}}));
  EXPECT_EQ(V(op.GetCoarseEdges()[0]), (std::vector<UInt>{10, 20}));
  EXPECT_EQ(V(op.GetCoarseEdges()[1]), (std::vector<UInt>{20, 30}));

  // A complex system on the four edges: its coarse operator R A^T R^T from
  // the real and imaginary parts holds the numbers of the real coarse
  // operators of the parts, and the dense product's values.
  const std::vector<Row> pattern = {{{0, 4.0}, {1, 0.3}, {2, -1.1}},
                                    {{1, 5.0}, {3, 0.7}},
                                    {{2, 6.0}, {0, -0.9}},
                                    {{3, 3.0}, {1, 0.2}, {2, 0.4}}};
  auto re = FromRows(pattern, 4, LEX_DIAG_FIRST);
  auto im = FromRows(pattern, 4, LEX_DIAG_FIRST);
  auto A = FromRows<Complex>(pattern, 4, LEX_DIAG_FIRST);
  for (UInt k = 0; k < A->GetNnz(); ++k) {
    // Gives the imaginary part values unrelated to the real part, from -0.73 upwards and none of
    // them zero. Swapping or mixing the two parts would then change the result.
    im->GetDataPointer()[k] = 0.37 * (k + 1) - 1.1;
    A->GetDataPointer()[k] = Complex(re->GetDataPointer()[k], im->GetDataPointer()[k]);
  }
  StdVector<UInt> rp, ci;
  StdVector<Complex> v;
  op.GalerkinComplex(*A, rp, ci, v);
  auto coarseRe = GalerkinProduct(*re, *op.GetR(), 2, LEX);
  auto coarseIm = GalerkinProduct(*im, *op.GetR(), 2, LEX);
  // Checked before the loop, since the positions k of the complex product are used directly in the
  // arrays of the real ones.
  ASSERT_EQ(v.GetSize(), coarseRe->GetNnz());
  const auto dR = Dense(*op.GetR());
  const auto dRe = Dense(*re), dIm = Dense(*im);
  for (UInt i = 0; i + 1 < rp.GetSize(); ++i)
    for (UInt k = rp[i]; k < rp[i + 1]; ++k) {
      const UInt j = ci[k];
      EXPECT_EQ(j, coarseRe->GetColPointer()[k]);
      // Exact equality: the complex product must perform the same sums as the real product on each
      // part, not merely agree up to rounding.
      EXPECT_EQ(v[k].real(), coarseRe->GetDataPointer()[k]) << i << ", " << j;
      EXPECT_EQ(v[k].imag(), coarseIm->GetDataPointer()[k]) << i << ", " << j;
      // Sums R(i,a) A(b,a) R(j,b). The swapped indices on A make this the product with the
      // transposed matrix, which differs here because A is not symmetric.
      Complex dense = 0.0;
      for (UInt a = 0; a < 4; ++a)
        for (UInt b = 0; b < 4; ++b)
          dense += dR[i][a] * Complex(dRe[b][a], dIm[b][a]) * dR[j][b];
      // The dense sum adds its terms in another order, so a small tolerance is needed here, unlike
      // in the two checks above.
      EXPECT_NEAR(std::abs(v[k] - dense), 0.0, 1e-14) << i << ", " << j;
    }
}

// ---------------------------------------------------------------------------
// Galerkin products

//! The arrays of c as a matrix of the given sub-format.
std::unique_ptr<CRS_Matrix<Double>> MatrixOf(const CsrArrays& c) {
  return std::make_unique<CRS_Matrix<Double>>(c.rows, c.cols, UInt(c.colInd.size()),
                                              c.rowPtr.data(), c.colInd.data(), c.values.data());
}

//! The dense product l m q and, as 1, the positions of its structural entries.
std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>> DenseTriple(
    const CRS_Matrix<Double>& L, const CRS_Matrix<Double>& M, const CRS_Matrix<Double>& Q) {
  const auto l = Dense(L), m = Dense(M), q = Dense(Q);
  // Both start as zeros with the rows of L and the columns of Q; s then records positions while c
  // collects values.
  std::vector<std::vector<double>> c(l.size(), std::vector<double>(q[0].size(), 0.0)), s = c;
  for (std::size_t r = 0; r < l.size(); ++r)
    for (std::size_t i = 0; i < m.size(); ++i)
      for (std::size_t k = 0; k < m.size(); ++k)
        for (std::size_t j = 0; j < q[0].size(); ++j) {
          c[r][j] += l[r][i] * m[i][k] * q[k][j];
          // A position counts as soon as one product of nonzero factors reaches it, even if the
          // sum cancels later. The product must store such an entry, since its structure may not
          // depend on the values.
          if (l[r][i] != 0.0 && m[i][k] != 0.0 && q[k][j] != 0.0)
            s[r][j] = 1.0;
        }
  return {c, s};
}

TEST(Galerkin, TripleProductEqualsTheDenseProductAndKeepsCancelledEntries) {
  // Non-symmetric M, rows diagonal first; dyadic values make every sum exact.
  const std::vector<Row> mRows = {{{0, 4.0}, {2, -1.0}},
                                  {{1, 4.0}, {0, -1.0}, {3, 0.5}},
                                  {{2, 4.0}, {1, -2.0}, {3, -1.0}},
                                  {{3, 2.0}, {0, 0.25}, {1, 1.0}, {2, -1.0}}};
  auto M = FromRows(mRows, 4, LEX_DIAG_FIRST);
  // Row 1 of C at column 0: (M row 1 + M row 2) Q column 0 = -1 + 2 - 0.5 * 2
  // = 0, stored all the same.
  auto Q = LexFromRows({{{0, 1.0}}, {{0, 1.0}, {1, 0.5}}, {{1, 1.0}}, {{0, 2.0}, {2, 1.0}}}, 3);
  auto L = LexFromRows({{{0, 1.0}, {1, 0.5}}, {{1, 1.0}, {2, 1.0}}, {{3, 2.0}}}, 4);
  // The outer factors have ascending columns, while M stays diagonal first and goes in as a whole
  // OrderedView, which carries the order of its rows.
  const CsrArrays c = TripleProduct(OrderedView(*L).view, OrderedView(*M), OrderedView(*Q).view);
  const auto [value, structure] = DenseTriple(*L, *M, *Q);
  auto C = MatrixOf(c);
  // Compared without tolerance, which the dyadic values allow.
  EXPECT_EQ(Dense(*C), value);
  std::vector<std::vector<double>> stored(3, std::vector<double>(3, 0.0));
  for (UInt r = 0; r < 3; ++r)
    for (UInt k = c.rowPtr[r]; k < c.rowPtr[r + 1]; ++k) {
      stored[r][c.colInd[k]] = 1.0;
      if (k > c.rowPtr[r]) {
        // Strictly ascending columns rule out unsorted rows and duplicate entries at once.
        EXPECT_LT(c.colInd[k - 1], c.colInd[k]) << "row " << r;
      }
    }
  EXPECT_EQ(stored, structure);
  // Together these two lines make sure that the test really contains a cancelled entry; otherwise
  // the comparison of structures would say little.
  EXPECT_EQ(value[1][0], 0.0);
  EXPECT_EQ(structure[1][0], 1.0);
  // Q has 3 columns but M has 4 rows, so as a left factor it does not fit and the sizes are
  // refused.
  EXPECT_THROW(TripleProduct(OrderedView(*Q).view, OrderedView(*M), OrderedView(*Q).view), Exception);
}

TEST(Galerkin, RowOrderOfTheMiddleMatrixAndThreadCountLeaveTheProductUnchanged) {
  // A chain of 10001 nodes splits into 5001 coarse nodes: more rows than the
  // product keeps on one thread. Values with rounding in every sum.
  std::vector<Row> rows = ChainLaplacian(10001);
  // The factors run from 1 to 1.2 in seven steps and are the same for (i, j) and (j, i). They make
  // the sums inexact, so that a changed order of additions would become visible in the last bits.
  for (UInt i = 0; i < rows.size(); ++i)
    for (auto& [col, v] : rows[i])
      v *= 1.0 + 0.1 * double((i + col) % 7) / 3.0;
  auto diagFirst = FromRows(rows, 10001, LEX_DIAG_FIRST);
  auto lex = LexFromRows(rows, 10001);
  Topology t;
  t.Setup(*diagFirst, 0.01, 0.0, 1e-10);
  // Enough coarse rows that the product is split among threads; on a smaller result the runs with
  // one and four threads would take the same path.
  ASSERT_GT(t.Split(6, -1), 4096);
  TransferOperator op;
  ASSERT_TRUE(op.CreateOperators(*lex, *diagFirst, &t, nullptr, 0, 0));
  // The left factor is the explicit transpose of P, made once and shared by the three products.
  const CsrArrays pt = TransposeCsr(OrderedView(*op.GetP()).view);
  const CsrView p = OrderedView(*op.GetP()).view;
  EXPECT_TRUE(SameEntries(OrderedView(*lex), OrderedView(*diagFirst)));
  // The thread count is a setting of the whole process, so it is saved here and put back after the
  // products for the tests that follow.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const CsrArrays one = TripleProduct(pt.View(), OrderedView(*diagFirst), p);
  omp_set_num_threads(4);
  const CsrArrays four = TripleProduct(pt.View(), OrderedView(*diagFirst), p);
  // Here the middle matrix stores its diagonal in place instead of in front. Reading it in column
  // order is what makes the additions happen in the same sequence.
  const CsrArrays fromLex = TripleProduct(pt.View(), OrderedView(*lex), p);
  omp_set_num_threads(threads);
  // Bitwise equality with the run on one thread, for both the thread count and the storage order.
  for (const CsrArrays* other : {&four, &fromLex}) {
    EXPECT_EQ(other->rowPtr, one.rowPtr);
    EXPECT_EQ(other->colInd, one.colInd);
    EXPECT_EQ(other->values, one.values);
  }
  // An independent reference: P^T (A P) with a map per row.
  const CsrView a = OrderedView(*lex).view;
  // A std::map iterates its keys in ascending order, so the reference rows can be walked in step
  // with the sorted rows of the product.
  std::vector<std::map<UInt, double>> ap(a.rows), ref(pt.rows);
  for (UInt i = 0; i < a.rows; ++i)
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k)
      for (UInt l = p.rowPtr[a.colInd[k]]; l < p.rowPtr[a.colInd[k] + 1]; ++l)
        ap[i][p.colInd[l]] += a.values[k] * p.values[l];
  for (UInt r = 0; r < pt.rows; ++r)
    for (UInt k = pt.rowPtr[r]; k < pt.rowPtr[r + 1]; ++k)
      for (auto [c, value] : ap[pt.colInd[k]])
        ref[r][c] += pt.values[k] * value;
  for (UInt r = 0; r < pt.rows; ++r) {
    // Equal lengths first: the walk below then stays within the row, and no extra entry goes
    // unnoticed.
    ASSERT_EQ(one.rowPtr[r + 1] - one.rowPtr[r], ref[r].size()) << r;
    UInt k = one.rowPtr[r];
    for (auto [c, value] : ref[r]) {
      ASSERT_EQ(one.colInd[k], c) << r;
      // The bound is relative to the value, as the reference adds in another order. The tiny
      // constant leaves it a little above zero where the value itself is 0.
      ASSERT_NEAR(one.values[k], value, 1e-14 * std::fabs(value) + 1e-300) << r;
      ++k;
    }
  }
}

TEST(Galerkin, SameEntriesComparesRowsInColumnOrder) {
  const std::vector<Row> rows = GridLaplacian(4, 2);
  auto diagFirst = FromRows(rows, 16, LEX_DIAG_FIRST);
  auto lex = LexFromRows(rows, 16);
  std::vector<Row> changed = rows;
  // 1e-13 is far above the spacing of doubles near 1, so the two matrices differ, and a comparison
  // with a usual tolerance would miss it.
  changed[5][2].second += 1e-13;
  std::vector<Row> moved = rows;
  // Row 6 holds columns 6, 2, 5, 7, 10 and becomes 6, 5, 2, 7, 10. Both moved values are -1, so
  // what changes is the sequence in which the columns are met, and the comparison goes entry by
  // entry.
  std::swap(moved[6][1].first, moved[6][2].first); // same values, other columns
  auto changedLex = LexFromRows(changed, 16);
  auto movedRows = FromRows(moved, 16, LEX_DIAG_FIRST);
  auto unsorted = FromRows(rows, 16, UNSORTED); // read in storage order
  EXPECT_TRUE(SameEntries(OrderedView(*lex), OrderedView(*diagFirst)));
  EXPECT_TRUE(SameEntries(OrderedView(*diagFirst), OrderedView(*lex)));
  EXPECT_FALSE(SameEntries(OrderedView(*changedLex), OrderedView(*diagFirst)));
  EXPECT_FALSE(SameEntries(OrderedView(*lex), OrderedView(*movedRows)));
  // The unsorted matrix has the same entries, but with the diagonal in front of smaller columns,
  // and its label gives no rule for putting it back in place.
  EXPECT_FALSE(SameEntries(OrderedView(*lex), OrderedView(*unsorted)));
  auto smaller = LexFromRows(GridLaplacian(3, 2), 9);
  // Differing sizes give false as well and are not an error.
  EXPECT_FALSE(SameEntries(OrderedView(*lex), OrderedView(*smaller)));
}

TEST(Galerkin, DiagonalFirstCopyEqualsTheConvertedMatrix) {
  // The diagonal first, in the middle, last and missing; an empty row.
  const std::vector<Row> rows = {{{0, 4.0}, {2, -1.0}},
                                 {{0, -1.0}, {1, 3.0}, {3, 0.5}},
                                 {{0, 0.25}, {1, -2.0}, {2, 5.0}},
                                 {{1, 1.0}, {2, -1.0}},
                                 {}};
  auto lex = LexFromRows(rows, 5);
  auto copy = DiagonalFirstCopy(*lex);
  // A copy is converted, so lex itself stays in ascending order for the calls below.
  CRS_Matrix<Double> converted(*lex);
  converted.ConvertToSubFormat(LEX_DIAG_FIRST);
  EXPECT_EQ(copy->GetSubFormat(), LEX_DIAG_FIRST);
  ASSERT_EQ(copy->GetNnz(), converted.GetNnz());
  auto same = [](const auto* a, const auto* b, UInt n) { return std::equal(a, a + n, b); };
  // Five rows have six row pointers.
  EXPECT_TRUE(same(copy->GetRowPointer(), converted.GetRowPointer(), 6));
  EXPECT_TRUE(same(copy->GetColPointer(), converted.GetColPointer(), copy->GetNnz()));
  EXPECT_TRUE(same(copy->GetDataPointer(), converted.GetDataPointer(), copy->GetNnz()));
  // Covers all five rows, also the two without a diagonal, so the copy must mark a missing
  // diagonal just as the conversion does.
  EXPECT_TRUE(same(copy->GetDiagPointer(), converted.GetDiagPointer(), 5));
  // Row 0 has two entries, so row 1 starts at position 2; row 2 follows after three more at
  // position 5.
  EXPECT_EQ(copy->GetColPointer()[2], 1u); // row 1 starts with its diagonal
  EXPECT_EQ(copy->GetColPointer()[5], 2u);
  // Into given storage: larger than needed and filled with other values, or
  // too small (then the copy takes arrays of its own); the same matrix.
  for (std::size_t size : {std::size_t(40), std::size_t(3)}) {
    CsrArrays storage;
    // The filler values do not occur in the matrix, so a place the copy forgot to write would be
    // seen. The matrix has 10 entries: 40 places are more than enough, 3 too few.
    storage.colInd = HeapArray<UInt>(size, 77u);
    storage.values = HeapArray<Double>(size, -9.0);
    // The storage is handed over by move, so the caller must not count on its arrays afterwards.
    auto into = DiagonalFirstCopy(*lex, std::move(storage));
    ASSERT_EQ(into->GetNnz(), converted.GetNnz()) << size;
    EXPECT_TRUE(same(into->GetColPointer(), converted.GetColPointer(), into->GetNnz())) << size;
    EXPECT_TRUE(same(into->GetDataPointer(), converted.GetDataPointer(), into->GetNnz())) << size;
  }
  // The converted matrix is diagonal first already, and the copy insists on ascending columns as
  // its input.
  EXPECT_EQ(MessageOf([&] { DiagonalFirstCopy(converted); }),
            "AMG: a diagonal-first copy needs a matrix with ascending columns (LEX)");
}

// ---------------------------------------------------------------------------
// smoothers

TEST(Smoothers, JacobiGaussSeidelAndForcedSetup) {
  auto twoI = FromRows({{{0, 2.0}}, {{1, 2.0}}, {{2, 2.0}}}, 3, LEX_DIAG_FIRST);
  Jacobi<Double> jac;
  jac.omega = 2.0 / 3.0;
  Vector<Double> rhs(3, 1.0), x(3, 0.0);
  // From zero the residual is the right-hand side, so x = (2/3) * 1 / 2 = 1/3.
  jac.Smooth(*twoI, rhs, x, 0, false);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(x[i], 1.0 / 3.0);
  // forceSetup takes the inverses of the matrix given now.
  auto fourI = FromRows({{{0, 4.0}}, {{1, 4.0}}, {{2, 4.0}}}, 3, LEX);
  // Back to zero, so that the result depends on the inverses alone. With the new diagonal of 4 it
  // is (2/3) / 4 = 1/6; inverses kept from the first matrix would give 1/3 again.
  x.Init(0.0);
  jac.Smooth(*fourI, rhs, x, 0, true);
  EXPECT_DOUBLE_EQ(x[0], 1.0 / 6.0);

  // Lower triangular, stored in LEX: one sweep with omega 1 solves it.
  auto L = FromRows({{{0, 2.0}}, {{0, 1.0}, {1, 4.0}}, {{0, -1.0}, {1, 2.0}, {2, 5.0}}}, 3, LEX);
  GaussSeidel<Double> gs;
  Vector<Double> b(3), y(3, 0.0);
  b[0] = 2.0, b[1] = 9.0, b[2] = 18.0; // x = (1, 2, 3)
  // Forward in row order each unknown uses those already updated: 2 / 2 = 1, then (9 - 1) / 4 = 2,
  // then (18 + 1 - 2 * 2) / 5 = 3.
  gs.Smooth(*L, b, y, 0, false);
  EXPECT_DOUBLE_EQ(y[0], 1.0);
  EXPECT_DOUBLE_EQ(y[1], 2.0);
  EXPECT_DOUBLE_EQ(y[2], 3.0);

  auto zeroDiag = FromRows({{{0, 0.0}}, {{1, 1.0}}}, 2, LEX);
  // A zero on the diagonal has no inverse, and both smoothers report that from Setup by returning
  // false.
  EXPECT_FALSE(jac.Setup(*zeroDiag));
  EXPECT_FALSE(gs.Setup(*zeroDiag));
}

TEST(Smoothers, JacobiSweepsEqualSingleSweepsAlsoFromZero) {
  auto A = FromRows(GridLaplacian(9, 2), 81, LEX_DIAG_FIRST);
  Vector<Double> rhs(81), start(81);
  // Smooth but irregular data, so that no component stays zero or equals its neighbour and a
  // mixed-up row shows.
  for (UInt i = 0; i < 81; ++i) {
    rhs[i] = std::sin(0.3 * i) + 0.1;
    start[i] = std::cos(0.7 * i);
  }
  // Includes no sweep at all as well as odd and even counts, which matters for sweeps that
  // alternate between two vectors.
  for (int count = 0; count <= 4; ++count)
    for (bool fromZero : {true, false}) {
      Jacobi<Double> single, sweeps;
      Vector<Double> x(81), y(81);
      if (!fromZero) {
        x = start;
        y = start;
      }
      for (int s = 0; s < count; ++s)
        single.Smooth(*A, rhs, x, 0, false);
      // The sweeps in one call may skip work on a zero start or reuse vectors, yet must give the
      // same bits as the separate calls above.
      sweeps.SmoothSweeps(*A, rhs, y, 0, count, fromZero);
      for (UInt i = 0; i < 81; ++i)
        ASSERT_EQ(y[i], x[i]) << count << " sweeps, " << (fromZero ? "from zero" : "from start")
                              << ", row " << i;
    }
}

//! A diagonally dominant matrix of n rows whose rows also couple to a few
//! rows far away, in both directions and not symmetrically.
std::vector<Row> FarCoupledRows(UInt n) {
  std::vector<Row> rows(n);
  for (UInt i = 0; i < n; ++i) {
    rows[i].push_back({i, 8.0 + std::sin(double(i))});
    // For n = 3001, row 0 couples to rows 13, 1500 and 3000. These couplings have size at most 0.8
    // each against a diagonal of at least 7, which keeps the matrix dominant.
    for (UInt j : {(i * 7919u + 13u) % n, (i + n / 2) % n, i > 0 ? i - 1 : n - 1})
      if (j != i)
        rows[i].push_back({j, -0.5 - 0.3 * std::cos(double(i + j))});
  }
  return rows;
}

//! Rows that couple only to rows some blocks before them: a sweep may not
//! overwrite a block that later rows of an earlier sweep still read.
std::vector<Row> BackwardCoupledRows(UInt n) {
  std::vector<Row> rows(n);
  for (UInt i = 0; i < n; ++i) {
    rows[i].push_back({i, 4.0});
    // Row 300 couples to rows 293 and 0, while rows 0 to 6 have just the diagonal. The couplings
    // sum to at most 3 against the diagonal of 4.
    for (UInt back : {7u, 300u, 700u})
      if (i >= back)
        rows[i].push_back({i - back, -0.9 - 0.1 * std::sin(double(i))});
  }
  return rows;
}

//! An n x nc interpolation with 0 to 3 entries a row, columns scattered.
std::unique_ptr<CRS_Matrix<Double>> ScatteredInterpolation(UInt n, UInt nc) {
  // Row i gets i % 4 entries, so every fourth row is empty and the passes have to cope with nodes
  // that receive no correction.
  std::vector<Row> rows(n);
  for (UInt i = 0; i < n; ++i)
    for (UInt e = 0; e < i % 4; ++e)
      rows[i].push_back({(i * 37u + e * 101u) % nc, 0.25 + 0.1 * e});
  return LexFromRows(rows, nc);
}

//! The same pattern with one value a row, 1 / (entries of the row), as
//! the equal-weight interpolation has.
std::unique_ptr<CRS_Matrix<Double>> EqualWeightInterpolation(UInt n, UInt nc) {
  // Row 7 gets three entries of 1/3. For rows with i % 4 = 0 the inner loop does not run, so the
  // division by zero is not reached.
  std::vector<Row> rows(n);
  for (UInt i = 0; i < n; ++i)
    for (UInt e = 0; e < i % 4; ++e)
      rows[i].push_back({(i * 37u + e * 101u) % nc, 1.0 / double(i % 4)});
  return LexFromRows(rows, nc);
}

//! The rows with every value rounded to eighths: few distinct values.
std::vector<Row> FewValues(std::vector<Row> rows) {
  // An entry of -0.63 becomes -0.625. The pattern is unchanged, which lets the tests run the same
  // couplings once with many and once with few values.
  for (Row& row : rows)
    for (auto& entry : row)
      entry.second = std::round(entry.second * 8.0) / 8.0;
  return rows;
}

//! compact tells whether the matrix admits the compact form of the passes.
template <class T>
void ExpectFusedPassesEqualStepByStep(const std::vector<Row>& rows, const char* name,
                                      bool compact) {
  // One more than a third of n, so there is a coarse column even for the smallest n.
  const UInt n = UInt(rows.size()), nc = n / 3 + 1;
  auto A = FromRows<T>(rows, n, LEX_DIAG_FIRST);
  // Complex entries get imaginary parts everywhere.
  auto value = [](double re, double im) {
    // The constructor with two arguments exists for the complex type alone, so the choice has to
    // be made at compile time. The real branch multiplies im by zero, which leaves re as it is.
    if constexpr (std::is_same_v<T, Complex>)
      return T(re, im);
    else
      return T(re + 0.0 * im);
  };
  // A real matrix is multiplied by 1 and stays the same; a complex one gets an imaginary part of a
  // quarter of the real part in each entry.
  for (UInt k = 0; k < A->GetNnz(); ++k)
    A->GetDataPointer()[k] *= value(1.0, 0.25);
  // Confirms which storage the case exercises. Otherwise a change in the limits could quietly move
  // a case to the other path and leave this one untested.
  ASSERT_EQ(CompactRows<T>().Build(RowsOf<T>(*A)), compact) << name;
  for (bool equalWeights : {false, true}) {
    // With one value a row the passes may read the row weights instead of P's values.
    auto P = equalWeights ? EqualWeightInterpolation(n, nc) : ScatteredInterpolation(n, nc);
    // An empty result means that P has a row with differing values. The pointer made from it is
    // then null, and the passes read the values of P.
    const std::vector<Double> weights = UniformRowWeights(*P);
    ASSERT_EQ(weights.empty(), !equalWeights) << name;
    const Double* w = weights.empty() ? nullptr : weights.data();
    Vector<T> rhs(n), start(n), coarse(nc);
    for (UInt i = 0; i < n; ++i) {
      rhs[i] = value(std::sin(0.3 * i) + 0.1, std::cos(0.1 * i));
      start[i] = value(std::cos(0.7 * i), 0.5 * std::sin(0.9 * i));
    }
    for (UInt c = 0; c < nc; ++c)
      coarse[c] = value(std::cos(0.2 * c), std::sin(0.4 * c));
    for (int count = 0; count <= 4; ++count)
      for (bool fromZero : {true, false}) {
        const std::string what = std::string(name) + ", " + std::to_string(count) + " sweeps" +
                                 (fromZero ? " from zero" : " from a start") +
                                 (equalWeights ? ", row weights" : "");
        Jacobi<T> steps, fused;
        // cy starts at 5 in every place, so the restriction has to overwrite its target and may
        // not add to it.
        Vector<T> x(n), y(n), res(n), cx(nc), cy(nc, T(5.0));
        if (!fromZero) {
          x = start;
          y = start;
        }
        // The reference takes the three steps separately: sweeps, residual, restriction with the
        // transpose of P. The fused pass must match both the iterate and the coarse right-hand
        // side bit for bit.
        steps.SmoothSweeps(*A, rhs, x, 0, count, fromZero);
        A->CompRes(res, x, rhs);
        P->MultT(res, cx);
        // One sweep from a start would read and write sol at once: refused, nothing done.
        const bool expectFused = fromZero || count != 1;
        // Besides the result this checks the return value, by which the caller learns whether the
        // separate steps are still to be done.
        ASSERT_EQ(fused.SmoothRestrict(*A, rhs, y, count, fromZero, *P, cy, w), expectFused)
            << what;
        if (!expectFused)
          continue;
        for (UInt i = 0; i < n; ++i)
          ASSERT_EQ(y[i], x[i]) << what << ", row " << i;
        for (UInt c = 0; c < nc; ++c)
          ASSERT_EQ(cy[c], cx[c]) << what << ", coarse row " << c;

        // The way back up: add the interpolated correction, then sweep. It continues from the x
        // and y just found equal, so a difference here comes from the second pass alone.
        P->MultAdd(coarse, x);
        steps.SmoothSweeps(*A, rhs, x, 1, count, false);
        // The iterate is no longer zero here, so a single sweep is refused whatever the start was.
        // The reference x has moved on by then, but both vectors are made anew for the next case.
        ASSERT_EQ(fused.ProlongSmooth(*A, rhs, y, count, *P, coarse, w), count != 1) << what;
        if (count == 1)
          continue;
        for (UInt i = 0; i < n; ++i)
          ASSERT_EQ(y[i], x[i]) << what << ", after the correction, row " << i;
      }
  }
}

TEST(Smoothers, UniformRowWeightsNeedTheSameBitsInEveryRow) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<Double> expected; // empty: not uniform
  };
  // An empty row counts as uniform and gets weight 0. In the last case 0 and -0 compare equal as
  // numbers but differ in their bits, and the whole result is then empty.
  const std::vector<Case> cases = {
      {"one value a row, an empty row", {{{0, 0.5}, {2, 0.5}}, {}, {{1, 1.0}}}, {0.5, 0.0, 1.0}},
      {"a row of two values", {{{0, 0.5}}, {{0, 0.25}, {1, 0.75}}}, {}},
      {"zero and minus zero", {{{0, 0.0}, {1, -0.0}}}, {}},
  };
  for (const Case& c : cases) {
    auto P = LexFromRows(c.rows, 3);
    EXPECT_EQ(UniformRowWeights(*P), c.expected) << c.what;
  }
}

TEST(Smoothers, FusedJacobiPassesEqualTheStepsOneByOne) {
  // Many blocks of rows: a banded pattern, a far-coupled and a
  // backward-coupled non-symmetric one.
  // Many distinct values take the plain arrays, few the compact form.
  ExpectFusedPassesEqualStepByStep<Double>(GridLaplacian(60, 2), "5-point 60^2", true);
  // The same far couplings appear twice, as they are and rounded, so that both storage forms meet
  // the same access pattern. The last argument is the expected answer of the compact form.
  ExpectFusedPassesEqualStepByStep<Double>(FarCoupledRows(3001), "far-coupled", false);
  ExpectFusedPassesEqualStepByStep<Double>(FewValues(FarCoupledRows(3001)),
                                           "far-coupled, few values", true);
  ExpectFusedPassesEqualStepByStep<Double>(BackwardCoupledRows(4000), "backward-coupled", false);
  ExpectFusedPassesEqualStepByStep<Double>(FewValues(BackwardCoupledRows(4000)),
                                           "backward-coupled, few values", true);
  // The common factor 1 + 0.25i maps equal values to equal values, so rounding the real entries
  // first is enough to keep the complex values few.
  ExpectFusedPassesEqualStepByStep<Complex>(FarCoupledRows(1500), "complex far-coupled", false);
  ExpectFusedPassesEqualStepByStep<Complex>(FewValues(FarCoupledRows(1500)),
                                            "complex far-coupled, few values", true);
}

//! n rows with a diagonal of 4 and, in rows from..to, a coupling reach
//! columns back and forth (where they exist), with values from values.
std::vector<Row> ReachRows(UInt n, UInt reach, UInt from, UInt to,
                           const std::function<double(UInt)>& values) {
  std::vector<Row> rows(n);
  for (UInt i = 0; i < n; ++i) {
    // A backward coupling exists from row reach on and a forward one up to row n - reach - 1,
    // which also keeps the unsigned subtraction from wrapping around.
    if (i >= from && i < to && i >= reach)
      rows[i].push_back({i - reach, values(i)});
    rows[i].push_back({i, 4.0});
    if (i >= from && i < to && i + reach < n)
      rows[i].push_back({i + reach, values(i + 1)});
  }
  return rows;
}

TEST(Smoothers, CompactFormNeedsNearColumnsAndFewValues) {
  const auto fewValues = [](UInt i) { return -0.5 - 0.25 * double(i % 3); };
  // 255 distinct values beside the diagonal's 4, then 256.
  const auto valuesUpTo = [](UInt count) {
    // Gives count different values: -1, -1 - 1/1024 and so on. All are exact in binary and none
    // equals the diagonal's 4, so the table needs count + 1 places.
    return [count](UInt i) { return -1.0 - double(i % count) / 1024.0; };
  };
  // Pairs on either side of both limits. In the second case the one coupling is row 39000 to
  // column 6232, in the third row 100 to column 32868: a single entry 32768 away, in either
  // direction, is enough for a refusal.
  struct Case {
    const char* what;
    std::vector<Row> rows;
    bool admitted;
  } cases[] = {
      {"columns 32767 away", ReachRows(40000, 32767, 0, 40000, fewValues), true},
      {"one column 32768 before its row", ReachRows(40000, 32768, 39000, 39001, fewValues), false},
      {"one column 32768 after its row", ReachRows(40000, 32768, 100, 101, fewValues), false},
      {"256 distinct values", ReachRows(3000, 5, 0, 3000, valuesUpTo(255)), true},
      {"257 distinct values", ReachRows(3000, 5, 0, 3000, valuesUpTo(256)), false},
  };
  for (const Case& c : cases) {
    const UInt n = UInt(c.rows.size());
    auto A = FromRows(c.rows, n, LEX_DIAG_FIRST);
    CompactRows<Double> compact;
    EXPECT_EQ(compact.Build(RowsOf<Double>(*A)), c.admitted) << c.what;
    // After a refused Build the object must not claim to describe the matrix either.
    EXPECT_EQ(compact.Describes(RowsOf<Double>(*A)), c.admitted) << c.what;
    if (!c.admitted)
      continue;
    // Every entry read back from its offset and its value index.
    for (UInt i = 0; i < n; ++i)
      for (UInt k = A->GetRowPointer()[i]; k < A->GetRowPointer()[i + 1]; ++k) {
        // The offset is counted from the row: in row 8 column 3 is stored as -5. The sum is
        // therefore formed in a signed type before it becomes an index again.
        ASSERT_EQ(UInt(std::ptrdiff_t(i) + compact.offset[k]), A->GetColPointer()[k]) << c.what;
        ASSERT_EQ(compact.table[compact.valueIndex[k]], A->GetDataPointer()[k]) << c.what;
      }
  }
  // 0 and -0 are two values: the table keeps the bits the matrix holds.
  auto zeros = FromRows({{{0, 1.0}, {1, 0.0}}, {{1, 1.0}, {0, -0.0}}}, 2, LEX_DIAG_FIRST);
  CompactRows<Double> compact;
  ASSERT_TRUE(compact.Build(RowsOf<Double>(*zeros)));
  // Four entries but three bit patterns: 1, 0 and -0.
  EXPECT_EQ(compact.table.size(), 3u);
  // Entry 3 is the -0 of row 1. An equality test could not tell it from 0, so the sign bit is
  // checked.
  EXPECT_TRUE(std::signbit(compact.table[compact.valueIndex[3]]));
}

TEST(Smoothers, AFWSolvesASinglePatchExactly) {
  // Three edges all meeting node 0: one patch holds them all.
  auto aux = FromRows({{{0, 3.0}, {1, -1.0}, {2, -1.0}, {3, -1.0}},
                       {{1, 1.0}, {0, -1.0}},
                       {{2, 1.0}, {0, -1.0}},
                       {{3, 1.0}, {0, -1.0}}},
                      4, LEX_DIAG_FIRST);
  // Edges name their ends by node number: 5, 6, 7 and 8 belong to rows 0 to 3. The third edge
  // lists the shared node second, so patches have to look at both ends.
  Edges edges{StdVector<UInt>{5, 6}, StdVector<UInt>{5, 7}, StdVector<UInt>{8, 5}};
  StdVector<UInt> nodes{5, 6, 7, 8};
  auto A = FromRows({{{0, 4.0}, {1, 1.0}, {2, -1.0}},
                     {{1, 5.0}, {0, 1.0}, {2, 2.0}},
                     {{2, 6.0}, {0, -1.0}, {1, 2.0}}},
                    3, LEX_DIAG_FIRST);
  AFWSmoother<Double> afw;
  // The patches come from the auxiliary matrix and the edge list alone; Setup with the system
  // matrix needs them and follows.
  afw.SetupPatches(*aux, edges, nodes);
  EXPECT_EQ(V(afw.GetPatches()[0]), (std::vector<UInt>{0, 1, 2}));
  EXPECT_EQ(V(afw.GetPatches()[1]), (std::vector<UInt>{0}));
  // x = (1, -1, 2): b = A x.
  Vector<Double> b(3), x(3, 0.0);
  // The rows of A times (1, -1, 2) give b = (1, 0, 9).
  b[0] = 4 - 1 - 2, b[1] = 1 - 5 + 4, b[2] = -1 - 2 + 12;
  ASSERT_TRUE(afw.Setup(*A));
  // Patch 0 is the whole system, so solving it once gives the exact solution, and patches with a
  // single edge then have nothing left to correct.
  afw.Smooth(*A, b, x, 0, false);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], -1.0, 1e-12);
  EXPECT_NEAR(x[2], 2.0, 1e-12);

  // This changes the label and not the entries, which is enough, as Setup goes by the declared
  // sub-format.
  A->SetSubFormat(LEX);
  AFWSmoother<Double> other;
  other.SetupPatches(*aux, edges, nodes);
  EXPECT_EQ(MessageOf([&] { other.Setup(*A); }),
            "AFW-Smoother: system matrix expected to be LEX_DIAG_FIRST");
  // Row 1 stores column 0 alone. The label is right this time, so the check of each row's first
  // entry has to find it.
  auto noDiag = FromRows({{{0, 4.0}}, {{0, 1.0}}, {{2, 6.0}}}, 3, LEX_DIAG_FIRST);
  EXPECT_EQ(MessageOf([&] { other.Setup(*noDiag); }),
            "AFW-Smoother: the row of edge 1 stores no diagonal entry");
}

// ---------------------------------------------------------------------------
// hierarchy, cycle and preconditioner

//! The MG preconditioner made by the factory for A.
std::unique_ptr<BasePrecond> MakeMG(const StdMatrix& A,
                                    const std::vector<std::pair<std::string, std::string>>& kv = {}) {
  // The settings are copied so that the id can be added, the name under which the factory looks up
  // its entry in the list.
  auto xmlKv = kv;
  xmlKv.push_back({"id", "mg"});
  auto list = Element("precondList");
  list->AddChild(Element("MG", xmlKv));
  // The factory returns a raw pointer, and the caller becomes its owner here.
  return std::unique_ptr<BasePrecond>(GeneratePrecondObject(A, "mg", list, InfoRoot()));
}

TEST(MGPrecond, SmallProblemIsOneLevelSolvedDirectly) {
  auto A = FromRows(GridLaplacian(8, 2), 64, LEX);
  auto B = FromRows(GridLaplacian(8, 2), 64, LEX_DIAG_FIRST);
  auto mg = MakeMG(*A);
  EXPECT_EQ(mg->GetPrecondType(), PRECOND_MG);
  const std::string report = StdoutOf([&] { mg->SetupAux(*A, *B, 0, Edges(), StdVector<UInt>()); });
  EXPECT_NE(report.find("++ Performing Setup of AMG-preconditioner \n"), std::string::npos);
  // An 8 x 8 grid has 64 * 5 entries less 8 for each of its four sides, so 320 - 32 = 288.
  EXPECT_NE(report.find(" --------------------------------------\n AMG solver:\n  hierarchy level 0\n"
                        "  system matrix : size : 64x64\n                : nnz  : 288\n"),
            std::string::npos)
      << report;
  // The entries of all levels relative to those of the finest: with one level exactly 1.
  EXPECT_NE(report.find("  complexity    : 1\n"), std::string::npos);
  EXPECT_EQ(report.find("hierarchy level 1"), std::string::npos);
  // One apply is the direct solve, whatever z held before.
  Vector<Double> x(64), b(64), z(64, 7.0);
  for (UInt i = 0; i < 64; ++i)
    x[i] = std::sin(0.3 * i);
  A->Mult(x, b);
  // z was filled with 7 beforehand. A result that used it as a starting value would miss x by far
  // more than the tolerance.
  mg->Apply(*A, b, z);
  for (UInt i = 0; i < 64; ++i)
    EXPECT_NEAR(z[i], x[i], 1e-12);
}

TEST(MGPrecond, ComplexNodalProblemThatNeedsNoCoarseningIsSolvedDirectly) {
  auto A = FromRows<Complex>(GridLaplacian(6, 2), 36, LEX);
  // The first stored entry is the diagonal of row 0. It makes the matrix truly complex, so a solve
  // that dropped the imaginary part would fail.
  A->GetDataPointer()[0] += Complex(0.0, 2.0);
  auto B = FromRows(GridLaplacian(6, 2), 36, LEX_DIAG_FIRST);
  auto mg = MakeMG(*A);
  // 36 unknowns lie below the default minimum size, so no coarse operator is formed. A complex
  // nodal problem that does coarsen ends in an error, as ErrorsOfTheSetUpAndApply shows.
  StdoutOf([&] { mg->SetupAux(*A, *B, 0, Edges(), StdVector<UInt>()); });
  Vector<Complex> x(36), b(36), z(36);
  for (UInt i = 0; i < 36; ++i)
    x[i] = Complex(std::cos(0.2 * i), 1.0);
  A->Mult(x, b);
  mg->Apply(*A, b, z);
  for (UInt i = 0; i < 36; ++i)
    EXPECT_LT(std::abs(z[i] - x[i]), 1e-12);
}

TEST(MGPrecond, CoarseAuxiliaryMatrixFollowsItsOwnEntries) {
  // aux = A gives the coarse aux of the coarse system's entries; aux = 2 A
  // (same splitting, products scaled exactly) twice them.
  const std::vector<Row> rows = GridLaplacian(30, 2);
  auto A = LexFromRows(rows, 900);
  std::vector<Row> doubled = rows;
  for (Row& row : doubled)
    for (auto& entry : row)
      entry.second *= 2.0;
  // With factor 1 the two coarse matrices hold equal values, with factor 2 they must differ. A
  // set-up that reuses the system's product for the auxiliary matrix has to recognise the second
  // case.
  for (double factor : {1.0, 2.0}) {
    auto B = FromRows(factor == 1.0 ? rows : doubled, 900, LEX_DIAG_FIRST);
    auto mg = MakeMG(*A, {{"minSystemSize", "20"}});
    StdoutOf([&] { mg->SetupAux(*A, *B, 0, Edges(), StdVector<UInt>()); });
    const auto* level = dynamic_cast<const MGPrecond<Double>&>(*mg).GetAMG()->GetFinest()->GetNext();
    // The small minimum size forces a coarser level; without one the loop below would check
    // nothing.
    ASSERT_NE(level, nullptr);
    // Stops at the level that has no successor, so the coarsest matrix is not compared.
    for (; level->GetNext(); level = level->GetNext()) {
      const CRS_Matrix<Double>& sys = *level->GetSystemMatrix();
      const CRS_Matrix<Double>& aux = *level->GetAuxMatrix();
      EXPECT_EQ(aux.GetSubFormat(), LEX_DIAG_FIRST);
      ASSERT_EQ(aux.GetNnz(), sys.GetNnz());
      // The two matrices keep their rows in different orders, so they are compared in dense form.
      // Doubling is exact in binary arithmetic, which permits equality without a tolerance.
      const auto a = Dense(aux), expected = Dense(sys);
      for (UInt i = 0; i < sys.GetNumRows(); ++i)
        for (UInt j = 0; j < sys.GetNumCols(); ++j)
          ASSERT_EQ(a[i][j], factor * expected[i][j])
              << "level " << level->GetIndex() << ", factor " << factor << ", entry " << i << ", " << j;
    }
  }
}

TEST(MGPrecond, CycleReducesTheErrorOnEveryCycleKind) {
  std::map<std::string, double> factor;
  for (const char* cycles : {"1", "2", "0"}) {
    auto A = FromRows(GridLaplacian(40, 2), 1600, LEX);
    auto B = FromRows(GridLaplacian(40, 2), 1600, LEX_DIAG_FIRST);
    // The lowered minimum size yields at least three levels, so there is one between the finest
    // and the coarsest on which the cycle kinds can differ.
    auto mg = MakeMG(*A, {{"cycleParam", cycles}, {"minSystemSize", "50"}});
    const std::string report = StdoutOf([&] { mg->SetupAux(*A, *B, 0, Edges(), StdVector<UInt>()); });
    EXPECT_NE(report.find("hierarchy level 2"), std::string::npos) << report;
    const auto* amg = dynamic_cast<const MGPrecond<Double>&>(*mg).GetAMG();
    const auto* level1 = amg->GetFinest()->GetNext();
    EXPECT_EQ(level1->GetSystemMatrix()->GetSubFormat(), LEX);
    EXPECT_EQ(level1->GetAuxMatrix()->GetSubFormat(), LEX_DIAG_FIRST);
    // Stationary iteration x += M^-1 (b - A x) from 0 for b = A 1.
    Vector<Double> ones(1600, 1.0), b(1600), x(1600, 0.0), r(1600), z(1600, 3.0);
    A->Mult(ones, b);
    double first = 0.0, last = 0.0;
    for (int it = 0; it < 6; ++it) {
      // The residual is renewed before each application, so the error after step k is the k-th
      // power of the iteration's error operator applied to the starting error.
      A->CompRes(r, x, b);
      mg->Apply(*A, r, z);
      x.Add(1.0, z);
      Vector<Double> e(1600);
      e.Add(1.0, x, -1.0, ones);
      (it == 0 ? first : last) = e.NormL2();
    }
    // Six steps give five ratios, and their geometric mean is the reduction per step. An error
    // falling to 1/32 of its first value would give 0.5.
    factor[cycles] = std::pow(last / first, 1.0 / 5.0);
  }
  // A W-cycle is at least as good as a V-cycle; without coarse corrections
  // (cycleParam 0) only the finest smoothing is left.
  EXPECT_LT(factor["1"], 0.5);
  EXPECT_LE(factor["2"], factor["1"]);
  EXPECT_GT(factor["0"], 0.9);
}

TEST(MGPrecond, ErrorsOfTheSetUpAndApply) {
  auto A = FromRows(GridLaplacian(20, 2), 400, LEX);
  auto B = FromRows(GridLaplacian(20, 2), 400, LEX_DIAG_FIRST);
  auto Blex = LexFromRows(GridLaplacian(20, 2), 400);
  auto scrs = ScrsFromDense<Double>(3, Laplace1D(3));
  auto small = FromRows(ChainLaplacian(3), 3, LEX_DIAG_FIRST);
  auto diag = FromRows({{{0, 2.0}}, {{1, 2.0}}, {{2, 2.0}}}, 3, LEX_DIAG_FIRST);
  // The lowered minimum size matters for the complex case, which has to reach a coarse product
  // before it can fail there.
  auto mg = MakeMG(*A, {{"minSystemSize", "10"}});
  auto complexA = FromRows<Complex>(GridLaplacian(20, 2), 400, LEX);
  auto complexMg = MakeMG(*complexA, {{"minSystemSize", "10"}});
  auto zeroMin = MakeMG(*diag, {{"minSystemSize", "0"}});
  Vector<Double> r(400, 1.0), z(400);
  const Edges none;
  const StdVector<UInt> noNodes;
  // The cases run in this order on the same preconditioner. Each fails, so none may leave it
  // marked as set up, which is checked after the loop.
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {"Setup", [&] { mg->Setup(*A); }, "MGPrecond::Setup : wrong constructor was called!"},
      {"Apply before", [&] { mg->Apply(*A, r, z); }, "Preconditioner used before Setup!"},
      {"SCRS system", [&] { mg->SetupAux(*scrs, *small, 0, none, noNodes); },
       "could not set up the AMG preconditioner"},
      {"complex nodal", [&] { complexMg->SetupAux(*complexA, *B, 0, none, noNodes); },
       "CRS_Matrix<T>::MultTriple_MKL Not implemented for the general case"},
      {"aux not diagonal first", [&] { mg->SetupAux(*A, *Blex, 0, none, noNodes); },
       "AMG: the auxiliary matrix must store the diagonal first in every row (LEX_DIAG_FIRST), "
       "but row 1 starts with column 0"},
      {"kind 5", [&] { mg->SetupAux(*A, *B, 5, none, noNodes); }, "could not set up the AMG preconditioner"},
      {"edges do not fit", [&] { mg->SetupAux(*A, *B, 2, none, noNodes); },
       "AMG: 0 edges for a system matrix of 400 rows"},
  };
  // StdoutOf swallows the set-up report and passes the exception on, so MessageOf still receives
  // it.
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf([&] { StdoutOf(c.run); }), c.message) << c.what;
  EXPECT_FALSE(mg->IsSetup());
  // minSystemSize 0 on a matrix that coarsens to nothing: one level.
  const std::string report = StdoutOf([&] { zeroMin->SetupAux(*diag, *diag, 0, none, noNodes); });
  EXPECT_EQ(report.find("hierarchy level 1"), std::string::npos);
  Vector<Double> r3(3, 2.0), z3(3);
  zeroMin->Apply(*diag, r3, z3);
  // The direct solve with a diagonal of 2 turns 2 into 1.
  EXPECT_DOUBLE_EQ(z3[1], 1.0);
}

TEST(AMGSolver, UnpreparedCycleWarnsAndSecondSetUpReplacesTheHierarchy) {
  AMGSolver<Double> amg(Element("MG"), InfoRoot());
  Vector<Double> r(4, 1.0), z(4, 5.0);
  EXPECT_EQ(WarningsOf([&] { amg.Cycle(r, z); }),
            std::vector<std::string>{"called AMGSolver::Cycle at a non prepared AMG"});
  // The warning goes with an early return: the vector still holds the 5 it was filled with.
  EXPECT_EQ(z[0], 5.0);
  auto A1 = FromRows(ChainLaplacian(4), 4, LEX);
  auto B1 = FromRows(ChainLaplacian(4), 4, LEX_DIAG_FIRST);
  auto A2 = FromRows({{{0, 4.0}}, {{1, 4.0}}}, 2, LEX);
  auto B2 = FromRows({{{0, 4.0}}, {{1, 4.0}}}, 2, LEX_DIAG_FIRST);
  // The solver is given raw pointers, and the matrices stay owned by this test, which keeps them
  // alive through the cycles.
  StdoutOf([&] { EXPECT_TRUE(amg.Setup(A1.get(), B1.get(), 0, Edges(), StdVector<UInt>())); });
  StdoutOf([&] { EXPECT_TRUE(amg.Setup(A2.get(), B2.get(), 0, Edges(), StdVector<UInt>())); });
  Vector<Double> r2(2, 2.0), z2(2, 0.0);
  amg.Cycle(r2, z2);
  // The second matrix has two rows with diagonal 4, so 2 / 4 = 0.5. A hierarchy left from the
  // first set-up would have four rows and another answer.
  EXPECT_DOUBLE_EQ(z2[0], 0.5);
  EXPECT_FALSE(amg.Setup(nullptr, B2.get(), 0, Edges(), StdVector<UInt>()));
  // The failed call also ends the use of the earlier hierarchy: the solver does not fall back to
  // the one that worked before.
  EXPECT_FALSE(amg.IsPrepared());
}

TEST(DirectPrimitive, SolvesRealAndComplexAndRefusesOtherStorage) {
  auto A = FromRows({{{0, 4.0}, {1, 1.0}}, {{0, 2.0}, {1, 3.0}}}, 2, LEX);
  // The null argument stands for no parameters; the test needs only the solver type chosen by
  // default for this matrix.
  std::unique_ptr<BaseSolver> s(GenerateSolverPrimitive(*A, nullptr));
  EXPECT_EQ(s->GetSolverType(), PARDISO);
  s->Setup(*A);
  Vector<Double> b(2), x(2);
  b[0] = 6.0, b[1] = 8.0; // x = (1, 2)
  s->Solve(*A, b, x);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 2.0, 1e-14);

  auto C = FromRows<Complex>({{{0, 1.0}}, {{1, 2.0}}}, 2, LEX);
  // The matrix becomes diag(i, 2), so the expected solution is (1 + i) / i = 1 - i and (1 + i) / 2
  // = 0.5 + 0.5i. A solver that used the conjugate would return -1 + i first.
  C->GetDataPointer()[0] = Complex(0.0, 1.0);
  std::unique_ptr<BaseSolver> c(GenerateSolverPrimitive(*C, nullptr));
  c->Setup(*C);
  Vector<Complex> cb(2, Complex(1.0, 1.0)), cx(2);
  c->Solve(*C, cb, cx);
  EXPECT_NEAR(std::abs(cx[0] - Complex(1.0, -1.0)), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(cx[1] - Complex(0.5, 0.5)), 0.0, 1e-14);

  auto singular = FromRows({{{0, 1.0}, {1, 1.0}}, {{0, 1.0}, {1, 1.0}}}, 2, LEX);
  std::unique_ptr<BaseSolver> z(GenerateSolverPrimitive(*singular, nullptr));
  // Two equal rows have no factorisation with nonzero pivots, and the failure has to surface in
  // Setup and not as a wrong solution later.
  EXPECT_NE(MessageOf([&] { z->Setup(*singular); }), "<no exception>");
}

} // namespace
} // namespace Tessaron::Test

// Sparsity graphs: the manager's life cycle, finalisation with and without
// reordering, sub-blocks, Dirichlet graphs, bands and the Sloan ordering.

#include <set>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/Graph/IDBC_Graph.hh"
#include "VELAX/Ordering/Sloan.hh"
#include "VELAX/SBMBlockDefinition.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron {
namespace {

using Tessaron::Test::ErrorOf;
using Pairs = std::set<std::pair<UInt, UInt>>;

// Walks the compressed rows: the column numbers of row i stand in GetColPointer() from position
// GetRowPointer()[i] up to, but not including, GetRowPointer()[i + 1]. Rows and columns are
// counted from 0. The result is a set, so it shows neither the order of the columns in a row nor a
// repeated entry; a test that cares about the count has to look at GetNnz() as well.
Pairs PairsOf(const BaseGraph& g) {
  Pairs pairs;
  for (UInt i = 0; i < g.GetNumRows(); ++i)
    for (UInt k = g.GetRowPointer()[i]; k < g.GetRowPointer()[i + 1]; ++k)
      pairs.insert({i, g.GetColPointer()[k]});
  return pairs;
}

// Equations are numbered from 1: 1..numFree are free and numFree + 1..numEqns are Dirichlet.
// Block(5, 3) thus has two Dirichlet equations, and equal arguments give a block without any.
// RegisterBlock() takes the address of the result, so callers keep it in a named variable.
SBMBlockDefinition Block(UInt numEqns, UInt numFree) {
  SBMBlockDefinition def;
  def.numEqns = numEqns;
  def.lastFreeIndex = numFree;
  return def;
}

//! Couples every listed equation with every other one, in one block.
void Couple(GraphManager& m, const std::vector<int>& eqns, UInt block = 0) {
  StdVector<UInt> blocks(eqns.size(), block);
  StdVector<int> numbers(eqns.begin(), eqns.end());
  // The same lists serve as rows and columns, so an equation is also coupled with itself and the
  // diagonal entries come into being here.
  m.AddElementCouplings(blocks, numbers, blocks, numbers, true);
}

// The number of blocks given to SetupInit() decides when registration ends: with 2 announced, the
// second RegisterBlock() closes the phase and a third call is refused, although no coupling has
// been added yet.
TEST(GraphManager, RegistrationPhase) {
  SBMBlockDefinition a = Block(3, 3), b = Block(2, 2);
  GraphManager two;
  two.SetupInit(2, false, 0, false, 0, 0, false);
  two.RegisterBlock(0, &a);
  two.RegisterBlock(1, &b);
  EXPECT_EQ(ErrorOf([&] { two.RegisterBlock(1, &b); }),
            "Attempt to use RegisterBlock() after end of registration phase, i.e. after the first call "
            "to AssembleInit()!");
  // With 0 blocks announced the very first registration fails, and with a message of its own: the
  // count is exceeded, which is told apart from a phase that has already ended.
  GraphManager none;
  none.SetupInit(0, false, 0, false, 0, 0, false);
  EXPECT_EQ(ErrorOf([&] { none.RegisterBlock(0, &a); }),
            "GraphManager::RegisterBlock: You tried to register a 1-th block but SetupInit specified only "
            "0 to be expected!");
  // In the harmonic setup a single definition, registered without an index, stands for all three
  // blocks, so the second call already comes too late. The graphs exist straight after
  // registration, but just within the band: (0, 1) is there, while asking for (0, 2) is an error
  // and does not return a null pointer.
  GraphManager harmonic;
  harmonic.SetupInit(3, false, 0, true, 3, 3, false);
  harmonic.RegisterBlock(&a);
  EXPECT_EQ(ErrorOf([&] { harmonic.RegisterBlock(&a); }),
            "Attempt to use RegisterBlock() after end of registration phase, i.e. after the first call "
            "to AssembleInit()!");
  EXPECT_NE(harmonic.GetGraph(0, 1), nullptr);
  EXPECT_EQ(ErrorOf([&] { harmonic.GetGraph(0, 2); }),
            "GraphManager: There exists no graph for the block index  pair ( 0 , 2) which could be "
            "returned by the GetGraph() method.");
  GraphManager distinct;
  EXPECT_EQ(ErrorOf([&] { distinct.SetupInit(1, true, 0, false, 0, 0, false); }),
            "Definition of distinct graphs not supported yet");
  EXPECT_EQ(ErrorOf([] { BaseGraph(0, 3, 1); }), "Refusing to generate a graph for a 0 x 3 matrix!");
}

// One element touches equations 1, 3 and 4 of block 0 and equation 2 of block 1. Free equations
// become 0-based indices (1 and 3 give 0 and 2), and a Dirichlet equation becomes a column counted
// from the first Dirichlet one: 4 - 3 - 1 = 0. Couplings between free equations go to GetGraph(),
// those of a free row with a Dirichlet column to GetIDBCGraph().
TEST(GraphManager, CouplingsDirichletGraphsAndReorderings) {
  // Block 0: equations 1..3 free, 4..5 Dirichlet; block 1: 2 free only.
  SBMBlockDefinition a = Block(5, 3), b = Block(2, 2);
  GraphManager m;
  m.SetupInit(2, false, 0, false, 0, 0, false);
  m.RegisterBlock(0, &a);
  m.RegisterBlock(1, &b);
  EXPECT_EQ(ErrorOf([&] { m.GetIDBCGraph(1, 1); }),
            "GraphManager::GetIDBCGraph: An IDBC graph object for block index pair (1 , 1) does "
            "not or not yet exist!");
  // All numbers 0: nothing recorded, but every block pair gets its graph.
  Couple(m, {0, 0});
  // Both directions of the block pair are checked, since (0, 1) and (1, 0) are separate graphs
  // with their own rows.
  EXPECT_NE(m.GetGraph(0, 1), nullptr);
  EXPECT_NE(m.GetGraph(1, 0), nullptr);
  StdVector<UInt> blocks{0, 0, 0, 1};
  StdVector<int> eqns{1, 3, 4, 2};
  m.AddElementCouplings(blocks, eqns, blocks, eqns, true);
  m.AddElementCouplings(blocks, eqns, blocks, eqns, true); // the same couplings again
  // The permutations come out of FinaliseAssembly(), so asking for one earlier is an error, even
  // for a block that will keep its numbering.
  EXPECT_EQ(ErrorOf([&] { Permutation p; m.GetReordering(0, p); }),
            "GraphManager::GetReordering: No reordering vector available since the graphs have not been "
            "reordered, yet!");
  // One ordering type per registered block. The expected sets below hold each pair once although
  // the element was added twice.
  m.FinaliseAssembly(StdVector<ReorderingType>{NO_REORDERING, NO_REORDERING});
  EXPECT_EQ(PairsOf(*m.GetGraph(0, 0)), (Pairs{{0, 0}, {0, 2}, {2, 0}, {2, 2}}));
  EXPECT_EQ(PairsOf(*m.GetGraph(0, 1)), (Pairs{{0, 1}, {2, 1}}));
  EXPECT_EQ(PairsOf(*m.GetGraph(1, 0)), (Pairs{{1, 0}, {1, 2}}));
  EXPECT_EQ(PairsOf(*m.GetIDBCGraph(0, 0)), (Pairs{{0, 0}, {2, 0}}));
  // The width is the number of Dirichlet equations of block 0, 5 - 3 = 2, even though equation 5
  // is coupled with nothing.
  EXPECT_EQ(m.GetIDBCGraph(0, 0)->GetNumCols(), 2u);
  EXPECT_EQ(PairsOf(*m.GetIDBCGraph(1, 0)), (Pairs{{1, 0}}));
  Permutation p;
  m.GetReordering(0, p);
  EXPECT_EQ(std::vector<UInt>(p.begin(), p.end()), (std::vector<UInt>{1, 2, 3}));
  // The first call hands the permutation over and the second one leaves p empty. Code that needs
  // the numbering more than once must keep its own copy.
  m.GetReordering(0, p);
  EXPECT_EQ(p.GetSize(), 0u);
  EXPECT_EQ(ErrorOf([&] { m.GetReordering(2, p); }),
            "GraphManager::GetReordering: block with number '2' was not registered using RegisterBlock()!");
}

TEST(GraphManager, CouplingGraphsFollowBothPermutations) {
  // Block 0 is a path 1-2-...-8 numbered from the middle, so Sloan renumbers it;
  // block 1 keeps its numbering; block 0 also has two Dirichlet equations.
  SBMBlockDefinition a = Block(10, 8), b = Block(3, 3);
  GraphManager m;
  m.SetupInit(2, false, 0, false, 0, 0, false);
  m.RegisterBlock(0, &a);
  m.RegisterBlock(1, &b);
  // Neighbours in this list are neighbours in the path. The seven elements also carry one equation
  // of block 1, running through 1, 2, 3, and one Dirichlet equation, alternating between 9 and 10.
  // For k = 0 that is 5, 3, then 1 of block 1, then 9.
  const std::vector<int> path{5, 3, 7, 1, 8, 2, 6, 4};
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    StdVector<UInt> blocks{0, 0, 1, 0};
    StdVector<int> eqns{path[k], path[k + 1], int(k % 3) + 1, 9 + int(k % 2)};
    m.AddElementCouplings(blocks, eqns, blocks, eqns, true);
  }
  m.FinaliseAssembly(StdVector<ReorderingType>{SLOAN, NO_REORDERING});
  // A permutation is indexed by the old 0-based number and holds the new 1-based one, so equation
  // e ends up in row p0[e - 1] - 1. Both are fetched once and kept, as the rest of the test needs
  // them repeatedly.
  Permutation p0, p1;
  m.GetReordering(0, p0);
  m.GetReordering(1, p1);
  // Sloan numbers the path end to end.
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    // Which end Sloan starts from is left open: the test asks that path neighbours get consecutive
    // numbers, in either direction.
    const int d = int(p0[path[k] - 1]) - int(p0[path[k + 1] - 1]);
    EXPECT_EQ(std::abs(d), 1) << k;
  }
  // The expected pairs are derived from the permutations and not written out. Rows follow p0 in
  // both sets; columns of the coupling graph follow p1, while Dirichlet columns stay at k % 2
  // because the reordering covers free equations alone. For k = 0, equations 5 and 3 give rows
  // p0[4] - 1 and p0[2] - 1 with Dirichlet column 0.
  Pairs expected, expectedIdbc;
  for (std::size_t k = 0; k + 1 < path.size(); ++k)
    for (int e : {path[k], path[k + 1]}) {
      expected.insert({p0[e - 1] - 1, p1[k % 3] - 1});
      expectedIdbc.insert({p0[e - 1] - 1, UInt(k % 2)});
    }
  EXPECT_EQ(PairsOf(*m.GetGraph(0, 1)), expected);
  EXPECT_EQ(PairsOf(*m.GetIDBCGraph(0, 0)), expectedIdbc);
  // The addresses are compared: the coupling graph returns the very ranges of the diagonal graph
  // in its row, not an equal copy.
  EXPECT_EQ(&m.GetGraph(0, 1)->GetRowBlockRanges(), &m.GetGraph(0, 0)->GetRowBlockRanges());
}

// New numbers are given out sub-block by sub-block in list order: old 2, 3, 1, 0 become new 0, 1,
// 2, 3. Read by old index and counted from 1 this is the permutation 4, 3, 1, 2. A BlockRange
// includes both its ends, so (0, 1) spans two rows. The expression i ^ 1u pairs 0 with 1 and 2
// with 3, which keeps the couplings inside the sub-blocks.
TEST(BaseGraph, SubBlocksGroupTheIndices) {
  StdVector<StdVector<UInt>> subBlocks(2);
  subBlocks[0] = StdVector<UInt>{2, 3};
  subBlocks[1] = StdVector<UInt>{1, 0};
  BaseGraph g(4, 4, 4);
  for (UInt i = 0; i < 4; ++i)
    g.AddCouplings({i}, {i, i ^ 1u});
  g.SetSubBlocks(&subBlocks);
  Permutation p;
  g.FinaliseAssembly(NO_REORDERING, false, &p, nullptr);
  EXPECT_EQ(std::vector<UInt>(p.begin(), p.end()), (std::vector<UInt>{4, 3, 1, 2}));
  ASSERT_EQ(g.GetRowBlockRanges().GetSize(), 2u);
  EXPECT_EQ(g.GetRowBlockRanges()[0], BlockRange(0, 1));
  EXPECT_EQ(g.GetRowBlockRanges()[1], BlockRange(2, 3));
  // The symmetric matrix takes the ranges as its diagonal blocks.
  SCRS_Matrix<Double> m(4, 4, g.GetNnz());
  m.SetSparsityPattern(g);
  UInt rowsB = 0, colsB = 0, product = 0;
  // Both diagonal blocks are 2 by 2, hence the product 4.
  m.GetDiagBlockInfo(rowsB, colsB, product);
  EXPECT_EQ(product, 4u);
  m.SetMatrixEntry(0, 1, 5.0, true); // old 2 and 3, coupled
  Matrix<Double> block;
  m.GetDiagBlock(0, block);
  // The value was set at (0, 1) and is read at (1, 0): the extracted block is full, with the
  // symmetric counterpart filled in.
  EXPECT_EQ(block[1][0], 5.0);

  // The sub-blocks must name each node exactly once. The first and last case list five indices for
  // four nodes, yet they report the repeated or the too large index, so those checks come before
  // the comparison of the totals. The empty list in the second case is no error in itself; the
  // missing node is.
  const std::vector<std::pair<std::vector<std::vector<UInt>>, std::string>> bad = {
      {{{0, 1}, {1, 2, 3}}, "Index 1 was already used in a block."},
      {{{0, 1}, {}, {2}},
       "BaseGraph::ReorderForBlocks: Graph has 4 nodes but there was only a block definition for 3 "
       "nodes! In case blocks are defined,all nodes have to be referenced."},
      {{{0, 1, 2, 3, 4}}, "BaseGraph::ReorderForBlocks: index 4 of block 0 is not below the 4 nodes of the graph"},
  };
  for (const auto& [lists, message] : bad) {
    StdVector<StdVector<UInt>> blocks(lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k)
      blocks[k] = StdVector<UInt>(lists[k].begin(), lists[k].end());
    BaseGraph h(4, 4, 4);
    h.SetSubBlocks(&blocks);
    EXPECT_EQ(ErrorOf([&] { h.FinaliseAssembly(NO_REORDERING, false, &p, nullptr); }), message);
  }
  BaseGraph metis(4, 4, 4);
  metis.SetSubBlocks(&subBlocks);
  EXPECT_EQ(ErrorOf([&] { metis.FinaliseAssembly(METIS, false, &p, nullptr); }),
            "Can not reorder the graph, as there are sub-blocks defined!");
  for (ReorderingType type : {NESTED_DISSECTION, MINIMUM_DEGREE}) {
    BaseGraph unknown(2, 2, 2);
    EXPECT_EQ(ErrorOf([&] { unknown.FinaliseAssembly(type, false, &p, nullptr); }),
              "Request for unknown re-ordering type");
  }
  // A real reordering needs somewhere to put its permutation, so a null pointer is refused.
  BaseGraph noStore(2, 2, 2);
  EXPECT_EQ(ErrorOf([&] { noStore.FinaliseAssembly(METIS, false, nullptr, nullptr); }),
            "BaseGraph::FinaliseAssembly: I was told to do a 'Metis' reordering, but you provided a NULL "
            "pointer for storing the permutation array!Who you think you are? I'm mortally offended! ;-)");
}

TEST(BaseGraph, BandWidthAndItsWarnings) {
  BaseGraph one(1, 1, 1);
  one.AddCouplings({0}, {0});
  Permutation p;
  one.FinaliseAssembly(NO_REORDERING, false, &p, nullptr);
  // The start value 9 differs from all expected results, so an output that is never written shows
  // up.
  UInt lower = 9, upper = 9, mean = 9;
  one.GetBandWith(lower, upper, mean);
  EXPECT_EQ(std::vector<UInt>({lower, upper, mean}), (std::vector<UInt>{0, 0, 1}));
  // A coupling graph: rows and columns follow their own block's numbering.
  BaseGraph wide(2, 3, 1);
  wide.AddCouplings({0, 1}, {2});
  // With the second argument true the permutations are input and must be filled beforehand, one
  // entry per row and one per column. The entries lie at (0, 2) and (1, 2), off the diagonal, yet
  // the expected result equals that of the single-entry graph above.
  Permutation rows{1, 2}, cols{1, 2, 3};
  wide.FinaliseAssembly(NO_REORDERING, true, &rows, &cols);
  testing::internal::CaptureStderr();
  wide.GetBandWith(lower, upper, mean);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<UInt>({lower, upper, mean}), (std::vector<UInt>{0, 0, 1}));
}

TEST(BaseGraph, RowSizeWarningAboveFiftyThousandRows) {
  // Rows of 7 entries, every fifth of 8: mean 7.2.
  auto build = [](UInt rows, UInt estimate) {
    auto g = std::make_unique<BaseGraph>(rows, rows, estimate);
    for (UInt i = 0; i < rows; ++i) {
      std::vector<UInt> cols;
      for (UInt k = 0; k < (i % 5 == 0 ? 8u : 7u); ++k)
        cols.push_back((i + k) % rows);
      g->AddCouplings({i}, cols);
    }
    Permutation p;
    testing::internal::CaptureStderr();
    g->FinaliseAssembly(NO_REORDERING, false, &p, nullptr);
    testing::internal::GetCapturedStderr();
    return g->GetInfoNode()->Has("rows/warning");
  };
  // The three calls pin both conditions: the mean has to exceed the estimate (7.2 is above 7 but
  // not above 8), and the graph needs more than 50000 rows, so exactly 50000 gives no warning.
  EXPECT_TRUE(build(50001, 7));
  EXPECT_FALSE(build(50001, 8));
  EXPECT_FALSE(build(50000, 7));
}

// The same path of five nodes is entered twice: g with 2 by 2 couplings that include the diagonal,
// h with the off-diagonal pairs and a single diagonal entry at node 4. Reordering must neither
// lose diagonals nor invent them.
TEST(BaseGraph, SloanKeepsDiagonalsAndRowsWithout) {
  BaseGraph g(5, 5, 4);
  const std::vector<UInt> path{3, 0, 4, 1, 2};
  for (std::size_t k = 0; k + 1 < path.size(); ++k)
    g.AddCouplings({path[k], path[k + 1]}, {path[k], path[k + 1]});
  BaseGraph h(5, 5, 4);
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    h.AddCouplings({path[k]}, {path[k + 1]});
    h.AddCouplings({path[k + 1]}, {path[k]});
  }
  h.AddCouplings({4}, {4});
  Permutation p, q;
  g.FinaliseAssembly(SLOAN, false, &p, nullptr);
  h.FinaliseAssembly(SLOAN, false, &q, nullptr);
  // Five diagonal entries plus two for each of the four path edges: 5 + 8 = 13. Inner nodes are
  // entered by two elements and still count once. For h it is 8 + 1 = 9.
  EXPECT_EQ(g.GetNnz(), 13u);
  for (UInt i = 0; i < 5; ++i)
    EXPECT_TRUE(PairsOf(g).count({i, i})) << i;
  EXPECT_EQ(PairsOf(h).size(), 9u);
  // The lone diagonal entry moves with its node: old index 4 becomes q[4] - 1, and the other rows
  // must stay without one.
  for (UInt i = 0; i < 5; ++i)
    EXPECT_EQ(PairsOf(h).count({i, i}), i == q[4] - 1 ? 1u : 0u) << i;
}

TEST(BaseGraph, RunInformationBelowTheLastSequenceStep) {
  auto root = std::make_shared<ParamNode>(ParamNode::INSERT);
  root->SetName("vrtInfo");
  {
    // While this Domain lives, new graphs write their information below root; the inner scope ends
    // it before the last graph is built.
    Domain d(root);
    BaseGraph g(2, 2, 1), h(3, 3, 1);
    EXPECT_TRUE(root->Has("sequenceStep/VELAX/graph/timer")); // the missing step is inserted
    EXPECT_EQ(g.GetInfoNode(), h.GetInfoNode());
    // A second step is appended, so a graph built from now on reports below entry [1] of the list,
    // while g and h were attached to the first.
    root->Get("sequenceStep", ParamNode::APPEND);
    BaseGraph later(1, 1, 1);
    EXPECT_EQ(later.GetInfoNode(), root->GetList("sequenceStep")[1]->Get("VELAX/graph"));
    // Without grids the growth rule of the row-size estimate takes d = 3.
    SBMBlockDefinition block = Block(4, 4);
    GraphManager m;
    m.SetupInit(1, false, 0, false, 0, 0, false);
    m.RegisterBlock(0, &block);
    Couple(m, {1, 2, 3, 4});
    // The factor 27 / 8 is 1.5 to the power 3, applied to the 4 equations of the element. The
    // arithmetic is unsigned: 108 / 8 gives 13.
    EXPECT_EQ(m.GetEstimatedRowSize(), 4u * 27 / 8);
  }
  BaseGraph detached(1, 1, 1);
  EXPECT_EQ(detached.GetInfoNode()->GetName(), "graph");
  EXPECT_FALSE(detached.GetInfoNode()->GetParent());
}

// One input with its expected result. An entry of perm is the new 1-based number of the node at
// that position: {2, 3, 1} sends node 3 to the front. A profile adds up, over the rows, the
// distance from the first entry to the diagonal, the diagonal included: the path of four nodes
// gives 1 + 2 + 2 + 2 = 7.
struct SloanCase {
  const char* name;
  std::vector<std::vector<UInt>> lists; // 1-based neighbours
  std::vector<UInt> perm;
  double oldProfile, newProfile;
};

TEST(Sloan, SmallGraphs) {
  const std::vector<SloanCase> cases = {
      {"isolated nodes", {{}, {}, {}}, {1, 2, 3}, 3, 3},
      {"path", {{2}, {1, 3}, {2, 4}, {3}}, {1, 2, 3, 4}, 7, 7},
      // Node 3 alone has degree 0 and is numbered first; then the pair 1-2.
      {"two components", {{2}, {1}, {}}, {2, 3, 1}, 4, 4},
      {"reversed path", {{2}, {1, 3}, {2}}, {1, 2, 3}, 5, 5},
  };
  for (const SloanCase& c : cases) {
    StdVector<std::vector<UInt>> lists(c.lists.size());
    for (std::size_t k = 0; k < c.lists.size(); ++k)
      lists[k] = c.lists[k];
    // Starts empty; Sloan works through the two pointers and fills it, so both vectors have to
    // outlive the object. GetReduction() is asked after Reorder(), when both profiles are known.
    StdVector<UInt> perm;
    Sloan sloan(&lists, &perm);
    sloan.Reorder();
    double before = 0, after = 0;
    sloan.GetReduction(before, after);
    EXPECT_EQ(std::vector<UInt>(perm.begin(), perm.end()), c.perm) << c.name;
    EXPECT_EQ(before, c.oldProfile) << c.name;
    EXPECT_EQ(after, c.newProfile) << c.name;
  }
}

} // namespace
} // namespace Tessaron

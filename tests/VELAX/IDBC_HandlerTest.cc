// Dirichlet handling: the Dirichlet coupling graph under reordering, the
// handler factory, elimination through companion matrices and the penalty
// method, on one block with 3 free and 2 Dirichlet equations.

#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/Graph/GraphManager.hh"
#include "VELAX/Graph/IDBC_Graph.hh"
#include "VELAX/SBMBlockDefinition.hh"
#include "VELAX/algsys/GenerateIDBC_HandlerObject.hh"
#include "VELAX/algsys/IDBC_Handler.hh"
#include "VELAX/algsys/IDBC_HandlerPenalty.hh"
#include "VELAX/algsys/IDBC_HandlerVoid.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron {
namespace {

using Test::ErrorOf;
using Pairs = std::set<std::pair<UInt, UInt>>;
using Refusals = std::vector<std::pair<std::function<void()>, std::string>>;

// For a Dirichlet graph the first number is the 0-based free row and the second the 0-based
// Dirichlet column, so equation 4 of a block with 3 free ones shows up as column 0.
Pairs PairsOf(const BaseGraph& g) {
  Pairs pairs;
  for (UInt i = 0; i < g.GetNumRows(); ++i)
    for (UInt k = g.GetRowPointer()[i]; k < g.GetRowPointer()[i + 1]; ++k)
      pairs.insert({i, g.GetColPointer()[k]});
  return pairs;
}

// Runs the calls in list order and compares the whole message. The lambdas capture by reference
// and run here, so they see the objects in their state at this moment. On failure the printed k
// tells which entry of the list it was.
void CheckRefusals(const Refusals& refusals) {
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
}

//! One SBM block of numEqns equations, the first numFree free, coupled by
//! the given elements and finalised with the ordering.
struct OneBlock {
  // Declared before graphs, because the manager is given its address: members are destroyed in
  // reverse order, so the definition outlives the manager.
  SBMBlockDefinition def;
  GraphManager graphs;

  // Goes through the order the manager requires: announce the number of blocks, register, add the
  // couplings, finalise. After construction the graphs are complete and the permutation can be
  // fetched. Each inner list is one element with 1-based equation numbers, free and Dirichlet
  // mixed.
  OneBlock(UInt numEqns, UInt numFree, const std::vector<std::vector<int>>& elements,
           ReorderingType ordering) {
    def.numEqns = numEqns;
    def.lastFreeIndex = numFree;
    graphs.SetupInit(1, false, 0, false, 0, 0, false);
    graphs.RegisterBlock(0, &def);
    for (const auto& eqns : elements) {
      StdVector<UInt> blocks(UInt(eqns.size()), 0);
      StdVector<int> numbers(eqns.begin(), eqns.end());
      graphs.AddElementCouplings(blocks, numbers, blocks, numbers, true);
    }
    graphs.FinaliseAssembly(StdVector<ReorderingType>{ordering});
  }
};

// The expected rows are expressed through p, so the test does not depend on the numbering METIS
// chooses. Equation 5 with Dirichlet 9 gives row p[4] - 1 and column 0; equations 4 and 3 with
// Dirichlet 10 give rows p[3] - 1 and p[2] - 1 in column 1.
TEST(IDBC_Graph, MetisMovesRowsNotColumns) {
  // A path of 8 free equations, 9 and 10 Dirichlet, coupled at both ends.
  const std::vector<int> path{5, 3, 7, 1, 8, 2, 6, 4};
  std::vector<std::vector<int>> elements;
  for (std::size_t k = 0; k + 1 < path.size(); ++k)
    elements.push_back({path[k], path[k + 1]});
  elements.push_back({5, 9});
  elements.push_back({4, 10});
  elements.push_back({3, 10});
  OneBlock b(10, 8, elements, METIS);
  Permutation p;
  b.graphs.GetReordering(0, p);
  ASSERT_EQ(p.GetSize(), 8u);
  const IDBC_Graph& g = *b.graphs.GetIDBCGraph(0, 0);
  EXPECT_EQ(g.GetNumCols(), 2u);
  EXPECT_EQ(PairsOf(g), (Pairs{{p[4] - 1, 0}, {p[3] - 1, 1}, {p[2] - 1, 1}}));

  // An empty permutation means that rows keep their numbers. Without couplings the graph still
  // gets its full row pointer array, 3 + 1 entries, all 0; with one coupling the pair (2, 1) stays
  // where it was entered.
  IDBC_Graph empty(3, 2, 1);
  empty.FinaliseAssembly(Permutation());
  EXPECT_EQ(std::vector<UInt>(empty.GetRowPointer(), empty.GetRowPointer() + 4),
            std::vector<UInt>(4, 0));
  IDBC_Graph kept(3, 2, 1);
  kept.AddCouplings({2}, {1});
  kept.FinaliseAssembly(Permutation());
  EXPECT_EQ(PairsOf(kept), (Pairs{{2, 1}}));
}

//! Free equations 1..3, Dirichlet 4 and 5; free rows 0 and 1 couple with
//! Dirichlet 0, rows 1 and 2 with Dirichlet 1.
OneBlock ThreeFreeTwoFixed() {
  // The element {1, 3} joins two free equations that the other elements leave uncoupled and adds
  // no Dirichlet pair. The object is returned as an unnamed temporary and thus built directly in
  // the caller's variable, so the address of def given to the manager stays right. A named local
  // that gets moved or copied could break that.
  return OneBlock(5, 3, {{1, 2, 4}, {2, 3, 5}, {1, 3}}, NO_REORDERING);
}

// Builds a vector with one block whose length is the number of values given: 3 for the free
// equations alone, 5 when the Dirichlet ones follow, as in a solution.
std::unique_ptr<SBM_Vector> Rhs(const std::vector<Double>& values) {
  auto v = std::make_unique<SBM_Vector>(1, NO_ENTRY_TYPE);
  auto* block = new Vector<Double>(UInt(values.size()));
  block->Assign(values.data(), UInt(values.size()));
  v->SetSubVector(block, 0);
  return v;
}

std::vector<Double> Values(const SBM_Vector& v) {
  // The cast is to a reference, so a block of another entry type ends in an exception and not in a
  // null pointer.
  const auto& b = dynamic_cast<const Vector<Double>&>(v.GetSubVector(0));
  return std::vector<Double>(b.GetPointer(), b.GetPointer() + b.GetSize());
}

void ExpectNear(const std::vector<Double>& got, const std::vector<Double>& want) {
  // A failed ASSERT leaves this helper alone, which keeps the loop from reading past the shorter
  // vector; the calling test goes on. The tolerance below is absolute, so for values around 1e13
  // it amounts to a demand for exact equality.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], 1e-13) << k;
}

// The choice depends on the number of Dirichlet equations per block and on the overload. With all
// counts 0 the void handler is made, with or without the harmonic arguments. The overload without
// graphs makes the penalty handler even for a count of 0. A count of 2 with graphs gives the
// eliminating handler.
TEST(IDBC_HandlerFactory, ChoosesTheHandler) {
  Tessaron::Test::InitStartupTables();
  OneBlock b = ThreeFreeTwoFixed();
  const std::set<FEMatrixType> used{SYSTEM, STIFFNESS};
  std::unique_ptr<BaseIDBC_Handler> h(
      GenerateIDBC_HandlerObject(used, &b.graphs, StdVector<UInt>{0, 0, 0}, DOUBLE));
  EXPECT_NE(dynamic_cast<IDBC_HandlerVoid*>(h.get()), nullptr);
  h.reset(GenerateIDBC_HandlerObject(used, &b.graphs, StdVector<UInt>{0, 0}, DOUBLE, 1, 2));
  EXPECT_NE(dynamic_cast<IDBC_HandlerVoid*>(h.get()), nullptr);
  h.reset(GenerateIDBC_HandlerObject(StdVector<UInt>{0}, DOUBLE));
  EXPECT_NE(dynamic_cast<IDBC_HandlerPenalty<Double>*>(h.get()), nullptr);
  h.reset(GenerateIDBC_HandlerObject(used, &b.graphs, StdVector<UInt>{2}, COMPLEX));
  EXPECT_NE(dynamic_cast<IDBC_Handler<Complex>*>(h.get()), nullptr);
  IDBC_HandlerVoid none;
  Double v = 0;
  // One block with Dirichlet equations is enough to need a real handler: {0, 3} reaches the type
  // check and INTEGER is refused. The harmonic arguments demand COMPLEX once a count is not 0. In
  // the last entry h still holds the Complex handler from above, so the Double overload falls
  // through to the refusal of the base class.
  CheckRefusals({
      {[&] { GenerateIDBC_HandlerObject(used, &b.graphs, StdVector<UInt>{0, 3}, INTEGER); },
       "GenerateIDBC_HandlerObject: Cannot generate IDBC_Handler<T> object with T = 'integer'"},
      {[&] { GenerateIDBC_HandlerObject(used, &b.graphs, StdVector<UInt>{2}, DOUBLE, 1, 2); },
       "GenerateIDBC_HandlerObject: Can only generate IDBC_HandlerMH<Complex>  not for T = "
       "'double'"},
      {[&] { GenerateIDBC_HandlerObject(StdVector<UInt>{1}, INTEGER); },
       "GenerateIDBC_HandlerObject: Cannot generate IDBC_HandlerPenalty<T> object with T = "
       "'integer'"},
      {[&] { none.GetIDBC(0, 1, v, false); },
       "BaseIDBC_Handler::GetIDBC: The derived class does obviously not support the Double "
       "version of this interface! So it is probably a Complex instance!"},
      {[&] { none.PrintIDBCVector(); }, "Not implemented here"},
      {[&] { h->AddWeightFixedToFree(STIFFNESS, 0, 0, 0, 0, 1.0); },
       "BaseIDBC_Handler::AddWeightFixedToFree: The derived class does obviously not support the "
       "Double version of this interface! So it is probably a Complex instance!"},
  });
  // The mirrored case: a Double handler refuses the Complex overload, with the two type names
  // exchanged in the message.
  IDBC_Handler<Double> real(used, &b.graphs, 1);
  CheckRefusals({{[&] { real.AddWeightFixedToFree(STIFFNESS, 0, 0, 0, 0, Complex(1)); },
                  "BaseIDBC_Handler::AddWeightFixedToFree: The derived class does obviously not "
                  "support the Complex version of this interface! So it is probably a Double "
                  "instance!"}});
}

//! The stiffness companion [[2, 0], [-1, 3], [0, 0.5]] and a mass one that
//! BuildSystemMatrix must leave out.
void FillCompanions(IDBC_Handler<Double>& h) {
  // The last two indices are the free row and the Dirichlet column, both counted from 0. Add
  // accumulates, so entry (1, 1) becomes 1 + 2 = 3, while Set writes its value outright. The
  // handler must have been built with STIFFNESS and MASS among its matrices.
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 0, 0, 2.0);
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 1, 0, -1.0);
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 1, 1, 1.0);
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 1, 1, 2.0);
  h.SetWeightFixedToFree(STIFFNESS, 0, 0, 2, 1, 0.5);
  h.AddWeightFixedToFree(MASS, 0, 0, 0, 0, 100.0);
}

// Follows one handler through its states. Adding Dirichlet values to a right-hand side needs a
// system companion from BuildSystemMatrix(), and taking them off again needs values and matrices
// unchanged since the last addition. Each of these rules is first used and then violated.
TEST(IDBC_Handler, EliminationMovesValuesToTheRightHandSide) {
  Tessaron::Test::InitStartupTables();
  OneBlock b = ThreeFreeTwoFixed();
  IDBC_Handler<Double> h({SYSTEM, STIFFNESS, MASS}, &b.graphs, 1);
  EXPECT_EQ(h.GetNumFreeEqns(0), 3u);
  EXPECT_EQ(h.GetNumFixedEqns(0), 2u);
  FillCompanions(h);
  // Dirichlet values are addressed by the 1-based equation number in the block, here 4 and 5,
  // unlike the 0-based columns of the weights.
  h.SetIDBC(0, 4, 1.5);
  h.SetIDBC(0, 5, -2.0);
  Double v;
  h.GetIDBC(0, 5, v, false);
  EXPECT_EQ(v, -2.0);
  auto rhs = Rhs({1, 2, 3});
  CheckRefusals({{[&] { h.AddIDBCToRHS(*rhs, false); },
                  "IDBCHandler::AddIDBCToRHS: Internal error! Refusing to add Dirichlet BCs, "
                  "since addIDBCPossible_ = false! Did you call BuildSystemMatrix()?"}});
  BaseIDBC_Handler::ColIndices cols;
  // The map holds a factor for each matrix. The factor 0 for MASS has to keep its weight of 100
  // out of the sum, so the first system entry stays 2.
  h.BuildSystemMatrix(std::map<FEMatrixType, Double>{{STIFFNESS, 1.0}, {MASS, 0.0}}, cols);
  h.GetWeightFixedToFree(SYSTEM, 0, 0, 0, 0, v);
  EXPECT_EQ(v, 2.0) << "the mass companion was added";
  // b - C u with C = [[2, 0], [-1, 3], [0, 0.5]], u = (1.5, -2).
  h.AddIDBCToRHS(*rhs, false);
  // By rows: 1 - 2 * 1.5 = -2; 2 - (-1 * 1.5 + 3 * -2) = 9.5; 3 - 0.5 * -2 = 4.
  ExpectNear(Values(*rhs), {-2.0, 9.5, 4.0});
  h.RemoveIDBCFromRHS(*rhs, false);
  ExpectNear(Values(*rhs), {1, 2, 3});
  // Increments: b - C (u_new - u_old), u_new = (2.5, -1).
  h.UpdateOldIDBC();
  h.AddIDBCToRHS(*rhs, true);
  ExpectNear(Values(*rhs), {1, 2, 3});
  h.SetIDBC(0, 4, 2.5);
  h.SetIDBC(0, 5, -1.0);
  // Values set after the last addition would make the removal put back a different amount than was
  // taken off, hence the refusal until AddIDBCToRHS() has run again.
  CheckRefusals({{[&] { h.RemoveIDBCFromRHS(*rhs, true); },
                  "IDBCHandler::RemoveIDBCFromRHS: Internal error! Refusing to remove Dirichlet "
                  "BCs, since remIDBCPossible_ = false! Either FE matrices or Dirichlet values "
                  "have changed since last call to AddIDBCToRHS()!"}});
  rhs = Rhs({1, 2, 3});
  h.AddIDBCToRHS(*rhs, true);
  // Both increments are 1 (2.5 - 1.5 and -1 + 2), so the row sums 2, 2 and 0.5 of the companion
  // are subtracted from 1, 2 and 3.
  ExpectNear(Values(*rhs), {-1.0, 0.0, 2.5});
  h.RemoveIDBCFromRHS(*rhs, true);
  ExpectNear(Values(*rhs), {1, 2, 3});
  // The last argument selects the increment: 2.5 - 1.5 = 1, where false would give the value
  // itself.
  h.GetIDBC(0, 4, v, true);
  EXPECT_EQ(v, 1.0);

  auto sol = Rhs({9, 9, 9, 9, 9});
  h.SetIDBCInSol(*sol, false);
  // The free part keeps its 9s; the Dirichlet values are written behind the three free entries.
  ExpectNear(Values(*sol), {9, 9, 9, 2.5, -1.0});
  // Clearing the system companion withdraws the permission to add, so BuildSystemMatrix() has to
  // be called again first.
  h.InitMatrix(SYSTEM);
  CheckRefusals({{[&] { h.AddIDBCToRHS(*rhs, false); },
                  "IDBCHandler::AddIDBCToRHS: Internal error! Refusing to add Dirichlet BCs, "
                  "since addIDBCPossible_ = false! Did you call BuildSystemMatrix()?"}});
}

// Queued factors for one equation are summed up and applied at the flush: 1 + 2 = 3 times the
// column (2, -1, 0) gives (6, -3, 0). The product is added with a plus sign, whereas
// AddIDBCToRHS() subtracts. Both ways work on the named matrix itself, so no BuildSystemMatrix()
// is needed.
TEST(IDBC_Handler, QueueFlushAndRefusals) {
  Tessaron::Test::InitStartupTables();
  OneBlock b = ThreeFreeTwoFixed();
  IDBC_Handler<Double> h({SYSTEM, STIFFNESS}, &b.graphs, 1);
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 0, 0, 2.0);
  h.AddWeightFixedToFree(STIFFNESS, 0, 0, 1, 0, -1.0);
  auto rhs = Rhs({0, 0, 0});
  h.QueueFixedToFreeRHS(0, 4, 1.0);
  auto other = Rhs({0, 0, 0});
  // The direct call applies its factor 10 at once to the vector it is given and leaves the queue
  // untouched, as the later flush with the factor 3 shows.
  h.AddFixedToFreeRHS(STIFFNESS, 0, 4, *other, 10.0);
  ExpectNear(Values(*other), {20.0, -10.0, 0.0});
  h.QueueFixedToFreeRHS(0, 4, 2.0);
  h.FlushQueuedFixedToFreeRHS(STIFFNESS, *rhs);
  ExpectNear(Values(*rhs), {6.0, -3.0, 0.0});
  // The first flush empties the queue, so a second one adds nothing.
  h.FlushQueuedFixedToFreeRHS(STIFFNESS, *rhs);
  ExpectNear(Values(*rhs), {6.0, -3.0, 0.0});
  Double v;
  // Equation 3 is the last free one and 6 lies past the last, so the valid range 4..5 is checked
  // on both sides. A block that does not exist gets the same message as a wrong equation. MASS is
  // refused because this handler was built without it. The constructor reports the empty matrix
  // set even though its graph pointer is null too.
  CheckRefusals({
      {[&] { h.InitMatrix(MASS); }, "IDBC_Handler::InitMatrix: Received invalid matrix identifier '6'"},
      {[&] { h.AddWeightFixedToFree(MASS, 0, 0, 0, 0, 1.0); },
       "IDBC_Handler::AddWeightFixedToFree: Received invalid matrix identifier '6'"},
      {[&] { h.AddWeightFixedToFree(STIFFNESS, 0, 1, 0, 0, 1.0); },
       "IDBC_Handler::AddWeightFixedToFree: There is no companion block for the SBM block pair (0,1)"},
      {[&] { h.SetIDBC(0, 3, 1.0); }, "IDBC_Handler::SetIDBC: Index 3 in sbmBlock #0 is no Dirichlet entry"},
      {[&] { h.GetIDBC(0, 6, v, false); }, "IDBC_Handler::GetIDBC: Index 6 in sbmBlock #0 is no Dirichlet entry"},
      {[&] { h.QueueFixedToFreeRHS(1, 4, 1.0); },
       "IDBC_Handler::QueueFixedToFreeRHS: Index 4 in sbmBlock #1 is no Dirichlet entry"},
      {[&] { h.AddFixedToFreeRHS(DAMPING, 0, 4, *rhs, 1.0); },
       "IDBC_Handler::AddFixedToFreeRHS: Received invalid matrix identifier '3'"},
      {[] { IDBC_Handler<Double>({}, nullptr, 0); },
       "IDBC_Handler::IDBC_Handler: Call to constructor with empty usedFEMatrices set!"},
  });
}

TEST(IDBC_Handler, MultiharmonicCompanionsCoupleTheBand) {
  Tessaron::Test::InitStartupTables();
  SBMBlockDefinition def;
  def.numEqns = 5;
  def.lastFreeIndex = 3;
  GraphManager graphs;
  // Three harmonic blocks, each coupled with its right neighbour.
  graphs.SetupInit(3, false, 0, true, 3, 3, false);
  graphs.RegisterBlock(&def);
  StdVector<UInt> blocks{0, 0, 0};
  StdVector<int> eqns{1, 2, 4};
  // The element is entered once, with block number 0 and Dirichlet equation 4, and still every
  // block pair in the band gets its companion.
  graphs.AddElementCouplings(blocks, eqns, blocks, eqns, true);
  graphs.FinaliseAssembly(StdVector<ReorderingType>(3, NO_REORDERING));
  std::unique_ptr<BaseIDBC_Handler> h(GenerateIDBC_HandlerObject(
      {SYSTEM, STIFFNESS}, &graphs, StdVector<UInt>{2, 2, 2}, COMPLEX, 1, 2));
  // The harmonic handler can be used through IDBC_Handler<Complex>; the reference cast would throw
  // if the factory had made another kind.
  auto& mh = dynamic_cast<IDBC_Handler<Complex>&>(*h);
  const SBM_Matrix& c = mh.GetCompanion(STIFFNESS);
  ASSERT_EQ(c.GetNumRows(), 3u);
  Pairs present;
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      if (c.GetPointer(i, j) != nullptr)
        present.insert({i, j});
  // Three diagonal pairs and two on either side make seven; the corners (0, 2) and (2, 0) lie
  // outside the band and have null pointers.
  EXPECT_EQ(present, (Pairs{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  // Indices beyond the three diagonal blocks are asked as well: each of them gives the 3 free and
  // 2 Dirichlet equations of the single registered definition.
  for (UInt e = 0; e < 7; ++e) {
    EXPECT_EQ(mh.GetNumFreeEqns(e), 3u) << e;
    EXPECT_EQ(mh.GetNumFixedEqns(e), 2u) << e;
  }
  mh.SetIDBC(1, 5, Complex(0, 2));
  Complex v;
  mh.GetIDBC(1, 5, v, false);
  EXPECT_EQ(v, Complex(0, 2));
}

// Here Dirichlet equations are no separate range at the end: any row can be one, up to the number
// given for its block. The constructor argument 2 is that number. Rows are counted from 1 and
// listed in the order in which they were first set, so 7 comes before 3.
TEST(IDBC_HandlerPenalty, PenaltyRowsAndRepeatedAdaptation) {
  IDBC_HandlerPenalty<Double> h(StdVector<UInt>{2});
  h.SetIDBC(0, 7, 2.0);
  h.SetIDBC(0, 3, 5.0);
  EXPECT_EQ(std::vector<UInt>(h.GetFixedEqns(0).begin(), h.GetFixedEqns(0).end()),
            (std::vector<UInt>{7, 3}));
  // Setting row 7 again replaces its value and takes no further place, so the limit of 2 is not
  // exceeded.
  h.SetIDBC(0, 7, 4.0);
  Double v;
  h.GetIDBC(0, 7, v, false);
  EXPECT_EQ(v, 4.0);
  h.SetIDBC(0, 7, 2.0);
  auto rhs = Rhs({1, 1, 1, 1, 1, 1, 1, 1});
  h.AddIDBCToRHS(*rhs, false);
  // Before the first AdaptSystemMatrix() the penalty is 0, so the Dirichlet rows, indices 2 and 6,
  // become 0 times their value. The old entry is overwritten, not added to.
  ExpectNear(Values(*rhs), {1, 1, 0, 1, 1, 1, 0, 1});

  SBM_Matrix sys(1, 1, false);
  sys.SetSubMatrix(0, 0, DOUBLE, SPARSE_NON_SYM, 8, 8, 0);
  auto& a = dynamic_cast<CRS_Matrix<Double>&>(*sys.GetPointer(0, 0));
  StdVector<UInt> rp{0, 1, 2, 3, 4, 5, 6, 7, 8}, ci{0, 1, 2, 3, 4, 5, 6, 7};
  // A purely diagonal matrix. Its largest magnitude is the negative entry -4, so the penalty has
  // to be taken from absolute values.
  a.SetFromCSR(rp, ci, StdVector<Double>{1, -4, 2, 3, 1, 0.5, 1, 2});
  // The penalty is 1e12 times 4. The second pass must give the same value: if it took the 4e12 now
  // standing in the Dirichlet rows as the largest entry, the penalty would grow to 4e24. Row index
  // 1 shows that free rows keep their diagonal.
  for (int pass = 0; pass < 2; ++pass) {
    h.AdaptSystemMatrix(sys);
    EXPECT_EQ(h.GetPenaltyValue(), 4e12) << pass;
    EXPECT_EQ(a.GetDiagValue(6), 4e12);
    EXPECT_EQ(a.GetDiagValue(2), 4e12);
    EXPECT_EQ(a.GetDiagValue(1), -4.0);
  }
  rhs = Rhs({1, 1, 1, 1, 1, 1, 1, 1});
  h.AddIDBCToRHS(*rhs, false);
  // Penalty times value: 4e12 * 5 = 2e13 and 4e12 * 2 = 8e12. The former 1 in these rows is gone;
  // a sum such as 8e12 + 1 can be held exactly by a Double and would fail the comparison.
  ExpectNear(Values(*rhs), {1, 1, 2e13, 1, 1, 1, 8e12, 1});
  h.RemoveIDBCFromRHS(*rhs, false);
  // The removal leaves the penalty rows as they are, since the overwritten entries cannot be
  // restored from the values.
  EXPECT_EQ(Values(*rhs)[6], 8e12);
  auto sol = Rhs(std::vector<Double>(8, 0.0));
  h.SetIDBCInSol(*sol, false);
  ExpectNear(Values(*sol), {0, 0, 5, 0, 0, 0, 2, 0});
  // With both places taken, a new row 5 is refused, while setting 7 or 3 again would still work.
  // Companion operations such as AddFixedToFreeRHS() are not offered by this handler, so the call
  // ends in the base class, whose message speaks of a Complex instance although this one is
  // Double.
  CheckRefusals({
      {[&] { h.SetIDBC(0, 5, 1.0); },
       "IDBC_HandlerPenalty::SetIDBC: sbmBlock #0 has 2 Dirichlet equations, row 5 would be one more"},
      {[&] { h.GetIDBC(0, 5, v, false); }, "Index 5 in sbmBlock #0 is no Dirichlet entry"},
      {[&] { h.PrintIDBCVector(); }, "Not implemented here"},
      {[&] { h.AddFixedToFreeRHS(STIFFNESS, 0, 7, *rhs, 1.0); },
       "BaseIDBC_Handler::AddFixedToFreeRHS: The derived class does obviously not support the "
       "Double version of this interface! So it is probably a Complex instance!"},
      {[&] { h.SetIDBC(0, 7, Complex(1)); },
       "BaseIDBC_Handler::SetIDBC: The derived class does obviously not support the Complex "
       "version of this interface! So it is probably a Double instance!"},
  });
}

} // namespace
} // namespace Tessaron

// Registration of functions and blocks, couplings, graph finalisation with
// reordering, and the equation report.

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Takes AlgebraicSys through its set-up without solving, and compares the tables and report it
// leaves behind with hand-worked numbers. The calls follow a fixed order: Init, function names and
// equation counts, blocks, FinishRegistration, couplings, element graphs, FinaliseGraphs; a test
// stops as soon as it has what it checks. Equation and row numbers count from 1, while function
// and block ids count from 0. RowsOf copies one function's equation-to-row index of a block into
// an ordered map, so that a test can compare it with a literal. TwoFunctions and GridSystem return
// systems with their element graphs entered, ready for FinaliseGraphs.
std::map<UInt, UInt> RowsOf(const AlgebraicSys& sys, UInt block, UInt fct) {
  const auto& index = sys.GetBlockDefinition(block).eqnIndex[fct];
  return std::map<UInt, UInt>(index.begin(), index.end());
}

// The set {-7, 0, 2, 3, 6} with last free equation 5 drops the 0 and the sign of -7. The free
// equations 2 and 3 then take rows 1 and 2, and the Dirichlet equations 6 and 7 take rows 3 and 4.
// Both ways of handling Dirichlet values give the same numbering.
TEST(AlgebraicSysRegistration, BlockRowsFreeFirstDirichletAfter) {
  for (bool penalty : {false, true}) {
    SysSettings s;
    s.penalty = penalty;
    NodePtr param, info;
    auto sys = NewSys(s, param, info);
    sys->Init(1, false);
    EXPECT_EQ(sys->RegisterFct("u"), 0u);
    sys->SetFctNumEqns(0, 7, 5);
    EXPECT_EQ(sys->DefineSBMBlock({{0, {-7, 0, 2, 3, 6}}}, false), 0u);
    EXPECT_EQ(RowsOf(*sys, 0, 0), (std::map<UInt, UInt>{{2, 1}, {3, 2}, {6, 3}, {7, 4}})) << penalty;
    const SBMBlockDefinition& def = sys->GetBlockDefinition(0);
    EXPECT_EQ(def.numEqns, 4u);
    // Penalty treats Dirichlet rows as unknowns, so the free range covers all 4 rows; elimination
    // ends it at row 2. The count of fixed equations below stays 2 either way.
    EXPECT_EQ(def.lastFreeIndex, penalty ? 4u : 2u);
    EXPECT_EQ(sys->GetBlockNumFixed()[0], 2u);
    EXPECT_EQ(info->Get("setup/idbcHandling")->As<std::string>(), penalty ? "penalty" : "elimination");

    StdVector<UInt> blocks, rows;
    // Signs are ignored here as well: -3 finds row 2. Equation 0 and equation 1, which was put in
    // no block, both give row 0, which no real row uses.
    sys->MapEqnsToSBMIndices(0, StdVector<int>{2, -3, 6, 7, 0, 1}, blocks, rows);
    EXPECT_EQ(std::vector<UInt>(rows.begin(), rows.end()), (std::vector<UInt>{1, 2, 3, 4, 0, 0}));
    // The result is indexed by equation - 1: rows[6] belongs to equation 7 and rows[1] to equation
    // 2.
    sys->GetFctSBMIndices(0, blocks, rows);
    EXPECT_EQ(rows[6], 4u);
    EXPECT_EQ(rows[1], 1u);
  }
}

// The set holds -2 and 2 as two different ints, but they name the same equation. It must be
// counted once, or the block would get a third row that no equation owns.
TEST(AlgebraicSysRegistration, AnEquationGivenWithBothSignsTakesOneRow) {
  NodePtr param, info;
  auto sys = NewSys(SysSettings(), param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 4, 4);
  sys->DefineSBMBlock({{0, {-2, 2, 3}}}, false);
  EXPECT_EQ(RowsOf(*sys, 0, 0), (std::map<UInt, UInt>{{2, 1}, {3, 2}}));
  EXPECT_EQ(sys->GetBlockDefinition(0).numEqns, 2u);
}

TEST(AlgebraicSysRegistration, RefusesBadIdsAndEquations) {
  NodePtr param, info;
  auto sys = NewSys(SysSettings(), param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 7, 5);
  // Equations 1 and 2 are taken here so that the later block {3, -2} collides on equation 2.
  sys->DefineSBMBlock({{0, {1, 2}}}, false);
  StdVector<UInt> b, r;
  // The lambdas run later, in the loop, against the same system while registration is still open.
  // A call that was refused but left something behind would therefore disturb the cases after it
  // and the checks below the loop.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { sys->RegisterFct("u"); }, "A FeFunction with name 'u' was already registered!"},
      {[&] { sys->RegisterFct("v"); },
       "AlgebraicSys::RegisterFct: function 'v' would be function 1, but Init announced 1 functions"},
      {[&] { sys->SetFctNumEqns(1, 3, 3); },
       "AlgebraicSys::SetFctNumEqns: function id 1 is not below the 1 functions of the system"},
      {[&] { sys->DefineSBMBlock({{1, {1}}}, false); },
       "AlgebraicSys::DefineSBMBlock: function id 1 is not below the 1 functions of the system"},
      {[&] { sys->DefineSBMBlock({{0, {3, 8}}}, false); },
       "AlgebraicSys::DefineSBMBlock: equation 8 of function 0 is beyond its 7 equations"},
      {[&] { sys->DefineSBMBlock({{0, {3, -2}}}, false); },
       "AlgebraicSys::DefineSBMBlock: equation 2 of function 0 already belongs to block 0"},
      {[&] { sys->MapEqnsToSBMIndices(2, StdVector<int>{1}, b, r); },
       "AlgebraicSys::MapEqnsToSBMIndices: function id 2 is not below the 1 functions of the system"},
      {[&] { sys->MapEqnsToSBMIndices(0, StdVector<int>{-9}, b, r); },
       "AlgebraicSys::MapEqnsToSBMIndices: equation 9 of function 0 is beyond its 7 equations"},
      {[&] { sys->GetFctSBMIndices(1, b, r); },
       "AlgebraicSys::GetFctSBMIndices: function id 1 is not below the 1 functions of the system"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(ErrorOf(cases[k].first), cases[k].second) << k;
  // The refused blocks changed nothing.
  EXPECT_EQ(sys->GetNumBlocks(), 1u);
  // Equation 3 was valid in both refused sets {3, 8} and {3, -2}. Its absence here shows that a
  // block is refused as a whole, not entered up to the bad equation.
  EXPECT_EQ(RowsOf(*sys, 0, 0), (std::map<UInt, UInt>{{1, 1}, {2, 2}}));
  sys->FinishRegistration();
  // The arguments from here on would be acceptable earlier, so the refusal comes from the finished
  // registration alone.
  EXPECT_EQ(ErrorOf([&] { sys->SetFctNumEqns(0, 3, 3); }),
            "Can not register new Functions after registration is completed");
  EXPECT_EQ(ErrorOf([&] { sys->DefineSBMBlock({{0, {4}}}, false); }),
            "Can not define new SBM matrix blocks after registration is completed");
}

// Condensation is asked for in the settings, but three situations affect it: two functions bring a
// warning and leave it on, an empty inner block turns it off, and a multiharmonic system refuses
// it in Init.
TEST(AlgebraicSysRegistration, EmptyBlocksAndStaticCondensationWarnings) {
  SysSettings s;
  s.condensation = true;
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  const auto warnings = WarningsOf([&] { sys->Init(2, false); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Static condensation is currently just implemented for systems with one "
                         "FeFunction only.However for mech-acou problems it works as the coupling "
                         "boundary contains no inner degrees of freedom.");
  EXPECT_TRUE(sys->IsStaticCondensation());
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 2, 2);
  // The second argument true marks the block as the inner one. With no equations in it there is
  // nothing to condense, so no block is added and the condensation flag is cleared.
  std::vector<std::string> empty = WarningsOf([&] {
    EXPECT_EQ(sys->DefineSBMBlock({{0, {}}}, true), AlgebraicSys::NO_BLOCK);
  });
  EXPECT_EQ(empty, std::vector<std::string>{"Implement dropping of empty block ..."});
  EXPECT_EQ(sys->GetNumBlocks(), 0u);
  EXPECT_FALSE(sys->IsStaticCondensation());

  NodePtr p2, i2;
  auto harm = NewSys(s, p2, i2, true, true);
  EXPECT_EQ(ErrorOf([&] { harm->Init(1, false); }),
            "Static condensation cannot be applied in a multiharmonic analysis!");
}

// A single block is solved directly. Two blocks qualify when condensation is on, since the second
// is then condensed out, and three do not qualify even with condensation.
TEST(AlgebraicSysRegistration, SolveOnFirstBlockByBlockCount) {
  struct Case {
    UInt numBlocks;
    bool condensation;
    bool expected;
  } cases[] = {{1, false, true}, {2, false, false}, {2, true, true}, {3, true, false}};
  for (const Case& c : cases) {
    SysSettings s;
    s.condensation = c.condensation;
    NodePtr param, info;
    auto sys = NewSys(s, param, info);
    sys->Init(1, false);
    sys->RegisterFct("u");
    sys->SetFctNumEqns(0, c.numBlocks, c.numBlocks);
    // Equation b + 1 goes alone into block b, so the number of blocks equals the number of
    // equations.
    for (UInt b = 0; b < c.numBlocks; ++b)
      sys->DefineSBMBlock({{0, {int(b + 1)}}}, false);
    sys->FinishRegistration();
    EXPECT_EQ(sys->IsSolveOnFirstBlock(), c.expected) << c.numBlocks << " " << c.condensation;
  }
}

//! Two functions of two equations each in blocks 0 and 1, coupled as
//! given, with element couplings entered for every registered pair.
std::unique_ptr<AlgebraicSys> TwoFunctions(bool selfSymmetric, bool crossSymmetric, NodePtr& param,
                                           NodePtr& info) {
  auto sys = NewSys(SysSettings(), param, info);
  sys->Init(2, false);
  sys->RegisterFct("u");
  sys->RegisterFct("p");
  sys->SetFctNumEqns(0, 2, 2);
  sys->SetFctNumEqns(1, 2, 2);
  sys->DefineSBMBlock({{0, {1, 2}}}, false);
  sys->DefineSBMBlock({{1, {1, 2}}}, false);
  sys->FinishRegistration();
  // This coupling is entered before the real ones with its third argument true. CouplingSymmetry
  // checks that it adds no matrix type and does not make the system complex.
  sys->RegisterFctCoupling(NO_FE_MATRIX, false, true, 0, 1);
  sys->RegisterFctCoupling(STIFFNESS, selfSymmetric, false, 0, 0);
  sys->RegisterFctCoupling(STIFFNESS, true, false, 1, 1);
  sys->RegisterFctCoupling(STIFFNESS, crossSymmetric, false, 0, 1);
  const StdVector<int> eqns{1, 2};
  sys->AddElementToGraph(0, eqns, 0, eqns, STIFFNESS, false);
  sys->AddElementToGraph(1, eqns, 1, eqns, STIFFNESS, false);
  // The pair (1, 0) is never entered by hand. The last argument decides whether the transposed
  // coupling is added along with (0, 1).
  sys->AddElementToGraph(0, eqns, 1, eqns, STIFFNESS, crossSymmetric);
  return sys;
}

TEST(AlgebraicSysRegistration, CouplingSymmetry) {
  using Pairs = std::set<std::pair<UInt, UInt>>;
  {
    NodePtr param, info;
    auto sys = TwoFunctions(true, true, param, info);
    // SYSTEM is listed although STIFFNESS is the one real type registered, and NO_FE_MATRIX is
    // left out.
    EXPECT_EQ(sys->GetMatrixTypes(), (std::set<FEMatrixType>{SYSTEM, STIFFNESS}));
    EXPECT_FALSE(sys->HasComplexMatrices()) << "a coupling of type 0 changes nothing";
    sys->FinaliseGraphs();
    EXPECT_TRUE(sys->HasSymmetricCouplings());
    EXPECT_EQ(sys->GetBlockCouplings(STIFFNESS), (Pairs{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(sys->IsBlockSymmetric(0));
  }
  {
    NodePtr param, info;
    auto sys = TwoFunctions(false, false, param, info);
    EXPECT_FALSE(sys->IsFctSymmetric(0));
    EXPECT_TRUE(sys->IsFctSymmetric(1));
    sys->FinaliseGraphs();
    EXPECT_FALSE(sys->HasSymmetricCouplings());
    // Without the symmetric flag (1, 0) is missing, in contrast to the four pairs above. Block 1
    // stays symmetric by itself, because its own coupling was registered as symmetric.
    EXPECT_EQ(sys->GetBlockCouplings(STIFFNESS), (Pairs{{0, 0}, {0, 1}, {1, 1}}));
    EXPECT_FALSE(sys->IsBlockSymmetric(0));
    EXPECT_TRUE(sys->IsBlockSymmetric(1));
  }
}

//! A 5 x 5 grid of nodes, equation = node + 1, the last two equations
//! Dirichlet, coupled by its 16 squares.
std::unique_ptr<AlgebraicSys> GridSystem(bool penalty, NodePtr& param, NodePtr& info) {
  SysSettings s;
  s.penalty = penalty;
  s.reordering = "Metis";
  auto sys = OneFunction(s, 25, 23, param, info);
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The square at i, j has its first corner at n = 5i + j + 1: the first one couples 1, 2, 6,
      // 7 and the last one 19, 20, 24, 25. Stopping i and j at 3 keeps n + 6 within the 25
      // equations.
      const int n = i * 5 + j + 1;
      const StdVector<int> eqns{n, n + 1, n + 5, n + 6};
      sys->AddElementToGraph(0, eqns, 0, eqns, SYSTEM, true);
    }
  return sys;
}

TEST(AlgebraicSysRegistration, MetisPermutesFreeRowsOnlyUnlessPenalty) {
  for (bool penalty : {false, true}) {
    NodePtr param, info;
    auto sys = GridSystem(penalty, param, info);
    sys->FinaliseGraphs();
    // Rows are read after FinaliseGraphs, where the reordering takes effect. Before it, equation e
    // sits in row e, so e != r means that the row was moved.
    const auto rows = RowsOf(*sys, 0, 0);
    std::set<UInt> seen;
    UInt moved = 0;
    for (const auto& [e, r] : rows) {
      seen.insert(r);
      moved += (e != r);
      if (!penalty && e > 23) {
        EXPECT_EQ(r, e) << "Dirichlet rows keep their numbers";
      }
    }
    // 25 different rows running from 1 to 25 make a true permutation: none is lost, doubled or out
    // of range.
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_EQ(*seen.begin(), 1u);
    EXPECT_EQ(*seen.rbegin(), 25u);
    EXPECT_GT(moved, 0u) << penalty;
    // With penalty the permutation spans all 25 rows, so at least one of the two Dirichlet
    // equations is expected to leave its place.
    if (penalty) {
      EXPECT_TRUE(rows.at(24) != 24 || rows.at(25) != 25) << "penalty rows are permuted too";
    }
  }
}

// Function u has 4 equations, 3 of them free, and p has 2 free ones. The totals must be 4 + 2 = 6
// equations, 3 + 2 = 5 free and 1 Dirichlet.
TEST(AlgebraicSysRegistration, EquationReport) {
  NodePtr param, info;
  auto sys = NewSys(SysSettings(), param, info);
  sys->Init(2, false);
  sys->RegisterFct("u");
  sys->RegisterFct("p");
  sys->SetFctNumEqns(0, 4, 3);
  sys->SetFctNumEqns(1, 2, 2);
  sys->DefineSBMBlock({{0, {1, 2, 3, 4}}}, false);
  sys->DefineSBMBlock({{1, {1, 2}}}, false);
  sys->FinishRegistration();
  const StdVector<int> e4{1, 2, 3, 4}, e2{1, 2};
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  sys->RegisterFctCoupling(SYSTEM, true, false, 1, 1);
  sys->AddElementToGraph(0, e4, 0, e4, SYSTEM, true);
  sys->AddElementToGraph(1, e2, 1, e2, SYSTEM, true);
  sys->FinaliseGraphs();
  NodePtr fcts = info->Get("setup/feFunctions");
  const auto list = fcts->GetList("function");
  // The sizes are asserted, not just expected, because the lines after them index into the lists.
  ASSERT_EQ(list.GetSize(), 2u);
  EXPECT_EQ(list[0]->Get("name")->As<std::string>(), "u");
  EXPECT_EQ(list[0]->Get("numDirichlet")->As<UInt>(), 1u);
  EXPECT_EQ(list[1]->Get("id")->As<UInt>(), 1u);
  EXPECT_EQ(list[1]->Get("usedInBlocks")->GetList("block")[0]->Get("id")->As<UInt>(), 1u);
  EXPECT_EQ(fcts->Get("totalNumEqns")->As<UInt>(), 6u);
  EXPECT_EQ(fcts->Get("totalNumFreeEqns")->As<UInt>(), 5u);
  EXPECT_EQ(fcts->Get("totalNumDirichlet")->As<UInt>(), 1u);
  const auto blocks = info->Get("setup/sbmBlocks")->GetList("block");
  ASSERT_EQ(blocks.GetSize(), 2u);
  EXPECT_EQ(blocks[0]->Get("size")->As<UInt>(), 4u);
  EXPECT_EQ(blocks[0]->Get("lastFreeIndex")->As<UInt>(), 3u);
  EXPECT_EQ(blocks[1]->Get("id")->As<UInt>(), 1u);
}

} // namespace
} // namespace Tessaron::Test

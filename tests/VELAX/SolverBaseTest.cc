// Solver interface: stopping rules, solve report and statistics, timers, the
// factorisation-cost warning, the solver as preconditioner.

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "MatVec/SBM_Vector.hh"
#include "SolverFixtures.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/StoppingWeights.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! Exposes the protected report and the stopping rule of the iterative base.
class ProbeSolver : public BaseIterativeSolver {
public:
  // Sets the protected members directly. The info root inserts missing children, so the cg node
  // exists from here on and the report has a place to go.
  ProbeSolver(ParamPtr x, ParamPtr info) {
    xml = x;
    infoNode = info->Get("cg");
  }
  void Setup(BaseMatrix&) override {}
  void Solve(const BaseMatrix&, const BaseVector&, BaseVector&) override {}
  void SetNewMatrixPattern() override {}
  SolverType GetSolverType() const override { return CG; }
  using BaseIterativeSolver::WriteSolveReport;
};

class ProbeDirect : public BaseDirectSolver {
public:
  explicit ProbeDirect(ParamPtr info) { infoNode = info->Get("directLDL"); }
  void Setup(BaseMatrix&) override {}
  void Solve(const BaseMatrix&, const BaseVector&, BaseVector&) override {}
  void SetNewMatrixPattern() override {}
  SolverType GetSolverType() const override { return DIRECT_LDL; }
};

// The threshold is the tolerance 0.1 times a reference norm: 5 for relNormRHS gives 0.5, and
// ||r0|| = 1 gives 0.1. Under absNorm it is the tolerance alone, which is 0.1 as well, so only the
// rule read back afterwards tells these two apart.
TEST(StoppingRule, ReferenceNormByRule) {
  Vector<Double> rhs(2), r0(2);
  rhs[0] = 3;
  rhs[1] = 4; // ||rhs|| = 5
  r0[0] = 1;  // ||r0|| = 1
  struct Case {
    // Null leaves the type unset, and the solver then writes its default rule into the element.
    const char* rule;
    bool zeroRhs;
    Double threshold;
    // The rule found in the element afterwards. With a zero right-hand side relNormRHS has nothing
    // to scale by, so the solver changes to relNormRes0 and records that.
    const char* ruleAfter;
  } cases[] = {
      {nullptr, false, 0.1, "relNormRes0"},
      {"absNorm", false, 0.1, "absNorm"},
      {"relNormRHS", false, 0.5, "relNormRHS"},
      {"relNormRHS", true, 0.1, "relNormRes0"},
      {"relNormRes0", false, 0.1, "relNormRes0"},
  };
  for (const Case& c : cases) {
    auto xml = Element("cg");
    if (c.rule)
      xml->Get("stoppingRule/type")->SetValue(std::string(c.rule));
    ProbeSolver s(xml, InfoRoot());
    Vector<Double> b = rhs;
    if (c.zeroRhs)
      b.Init();
    // A norm cannot be -1, so reading 1 afterwards proves that the call sets it under every rule,
    // even where the threshold does not use it.
    Double r0Norm = -1;
    EXPECT_DOUBLE_EQ(s.InitStoppingCriterion(0.1, b, r0, r0Norm, false), c.threshold) << c.rule;
    EXPECT_EQ(r0Norm, 1.0);
    EXPECT_EQ(xml->Get("stoppingRule/type")->As<std::string>(), c.ruleAfter);
  }
}

TEST(StoppingRule, ZeroResidualWarnsAndBadRulesRaise) {
  ProbeSolver s(Element("cg"), InfoRoot());
  // r0 stays zero here, so the relative threshold is 1e-6 * 0 = 0 and one warning is given instead
  // of an error.
  Vector<Double> b(2, 1.0), r0(2);
  Double r0Norm;
  WarningCatcher warnings;
  EXPECT_EQ(s.InitStoppingCriterion(1e-6, b, r0, r0Norm, false), 0.0);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "I like zeros! You too?");

  auto none = Element("cg");
  // noStopCritType is a known enumeration name that cannot be used as a rule, while relative, set
  // further down, is not a name at all. Hence the two different messages.
  none->Get("stoppingRule/type")->SetValue(std::string("noStopCritType"));
  ProbeSolver bad(none, InfoRoot());
  r0[0] = 1;
  EXPECT_EQ(MessageOf([&] { bad.InitStoppingCriterion(1, b, r0, r0Norm, false); }),
            "No valid stopping criterion supplied");
  // The solver shares this element and reads the rule at each call, so the same object now meets
  // the new text.
  none->Get("stoppingRule/type")->SetValue(std::string("relative"));
  EXPECT_EQ(MessageOf([&] { bad.InitStoppingCriterion(1, b, r0, r0Norm, false); }),
            "No enumeration value found in StopCritType for 'relative'\n A missing case implementation?");
  ProbeSolver noXml(nullptr, InfoRoot());
  EXPECT_EQ(MessageOf([&] { noXml.InitStoppingCriterion(1, b, r0, r0Norm, false); }),
            "cg solver: it reads its settings from a parameter element, and none was given");
}

TEST(StoppingRule, PenaltyRowsAreWeighedAndRelNormRHSTakesTheGivenRightHandSide) {
  // Row 1 is a penalty row: 4e12 weighed by 1e-12 reads 4, so ||.|| = 5.
  auto weights = std::make_shared<const StoppingWeights>(
      std::map<UInt, std::vector<UInt>>{{0, {1}}}, 1e-12);
  Vector<Double> v(3);
  v[0] = 3;
  v[1] = 4e12;
  EXPECT_DOUBLE_EQ(weights->Norm(v), 5.0);
  Vector<Complex> c(2);
  // The norm takes moduli: |3i| = 3 and 4e12 * 1e-12 = 4 give 5 again.
  c[0] = Complex(0, 3);
  c[1] = Complex(4e12, 0);
  EXPECT_DOUBLE_EQ(weights->Norm(c), 5.0);
  // In a block vector the rows belong to their block.
  SBM_Vector blocks(2, DOUBLE);
  blocks.GetSubVector(0).Resize(2);
  blocks.GetSubVector(1).Resize(3);
  blocks.GetSubVector(0).SetEntry(1, 4e12);
  blocks.GetSubVector(1).SetEntry(1, 3.0);
  // With row 1 of block 1 marked, its 3 shrinks to 3e-12 and the 4e12 in block 0 keeps its full
  // size. The next line marks block 0 instead, which leaves 4 and 3, hence 5.
  EXPECT_DOUBLE_EQ(StoppingWeights({{1, {1}}}, 1e-12).Norm(blocks), std::hypot(4e12, 3e-12));
  EXPECT_DOUBLE_EQ(StoppingWeights({{0, {1}}}, 1e-12).Norm(blocks), 5.0);
  // Unlike Norm, Weigh changes the vector itself, so v[1] is 4 from here on.
  weights->Weigh(v);
  EXPECT_DOUBLE_EQ(v[1], 4.0);
  // Rows 0 to 2 exist, and a row number beyond them raises with the block named.
  EXPECT_EQ(MessageOf([&] { StoppingWeights({{0, {7}}}, 1e-12).Weigh(v); }),
            "StoppingWeights: row 7 of block 0 lies outside its 3 rows");

  for (const char* rule : {"relNormRHS", "relNormRes0", "absNorm"}) {
    auto xml = Element("cg");
    xml->Get("stoppingRule/type")->SetValue(std::string(rule));
    ProbeSolver s(xml, InfoRoot());
    Vector<Double> b(3), r0(3), moved(3);
    b[1] = 8e12; // the penalty row's P u_D
    r0[0] = 6;
    r0[1] = 8e12;
    moved[0] = 2;
    // The weights go into every norm of the stopping rule, while the given vector takes the place
    // of b under relNormRHS.
    s.SetPenaltyStopping(weights, std::make_shared<Vector<Double>>(moved));
    Double r0Norm = -1;
    const Double threshold = s.InitStoppingCriterion(0.5, b, r0, r0Norm, false);
    // The weighed residual has the entries 6 and 8e12 * 1e-12 = 8, so its norm is 10 whatever the
    // rule.
    EXPECT_DOUBLE_EQ(r0Norm, 10.0) << rule;
    const std::string name = rule;
    // relNormRHS gives 0.5 * 2 = 1 from the given vector; the weighed b would have given 0.5 * 8 =
    // 4. absNorm keeps 0.5, and relNormRes0 gives 0.5 * 10 = 5.
    EXPECT_DOUBLE_EQ(threshold, name == "relNormRHS" ? 1.0 : name == "absNorm" ? 0.5 : 5.0) << rule;
    // A zero given right-hand side falls back to ||r0||, as a zero b does.
    if (name == "relNormRHS") {
      s.SetPenaltyStopping(weights, std::make_shared<Vector<Double>>(3));
      EXPECT_DOUBLE_EQ(s.InitStoppingCriterion(0.5, b, r0, r0Norm, false), 5.0);
    }
    // Without penalty stopping the plain norms come back.
    s.SetPenaltyStopping(nullptr, nullptr);
    // A zero right-hand side replaces the rule in the element, as the first test shows, so the
    // rule is set again before the plain norm is checked.
    xml->Get("stoppingRule/type")->SetValue(std::string(rule));
    s.InitStoppingCriterion(0.5, b, r0, r0Norm, false);
    EXPECT_DOUBLE_EQ(r0Norm, std::hypot(6.0, 8e12)) << rule;
  }
}

TEST(SolveReport, AppendsPerSolveAndAveragesIntegerIterations) {
  auto info = InfoRoot();
  ProbeSolver s(Element("cg"), info);
  Vector<Double> b(1, 1.0), r0(1, 2.0);
  Double r0Norm;
  // Has to come before the reports, since it sets the norm that their residual reductions are
  // divided by.
  s.InitStoppingCriterion(1e-6, b, r0, r0Norm, false); // reference norm 2
  s.WriteSolveReport(3, 0.5, true);
  s.WriteSolveReport(4, 1.0, false);
  // Each report adds its own solver element, so the results of earlier solves stay readable.
  const auto solves = info->Get("cg/process")->GetList("solver");
  ASSERT_EQ(solves.GetSize(), 2u);
  EXPECT_EQ(solves[0]->Get("numIter")->As<int>(), 3);
  EXPECT_EQ(solves[1]->Get("finalNorm")->As<double>(), 1.0);
  EXPECT_FALSE(solves[1]->Get("solutionIsOkay")->As<bool>());
  // The mean of 3 and 4 iterations is 3.5 and is cut to 3. The reductions are 0.5 / 2 = 0.25 and 1
  // / 2 = 0.5, with the mean 0.375, so the solve that failed counts too.
  EXPECT_EQ(info->Get("cg/summary/statistics/avgIterations")->As<UInt>(), 3u);
  EXPECT_DOUBLE_EQ(info->Get("cg/summary/statistics/avgResReduction")->As<double>(), 0.375);
}

TEST(SolverTimers, NewLabelledTimersReplaceTheNodes) {
  auto info = InfoRoot();
  CGSolver<Double> cg(Element("cg"), info);
  cg.InitTimers();
  auto first = cg.GetSolveTimer();
  // A second call makes new timers and puts them into the info nodes, so a timer fetched earlier
  // is no longer the one in use. Fetch timers after the last InitTimers.
  cg.InitTimers();
  EXPECT_NE(cg.GetSolveTimer(), first);
  EXPECT_EQ(info->Get("cg/summary/solve/timer")->AsTimer(), cg.GetSolveTimer());
  EXPECT_EQ(info->Get("cg/summary/setup/timer")->AsTimer(), cg.GetSolverSetupTimer());
  EXPECT_EQ(cg.GetPrecondType(), NO_PRECOND);
  EXPECT_EQ(MessageOf([&] { cg.SetTransposeMode(1); }), "Solver does not know transpose");
}

// 4096 MB itself passes and 4096.1 warns. Figures in the text are cut, not rounded: 4577.6 reads
// 4577. The GFlop part appears only when a flop count is given, 2.5e12 reading 2500.
TEST(CostWarning, WarnsOnceAboveTheLimits) {
  struct Case {
    Double entries, flops, memMB;
    bool warns;
    const char* text;
  } cases[] = {
      {0, 0, 4096, false, ""},
      {0, 0, 4096.1, true, "directLDL factorization uses about 4096 MB. Consider an iterative solver."},
      {4e8, 0, 0, true, "directLDL factorization uses about 4577 MB. Consider an iterative solver."},
      {1, 2.5e12, 10, true,
       "directLDL factorization uses about 10 MB and 2500 GFlop. Consider an iterative solver."},
      {1, 1e12, 10, false, ""},
  };
  for (const Case& c : cases) {
    auto info = InfoRoot();
    // The warning is given once per object, so each case needs a new solver and a new info tree.
    ProbeDirect d(info);
    // GoogleTest allows one stderr capture at a time, so each capture has to be closed before the
    // next one starts.
    testing::internal::CaptureStderr();
    const Double mem = d.WarnFactorisationCost(c.entries, false, c.flops, c.memMB);
    testing::internal::GetCapturedStderr();
    // A zero memMB asks for an estimate from the entries: 4e8 * 12 bytes / 1048576 = 4577.6 MB.
    if (c.memMB == 0) {
      EXPECT_NEAR(mem, 4577.6, 0.05);
    }
    EXPECT_EQ(info->Has("directLDL/summary/warning"), c.warns) << c.text;
    if (c.warns) {
      EXPECT_EQ(info->Get("directLDL/summary/warning")->As<std::string>(), c.text);
      // Once per object: larger figures later give no second warning.
      info->Get("directLDL/summary/warning")->SetValue(std::string("seen"), false);
      EXPECT_EQ(d.WarnFactorisationCost(0, true, 5e12, 9000), 9000);
      EXPECT_EQ(info->Get("directLDL/summary/warning")->As<std::string>(), "seen");
    }
  }
  ProbeDirect complexFactor(InfoRoot());
  testing::internal::CaptureStderr();
  // A complex entry counts 20 bytes where a real one counts 12, so 1048576 entries come to exactly
  // 20 MB.
  EXPECT_DOUBLE_EQ(complexFactor.WarnFactorisationCost(1048576, true, 0, 0), 20.0);
  testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace Tessaron::Test

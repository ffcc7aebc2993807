// The analysis position text, the matrix report of a detailed run and the
// order checks of the set-up.

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "support/DetailedRun.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Checks what the algebraic system tells its user: the text of an analysis position, the matrix
// figures in the info tree, and the errors for set-up steps taken too early or without what they
// need. The position tests compare AnalysisId::ToString for people and for file names, the latter
// without time and frequency. The system tests stop before any solve: one goes as far as
// CreateLinSys and reads the report, the others provoke a refusal and compare its full message.
TEST(AnalysisId, PositionTexts) {
  struct Case {
    AnalysisId id;
    const char* forPeople;
    const char* forFiles;
  };
  AnalysisId stepTime, iterAdjoint, label, timeZero, negativeTime, all;
  stepTime.step = 3;
  stepTime.time = 0.5;
  iterAdjoint.iter = 2;
  iterAdjoint.adjoint = true;
  label.label = "a:b";
  timeZero.time = 0.0;
  // A negative time counts as unset and prints nothing, while 0 is a real time and gives "time:0".
  // Likewise coupleIter 0 below is printed.
  negativeTime.time = -0.5;
  all.step = 1;
  all.freq = 1234567.0;
  all.coupleIter = 0;
  // In file names colons and commas turn into underscores and parentheses vanish. The label prints
  // as ":x,(y)", so after the separator it becomes "__x_y" with two underscores.
  all.label = "x,(y)";
  all.excite = "load:1";
  const Case cases[] = {
      {stepTime, "step:3_time:0.5", "step_3"},
      {iterAdjoint, "iter:2_adjoint", "iter_2_adjoint"},
      {label, ":a:b", "_a_b"},
      {AnalysisId(), "", ""},
      {timeZero, "time:0", ""},
      {negativeTime, "", ""},
      {all, "step:1_freq:1.23457e+06_coupleIter:0_:x,(y)_excite:load:1",
       "step_1_coupleIter_0__x_y_excite_load_1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.id.ToString(false), c.forPeople);
    EXPECT_EQ(c.id.ToString(true), c.forFiles);
  }
}

// The driver's wave vector stands in when the position has nothing to print. A set step, even step
// 0, displaces it. Unlike a label, the vector keeps its comma and parentheses in file names.
TEST(AnalysisId, WaveVectorOfTheDriverWhenNothingIsSet) {
  ScopedDomain scope;
  EXPECT_EQ(AnalysisId().ToString(false), "");
  scope.driver.hasWaveVector = true;
  scope.driver.waveVector.Resize(2);
  scope.driver.waveVector[0] = 0.5;
  scope.driver.waveVector[1] = 2.0;
  EXPECT_EQ(AnalysisId().ToString(true), "wv_(0.5,2)");
  AnalysisId step;
  step.step = 0;
  EXPECT_EQ(step.ToString(true), "step_0");
}

TEST(AlgebraicSysReport, MatrixReportOfADetailedRun) {
  DetailedRun detailed;
  SysSettings s;
  s.storage = "sparseNonSym";
  NodePtr param, info;
  auto sys = OneFunction(s, 10, 10, param, info);
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  // Nine elements join neighbours in a chain of 10 equations. That gives 10 diagonal entries and 2
  // * 9 off-diagonal ones, 28 in all, or 28 per cent of the 10 x 10 places. Nonsymmetric storage
  // counts both triangles.
  for (int e = 1; e < 10; ++e)
    sys->AddElementToGraph(0, StdVector<int>{e, e + 1}, 0, StdVector<int>{e, e + 1}, SYSTEM, true);
  sys->FinaliseGraphs();
  sys->CreateLinSys();
  NodePtr system = info->Get("setup/matrices/system");
  const auto blocks = system->GetList("matrix");
  ASSERT_EQ(blocks.GetSize(), 1u);
  const NodePtr b = blocks[0];
  EXPECT_EQ(b->Get("storageType")->As<std::string>(), "sparseNonSym");
  EXPECT_EQ(b->Get("numRows")->As<UInt>(), 10u);
  EXPECT_EQ(b->Get("numNonZeros")->As<UInt>(), 28u);
  EXPECT_DOUBLE_EQ(b->Get("fillLevelPerCent")->As<double>(), 28.0);
  EXPECT_EQ(b->Get("symCounterPart")->As<std::string>(), "no");
  // The settings name no reordering, so Metis is what a system gets by default.
  EXPECT_EQ(b->Get("orderingType")->As<std::string>(), "Metis");
  // The widths depend on the permutation, so they are compared with each other: a symmetric
  // pattern reaches equally far on both sides.
  EXPECT_EQ(b->Get("upperBandWidth")->As<UInt>(), b->Get("lowerBandWidth")->As<UInt>());
  EXPECT_EQ(system->Get("totalNumRows")->As<UInt>(), 10u);
  EXPECT_EQ(system->Get("totalNumNonZeros")->As<UInt>(), 28u);
  EXPECT_DOUBLE_EQ(system->Get("totalFillLevelPerCent")->As<double>(), 28.0);
  EXPECT_DOUBLE_EQ(system->Get("totalMemory")->As<double>(), b->Get("memory")->As<double>());
  EXPECT_GT(b->Get("memory")->As<double>(), 0.0);
}

// CreateLinSys needs a finished registration, and the solver and preconditioner steps need the
// matrices. The second group is tried after FinishRegistration, so that the missing matrices are
// the one thing left to complain about.
TEST(AlgebraicSysReport, TheOrderOfTheSetUpIsChecked) {
  const std::string notCreated =
      "Matrices were not created yet. Please call AlgebraicSys::CreateLinSys() first!";
  NodePtr param, info;
  auto sys = NewSys(SysSettings(), param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 1, 1);
  sys->DefineSBMBlock({{0, {1}}}, false);
  EXPECT_EQ(ErrorOf([&] { sys->CreateLinSys(); }),
            "AlgebraicSys::CreateLinSys() may just be called after registration was finished using "
            "AlgebraicSys::FinishRegistration()");
  sys->FinishRegistration();
  EXPECT_EQ(ErrorOf([&] { sys->CreateSolver(); }), notCreated);
  EXPECT_EQ(ErrorOf([&] { sys->CreatePrecond(); }), notCreated);
  EXPECT_EQ(ErrorOf([&] { sys->SetupPrecond(); }), notCreated);
  EXPECT_EQ(ErrorOf([&] { sys->SetupSolver(); }), notCreated);
}

// No ScopedDomain is built here, so there is no driver to ask for harmonic blocks. Init still
// passes; the refusal comes at FinishRegistration.
TEST(AlgebraicSysReport, AMultiharmonicSystemNeedsAnAnalysisDriver) {
  NodePtr param, info;
  auto sys = NewSys(SysSettings(), param, info, true, true);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 1, 1);
  sys->DefineSBMBlock({{0, {1}}}, false);
  EXPECT_EQ(ErrorOf([&] { sys->FinishRegistration(); }),
            "A multiharmonic system needs an analysis driver, but the domain has none");
}

TEST(AlgebraicSysReport, AnExportWithoutBaseNameIsRefused) {
  NodePtr param, info;
  auto sys = OneFunction(SysSettings(), 1, 1, param, info);
  // Without an exportLinSys node the call must return quietly, even with all three flags set and
  // no matrices created.
  sys->ExportLinSys(true, true, true);
  // Setting the format inserts the exportLinSys node, which turns the export on but leaves it
  // without a base name.
  param->Get("solutionStrategy/standard/exportLinSys/format")->SetValue(std::string("plain"));
  EXPECT_EQ(ErrorOf([&] { sys->ExportLinSys(true, false, false); }),
            "AlgebraicSys::ExportLinSys: exportLinSys has no 'baseName' and there is no simulation "
            "name to take instead");
}

} // namespace
} // namespace Tessaron::Test

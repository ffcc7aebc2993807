// The storage check: storage and reordering of block 0 against solver and
// preconditioner, completed lists, refusals, multiharmonic systems.

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A one-block system of three free equations, coupled symmetrically or
//! not, up to (and, with finalise, through) FinaliseGraphs.
std::unique_ptr<AlgebraicSys> ThreeEqns(const SysSettings& s, bool symmetric, NodePtr& param,
                                        NodePtr& info) {
  // Stops short of FinaliseGraphs. The callers run it themselves, so that Refusals can wrap just
  // that call and catch its error.
  auto sys = OneFunction(s, 3, 3, param, info);
  sys->RegisterFctCoupling(SYSTEM, symmetric, false, 0, 0);
  // The element couples equations 1 to 3 with each other, so the graph of block 0 is a full 3 x 3
  // pattern. The values are never needed, because the checks here concern formats and settings.
  const StdVector<int> eqns{1, 2, 3};
  sys->AddElementToGraph(0, eqns, 0, eqns, SYSTEM, true);
  return sys;
}

std::string Text(const NodePtr& node, const std::string& path) {
  return node->Get(path)->As<std::string>();
}

// With no solver, preconditioner or storage named, FinaliseGraphs has to write its choices back
// into the parameter tree. The test reads them from param and not from the system, so a default
// that is applied but not recorded fails here.
TEST(AlgebraicSysStorage, AnEmptyParameterNodeIsCompleted) {
  SysSettings s;
  s.solver = "";
  s.precond = "";
  NodePtr param, info;
  auto sys = ThreeEqns(s, true, param, info);
  sys->FinaliseGraphs();
  EXPECT_EQ(Text(param, "solverList/pardiso/id"), "default");
  EXPECT_EQ(Text(param, "precondList/Id/id"), "default");
  EXPECT_EQ(Text(param, "eigenSolverList/arpack/id"), "default");
  EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/storage"), "sparseSym");
  EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/reordering"), "noReordering");
}

TEST(AlgebraicSysStorage, SettingsTheSolverAndPreconditionerDecide) {
  // An empty storage leaves the choice to the system; the two expect fields are what must then
  // stand in the parameter tree. The rows show who decides: cg follows the symmetry flag, directLU
  // turns even a symmetric system into sparseNonSym, and diagsolver asks for diag.
  struct Case {
    const char* solver;
    const char* precond;
    bool symmetric;
    const char* storage;
    const char* expectStorage;
    const char* expectReordering;
  } cases[] = {
      {"cg", "Id", true, "", "sparseSym", "Metis"},
      {"cg", "Id", false, "", "sparseNonSym", "Metis"},
      {"cg", "BlockJacobi", true, "", "sparseSym", "Metis"},
      {"pardiso", "Id", true, "", "sparseSym", "noReordering"},
      {"directLU", "", true, "", "sparseNonSym", "Metis"},
      {"umfpack", "Id", false, "sparseNonSym", "sparseNonSym", "noReordering"},
      {"diagsolver", "Id", true, "", "diag", "Metis"},
  };
  for (const Case& c : cases) {
    SysSettings s;
    s.solver = c.solver;
    s.precond = c.precond;
    s.storage = c.storage;
    // Fresh nodes for each row: FinaliseGraphs completes param, and settings filled in for one
    // solver would otherwise count as given for the next.
    NodePtr param, info;
    auto sys = ThreeEqns(s, c.symmetric, param, info);
    sys->FinaliseGraphs();
    EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/storage"), c.expectStorage) << c.solver;
    EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/reordering"), c.expectReordering)
        << c.solver;
    // The row with diag storage is the one that must do without the pattern pool; the sparse
    // formats all use it.
    EXPECT_EQ(sys->UsesPatternPool(), std::string(c.solver) != "diagsolver") << c.solver;
  }
}

// Each row must fail in FinaliseGraphs with exactly this message. The rows with an empty storage
// matter most: the user asked for no format, so the conflict arises from the preferences of solver
// and preconditioner and has to be found after the default is filled in.
TEST(AlgebraicSysStorage, Refusals) {
  const std::string unsym = "Can not use storage format 'sparseSym' for an unsymmetric system";
  struct Case {
    const char* solver;
    const char* precond;
    bool symmetric;
    const char* storage;
    std::string message;
  } cases[] = {
      {"directLU", "Id", true, "sparseSym",
       "Solver 'directLU' can not operate on matrix with storage type 'sparseSym'. \nChange format "
       "to 'sparseNonSym'."},
      {"pardiso", "Jacobi", true, "", "A direct solver only works with the Identity (ID) preconditioner."},
      {"cg", "Id", false, "sparseSym", unsym},
      // The solver's preference would turn the defaulted storage symmetric
      // and drop the lower half of the unsymmetric block.
      {"directLDL", "Id", false, "", unsym},
      {"cg", "ILDL0", false, "", unsym},
      {"cg", "ILU0", true, "sparseSym",
       "Precond 'ILU0' can not operate on matrix with storage type 'sparseSym'. \nChange format to "
       "'sparseNonSym'."},
      {"directLDL", "ILU0", true, "",
       "Precond 'ILU0' can not operate on matrix with storage type 'sparseSym'. \nChange format to "
       "'sparseNonSym'."},
  };
  for (const Case& c : cases) {
    SysSettings s;
    s.solver = c.solver;
    s.precond = c.precond;
    s.storage = c.storage;
    NodePtr param, info;
    auto sys = ThreeEqns(s, c.symmetric, param, info);
    EXPECT_EQ(ErrorOf([&] { sys->FinaliseGraphs(); }), c.message) << c.solver << " " << c.precond;
  }
}

TEST(AlgebraicSysStorage, MultiharmonicSystemsNeedUnsymmetricStorage) {
  // The harmonics are set on the scoped domain before the system is created, and the scope lasts
  // to the end of the test, so creation, registration and check all see three harmonics.
  ScopedDomain scope;
  scope.driver.numHarmonics = 3;
  for (const char* storage : {"", "sparseSym"}) {
    SysSettings s;
    s.storage = storage;
    NodePtr param, info;
    auto sys = NewSys(s, param, info, true, true);
    sys->Init(1, false);
    sys->RegisterFct("u");
    sys->SetFctNumEqns(0, 2, 2);
    // Both equations go into one block, so the system has a single block 0 and the storage check
    // applies to it.
    sys->DefineSBMBlock({{0, {1, 2}}}, false);
    sys->FinishRegistration();
    if (std::string(storage).empty()) {
      // The check is called directly, since no element was added to a graph. An empty storage is
      // completed to sparseNonSym, whereas an explicit sparseSym is refused below and not silently
      // replaced.
      const auto warnings = WarningsOf([&] { sys->CheckStorageAndSolver(); });
      EXPECT_EQ(warnings, std::vector<std::string>{"The implementation of this section is not yet finished"});
      EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/storage"), "sparseNonSym");
      EXPECT_EQ(Text(param, "solutionStrategy/standard/matrix/reordering"), "Metis");
      // Unlike a system with one harmonic, this one gets no arpack entry by default.
      EXPECT_FALSE(param->Has("eigenSolverList/arpack"));
    } else {
      EXPECT_EQ(ErrorOf([&] { sys->CheckStorageAndSolver(); }),
                " You probably perform a multiharmonic analysis, therefore please set nonsymmetric "
                "storage type! ");
    }
  }
}

TEST(AlgebraicSysStorage, ThreeBlocksAreLeftAlone) {
  SysSettings s;
  s.solver = "";
  s.precond = "";
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 3, 3);
  // One call per equation gives three blocks of one equation each. Solver and preconditioner are
  // left empty as in the first test, so the absent nodes below show that the number of blocks, not
  // the settings, stops the completion.
  for (int b = 1; b <= 3; ++b)
    sys->DefineSBMBlock({{0, {b}}}, false);
  sys->FinishRegistration();
  sys->CheckStorageAndSolver();
  EXPECT_FALSE(param->Has("solverList"));
  EXPECT_FALSE(param->Has("eigenSolverList"));
  EXPECT_FALSE(param->Has("solutionStrategy/standard/matrix/storage"));
}

} // namespace
} // namespace Tessaron::Test

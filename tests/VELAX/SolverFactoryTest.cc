// Preconditioner and solver factories and their storage queries.

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "SolverFixtures.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/generatesolver.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A list element holding children (kind, id) in order.
std::shared_ptr<ParamNode> List(const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& items) {
  // APPEND keeps repeated kinds and ids as separate children in the given order, which the tests
  // on the last matching id rely on.
  auto list = Element(name);
  for (const auto& [kind, id] : items)
    list->Get(kind, ParamNode::APPEND)->Get("id")->SetValue(id);
  return list;
}

// An empty id leaves solver/id unset, and the strategy then answers with its own default id,
// "default". Any other text is the id that the factory looks up in the list.
std::shared_ptr<SolStrategy> StrategyNaming(const std::string& solverId) {
  auto node = Element("standard");
  if (!solverId.empty())
    node->Get("solver/id")->SetValue(solverId);
  return std::make_shared<SolStrategyStd>(node);
}

TEST(PrecondFactory, KindsByNameAndLastIdWins) {
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  auto scrs = ScrsFromDense<Complex>(2, {Complex(2), 0, 0, Complex(4)});
  // Two entries share the id default, and the later one, Jacobi, is taken. Kind names are
  // case-sensitive: jacobi is not recognised, and the factory then returns the identity
  // preconditioner instead of raising, as the typo check below shows.
  auto list = List("precondList", {{"Id", "default"}, {"Jacobi", "default"}, {"jacobi", "typo"}});
  auto info = InfoRoot();
  std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*crs, "default", list, info));
  EXPECT_EQ(p->GetPrecondType(), PRECOND_JACOBI);
  // The class built follows the storage and entry type of the matrix passed in. The inner
  // parentheses are needed because the preprocessor would otherwise split the macro argument at
  // the comma between the template arguments.
  EXPECT_NE((dynamic_cast<JacPrecond<CRS_Matrix<Double>, Double>*>(p.get())), nullptr);
  EXPECT_TRUE(info->Has("jacobi/summary/precond_Jacobi_setup/timer"));
  EXPECT_TRUE(info->Has("jacobi/summary/precond_Jacobi_run/timer"));
  std::unique_ptr<BasePrecond> typo(GeneratePrecondObject(*crs, "typo", list, InfoRoot()));
  EXPECT_EQ(typo->GetPrecondType(), PRECOND_ID);
  std::unique_ptr<BasePrecond> cjac(GeneratePrecondObject(*scrs, "default", list, InfoRoot()));
  EXPECT_NE((dynamic_cast<JacPrecond<SCRS_Matrix<Complex>, Complex>*>(cjac.get())), nullptr);
  EXPECT_EQ(MessageOf([&] { GeneratePrecondObject(*crs, "other", list, InfoRoot()); }),
            "Preconditioner with id 'other' was not found!");
}

// The right-hand side is 1, 2, 3, so the results are 1 / 2 = 0.5, 2 / -4 = -0.5 and 3 / 0.5 = 6.
// The negative entry shows that the sign of the diagonal is kept. Setup has to run before Apply.
TEST(PrecondFactory, JacobiOnADiagonalMatrixDividesByItsEntries) {
  Diag_Matrix<Double> diag(3);
  const double d[3] = {2.0, -4.0, 0.5};
  for (UInt i = 0; i < 3; ++i)
    diag.SetDiagEntry(i, d[i]);
  auto list = List("precondList", {{"Jacobi", "p"}});
  std::unique_ptr<BasePrecond> jac(GeneratePrecondObject(diag, "p", list, InfoRoot()));
  ASSERT_NE((dynamic_cast<JacPrecond<Diag_Matrix<Double>, Double>*>(jac.get())), nullptr);
  jac->Setup(diag);
  Vector<Double> r(3), z(3);
  for (UInt i = 0; i < 3; ++i)
    r[i] = 1.0 + i;
  jac->Apply(diag, r, z);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(z[i], (1.0 + i) / d[i]) << i;
}

TEST(PrecondFactory, RefusalsAndRowsNotBuiltYet) {
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  auto scrs = ScrsFromDense<Double>(2, {2, 0, 0, 4});
  // Each row pairs a kind with a matrix storage the factory refuses for it; symmetric picks the
  // SCRS matrix, otherwise the CRS one. The messages are compared in full, so the leading blank in
  // some of them matters.
  struct Case {
    const char* kind;
    bool symmetric;
    const char* message;
  } cases[] = {
      {"BlockJacobi", false, "Something's broke. No preconditioner was generated!"},
      {"SSOR", true, "Something's broke. No preconditioner was generated!"},
      {"ILU0", true, " Request for unsupported version of ILU0Precond"},
      {"ILDLK", false,
       "Generation of ILDLPrecond object (variant = ILDLK) failed! Most likely this is due to request for an "
       "unsupported version, i.e. non SCRS_Matrix or non-scalar entries!"},
      {"ILUTP", true,
       " Generation of ILUTP_Precond object failed! Most likely this is due to request for an unsupported "
       "version, i.e. non CRS_Matrix or non-scalar entries!"},
      {"IC0", false, " Request for unsupported version of IC0Precond"},
      {"MG", true, " Request for unsupported version of MGPrecond"},
      {"SBMJacobi", false, "GeneratePrecondObject failed: Preconditioner type unknown"},
      {"cholmod", true, "Compile with USE_SUITESPARSE to enable interface to CholMod"},
      {"directLDL", false, "DirectLDL solver only works with SCRS_Matrix class!"},
      {"cg", false, "Missing cases for solvers as preconditioners"},
  };
  for (const Case& c : cases) {
    auto list = List("precondList", {{c.kind, "p"}});
    // The two matrices have different types, so one branch is cast to the common base to give the
    // conditional a single type. Both branches stay references and nothing is copied.
    const StdMatrix& m = c.symmetric ? static_cast<const StdMatrix&>(*scrs) : *crs;
    EXPECT_EQ(MessageOf([&] { GeneratePrecondObject(m, "p", list, InfoRoot()); }), c.message) << c.kind;
  }
}

TEST(PrecondFactory, StorageTypes) {
  using Set = std::set<MatrixStorageType>;
  EXPECT_EQ(PrecondStorageTypes(NO_PRECOND), Set{});
  EXPECT_EQ(PrecondStorageTypes(PRECOND_DIRECT_LDL), Set{SPARSE_SYM});
  // Sets with several members stand in parentheses, since braces do not keep the preprocessor from
  // splitting a macro argument at commas.
  EXPECT_EQ(PrecondStorageTypes(PRECOND_ID), (Set{SPARSE_SYM, SPARSE_NON_SYM, DIAG, VARIABLE_BLOCK_ROW}));
  EXPECT_EQ(PrecondStorageTypes(PRECOND_JACOBI), (Set{SPARSE_SYM, SPARSE_NON_SYM, DIAG}));
  EXPECT_EQ(PrecondStorageTypes(PRECOND_BLOCK_JACOBI), (Set{SPARSE_SYM, VARIABLE_BLOCK_ROW}));
  EXPECT_EQ(PrecondStorageTypes(PRECOND_SBM_DIAG), Set{});
  EXPECT_EQ(MessageOf([] { PrecondStorageTypes(PRECOND_GMRES); }),
            "Missing case statement for solvers as preconditioners");
  // Numbers without an enumerator are refused too: 19 gets the message for solvers, 40 the general
  // one.
  EXPECT_EQ(MessageOf([] { PrecondStorageTypes(PrecondType(19)); }),
            "Missing case statement for solvers as preconditioners");
  EXPECT_EQ(MessageOf([] { PrecondStorageTypes(PrecondType(40)); }), "Missing case statement");
}

TEST(SolverFactory, KindsByNameAndLastIdWins) {
  auto crs = CrsFromDense<Complex>(2, {Complex(2), 0, 0, Complex(4)});
  // As with the preconditioners, the later of two entries with the same id is taken, here cg over
  // gmres. An unrecognised kind such as Cg raises, though, where the preconditioner factory falls
  // back to the identity.
  auto list = List("solverList", {{"gmres", "default"}, {"cg", "default"}, {"Cg", "typo"}});
  auto info = InfoRoot();
  std::unique_ptr<BaseSolver> s(GenerateSolver(*crs, StrategyNaming(""), list, info));
  EXPECT_NE(dynamic_cast<CGSolver<Complex>*>(s.get()), nullptr);
  // The timer in the info tree is the solver's own, so the factory has already set up the timers
  // when it returns.
  EXPECT_EQ(info->Get("cg/summary/solve/timer")->AsTimer(), s->GetSolveTimer());
  EXPECT_TRUE(info->Has("cg/summary/setup/timer"));
  // Two separate failures: typo is found in the list but its kind is not recognised, while mine
  // matches no entry at all.
  EXPECT_EQ(MessageOf([&] { GenerateSolver(*crs, StrategyNaming("typo"), list, InfoRoot()); }),
            "Could not determine solver!");
  EXPECT_EQ(MessageOf([&] { GenerateSolver(*crs, StrategyNaming("mine"), list, InfoRoot()); }),
            "Solver with id 'mine' was not found!");
}

// The tolerance of an iterative solver is an expression, evaluated in a
// program that installs no domain parser. With the absolute stopping rule
// the threshold is the tolerance itself: the solve that converges in k steps
// ends below it, the same solve cut after k - 1 steps above it.
TEST(SolverFactory, ExpressionToleranceWithoutADomain) {
  // The test has a meaning only while no domain parser is installed, so it stops here if another
  // part of the program has set one.
  ASSERT_EQ(GetDomainMathParser(), nullptr);
  const UInt n = 30;
  // The diagonal is 2.05 with -1 beside it, which makes the matrix symmetric with all eigenvalues
  // above 0.05, so it is positive definite.
  auto A = CrsFromDense<Double>(n, Laplace1D(n, 0.05));
  Vector<Double> b(n, 1.0);
  // Declared outside the lambda because each solver is handed only its address, so it has to
  // outlive them all.
  IdPrecondStd id(nullptr, InfoRoot());
  struct Outcome {
    int iterations;
    double finalNorm;
    bool converged;
  };
  // Each call builds its own list, info tree and solver, so process/solver holds the report of
  // just this one solve. Checks in here have to be EXPECT, as a fatal ASSERT returns without a
  // value and does not compile in a lambda that returns one.
  auto solve = [&](const std::string& tol, int maxIter) {
    auto list = List("solverList", {{"cocr", "default"}});
    auto cocr = list->Get("cocr");
    cocr->Get("tol")->SetValue(tol);
    cocr->Get("maxIter")->SetValue(maxIter);
    cocr->Get("stoppingRule/type")->SetValue(std::string("absNorm"));
    auto info = InfoRoot();
    std::unique_ptr<BaseSolver> solver(GenerateSolver(*A, StrategyNaming(""), list, info));
    EXPECT_EQ(solver->GetSolverType(), COCR);
    // The preconditioner is set before Setup, and Setup runs before Solve.
    solver->SetPrecond(&id);
    solver->Setup(*A);
    Vector<Double> x(n);
    solver->Solve(*A, b, x);
    auto report = info->Get("cocr/process/solver");
    return Outcome{report->Get("numIter")->As<int>(), report->Get("finalNorm")->As<double>(),
                   report->Get("solutionIsOkay")->As<bool>()};
  };
  const Outcome expression = solve("1e-3/2", 1000);
  ASSERT_TRUE(expression.converged);
  // The next solve is allowed one step fewer, so at least two are needed here to leave it one.
  ASSERT_GT(expression.iterations, 1);
  EXPECT_LE(expression.finalNorm, 5e-4);
  // Brackets the tolerance from the other side: had the expression been read as a much smaller
  // number, the solve would have run on, and the residual one step earlier could already lie below
  // 5e-4.
  const Outcome cut = solve("1e-3/2", expression.iterations - 1);
  EXPECT_FALSE(cut.converged);
  EXPECT_GT(cut.finalNorm, 5e-4);
  const Outcome plain = solve("5e-4", 1000);
  EXPECT_EQ(plain.iterations, expression.iterations);
  // Exact equality is meant: halving the double nearest to 1e-3 gives the double nearest to 5e-4,
  // so both solves do the same arithmetic and stop at the same step.
  EXPECT_EQ(plain.finalNorm, expression.finalNorm);
}

TEST(SolverFactory, RefusalsAndRowsNotBuiltYet) {
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  auto scrs = ScrsFromDense<Double>(2, {2, 0, 0, 4});
  // The matrix passed is a CRS matrix, which is why lapackLL asks for an SCRS one and lapackLU for
  // a band matrix. The rows that name a compile option expect a build without it, and symmlq and
  // noSolver end in the general refusal.
  struct Case {
    const char* kind;
    bool symmetric;
    const char* message;
  } cases[] = {
      {"lapackLU", false, "LAPACK_LU only works with a LAPACK_GBMATRIX!"},
      {"lapackLL", false, "LAPACK_LL only works with an SCRS_MATRIX!"},
      {"umfpack", false, "Compile with USE_SUITESPARSE to enable interface to UMFPACK library"},
      {"petsc", false, "Compile with USE_PETSC to enable interface to PETSC."},
      {"phist_linSolv", false, "Compile with USE_PHIST_CG to enable interface to PHIST_CG."},
      {"superlu", false, "Compile with USE_SUPERLU to enable interface to SuperLU library"},
      {"symmlq", false, "GenerateSolver: Request for unknown solver type!"},
      {"noSolver", false, "GenerateSolver: Request for unknown solver type!"},
  };
  for (const Case& c : cases) {
    auto list = List("solverList", {{c.kind, "default"}});
    const BaseMatrix& m = c.symmetric ? static_cast<const BaseMatrix&>(*scrs) : *crs;
    EXPECT_EQ(MessageOf([&] { GenerateSolver(m, StrategyNaming(""), list, InfoRoot()); }), c.message) << c.kind;
  }
  // This factory takes neither a strategy nor a solver list, and picks PARDISO for this matrix by
  // itself.
  std::unique_ptr<BaseSolver> primitive(GenerateSolverPrimitive(*crs, InfoRoot()));
  EXPECT_EQ(primitive->GetSolverType(), PARDISO);
}

TEST(SolverFactory, StorageTypes) {
  using Set = std::set<MatrixStorageType>;
  // An empty set does not mean that no matrix fits, since the factory above builds a cg solver for
  // a CRS matrix. Callers must not read it as a refusal.
  EXPECT_EQ(SolverStorageTypes(CG), Set{});
  EXPECT_EQ(SolverStorageTypes(LAPACK_LL), Set{SPARSE_SYM});
  EXPECT_EQ(SolverStorageTypes(PARDISO), (Set{SPARSE_SYM, SPARSE_NON_SYM}));
  EXPECT_EQ(SolverStorageTypes(DIAGSOLVER), Set{DIAG});
  EXPECT_EQ(SolverStorageTypes(DIRECT_LU), Set{SPARSE_NON_SYM});
  EXPECT_EQ(SolverStorageTypes(EXTERNAL_SOLVER), Set{});
}

} // namespace
} // namespace Tessaron::Test

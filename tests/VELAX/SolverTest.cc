// Iterative solvers on small systems: settings, reports, breakdowns and bad
// input. Large systems against scipy are in SolverReferenceTest.cc.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SolverFixtures.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/COCRSolver.hh"
#include "VELAX/solver/DiagSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"
#include "VELAX/solver/MINRESSolver.hh"
#include "VELAX/solver/RichardsonSolver.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using KV = std::vector<std::pair<std::string, std::string>>;

//! The report of the last solve below info/<name>/process.
std::shared_ptr<ParamNode> LastSolve(const std::shared_ptr<ParamNode>& info, const std::string& name) {
  // A solve appends its entry, so the last one is the newest. At least one solve must have been
  // reported, as an empty list has no last entry.
  const auto list = info->Get(name + "/process")->GetList("solver");
  return list[list.GetSize() - 1];
}

// Recomputes ||b - A x|| from the returned x, independently of the norm that the solver carries
// along and reports.
template <class T>
Double Residual(const BaseMatrix& A, const Vector<T>& x, const Vector<T>& b) {
  Vector<T> r(b.GetSize());
  A.CompRes(r, x, b);
  return r.NormL2();
}

// Tridiagonal test system with b all ones and x starting at zero, so the initial residual is b and
// its norm is sqrt(n). It also owns the identity preconditioner, which solvers receive by address;
// declare the System before the solver so that it outlives it.
struct System {
  std::unique_ptr<CRS_Matrix<Double>> A;
  Vector<Double> b, x;
  IdPrecondStd id{nullptr, InfoRoot()};
  explicit System(UInt n, Double shift = 0.0) : A(CrsFromDense<Double>(n, Laplace1D(n, shift))), b(n, 1.0), x(n) {}
};

TEST(CG, SolvesAndInsertsItsDefaults) {
  System s(20);
  auto xml = Element("cg", {{"maxIter", "100"}, {"tol", "1e-10"}});
  auto info = InfoRoot();
  CGSolver<Double> cg(xml, info);
  cg.SetPrecond(&s.id);
  cg.Setup(*s.A);
  // The vector of ones is mirror-symmetric and so has components along only 10 of the 20
  // eigenvectors, which leaves the iteration bound below ample room for rounding.
  cg.Solve(*s.A, s.b, s.x);
  // Exact in n steps in exact arithmetic; the Laplacian has 20 distinct eigenvalues.
  EXPECT_LE(LastSolve(info, "cg")->Get("numIter")->As<int>(), 21);
  EXPECT_TRUE(LastSolve(info, "cg")->Get("solutionIsOkay")->As<bool>());
  // With ||b|| = sqrt(20) this is ten times the requested tolerance, room for the gap between the
  // recurrence residual and the true one.
  EXPECT_LT(Residual(*s.A, s.x, s.b), 1e-9 * std::sqrt(20.0));
  // None of these keys was in the element passed in, so finding them shows that the solver wrote
  // its defaults back into the caller's node.
  for (const char* key : {"resDirectly", "consoleConvergence", "stoppingRule/type"})
    EXPECT_TRUE(xml->Has(key)) << key;
  // A second solve from the solution does not iterate.
  cg.Solve(*s.A, s.b, s.x);
  EXPECT_EQ(LastSolve(info, "cg")->Get("numIter")->As<int>(), 0);
  EXPECT_EQ(info->Get("cg/process")->Count("solver"), 2u);
}

TEST(CG, AsPreconditionerEqualsSolve) {
  System s(8);
  CGSolver<Double> cg(Element("cg", {{"maxIter", "3"}}), InfoRoot());
  cg.SetPrecond(&s.id);
  cg.Setup(*s.A);
  // Both vectors start from the same nonzero guess. Exact equality after at most 3 iterations then
  // requires Apply to use the guess and to run the same arithmetic as Solve.
  Vector<Double> z1(8, 0.5), z2(8, 0.5);
  cg.Apply(*s.A, s.b, z1);
  cg.Solve(*s.A, s.b, z2);
  for (UInt i = 0; i < 8; ++i)
    EXPECT_EQ(z1[i], z2[i]);
}

TEST(CG, RefusesMissingPreconditionerAndBadResDirectly) {
  System s(4);
  // The bad value is accepted by the constructor and by Setup and is refused only in Solve. The
  // missing preconditioner is checked earlier still, which is why the first message below concerns
  // that one.
  CGSolver<Double> cg(Element("cg", {{"resDirectly", "0"}}), InfoRoot());
  cg.Setup(*s.A);
  EXPECT_EQ(MessageOf([&] { cg.Solve(*s.A, s.b, s.x); }),
            "cg solver: no preconditioner was set (use the Id preconditioner for none)");
  cg.SetPrecond(&s.id);
  EXPECT_EQ(MessageOf([&] { cg.Solve(*s.A, s.b, s.x); }),
            "CGSolver::CGSolver: The current value of CG_resDirectly = 0! Please choose a positive value!");
  Vector<Double> shortB(3);
  EXPECT_NE(MessageOf([&] { cg.Solve(*s.A, shortB, s.x); }), "<no exception>");
  EXPECT_EQ(MessageOf([&] { cg.SetNewMatrixPattern(); }), "SetNewMatrixPattern not implemented!");
}

TEST(CG, NonFiniteInputIsNeverReportedConverged) {
  System s(6);
  auto info = InfoRoot();
  CGSolver<Double> cg(Element("cg"), info);
  cg.SetPrecond(&s.id);
  cg.Setup(*s.A);
  // Ordered comparisons with NaN are false, so a loop that runs while the norm exceeds the
  // tolerance would stop at once and look converged. The report has to say failure, with x left at
  // its initial zeros.
  s.b[2] = std::numeric_limits<Double>::quiet_NaN();
  WarningCatcher warnings;
  cg.Solve(*s.A, s.b, s.x);
  EXPECT_FALSE(LastSolve(info, "cg")->Get("solutionIsOkay")->As<bool>());
  EXPECT_EQ(LastSolve(info, "cg")->Get("numIter")->As<int>(), 0);
  EXPECT_EQ(warnings.messages.size(), 1u);
  for (UInt i = 0; i < 6; ++i)
    EXPECT_EQ(s.x[i], 0.0);
}

TEST(CG, NonSymmetricMatrixReportsWhatTheTrueResidualSays) {
  // A strongly non-symmetric matrix: CG's recurrence is no longer minimising.
  const UInt n = 6;
  std::vector<Double> d(n * n, 0.0);
  // Upper bidiagonal with 1 on the diagonal and 5 above it: nonsingular, since all eigenvalues are
  // 1, but far from symmetric.
  for (UInt i = 0; i < n; ++i) {
    d[i * n + i] = 1.0;
    if (i + 1 < n)
      d[i * n + i + 1] = 5.0;
  }
  auto A = CrsFromDense<Double>(n, d);
  Vector<Double> b(n, 1.0), x(n);
  IdPrecondStd id(nullptr, InfoRoot());
  auto info = InfoRoot();
  CGSolver<Double> cg(Element("cg", {{"maxIter", "40"}, {"tol", "1e-8"}}), info);
  cg.SetPrecond(&id);
  cg.Setup(*A);
  WarningCatcher warnings;
  cg.Solve(*A, b, x);
  const bool okay = LastSolve(info, "cg")->Get("solutionIsOkay")->As<bool>();
  const Double trueNorm = Residual(*A, x, b);
  // Either outcome is accepted as long as the report agrees with the recomputed residual. As x
  // starts at zero, the limit is 1e-8 * ||b||, about 2.4e-8. The next check lets a non-finite
  // final norm through only for a solve reported as failed.
  EXPECT_EQ(okay, trueNorm < 1e-8 * std::sqrt(Double(n))) << trueNorm;
  EXPECT_TRUE(std::isfinite(LastSolve(info, "cg")->Get("finalNorm")->As<double>()) || !okay);
}

TEST(CG, ZeroRightHandSideIsConvergedWithoutIterating) {
  System s(5);
  // With b = 0 and x = 0 the initial residual is 0, and so is any threshold relative to it. A
  // strict "less than" test alone would never accept this solve.
  s.b.Init();
  auto info = InfoRoot();
  CGSolver<Double> cg(Element("cg"), info);
  cg.SetPrecond(&s.id);
  cg.Setup(*s.A);
  WarningCatcher warnings;
  cg.Solve(*s.A, s.b, s.x);
  EXPECT_TRUE(LastSolve(info, "cg")->Get("solutionIsOkay")->As<bool>());
  EXPECT_EQ(LastSolve(info, "cg")->Get("numIter")->As<int>(), 0);
}

TEST(Richardson, DefaultIsOneCorrectionAndOmegaZeroRunsToMaxIter) {
  System s(4);
  auto A = CrsFromDense<Double>(4, Laplace1D(4));
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  SetupAs(jac, *A);
  auto info = InfoRoot();
  RichardsonSolver<Double> rich(Element("richardson"), info);
  rich.SetPrecond(&jac);
  rich.Setup(*A);
  // From x = 0 the single correction is D^-1 (b - A 0), that is 1 / 2 = 0.5 in each entry. The
  // value is exact in binary, so the test can compare with EXPECT_EQ.
  rich.Solve(*A, s.b, s.x);
  EXPECT_EQ(LastSolve(info, "richardson")->Get("numIter")->As<int>(), 1);
  for (UInt i = 0; i < 4; ++i)
    EXPECT_EQ(s.x[i], 0.5); // x = D^-1 b
  // A zero omega scales each correction to nothing: the residual never drops, all 3 iterations are
  // used up and x stays where it started.
  auto zero = Element("richardson", {{"omega", "0"}, {"maxIter", "3"}});
  RichardsonSolver<Double> still(zero, info);
  still.SetPrecond(&jac);
  still.Setup(*A);
  // Solve takes x as its initial guess, so the result of the first solver has to be cleared.
  s.x.Init();
  still.Solve(*A, s.b, s.x);
  EXPECT_EQ(LastSolve(info, "richardson")->Get("numIter")->As<int>(), 3);
  EXPECT_FALSE(LastSolve(info, "richardson")->Get("solutionIsOkay")->As<bool>());
  EXPECT_EQ(s.x[0], 0.0);
}

TEST(DiagSolver, NeedsJacobiAndIgnoresTheInitialGuess) {
  auto A = CrsFromDense<Double>(2, {2, 1, 1, 4});
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  SetupAs(jac, *A);
  IdPrecondStd id(nullptr, InfoRoot());
  DiagSolver<Double> diag(nullptr, InfoRoot());
  // The guess of 7 would show up in the result if it were used. It also proves below that the
  // refused solve leaves x untouched.
  Vector<Double> b(2, 1.0), x(2, 7.0);
  diag.SetPrecond(&id);
  EXPECT_EQ(MessageOf([&] { diag.Solve(*A, b, x); }), "Diagonal solver needs Jacobi-preconditioner");
  EXPECT_EQ(x[0], 7.0);
  diag.SetPrecond(&jac);
  diag.Solve(*A, b, x);
  // Only the diagonal counts: x = (1/2, 1/4). The full system, with its off-diagonal ones, would
  // give (3/7, 1/7).
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 0.25);
}

TEST(GMRES, DiagonalWithThreeValuesIsExactAfterThreeSteps) {
  std::vector<Double> d(100, 0.0);
  // The diagonal cycles through 1, 2, 3. With three distinct eigenvalues the Krylov space stops
  // growing at dimension 3, and the next Arnoldi vector vanishes up to rounding.
  for (UInt i = 0; i < 10; ++i)
    d[i * 10 + i] = 1.0 + i % 3;
  auto A = CrsFromDense<Double>(10, d);
  Vector<Double> b(10, 1.0), x(10);
  IdPrecondStd id(nullptr, InfoRoot());
  auto info = InfoRoot();
  GMRESSolver<Double> gmres(Element("gmres", {{"tol", "1e-12"}}), info);
  gmres.SetPrecond(&id);
  // The catcher has to exist before Setup, because the Krylov dimension is cut down to the matrix
  // size there and not in Solve.
  WarningCatcher warnings;
  gmres.Setup(*A);
  ASSERT_GE(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "maxKrylovDim = 50 exceeds matrix  dimension = 10. Using 10 instead.");
  gmres.Solve(*A, b, x);
  auto report = LastSolve(info, "gmres");
  EXPECT_EQ(report->Get("numIter")->As<int>(), 3);
  EXPECT_TRUE(report->Get("solutionIsOkay")->As<bool>());
  for (UInt i = 0; i < 10; ++i) {
    // Normalising the vanished Arnoldi vector would divide by about zero and put NaN or infinity
    // into x.
    EXPECT_TRUE(std::isfinite(x[i]));
    EXPECT_NEAR(x[i], 1.0 / (1.0 + i % 3), 1e-14);
  }
}

TEST(GMRES, CycleCountsAndZeroRightHandSide) {
  System s(30, 1.0);
  auto info = InfoRoot();
  GMRESSolver<Double> gmres(Element("gmres", {{"maxKrylovDim", "5"}, {"maxIter", "40"}, {"tol", "1e-9"}}), info);
  gmres.SetPrecond(&s.id);
  gmres.Setup(*s.A);
  gmres.Solve(*s.A, s.b, s.x);
  auto report = LastSolve(info, "gmres");
  const int cycles = report->Get("numIter")->As<int>();
  const int steps = report->Get("numGlobalIter")->As<int>();
  EXPECT_TRUE(report->Get("solutionIsOkay")->As<bool>());
  EXPECT_GT(cycles, 1);
  // A Krylov dimension of 5 allows 4 Arnoldi steps in a cycle, and only the last cycle may stop
  // early. For 3 cycles the two bounds therefore admit 9 to 12 steps.
  EXPECT_LE(steps, 4 * cycles);
  EXPECT_GT(steps, 4 * (cycles - 1));
  EXPECT_LE(Residual(*s.A, s.x, s.b), 1e-9 * std::sqrt(30.0));

  // The same solver is used again without another Setup. The zero right-hand side must return at
  // once with x exactly zero.
  Vector<Double> zero(30), x(30);
  WarningCatcher warnings;
  gmres.Solve(*s.A, zero, x);
  report = LastSolve(info, "gmres");
  EXPECT_TRUE(report->Get("solutionIsOkay")->As<bool>());
  EXPECT_EQ(report->Get("numIter")->As<int>(), 0);
  EXPECT_EQ(x.NormL2(), 0.0);
}

TEST(GMRES, RefusesSmallKrylovDimensionAndMissingElement) {
  System s(4);
  GMRESSolver<Double> one(Element("gmres", {{"maxKrylovDim", "1"}}), InfoRoot());
  EXPECT_EQ(MessageOf([&] { one.Setup(*s.A); }),
            "gmres solver: a Krylov dimension of 1 leaves no Arnoldi step in a cycle; it must be at least 2");
  GMRESSolver<Double> bare(nullptr, InfoRoot());
  // With a preconditioner in place, the missing element is the only thing left to refuse. The null
  // element passes the constructor and is reported by Solve.
  bare.SetPrecond(&s.id);
  EXPECT_EQ(MessageOf([&] { bare.Solve(*s.A, s.b, s.x); }),
            "gmres solver: it reads its settings from a parameter element, and none was given");
}

TEST(MINRES, FiftyIterationsOnTenUnknowns) {
  // Indefinite: eigenvalues of the shifted Laplacian lie on both sides of 0.
  System s(10, -1.5);
  auto info = InfoRoot();
  MINRESSolver<Double> minres(Element("minres", {{"tol", "1e-12"}}), info);
  minres.SetPrecond(&s.id);
  minres.Setup(*s.A);
  WarningCatcher warnings;
  minres.Solve(*s.A, s.b, s.x);
  auto report = info->Get("minres/process/solver");
  EXPECT_TRUE(report->Get("solutionIsOkay")->As<bool>());
  EXPECT_LE(report->Get("numIter")->As<int>(), 11);
  EXPECT_LT(Residual(*s.A, s.x, s.b), 1e-11 * std::sqrt(10.0));
  // The reported norm gets the same limit as the recomputed one above, so the solver's own
  // estimate is held to account as well.
  EXPECT_LT(report->Get("finalNorm")->As<double>(), 1e-11 * std::sqrt(10.0));
}

TEST(MINRES, HermitianIndefiniteWithJacobi) {
  const UInt n = 12;
  std::vector<Complex> d(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    d[i * n + i] = 2.0 - 2.7;
    if (i + 1 < n) {
      // The two entries are conjugates of each other, which together with the real diagonal of
      // -0.7 makes the matrix Hermitian.
      d[i * n + i + 1] = Complex(-1.0, 0.5);
      d[(i + 1) * n + i] = Complex(-1.0, -0.5);
    }
  }
  // A negative diagonal makes the Jacobi preconditioner negative definite:
  // refused with a warning, never reported as converged.
  auto A = CrsFromDense<Complex>(n, d);
  Vector<Complex> b(n, Complex(1, 2)), x(n);
  JacPrecond<CRS_Matrix<Complex>, Complex> jac(*A, nullptr, InfoRoot());
  SetupAs(jac, *A);
  auto info = InfoRoot();
  MINRESSolver<Complex> minres(Element("minres", {{"tol", "1e-12"}}), info);
  minres.SetPrecond(&jac);
  WarningCatcher warnings;
  // MINRES needs r^H M^-1 r to be positive, as it takes the square root. Here r = b gives 12 * 5 /
  // -0.7, about -86.
  minres.Solve(*A, b, x);
  EXPECT_FALSE(info->Get("minres/process/solver/solutionIsOkay")->As<bool>());
  EXPECT_FALSE(warnings.messages.empty());
  IdPrecondStd id(nullptr, InfoRoot());
  minres.SetPrecond(&id);
  // Clears whatever the refused solve left in x, so that the second solve starts from zero with
  // only the preconditioner changed.
  x.Init();
  minres.Solve(*A, b, x);
  // The same path read false after the first solve, so it has to lead to the report of the latest
  // one.
  EXPECT_TRUE(info->Get("minres/process/solver/solutionIsOkay")->As<bool>());
  EXPECT_LT(Residual(*A, x, b), 1e-11 * b.NormL2());
}

TEST(MINRES, MaxIterZeroAndMissingElement) {
  System s(5);
  auto info = InfoRoot();
  MINRESSolver<Double> minres(Element("minres", {{"maxIter", "0"}}), info);
  minres.SetPrecond(&s.id);
  minres.Solve(*s.A, s.b, s.x);
  auto report = info->Get("minres/process/solver");
  EXPECT_EQ(report->Get("numIter")->As<int>(), 0);
  // Without a step x stays zero, and the final norm is that of the initial residual, ||b|| =
  // sqrt(5). Running no iterations must not count as success.
  EXPECT_DOUBLE_EQ(report->Get("finalNorm")->As<double>(), std::sqrt(5.0));
  EXPECT_FALSE(report->Get("solutionIsOkay")->As<bool>());
  MINRESSolver<Double> bare(nullptr, InfoRoot());
  bare.SetPrecond(&s.id);
  EXPECT_EQ(MessageOf([&] { bare.Solve(*s.A, s.b, s.x); }),
            "minres solver: it reads its settings from a parameter element, and none was given");
}

TEST(MINRES, NaNRightHandSideStops) {
  System s(5);
  s.b[1] = std::numeric_limits<Double>::quiet_NaN();
  auto info = InfoRoot();
  MINRESSolver<Double> minres(Element("minres"), info);
  minres.SetPrecond(&s.id);
  WarningCatcher warnings;
  minres.Solve(*s.A, s.b, s.x);
  EXPECT_FALSE(info->Get("minres/process/solver/solutionIsOkay")->As<bool>());
  // The NaN sits in b[1]; a single update of x with a direction built from it could spread it to
  // the other entries.
  EXPECT_EQ(s.x[0], 0.0);
}

TEST(COCR, SettingsAtConstructionAndRefusals) {
  // The tolerance is an expression, 1e-3/2 = 5e-4, so it has to be evaluated and not just
  // converted to a number.
  auto xml = Element("cocr", {{"tol", "1e-3/2"}});
  auto info = InfoRoot();
  ASSERT_EQ(GetDomainMathParser(), nullptr); // no domain: the expression still evaluates
  COCRSolver<Double> cocr(xml, info);
  // Nothing has been set up or solved yet, so the default must have been inserted by the
  // constructor.
  EXPECT_TRUE(xml->Has("maxIter"));
  COCRSolver<Double> plain(Element("cocr"), InfoRoot());
  System s(6);
  EXPECT_EQ(MessageOf([&] { plain.Solve(*s.A, s.b, s.x); }),
            "COCRSolver requires a preconditioner. Set <Precond><Id/></Precond> for unpreconditioned operation.");
  EXPECT_EQ(MessageOf([&] { plain.SetNewMatrixPattern(); }), "SetNewMatrixPattern not implemented for COCRSolver!");
  cocr.SetPrecond(&s.id);
  cocr.Setup(*s.A);
  cocr.Solve(*s.A, s.b, s.x);
  auto report = LastSolve(info, "cocr");
  EXPECT_TRUE(report->Get("solutionIsOkay")->As<bool>());
  // tol 5e-4 relative to ||r0|| = sqrt(6).
  EXPECT_LE(Residual(*s.A, s.x, s.b), 5e-4 * std::sqrt(6.0));
}

TEST(COCR, ComplexSymmetricSmallSystem) {
  const UInt n = 8;
  std::vector<Complex> d(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    // The complex diagonal and the equal, unconjugated off-diagonal entries make A equal to its
    // transpose but not to its conjugate transpose. COCR relies on this kind of symmetry, while CG
    // and MINRES expect the Hermitian kind.
    d[i * n + i] = Complex(2.0, 0.3);
    if (i + 1 < n)
      d[i * n + i + 1] = d[(i + 1) * n + i] = Complex(-1.0, 0.1);
  }
  auto A = CrsFromDense<Complex>(n, d);
  Vector<Complex> b(n, Complex(1, -1)), x(n);
  IdPrecondStd id(nullptr, InfoRoot());
  auto info = InfoRoot();
  COCRSolver<Complex> cocr(Element("cocr", {{"tol", "1e-12"}}), info);
  cocr.SetPrecond(&id);
  cocr.Setup(*A);
  cocr.Solve(*A, b, x);
  EXPECT_TRUE(LastSolve(info, "cocr")->Get("solutionIsOkay")->As<bool>());
  // Each entry of b has squared modulus 2, so ||b|| = sqrt(8 * 2) = 4 and the limit is 4e-11, ten
  // times the requested tolerance.
  EXPECT_LT(Residual(*A, x, b), 1e-11 * b.NormL2());
}

} // namespace
} // namespace Tessaron::Test

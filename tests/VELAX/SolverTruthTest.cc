// The iterative solvers and preconditioners made by the factories tell the
// truth: a solve reported as a success meets its tolerance by the residual
// recomputed here from the returned x; non-square matrices, re-set-ups of
// another size, statistics of solves that do not iterate; condition numbers
// and quadratic eigenvalues against numpy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Diag_Matrix.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/ArpackEigenSolver.hh"
#include "VELAX/solver/FeastEigenSolver.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using KV = std::vector<std::pair<std::string, std::string>>;
using C = std::complex<double>;

// ---------------------------------------------------------------------------
// systems

//! Dense row-major values of the pure-Neumann 5-point Laplacian of an m x m
//! grid (diagonal = number of neighbours) plus shift on the diagonal.
std::vector<Double> NeumannGrid(UInt m, Double shift) {
  const UInt n = m * m;
  std::vector<Double> d(n * n, 0.0);
  for (UInt i = 0; i < m; ++i)
    for (UInt j = 0; j < m; ++j) {
      const UInt r = i * m + j;
      auto couple = [&](UInt c) {
        d[r * n + c] = -1.0;
        d[r * n + r] += 1.0;
      };
      if (i > 0)
        couple(r - m);
      if (i + 1 < m)
        couple(r + m);
      if (j > 0)
        couple(r - 1);
      if (j + 1 < m)
        couple(r + 1);
      d[r * n + r] += shift;
    }
  return d;
}

//! The pure-Neumann 1-D Laplacian of n nodes: tridiag(-1, 2, -1) with 1 at both ends.
std::vector<Double> NeumannChain(UInt n) {
  std::vector<Double> d = Laplace1D(n);
  d[0] = d[n * n - 1] = 1.0;
  return d;
}

std::vector<Double> UnitVector(UInt n) {
  std::vector<Double> e(n, 0.0);
  e[0] = 1.0;
  return e;
}

struct System {
  const char* name;
  UInt n;
  std::vector<Double> dense;
  std::vector<Double> b;
};

//! An SPD system; the nonsingular but nearly singular Neumann grid, whose
//! solution of b = e_0 is about 6e8 ones, so that rounding keeps the
//! attainable residual near 1e-6; a singular system b is not in the range of
//! (least-squares residual sqrt(3)/2).
std::vector<System> Systems() {
  std::vector<Double> spdB(12);
  for (UInt i = 0; i < 12; ++i)
    spdB[i] = 1.0 + std::sin(1.0 + i);
  return {{"SPD tridiagonal", 12, Laplace1D(12), spdB},
          {"Neumann grid + 1e-10 I", 16, NeumannGrid(4, 1e-10), UnitVector(16)},
          {"singular Neumann chain, b = e_0", 4, NeumannChain(4), UnitVector(4)}};
}

//! ||b - A x|| / ||b|| in long double from the dense values.
double RelativeResidual(const System& s, const BaseVector& xv) {
  const auto& x = dynamic_cast<const Vector<Double>&>(xv);
  long double rr = 0.0L, bb = 0.0L;
  for (UInt i = 0; i < s.n; ++i) {
    long double r = s.b[i];
    for (UInt j = 0; j < s.n; ++j)
      r -= (long double)s.dense[i * s.n + j] * x[j];
    rr += r * r;
    bb += (long double)s.b[i] * s.b[i];
  }
  return double(std::sqrt(rr / bb));
}

Vector<Double> VectorOf(const std::vector<Double>& v) {
  Vector<Double> out(UInt(v.size()));
  for (UInt i = 0; i < v.size(); ++i)
    out[i] = v[i];
  return out;
}

// ---------------------------------------------------------------------------
// solvers and preconditioners through the factories

constexpr double TOL = 1e-10;

//! A solver element of kind with id "s".
std::shared_ptr<ParamNode> SolverElement(const std::string& kind, const KV& kv) {
  KV all = kv;
  all.push_back({"id", "s"});
  return Element(kind, all);
}

//! The suite's iterative solvers, the ginkgo and the lis layer, tolerance TOL.
std::vector<std::shared_ptr<ParamNode>> IterativeSolvers() {
  const std::string tol = "1e-10";
  std::vector<std::shared_ptr<ParamNode>> solvers;
  for (const char* kind : {"richardson", "cg", "gmres", "minres", "cocr"})
    solvers.push_back(SolverElement(kind, {{"tol", tol}, {"maxIter", "300"}}));
  for (const char* method : {"cg", "bicgstab", "gmres"})
    for (const char* precond : {"noprecond", "jacobi", "ilu", "ic", "amg"})
      solvers.push_back(SolverElement("ginkgo", {{"solver", method}, {"precond", precond}, {"tolerance", tol},
                                                 {"minimalTolerance", tol}, {"maxIter", "300"}}));
  for (const char* method : {"CG", "BiCGSTAB", "GMRES", "minres"})
    for (const char* precond : {"none", "jacobi", "ilu"}) {
      auto lis = SolverElement("lis", {{"tolerance", tol}, {"minimalTolerance", tol}, {"maxIter", "300"}});
      for (const auto& [key, name] : {std::pair<const char*, const char*>{"solver", method}, {"precond", precond}}) {
        lis->Get(key)->Get("id")->SetValue(std::string("default"));
        lis->Get(key)->Get(name);
      }
      solvers.push_back(lis);
    }
  return solvers;
}

const char* const PRECONDS[] = {"Id",     "Jacobi", "BlockJacobi", "SSOR",   "ILU0",     "ILUK",
                                "ILUTP",  "IC0",    "ILDL0",       "ILDLK",  "ILDLTP",   "ILDLCN",
                                "MG",     "directLDL", "directLU",  "pardiso", "cholmod"};

//! The description of a solver element, for messages.
std::string Describe(const std::shared_ptr<ParamNode>& xml) {
  std::string text = xml->GetName();
  for (const char* key : {"solver", "precond"})
    if (xml->Has(key)) {
      const auto node = xml->Get(key);
      const auto& children = node->GetChildren();
      text += " " + (node->HasValue() || children.GetSize() == 0 ? node->As<std::string>()
                                                                 : children[children.GetSize() - 1]->GetName());
    }
  return text;
}

//! Sets p up on A as its callers do (MG with A as its auxiliary matrix).
void SetupPrecond(BasePrecond& p, StdMatrix& A) {
  if (p.GetPrecondType() == PRECOND_MG)
    CapturedStdout([&] { p.SetupAux(A, A, 0, StdVector<StdVector<UInt>>(), StdVector<UInt>()); });
  else
    p.Setup(A);
}

struct Outcome {
  bool success = false;
  double residual = 0.0;
};

//! One solve of system s from x = 0 by the solver of element xml with the
//! preconditioner of kind precond, both made by the factories.
Outcome SolveThroughFactories(const System& s, const std::shared_ptr<ParamNode>& xml, const std::string& precond) {
  bool symmetricStorage = false;
  try {
    const auto kinds = PrecondStorageTypes(PrecondTypeEnum.Parse(precond));
    symmetricStorage = !kinds.empty() && !kinds.count(SPARSE_NON_SYM);
  } catch (const Exception&) {
    // Solvers as preconditioners have no storage table; they take CRS.
  }
  std::unique_ptr<StdMatrix> A;
  if (symmetricStorage)
    A = ScrsFromDense<Double>(s.n, s.dense);
  else
    A = CrsFromDense<Double>(s.n, s.dense);
  auto solverList = Element("solverList");
  solverList->AddChild(xml);
  auto strategyNode = Element("standard");
  strategyNode->Get("solver/id")->SetValue(std::string("s"));
  auto precondList = Element("precondList");
  precondList->AddChild(Element(precond, {{"id", "p"}}));
  const Vector<Double> b = VectorOf(s.b);
  Vector<Double> x(s.n);
  Outcome run;
  try {
    auto info = InfoRoot();
    std::unique_ptr<BaseSolver> solver(
        GenerateSolver(*A, std::make_shared<SolStrategyStd>(strategyNode), solverList, info));
    std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*A, "p", precondList, info));
    SetupPrecond(*p, *A);
    solver->SetPrecond(p.get());
    solver->Setup(*A);
    CapturedStdout([&] { solver->Solve(*A, b, x); });
    run.success = solver->LastSolveReportsSuccess();
  } catch (const Exception&) {
    run.success = false;
  }
  run.residual = RelativeResidual(s, x);
  return run;
}

TEST(SolverTruth, ReportedSuccessMeetsTheToleranceByTheTrueResidual) {
  const auto systems = Systems();
  int successes[3] = {0, 0, 0};
  for (const auto& xml : IterativeSolvers()) {
    // The layers bring their own preconditioners; one pass with Id suffices.
    const bool layer = xml->GetName() != std::string("cg") && xml->GetName() != std::string("gmres") &&
                       xml->GetName() != std::string("minres") && xml->GetName() != std::string("cocr") &&
                       xml->GetName() != std::string("richardson");
    for (const char* precond : PRECONDS) {
      if (layer && precond != std::string("Id"))
        continue;
      for (UInt k = 0; k < systems.size(); ++k) {
        // Each solve gets a fresh element: solvers insert defaults into it.
        auto element = std::make_shared<ParamNode>(ParamNode::INSERT);
        element->CopyFrom(*xml, true);
        Outcome run;
        WarningsOf([&] { run = SolveThroughFactories(systems[k], element, precond); });
        if (!run.success)
          continue;
        ++successes[k];
        EXPECT_LE(run.residual, TOL * (1.0 + 1e-6))
            << Describe(xml) << " with " << precond << " on the " << systems[k].name;
      }
    }
  }
  // The SPD system is solved by most; the other two by none, as they cannot be.
  EXPECT_GT(successes[0], 50);
  EXPECT_EQ(successes[1], 0);
  EXPECT_EQ(successes[2], 0);
}

// ---------------------------------------------------------------------------
// non-square matrices, re-set-ups, statistics, vector sizes

TEST(SolverTruth, PreconditionersRefuseANonSquareMatrix) {
  // [[2, 1, 0], [0, 2, 1]]
  auto A = std::make_unique<CRS_Matrix<Double>>(2, 3, 4);
  StdVector<UInt> ptr(3), col(4);
  StdVector<Double> val(4);
  const UInt p[] = {0, 2, 4}, c[] = {0, 1, 1, 2};
  const Double v[] = {2.0, 1.0, 2.0, 1.0};
  for (UInt i = 0; i < 3; ++i)
    ptr[i] = p[i];
  for (UInt i = 0; i < 4; ++i) {
    col[i] = c[i];
    val[i] = v[i];
  }
  A->SetFromCSR(ptr, col, val);
  struct Case {
    const char* kind;
    const char* message;
  } cases[] = {
      {"MG", "MG preconditioner built for 2 rows cannot work with a 2 x 3 matrix"},
      {"ILU0", "ILU0 preconditioner built for 2 rows cannot work with a 2 x 3 matrix"},
      {"SSOR", "SSOR preconditioner built for 2 rows cannot work with a 2 x 3 matrix"},
      {"ILUK", "CroutLU::Factorise encountered a 2 x 3system matrix. Should be square, however."},
      {"ILUTP", "CroutLU::Factorise encountered a 2 x 3system matrix. Should be square, however."},
      {"pardiso", "PardisoSolver: the matrix must be square, not 2 x 3"},
  };
  for (const Case& k : cases) {
    auto list = Element("precondList");
    list->AddChild(Element(k.kind, {{"id", "p"}}));
    EXPECT_EQ(MessageOf([&] {
                std::unique_ptr<BasePrecond> pre(GeneratePrecondObject(*A, "p", list, InfoRoot()));
                SetupPrecond(*pre, *A);
              }),
              k.message)
        << k.kind;
  }
}

TEST(SolverTruth, KrylovSolversFollowEverySetupSize) {
  // Larger, smaller, the same size, and the same size with another pattern.
  auto other = Laplace1D(8);
  other[0 * 8 + 7] = other[7 * 8 + 0] = -0.5;
  const std::vector<std::vector<Double>> matrices = {Laplace1D(4), Laplace1D(8), Laplace1D(3), Laplace1D(3),
                                                     Laplace1D(8), other};
  for (const char* kind : {"cg", "gmres", "minres", "cocr", "richardson", "ginkgo"}) {
    // Richardson with Jacobi contracts by about cos(pi / 9) per step.
    KV kv = {{"tol", "1e-12"}, {"maxIter", kind == std::string("richardson") ? "5000" : "400"}};
    if (kind == std::string("ginkgo"))
      kv = {{"tolerance", "1e-12"}, {"solver", "gmres"}};
    auto xml = SolverElement(kind, kv);
    auto solverList = Element("solverList");
    solverList->AddChild(xml);
    auto strategyNode = Element("standard");
    strategyNode->Get("solver/id")->SetValue(std::string("s"));
    auto first = CrsFromDense<Double>(4, matrices[0]);
    auto info = InfoRoot();
    std::unique_ptr<BaseSolver> solver(
        GenerateSolver(*first, std::make_shared<SolStrategyStd>(strategyNode), solverList, info));
    auto precondList = Element("precondList");
    precondList->AddChild(Element("Jacobi", {{"id", "p"}}));
    for (const auto& dense : matrices) {
      const UInt n = UInt(std::lround(std::sqrt(double(dense.size()))));
      auto A = CrsFromDense<Double>(n, dense);
      std::vector<Double> bv(n);
      for (UInt i = 0; i < n; ++i)
        bv[i] = 1.0 + i;
      const System s{"re-set-up", n, dense, bv};
      Vector<Double> x(n);
      const Vector<Double> b = VectorOf(bv);
      // A preconditioner is built for one size; the solver follows them all.
      std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*A, "p", precondList, info));
      p->Setup(*A);
      solver->SetPrecond(p.get());
      solver->Setup(*A);
      ASSERT_NO_THROW(CapturedStdout([&] { solver->Solve(*A, b, x); })) << kind << " n = " << n;
      EXPECT_TRUE(solver->LastSolveReportsSuccess()) << kind << " n = " << n;
      EXPECT_LE(RelativeResidual(s, x), 1e-11) << kind << " n = " << n;
    }
  }
}

TEST(SolverTruth, CgStatisticsSkipASolveThatDoesNotIterate) {
  auto A = CrsFromDense<Double>(5, Laplace1D(5));
  auto xml = SolverElement("cg", {{"tol", "1e-12"}, {"maxIter", "50"}});
  auto solverList = Element("solverList");
  solverList->AddChild(xml);
  auto strategyNode = Element("standard");
  strategyNode->Get("solver/id")->SetValue(std::string("s"));
  auto info = InfoRoot();
  std::unique_ptr<BaseSolver> cg(GenerateSolver(*A, std::make_shared<SolStrategyStd>(strategyNode), solverList, info));
  auto precondList = Element("precondList");
  precondList->AddChild(Element("Id", {{"id", "p"}}));
  std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*A, "p", precondList, info));
  cg->SetPrecond(p.get());
  cg->Setup(*A);
  Vector<Double> zero(5), x(5), b(5, 1.0);
  WarningsOf([&] { cg->Solve(*A, zero, x); });
  const auto stats = cg->GetInfoNode()->Get("summary/statistics");
  EXPECT_EQ(stats->Get("avgResReduction")->As<double>(), 0.0);
  x.Init();
  cg->Solve(*A, b, x);
  const double average = stats->Get("avgResReduction")->As<double>();
  EXPECT_TRUE(std::isfinite(average)) << average;
  EXPECT_GE(average, 0.0);
  EXPECT_LT(average, 1e-12);
}

TEST(SolverTruth, DiagonalSolverChecksVectorSizes) {
  Diag_Matrix<Double> D(3);
  for (UInt i = 0; i < 3; ++i)
    D.SetDiagEntry(i, 2.0);
  auto solverList = Element("solverList");
  solverList->AddChild(SolverElement("diagsolver", {}));
  auto strategyNode = Element("standard");
  strategyNode->Get("solver/id")->SetValue(std::string("s"));
  std::unique_ptr<BaseSolver> solver(
      GenerateSolver(D, std::make_shared<SolStrategyStd>(strategyNode), solverList, InfoRoot()));
  auto precondList = Element("precondList");
  precondList->AddChild(Element("Jacobi", {{"id", "p"}}));
  std::unique_ptr<BasePrecond> p(GeneratePrecondObject(D, "p", precondList, InfoRoot()));
  p->Setup(D);
  solver->SetPrecond(p.get());
  solver->Setup(D);
  Vector<Double> b3(3, 2.0), x3(3), b4(4, 2.0), x4(4);
  EXPECT_EQ(MessageOf([&] { solver->Solve(D, b4, x3); }),
            "diagsolver solver: a 3 x 3 matrix cannot take a right-hand side of size 4 and a solution of size 3");
  EXPECT_EQ(MessageOf([&] { solver->Solve(D, b3, x4); }),
            "diagsolver solver: a 3 x 3 matrix cannot take a right-hand side of size 3 and a solution of size 4");
  solver->Solve(D, b3, x3);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_EQ(x3[i], 1.0);
}

// ---------------------------------------------------------------------------
// condition numbers and the quadratic eigenproblem against numpy

//! Dense values of tridiag(below, diag, above) of size n.
std::vector<Double> Tridiagonal(UInt n, Double below, Double diag, Double above) {
  std::vector<Double> d(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    d[i * n + i] = diag;
    if (i + 1 < n) {
      d[i * n + i + 1] = above;
      d[(i + 1) * n + i] = below;
    }
  }
  return d;
}

const char* const COND_SCRIPT = R"(import sys, numpy as np
d = sys.argv[1]
a = np.fromfile(d + '/A', dtype='<f8')
n = int(round(len(a) ** 0.5))
w = np.abs(np.linalg.eigvals(a.reshape(n, n)))
np.array([w.max() / w.min()]).astype('<f8').tofile(d + '/ref')
)";

//! max |lambda| / min |lambda| of the dense n x n matrix, by numpy.
double NumpyCondition(const std::vector<Double>& dense) {
  TempDir dir;
  WriteDoubles(dir.File("A"), dense.data(), dense.size());
  std::string log;
  EXPECT_EQ(RunReference(dir, COND_SCRIPT, &log), 0) << log;
  const auto ref = ReadDoubles(dir.File("ref"));
  return ref.empty() ? 0.0 : ref[0];
}

//! Eigensolver lists: arpack and feast (ids "arpack" and "feast"), a
//! pardiso inner solver and an identity preconditioner (id "default").
struct EigenLists {
  EigenLists() {
    eigen->AddChild(Element("arpack", {{"id", "arpack"}, {"maxIt", "20000"}}));
    eigen->AddChild(Element("feast", {{"id", "feast"}, {"m0", "8"}}));
    solvers->Get("pardiso", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
    preconds->Get("Id", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
  }
  std::unique_ptr<BaseEigenSolver> Make(const std::string& strategyEigenId) {
    auto node = Element("standard");
    node->Get("eigenSolver/id")->SetValue(strategyEigenId);
    return std::unique_ptr<BaseEigenSolver>(GenerateEigenSolver(std::make_shared<SolStrategyStd>(node), eigen,
                                                                solvers, preconds, InfoRoot(), ""));
  }
  std::shared_ptr<ParamNode> eigen = Element("eigenSolverList");
  std::shared_ptr<ParamNode> solvers = Element("solverList");
  std::shared_ptr<ParamNode> preconds = Element("precondList");
};

TEST(SolverTruth, ConditionNumbersOfSymmetricTridiagonalsEqualNumpys) {
  struct Case {
    const char* name;
    std::vector<Double> dense;
    bool symmetricStorage;
  } cases[] = {
      {"SPD tridiag(-1, 2, -1)", Tridiagonal(20, -1.0, 2.0, -1.0), true},
      {"SPD tridiag(-1, 2, -1), CRS storage", Tridiagonal(20, -1.0, 2.0, -1.0), false},
      {"indefinite tridiag(-1, 0, -1)", Tridiagonal(20, -1.0, 0.0, -1.0), true},
      {"indefinite tridiag(-1, 0.3, -1), CRS storage", Tridiagonal(20, -1.0, 0.3, -1.0), false},
  };
  EigenLists lists;
  for (const Case& c : cases) {
    std::unique_ptr<StdMatrix> A;
    if (c.symmetricStorage)
      A = ScrsFromDense<Double>(20, c.dense);
    else
      A = CrsFromDense<Double>(20, c.dense);
    auto eig = lists.Make("arpack");
    double cond = -7.0;
    Vector<double> vals, errs;
    CapturedStdout([&] { eig->CalcConditionNumber(*A, cond, vals, errs); });
    const double ref = NumpyCondition(c.dense);
    EXPECT_NEAR(cond, ref, 1e-8 * ref) << c.name;
    EXPECT_EQ(vals.GetSize(), errs.GetSize()) << c.name;
  }
  // numpy's figures for the two of n = 20 that users quote.
  EXPECT_NEAR(NumpyCondition(Tridiagonal(20, -1.0, 2.0, -1.0)), 178.06, 0.005);
  EXPECT_NEAR(NumpyCondition(Tridiagonal(20, -1.0, 0.0, -1.0)), 13.23, 0.005);
}

TEST(SolverTruth, ConditionNumberRefusesWhatTheSolverCannotEstimate) {
  EigenLists lists;
  // Real eigenvalues 2 - 2 cos(k pi / 21), but a_ij != a_ji.
  auto nonsymmetric = CrsFromDense<Double>(20, Tridiagonal(20, -0.5, 2.0, -2.0));
  double cond = -7.0;
  Vector<double> vals, errs;
  EXPECT_EQ(MessageOf([&] { lists.Make("arpack")->CalcConditionNumber(*nonsymmetric, cond, vals, errs); }),
            "ArpackEigenSolver::CalcConditionNumber: the matrix is not symmetric; the symmetric eigensolver "
            "cannot estimate its condition number");
  auto spd = ScrsFromDense<Double>(20, Tridiagonal(20, -1.0, 2.0, -1.0));
  EXPECT_EQ(MessageOf([&] { lists.Make("feast")->CalcConditionNumber(*spd, cond, vals, errs); }),
            "FeastEigenSolver::CalcConditionNumber: the FEAST eigensolver estimates no condition number; use the "
            "ARPACK eigensolver");
  EXPECT_EQ(cond, -7.0);
}


TEST(SolverTruth, QuadraticEigenvaluesWithArpackAndFeastInnerSolversAreNumpys) {
  // (lambda^2 M + lambda C + K) x = 0, nonsymmetric, three different patterns.
  const UInt n = 4;
  std::vector<Double> k = Tridiagonal(n, -1.0, 4.0, -1.5), c(n * n, 0.0), m(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    c[i * n + i] = 0.2;
    m[i * n + i] = 1.0 + 0.1 * i;
  }
  c[0 * n + 3] = 0.3;
  m[2 * n + 0] = 0.05;
  std::string log;
  const std::vector<C> ref = QuadraticPencilEigenvalues(k, c, m, &log);
  ASSERT_EQ(ref.size(), 2 * n) << log;
  double radius = 0.0;
  for (C r : ref)
    radius = std::max(radius, std::abs(r));
  auto K = CrsFromDense<Double>(n, k), Cm = CrsFromDense<Double>(n, c), M = CrsFromDense<Double>(n, m);
  for (const char* inner : {"arpack", "feast"})
    for (const char* linearisation : {"firstCompanion", "secondCompanion"}) {
      EigenLists lists;
      auto quad = lists.eigen->Get("quadratic", ParamNode::APPEND);
      quad->Get("id")->SetValue(std::string("q"));
      quad->Get("generalisedEigenSolver/id")->SetValue(std::string(inner));
      quad->Get("linearisation")->SetValue(std::string(linearisation));
      auto q = lists.Make("q");
      // arpack gives real error bounds, feast complex ones.
      Vector<Complex> vals, feastErrs;
      Vector<Double> arpackErrs;
      CapturedStdout([&] {
        q->SetupQuadratic(*K, *Cm, *M);
        if (inner == std::string("arpack"))
          q->CalcEigenValues(vals, arpackErrs, 4, 0.5);
        else
          q->CalcEigenValuesInInterval(vals, feastErrs, -1.1 * radius, 1.1 * radius);
      });
      const std::string label = std::string(inner) + " " + linearisation;
      ASSERT_GE(vals.GetSize(), inner == std::string("arpack") ? 1u : 2 * n) << label;
      for (UInt i = 0; i < vals.GetSize(); ++i) {
        double nearest = 1e300;
        for (C r : ref)
          nearest = std::min(nearest, std::abs(vals[i] - r));
        EXPECT_LT(nearest, 1e-8 * radius) << label << " " << vals[i];
      }
    }
}

} // namespace
} // namespace Tessaron::Test

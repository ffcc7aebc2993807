// The eigensolver interface, the external and the quadratic eigensolver and
// the eigensolver factory. The outside program is a scipy script.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/Vector.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/solver/ExternalEigenSolver.hh"
#include "VELAX/solver/QuadraticEigenSolver.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

namespace fs = std::filesystem;

// eig.py kind N shift A B ev evec [short]: the N eigenvalues of A x = l B x
// nearest shift (kind real: real values, Hermitian solver), vectors complex;
// "short" as the last argument drops the last vector entry.
const char* const EIG_SCRIPT = R"(import sys, numpy as np, scipy.io, scipy.linalg as la
kind, n, shift = sys.argv[1], int(sys.argv[2]), complex(sys.argv[3])
A = scipy.io.mmread(sys.argv[4]).toarray()
B = scipy.io.mmread(sys.argv[5]).toarray()
if kind == 'real':
    w, v = la.eigh(A, B)
else:
    w, v = la.eig(A, B)
order = np.argsort(np.abs(w - shift))[:n]
w, v = w[order], v[:, order]
scipy.io.mmwrite(sys.argv[6], w.reshape(-1, 1).real if kind == 'real' else w.reshape(-1, 1), precision=17)
vec = v.T.reshape(-1, 1).astype(complex)
if sys.argv[-1] == 'short':
    vec = vec[:-1]
scipy.io.mmwrite(sys.argv[7], vec, precision=17)
)";

// Moves the whole process into a temporary directory for the life of a test, because the solvers
// and eig.py exchange their files by relative name. The destructor body runs before the members
// are destroyed, so the old working directory is current again by the time dir goes away.
struct Scratch {
  Scratch() : old(fs::current_path()) {
    fs::current_path(dir.Path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes
    // eig.py before a command can read it.
    std::ofstream("eig.py") << EIG_SCRIPT;
  }
  ~Scratch() { fs::current_path(old); }
  TempDir dir;
  fs::path old;
};

// An empty id leaves eigenSolver/id as the element supplies it, which is how the factory test asks
// for the default solver.
std::shared_ptr<SolStrategy> Strategy(const std::string& eigenId = "") {
  auto node = Element("standard");
  if (!eigenId.empty())
    node->Get("eigenSolver/id")->SetValue(eigenId);
  return std::make_shared<SolStrategyStd>(node);
}

//! An external element: cmd, then (tag, text) arguments in order.
std::shared_ptr<ParamNode> ExternalXml(const std::string& cmd,
                                       const std::vector<std::pair<std::string, std::string>>& args,
                                       const std::string& id = "ext") {
  auto xml = Element("external", {{"id", id}, {"cmd", cmd}, {"logging", "true"}});
  auto arguments = xml->Get("arguments");
  // APPEND adds a new child each time, so a tag may occur twice (ScriptArgs has two "arg" entries)
  // and the order of args becomes the order on the command line.
  for (const auto& [tag, text] : args)
    arguments->Get(tag, ParamNode::APPEND)->SetValue(text);
  return xml;
}

std::unique_ptr<ExternalEigenSolver> External(std::shared_ptr<ParamNode> xml,
                                              std::shared_ptr<ParamNode> info = InfoRoot()) {
  return std::make_unique<ExternalEigenSolver>(Strategy(), xml, Element("solverList"),
                                               Element("precondList"), info);
}

//! The script's arguments for a generalised problem written as A and B.
std::vector<std::pair<std::string, std::string>> ScriptArgs(const std::string& kind) {
  // The order must match the sys.argv positions that eig.py reads: kind, number, shift, A, B,
  // eigenvalue file, eigenvector file. The empty number and shiftPoint are filled in by the Calc
  // call, and file names get ".mtx" appended. Whatever a test pushes behind these lands after the
  // eigenvector file, where the script looks only for a last word "short".
  return {{"arg", "eig.py"},        {"arg", kind},    {"number", ""},
          {"shiftPoint", ""},       {"AFileName", "A"}, {"BFileName", "B"},
          {"EigenValuesFileName", "ev"}, {"EigenVectorsFileName", "evec"}};
}

std::string CapturedRun(const std::function<void()>& f) { return CapturedStdout(f); }

// The expected codes are 1 real symmetric, 2 real general, 3 complex symmetric, 4 Hermitian and 5
// complex general. For a real matrix the Hermitian flag changes nothing but the number of
// warnings.
TEST(EigenSolverInterface, ProblemTypes) {
  auto realSym = ScrsFromDense<Double>(2, {2, 1, 1, 2});
  auto realGen = CrsFromDense<Double>(2, {2, 1, 0, 2});
  auto cplxSym = ScrsFromDense<Complex>(2, {Complex(2), Complex(0, 1), Complex(0, 1), Complex(2)});
  auto cplxGen = CrsFromDense<Complex>(2, {Complex(2), Complex(0, 1), 0, Complex(2)});
  struct Case {
    const BaseMatrix* mat;
    bool hermitian;
    int type;
    size_t warnings;
  } cases[] = {{realSym.get(), false, 1, 0}, {realSym.get(), true, 1, 1},
               {realGen.get(), false, 2, 0}, {realGen.get(), true, 2, 1},
               {cplxSym.get(), false, 3, 0}, {cplxSym.get(), true, 4, 0},
               {cplxGen.get(), false, 5, 0}};
  for (const Case& c : cases) {
    // Each case needs its own solver, since a solver refuses to change its problem type once one
    // is set.
    auto s = External(ExternalXml("true", {}));
    std::vector<std::string> warnings = WarningsOf([&] { s->SetProblemType(*c.mat, c.hermitian); });
    EXPECT_EQ(s->GetProblemType(), c.type);
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(warnings[0], "isHermitian=true does not make sense for a real matrix");
    }
    // Setting the same type again must be accepted. The flag is passed on only for type 4, so the
    // real cases repeat without their warning and still arrive at the same code.
    s->SetProblemType(*c.mat, c.hermitian && c.type == 4);
    EXPECT_EQ(s->GetProblemType(), c.type);
  }
  auto s = External(ExternalXml("true", {}));
  s->SetProblemType(*realSym, false);
  // The refused change must leave the first type in force, which the next line checks.
  EXPECT_EQ(ErrorOf([&] { s->SetProblemType(*cplxSym, false); }), "cannot change eigen problem type");
  EXPECT_EQ(s->GetProblemType(), 1);
  EXPECT_EQ(ErrorOf([&] { External(ExternalXml("true", {}))->SetProblemType(*cplxGen, true); }),
            "non-symmetric matrix storage used for hermitian EVP -> Use symmetric matrix storage");
  Diag_Matrix<Double> diag(2);
  bool isReal, isSym;
  // The classification knows only the compressed row storages used above; a diagonal matrix ends
  // in an error that carries the number of its storage type.
  EXPECT_EQ(ErrorOf([&] { BaseEigenSolver::ClassifyMatrix(isReal, isSym, diag); }),
            "storage type" + std::to_string(int(diag.GetStorageType())) + " not handeled");
}

TEST(EigenSolverInterface, NormalizeModeAndTimers) {
  auto info = InfoRoot();
  auto s = External(ExternalXml("true", {}), info);
  EXPECT_TRUE(info->Has("summary/setup_external/timer"));
  EXPECT_TRUE(info->Has("summary/solve_external/timer"));
  EXPECT_EQ(s->GetEigenSolverType(), EIGEN_EXTERNAL);
  const Complex v[3] = {Complex(1, 1), Complex(0, 2), Complex(-1, 0)};
  // Divisors by normalisation type for v, whose entries have moduli sqrt(2), 2 and 1: type 0
  // leaves the mode alone, type 1 divides by the largest modulus, 2, and type 2 by the Euclidean
  // norm, sqrt(2 + 4 + 1) = sqrt(7).
  const double divisors[3] = {1.0, 2.0, std::sqrt(7.0)};
  for (int type = 0; type < 3; ++type) {
    // NormalizeMode scales in place, so the mode is filled afresh for each type.
    Vector<Complex> mode(3);
    for (UInt i = 0; i < 3; ++i)
      mode[i] = v[i];
    s->NormalizeMode(mode, type);
    for (UInt i = 0; i < 3; ++i) {
      EXPECT_NEAR(mode[i].real(), v[i].real() / divisors[type], 1e-15) << type;
      EXPECT_NEAR(mode[i].imag(), v[i].imag() / divisors[type], 1e-15) << type;
    }
  }
  Vector<Complex> mode(3);
  EXPECT_EQ(ErrorOf([&] { s->NormalizeMode(mode, 3); }), "ModeNormalization not known");
}

// Checks the composed command line through commands that fail on purpose: the error message quotes
// the line exactly as it was handed to std::system(), together with the exit code of the command.
TEST(ExternalEigenSolver, CommandLinesAndArgumentErrors) {
  auto A = ScrsFromDense<Double>(2, {2, 1, 1, 2});
  Scratch here;
  // cmd "false" returns 1 after the line is printed.
  auto s = External(ExternalXml("false", {{"AFileName", "A"}, {"number", ""}, {"shiftPoint", ""},
                                          {"EigenValuesFileName", "ev"},
                                          {"EigenVectorsFileName", "evec"}}));
  s->SetupStandard(*A, false);
  // The number has no value until a Calc call supplies one, so composing the command straight
  // after the set-up is an error.
  EXPECT_EQ(ErrorOf([&] { s->ComposeCommand(); }),
            "The numerical value of the number argument has not been defined in the analysis section");
  Vector<Double> vals, errs;
  std::string out;
  std::string error = ErrorOf([&] { out = CapturedRun([&] { s->CalcEigenValues(vals, errs, 5, 100); }); });
  // The values of the failed request stay in the solver, so the same line can be composed again
  // afterwards.
  EXPECT_EQ(s->ComposeCommand(), "false A.mtx 5 100.000000 ev.mtx evec.mtx");
  EXPECT_EQ(error, "Error while calling external eigensolver 'false A.mtx 5 100.000000 ev.mtx "
                   "evec.mtx', std::system() status: 1");
  ErrorOf([&] { CapturedRun([&] { s->CalcEigenValuesComplexShift(vals, errs, 3, Complex(1, -2)); }); });
  // The complex shift is written as 1.000000-2.000000j, a form that Python's complex() parses, as
  // eig.py does with its third argument.
  EXPECT_EQ(s->ComposeCommand(), "false A.mtx 3 1.000000-2.000000j ev.mtx evec.mtx");
  EXPECT_TRUE(fs::exists("A.mtx")) << "a failed request removes no file";

  // With empty file names the solver makes up its own, sim_AMatrix and sim_EigenVectors here. No
  // number or shift is among the arguments, so CalcEigenValuesFromSettings can run without either.
  auto generated = External(ExternalXml("false", {{"AFileName", ""}, {"EigenVectorsFileName", ""}}));
  generated->SetupStandard(*A, false);
  EXPECT_TRUE(fs::exists("sim_AMatrix.mtx"));
  EXPECT_EQ(ErrorOf([&] { CapturedRun([&] { generated->CalcEigenValuesFromSettings(vals, errs); }); }),
            "Error while calling external eigensolver 'false sim_AMatrix.mtx sim_EigenVectors.mtx', "
            "std::system() status: 1");

  // The shell leaves at "exit 2;" and never reaches the rest of the line, so arbitrary arguments
  // can follow. They show the formatting: the tolerance in exponent form, and quotes around an
  // argument that contains a blank.
  auto quiet = ExternalXml("exit 2;", {{"tolerance", "1e-8"}, {"arg", "a b"}, {"min", ""}, {"max", ""}});
  // Without logging the command's output is sent to /dev/null, which shows up at the end of the
  // expected line.
  quiet->Get("logging")->SetValue(false);
  auto q = External(quiet);
  EXPECT_EQ(ErrorOf([&] { q->ComposeCommand(); }),
            "The numerical value of the min argument has not been defined in the analysis section");
  // The interval bounds fill the min and max arguments, which had no value in the check before.
  error = ErrorOf([&] { CapturedRun([&] { q->CalcEigenValuesInInterval(vals, errs, -1, 2.5); }); });
  EXPECT_EQ(error, "Error while calling external eigensolver 'exit 2; 1.000000e-08 'a b' -1.000000 "
                   "2.500000 > /dev/null', std::system() status: 2");

  auto badFormat = ExternalXml("true", {{"shiftPoint", ""}});
  // The format of an argument can be set in its element. "%s" does not fit the parts of a complex
  // number, so the request must end in an error.
  badFormat->Get("arguments/shiftPoint/formatString")->SetValue("%s%f");
  EXPECT_EQ(ErrorOf([&] { External(badFormat)->CalcEigenValuesComplexShift(vals, errs, 1, 1.0); }),
            "The format for complex numbers is unsuitable for the used values");
  EXPECT_EQ(ErrorOf([&] { External(ExternalXml("true", {{"foo", ""}})); }),
            "argument tag 'foo' not implemented!");
  // Operations that the external solver does not offer. Each runs on a fresh solver and only has
  // to raise some error; its wording is left open.
  for (auto op : std::vector<std::function<void(ExternalEigenSolver&)>>{
           [&](ExternalEigenSolver& e) { e.SetupQuadratic(*A, *A, *A); },
           [&](ExternalEigenSolver& e) { e.CalcEigenFrequencies(vals, errs); },
           [&](ExternalEigenSolver& e) { Vector<Complex> m; e.GetEigenModeUnscaled(0, m); }})
    EXPECT_NE(ErrorOf([&] { op(*External(ExternalXml("true", {}))); }), "");
}

//! Dirichlet 1-D P1 stiffness and mass of n interior nodes on (0, 1).
void FiniteElements1D(UInt n, std::vector<Double>& K, std::vector<Double>& M) {
  // The n interior nodes split (0, 1) into n + 1 elements. For n = 12, h = 1/13, so the stiffness
  // has 26 on the diagonal and -13 beside it.
  const double h = 1.0 / (n + 1);
  K.assign(n * n, 0.0);
  M.assign(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    K[i * n + i] = 2.0 / h;
    M[i * n + i] = 4.0 * h / 6.0;
    // Both triangles are written at once from row i; the last row has no right neighbour, since
    // the boundary nodes are eliminated.
    if (i + 1 < n) {
      K[i * n + i + 1] = K[(i + 1) * n + i] = -1.0 / h;
      M[i * n + i + 1] = M[(i + 1) * n + i] = h / 6.0;
    }
  }
}

TEST(ExternalEigenSolver, ScriptSolvesTheFiniteElementPencil) {
  Scratch here;
  const UInt n = 12;
  std::vector<Double> k, m;
  FiniteElements1D(n, k, m);
  auto K = ScrsFromDense<Double>(n, k);
  auto M = ScrsFromDense<Double>(n, m);
  auto args = ScriptArgs("real");
  // The tolerance follows the eigenvector file, where eig.py ignores it. It matters to the solver,
  // which reports it as the error bound of every eigenvalue.
  args.push_back({"tolerance", "1e-8"});
  auto s = External(ExternalXml("/usr/bin/python3", args));
  s->SetupGeneralized(*K, *M, false);
  Vector<Double> vals, errs;
  // The pencil is positive definite, so the four eigenvalues nearest to 0 are the four smallest,
  // and sorting by distance yields them in ascending order, as the closed form below expects.
  CapturedRun([&] { s->CalcEigenValues(vals, errs, 4, 0.0); });
  ASSERT_EQ(vals.GetSize(), 4u);
  // The discrete eigenvalues of the P1 pencil are known in closed form.
  const double h = 1.0 / (n + 1);
  for (UInt j = 0; j < 4; ++j) {
    const double c = std::cos((j + 1) * std::numbers::pi * h);
    // For j = 0, c = cos(pi/13) = 0.97094 and the value is 1014 * 0.02906 / 2.97094 = 9.918, a
    // little above pi^2, the eigenvalue of the continuous problem.
    EXPECT_NEAR(vals[j], 6.0 / (h * h) * (1 - c) / (2 + c), 1e-10 * vals[j]) << j;
    EXPECT_EQ(errs[j], 1e-8);
    Vector<Complex> mode;
    s->GetEigenMode(j, mode);
    Vector<Double> x(n), Kx(n), Mx(n);
    // The real part is the whole mode: eigh on real symmetric matrices gives real vectors, which
    // the script merely casts to complex.
    for (UInt i = 0; i < n; ++i)
      x[i] = mode[i].real();
    K->Mult(x, Kx);
    M->Mult(x, Mx);
    Double res = 0, scale = 0;
    for (UInt i = 0; i < n; ++i) {
      res += std::pow(Kx[i] - vals[j] * Mx[i], 2);
      scale += Kx[i] * Kx[i];
    }
    // res and scale are sums of squares, so the roots compare ||Kx - l Mx|| with ||Kx||, which
    // makes the bound independent of the length of the mode.
    EXPECT_LE(std::sqrt(res), 1e-8 * std::sqrt(scale)) << j;
  }
  Vector<Complex> mode;
  // Four modes were computed, so 3 is the last valid index.
  EXPECT_NE(ErrorOf([&] { s->GetEigenMode(4, mode); }).find("4 asked for"), std::string::npos);
  for (const char* f : {"A.mtx", "B.mtx", "ev.mtx", "evec.mtx"})
    EXPECT_FALSE(fs::exists(f)) << f;

  // Without a tolerance every bound is 2^-52; a short vector file is refused.
  auto shortArgs = ScriptArgs("real");
  // "short" has to be the last argument, because the script tests sys.argv[-1]. It then drops one
  // of the 2 * 12 = 24 vector entries.
  shortArgs.push_back({"arg", "short"});
  auto t = External(ExternalXml("/usr/bin/python3", shortArgs));
  t->SetupGeneralized(*K, *M, false);
  EXPECT_NE(ErrorOf([&] { CapturedRun([&] { t->CalcEigenValues(vals, errs, 2, 0.0); }); })
                .find("holds 23 entries, but 2 eigenvectors of size 12 need 24"),
            std::string::npos);
  // A refused vector file must leave no modes behind, not even the first, whose entries were all
  // there.
  EXPECT_NE(ErrorOf([&] { t->GetEigenMode(0, mode); }).find("read 0 eigenvectors"), std::string::npos);
  auto u = External(ExternalXml("/usr/bin/python3", ScriptArgs("real")));
  u->SetupGeneralized(*K, *M, false);
  CapturedRun([&] { u->CalcEigenValues(vals, errs, 2, 0.0); });
  EXPECT_EQ(errs[1], std::ldexp(1.0, -52));
}

//! The factory's inputs: an eigensolver list of the given elements.
struct Lists {
  std::shared_ptr<ParamNode> eigen = Element("eigenSolverList");
  std::shared_ptr<ParamNode> info = InfoRoot();
  std::shared_ptr<ParamNode> Add(const std::string& kind, const std::string& id) {
    auto e = eigen->Get(kind, ParamNode::APPEND);
    e->Get("id")->SetValue(id);
    e->Get("cmd")->SetValue("/usr/bin/python3");
    return e;
  }
  BaseEigenSolver* Make(const std::string& strategyId, const std::string& id = "") {
    // The strategy names the solver when id is empty; a non-empty id takes precedence. The caller
    // owns the returned pointer.
    return GenerateEigenSolver(Strategy(strategyId), eigen, Element("solverList"),
                               Element("precondList"), info, id);
  }
};

// Follows ids through the factory, both from the strategy and from a quadratic solver to its
// generalised one.
TEST(EigenSolverFactory, KindsAndRefusals) {
  // A quadratic and an external element share the id "default". The external one must be chosen,
  // both for the strategy's default and as the inner solver of "q".
  Lists l;
  l.Add("quadratic", "default");
  l.Add("external", "default");
  auto quad = l.Add("quadratic", "q");
  quad->Get("generalisedEigenSolver/id")->SetValue("default");
  quad->Get("linearisation")->SetValue("firstCompanion");
  // "qq" names the quadratic "q" as its inner solver, a nesting that the factory must refuse.
  l.Add("quadratic", "qq")->Get("generalisedEigenSolver/id")->SetValue("q");
  for (const char* kind : {"arpack", "feast", "phist", "tirn", "noEigenSolver", "Arpack"})
    l.Add(kind, kind);
  std::unique_ptr<BaseEigenSolver> e(l.Make(""));
  EXPECT_EQ(e->factoryType, EIGEN_EXTERNAL);
  std::unique_ptr<BaseEigenSolver> q(l.Make("q"));
  EXPECT_EQ(q->factoryType, EIGEN_QUADRATIC);
  // The quadratic solver is recognised by factoryType alone, as GetEigenSolverType reports
  // NO_EIGEN_SOLVER for it.
  EXPECT_EQ(q->GetEigenSolverType(), NO_EIGEN_SOLVER);
  auto* inner = dynamic_cast<QuadraticEigenSolver&>(*q).GetGeneralisedEigenSolver();
  EXPECT_EQ(inner->factoryType, EIGEN_EXTERNAL);

  // An explicit id asks for a generalised solver, so "q" is refused there although the strategy
  // may name it. "Arpack" fails because kinds are case-sensitive. The phist and tirn messages
  // belong to a build configured without those solvers.
  struct Case {
    std::string strategyId, id, message;
  } cases[] = {
      {"none", "", "Solver with id 'none' was not found!"},
      {"Arpack", "", "Could not determine eigensolver!"},
      {"", "q", "Use a different Solver for the GEVP, e.g. FEAST"},
      {"qq", "", "Use a different Solver for the GEVP, e.g. FEAST"},
      {"phist", "", "compiled without PHIST_EV: set USE_PHIST_EV=ON to use the PHIST_EV solver"},
      {"tirn", "", "compiled without TIRN: set USE_ARPACK=ON and USE_SUPERLU=ON to use the TIRN solver."},
      {"noEigenSolver", "", "The eigensolver kind 'noEigenSolver' of id 'noEigenSolver' creates no eigensolver"},
  };
  // If the factory throws, delete is never reached; if it does return a solver, delete frees it
  // and the comparison of messages fails.
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { delete l.Make(c.strategyId, c.id); }), c.message) << c.strategyId;
}

//! A quadratic solver over the external script solver, for K, C, M.
std::unique_ptr<BaseEigenSolver> Quadratic(const std::string& linearisation, const std::string& kind,
                                           std::shared_ptr<ParamNode> info = InfoRoot()) {
  Lists l;
  // Set before Make, so that the timers of the new solver appear in the caller's info tree.
  l.info = info;
  l.eigen->AddChild(ExternalXml("/usr/bin/python3", ScriptArgs(kind), "inner"));
  auto quad = l.Add("quadratic", "q");
  quad->Get("generalisedEigenSolver/id")->SetValue("inner");
  quad->Get("linearisation")->SetValue(linearisation);
  return std::unique_ptr<BaseEigenSolver>(l.Make("q"));
}

// Expands a compressed row matrix to dense row-major form. GetEntry returns false outside the
// pattern, where the zero from the initialisation stays. The cast throws for any other storage or
// entry type.
std::vector<Complex> Dense(const StdMatrix& m) {
  const UInt n = m.GetNumRows();
  std::vector<Complex> d(n * n);
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j) {
      Double v = 0;
      if (dynamic_cast<const CRS_Matrix<Double>&>(m).GetEntry(i, j, v))
        d[i * n + j] = v;
    }
  return d;
}

// K = 2, C = 3, M = 1 give l^2 + 3 l + 2 = 0 with the roots -1 and -2.
TEST(QuadraticEigenSolver, ScalarProblemInBothCompanions) {
  Scratch here;
  auto K = CrsFromDense<Double>(1, {2});
  auto C = CrsFromDense<Double>(1, {3});
  auto M = CrsFromDense<Double>(1, {1});
  // Both pencils A z = l B z act on z = (x, l x). In the first, row two reads -2x - 3lx = l * lx.
  // In the second, row one reads -2x = l (3x + lx), and row two, -lx = -lx, holds trivially.
  struct Case {
    const char* linearisation;
    std::vector<Complex> A, B;
  } cases[] = {{"firstCompanion", {0, 1, -2, -3}, {1, 0, 0, 1}},
               {"secondCompanion", {-2, 0, 0, -1}, {3, 1, -1, 0}}};
  for (const Case& c : cases) {
    auto info = InfoRoot();
    auto q = Quadratic(c.linearisation, "complex", info);
    CapturedRun([&] { q->SetupQuadratic(*K, *C, *M); });
    auto& quad = dynamic_cast<QuadraticEigenSolver&>(*q);
    EXPECT_EQ(Dense(*quad.GetLinearisedA()), c.A) << c.linearisation;
    EXPECT_EQ(Dense(*quad.GetLinearisedB()), c.B) << c.linearisation;
    EXPECT_EQ(q->GetProblemType(), 2);
    Vector<Complex> vals, errs;
    // From the shift -1.1 the roots lie 0.1 and 0.9 away, which fixes their order; midway between
    // them, at -1.5, the order would be left to rounding.
    const std::string out = CapturedRun([&] { q->CalcEigenValues(vals, errs, 2, -1.1); });
    EXPECT_NE(out.find("Time needed to solve the Eigenvalue problem: "), std::string::npos);
    EXPECT_TRUE(info->Has("QuadraticEigenSolver/timer"));
    ASSERT_EQ(vals.GetSize(), 2u);
    EXPECT_NEAR(std::abs(vals[0] - Complex(-1)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(vals[1] - Complex(-2)), 0.0, 1e-12);
    for (UInt j = 0; j < 2; ++j) {
      Vector<Complex> mode;
      // The mode is returned in the doubled size, with x in the first half and l x in the second.
      q->GetEigenMode(j, mode);
      ASSERT_EQ(mode.GetSize(), 2u);
      EXPECT_NEAR(std::abs(mode[1] - vals[j] * mode[0]), 0.0, 1e-12);
    }
  }
}

//! (l^2 M + l C + K) x for dense row-major matrices of size n.
template <class T>
Double QepResidual(UInt n, const std::vector<T>& K, const std::vector<T>& C, const std::vector<T>& M,
                   Complex l, const Vector<Complex>& x, Double& scale) {
  Double res = 0;
  scale = 0;
  for (UInt i = 0; i < n; ++i) {
    Complex r = 0;
    for (UInt j = 0; j < n; ++j) {
      r += (l * l * Complex(M[i * n + j]) + l * Complex(C[i * n + j]) + Complex(K[i * n + j])) * x[j];
      // Collects the squared entries of the three weighted matrices. The root, times ||x||, gives
      // the size that the terms have before they cancel, so that one relative bound serves small
      // and large eigenvalues.
      scale += (std::norm(l * l * Complex(M[i * n + j])) + std::norm(l * Complex(C[i * n + j])) +
                std::norm(Complex(K[i * n + j])));
    }
    res += std::norm(r);
  }
  scale = std::sqrt(scale) * x.NormL2();
  return std::sqrt(res);
}

template <class T> std::vector<T> RandomMatrix(UInt n, unsigned seed, bool symmetric) {
  std::vector<T> d(n * n);
  unsigned state = seed;
  auto next = [&] {
    // The unsigned product wraps modulo 2^32, which makes the sequence the same on every run. The
    // shift discards the low bits, which repeat quickly, and the rest is mapped to -1 to 1 in
    // steps of 0.001. Seed 1 gives 1103527590, then 4310654, whose remainder 500 becomes -0.5.
    state = state * 1103515245u + 12345u;
    return double((state >> 8) % 2001) / 1000.0 - 1.0;
  };
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j) {
      if constexpr (IsComplexV<T>)
        d[i * n + j] = T(next(), next());
      else
        d[i * n + j] = next();
    }
  // Mirrors the upper triangle without conjugation, so a complex matrix becomes symmetric, not
  // Hermitian.
  if (symmetric)
    for (UInt i = 0; i < n; ++i)
      for (UInt j = 0; j < i; ++j)
        d[i * n + j] = d[j * n + i];
  return d;
}

template <class T> void RandomQep(bool symmetric, const char* linearisation) {
  Scratch here;
  const UInt n = 20;
  auto k = RandomMatrix<T>(n, 1, symmetric), c = RandomMatrix<T>(n, 2, symmetric),
       m = RandomMatrix<T>(n, 3, symmetric);
  // Adding n = 20 to the diagonal keeps M away from singular: in the real case the diagonal is at
  // least 19, and the other 19 entries of a row are at most 1 in size. A singular M would bring
  // infinite eigenvalues.
  for (UInt i = 0; i < n; ++i)
    m[i * n + i] += T(n);
  auto q = Quadratic(linearisation, "complex");
  // Symmetric matrices go in as upper-triangle storage, the others as full rows. All of them are
  // temporaries that die once the set-up statement ends, so the solve below has to manage without
  // them.
  if (symmetric)
    CapturedRun([&] { q->SetupQuadratic(*ScrsFromDense<T>(n, k), *ScrsFromDense<T>(n, c),
                                        *ScrsFromDense<T>(n, m)); });
  else
    CapturedRun([&] { q->SetupQuadratic(*CrsFromDense<T>(n, k), *CrsFromDense<T>(n, c),
                                        *CrsFromDense<T>(n, m)); });
  Vector<Complex> vals, errs;
  // 2n is the full spectrum of the linearised problem, so the shift only decides the order.
  CapturedRun([&] { q->CalcEigenValues(vals, errs, 2 * n, 0.0); });
  ASSERT_EQ(vals.GetSize(), 2 * n);
  for (UInt j = 0; j < 2 * n; ++j) {
    Vector<Complex> mode, x(n);
    q->GetEigenMode(j, mode);
    ASSERT_EQ(mode.GetSize(), 2 * n);
    for (UInt i = 0; i < n; ++i) {
      x[i] = mode[i];
      // Checks that the second half of the mode is l times the first. The tolerance grows with |l|
      // because the second half does.
      EXPECT_NEAR(std::abs(mode[n + i] - vals[j] * mode[i]), 0.0, 1e-9 * (1 + std::abs(vals[j])) * mode.NormL2());
    }
    Double scale = 0;
    const Double residual = QepResidual(n, k, c, m, vals[j], x, scale);
    EXPECT_LE(residual, 1e-10 * scale) << j;
  }
}

// Real and complex entries each pass through both companion forms, once with symmetric and once
// with general storage.
TEST(QuadraticEigenSolver, RandomProblemsThroughTheScript) {
  RandomQep<Double>(false, "firstCompanion");
  RandomQep<Double>(true, "secondCompanion");
  RandomQep<Complex>(false, "secondCompanion");
  RandomQep<Complex>(true, "firstCompanion");
}

TEST(QuadraticEigenSolver, Refusals) {
  Scratch here;
  auto K = CrsFromDense<Double>(2, {2, 0, 0, 2});
  auto M1 = CrsFromDense<Double>(1, {1});
  auto Ks = ScrsFromDense<Double>(2, {2, 0, 0, 2});
  auto Kc = CrsFromDense<Complex>(2, {Complex(2), 0, 0, Complex(2)});
  EXPECT_EQ(ErrorOf([&] { Quadratic("firstCompanion", "complex")->SetupQuadratic(*K, *K, *M1); }),
            "QuadraticEigenSolver: K, C and M must be square and of one size, but they are 2 x 2, "
            "2 x 2 and 1 x 1");
  EXPECT_EQ(ErrorOf([&] { Quadratic("", "complex")->SetupQuadratic(*K, *K, *K); }),
            "This case should not be possible according to the xml-schema");
  auto q = Quadratic("firstCompanion", "complex");
  // C and M both differ from the complex K here, and M is the one named, so it is checked before
  // C.
  EXPECT_EQ(ErrorOf([&] { q->SetupQuadratic(*Kc, *K, *K); }),
            "QuadraticEigenSolver: M is not of the storage and entry type of the other matrices");
  // The refusal comes before anything is assembled. It must not fix the problem type either, as
  // the same solver takes real matrices further down.
  EXPECT_EQ(dynamic_cast<QuadraticEigenSolver&>(*q).GetLinearisedA(), nullptr);
  EXPECT_EQ(ErrorOf([&] { q->SetupQuadratic(*K, *Ks, *K); }),
            "QuadraticEigenSolver: C is not of the storage and entry type of the other matrices");
  EXPECT_EQ(ErrorOf([&] { q->SetupStandard(*K, false); }),
            "QuadraticEigenSolver is for quadratic EVPs only");
  double cond = -1.0;
  Vector<double> values, bounds;
  EXPECT_EQ(ErrorOf([&] { q->CalcConditionNumber(*K, cond, values, bounds); }),
            "QuadraticEigenSolver::CalcConditionNumber: the quadratic eigensolver estimates no condition number");
  // Unlike SetupStandard, this call must pass without an error.
  q->SetupGeneralized(*K, *K, false);
  Vector<Complex> mode;
  EXPECT_EQ(ErrorOf([&] { q->GetEigenModeUnscaled(0, mode); }), "not implemented yet");
  CapturedRun([&] { q->SetupQuadratic(*K, *K, *K); });
  // The three matrices agree with each other this time, so the check of storage and entry type
  // lets them through; it is the real problem type of the set-up before that forbids the change.
  EXPECT_EQ(ErrorOf([&] { CapturedRun([&] { q->SetupQuadratic(*Kc, *Kc, *Kc); }); }),
            "cannot change eigen problem type");
}

} // namespace
} // namespace Tessaron::Test

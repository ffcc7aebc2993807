// Every direct solver on matrices that are singular to working precision
// (the pure-Neumann Laplacian), on non-finite matrices and right-hand sides,
// on well-conditioned systems (no warning, exact answers) and through
// set-ups with another size or pattern. Residuals are recomputed here from
// the test's own copy of the matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <random>

#include "BandFixtures.hh"
#include "MatrixMarketFile.hh"
#include "PardisoFixtures.hh"
#include "ReferenceFiles.hh"
#include "SolverFixtures.hh"
#include "VELAX/external/lapack/BandCholesky.hh"
#include "VELAX/external/lapack/BandLU.hh"
#include "VELAX/external/lapack/LapackLL.hh"
#include "VELAX/external/lapack/LapackLU.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "VELAX/external/pardiso/PardisoSolverPrimitive.hh"
#include "VELAX/solver/LDLSolver.hh"
#include "VELAX/solver/LUSolver.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {
namespace {

//! The test's own copy of a matrix: every entry of the full matrix.
struct Sparse {
  UInt n = 0;
  std::map<std::pair<UInt, UInt>, Double> a;
};

//! The 5-point operator of an m x m grid: -1 to each neighbour (-1 + wind
//! and -1 - wind left and right along a grid row), and on the diagonal the
//! number of neighbours (pure Neumann: every row sums to zero) or 4
//! (Dirichlet).
Sparse Grid(UInt m, bool neumann, Double wind = 0.0) {
  Sparse s{m * m, {}};
  for (UInt y = 0; y < m; ++y)
    for (UInt x = 0; x < m; ++x) {
      const UInt i = x + m * y;
      Double degree = 0.0;
      auto couple = [&](UInt j, Double v) {
        s.a[{i, j}] = v;
        degree += 1.0;
      };
      if (x > 0) couple(i - 1, -1.0 - wind);
      if (x + 1 < m) couple(i + 1, -1.0 + wind);
      if (y > 0) couple(i - m, -1.0);
      if (y + 1 < m) couple(i + m, -1.0);
      s.a[{i, i}] = neumann ? degree : 4.0;
    }
  return s;
}

//! P A P^T for a random permutation P (fixed seed): same size and entry
//! count, another pattern.
Sparse Permuted(const Sparse& s, unsigned seed) {
  std::vector<UInt> p(s.n);
  std::iota(p.begin(), p.end(), 0u);
  std::mt19937 gen(seed);
  std::shuffle(p.begin(), p.end(), gen);
  Sparse t{s.n, {}};
  for (const auto& [at, v] : s.a)
    t.a[{p[at.first], p[at.second]}] = v;
  return t;
}

Sparse FromMatrixMarket(const std::string& file) {
  const MatrixMarketEntries m = ReadMatrixMarket(file);
  Sparse s{m.rows, {}};
  for (std::size_t k = 0; k < m.row.size(); ++k)
    s.a[{m.row[k], m.col[k]}] = m.real[k];
  for (UInt i = 0; i < s.n; ++i)
    s.a.try_emplace({i, i}, 0.0);
  return s;
}

enum Storage { SYM, NONSYM, BAND };

//! The matrix in the storage a solver takes: the upper triangle in
//! symmetric compressed rows, compressed rows, or LAPACK's band.
std::unique_ptr<StdMatrix> Store(const Sparse& s, Storage storage) {
  if (storage == SYM) {
    Entries upper;
    for (const auto& [at, v] : s.a)
      if (at.first < at.second)
        upper.push_back(at);
    auto m = ScrsOf<Double>(s.n, Symmetric(s.n, upper));
    for (const auto& [at, v] : s.a)
      if (at.first <= at.second)
        m->SetMatrixEntry(at.first, at.second, v, true);
    return m;
  }
  if (storage == NONSYM) {
    Entries all;
    for (const auto& [at, v] : s.a)
      all.push_back(at);
    auto m = CrsOf<Double>(s.n, all);
    for (const auto& [at, v] : s.a)
      m->SetMatrixEntry(at.first, at.second, v, false);
    return m;
  }
  DenseBand<Double> d{s.n, 0, 0, std::vector<Double>(std::size_t(s.n) * s.n, 0.0)};
  for (const auto& [at, v] : s.a) {
    d.kl = std::max(d.kl, int(at.first) - int(at.second));
    d.ku = std::max(d.ku, int(at.second) - int(at.first));
    d.At(at.first, at.second) = v;
  }
  return BandMatrix(d);
}

//! ||b - A x|| / ||b||, from the test's copy of A.
Double RelativeResidual(const Sparse& s, const Vector<Double>& x, const Vector<Double>& b) {
  std::vector<Double> r(b.GetPointer(), b.GetPointer() + s.n);
  for (const auto& [at, v] : s.a)
    r[at.first] -= v * x[at.second];
  Double rr = 0.0, bb = 0.0;
  for (UInt i = 0; i < s.n; ++i) {
    rr += r[i] * r[i];
    bb += b[i] * b[i];
  }
  return std::sqrt(rr / bb);
}

Vector<Double> Times(const Sparse& s, const Vector<Double>& x) {
  Vector<Double> b(s.n);
  for (const auto& [at, v] : s.a)
    b[at.first] += v * x[at.second];
  return b;
}

//! A direct solver as the test drives it.
struct Direct {
  virtual ~Direct() = default;
  virtual void Setup(StdMatrix& A) = 0;
  virtual void Solve(StdMatrix& A, const Vector<Double>& b, Vector<Double>& x) = 0;
};

struct ThroughSolver : Direct {
  explicit ThroughSolver(BaseSolver* s) : solver(s) {}
  void Setup(StdMatrix& A) override { solver->Setup(A); }
  void Solve(StdMatrix& A, const Vector<Double>& b, Vector<Double>& x) override { solver->Solve(A, b, x); }
  std::unique_ptr<BaseSolver> solver;
};

//! The LAPACK kernels under lapackLL and lapackLU, called directly.
struct ThroughBandCholesky : Direct {
  void Setup(StdMatrix& A) override { kernel.Setup(dynamic_cast<SCRS_Matrix<Double>&>(A)); }
  void Solve(StdMatrix&, const Vector<Double>& b, Vector<Double>& x) override { kernel.Solve(b, x); }
  BandCholesky<Double> kernel;
};

struct ThroughBandLU : Direct {
  void Setup(StdMatrix& A) override { kernel.Setup(dynamic_cast<LapackGBMatrix<Double, Double>&>(A), true); }
  void Solve(StdMatrix& A, const Vector<Double>& b, Vector<Double>& x) override {
    kernel.Solve(dynamic_cast<LapackGBMatrix<Double, Double>&>(A), b, x, true, true);
  }
  BandLU<Double> kernel;
};

struct Kind {
  const char* name;
  Storage storage;
  //! The name that the solver's messages carry.
  const char* who;
  //! A singular matrix is an error (the PARDISO layer's zero pivot), not a warning.
  bool singularIsError;
  //! Setup refuses another dimension (the LDL solver keeps its first structure).
  bool fixedDimension;
  std::function<std::unique_ptr<Direct>()> make;
};

template <class S>
std::function<std::unique_ptr<Direct>()> Make(const char* element,
                                              std::vector<std::pair<std::string, std::string>> kv = {}) {
  return [=] { return std::make_unique<ThroughSolver>(new S(Element(element, kv), InfoRoot())); };
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"directLDL", SYM, "LDLSolver", false, true, Make<LDLSolver<Double>>("directLDL")},
      {"directLU", NONSYM, "LUSolver", false, false, Make<LUSolver<Double>>("directLU")},
      {"pardisoSymmetric", SYM, "PardisoSolver", true, false, Make<PardisoSolver<Double>>("pardiso")},
      {"pardisoNonsymmetric", NONSYM, "PardisoSolver", true, false, Make<PardisoSolver<Double>>("pardiso")},
      {"pardisoPosDef", SYM, "PardisoSolver", true, false,
       Make<PardisoSolver<Double>>("pardiso", {{"posDef", "true"}})},
      {"pardisoPrimitive", NONSYM, "PardisoSolverPrimitive", true, false,
       Make<PardisoSolverPrimitive<Double>>("pardiso")},
      {"lapackLL", SYM, "Lapack_LL", false, false, Make<Lapack_LL>("lapackLL")},
      {"lapackLU", BAND, "Lapack_LU", false, false, Make<Lapack_LU>("lapackLU")},
      {"bandCholesky", SYM, "Lapack_LL", false, false, [] { return std::make_unique<ThroughBandCholesky>(); }},
      {"bandLU", BAND, "Lapack_LU", false, false, [] { return std::make_unique<ThroughBandLU>(); }},
  };
  return kinds;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const auto& m : messages)
    all += m + "\n";
  return all;
}

class DirectSingular : public testing::Test {
protected:
  void SetUp() override { InitStartupTables(); }
};

// b = e_0 is not in the range of the Neumann operator: no solver may hand
// back its x silently. The PARDISO layer refuses with its zero-pivot error
// and names the measure; the others warn, naming themselves and the
// measure, or refuse (a Cholesky that meets a non-positive pivot).
TEST_F(DirectSingular, NeumannLaplacianWarnsOrRefuses) {
  for (UInt m : {12u, 14u, 40u}) {
    const Sparse s = Grid(m, true);
    Vector<Double> b(s.n), x(s.n);
    b[0] = 1.0;
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.name) + " n = " + std::to_string(s.n));
      auto A = Store(s, kind.storage);
      auto solver = kind.make();
      WarningCatcher warnings;
      const std::string error = MessageOf([&] {
        solver->Setup(*A);
        solver->Solve(*A, b, x);
      });
      if (kind.singularIsError) {
        EXPECT_TRUE(Contains(error, "Zero pivot")) << error;
        EXPECT_TRUE(Contains(error, kind.who)) << error;
        continue;
      }
      if (error != "<no exception>") {
        EXPECT_TRUE(Contains(error, kind.who)) << error;
        continue;
      }
      ASSERT_FALSE(warnings.messages.empty()) << "x returned without a word";
      EXPECT_TRUE(Contains(warnings.messages[0], kind.who)) << warnings.messages[0];
      EXPECT_TRUE(Contains(warnings.messages[0], "singular to working precision")) << warnings.messages[0];
      // One warning per factorisation, however many measures fire.
      EXPECT_EQ(warnings.messages.size(), 1u) << Joined(warnings.messages);
    }
  }
}

// The measure is named with its value: the LAPACK condition estimates, the
// pivot ratio of our own factorisations and the PARDISO layer's library
// measures.
TEST_F(DirectSingular, NamesTheMeasure) {
  const Sparse s = Grid(40, true);
  const std::map<std::string, std::string> measure = {
      {"directLDL", "the ratio of the pivot of row 1599 to the largest diagonal entry is "},
      {"directLU", "the ratio of the pivot of row 1599 to the largest diagonal entry is "},
      {"pardisoSymmetric", "PardisoSolver: UMFPACK's reciprocal pivot ratio Info[UMFPACK_RCOND] is "},
      {"pardisoNonsymmetric", "PardisoSolver: UMFPACK's reciprocal pivot ratio Info[UMFPACK_RCOND] is "},
      {"pardisoPosDef", "PardisoSolver: CHOLMOD finds the leading minor of order 1600 not positive definite"},
      {"lapackLL", "Lapack_LL: DPBCON's estimate of the reciprocal condition number is "},
      {"lapackLU", "Lapack_LU: DGBCON's estimate of the reciprocal condition number is "},
  };
  Vector<Double> b(s.n), x(s.n);
  b[0] = 1.0;
  for (const Kind& kind : Kinds()) {
    auto it = measure.find(kind.name);
    if (it == measure.end())
      continue;
    SCOPED_TRACE(kind.name);
    auto A = Store(s, kind.storage);
    auto solver = kind.make();
    WarningCatcher warnings;
    const std::string error = MessageOf([&] { solver->Setup(*A); });
    const std::string said = kind.singularIsError ? error : Joined(warnings.messages);
    EXPECT_TRUE(Contains(said, it->second)) << said;
    if (std::string(kind.name) != "pardisoPosDef") {
      EXPECT_TRUE(Contains(said, "below max(1e-14, n * eps) = 3.55271e-13: the matrix is singular to working "
                                 "precision"))
          << said;
    }
  }
  // A positive definite matrix of condition 1e20 passes CHOLMOD's
  // factorisation; cholmod_rcond, (min L_ii / max L_ii)^2, tells.
  Sparse tiny{3, {{{0, 0}, 1.0}, {{0, 1}, 0.0}, {{1, 0}, 0.0}, {{1, 1}, 2.0}, {{2, 2}, 1e-20}}};
  PardisoSolver<Double> posDef(Element("pardiso", {{"posDef", "true"}}), InfoRoot());
  auto A = Store(tiny, SYM);
  const std::string error = MessageOf([&] { posDef.Setup(*A); });
  EXPECT_TRUE(Contains(error, "Zero pivot")) << error;
  EXPECT_TRUE(Contains(error, "PardisoSolver: cholmod_rcond is 5e-21, below max(1e-14, n * eps) = 1e-14")) << error;
}

// With the pivot check silent the refinement's residual tells. Rows 1 and 2
// of A are proportional, so A is singular; the tiny first pivot lets
// rounding leave a last pivot near 1e-9 of the diagonal (far above n * eps),
// and b = e_1 is not in the range: the refined x leaves a residual of the
// size of b. One warning per factorisation, however often it solves.
TEST_F(DirectSingular, RefinedResidualWarnsOnce) {
  const Double delta = 1e-6, c = 1.3, t = 7.0;
  const Double d[3][3] = {{delta, 1, t}, {1, c, t * c}, {t, t * c, t * t * c}};
  Sparse s{3, {}};
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      s.a[{i, j}] = d[i][j];
  Vector<Double> b(3), x(3);
  b[1] = 1.0;
  for (const Kind& kind : Kinds()) {
    if (std::string(kind.name) != "directLDL" && std::string(kind.name) != "directLU")
      continue;
    SCOPED_TRACE(kind.name);
    auto A = Store(s, kind.storage);
    auto solver = kind.make();
    WarningCatcher warnings;
    solver->Setup(*A);
    EXPECT_TRUE(warnings.messages.empty()) << Joined(warnings.messages);
    solver->Solve(*A, b, x);
    solver->Solve(*A, b, x);
    ASSERT_EQ(warnings.messages.size(), 1u) << Joined(warnings.messages);
    EXPECT_TRUE(Contains(warnings.messages[0], std::string(kind.who) +
                                                   "::Solve: after 2 steps of iterative refinement "
                                                   "||b - A x|| / ||b|| is "))
        << warnings.messages[0];
    EXPECT_TRUE(Contains(warnings.messages[0], ", above sqrt(eps) = 1.49012e-08: the matrix is singular to "
                                               "working precision"))
        << warnings.messages[0];
    // The least-squares residual of e_1 is 3 / sqrt(10): no x does better.
    EXPECT_GE(RelativeResidual(s, x, b), 0.9);
    // A new factorisation may warn again.
    solver->Setup(*A);
    solver->Solve(*A, b, x);
    EXPECT_EQ(warnings.messages.size(), 2u) << Joined(warnings.messages);
  }
}

// A NaN on the diagonal is refused at Setup, naming the solver and the row;
// a NaN or an infinity in the right-hand side is refused at Solve.
TEST_F(DirectSingular, NonFiniteMatrixAndRightHandSide) {
  const Double nan = std::numeric_limits<Double>::quiet_NaN();
  const Double inf = std::numeric_limits<Double>::infinity();
  Sparse good{3, {}};
  const Double d[3][3] = {{4, 1, 0}, {1, 4, 1}, {0, 1, 4}};
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      if (d[i][j] != 0.0)
        good.a[{i, j}] = d[i][j];
  Sparse bad = good;
  bad.a[{1, 1}] = nan;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    {
      auto A = Store(bad, kind.storage);
      auto solver = kind.make();
      const std::string error = MessageOf([&] { solver->Setup(*A); });
      EXPECT_TRUE(Contains(error, kind.who)) << error;
      EXPECT_TRUE(Contains(error, "Non-finite matrix entry nan in row 1, column 1!")) << error;
    }
    auto A = Store(good, kind.storage);
    auto solver = kind.make();
    solver->Setup(*A);
    for (UInt row : {1u, 2u}) {
      Vector<Double> b(3), x(3);
      b[0] = 1.0;
      b[row] = row == 1 ? nan : -inf;
      const std::string error = MessageOf([&] { solver->Solve(*A, b, x); });
      EXPECT_TRUE(Contains(error, kind.who)) << error;
      EXPECT_TRUE(Contains(error, std::string("Non-finite right-hand side entry ") + (row == 1 ? "nan" : "-inf") +
                                      " in row " + std::to_string(row) + "!"))
          << error;
    }
  }
}

// Finite entries whose elimination overflows: without equilibration the
// band LU's last pivot is 1e308 + inf.
TEST_F(DirectSingular, OverflowingPivotIsRefused) {
  Sparse s{3, {}};
  const Double d[3][3] = {{1, 0, 1e308}, {-1, 1, 1e308}, {0, -1, 1e308}};
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      if (d[i][j] != 0.0)
        s.a[{i, j}] = d[i][j];
  auto A = Store(s, BAND);
  Lapack_LU lu(Element("lapackLU", {{"tryScaling", "false"}}), InfoRoot());
  EXPECT_EQ(MessageOf([&] { lu.Setup(*A); }), "Lapack_LU: Non-finite pivot inf in row 2!");
}

// The Dirichlet Laplacian at n = 196 and 1600: the exact x of b = A x back
// to rounding, and not one warning.
TEST_F(DirectSingular, WellConditionedLaplacianKeepsItsAnswerSilently) {
  for (UInt m : {14u, 40u}) {
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.name) + " n = " + std::to_string(m * m));
      const Sparse s = Grid(m, false, kind.storage == SYM ? 0.0 : 0.3);
      Vector<Double> exact(s.n), x(s.n);
      for (UInt i = 0; i < s.n; ++i)
        exact[i] = 1.0 + Double(i % 7);
      const Vector<Double> b = Times(s, exact);
      auto A = Store(s, kind.storage);
      auto solver = kind.make();
      WarningCatcher warnings;
      solver->Setup(*A);
      solver->Solve(*A, b, x);
      EXPECT_TRUE(warnings.messages.empty()) << Joined(warnings.messages);
      x.Add(-1.0, exact);
      EXPECT_LE(x.NormL2() / exact.NormL2(), 1e-12);
    }
  }
}

// The finite-element systems of the reference script (P1 Poisson and
// elasticity on a gmsh mesh): spsolve's x, and no warning.
TEST_F(DirectSingular, FiniteElementSystemsKeepTheirAnswersSilently) {
  static const ScriptOutput script("solver_fixtures.py");
  ASSERT_EQ(script.Status(), 0) << script.Log();
  for (const char* name : {"poisson", "elasticity"}) {
    const Sparse s = FromMatrixMarket(script.File(std::string(name) + ".mtx"));
    const Vector<Double> b = ReadVectorFile<Double>(script.File(std::string(name) + "_b.bin"));
    const Vector<Double> reference = ReadVectorFile<Double>(script.File(std::string(name) + "_x.bin"));
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.name) + " " + name);
      auto A = Store(s, kind.storage);
      auto solver = kind.make();
      Vector<Double> x(s.n);
      WarningCatcher warnings;
      solver->Setup(*A);
      solver->Solve(*A, b, x);
      EXPECT_TRUE(warnings.messages.empty()) << Joined(warnings.messages);
      EXPECT_LE(RelativeResidual(s, x, b), 1e-12);
      x.Add(-1.0, reference);
      EXPECT_LE(x.NormL2() / reference.NormL2(), 1e-10);
    }
  }
}

// The complex instances judge alike: the Neumann operator (times 1 + 0.5i
// where the solver takes complex symmetric or general matrices; real values
// for the Hermitian band Cholesky) warns or refuses, the Dirichlet one keeps
// its answer without a word.
TEST_F(DirectSingular, ComplexInstancesJudgeAlike) {
  using C = Complex;
  const UInt m = 14, n = m * m;
  auto grid = [&](bool neumann, C scale) -> GridValue {
    return [=](UInt row, UInt, int dir) {
      if (dir != 0)
        return -scale;
      const UInt x = row % m, y = row / m;
      const Double degree = Double((x > 0) + (x + 1 < m) + (y > 0) + (y + 1 < m));
      return (neumann ? degree : 4.0) * scale;
    };
  };
  auto band = [&](const GridValue& value) {
    DenseBand<C> d{n, int(m), int(m), std::vector<C>(std::size_t(n) * n, C())};
    ForGridEntries(m, [&](UInt r, UInt c, int dir) { d.At(r, c) = value(r, c, dir); });
    return BandMatrix(d);
  };
  struct ComplexKind {
    const char* who;
    bool singularIsError;
    std::function<std::unique_ptr<BaseSolver>()> make;
    std::function<std::unique_ptr<StdMatrix>(const GridValue&)> store;
    C scale;
  };
  auto scrs = [&](const GridValue& v) -> std::unique_ptr<StdMatrix> { return GridScrs<C>(m, v); };
  auto crs = [&](const GridValue& v) -> std::unique_ptr<StdMatrix> { return GridCrs<C>(m, v); };
  auto gb = [&](const GridValue& v) -> std::unique_ptr<StdMatrix> { return band(v); };
  auto info = [] { return InfoRoot(); };
  const C twisted(1.0, 0.5);
  const std::vector<ComplexKind> kinds = {
      {"LDLSolver", false, [&] { return std::make_unique<LDLSolver<C>>(Element("directLDL"), info()); }, scrs, twisted},
      {"LUSolver", false, [&] { return std::make_unique<LUSolver<C>>(Element("directLU"), info()); }, crs, twisted},
      {"PardisoSolver", true, [&] { return std::make_unique<PardisoSolver<C>>(Element("pardiso"), info()); }, scrs,
       twisted},
      {"PardisoSolver", true, [&] { return std::make_unique<PardisoSolver<C>>(Element("pardiso"), info()); }, crs,
       twisted},
      {"Lapack_LL", false, [&] { return std::make_unique<Lapack_LL>(Element("lapackLL"), info()); }, scrs, C(1.0)},
      {"Lapack_LU", false, [&] { return std::make_unique<Lapack_LU>(Element("lapackLU"), info()); }, gb, twisted},
  };
  for (const ComplexKind& kind : kinds) {
    SCOPED_TRACE(kind.who);
    {
      auto A = kind.store(grid(true, kind.scale));
      auto solver = kind.make();
      Vector<C> b(n), x(n);
      b[0] = 1.0;
      WarningCatcher warnings;
      const std::string error = MessageOf([&] {
        solver->Setup(*A);
        solver->Solve(*A, b, x);
      });
      if (kind.singularIsError || error != "<no exception>") {
        EXPECT_TRUE(Contains(error, kind.who)) << error;
        EXPECT_TRUE(!kind.singularIsError || Contains(error, "Zero pivot")) << error;
      } else {
        ASSERT_EQ(warnings.messages.size(), 1u) << Joined(warnings.messages);
        EXPECT_TRUE(Contains(warnings.messages[0], kind.who)) << warnings.messages[0];
        EXPECT_TRUE(Contains(warnings.messages[0], "singular to working precision")) << warnings.messages[0];
      }
    }
    auto crsCopy = GridCrs<C>(m, grid(false, kind.scale));
    auto A = kind.store(grid(false, kind.scale));
    auto solver = kind.make();
    Vector<C> exact(n), x(n);
    for (UInt i = 0; i < n; ++i)
      exact[i] = C(1.0 + Double(i % 7), Double(i % 3));
    Vector<C> b(n);
    crsCopy->Mult(exact, b);
    WarningCatcher warnings;
    solver->Setup(*A);
    solver->Solve(*A, b, x);
    EXPECT_TRUE(warnings.messages.empty()) << Joined(warnings.messages);
    x.Add(C(-1.0), exact);
    EXPECT_LE(x.NormL2() / exact.NormL2(), 1e-12);
  }
}

// Setup again with a larger matrix, a smaller one, and P A P^T of the last
// (same size and entry count, another pattern): every solve is a solution
// of the matrix of its own Setup. The LDL solver keeps the structure of its
// first matrix and refuses another dimension, which leaves its factor
// usable.
TEST_F(DirectSingular, SetupAgainWithAnotherSizeOrPattern) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const Double wind = kind.storage == SYM ? 0.0 : 0.3;
    auto solver = kind.make();
    Sparse current;
    std::unique_ptr<StdMatrix> held;
    auto setupAndSolve = [&](const Sparse& s, const char* step) {
      SCOPED_TRACE(step);
      auto A = Store(s, kind.storage);
      const std::string refusal = MessageOf([&] { solver->Setup(*A); });
      if (refusal != "<no exception>") {
        EXPECT_TRUE(kind.fixedDimension && s.n != current.n) << refusal;
        EXPECT_TRUE(Contains(refusal, "matrix dimension changed from " + std::to_string(current.n))) << refusal;
      } else {
        current = s;
        held = std::move(A);
      }
      Vector<Double> exact(current.n), x(current.n);
      for (UInt i = 0; i < current.n; ++i)
        exact[i] = Double(i % 5) - 1.5;
      const Vector<Double> b = Times(current, exact);
      solver->Solve(*held, b, x);
      EXPECT_LE(RelativeResidual(current, x, b), 1e-12);
    };
    setupAndSolve(Grid(6, false, wind), "first");
    setupAndSolve(Grid(8, false, wind), "larger");
    setupAndSolve(Grid(5, false, wind), "smaller");
    setupAndSolve(Permuted(current, 7), "P A P^T");
    setupAndSolve(Permuted(current, 11), "P A P^T again");
  }
}

} // namespace
} // namespace Tessaron::Test

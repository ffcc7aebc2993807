// The Ginkgo-shaped solver layer and GinkgoSolver over it: solves against
// scipy's spsolve, the residual baselines, single precision, the JSON
// configuration, the settings and texts, the acceptance of a solve that did
// not converge, and the layer's refusals of malformed arrays.

#include <gtest/gtest.h>

#include <boost/program_options.hpp>
#include <cmath>
#include <fstream>
#include <memory>

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "MatrixMarketFile.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/ginkgo/GinkgoSolver.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/DetailedRun.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

//! A ginkgo element with the given keys (jacobi/... and amg/... as children).
std::shared_ptr<ParamNode> GinkgoXml(const KeyValues& keys) {
  // Keys may be paths: "jacobi/max_block_size" puts max_block_size inside a jacobi child, while
  // "solver" sits directly in the element. Callers that want to see what the solver writes back
  // must keep the returned pointer.
  auto xml = Element("ginkgo");
  for (const auto& [k, v] : keys)
    xml->Get(k)->SetValue(v);
  return xml;
}

//! ||b - A x|| in long double, from the stored entries.
template <class T>
double ResidualNorm(const CRS_Matrix<T>& A, const Vector<T>& b, const Vector<T>& x) {
  // Works on the raw row pointer, column and value arrays, so it needs compressed-row storage with
  // the entries of row i at ptr[i] up to, but not including, ptr[i + 1]. The extra width of long
  // double keeps this check's own rounding well below that of the double-precision solve it
  // judges.
  const UInt* ptr = A.GetRowPointer();
  const UInt* col = A.GetColPointer();
  const T* val = A.GetDataPointer();
  long double rr = 0.0L;
  for (UInt i = 0; i < A.GetNumRows(); ++i) {
    // Real and complex systems share this path: std::imag of a real number is 0, so a real row
    // just carries a zero imaginary part.
    std::complex<long double> s(std::real(b[i]), std::imag(b[i]));
    for (UInt k = ptr[i]; k < ptr[i + 1]; ++k)
      s -= std::complex<long double>(std::real(val[k]), std::imag(val[k])) *
           std::complex<long double>(std::real(x[col[k]]), std::imag(x[col[k]]));
    // std::norm is the squared modulus, so rr sums squares and the root is taken once at the end.
    // Row residuals 3 and 4 give 9 + 16 = 25 and a result of 5.
    rr += std::norm(s);
  }
  return double(std::sqrt(rr));
}

//! ||a - b||.
template <class T> double Distance(const Vector<T>& a, const Vector<T>& b) {
  // std::norm returns a real square for real and complex entries alike, which lets s stay a
  // double. The loop runs over the size of a, so b must have at least as many entries.
  double s = 0.0;
  for (UInt i = 0; i < a.GetSize(); ++i)
    s += std::norm(a[i] - b[i]);
  return std::sqrt(s);
}

//! The solve record of a solver's information.
std::shared_ptr<ParamNode> SolveRecord(const std::shared_ptr<ParamNode>& info) {
  // The information tree spells this node "ginko", while the settings element is "ginkgo". Lookups
  // in these tests have to use the spelling of the tree they read.
  return info->Get("ginko/solve");
}

// Shares one run of solver_fixtures.py among the tests of the suite. The script's files supply the
// systems as name.mtx, the right-hand sides as name_b.bin and the reference solutions as
// name_x.bin; the static helpers load them and compare a solve with them.
class GinkgoReference : public testing::Test {
protected:
  // Runs once before the first test of the suite, so the script is not started again for each
  // test. The pointer stays valid until TearDownTestSuite.
  static void SetUpTestSuite() { out_ = new ScriptOutput("solver_fixtures.py"); }
  static void TearDownTestSuite() { delete out_; }
  // A fatal failure in SetUp keeps the test body from running, so a script that failed shows up
  // with its log instead of as missing files in the helpers.
  void SetUp() override { ASSERT_EQ(out_->Status(), 0) << out_->Log(); }

  // Builds the matrix in two passes, because compressed-row storage needs the whole sparsity
  // pattern before values can be placed: first the positions go to CrsOf, then the values are set
  // at those same positions.
  template <class T> static std::unique_ptr<CRS_Matrix<T>> Matrix(const std::string& name) {
    const MatrixMarketEntries m = ReadMatrixMarket(out_->File(name + ".mtx"));
    Entries entries;
    for (std::size_t k = 0; k < m.row.size(); ++k)
      entries.push_back({m.row[k], m.col[k]});
    auto A = CrsOf<T>(m.rows, entries);
    for (std::size_t k = 0; k < m.row.size(); ++k) {
      // The branch is chosen at compile time, since a Complex value could not be passed to a real
      // matrix. A file with real entries can still be read as a complex matrix: the imaginary part
      // is then 0 and m.imag is not touched.
      if constexpr (std::is_same_v<T, Complex>)
        A->SetMatrixEntry(m.row[k], m.col[k], Complex(m.real[k], m.isComplex ? m.imag[k] : 0.0), false);
      else
        A->SetMatrixEntry(m.row[k], m.col[k], m.real[k], false);
    }
    return A;
  }
  template <class T> static Vector<T> Read(const std::string& file) {
    const auto data = ReadDoubles(out_->File(file));
    // Complex vectors are stored as interleaved real and imaginary parts, so six doubles make
    // three complex entries, entry 1 coming from data[2] and data[3]. Real vectors take one double
    // per entry.
    const UInt n = UInt(std::is_same_v<T, Complex> ? data.size() / 2 : data.size());
    Vector<T> v(n);
    for (UInt i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<T, Complex>)
        v[i] = Complex(data[2 * i], data[2 * i + 1]);
      else
        v[i] = data[i];
    }
    return v;
  }
  //! Solves system name with the given settings from x = 0; the iteration
  //! count goes to iterations when given.
  template <class T>
  static void ExpectSpsolve(const std::string& name, const KeyValues& keys, const std::string& label,
                            UInt* iterations = nullptr) {
    // Runs the whole path for one system: load, construct, Setup, Solve, then judge the solution
    // both against the reference and through the solve record. The ASSERT macros leave only this
    // helper, not the calling test, so after an exception iterations keeps the caller's initial
    // value and the remaining cases still run.
    auto A = Matrix<T>(name);
    const Vector<T> b = Read<T>(name + "_b.bin");
    const Vector<T> ref = Read<T>(name + "_x.bin");
    auto info = InfoRoot();
    GinkgoSolver solver(GinkgoXml(keys), info, std::is_same_v<T, Complex> ? COMPLEX : DOUBLE);
    ASSERT_NO_THROW(solver.Setup(*A)) << label;
    Vector<T> x(A->GetNumRows());
    ASSERT_NO_THROW(solver.Solve(*A, b, x)) << label;
    // The bound is far looser than the 1e-12 the callers ask for, because that tolerance limits
    // the residual. The error in x can exceed the relative residual by up to the condition number
    // of A.
    EXPECT_LT(Distance(x, ref), 1e-8 * ref.NormL2()) << label;
    auto record = SolveRecord(info);
    EXPECT_TRUE(record->Get("converged")->As<bool>()) << label;
    // Rules out a solve that reports convergence without having taken a step.
    EXPECT_GT(record->Get("iters")->As<UInt>(), 0u) << label;
    // The recurrence residual the solver reports is the true one.
    const double reported = record->Get("residual")->As<double>();
    // The bound is relative to the norm of b, so it presumes the rhs_norm criterion with tolerance
    // 1e-12. Callers that pass other settings would need another bound here.
    EXPECT_LE(reported, 1e-12 * b.NormL2()) << label;
    // The residual recomputed from x gets ten times the room of the reported one, as rounding lets
    // the two drift apart over the iterations.
    EXPECT_LE(ResidualNorm(*A, b, x), 1e-11 * b.NormL2()) << label;
    if (iterations)
      *iterations = record->Get("iters")->As<UInt>();
  }

  static ScriptOutput* out_;
};

ScriptOutput* GinkgoReference::out_ = nullptr;

// Crosses solvers with preconditioners on systems they suit. CG needs a Hermitian positive
// definite matrix, so it runs on lap2d, elasticity and hermitian, while convdiff and complexsym go
// to bicgstab and gmres. A new row has to respect this pairing.
TEST_F(GinkgoReference, SolutionsEqualSpsolve) {
  struct Case {
    const char* system;
    const char* solver;
    const char* precond;
    KeyValues extra;
  } cases[] = {
      {"lap2d", "cg", "noprecond", {}},
      {"lap2d", "cg", "jacobi", {}},
      {"lap2d", "cg", "jacobi", {{"jacobi/max_block_size", "4"}}},
      {"lap2d", "cg", "ic", {}},
      {"lap2d", "cg", "amg", {}},
      {"lap2d", "cg", "amg", {{"amg/iterations", "2"}}},
      {"lap2d", "bicgstab", "ilu", {}},
      {"lap2d", "gmres", "amg", {}},
      {"convdiff", "bicgstab", "noprecond", {}},
      {"convdiff", "bicgstab", "jacobi", {}},
      {"convdiff", "bicgstab", "amg", {}},
      {"convdiff", "gmres", "noprecond", {}},
      {"convdiff", "gmres", "ilu", {}},
      {"convdiff", "gmres", "jacobi", {{"jacobi/max_block_size", "4"}}},
      {"elasticity", "cg", "ic", {}},
  };
  for (const Case& c : cases) {
    KeyValues keys = {{"solver", c.solver}, {"precond", c.precond}, {"tolerance", "1e-12"},
                      {"maxIter", "5000"}, {"toleranceType", "rhs_norm"}};
    // The extra keys are appended to the common ones, for instance amg/iterations = 2 for a
    // preconditioner that runs two iterations per application instead of the default one.
    keys.insert(keys.end(), c.extra.begin(), c.extra.end());
    ExpectSpsolve<Double>(c.system, keys, std::string(c.system) + " " + c.solver + " " + c.precond);
  }
  struct ComplexCase {
    const char* system;
    const char* solver;
    const char* precond;
  } complexCases[] = {
      {"hermitian", "cg", "ic"},
      {"hermitian", "gmres", "jacobi"},
      {"complexsym", "gmres", "ilu"},
      {"complexsym", "bicgstab", "jacobi"},
  };
  // These cases leave toleranceType out and rely on rhs_norm being the default, which the bounds
  // in ExpectSpsolve depend on.
  for (const ComplexCase& c : complexCases)
    ExpectSpsolve<Complex>(c.system,
                           {{"solver", c.solver}, {"precond", c.precond}, {"tolerance", "1e-12"},
                            {"maxIter", "5000"}},
                           std::string(c.system) + " " + c.solver + " " + c.precond);
}

TEST_F(GinkgoReference, AmgCgIterationsStayFlatUnderRefinement) {
  // One cycle of the multigrid per application: the count hardly grows from
  // 64^2 to 128^2 (unsmoothed pairwise aggregation needed 32 and 45 here).
  UInt iterations[2] = {0, 0};
  // The unknowns grow fourfold between the two systems, from 4096 to 16384, while the solver
  // settings stay the same.
  const char* systems[] = {"lap2d_64", "lap2d_128"};
  for (int k = 0; k < 2; ++k)
    ExpectSpsolve<Double>(systems[k],
                          {{"solver", "cg"}, {"precond", "amg"}, {"tolerance", "1e-12"}, {"maxIter", "500"},
                           {"toleranceType", "rhs_norm"}},
                          systems[k], &iterations[k]);
  EXPECT_LE(iterations[0], 20u) << iterations[0] << " then " << iterations[1];
  EXPECT_LE(iterations[1], 20u) << iterations[0] << " then " << iterations[1];
  // Limits the growth itself, not just the two counts: 14 then 17 passes, 14 then 18 does not,
  // although both stay below 20.
  EXPECT_LE(iterations[1], iterations[0] + 3) << iterations[0] << " then " << iterations[1];
}

// Pins the stopping iteration from both sides. One run goes to convergence in some number of
// steps, and a second run is cut off one step earlier and must still miss the criterion. If the
// first takes 40 iterations, the second is limited to 39 and has to report 39 and no convergence.
TEST_F(GinkgoReference, BaselinesStopAtTheFirstIterationThatMeetsThem) {
  auto A = Matrix<Double>("lap2d");
  const Vector<Double> b = Read<Double>("lap2d_b.bin");
  Vector<Double> x0(A->GetNumRows());
  // A nonzero start is needed to tell the modes apart. From x = 0 the initial residual would equal
  // b, and initial_resnorm and rhs_norm would stop at the same point.
  for (UInt i = 0; i < x0.GetSize(); ++i)
    x0[i] = std::sin(0.1 * i);
  Vector<Double> r0(A->GetNumRows());
  A->CompRes(r0, x0, b);
  // The reference is what the tolerance is multiplied by: 1 for absolute, the norm of b - A x0 for
  // initial_resnorm and the norm of b for rhs_norm.
  struct Case {
    const char* mode;
    double reference;
  } cases[] = {{"absolute", 1.0}, {"initial_resnorm", r0.NormL2()}, {"rhs_norm", b.NormL2()}};
  for (const Case& c : cases) {
    auto run = [&](UInt maxIter, Vector<Double>& x) {
      auto info = InfoRoot();
      // The huge minimalTolerance makes the shortened run acceptable. With a tight one, Solve
      // would throw on a missed tolerance and the residual of that run could not be inspected.
      GinkgoSolver solver(GinkgoXml({{"solver", "cg"}, {"toleranceType", c.mode}, {"tolerance", "1e-7"},
                                     {"minimalTolerance", "1e6"}, {"maxIter", std::to_string(maxIter)}}),
                          info, DOUBLE);
      solver.Setup(*A);
      // Solve overwrites x, and both runs use the same vector, so it has to be put back to x0 each
      // time. Otherwise the second run would start from the converged solution.
      x = x0;
      solver.Solve(*A, b, x);
      return std::make_pair(SolveRecord(info)->Get("iters")->As<UInt>(),
                            SolveRecord(info)->Get("converged")->As<bool>());
    };
    Vector<Double> x(A->GetNumRows());
    const auto [iters, converged] = run(5000, x);
    EXPECT_TRUE(converged) << c.mode;
    // numpy's criterion, from the returned solution itself ...
    EXPECT_LE(ResidualNorm(*A, b, x), 1.0001e-7 * c.reference) << c.mode;
    // ... does not hold one iteration earlier.
    const auto [before, convergedBefore] = run(iters - 1, x);
    // Shows that the iteration limit ended this run, so the two residuals compared belong to
    // neighbouring iterations.
    EXPECT_EQ(before, iters - 1) << c.mode;
    EXPECT_FALSE(convergedBefore) << c.mode;
    // The factors 0.9999 and 1.0001 leave a relative margin of 1e-4 around the threshold, for the
    // rounding difference between the solver's own residual and the recomputed one.
    EXPECT_GT(ResidualNorm(*A, b, x), 0.9999e-7 * c.reference) << c.mode;
  }
}

// With fp32 set, the caller still hands over double or complex double data while the solve runs in
// single precision. The tolerance is 1e-5 because float resolves only about seven decimal digits.
TEST_F(GinkgoReference, SinglePrecision) {
  for (const bool complex : {false, true}) {
    auto info = InfoRoot();
    const char* name = complex ? "complexsym" : "lap2d";
    GinkgoSolver solver(GinkgoXml({{"solver", complex ? "gmres" : "cg"}, {"precond", "jacobi"},
                                   {"fp32", "true"}, {"tolerance", "1e-5"}}),
                        info, complex ? COMPLEX : DOUBLE);
    // Generic over the entry type, so one body serves the real and the complex system. It captures
    // the solver of the current pass, whose entry type must match the matrix passed in.
    auto check = [&](auto& A, const auto& b, const auto& ref) {
      solver.Setup(*A);
      // b is a reference to const, and the decay strips both, leaving a plain vector of the same
      // entry type that Solve can write to.
      std::decay_t<decltype(b)> x(A->GetNumRows());
      solver.Solve(*A, b, x);
      // The reported residual is the true one of the single-precision
      // system; the double system differs by the rounding of A.
      const double reported = SolveRecord(info)->Get("residual")->As<double>();
      EXPECT_LE(reported, 1e-5 * b.NormL2()) << name;
      EXPECT_NEAR(ResidualNorm(*A, b, x), reported, 1e-6 * b.NormL2()) << name;
      EXPECT_GT(Distance(x, ref), 1e-12 * ref.NormL2()) << name; // float accuracy only
    };
    if (complex) {
      auto A = Matrix<Complex>(name);
      check(A, Read<Complex>("complexsym_b.bin"), Read<Complex>("complexsym_x.bin"));
    } else {
      auto A = Matrix<Double>(name);
      check(A, Read<Double>("lap2d_b.bin"), Read<Double>("lap2d_x.bin"));
    }
    auto s = info->Get("ginko/solver");
    // The entry "ginkgo" names the type the solver computes in, and "vrt" the type of the caller's
    // matrix and vectors. They differ here because of fp32.
    EXPECT_EQ(s->Get("ginkgo")->As<std::string>(), complex ? "complex(float)" : "float");
    EXPECT_EQ(s->Get("vrt")->As<std::string>(), complex ? "complex(double)" : "double");
    EXPECT_EQ(s->Get("precision")->As<int>(), 32);
  }
}

// Solves each system twice, once configured by XML keys and once by an equivalent JSON file. Equal
// iteration counts are the evidence that both routes build the same solver, preconditioner and
// stopping criteria.
TEST_F(GinkgoReference, JsonConfigurationMatchesTheSameXmlSettings) {
  TempDir dir;
  struct Case {
    const char* system;
    KeyValues xml;
    const char* json;
  } cases[] = {
      {"lap2d", {{"solver", "cg"}, {"precond", "jacobi"}},
       R"({"type": "solver::Cg", "criteria": [{"type": "Iteration", "max_iters": 3000},
           {"type": "ResidualNorm", "reduction_factor": 1e-10, "baseline": "rhs_norm"}],
           "preconditioner": {"type": "preconditioner::Jacobi", "max_block_size": 1}})"},
      {"convdiff", {{"solver", "gmres"}, {"precond", "ilu"}},
       R"({"type": "solver::Gmres", "value_type": "float64", "criteria": [{"type": "Iteration", "max_iters": 3000},
           {"type": "ResidualNorm", "reduction_factor": 1e-10, "baseline": "rhs_norm"}],
           "preconditioner": {"type": "preconditioner::Ilu", "l_solver": {"type": "solver::LowerTrs"},
                              "u_solver": {"type": "solver::UpperTrs"}}})"},
      {"convdiff", {{"solver", "bicgstab"}, {"precond", "amg"}},
       R"({"type": "solver::Bicgstab", "criteria": [{"type": "Iteration", "max_iters": 3000},
           {"type": "ResidualNorm", "reduction_factor": 1e-10, "baseline": "rhs_norm"}],
           "preconditioner": {"type": "solver::Multigrid",
             "mg_level": [{"type": "multigrid::Pgm", "deterministic": true}],
             "criteria": [{"type": "Iteration", "max_iters": 1}]}})"},
  };
  for (const Case& c : cases) {
    auto A = Matrix<Double>(c.system);
    const Vector<Double> b = Read<Double>(std::string(c.system) + "_b.bin");
    KeyValues keys = c.xml;
    // These three values repeat what the JSON texts contain: reduction factor 1e-10, at most 3000
    // iterations and the rhs_norm baseline. Changing one side alone breaks the comparison of the
    // counts.
    keys.insert(keys.end(), {{"tolerance", "1e-10"}, {"maxIter", "3000"}, {"toleranceType", "rhs_norm"}});
    auto xmlInfo = InfoRoot();
    GinkgoSolver fromXml(GinkgoXml(keys), xmlInfo, DOUBLE);
    fromXml.Setup(*A);
    Vector<Double> x1(A->GetNumRows()), x2(A->GetNumRows());
    fromXml.Solve(*A, b, x1);
    // The same file name is overwritten in every pass, so a solver must have finished its Setup
    // before the next case is written.
    const std::string file = dir.File("settings.json");
    WriteFile(file, c.json);
    auto jsonInfo = InfoRoot();
    // The solver key is given as well, to show that json takes precedence: the reported type is
    // the JSON one, even in the cases whose file asks for Gmres or Bicgstab.
    GinkgoSolver fromJson(GinkgoXml({{"json", file}, {"solver", "cg"}}), jsonInfo, DOUBLE);
    EXPECT_EQ(fromJson.GetGinkgoSolverType(), GinkgoSolver::GKO_SOLVER_JSON);
    fromJson.Setup(*A);
    fromJson.Solve(*A, b, x2);
    EXPECT_EQ(SolveRecord(jsonInfo)->Get("iters")->As<UInt>(), SolveRecord(xmlInfo)->Get("iters")->As<UInt>())
        << c.json;
    EXPECT_GT(SolveRecord(jsonInfo)->Get("iters")->As<UInt>(), 0u);
    EXPECT_EQ(SolveRecord(jsonInfo)->Get("json")->As<std::string>(), "conv criteria set in json");
    EXPECT_EQ(jsonInfo->Get("ginko/json")->As<std::string>(), file);
    EXPECT_EQ(jsonInfo->Get("ginko/solver/type")->As<std::string>(), "json");
    EXPECT_EQ(jsonInfo->Get("ginko/precond/type")->As<std::string>(), "json");
    // The iteration limit lives in the JSON criteria, so no limit from the settings is recorded
    // that could be mistaken for the one in force.
    EXPECT_FALSE(jsonInfo->Has("ginko/solver/max_iter"));
  }
}

// Construction succeeds with a faulty configuration, and the refusal comes from Setup. In the
// messages, the part after "gko::config: " is the path of the offending value, such as
// /criteria/0/max_iters for the first criterion. It is empty for the top-level object, hence the
// two colons in a row.
TEST(GinkgoSolver, JsonRefusals) {
  TempDir dir;
  auto A = GridOperator<CRS_Matrix<Double>>(4);
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"type": "solver::Cg", "criteria": [{"type": "Iteration", "max_iters": 5}], "tol": 1})",
       "gko::config: : unknown key 'tol'"},
      {R"({"type": "solver::Idr"})", "gko::config: : unknown solver type 'solver::Idr'"},
      {R"({"type": "solver::Cg", "criteria": [{"type": "Iteration", "max_iters": -1}]})",
       "gko::config: /criteria/0/max_iters: a non-negative integer is expected"},
      {R"({"type": "solver::Cg", "criteria": [{"type": "ResidualNorm", "baseline": "relative"}]})",
       "gko::config: /criteria/0/baseline: absolute, initial_resnorm or rhs_norm is expected"},
      {R"({"type": "solver::Cg", "value_type": "float32", "criteria": [{"type": "Iteration"}]})",
       "gko::config: /value_type: the value type must be float64"},
      {R"({"type": "solver::Cg"})", "gko: a solver needs at least one stopping criterion"},
      {R"([1, 2])", "gko::config: : an object is expected"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File("bad.json");
    WriteFile(file, c.json);
    GinkgoSolver solver(GinkgoXml({{"json", file}}), InfoRoot(), DOUBLE);
    EXPECT_EQ(MessageOf([&] { solver.Setup(*A); }), c.message) << c.json;
  }
  const std::string broken = dir.File("broken.json");
  WriteFile(broken, "{\"type\": ");
  GinkgoSolver solver(GinkgoXml({{"json", broken}}), InfoRoot(), DOUBLE);
  // rfind with start position 0 returns 0 exactly when the text begins with the given prefix.
  // Whatever follows the prefix is left open.
  EXPECT_EQ(MessageOf([&] { solver.Setup(*A); }).rfind("gko::config: the file '" + broken + "' is no valid JSON", 0),
            0u);
  // After the failed Setup there is no solver to apply, and Solve has to say so even though the
  // vector sizes fit the 16 rows of the 4 x 4 grid.
  Vector<Double> b(16), x(16);
  EXPECT_EQ(MessageOf([&] { solver.Solve(*A, b, x); }), "ginkgo: Solve called before a successful Setup");
}

TEST(GinkgoSolver, SettingsAndTexts) {
  // auto by entry type, without a warning.
  for (const auto& [type, expected] :
       {std::pair{DOUBLE, GinkgoSolver::GKO_CG}, std::pair{COMPLEX, GinkgoSolver::GKO_GMRES}}) {
    auto info = InfoRoot();
    GinkgoSolver solver(GinkgoXml({}), info, type);
    EXPECT_EQ(solver.GetGinkgoSolverType(), expected);
    EXPECT_FALSE(info->Has("ginko/warning"));
    EXPECT_EQ(info->Get("ginko/exec")->As<std::string>(), "openmp");
    EXPECT_FALSE(info->Get("ginko/cuda_available")->As<bool>());
  }
  auto info = InfoRoot();
  GinkgoSolver complexCg(GinkgoXml({{"solver", "cg"}, {"cuda", "off"}, {"maxIter", "12.9"}}), info, COMPLEX);
  // CG on a complex matrix is warned about, not refused, because it does work for a Hermitian
  // positive definite one, which the type alone cannot show.
  EXPECT_EQ(info->Get("ginko/warning")->As<std::string>(),
            "'cg' solver within ginkgo for complex systems will fail. Try e.g. 'gmres'");
  // The text 12.9 is cut to 12; rounding to the nearest integer would give 13.
  EXPECT_EQ(complexCg.GetMaxIter(), 12u);
  EXPECT_EQ(complexCg.GetSolverType(), GINKGO);
  // These refusals come from the constructor. The second case has two faults at once and fixes
  // their order: the unreadable JSON file is reported before the missing CUDA support.
  struct Case {
    KeyValues keys;
    const char* message;
  } cases[] = {
      {{{"cuda", "on"}}, "vrt is compiled w/o cuda. Set ginkgo/cudo to 'off' or 'auto'"},
      {{{"json", "/nonexistent/x.json"}, {"cuda", "on"}}, "cannot open json file '/nonexistent/x.json'"},
      {{{"solver", "fgmres"}}, "There is no enum key 'fgmres' for 'GinkgoSolver::GinkgoSolverType'"},
      {{{"maxIter", "-1"}}, "ginkgo: maxIter -1 is no iteration count"},
  };
  // Both texts are cut to 60 characters, so a longer message is compared by its beginning. An
  // expected text shorter than that still has to match completely.
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf([&] { GinkgoSolver s(GinkgoXml(c.keys), InfoRoot(), DOUBLE); }).substr(0, 60),
              std::string(c.message).substr(0, 60));
  // One solver takes the next refusals in turn and is then set up normally, so a refused matrix
  // must leave it usable.
  GinkgoSolver solver(GinkgoXml({}), InfoRoot(), DOUBLE);
  auto scrs = GridOperator<SCRS_Matrix<Double>>(3);
  EXPECT_EQ(MessageOf([&] { solver.Setup(*scrs); }), "Ginkgo solver can only handle non-symmetric matrix storage");
  EXPECT_EQ(MessageOf([&] { solver.SetNewMatrixPattern(); }),
            "SetNewMatrixPattern not implemented for Ginkgo. GetRidOfZeros for NCIs will not work.");
  auto A = GridOperator<CRS_Matrix<Double>>(3);
  // A valid matrix in every respect but its shape: one entry per row, and column 3 exists because
  // there are four columns. The refusal can therefore come only from the matrix not being square.
  const UInt widePtr[] = {0, 1, 2, 3}, wideCol[] = {0, 1, 3};
  const Double wideVal[] = {1.0, 2.0, 3.0};
  CRS_Matrix<Double> wide(3, 4, 3, widePtr, wideCol, wideVal);
  EXPECT_EQ(MessageOf([&] { solver.Setup(wide); }), "gko::solver::Cg: the system must be square, not 3 x 4");
  // The value nosolver is a known key, so the constructor accepts it and the error appears at
  // Setup, unlike the unknown fgmres above.
  GinkgoSolver none(GinkgoXml({{"solver", "nosolver"}}), InfoRoot(), DOUBLE);
  EXPECT_EQ(MessageOf([&] { none.Setup(*A); }), "ginkgo: the solver type 'nosolver' gives no solver");
  solver.Setup(*A);
  // The 3 x 3 grid has 9 unknowns. x fits and the right-hand side does not, and the message lists
  // all three sizes.
  Vector<Double> shortRhs(4), x(9);
  EXPECT_EQ(MessageOf([&] { solver.Solve(*A, shortRhs, x); }),
            "ginkgo: the system has 9 rows, the right-hand side 4 and the solution 9 entries");
}

TEST(GinkgoSolver, DefaultsAndInfoEntries) {
  auto A = GridOperator<CRS_Matrix<Double>>(6);
  auto info = InfoRoot();
  // The element is kept in a variable because the solver writes the defaults it used back into it,
  // and the check further down reads them there.
  auto xml = GinkgoXml({{"precond", "amg"}});
  GinkgoSolver solver(xml, info, DOUBLE);
  solver.Setup(*A);
  EXPECT_EQ(info->Get("ginko/precond/iterations")->As<int>(), 1);
  EXPECT_EQ(info->Get("ginko/precond/type")->As<std::string>(), "amg");
  EXPECT_EQ(info->Get("ginko/solver/type")->As<std::string>(), "cg");
  EXPECT_EQ(info->Get("ginko/solver/mode")->As<std::string>(), "rhs_norm");
  EXPECT_EQ(info->Get("ginko/solver/max_iter")->As<UInt>(), 10000u);
  EXPECT_EQ(info->Get("ginko/solver/precision")->As<int>(), 64);
  // Every default used is in the element afterwards.
  EXPECT_EQ(xml->Get("toleranceType")->As<std::string>(), "rhs_norm");
  auto jInfo = InfoRoot();
  GinkgoSolver jacobi(GinkgoXml({{"precond", "jacobi"}}), jInfo, DOUBLE);
  jacobi.Setup(*A);
  EXPECT_EQ(jInfo->Get("ginko/precond/max_block_size")->As<UInt>(), 1u);
}

// Follows the initial guess and the bookkeeping of repeated solves, with and without initial_zero,
// and then in a detailed run.
TEST(GinkgoSolver, InitialGuessAndSolveRecords) {
  auto A = GridOperator<CRS_Matrix<Double>>(5);
  Vector<Double> b(25);
  for (UInt i = 0; i < 25; ++i)
    b[i] = 1.0 + i;
  for (const bool zero : {false, true}) {
    auto info = InfoRoot();
    GinkgoSolver solver(GinkgoXml({{"initial_zero", zero ? "true" : "false"}, {"tolerance", "1e-12"}}), info, DOUBLE);
    solver.Setup(*A);
    Vector<Double> x(25);
    x.Init(3.0);
    solver.Solve(*A, b, x);
    // The record holds the norm of the starting vector. With 25 entries of 3 it is 3 * sqrt(25) =
    // 15, and it is 0 when initial_zero discards the caller's values.
    EXPECT_DOUBLE_EQ(SolveRecord(info)->Get("initial")->As<double>(), zero ? 0.0 : 15.0);
    EXPECT_DOUBLE_EQ(SolveRecord(info)->Get("sol")->As<double>(), x.NormL2());
    EXPECT_EQ(SolveRecord(info)->Get("analysis_id")->As<std::string>(), "");
    solver.Solve(*A, b, x);
    // Outside a detailed run the second Solve reuses the record of the first, so the information
    // does not grow with the number of solves.
    EXPECT_EQ(info->Get("ginko")->GetList("solve").GetSize(), 1u);
    EXPECT_FALSE(info->Has("ginko/warning"));
  }
  // While this object is in scope, a Solve adds a record of its own, so three solves leave three
  // entries. It is declared after the loop above, which counts on a single record.
  DetailedRun detailed;
  auto info = InfoRoot();
  GinkgoSolver solver(GinkgoXml({}), info, DOUBLE);
  solver.Setup(*A);
  Vector<Double> x(25);
  solver.Solve(*A, b, x);
  solver.Solve(*A, b, x);
  solver.Solve(*A, b, x);
  EXPECT_EQ(info->Get("ginko")->GetList("solve").GetSize(), 3u);
}

TEST(GinkgoSolver, AcceptanceOfASolveThatDidNotConverge) {
  auto A = GridOperator<CRS_Matrix<Double>>(12);
  Vector<Double> b(144);
  // The small scale matters: the norm of b is about 1e-6 * sqrt(72), or 8.5e-6, so the absolute
  // residual starts above 1e-7 and has to pass through the window down to 1e-9 that the search
  // below looks for.
  for (UInt i = 0; i < 144; ++i)
    b[i] = 1e-6 * std::cos(0.3 * i);
  auto solveWith = [&](UInt maxIter, const char* minimal, std::shared_ptr<ParamNode> info) {
    GinkgoSolver solver(GinkgoXml({{"toleranceType", "absolute"}, {"tolerance", "1e-9"},
                                   {"minimalTolerance", minimal}, {"maxIter", std::to_string(maxIter)}}),
                        info, DOUBLE);
    solver.Setup(*A);
    Vector<Double> x(144);
    solver.Solve(*A, b, x);
  };
  // The first iteration limit whose last residual lies between 1e-9 and 1e-7.
  UInt limit = 0;
  double residual = 0.0;
  // The limit is searched for instead of being fixed, so the test does not depend on an exact
  // iteration count. A minimal tolerance of 1 keeps these trial solves from throwing, and the loop
  // ends at the first hit.
  for (UInt k = 1; k < 200 && limit == 0; ++k) {
    auto info = InfoRoot();
    solveWith(k, "1", info);
    residual = SolveRecord(info)->Get("residual")->As<double>();
    if (residual > 1e-9 && residual < 1e-7)
      limit = k;
  }
  ASSERT_GT(limit, 0u);
  auto info = InfoRoot();
  // The residual lies below the minimal tolerance 1e-7 but above the tolerance 1e-9, so the solve
  // is accepted with a warning and still recorded as not converged.
  solveWith(limit, "1e-7", info);
  EXPECT_FALSE(SolveRecord(info)->Get("converged")->As<bool>());
  // The numbers are printed with six decimals, so a residual of, say, 5e-8 and the limit 1e-7 both
  // read 0.000000.
  EXPECT_EQ(info->Get("ginko/warning")->As<std::string>(),
            "no convergence within " + std::to_string(limit) +
                " iterations with residual 0.000000 but within minimal tolerance 0.000000");
  // The same iteration limit with the minimal tolerance lowered to 1e-9 leaves the residual above
  // both bounds, and Solve throws.
  EXPECT_EQ(MessageOf([&] { solveWith(limit, "1e-9", InfoRoot()); }),
            "ginkgo: no convergence within " + std::to_string(limit) + " iterations with residual 0.000000");
}

TEST(GinkgoSolver, AmgNeedsFewerIterationsThanJacobi) {
  auto A = GridOperator<CRS_Matrix<Double>>(256);
  const UInt n = A->GetNumRows();
  Vector<Double> ones(n), b(n);
  ones.Init(1.0);
  // Setting b to A times a vector of ones makes that vector the known solution, so no reference
  // file is needed for the 65536 unknowns.
  A->Mult(ones, b);
  UInt iterations[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    auto info = InfoRoot();
    GinkgoSolver solver(GinkgoXml({{"precond", k == 0 ? "jacobi" : "amg"}, {"tolerance", "1e-8"}}), info, DOUBLE);
    solver.Setup(*A);
    Vector<Double> x(n);
    solver.Solve(*A, b, x);
    iterations[k] = SolveRecord(info)->Get("iters")->As<UInt>();
    // Turns x into the error x - ones. The norm of ones is sqrt(65536) = 256, so the next line
    // allows an error of 2.56e-3.
    x.Add(-1.0, ones);
    EXPECT_LT(x.NormL2(), 1e-5 * ones.NormL2());
  }
  // Demands less than a quarter of the Jacobi count: 15 against 61 passes, 15 against 60 does not.
  EXPECT_LT(iterations[1] * 4, iterations[0]) << iterations[1] << " vs " << iterations[0];
}

//! Compressed-row arrays of the m x m five-point Laplacian plus skew * i on
//! the horizontal couplings (+ right, - left), with the diagonal raised to
//! the sum of the couplings' moduli: Hermitian positive definite.
template <class V> struct GridArrays {
  // ptr starts with 0 and gains the running entry count after each row, so it ends with one
  // element more than there are rows.
  std::vector<gko::int32> ptr{0}, col;
  std::vector<V> val;
  explicit GridArrays(gko::int32 m, double skew = 0.0) {
    for (gko::int32 a = 0; a < m; ++a)
      for (gko::int32 b = 0; b < m; ++b) {
        // Couplings that would leave the grid are dropped. Without the range check, b - 1 at the
        // left edge would wrap to the last point of the previous grid row. For m = 3 the point a =
        // 0, b = 1 keeps the columns 0, 1, 2 and 4.
        auto add = [&](gko::int32 aa, gko::int32 bb, V v) {
          if (aa >= 0 && aa < m && bb >= 0 && bb < m) {
            col.push_back(aa * m + bb);
            val.push_back(v);
          }
        };
        // The five calls follow ascending column numbers, so the rows come out sorted.
        add(a - 1, b, V(-1));
        // The left coupling is the conjugate of the right one. The entry from a point to its right
        // neighbour and the entry back are therefore conjugates of each other, which makes the
        // matrix Hermitian.
        add(a, b - 1, V(-1) - I(skew));
        // Each horizontal coupling has modulus sqrt(1 + skew^2) and each vertical one modulus 1.
        // The diagonal is 4 for skew = 0 and about 4.154 for skew = 0.4. It is not lowered at the
        // edges, where couplings are missing, so those rows are strictly dominant.
        add(a, b, V(2 + 2 * std::sqrt(1 + skew * skew)));
        add(a, b + 1, V(-1) + I(skew));
        add(a + 1, b, V(-1));
        ptr.push_back(gko::int32(col.size()));
      }
  }
  // The imaginary number i * s, or 0 for a real V, so the same expressions compile for both kinds
  // of entry.
  static V I(double s) {
    if constexpr (gko::is_complex_v<V>)
      return V(0, s);
    else
      return V(0 * s);
  }
  // The matrix is given views of ptr, col and val, so this object must outlive it and its arrays
  // must not be resized meanwhile.
  std::shared_ptr<const gko::matrix::Csr<V, gko::int32>> Csr(const std::shared_ptr<const gko::Executor>& exec) const {
    using namespace gko;
    const size_type n = ptr.size() - 1;
    return matrix::Csr<V, int32>::create_const(exec, {n, n}, array<V>::const_view(exec, val.size(), val.data()),
                                               array<int32>::const_view(exec, col.size(), col.data()),
                                               array<int32>::const_view(exec, n + 1, ptr.data()));
  }
};

//! One multigrid cycle per apply, as GinkgoSolver builds it.
template <class V> std::unique_ptr<gko::LinOp> OneCycle(std::shared_ptr<const gko::LinOp> A) {
  using namespace gko;
  auto exec = OmpExecutor::create();
  return solver::Multigrid<V>::build()
      .with_mg_level(multigrid::Pgm<V>::build().with_deterministic(true).on(exec))
      .with_criteria(stop::Iteration::build().with_max_iters(1).on(exec))
      .on(exec)
      ->generate(std::move(A));
}

TEST(GinkgoLayer, AggregationShrinksEveryLevelFourfold) {
  auto exec = gko::OmpExecutor::create();
  const GridArrays<double> grid(64);
  auto mg = OneCycle<double>(grid.Csr(exec));
  const auto sizes = dynamic_cast<gko::solver::Multigrid<double>&>(*mg).GetLevelSizes();
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], 4096u);
  // In integers, this asks for a ratio of at most 2/7, a little more than the ideal quarter. From
  // 4096 rows the next level may have at most 1170, as 1170 * 7 = 8190 does not exceed 8192.
  for (std::size_t l = 1; l < sizes.size(); ++l)
    EXPECT_LE(sizes[l] * 7, sizes[l - 1] * 2) << "level " << l;
  EXPECT_LE(sizes.back(), 64u);
  EXPECT_LE(sizes.size(), 10u);
}

// CG needs a Hermitian positive definite preconditioner: one cycle M must
// satisfy (M u, v) = (u, M v) and (M u, u) > 0, real and complex.
template <class V> void ExpectHermitianPositiveCycle(double skew) {
  using namespace gko;
  // Applies the cycle to two different vectors and compares inner products, which tests symmetry
  // and positivity without forming the preconditioner as a matrix.
  auto exec = OmpExecutor::create();
  const GridArrays<V> grid(40, skew);
  auto mg = OneCycle<V>(grid.Csr(exec));
  const size_type n = grid.ptr.size() - 1;
  // With fewer than three levels the cycle would hardly recurse, and the properties would be shown
  // for little more than a single coarse solve.
  ASSERT_GE(dynamic_cast<solver::Multigrid<V>&>(*mg).GetLevelSizes().size(), 3u);
  // Repeatable, irregular entries: the real part is the fractional part of a large sine, in the
  // range from 0 to 1, and a cosine fills the imaginary part for complex V. Different seeds give
  // different vectors without a random generator.
  auto vec = [&](int seed) {
    auto v = matrix::Dense<V>::create(exec, {n, 1});
    for (size_type i = 0; i < n; ++i) {
      const double t = std::sin(double(seed) * 12.9898 + double(i) * 0.731) * 43758.5453;
      v->at(i) = V(t - std::floor(t)) - GridArrays<V>::I(std::cos(double(i + seed)));
    }
    return v;
  };
  // Mu and Mw deliberately start with nonzero contents. If the cycle took its output vector as an
  // initial guess, those values would enter the result and the symmetry check would fail.
  auto u = vec(1), w = vec(2), Mu = vec(0), Mw = vec(0);
  mg->apply(u.get(), Mu.get());
  mg->apply(w.get(), Mw.get());
  // Conjugates the first argument, so dot(x, x) is real and non-negative, and sums in complex
  // double for either V.
  auto dot = [&](const matrix::Dense<V>& x, const matrix::Dense<V>& y) {
    std::complex<double> s = 0.0;
    for (size_type i = 0; i < n; ++i)
      s += std::conj(std::complex<double>(x.at(i))) * std::complex<double>(y.at(i));
    return s;
  };
  // By the Cauchy-Schwarz inequality this product of norms bounds the modulus of (Mu, w), so the
  // tolerance is relative and independent of the scaling of the matrix.
  const double scale = std::sqrt(std::abs(dot(*Mu, *Mu)) * std::abs(dot(*w, *w)));
  EXPECT_LT(std::abs(dot(*Mu, *w) - dot(*u, *Mw)), 1e-12 * scale);
  const std::complex<double> uMu = dot(*u, *Mu);
  // For a Hermitian operator (u, M u) is real, so the real part must be positive while the
  // imaginary part is nothing but rounding.
  EXPECT_GT(uMu.real(), 0.0);
  EXPECT_LT(std::abs(uMu.imag()), 1e-12 * std::abs(uMu));
}

TEST(GinkgoLayer, MultigridCycleIsHermitianPositiveDefinite) {
  ExpectHermitianPositiveCycle<double>(0.0);
  ExpectHermitianPositiveCycle<std::complex<double>>(0.4);
}

TEST(GinkgoSolver, ProfilerSummaryOnStandardError) {
  auto A = GridOperator<CRS_Matrix<Double>>(4);
  Vector<Double> b(16), x(16);
  b.Init(1.0);
  testing::internal::CaptureStderr();
  {
    // The surrounding block destroys the solver before the captured text is read, so output
    // written as late as its destruction is included.
    GinkgoSolver solver(GinkgoXml({{"dump_profiling", "true"}, {"precond", "ilu"}}), InfoRoot(), DOUBLE);
    solver.Setup(*A);
    solver.Solve(*A, b, x);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Runtime summary\n", 0), 0u) << err;
  // No solver key was given, so the Cg entry comes from the default for real systems.
  EXPECT_NE(err.find("apply(gko::solver::Cg)"), std::string::npos) << err;
  EXPECT_NE(err.find("generate(gko::preconditioner::Ilu)"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  { GinkgoSolver quiet(GinkgoXml({}), InfoRoot(), DOUBLE); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(GinkgoSolver, MadeByTheFactory) {
  auto list = Element("solverList");
  // The factory is given a list of solver elements, here a single ginkgo entry under the id
  // "default", next to a standard solution strategy.
  list->Get("ginkgo", ParamNode::APPEND)->Get("id")->SetValue("default");
  auto A = GridOperator<CRS_Matrix<Double>>(3);
  std::unique_ptr<BaseSolver> solver(
      GenerateSolver(*A, std::make_shared<SolStrategyStd>(Element("standard")), list, InfoRoot()));
  EXPECT_EQ(solver->GetSolverType(), GINKGO);
  EXPECT_NE(dynamic_cast<GinkgoSolver*>(solver.get()), nullptr);
}

TEST(GinkgoLayer, RefusesMalformedArraysAndBadFactorisations) {
  using namespace gko;
  auto exec = OmpExecutor::create();
  // The same four values serve all the cases below, so the faults lie in the pointers, the indices
  // or their counts. In the third case the pointers 0, 5, 4 begin and end correctly, and just the
  // drop from 5 to 4 gives them away.
  const double values[] = {4, -1, -1, 4};
  struct Case {
    std::vector<int32> ptr, col;
    const char* message;
  } cases[] = {
      {{0, 2, 3}, {0, 1, 1}, "gko::matrix::Csr: 4 values, 3 column indices and 3 row pointers do not describe a 2-row matrix"},
      {{1, 2, 4}, {0, 1, 0, 1}, "gko::matrix::Csr: row pointers must run from 0 to 4"},
      {{0, 5, 4}, {0, 1, 0, 1}, "gko::matrix::Csr: the row pointers fall at row 1"},
      {{0, 2, 4}, {0, 2, 0, 1}, "gko::matrix::Csr: column index 2 of entry 1 lies outside 2 columns"},
      {{0, 3, 2, 4}, {0, 1, 0, 1}, "gko::matrix::Csr: 4 values, 4 column indices and 4 row pointers do not describe a 2-row matrix"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf([&] {
                matrix::Csr<double, int32>::create_const(
                    exec, {2, 2}, array<double>::const_view(exec, 4, values),
                    array<int32>::const_view(exec, c.col.size(), c.col.data()),
                    array<int32>::const_view(exec, c.ptr.size(), c.ptr.data()));
              }).substr(0, 50),
              std::string(c.message).substr(0, 50));
  // An indefinite matrix refuses IC(0); a zero diagonal refuses ILU(0) and Jacobi.
  const std::vector<int32> ptr{0, 2, 4}, col{0, 1, 0, 1};
  // Eliminating the first row of the indefinite matrix leaves 1 - 2 * 2 / 1 = -3 as the second
  // pivot, the number quoted in the message. The other matrix swaps two entries: it is regular,
  // but its stored diagonal is zero.
  const double indefinite[] = {1, 2, 2, 1}, zeroDiag[] = {0, 1, 1, 0};
  // The matrices view v, col and ptr without owning them, so these arrays have to live until the
  // last use below.
  auto csr = [&](const double* v) {
    return matrix::Csr<double, int32>::create_const(exec, {2, 2}, array<double>::const_view(exec, 4, v),
                                                    array<int32>::const_view(exec, 4, col.data()),
                                                    array<int32>::const_view(exec, 3, ptr.data()));
  };
  EXPECT_EQ(MessageOf([&] { preconditioner::Ic<double>::build().on(exec)->generate(csr(indefinite)); }),
            "gko::preconditioner::Ic: the matrix is not positive definite (pivot -3 in row 1)");
  EXPECT_EQ(MessageOf([&] { preconditioner::Ilu<double>::build().on(exec)->generate(csr(zeroDiag)); }),
            "gko::preconditioner::Ilu: zero pivot in row 0");
  EXPECT_EQ(MessageOf([&] { preconditioner::Jacobi<double>::build().with_max_block_size(1).on(exec)->generate(csr(zeroDiag)); }),
            "gko::preconditioner::Jacobi: the diagonal block of rows 0 to 0 is singular");
  // A block size from the settings is bounded before anything is allocated.
  for (UInt size : {0u, 33u, 1000000u})
    EXPECT_EQ(MessageOf([&] { preconditioner::Jacobi<double>::build().with_max_block_size(size).on(exec)->generate(csr(zeroDiag)); }),
              "gko::preconditioner::Jacobi: the maximal block size must lie in 1 to 32, not " + std::to_string(size));
  // A Krylov dimension beyond the system size restarts after n steps.
  auto gmres = solver::Gmres<double>::build()
                   .with_krylov_dim(size_type(1) << 40)
                   .with_criteria(stop::Iteration::build().with_max_iters(10).on(exec),
                                  stop::ResidualNorm<double>::build().with_reduction_factor(1e-14).on(exec))
                   .on(exec)
                   ->generate(csr(zeroDiag));
  // The matrix swaps the two components, so the right-hand side (1, 2) has the solution (2, 1).
  // GMRES needs no nonzero diagonal, and two steps suffice for two unknowns.
  auto rhs = matrix::Dense<double>::create(exec, {2, 1});
  auto sol = matrix::Dense<double>::create(exec, {2, 1});
  rhs->at(0) = 1.0;
  rhs->at(1) = 2.0;
  gmres->apply(rhs.get(), sol.get());
  EXPECT_NEAR(sol->at(0), 2.0, 1e-14);
  EXPECT_NEAR(sol->at(1), 1.0, 1e-14);
  // Block size 2 inverts the whole (regular) matrix.
  auto jac = preconditioner::Jacobi<double>::build().with_max_block_size(2).on(exec)->generate(csr(zeroDiag));
  // The swap is its own inverse, so (3, 5) must come back as (5, 3). With block size 1 the same
  // matrix was refused, because its diagonal blocks were single zeros.
  auto r = matrix::Dense<double>::create(exec, {2, 1});
  auto z = matrix::Dense<double>::create(exec, {2, 1});
  r->at(0) = 3.0;
  r->at(1) = 5.0;
  jac->apply(r.get(), z.get());
  EXPECT_DOUBLE_EQ(z->at(0), 5.0);
  EXPECT_DOUBLE_EQ(z->at(1), 3.0);
}

} // namespace
} // namespace Tessaron::Test

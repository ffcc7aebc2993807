// The Lis-shaped solver layer and LISSolver over it: option strings, the
// refusals, solves against scipy's spsolve, the acceptance band, the
// initial guess between solves and the library's start count.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MatrixMarketFile.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/lis/LISSolver.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using namespace lis;
using KeyValues = std::vector<std::pair<std::string, std::string>>;

//! Adds element name to xml with a first child and the method child holding keys.
void AddMethod(const std::shared_ptr<ParamNode>& xml, const std::string& name, const std::string& method,
               const KeyValues& keys = {}) {
  // APPEND creates the missing node. The id and the method make exactly two children, the number
  // LISSolver expects in Setup; the keys go below the method and do not count.
  auto element = xml->Get(name, ParamNode::APPEND);
  element->Get("id", ParamNode::APPEND)->SetValue("default");
  auto child = element->Get(method, ParamNode::APPEND);
  for (const auto& [k, v] : keys)
    child->Get(k, ParamNode::APPEND)->SetValue(v);
}

//! A lis element with the given top-level keys, solver and preconditioner.
std::shared_ptr<ParamNode> LisXml(const KeyValues& top, const std::string& solver = "",
                                  const KeyValues& solverKeys = {}, const std::string& precond = "",
                                  const KeyValues& precondKeys = {}) {
  // An empty name leaves the whole element out, and the option string then has no part for it.
  auto xml = Element("lis", top);
  if (!solver.empty())
    AddMethod(xml, "solver", solver, solverKeys);
  if (!precond.empty())
    AddMethod(xml, "precond", precond, precondKeys);
  return xml;
}

//! ||b - A x|| / ||b|| in long double, row by row from the matrix entries.
double RelativeResidual(const CRS_Matrix<Double>& A, const Vector<Double>& b, const Vector<Double>& x) {
  // Long double keeps the rounding of this check below the solver's where that type is wider than
  // double. Going through GetEntry for all n * n positions is slow but independent of how the
  // solver walks the rows. b must not be zero, or the quotient is 0 / 0.
  long double rr = 0.0L, bb = 0.0L;
  for (UInt i = 0; i < A.GetNumRows(); ++i) {
    long double s = b[i];
    for (UInt j = 0; j < A.GetNumCols(); ++j) {
      Double a = 0.0;
      A.GetEntry(i, j, a);
      s -= (long double)a * x[j];
    }
    rr += s * s;
    bb += (long double)b[i] * b[i];
  }
  return double(std::sqrt(rr / bb));
}

// Compares the strings character by character. Solver and preconditioner parts begin with a space
// and are followed by one, so with both left out three spaces remain before -maxiter. Keys not
// given show their defaults, such as -is_m 3 beside the given -is_alpha 0.5. Numbers are parsed
// and printed anew: 2.5e-9 becomes 2.5e-09.
TEST(LisOptions, OptionStringsOfTheSettings) {
  struct Case {
    KeyValues top;
    std::string solver;
    KeyValues solverKeys;
    std::string precond;
    KeyValues precondKeys;
    std::string expected;
  } cases[] = {
      {{}, "GMRES", {{"restart", "40"}}, "ilut", {},
       " -i 9 -restart 40  -p 9 -ilut_drop 0.05 -ilut_rate 5  -maxiter 10000 -tol 1e-12 -print none"
       " -initx_ones false -initx_zeros false"},
      {{{"maxIter", "77"}, {"tolerance", "2.5e-9"}, {"logging", "true"}}, "", {}, "", {},
       "   -maxiter 77 -tol 2.5e-09 -print out -initx_ones false -initx_zeros false"},
      {{}, "BiCGSTABL", {{"degree", "3"}}, "iluk", {{"fill", "2"}},
       " -i 5 -ell 3  -p 2 -ilu_fill 2  -maxiter 10000 -tol 1e-12 -print none -initx_ones false -initx_zeros false"},
      {{}, "SOR", {}, "ssor", {},
       " -i 12 -omega 0  -p 3 -ssor_w 1  -maxiter 10000 -tol 1e-12 -print none -initx_ones false -initx_zeros false"},
      {{}, "GMRES", {}, "is", {{"alpha", "0.5"}},
       " -i 9 -restart 0  -p 5 -is_alpha 0.5 -is_m 3  -maxiter 10000 -tol 1e-12 -print none -initx_ones false"
       " -initx_zeros false"},
      {{}, "IDRs", {{"irestart", "4"}}, "saamg", {{"unsym", "true"}, {"theta", "0.1"}},
       " -i 21 -irestart 4  -p 7 -saamg_unsym 1 -saamg_theta 0.1  -maxiter 10000 -tol 1e-12 -print none"
       " -initx_ones false -initx_zeros false"},
      {{}, "FGMRES", {{"restart", "7"}}, "iluc", {{"drop", "0.001"}, {"fillInRate", "2.5"}},
       " -i 20 -restart 7  -p 8 -iluc_drop 0.001 -iluc_rate 2.5  -maxiter 10000 -tol 1e-12 -print none"
       " -initx_ones false -initx_zeros false"},
      {{}, "CG", {}, "sainv", {{"drop", "0.2"}},
       " -i 1  -p 6 -sainv_drop 0.2  -maxiter 10000 -tol 1e-12 -print none -initx_ones false -initx_zeros false"},
  };
  for (const Case& c : cases) {
    auto xml = LisXml(c.top, c.solver, c.solverKeys, c.precond, c.precondKeys);
    auto info = InfoRoot();
    LISSolver solver(xml, info);
    EXPECT_EQ(solver.BuildOptionString(xml), c.expected) << c.solver << "/" << c.precond;
    EXPECT_EQ(info->Get("lis/config")->As<std::string>(), c.expected);
  }
}

// The default minimal tolerance 1e-11 prints as 9.9999999999999994e-12 with 17 digits. It lies
// below the target 1e-10 set here and leaves no room between the two for accepting a missed
// target, so it is ignored with a warning.
TEST(LisOptions, HeaderAndToleranceWarning) {
  auto info = InfoRoot();
  LISSolver solver(LisXml({{"tolerance", "1e-10"}}, "CG", {}, "jacobi"), info);
  EXPECT_EQ(info->Get("lis/header/maxIter")->As<int>(), 10000);
  EXPECT_EQ(info->Get("lis/header/tolerance")->As<double>(), 1e-10);
  EXPECT_TRUE(info->Has("lis/header/solver/CG"));
  EXPECT_TRUE(info->Has("lis/header/precond/jacobi"));
  EXPECT_EQ(info->Get("lis/header/warning")->As<std::string>(),
            "minimal tolerance 9.9999999999999994e-12 ignored as below tolerance 1e-10");
}

// The table cases are refused by Setup. Constructing the solver from the same settings has to
// succeed, since that happens outside MessageOf.
TEST(LisSolver, Refusals) {
  auto crs = CrsFromDense<Double>(2, {4, 1, 1, 3});
  // Symmetric storage and complex values at once: the expected text names the storage, so that
  // check has to come first.
  auto scrsComplex = ScrsFromDense<Complex>(2, {Complex(4), Complex(1), Complex(1), Complex(3)});
  auto crsComplex = CrsFromDense<Complex>(2, {Complex(4), Complex(1), Complex(1), Complex(3)});
  auto wide = std::make_unique<CRS_Matrix<Double>>(3, 4, 0);
  auto threeChildren = LisXml({}, "CG");
  threeChildren->Get("solver")->Get("extra", ParamNode::APPEND);
  auto threePrecond = LisXml({}, "CG", {}, "jacobi");
  threePrecond->Get("precond")->Get("extra", ParamNode::APPEND);
  struct Case {
    std::shared_ptr<ParamNode> xml;
    BaseMatrix* matrix;
    const char* message;
  } cases[] = {
      {LisXml({}, "CG"), scrsComplex.get(),
       "LIS solver cannot yet handle SCRS matrices. Please set sparseNonSym as storage type"},
      {LisXml({}, "CG"), crsComplex.get(), "LIS solve for complex-valued matrices is currently broken on Windows built!"},
      {LisXml({}, "CG"), wide.get(), "LIS solver only tested for quadratic matrices"},
      {LisXml({}, "noSolver"), crs.get(), "Could not obtain a valid solver"},
      {LisXml({}, "CG", {}, "hybrid"), crs.get(), "Hybrid preconditioner not supported right now..."},
      {threeChildren, crs.get(), "Expected 2 Childs of element solver got 3!"},
      {threePrecond, crs.get(), "Expected 2 Childs of element solver got 3!"},
      {LisXml({}, "CPBiCG"), crs.get(), "LIS routine lis_solver_set_option failed with code 5"},
      {LisXml({}, "CG", {}, "sainv"), crs.get(), "LIS routine lis_solver_set_option failed with code 5"},
      {LisXml({}, "GMRES"), crs.get(), "LIS routine lis_solver_set_option failed with code 1"},
  };
  // Code 5 is the layer's LIS_NOT_IMPLEMENTED, the answer to -i 1 -p 6 in the layer test as well.
  // GMRES without a restart key passes -restart 0, which is refused with code 1, so settings for
  // GMRES must name a restart.
  for (const Case& c : cases) {
    LISSolver solver(c.xml, InfoRoot());
    EXPECT_EQ(MessageOf([&] { SetupAs(solver, *c.matrix); }), c.message);
  }
  // Settings without solver and precond elements still pass Setup. A Solve before it is refused
  // and does not set up by itself.
  LISSolver solver(LisXml({}), InfoRoot());
  Vector<Double> b(2), x(2);
  EXPECT_EQ(MessageOf([&] { solver.Solve(*crs, b, x); }), "LIS solver: Solve called before a successful Setup");
  EXPECT_EQ(MessageOf([&] { solver.SetNewMatrixPattern(); }),
            "SetNewMatrixPattern not implemented for LIS. GetRidOfZeros for NCIs will not work.");
  solver.Setup(*crs);
  Vector<Double> shortRhs(1);
  EXPECT_EQ(MessageOf([&] { solver.Solve(*crs, shortRhs, x); }),
            "LIS solver: matrix rows 2, right-hand side 1 and solution 2 entries do not match the set-up's 2");
}

// Runs the reference script once for the suite; the tests share its files. The exit status is
// stored and asserted in SetUp before each test, so a failed script is reported with its log and
// not as missing files.
class LisReference : public testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    // VRT_TEST_DATA must be set, since a std::string cannot be built from the null pointer that
    // getenv returns otherwise.
    const std::string script = std::string(std::getenv("VRT_TEST_DATA")) + "/../VELAX/solver_fixtures.py";
    log_ = new std::string();
    status_ = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + script + " " + dir_->Path().string(), log_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete log_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << *log_; }

  // Goes over the entries twice, because compressed rows need the complete pattern before values
  // can be set: first the positions for CrsOf, then the values.
  static std::unique_ptr<CRS_Matrix<Double>> Matrix(const std::string& name) {
    const MatrixMarketEntries m = ReadMatrixMarket(dir_->File(name + ".mtx"));
    Entries entries;
    for (std::size_t k = 0; k < m.row.size(); ++k)
      entries.push_back({m.row[k], m.col[k]});
    auto A = CrsOf<Double>(m.rows, entries);
    for (std::size_t k = 0; k < m.row.size(); ++k)
      A->SetMatrixEntry(m.row[k], m.col[k], m.real[k], false);
    return A;
  }
  static Vector<Double> Read(const std::string& file) {
    const auto data = ReadDoubles(dir_->File(file));
    Vector<Double> v(UInt(data.size()));
    for (UInt i = 0; i < v.GetSize(); ++i)
      v[i] = data[i];
    return v;
  }

  // Pointers let the objects end with the suite instead of at static destruction.
  static TempDir* dir_;
  static int status_;
  static std::string* log_;
};

TempDir* LisReference::dir_ = nullptr;
int LisReference::status_ = -1;
std::string* LisReference::log_ = nullptr;

// Each row solves a generated system and compares with a stored reference solution. A new row must
// pair a method with a matrix it can handle; CG, for example, relies on a symmetric positive
// definite one. The GMRES rows name a restart because the layer refuses it without.
TEST_F(LisReference, SolutionsEqualSpsolve) {
  struct Case {
    const char* system;
    const char* solver;
    KeyValues keys;
    const char* precond;
  } cases[] = {
      {"lap2d", "CG", {}, "jacobi"},
      {"lap2d", "CR", {}, "block_jacobi"},
      {"lap2d", "COCG", {}, "none"},
      {"lap2d", "COCR", {}, "jacobi"},
      {"lap2d", "Jacobi", {}, "none"},
      {"lap2d", "GaussSeidel", {}, "none"},
      {"lap2d", "SOR", {{"omega", "1.7"}}, "none"},
      {"convdiff", "GMRES", {{"restart", "40"}}, "block_jacobi"},
      {"convdiff", "FGMRES", {{"restart", "10"}}, "jacobi"},
      {"convdiff", "BiCGSTAB", {}, "jacobi"},
      {"convdiff", "BiCG", {}, "block_jacobi"},
      {"convdiff", "CGS", {}, "jacobi"},
      {"convdiff", "TFQMR", {}, "none"},
      {"convdiff", "TFQMR", {}, "block_jacobi"},
      {"indefinite", "minres", {}, "none"},
      {"indefinite", "minres", {}, "jacobi"},
      {"indefinite", "GMRES", {{"restart", "30"}}, "none"},
      // Preconditioners of the suite and the layer's threshold ILU.
      {"lap2d", "CG", {}, "ssor"},
      {"lap2d", "CG", {}, "saamg"},
      {"convdiff", "GMRES", {{"restart", "40"}}, "ilut"},
      {"convdiff", "BiCGSTAB", {}, "iluk"},
      {"convdiff", "TFQMR", {}, "iluc"},
      {"convdiff", "BiCG", {}, "ilut"},
      {"convdiff", "GMRES", {{"restart", "20"}}, "ssor"},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.system) + " " + c.solver + " " + c.precond;
    auto A = Matrix(c.system);
    const Vector<Double> b = Read(std::string(c.system) + "_b.bin");
    const Vector<Double> ref = Read(std::string(c.system) + "_x.bin");
    auto info = InfoRoot();
    // The target stays at the default 1e-12 and 1e-11 is the upper end of the accepted band: a
    // solve stalling at 5e-12 passes with a warning, one at 2e-11 throws.
    LISSolver solver(LisXml({{"minimalTolerance", "1e-11"}}, c.solver, c.keys, c.precond), info);
    solver.Setup(*A);
    Vector<Double> x(A->GetNumRows());
    ASSERT_NO_THROW(solver.Solve(*A, b, x)) << label;
    Vector<Double> diff = x;
    diff.Add(-1.0, ref);
    // Looser than the residual bound, because the relative error can exceed the relative residual
    // by a factor up to the condition number: 1e-11 with a condition of 1000 allows 1e-8.
    EXPECT_LT(diff.NormL2(), 1e-8 * ref.NormL2()) << label;
    auto record = info->Get("lis/process")->GetList("solve")[0];
    const double reported = record->Get("residualNorm")->As<double>();
    // The recomputed value shows that the reported figure is the true residual of the returned x,
    // not that of a preconditioned system. The added 1e-18 gives room when the figure is close to
    // zero.
    EXPECT_NEAR(reported, RelativeResidual(*A, b, x), 1e-3 * reported + 1e-18) << label;
    EXPECT_LE(reported, 1e-11) << label;
    EXPECT_GT(record->Get("iterations")->As<int>(), 0) << label;
    EXPECT_EQ(info->Get("lis/solver")->As<std::string>(), c.solver);
    EXPECT_EQ(info->Get("lis/precond")->As<std::string>(), c.precond);
  }
}

//! Solves lap2d with Jacobi sweeps, the iteration limit ending the solve.
struct LimitedSolve {
  std::shared_ptr<ParamNode> info = InfoRoot();
  std::string message;
  double residual = 0.0;
};

// Measures the residual r that five Jacobi sweeps reach, then sets tolerances around, below and
// above it. A new solver repeats the same sweeps, so r predicts the later runs.
TEST_F(LisReference, AcceptanceBand) {
  auto A = Matrix("lap2d");
  const Vector<Double> b = Read("lap2d_b.bin");
  auto run = [&](const std::string& tol, const std::string& minimal) {
    LimitedSolve s;
    LISSolver solver(LisXml({{"maxIter", "5"}, {"tolerance", tol}, {"minimalTolerance", minimal}}, "Jacobi"), s.info);
    solver.Setup(*A);
    Vector<Double> x(A->GetNumRows());
    s.message = MessageOf([&] { solver.Solve(*A, b, x); });
    s.residual = s.info->Get("lis/process/solve/residualNorm")->As<double>();
    return s;
  };
  // The iteration limit is not an error of the layer: the band decides.
  const double r = run("1e-30", "1e30").residual;
  // The target 1e-30 is out of reach in five sweeps and 1e30 accepts the result. r must be
  // positive, as the bands below halve and double it.
  ASSERT_GT(r, 0.0);
  auto text = [](double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  };
  // 17 digits identify a double. The settings reach the solver as six-digit text, so the expected
  // warning takes them through text and stod; r / 2 itself could differ after the sixth digit.
  auto g17 = [](double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", v);
    return std::string(t);
  };
  // r misses the target r / 2 but stays below 2r, so it is accepted with a warning. For r = 0.4
  // the band runs from 0.2 to 0.8.
  const LimitedSolve accepted = run(text(r / 2), text(r * 2));
  EXPECT_EQ(accepted.message, "<no exception>");
  EXPECT_EQ(accepted.info->Get("lis/summary/warning")->As<std::string>(),
            "residual norm " + g17(r) + " exceeds target " + g17(std::stod(text(r / 2))) +
                " but within minimal tolerance " + g17(std::stod(text(r * 2))) + " after 5 iterations");
  // r lies above both limits, for r = 0.4 above 0.1 and 0.2, so Solve throws.
  const LimitedSolve refused = run(text(r / 4), text(r / 2));
  EXPECT_EQ(refused.message, "after 5 iterations reached residual " + text(r) + " with target " + text(r / 4) +
                                 " exceeding minminal tolerance " + text(r / 2));
  EXPECT_FALSE(run(text(r * 2), text(r * 4)).info->Has("lis/summary"));

  // A NaN in the matrix reaches the residual: refused, not accepted.
  auto bad = CrsFromDense<Double>(2, {4, std::nan(""), 1, 3});
  auto info = InfoRoot();
  LISSolver solver(LisXml({{"maxIter", "3"}}, "Jacobi"), info);
  solver.Setup(*bad);
  Vector<Double> rhs(2), x(2);
  rhs[0] = rhs[1] = 1.0;
  // Comparisons with NaN are false, so a plain test for a residual above the limit would let it
  // pass; it takes a separate check for finite values.
  EXPECT_EQ(MessageOf([&] { solver.Solve(*bad, rhs, x); }), "LIS returned the non-finite residual nan after 3 iterations");
}

TEST_F(LisReference, InitialGuessBetweenSolvesAndSetups) {
  auto A = Matrix("lap2d");
  const Vector<Double> b = Read("lap2d_b.bin");
  for (bool zeroInitial : {false, true}) {
    auto info = InfoRoot();
    LISSolver solver(LisXml({{"zeroInitialValue", zeroInitial ? "true" : "false"}}, "CG", {}, "jacobi"), info);
    solver.Setup(*A);
    Vector<Double> x(A->GetNumRows()), again(A->GetNumRows());
    solver.Solve(*A, b, x);
    // The given vector is not the initial guess: the last solution is.
    again.Init(1e6);
    solver.Solve(*A, b, again);
    solver.Setup(*A);
    solver.Solve(*A, b, again);
    auto records = info->Get("lis/process")->GetList("solve");
    ASSERT_EQ(records.GetSize(), 3u);
    EXPECT_GT(records[0]->Get("iterations")->As<int>(), 10);
    // With the same right-hand side the last solution already meets the target, so no iteration is
    // needed under either setting.
    EXPECT_EQ(records[1]->Get("iterations")->As<int>(), 0);
    // The new Setup makes the difference: with zeroInitialValue true the start returns to zero and
    // the iterations are needed again, with false the last solution survives Setup.
    EXPECT_EQ(records[2]->Get("iterations")->As<int>() > 10, zeroInitial);
    Vector<Double> diff = again;
    diff.Add(-1.0, x);
    EXPECT_LT(diff.NormL2(), 1e-9 * x.NormL2());
  }
}

TEST(LisSolver, LibraryStaysStartedUntilTheLastInstance) {
  auto A = CrsFromDense<Double>(2, {4, 1, 1, 3});
  Vector<Double> b(2), x(2);
  b[0] = 1.0;
  b[1] = 2.0;
  // Counts are compared with this value, so the test does not depend on the library being unused
  // beforehand.
  const int before = lis_active_count();
  for (bool firstGoesFirst : {true, false}) {
    auto first = std::make_unique<LISSolver>(LisXml({}, "CG"), InfoRoot());
    auto second = std::make_unique<LISSolver>(LisXml({}, "BiCGSTAB"), InfoRoot());
    first->Setup(*A);
    second->Setup(*A);
    EXPECT_EQ(lis_active_count(), before + 2);
    (firstGoesFirst ? first : second).reset();
    // Exactly one pointer is still set here. Destroying the other solver, be it the older or the
    // younger, must not shut the library down under this one.
    LISSolver& alive = first ? *first : *second;
    alive.Solve(*A, b, x);
    // By hand: the determinant is 4 * 3 - 1 * 1 = 11, x0 = (3 * 1 - 1 * 2) / 11 and x1 = (4 * 2 -
    // 1 * 1) / 11.
    EXPECT_NEAR(x[0], 1.0 / 11.0, 1e-14);
    EXPECT_NEAR(x[1], 7.0 / 11.0, 1e-14);
  }
  EXPECT_EQ(lis_active_count(), before);
}

TEST(LisSolver, MadeByTheFactory) {
  auto A = CrsFromDense<Double>(2, {4, 1, 1, 3});
  auto list = Element("solverList");
  list->Get("lis", ParamNode::APPEND)->Get("id")->SetValue("default");
  std::unique_ptr<BaseSolver> s(GenerateSolver(*A, std::make_shared<SolStrategyStd>(Element("standard")), list,
                                               InfoRoot()));
  EXPECT_NE(dynamic_cast<LISSolver*>(s.get()), nullptr);
  EXPECT_EQ(s->GetSolverType(), LIS);
}

TEST(LisLayer, RefusesMalformedArraysAndOptions) {
  // No LISSolver starts the library here, so the test pairs this call with lis_finalize itself.
  lis_initialize(-1, nullptr);
  // A valid 2 x 2 matrix with rows (4, 1) and (0, 3), and its broken variants: offsets falling
  // from 3 to 2, and a column 2 where 0 and 1 are allowed. The third case keeps both arrays but
  // gives a count of 2 against the last offset 3.
  const std::uint32_t ptr[] = {0, 2, 3};
  const std::uint32_t badPtr[] = {0, 3, 2};
  const std::uint32_t index[] = {0, 1, 1};
  const std::uint32_t badIndex[] = {0, 2, 1};
  double value[] = {4.0, 1.0, 3.0};
  struct ArrayCase {
    const std::uint32_t* ptr;
    const std::uint32_t* index;
    int nnz;
  } arrays[] = {{badPtr, index, 3}, {ptr, badIndex, 3}, {ptr, index, 2}};
  for (const ArrayCase& c : arrays) {
    LIS_MATRIX A = nullptr;
    ASSERT_EQ(lis_matrix_create(0, &A), LIS_SUCCESS);
    lis_matrix_set_size(A, 2, 0);
    lis_matrix_set_csr(c.nnz, c.ptr, c.index, value, A);
    EXPECT_EQ(lis_matrix_assemble(A), LIS_ERR_ILL_ARG);
    // Detaches the arrays before destroy, which would otherwise free memory that lies on this
    // function's stack.
    lis_matrix_unset(A);
    lis_matrix_destroy(A);
  }
  // LIS_ILL_OPTION answers unknown names, missing or malformed values and values out of range,
  // with the bounds excluded: 2 for omega and ssor_w, 0 for ilut_rate, 1 for saamg_theta.
  // LIS_NOT_IMPLEMENTED can depend on the pair: -p 7 is accepted with -i 1 and refused with -i 2.
  struct OptionCase {
    const char* text;
    int code;
  } options[] = {
      {"-i 9 -restart 40 -p 10", LIS_SUCCESS}, {"-foo 1", LIS_ILL_OPTION},     {"-i 26", LIS_ILL_OPTION},
      {"-tol abc", LIS_ILL_OPTION},             {"-maxiter", LIS_ILL_OPTION},   {"-maxiter 1.5", LIS_ILL_OPTION},
      {"-omega 2", LIS_ILL_OPTION},             {"-i 6", LIS_NOT_IMPLEMENTED}, {"-p 5", LIS_NOT_IMPLEMENTED},
      {"-i 1 -p 6", LIS_NOT_IMPLEMENTED},
      // The suite's SSOR, ILU(k) and multigrid have no transposed apply for BiCG (-i 2).
      {"-i 2 -p 3", LIS_NOT_IMPLEMENTED},       {"-i 2 -p 2", LIS_NOT_IMPLEMENTED}, {"-i 2 -p 7", LIS_NOT_IMPLEMENTED},
      {"-i 2 -p 9", LIS_SUCCESS},               {"-i 1 -p 7", LIS_SUCCESS},
      {"-ssor_w 2", LIS_ILL_OPTION},            {"-ilu_fill 1.5", LIS_ILL_OPTION}, {"-ilut_rate 0", LIS_ILL_OPTION},
      {"-iluc_drop -1", LIS_ILL_OPTION},        {"-saamg_theta 1", LIS_ILL_OPTION},
  };
  for (const OptionCase& c : options) {
    LIS_SOLVER s = nullptr;
    lis_solver_create(&s);
    EXPECT_EQ(lis_solver_set_option(c.text, s), c.code) << c.text;
    lis_solver_destroy(s);
  }
  lis_finalize();
}

TEST(LisLayer, RefersToTheCallersArrays) {
  lis_initialize(-1, nullptr);
  const std::uint32_t ptr[] = {0, 1, 2};
  const std::uint32_t index[] = {0, 1};
  double value[] = {2.0, 4.0};
  LIS_MATRIX A = nullptr;
  LIS_VECTOR b = nullptr, x = nullptr;
  LIS_SOLVER s = nullptr;
  LIS_PRECON p = nullptr;
  lis_matrix_create(0, &A);
  lis_matrix_set_size(A, 2, 0);
  lis_matrix_set_csr(2, ptr, index, value, A);
  ASSERT_EQ(lis_matrix_assemble(A), LIS_SUCCESS);
  lis_vector_duplicate(A, &b);
  lis_vector_duplicate(b, &x);
  lis_vector_set_all(8.0, b);
  lis_solver_create(&s);
  // CG without a preconditioner, so nothing derived from the matrix values is kept when one of
  // them changes below.
  ASSERT_EQ(lis_solver_set_option("-i 1 -p 0", s), LIS_SUCCESS);
  lis_solver_set_matrix(A, s);
  ASSERT_EQ(lis_precon_create(s, &p), LIS_SUCCESS);
  value[1] = 8.0; // seen by the next solve: the layer holds no copy
  ASSERT_EQ(lis_solve_kernel(A, b, x, s, p), LIS_SUCCESS);
  double x1 = 0.0;
  lis_vector_get_value(x, 1, &x1);
  // The second row now reads 8 * x1 = 8, hence 1; a copy made at assembly would still hold 4 and
  // give 2.
  EXPECT_DOUBLE_EQ(x1, 1.0);
  // A zero diagonal is refused by Jacobi instead of dividing by it.
  value[0] = 0.0;
  lis_solver_set_option("-p 1", s);
  LIS_PRECON q = nullptr;
  EXPECT_EQ(lis_precon_create(s, &q), LIS_BREAKDOWN);
  // A failed create leaves the handle null, so there is no q to destroy below.
  EXPECT_EQ(q, nullptr);
  lis_precon_destroy(p);
  lis_solver_destroy(s);
  lis_vector_destroy(b);
  lis_vector_destroy(x);
  lis_matrix_unset(A);
  lis_matrix_destroy(A);
  lis_finalize();
}

} // namespace
} // namespace Tessaron::Test

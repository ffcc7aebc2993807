// CG, GMRES, MINRES and COCR against scipy's spsolve on Laplacians,
// convection-diffusion, P1 Poisson and elasticity matrices assembled on a
// gmsh mesh, Hermitian, indefinite and complex symmetric systems; the CG
// iteration count against a numpy transcription of the loop.

#include <gtest/gtest.h>

#include <fstream>

#include "ReferenceFiles.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/COCRSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"
#include "VELAX/solver/MINRESSolver.hh"

namespace Tessaron::Test {
namespace {

// Solves linear systems with the iterative solvers and compares each solution with one computed in
// advance by a Python script. The script output is created once for the suite and shared by the
// tests through a static pointer. A test builds a solver with its own settings and info tree and
// hands both to Check, which loads matrix, right-hand side and reference by case name, attaches a
// preconditioner, solves and then reads the solver's report from that tree. The iteration count
// test bypasses Check and drives the CG solver directly.
class SolverReference : public testing::Test {
protected:
  static void SetUpTestSuite() { out_ = new ScriptOutput("solver_fixtures.py"); }
  static void TearDownTestSuite() { delete out_; }
  // A fatal failure here makes gtest skip the test body, so a failed script shows up with its log
  // and not as unreadable fixture files.
  void SetUp() override { ASSERT_EQ(out_->Status(), 0) << out_->Log(); }

  static std::string File(const std::string& name) { return out_->File(name); }

  //! The matrix of case name, symmetric storage from its upper triangle.
  template <class T>
  static std::unique_ptr<SparseVELAXMatrix<T>> Load(const std::string& name, bool scrs) {
    return LoadMatrixFile<T>(File(name + ".mtx"), scrs);
  }

  template <class T>
  static Vector<T> ReadVector(const std::string& file) {
    return ReadVectorFile<T>(File(file));
  }

  //! Solves case name and compares x with spsolve's; returns the report.
  template <class T>
  void Check(const std::string& name, bool scrs, BaseSolver& solver,
                                   const std::shared_ptr<ParamNode>& info, const std::string& kind,
                                   bool jacobi) {
    auto A = Load<T>(name, scrs);
    const Vector<T> b = ReadVector<T>(name + "_b.bin");
    const Vector<T> ref = ReadVector<T>(name + "_x.bin");
    std::unique_ptr<BasePrecond> p;
    // JacPrecond is templated on the concrete matrix class, so scrs must pick the same class here
    // as it did in Load.
    if (!jacobi)
      p = std::make_unique<IdPrecondStd>(nullptr, InfoRoot());
    else if (scrs)
      p = std::make_unique<JacPrecond<SCRS_Matrix<T>, T>>(*A, nullptr, InfoRoot());
    else
      p = std::make_unique<JacPrecond<CRS_Matrix<T>, T>>(*A, nullptr, InfoRoot());
    // The preconditioner is set up on A before the solver sees it. It stays owned by p and dies
    // when Check returns, so a solver passed in must not solve again without a new SetPrecond.
    p->Setup(*A);
    solver.SetPrecond(p.get());
    solver.Setup(*A);
    Vector<T> x(A->GetNumCols());
    solver.Solve(*A, b, x);
    Vector<T> diff = x;
    diff.Add(T(-1.0), ref);
    // This bounds the error in x, not the residual. An ill-conditioned matrix magnifies the
    // residual into the error, so the callers ask for tolerances of 1e-12 or 1e-13 to stay below
    // 1e-10 here.
    EXPECT_LT(diff.NormL2(), 1e-10 * ref.NormL2()) << name << " " << kind << (jacobi ? " Jacobi" : " Id");
    auto report = info->Get(kind + "/process")->GetList("solver");
    // Solves that share an info tree append to one list, so the last entry belongs to the solve
    // above.
    auto last = report[report.GetSize() - 1];
    EXPECT_TRUE(last->Get("solutionIsOkay")->As<bool>())
        << name << " " << kind << (jacobi ? " Jacobi" : " Id") << ": " << last->Get("numIter")->As<int>()
        << " iterations, final norm " << last->Get("finalNorm")->As<double>();
  }

  static ScriptOutput* out_;
};

ScriptOutput* SolverReference::out_ = nullptr;


TEST_F(SolverReference, CGOnSymmetricPositiveDefiniteSystems) {
  for (const char* name : {"lap2d", "lap3d", "poisson", "elasticity", "varcoef"})
    for (bool scrs : {false, true})
      for (bool jacobi : {false, true}) {
        auto info = InfoRoot();
        CGSolver<Double> cg(Element("cg", {{"tol", "1e-12"}, {"maxIter", "5000"}}), info);
        Check<Double>(name, scrs, cg, info, "cg", jacobi);
      }
  // Only full storage is used here: in a Hermitian matrix the entries below the diagonal are
  // conjugates of those above, not copies.
  for (bool jacobi : {false, true}) {
    auto info = InfoRoot();
    CGSolver<Complex> cg(Element("cg", {{"tol", "1e-12"}, {"maxIter", "5000"}}), info);
    Check<Complex>("hermitian", false, cg, info, "cg", jacobi);
  }
}

TEST_F(SolverReference, CGIterationCountMatchesTheTranscription) {
  std::ifstream in(File("cg_count.txt"));
  // If the file cannot be opened, the extraction leaves -1 in place, and the check against 122
  // fails.
  int expected = -1;
  in >> expected;
  // The 64 x 64 Laplacian, b = A 1, tol 1e-8 relative to ||r0||.
  const UInt N = 64 * 64;
  auto A = GridOperator<SCRS_Matrix<Double>>(64);
  Vector<Double> ones(N, 1.0), b(N), x(N);
  A->Mult(ones, b);
  IdPrecondStd id(nullptr, InfoRoot());
  auto info = InfoRoot();
  CGSolver<Double> cg(Element("cg", {{"tol", "1e-8"}, {"maxIter", "1000"}}), info);
  cg.SetPrecond(&id);
  cg.Setup(*A);
  cg.Solve(*A, b, x);
  const int count = info->Get("cg/process/solver/numIter")->As<int>();
  // Pins the transcription itself, so that a changed script cannot silently move the target. The
  // solver may then differ by one step: 121 to 123 pass.
  EXPECT_EQ(expected, 122);
  EXPECT_NEAR(count, expected, 1);
}

TEST_F(SolverReference, GMRESOnConvectionDiffusionAndAComplexSystem) {
  for (bool jacobi : {false, true}) {
    auto info = InfoRoot();
    GMRESSolver<Double> gmres(Element("gmres", {{"tol", "1e-13"}, {"maxIter", "200"}}), info);
    Check<Double>("convdiff", false, gmres, info, "gmres", jacobi);
    // Both solvers write below the same gmres node; Check reads the newest entry, so the second
    // call does not pick up the first one's report.
    GMRESSolver<Complex> complexGmres(Element("gmres", {{"tol", "1e-13"}, {"maxIter", "200"}}), info);
    Check<Complex>("hermitian", false, complexGmres, info, "gmres", jacobi);
  }
}

TEST_F(SolverReference, MINRESOnIndefiniteAndVariableCoefficientSystems) {
  for (const char* name : {"indefinite", "varcoef"})
    for (bool jacobi : {false, true}) {
      auto info = InfoRoot();
      MINRESSolver<Double> minres(Element("minres", {{"tol", "1e-12"}, {"maxIter", "5000"}}), info);
      Check<Double>(name, true, minres, info, "minres", jacobi);
    }
}

TEST_F(SolverReference, COCROnComplexSymmetricHelmholtz) {
  for (bool jacobi : {false, true}) {
    auto info = InfoRoot();
    // No maxIter is given, so the solve has to converge within the solver's default limit.
    COCRSolver<Complex> cocr(Element("cocr", {{"tol", "1e-12"}}), info);
    Check<Complex>("complexsym", false, cocr, info, "cocr", jacobi);
  }
}

} // namespace
} // namespace Tessaron::Test

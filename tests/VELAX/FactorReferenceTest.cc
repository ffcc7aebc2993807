// ILU(0), IC(0) and the level-k patterns of ILU(k) on the 32 x 32 five-point
// Laplacian against a plain-Python transcription of their definitions, and
// the iteration counts of the preconditioned Krylov solvers against Jacobi.

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "SolverFixtures.hh"
#include "VELAX/precond/IC0Precond.hh"
#include "VELAX/precond/ILU0Precond.hh"
#include "VELAX/precond/ILUK_Precond.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using Triple = std::tuple<UInt, UInt, Double>;

// The reference script runs once for the whole suite, and its output is shared through the static
// out_. SetUp checks the exit status before each test, so a failed script shows its log and the
// test body is skipped.
class FactorReference : public testing::Test {
protected:
  static void SetUpTestSuite() { out_ = new ScriptOutput("factor_reference.py"); }
  static void TearDownTestSuite() { delete out_; }
  void SetUp() override { ASSERT_EQ(out_->Status(), 0) << out_->Log(); }

  static std::vector<Triple> Read(const std::string& name) {
    std::ifstream in(out_->File(name));
    std::vector<Triple> out;
    UInt r, c;
    Double v;
    // Reading stops at the first incomplete triple or at the end of the file. A file that could
    // not be opened also yields nothing, which the check below reports by name.
    while (in >> r >> c >> v)
      out.emplace_back(r, c, v);
    EXPECT_FALSE(out.empty()) << name;
    return out;
  }

  //! Same entries in the same order, values to 1e-12 relative.
  static void ExpectEqual(const std::vector<Triple>& got, const std::vector<Triple>& ref, const std::string& what) {
    // Equal sizes are required first, because the loop indexes ref with positions of got. The
    // tolerance scales with the reference: a value of 4 may differ by 4e-12, and a reference of 0
    // must be met exactly.
    ASSERT_EQ(got.size(), ref.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(std::get<0>(got[k]), std::get<0>(ref[k])) << what << " entry " << k;
      ASSERT_EQ(std::get<1>(got[k]), std::get<1>(ref[k])) << what << " entry " << k;
      EXPECT_NEAR(std::get<2>(got[k]), std::get<2>(ref[k]), 1e-12 * std::abs(std::get<2>(ref[k])))
          << what << " entry " << k;
    }
  }

  static ScriptOutput* out_;
};

ScriptOutput* FactorReference::out_ = nullptr;

TEST_F(FactorReference, ILU0AndIC0OfTheLaplacian) {
  auto A = GridOperator<CRS_Matrix<Double>>(32);
  ILU0Precond<Double> ilu(*A, Element("ILU0"), InfoRoot());
  SetupAs(ilu, *A);
  std::vector<Triple> got;
  // The factor has the sparsity pattern of A, so the row pointers of A also index the factor's
  // columns and values.
  for (UInt i = 0; i < A->GetNumRows(); ++i)
    for (UInt p = A->GetRowPointer()[i]; p < A->GetRowPointer()[i + 1]; ++p)
      got.emplace_back(i, ilu.GetFactorColumns()[p], ilu.GetFactorValues()[p]);
  ExpectEqual(got, Read("ilu0.txt"), "ILU0");

  auto S = GridOperator<SCRS_Matrix<Double>>(32);
  IC0Precond<Double> ic(*S, Element("IC0"), InfoRoot());
  SetupAs(ic, *S);
  got.clear();
  // Here the columns are taken from S itself, since the IC(0) values lie in the same positions as
  // the entries of S.
  for (UInt i = 0; i < S->GetNumRows(); ++i)
    for (UInt p = S->GetRowPointer()[i]; p < S->GetRowPointer()[i + 1]; ++p)
      got.emplace_back(i, S->GetColPointer()[p], ic.GetFactorValues()[p]);
  ExpectEqual(got, Read("ic0.txt"), "IC0");
}

TEST_F(FactorReference, ILUKLevelPatterns) {
  auto A = GridOperator<CRS_Matrix<Double>>(32);
  for (int K = 0; K < 4; ++K) {
    ILUK_Precond<Double> iluk(*A, Element("ILUK", {{"level", std::to_string(K)}}), InfoRoot());
    SetupAs(iluk, *A);
    std::vector<Triple> upper, lower;
    const auto& uPtr = iluk.GetURowPointers();
    for (UInt i = 0; i + 1 < uPtr.size(); ++i) {
      // The first entry of each row of U is the diagonal, stored as its reciprocal, so it is
      // inverted before the comparison: a stored 0.25 stands for a pivot of 4. The remaining
      // entries start one position later.
      upper.emplace_back(i, i, 1.0 / iluk.GetUValues()[uPtr[i]]);
      for (UInt p = uPtr[i] + 1; p < uPtr[i + 1]; ++p)
        upper.emplace_back(i, iluk.GetUColIndices()[p], iluk.GetUValues()[p]);
    }
    const auto& lPtr = iluk.GetLColPointers();
    // L is stored by columns, so the triples come out column after column, and the reference file
    // must list them in that order because ExpectEqual does not sort.
    for (UInt j = 0; j + 1 < lPtr.size(); ++j)
      for (UInt p = lPtr[j]; p < lPtr[j + 1]; ++p)
        lower.emplace_back(iluk.GetLRowIndices()[p], j, iluk.GetLValues()[p]);
    ExpectEqual(upper, Read("iluk" + std::to_string(K) + "_U.txt"), "ILUK(" + std::to_string(K) + ") U");
    ExpectEqual(lower, Read("iluk" + std::to_string(K) + "_L.txt"), "ILUK(" + std::to_string(K) + ") L");
  }
}

//! Iterations of one solve of A x = A 1 from x = 0.
template <class Solver, class M>
int Iterations(const char* kind, M& A, BasePrecond& precond) {
  auto info = InfoRoot();
  Solver solver(Element(kind, {{"tol", "1e-8"}, {"maxIter", "2000"}}), info);
  // The preconditioner is set up on the same matrix before the solver receives it, so it is ready
  // when Solve applies it.
  precond.Setup(A);
  solver.SetPrecond(&precond);
  solver.Setup(A);
  // The right-hand side is A times a vector of ones, which makes the exact solution known to be 1
  // everywhere, whatever the operator.
  Vector<Double> ones(A.GetNumRows(), 1.0), b(A.GetNumRows()), x(A.GetNumRows());
  A.Mult(ones, b);
  solver.Solve(A, b, x);
  auto list = info->Get(std::string(kind) + "/process")->GetList("solver");
  // The last solver entry of the process list holds the final state of the solve.
  auto last = list[list.GetSize() - 1];
  // Without this check a solve that stopped at the limit of 2000 iterations could pass its count
  // on to the comparisons as if it had converged.
  EXPECT_TRUE(last->Get("solutionIsOkay")->As<bool>()) << kind;
  // GMRES counts its restart cycles in numIter and every step in numGlobalIter.
  return last->Get(last->Has("numGlobalIter") ? "numGlobalIter" : "numIter")->As<int>();
}

TEST(FactorPreconditioners, BeatJacobisIterationCount) {
  auto S = GridOperator<SCRS_Matrix<Double>>(32);
  JacPrecond<SCRS_Matrix<Double>, Double> jacS(*S, nullptr, InfoRoot());
  IC0Precond<Double> ic(*S, Element("IC0"), InfoRoot());
  // Matrix, right-hand side, start vector and tolerance are the same for both runs, so the
  // difference in the counts is due to the preconditioner.
  const int cgJacobi = Iterations<CGSolver<Double>>("cg", *S, jacS);
  const int cgIC0 = Iterations<CGSolver<Double>>("cg", *S, ic);
  EXPECT_LT(cgIC0, cgJacobi);

  // Convection-diffusion: the horizontal couplings are not symmetric.
  auto A = GridOperator<CRS_Matrix<Double>>(32, 0.5);
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  ILU0Precond<Double> ilu0(*A, Element("ILU0"), InfoRoot());
  ILUK_Precond<Double> iluk(*A, Element("ILUK", {{"level", "1"}}), InfoRoot());
  const int gmresJacobi = Iterations<GMRESSolver<Double>>("gmres", *A, jac);
  const int gmresILU0 = Iterations<GMRESSolver<Double>>("gmres", *A, ilu0);
  const int gmresILUK = Iterations<GMRESSolver<Double>>("gmres", *A, iluk);
  EXPECT_LT(gmresILU0, gmresJacobi);
  EXPECT_LT(gmresILUK, gmresJacobi);
  // Level 1 may tie with ILU(0) but must not need more steps, whereas both have to beat Jacobi
  // strictly.
  EXPECT_LE(gmresILUK, gmresILU0);
}

} // namespace
} // namespace Tessaron::Test

// The LDL^T and LU solvers and the incomplete LDL^T factors against
// independent references: a numpy transcription of the level-of-fill
// factorisation, scipy's spsolve, the fill count of a complete factor in
// natural order and the iteration count of Jacobi-preconditioned CG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "ReferenceFiles.hh"
#include "VELAX/precond/ILDLPrecond/ildlkfactoriser.hh"
#include "VELAX/precond/ILDLPrecond/ildlprecond.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/LDLSolver.hh"
#include "VELAX/solver/LUSolver.hh"

namespace Tessaron::Test {
namespace {

class DirectReference : public testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string folder = std::string(std::getenv("VRT_TEST_DATA")) + "/../VELAX/";
    std::string log, more;
    status_ = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + folder + "solver_fixtures.py " +
                             dir_->Path().string(), &log);
    if (status_ == 0)
      status_ = RunCommand(Python() + " " + folder + "factor_fixtures.py " + dir_->Path().string(), &more);
    log_ = new std::string(log + more);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete log_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << *log_; }

  static std::string File(const std::string& name) { return dir_->File(name); }

  //! The upper triangle of a symmetric general-format file as sparseSym.
  template <class T>
  static std::unique_ptr<SCRS_Matrix<T>> Load(const std::string& name) {
    return Narrow<SCRS_Matrix<T>>(LoadMatrixFile<T>(File(name + ".mtx"), true));
  }

  //! A general-format file as sparseNonSym, every diagonal stored.
  template <class T>
  static std::unique_ptr<CRS_Matrix<T>> LoadGeneral(const std::string& name) {
    return Narrow<CRS_Matrix<T>>(LoadMatrixFile<T>(File(name + ".mtx"), false));
  }

  template <class M, class B>
  static std::unique_ptr<M> Narrow(std::unique_ptr<B> m) {
    return std::unique_ptr<M>(&dynamic_cast<M&>(*m.release()));
  }

  template <class T>
  static Vector<T> ReadVector(const std::string& file) {
    return ReadVectorFile<T>(File(file));
  }

  //! ||x - spsolve's x|| / ||spsolve's x|| for case name after Setup with A.
  template <class T, class Solver, class Matrix>
  static Double SolveError(Solver& solver, const Matrix& A, const std::string& name) {
    const Vector<T> b = ReadVector<T>(name + "_b.bin");
    const Vector<T> ref = ReadVector<T>(name + "_x.bin");
    Vector<T> x(A.GetNumCols());
    solver.Solve(A, b, x);
    x.Add(T(-1.0), ref);
    return x.NormL2() / ref.NormL2();
  }

  //! The records (row, column, value) of a factor file of factor_fixtures.py.
  template <class T>
  static std::map<std::pair<UInt, UInt>, T> Records(const std::string& file) {
    const std::vector<double> records = ReadDoubles(File(file));
    const std::size_t width = IsComplexV<T> ? 4 : 3;
    std::map<std::pair<UInt, UInt>, T> entries;
    for (std::size_t r = 0; r + width <= records.size(); r += width) {
      T value;
      if constexpr (IsComplexV<T>)
        value = T(records[r + 2], records[r + 3]);
      else
        value = records[r + 2];
      entries[{UInt(records[r]), UInt(records[r + 1])}] = value;
    }
    return entries;
  }

  //! Our entries of a factor equal the reference's to rounding; the
  //! reference's entries that we do not store are zero.
  template <class T>
  static void ExpectSameEntries(const std::string& what, const std::map<std::pair<UInt, UInt>, T>& ours,
                                const std::map<std::pair<UInt, UInt>, T>& reference) {
    for (const auto& [at, value] : ours) {
      auto it = reference.find(at);
      ASSERT_NE(it, reference.end()) << what << " (" << at.first << ", " << at.second << ") is not in splu's factor";
      EXPECT_LE(std::abs(value - it->second), 1e-12 * (1.0 + std::abs(it->second)))
          << what << " (" << at.first << ", " << at.second << ")";
    }
    for (const auto& [at, value] : reference) {
      if (!ours.count(at)) {
        EXPECT_LE(std::abs(value), 1e-14) << what << " (" << at.first << ", " << at.second << ") is missing";
      }
    }
  }

  //! The complete LU factors of case name equal splu's L and U, and a solve
  //! without refinement reaches spsolve.
  template <class T>
  static void ExpectSpluFactors(const std::string& name) {
    auto A = LoadGeneral<T>(name);
    LUSolver<T> lu(Element("directLU", {{"itRefSteps", "0"}}), InfoRoot());
    lu.Setup(*A);
    std::map<std::pair<UInt, UInt>, T> L, U;
    for (UInt j = 0; j < A->GetNumRows(); ++j) {
      for (UInt p = lu.GetLColPtr()[j]; p < lu.GetLColPtr()[j + 1]; ++p)
        L[{lu.GetLRowInd()[p], j}] = lu.GetLValues()[p];
      const UInt start = lu.GetURowPtr()[j];
      U[{j, j}] = T(1.0) / lu.GetUValues()[start];
      for (UInt p = start + 1; p < lu.GetURowPtr()[j + 1]; ++p)
        U[{j, lu.GetUColInd()[p]}] = lu.GetUValues()[p];
    }
    ExpectSameEntries(name + " L", L, Records<T>(name + "_L.bin"));
    ExpectSameEntries(name + " U", U, Records<T>(name + "_U.bin"));
    EXPECT_LT(SolveError<T>(lu, *A, name), 1e-10) << name;
  }

  //! The complete LDL^T factor of case name equals splu's D + L^T entry by
  //! entry (same pattern, values to rounding), and a solve without
  //! refinement reaches spsolve.
  template <class T>
  static void ExpectSpluFactor(const std::string& name) {
    auto A = Load<T>(name);
    LDLSolver<T> ldl(Element("directLDL", {{"itRefSteps", "0"}}), InfoRoot());
    ldl.Setup(*A);
    const auto reference = Records<T>(name + "_fac.bin");
    std::map<std::pair<UInt, UInt>, T> ours;
    for (UInt i = 0; i < A->GetNumRows(); ++i) {
      ours[{i, i}] = T(1.0) / ldl.GetFactorInvDiag()[i];
      for (UInt k = ldl.GetFactorRowPtr()[i]; k < ldl.GetFactorRowPtr()[i + 1]; ++k)
        ours[{i, ldl.GetFactorColInd()[k]}] = ldl.GetFactorValues()[k];
    }
    // The pattern itself is complete: the same count of entries.
    ASSERT_EQ(ours.size(), reference.size()) << name;
    ExpectSameEntries(name, ours, reference);
    EXPECT_LT(SolveError<T>(ldl, *A, name), 1e-10) << name;
  }

  static TempDir* dir_;
  static int status_;
  static std::string* log_;
};

TempDir* DirectReference::dir_ = nullptr;
int DirectReference::status_ = -1;
std::string* DirectReference::log_ = nullptr;

TEST_F(DirectReference, LevelOfFillFactorsEqualTheTranscription) {
  auto A = Load<Double>("lap32");
  for (const char* level : {"0", "1", "2"}) {
    auto xml = Element("ILDLK");
    xml->Get("ILDLK/level")->SetValue(std::string(level));
    ILDLKFactoriser<Double> f(xml, InfoRoot());
    std::vector<Double> diag, values;
    std::vector<UInt> rowPtr, colInd;
    f.Factorise(*A, diag, rowPtr, colInd, values, true);
    const std::string base = std::string("ildlk") + level;
    const auto refRowPtr = ReadDoubles(File(base + "_rowptr.bin"));
    const auto refColInd = ReadDoubles(File(base + "_colind.bin"));
    const auto refValues = ReadDoubles(File(base + "_values.bin"));
    const auto refDiag = ReadDoubles(File(base + "_diag.bin"));
    ASSERT_EQ(rowPtr.size(), refRowPtr.size()) << level;
    ASSERT_EQ(colInd.size(), refColInd.size()) << level;
    for (std::size_t i = 0; i < rowPtr.size(); ++i)
      ASSERT_EQ(rowPtr[i], refRowPtr[i]) << level << " row " << i;
    for (std::size_t k = 0; k < colInd.size(); ++k) {
      ASSERT_EQ(colInd[k], refColInd[k]) << level << " entry " << k;
      // Same operations in the same order: equal to the last bit.
      ASSERT_EQ(values[k], refValues[k]) << level << " entry " << k;
    }
    for (std::size_t i = 0; i < diag.size(); ++i)
      ASSERT_EQ(diag[i], refDiag[i]) << level << " row " << i;
  }
}

TEST_F(DirectReference, DirectSolveReachesSpsolve) {
  auto info = InfoRoot();
  LDLSolver<Double> ldl(Element("directLDL"), info);
  // Another pattern of the same size between two set-ups: 5 then 9 points.
  auto five = Load<Double>("lap2d");
  auto nine = Load<Double>("lap9");
  ldl.Setup(*five);
  EXPECT_LT(SolveError<Double>(ldl, *five, "lap2d"), 1e-10);
  ldl.Setup(*nine);
  EXPECT_LT(SolveError<Double>(ldl, *nine, "lap9"), 1e-10);
  auto elasticity = Load<Double>("elasticity");
  LDLSolver<Double> e(Element("directLDL"), InfoRoot());
  e.Setup(*elasticity);
  EXPECT_LT(SolveError<Double>(e, *elasticity, "elasticity"), 1e-10);
  auto helmholtz = Load<Complex>("complexsym");
  LDLSolver<Complex> c(Element("directLDL"), InfoRoot());
  c.Setup(*helmholtz);
  EXPECT_LT(SolveError<Complex>(c, *helmholtz, "complexsym"), 1e-10);
}

TEST_F(DirectReference, LUReachesSpsolve) {
  for (const char* name : {"convdiff", "randdd"}) {
    auto A = LoadGeneral<Double>(name);
    LUSolver<Double> lu(Element("directLU"), InfoRoot());
    lu.Setup(*A);
    EXPECT_LT(SolveError<Double>(lu, *A, name), 1e-10) << name;
  }
  auto C = LoadGeneral<Complex>("randddc");
  LUSolver<Complex> lu(Element("directLU"), InfoRoot());
  lu.Setup(*C);
  EXPECT_LT(SolveError<Complex>(lu, *C, "randddc"), 1e-10);
  // A second set-up with another size and pattern factorises from scratch.
  auto D = LoadGeneral<Complex>("complexsym");
  lu.Setup(*D);
  EXPECT_LT(SolveError<Complex>(lu, *D, "complexsym"), 1e-10);
}

TEST_F(DirectReference, BlockedFactorOnNestedDissectionEqualsSplu) {
  // Separator planes numbered last: wide supernodes that update each other.
  ExpectSpluFactor<Double>("cubend");
  ExpectSpluFactor<Complex>("cubendc");
}

TEST_F(DirectReference, BlockedLUOnAnUnsymmetricPatternEqualsSplu) {
  ExpectSpluFactors<Double>("cubendu");
  ExpectSpluFactors<Complex>("cubenduc");
}

//! The 7-point Laplacian on a k^3 grid in natural order.
std::unique_ptr<SCRS_Matrix<Double>> Laplace3D(UInt k) {
  const UInt n = k * k * k;
  Entries upper;
  for (UInt z = 0; z < k; ++z)
    for (UInt y = 0; y < k; ++y)
      for (UInt x = 0; x < k; ++x) {
        const UInt i = x + k * (y + k * z);
        if (x + 1 < k)
          upper.push_back({i, i + 1});
        if (y + 1 < k)
          upper.push_back({i, i + k});
        if (z + 1 < k)
          upper.push_back({i, i + k * k});
      }
  auto A = ScrsOf<Double>(n, Symmetric(n, upper));
  for (UInt i = 0; i < n; ++i)
    A->SetMatrixEntry(i, i, 6.0, true);
  for (const auto& [r, c] : upper)
    A->SetMatrixEntry(r, c, -1.0, true);
  return A;
}

TEST_F(DirectReference, CompleteFactorOfTheCubeHasSplusFillCount) {
  auto A = Laplace3D(20);
  LDLSolver<Double> ldl(Element("directLDL"), InfoRoot());
  ldl.Setup(*A);
  // splu with the natural ordering and no pivoting stores 3,055,619 entries
  // in U, the 8,000 diagonal entries among them.
  EXPECT_EQ(ldl.GetNnzU(), 3047619u);
  Vector<Double> ones(A->GetNumRows(), 1.0), b(A->GetNumRows()), x(A->GetNumRows());
  A->Mult(ones, b);
  ldl.Solve(*A, b, x);
  Double worst = 0.0;
  for (UInt i = 0; i < x.GetSize(); ++i)
    worst = std::max(worst, std::abs(x[i] - 1.0));
  EXPECT_LT(worst, 1e-10);
}

TEST_F(DirectReference, LevelOneILDLBeatsJacobiInCG) {
  auto A = Load<Double>("elasticity");
  const Vector<Double> b = ReadVector<Double>("elasticity_b.bin");
  auto iterations = [&](BasePrecond& p) {
    auto info = InfoRoot();
    CGSolver<Double> cg(Element("cg", {{"tol", "1e-8"}, {"maxIter", "5000"}}), info);
    p.Setup(*A);
    cg.SetPrecond(&p);
    cg.Setup(*A);
    Vector<Double> x(A->GetNumCols());
    cg.Solve(*A, b, x);
    auto report = info->Get("cg/process")->GetList("solver");
    EXPECT_TRUE(report[0]->Get("solutionIsOkay")->As<bool>());
    return report[0]->Get("numIter")->As<int>();
  };
  JacPrecond<SCRS_Matrix<Double>, Double> jacobi(*A, nullptr, InfoRoot());
  ILDLPrecond<Double> ildl(*A, Element("ILDLK"), InfoRoot());
  const int withJacobi = iterations(jacobi);
  const int withIldl = iterations(ildl);
  EXPECT_LT(withIldl, withJacobi);
  EXPECT_LT(2 * withIldl, withJacobi) << withIldl << " against " << withJacobi;
}

} // namespace
} // namespace Tessaron::Test

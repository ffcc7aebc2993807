// The PARDISO solver and its primitive form over the own direct-solver
// layer: solutions against scipy's spsolve, settings and run information,
// refinement limits, orderings, transposed solves, failures that leave the
// matrix numbered from 0, and the primitive solver of the multigrid.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "NumpyReference.hh"
#include "PardisoFixtures.hh"
#include "SolverFixtures.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "VELAX/external/pardiso/PardisoSolverPrimitive.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {
namespace {

using C = Complex;
using KV = std::vector<std::pair<std::string, std::string>>;

// Runs PardisoSolver and PardisoSolverPrimitive mostly through the factories that create them. A
// list of settings becomes a parameter node, Setup analyses and factorises, and Solve works with
// that factorisation, so Setup has to come first. The functions here supply the grid values;
// solutions are checked against a Python script or by RelativeResidual. Since the solver numbers
// indices from 1, snapshots of the index arrays show that the caller's matrix is back at 0 even
// after a failure. Other checks read the iparm array, the parameter and information nodes, or the
// error texts.
C Poisson(UInt, UInt, int dir) { return dir == 0 ? 4.0 : -1.0; }
// The diagonal 1.63 gives eigenvalues of both signs, from about -1.83 to 5.09 on a 5 x 5 grid, so
// this matrix needs an indefinite type.
C Shifted(UInt, UInt, int dir) { return dir == 0 ? 4.0 - 2.37 : -1.0; }
// Couplings of -0.6 forwards and -1.4 backwards on a symmetric pattern, which suits both type 11
// and, with symStruct, type 1.
C Convection(UInt, UInt, int dir) { return dir == 0 ? 4.0 : -1.0 + 0.4 * dir; }
// The complex counterpart: -0.6 + 0.2i forwards and -1.4 - 0.4i backwards, so the values are
// neither symmetric nor Hermitian.
C ComplexConvection(UInt, UInt, int dir) {
  return dir == 0 ? C(4.0, 0.5) : C(-1.0 + 0.4 * dir, 0.3 * dir - 0.1);
}
// Equal values in both directions, not conjugated: symmetric but not Hermitian, as type 6
// requires.
C ComplexSymmetric(UInt, UInt, int dir) { return dir == 0 ? C(1.6, 0.5) : C(-1.0, 0.2); }
//! A Hermitian operator: the upper neighbours get e^{i theta}, the lower the conjugate.
C Magnetic(UInt, UInt, int dir) { return dir == 0 ? C(4.0 - 2.37) : -std::polar(1.0, 0.7 * dir); }

// Entry drops the imaginary part for a real T. The values depend only on n and T, so a second call
// gives the same vector and need not be passed around.
template <class T>
Vector<T> RightHandSide(UInt n) {
  Vector<T> b(n);
  for (UInt i = 0; i < n; ++i)
    b[i] = Entry<T>(C(std::sin(0.3 * i) + 1.0, std::cos(0.7 * i)));
  return b;
}

//! A solver list holding one pardiso element with these settings.
std::shared_ptr<ParamNode> PardisoList(const KV& settings) {
  // Settings that are not listed stay absent from the element, so the solver sees the difference
  // between a missing key and a given value.
  auto list = Element("solverList");
  auto element = list->Get("pardiso", ParamNode::APPEND);
  element->Get("id")->SetValue(std::string("default"));
  for (const auto& [k, v] : settings)
    element->Get(k, ParamNode::APPEND)->SetValue(v);
  return list;
}

// The caller owns the solver that the factory returns as a raw pointer. The parameter list is
// built here and not handed back; a test that wants to inspect it has to call GenerateSolver
// itself.
std::unique_ptr<BaseSolver> Generate(const BaseMatrix& A, const KV& settings,
                                     const std::shared_ptr<ParamNode>& info) {
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  return std::unique_ptr<BaseSolver>(GenerateSolver(A, strategy, PardisoList(settings), info));
}

constexpr const char* SPSOLVE_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def c(n):
    v = f(n)
    return v[0::2] + 1j * v[1::2]
for name in open(f"{d}/cases").read().split():
    n, kind = f(name + "_meta").astype(np.int64)
    U = sp.csr_matrix((c(name + "_val"), f(name + "_ja").astype(np.int64), f(name + "_ia").astype(np.int64)), shape=(n, n))
    if kind == 1:
        U = U + U.T - sp.diags(U.diagonal())
    elif kind == 2:
        U = U + U.conj().T - sp.diags(U.diagonal().real)
    x = spla.spsolve(sp.csc_matrix(U), c(name + "_b"))
    np.asarray(x, dtype=np.complex128).view(np.float64).tofile(f"{d}/{name}_ref")
)PY";

// The solution is kept as complex numbers for real matrices too, because the script writes
// complex128 for every case.
struct ReferenceCase {
  std::string name;
  std::vector<C> x;
};

//! Writes A (its stored arrays), b and how to read them for the script.
template <class T>
void SaveCase(const TempDir& dir, const std::string& name, const SparseVELAXMatrix<T>& A,
              StoredHalf half, const Vector<T>& b, std::string& cases) {
  // The last row pointer is the number of stored entries, provided the arrays are numbered from 0.
  const UInt n = A.GetNumRows(), nnz = A.GetRowPointer()[n];
  // The values 0, 1, 2 of StoredHalf are the kinds the script tests for, so the two must change
  // together.
  const double meta[] = {double(n), double(half)};
  WriteDoubles(dir.File(name + "_meta"), meta, 2);
  std::vector<double> ia(A.GetRowPointer(), A.GetRowPointer() + n + 1), ja(A.GetColPointer(), A.GetColPointer() + nnz);
  WriteDoubles(dir.File(name + "_ia"), ia.data(), ia.size());
  WriteDoubles(dir.File(name + "_ja"), ja.data(), ja.size());
  // Real entries are widened to complex so that the script can read one format for both entry
  // types.
  std::vector<C> val(A.GetDataPointer(), A.GetDataPointer() + nnz), rhs(b.GetPointer(), b.GetPointer() + n);
  WriteComplex(dir.File(name + "_val"), val.data(), val.size());
  WriteComplex(dir.File(name + "_b"), rhs.data(), rhs.size());
  // The script splits this list at white space, so a case name must not contain any.
  cases += name + " ";
}

//! Factorises A through the solver factory, solves, and checks that the
//! index arrays are numbered from 0 after Setup and Solve.
template <class T>
ReferenceCase SolveThroughFactory(SparseVELAXMatrix<T>& A, const KV& settings, int expectedType,
                                  const std::string& name) {
  auto info = InfoRoot();
  auto solver = Generate(A, settings, info);
  // The factory must pick the solver whose entry type is that of the matrix.
  EXPECT_NE(dynamic_cast<PardisoSolver<T>*>(solver.get()), nullptr) << name;
  // Has to be taken before Setup: the snapshot copies the arrays, and later comparisons need the
  // state the caller handed over.
  const IndexSnapshot before(A);
  solver->Setup(A);
  EXPECT_TRUE(before.Same(A)) << name << ": arrays numbered from 0 after Setup";
  // The recorded matrix type shows how storage, entry type and settings were combined, which the
  // solution alone would not reveal.
  EXPECT_EQ(info->Get("pardiso/pardiso_matrix")->As<int>(), expectedType) << name;
  Vector<T> b = RightHandSide<T>(A.GetNumRows()), x(A.GetNumRows());
  solver->Solve(A, b, x);
  EXPECT_TRUE(before.Same(A)) << name << ": arrays numbered from 0 after Solve";
  return {name, std::vector<C>(x.GetPointer(), x.GetPointer() + x.GetSize())};
}

double Deviation(const std::vector<C>& x, const std::vector<C>& ref) {
  // Unequal sizes fail the test without ending it, so the loop stops at the shorter vector.
  EXPECT_EQ(x.size(), ref.size());
  // Starting at 1e-300 instead of 0 avoids a division 0 / 0 for a reference of zeros.
  double worst = 0, scale = 1e-300;
  for (std::size_t i = 0; i < x.size() && i < ref.size(); ++i) {
    worst = std::max(worst, std::abs(x[i] - ref[i]));
    scale = std::max(scale, std::abs(ref[i]));
  }
  return worst / scale;
}

TEST(PardisoSolver, RealAndComplexStoragesMatchSpsolve) {
  TempDir dir;
  const UInt k = 12;
  std::string cases;
  std::vector<ReferenceCase> runs;
  auto spd = GridScrs<Double>(k, Poisson);
  auto indef = GridScrs<Double>(k, Shifted);
  auto nonsym = GridCrs<Double>(k, Convection);
  auto structsym = GridCrs<Double>(k, Convection);
  auto cnonsym = GridCrs<C>(k, ComplexConvection);
  auto csym = GridScrs<C>(k, ComplexSymmetric);
  auto herm = GridScrs<C>(k, Magnetic);
  auto cstruct = GridCrs<C>(k, ComplexConvection);
  // posDef selects type 2; the next run has the same storage without the setting and gets -2.
  runs.push_back(SolveThroughFactory<Double>(*spd, {{"posDef", "true"}}, 2, "spd"));
  runs.push_back(SolveThroughFactory<Double>(*indef, {}, -2, "indef"));
  runs.push_back(SolveThroughFactory<Double>(*nonsym, {}, 11, "nonsym"));
  // The values are those of the previous run; only symStruct turns type 11 into 1.
  runs.push_back(SolveThroughFactory<Double>(*structsym, {{"symStruct", "true"}}, 1, "structsym"));
  runs.push_back(SolveThroughFactory<C>(*cnonsym, {}, 13, "cnonsym"));
  runs.push_back(SolveThroughFactory<C>(*csym, {}, 6, "csym"));
  runs.push_back(SolveThroughFactory<C>(*herm, {{"hermitean", "true"}}, -4, "herm"));
  // With symStruct set as well, hermitean is accepted for full complex storage and the type is 3.
  // On its own it is refused, as the failure test shows.
  runs.push_back(SolveThroughFactory<C>(*cstruct, {{"symStruct", "true"}, {"hermitean", "true"}}, 3, "cstruct"));
  const UInt n = k * k;
  // The matrices are written after their solves, which works because Setup and Solve leave the
  // arrays numbered from 0.
  SaveCase<Double>(dir, "spd", *spd, SYMMETRIC_UPPER, RightHandSide<Double>(n), cases);
  SaveCase<Double>(dir, "indef", *indef, SYMMETRIC_UPPER, RightHandSide<Double>(n), cases);
  SaveCase<Double>(dir, "nonsym", *nonsym, FULL_MATRIX, RightHandSide<Double>(n), cases);
  SaveCase<Double>(dir, "structsym", *structsym, FULL_MATRIX, RightHandSide<Double>(n), cases);
  SaveCase<C>(dir, "cnonsym", *cnonsym, FULL_MATRIX, RightHandSide<C>(n), cases);
  SaveCase<C>(dir, "csym", *csym, SYMMETRIC_UPPER, RightHandSide<C>(n), cases);
  SaveCase<C>(dir, "herm", *herm, HERMITIAN_UPPER, RightHandSide<C>(n), cases);
  SaveCase<C>(dir, "cstruct", *cstruct, FULL_MATRIX, RightHandSide<C>(n), cases);
  WriteFile(dir.File("cases"), cases);
  std::string log;
  // Without a successful run there are no reference files to read, so the test stops here and
  // prints the script's output.
  ASSERT_EQ(RunReference(dir, SPSOLVE_SCRIPT, &log), 0) << log;
  for (const ReferenceCase& r : runs)
    EXPECT_LT(Deviation(r.x, ReadComplex(dir.File(r.name + "_ref"))), 1e-10) << r.name;
}

TEST(PardisoSolver, EmptyElementGainsDefaultsAndSetupsAreRecorded) {
  auto A = GridCrs<Double>(6, Convection);
  // Kept in a variable because the defaults are written back into this list, where the checks
  // below look for them.
  auto list = PardisoList({});
  auto info = InfoRoot();
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  std::unique_ptr<BaseSolver> solver(GenerateSolver(*A, strategy, list, info));
  solver->Setup(*A);
  auto xml = list->Get("pardiso");
  for (const auto& [key, value] : KV{{"type", "direct"}, {"stoppingRule/type", "relNormRes0"},
                                     {"ordering", "nestedDissection"}, {"adjoint", ""}}) {
    ASSERT_TRUE(xml->Has(key)) << key;
    EXPECT_EQ(xml->Get(key)->As<std::string>(), value) << key;
  }
  for (const char* key : {"loggingPerformance", "posDef", "hermitean", "symStruct", "stats"}) {
    ASSERT_TRUE(xml->Has(key)) << key;
    EXPECT_FALSE(xml->Get(key)->As<bool>()) << key;
  }
  const std::pair<const char*, double> numbers[] = {
      {"maxIter", 300}, {"tol", 1e-6}, {"coarseGridDim", 1e-6}, {"maxNumGridLevels", 10},
      {"incompFacDropVal", 0.01}, {"schurcompDropVal", 5e-5}, {"maxNumFillIn", 10},
      {"invBoundIncompFac", 500}, {"maxNumStagnationSteps", 25}};
  for (const auto& [key, value] : numbers) {
    ASSERT_TRUE(xml->Has(key)) << key;
    EXPECT_EQ(xml->Get(key)->As<double>(), value) << key;
  }
  // No default is written for these two. For IterRefineSteps the limit depends on the storage, see
  // RefinementStepLimits.
  EXPECT_FALSE(xml->Has("outOfCore"));
  EXPECT_FALSE(xml->Has("IterRefineSteps"));

  auto node = info->Get("pardiso");
  EXPECT_EQ(node->Get("pardiso_matrix")->As<int>(), 11);
  EXPECT_EQ(node->Get("solver")->As<std::string>(), "direct");
  EXPECT_FALSE(node->Get("symmetric")->As<bool>());
  // The record is reused: after the second Setup the same node carries number 1 instead of 0.
  auto record = node->Get("process/call");
  EXPECT_EQ(record->Get("number")->As<int>(), 0);
  EXPECT_TRUE(record->Has("symbfact/cpu"));
  EXPECT_TRUE(record->Has("numfact/wall"));
  EXPECT_GT(record->Get("fillFactor")->As<double>(), 1.0);
  // The operation count appears only with the stats setting; the last part of this test checks the
  // other case.
  EXPECT_FALSE(record->Has("flops")) << "no operation count without stats";
  auto analysis = node->Get("summary/setup/symbfact/timer")->AsTimer();
  auto numeric = node->Get("summary/setup/numfact/timer")->AsTimer();
  // The two timers count analyses and factorisations separately. They read 1 and 1 here, then 1
  // and 2 after a Setup on the same pattern.
  EXPECT_EQ(analysis->GetCalls(), 1);
  EXPECT_EQ(numeric->GetCalls(), 1);

  // The same pattern again: factorisation only.
  solver->Setup(*A);
  EXPECT_EQ(record->Get("number")->As<int>(), 1);
  EXPECT_EQ(analysis->GetCalls(), 1);
  EXPECT_EQ(numeric->GetCalls(), 2);
  // A new pattern: the analysis runs at every later Setup.
  solver->SetNewMatrixPattern();
  solver->Setup(*A);
  solver->Setup(*A);
  // One analysis from the start plus one for each of the two Setups since SetNewMatrixPattern: the
  // first of them does not clear the request.
  EXPECT_EQ(analysis->GetCalls(), 3);

  // With stats the library is asked for the operation count (in whole MFlop).
  auto large = GridCrs<Double>(60, Convection);
  // A grid of 3600 unknowns, because the count comes in whole MFlop and a small factorisation
  // could be reported as 0.
  auto withStats = InfoRoot();
  auto s = Generate(*large, {{"stats", "true"}}, withStats);
  s->Setup(*large);
  ASSERT_TRUE(withStats->Has("pardiso/process/call/flops"));
  EXPECT_GE(withStats->Get("pardiso/process/call/flops")->As<double>(), 1e6);
}

TEST(PardisoSolver, RefinementStepLimits) {
  auto crs = GridCrs<Double>(5, Convection);
  auto scrs = GridScrs<Double>(5, Shifted);
  // For full storage a limit of 0 and a missing key both give 10 steps; for symmetric storage both
  // give 0. A positive number is taken as it is.
  struct Case {
    bool symmetric;
    const char* steps; // empty: key absent
    int expected;
  } cases[] = {{false, "0", 10}, {false, "3", 3}, {false, "", 10}, {true, "0", 0}, {true, "", 0}, {true, "2", 2}};
  for (const Case& c : cases) {
    KV settings;
    if (*c.steps)
      settings.push_back({"IterRefineSteps", c.steps});
    // The cast gives both branches of the conditional the common type BaseMatrix.
    BaseMatrix& A = c.symmetric ? static_cast<BaseMatrix&>(*scrs) : *crs;
    auto solver = Generate(A, settings, InfoRoot());
    solver->Setup(A);
    // Read after Setup and before Solve, so this is the limit the solve is going to use, not a
    // count of steps taken.
    const int limit = dynamic_cast<PardisoSolver<Double>&>(*solver).GetCall().iparm[7];
    EXPECT_EQ(limit, c.expected) << c.symmetric << " " << c.steps;
    Vector<Double> b = RightHandSide<Double>(25), x(25);
    solver->Solve(A, b, x);
    auto& sparse = dynamic_cast<SparseVELAXMatrix<Double>&>(A);
    EXPECT_LT(RelativeResidual(sparse, c.symmetric ? SYMMETRIC_UPPER : FULL_MATRIX, x, b), 1e-12);
  }
  // Creation and Setup both lie inside the lambda, so the check holds wherever the negative value
  // is refused.
  EXPECT_EQ(ErrorOf([&] { Generate(*crs, {{"IterRefineSteps", "-1"}}, InfoRoot())->Setup(*crs); }),
            "PardisoSolver: IterRefineSteps must not be negative, but is -1");
}

TEST(PardisoSolver, OrderingsGiveTheSameSolution) {
  auto A = GridCrs<Double>(7, Convection);
  Vector<Double> b = RightHandSide<Double>(49);
  for (const char* ordering : {"nestedDissection", "minimumDegree", "noReordering"}) {
    auto solver = Generate(*A, {{"ordering", ordering}}, InfoRoot());
    solver->Setup(*A);
    const auto& call = dynamic_cast<PardisoSolver<Double>&>(*solver).GetCall();
    // Leaving the order alone is expressed as a user permutation: iparm[4] = 1 with the identity 1
    // to 49. The other two orderings come from the library and must not leave a permutation
    // behind.
    if (std::string(ordering) == "noReordering") {
      EXPECT_EQ(call.iparm[4], 1);
      std::vector<int> identity(49);
      for (int i = 0; i < 49; ++i)
        identity[i] = i + 1;
      EXPECT_EQ(call.perm, identity);
    } else {
      EXPECT_EQ(call.iparm[4], 0) << ordering;
      EXPECT_TRUE(call.perm.empty()) << ordering;
    }
    Vector<Double> x(49);
    solver->Solve(*A, b, x);
    EXPECT_LT(RelativeResidual(*A, FULL_MATRIX, x, b), 1e-12) << ordering;
  }
}

TEST(PardisoSolver, TransposeModes) {
  auto A = GridCrs<Double>(6, Convection);
  auto Z = GridCrs<C>(6, ComplexConvection);
  Vector<Double> b = RightHandSide<Double>(36), x(36);
  Vector<C> bz = RightHandSide<C>(36), xz(36);
  struct Case {
    // The setting selects the system for Solve: plain, with the transpose, or with the conjugate
    // transpose. The two flags tell RelativeResidual which of them to check.
    const char* adjoint;
    bool transpose, conjugate;
  } cases[] = {{"no", false, false}, {"transpose", true, false}, {"conjugate-transpose", true, true}};
  for (const Case& c : cases) {
    auto real = Generate(*A, {{"adjoint", c.adjoint}}, InfoRoot());
    real->Setup(*A);
    real->Solve(*A, b, x);
    // conjugate is not passed, since for real entries it changes nothing: the last two settings
    // solve the same system here.
    EXPECT_LT(RelativeResidual(*A, FULL_MATRIX, x, b, c.transpose), 1e-12) << c.adjoint;
    auto complex = Generate(*Z, {{"adjoint", c.adjoint}}, InfoRoot());
    complex->Setup(*Z);
    complex->Solve(*Z, bz, xz);
    EXPECT_LT(RelativeResidual(*Z, FULL_MATRIX, xz, bz, c.transpose, c.conjugate), 1e-12) << c.adjoint;
  }
  // A mode set after Setup holds for the solves; another value is the plain system.
  auto solver = Generate(*A, {}, InfoRoot());
  solver->Setup(*A);
  solver->SetTransposeMode(2);
  solver->Solve(*A, b, x);
  EXPECT_LT(RelativeResidual(*A, FULL_MATRIX, x, b, true), 1e-12);
  // Mode 2 was active until now, so a plain result shows that an unknown value resets the mode
  // instead of keeping the old one.
  solver->SetTransposeMode(5);
  solver->Solve(*A, b, x);
  EXPECT_LT(RelativeResidual(*A, FULL_MATRIX, x, b), 1e-12);
  // The next Setup restores the mode of the setting.
  solver->SetTransposeMode(2);
  // This solver has no adjoint setting, so Setup goes back to the plain system although mode 2 was
  // just set.
  solver->Setup(*A);
  solver->Solve(*A, b, x);
  EXPECT_LT(RelativeResidual(*A, FULL_MATRIX, x, b), 1e-12);
  EXPECT_EQ(ErrorOf([&] { Generate(*A, {{"adjoint", "yes"}}, InfoRoot())->Setup(*A); }),
            "There is no enum key 'yes' for ''");
}

//! Runs from a temporary folder as working folder.
class InTempFolder {
public:
  // dir_ is created and the old folder stored before the body switches; old_ would otherwise hold
  // the temporary folder.
  InTempFolder() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
  // Restores the old working folder in the body, before the member dir_ is destroyed.
  ~InTempFolder() { std::filesystem::current_path(old_); }
  const TempDir& Dir() const { return dir_; }

private:
  // Declared before old_ and therefore destroyed after it, when the process has already left the
  // folder.
  TempDir dir_;
  std::filesystem::path old_;
};

TEST(PardisoSolver, FailuresLeaveTheArraysNumberedFromZero) {
  InitStartupTables(); // the storage and entry type names of the messages
  // Must come before the solvers run, so that a relative file name used by one of them points into
  // this folder.
  InTempFolder here;
  // Stands in the working folder while the iterative settings are tried, so that a deletion would
  // be noticed at the end.
  WriteFile(here.Dir().File("pardiso-ml.out"), "a user's file\n");
  auto crs = GridCrs<Double>(4, Convection);
  auto scrs = GridScrs<Double>(4, Poisson);
  auto zsym = GridScrs<C>(4, ComplexSymmetric);
  auto znon = GridCrs<C>(4, ComplexConvection);
  // [1 1; 1 1]: singular in every type.
  auto singular = CrsOf<Double>(2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  // Both rows are equal, so elimination leaves a zero pivot. In the expected message the bound is
  // 1e-14 because n * eps is only about 4.4e-16 for n = 2.
  for (UInt i = 0; i < 2; ++i)
    for (UInt j = 0; j < 2; ++j)
      singular->SetMatrixEntry(i, j, 1.0, false);
  // Exactly one of the two pointers is set in each case; it decides the entry type for the loop
  // below.
  struct Case {
    SparseVELAXMatrix<Double>* real;
    SparseVELAXMatrix<C>* complex;
    KV settings;
    std::string message;
  } cases[] = {
      {crs.get(), nullptr, {{"ordering", "Metis"}}, "Re-ordering of type 'Metis' is not available with the PardisoSolver"},
      {crs.get(), nullptr, {{"ordering", "Sloan"}}, "Re-ordering of type 'Sloan' is not available with the PardisoSolver"},
      {crs.get(), nullptr, {{"type", "iterative"}}, "The iterative pardiso solver just supports symmetric matrices!"},
      {scrs.get(), nullptr, {{"type", "iterative"}},
       "This Dorvane executable has been linked to a PARDISO 3.x library.\nPARDISO implements iterative solvers "
       "since version 4.0.\nTo get iterative solvers you should switch VRT_PARDISO to VORTEL."},
      {singular.get(), nullptr, {},
       "Error occured during numerical factorization:\nZero pivot, numerical factorization or iterative "
       "refinement problem.\nPardisoSolver: UMFPACK's reciprocal pivot ratio Info[UMFPACK_RCOND] is 0, below "
       "max(1e-14, n * eps) = 1e-14: the matrix is singular to working precision"},
      {nullptr, zsym.get(), {{"symStruct", "true"}},
       "PardisoSolver: a complex sparseSym matrix cannot be declared structurally symmetric (symStruct): that "
       "matrix type reads the full pattern, and the storage holds only the upper triangle"},
      {nullptr, znon.get(), {{"hermitean", "true"}},
       "PardisoSolver: a complex sparseNonSym matrix cannot be declared Hermitian (hermitean): those matrix "
       "types read one triangle only; use sparseSym storage"},
  };
  for (const Case& c : cases) {
    BaseMatrix& A = c.real ? static_cast<BaseMatrix&>(*c.real) : *c.complex;
    const IndexSnapshot before = c.real ? IndexSnapshot(*c.real) : IndexSnapshot(*c.complex);
    // Creation lies outside ErrorOf, so these settings are accepted there and the message has to
    // come from Setup.
    auto solver = Generate(A, c.settings, InfoRoot());
    EXPECT_EQ(ErrorOf([&] { solver->Setup(A); }), c.message);
    // An exception leaves Setup early, and the index arrays must have been put back to numbering
    // from 0 all the same.
    EXPECT_TRUE(c.real ? before.Same(*c.real) : before.Same(*c.complex)) << c.message;
  }
  EXPECT_TRUE(std::filesystem::exists(here.Dir().File("pardiso-ml.out"))) << "the iterative mode deletes nothing";

  // Other storages and a solve before Setup.
  Diag_Matrix<Double> diag(3);
  // Created without the factory, so that the matrix checks of the solver itself are reached.
  PardisoSolver<Double> direct(Element("pardiso"), InfoRoot());
  EXPECT_EQ(ErrorOf([&] { direct.Setup(diag); }),
            "Pardiso: Expected a sparseSym or sparseNonSym matrix, but got a 'diag' matrix");
  // x starts at 7, so the check after the refused solve can tell that it was not touched.
  Vector<Double> b(16, 1.0), x(16, 7.0);
  EXPECT_EQ(ErrorOf([&] { direct.Solve(*crs, b, x); }),
            "The matrix has not yet been factorised by Pardiso! Call Setup() first");
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(ErrorOf([&] { direct.Setup(*znon); }),
            "PardisoSolver: this solver takes matrices of double entries, not of complex entries");
  // The same object is used again after the refused Setups: they must not keep a later valid one
  // from working.
  direct.Setup(*crs);
  // One entry short of the 16 rows of the 4 x 4 grid. The message names both vector lengths and
  // the row count.
  Vector<Double> shortRhs(15);
  EXPECT_EQ(ErrorOf([&] { direct.Solve(*crs, shortRhs, x); }),
            "PardisoSolver: the right-hand side has 15 and the solution 16 entries, the factorised matrix 16 rows");
  Vector<C> wrongType(16);
  EXPECT_EQ(ErrorOf([&] { direct.Solve(*crs, wrongType, x); }),
            "PardisoSolver: the right-hand side and the solution must be vectors of real entries, as the matrix");
}

TEST(PardisoSolver, StoppingRuleWarningAndPreconditionerUse) {
  // The lambda only constructs the solver, so the warning comes from the constructor and not from
  // Setup.
  const auto warnings = WarningsOf([] {
    PardisoSolver<Double> s(Element("pardiso", {{"type", "iterative"}, {"stoppingRule/type", "absNorm"}}), InfoRoot());
  });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "The iterative solver in PARDISO only supports relative residual minimization as stopping rule");

  auto A = GridScrs<Double>(5, Poisson);
  auto list = Element("precondList");
  list->Get("pardiso", ParamNode::APPEND)->Get("id")->SetValue(std::string("direct"));
  // The second argument is the id to look up in the list, set to direct just above. The caller
  // owns the object returned.
  std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*A, "direct", list, InfoRoot()));
  ASSERT_NE(dynamic_cast<PardisoSolver<Double>*>(p.get()), nullptr);
  p->Setup(*A);
  Vector<Double> r = RightHandSide<Double>(25), z(25);
  // As a preconditioner the solver still solves the whole system, so z meets the same residual
  // bound as a direct solve.
  p->Apply(*A, r, z);
  EXPECT_LT(RelativeResidual(*A, SYMMETRIC_UPPER, z, r), 1e-12);
}

TEST(PardisoSolverPrimitive, FourTypesAndANewPattern) {
  auto scrs = GridScrs<Double>(6, Shifted);
  auto crs = GridCrs<Double>(6, Convection);
  auto zsym = GridScrs<C>(6, ComplexSymmetric);
  auto znon = GridCrs<C>(6, ComplexConvection);
  // Works for all four matrices by taking T from the matrix data. The ASSERT inside returns from
  // the lambda only, so a failure does not skip the checks of the other matrices.
  auto check = [](auto& A, StoredHalf half, int mtype) {
    using T = std::remove_cvref_t<decltype(*A.GetDataPointer())>;
    std::unique_ptr<BaseSolver> s(GenerateSolverPrimitive(A, nullptr));
    auto* primitive = dynamic_cast<PardisoSolverPrimitive<T>*>(s.get());
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(s->GetSolverType(), PARDISO);
    const IndexSnapshot before(A);
    s->Setup(A);
    EXPECT_TRUE(before.Same(A));
    // The primitive form gets no settings here, so the type follows from storage and entry type
    // alone.
    EXPECT_EQ(primitive->GetCall().mtype, mtype);
    Vector<T> b = RightHandSide<T>(A.GetNumRows()), x(A.GetNumRows());
    s->Solve(A, b, x);
    EXPECT_LT(RelativeResidual(A, half, x, b), 1e-12) << mtype;
  };
  check(*scrs, SYMMETRIC_UPPER, -2);
  check(*crs, FULL_MATRIX, 11);
  check(*zsym, SYMMETRIC_UPPER, 6);
  check(*znon, FULL_MATRIX, 13);

  // One object goes through all the steps below, so each of them starts from the state the
  // previous one left.
  PardisoSolverPrimitive<Double> p(std::make_shared<ParamNode>(), nullptr);
  Vector<Double> b = RightHandSide<Double>(36), x(36);
  EXPECT_EQ(ErrorOf([&] { p.Solve(*crs, b, x); }),
            "The matrix has not yet been factorised by Pardiso! Call Setup() first");
  // Unlike PardisoSolver, the primitive form refuses a transpose mode.
  EXPECT_EQ(ErrorOf([&] { p.SetTransposeMode(2); }), "Solver does not know transpose");
  p.Setup(*crs);
  // Another pattern without SetNewMatrixPattern is analysed again.
  auto other = GridCrs<Double>(5, Convection);
  // The matrix shrinks from 36 to 25 rows. Reusing the old analysis would not fit, so Setup has to
  // notice the change by itself.
  p.Setup(*other);
  Vector<Double> b1 = RightHandSide<Double>(25), x1(25);
  p.Solve(*other, b1, x1);
  EXPECT_LT(RelativeResidual(*other, FULL_MATRIX, x1, b1), 1e-12);
  // Announces the return to the larger grid; the smaller one set up afterwards relies on this
  // request still being in force.
  p.SetNewMatrixPattern();
  p.Setup(*crs);
  p.Solve(*crs, b, x);
  EXPECT_LT(RelativeResidual(*crs, FULL_MATRIX, x, b), 1e-12);
  // After a new pattern every Setup analyses: the smaller grid fits now.
  p.Setup(*other);
  Vector<Double> b2 = RightHandSide<Double>(25), x2(25);
  p.Solve(*other, b2, x2);
  EXPECT_LT(RelativeResidual(*other, FULL_MATRIX, x2, b2), 1e-12);

  Diag_Matrix<Double> diag(3);
  // There is no row pointer array in a diagonal matrix, and the factory refuses it before any
  // Setup.
  EXPECT_EQ(ErrorOf([&] { GenerateSolverPrimitive(diag, nullptr); }),
            "PardisoSolver only works with (S)CRS_Matrix class!");
}

TEST(PardisoCall, ErrorTextsAndIndexRange) {
  // The last entry, 7, is not a known code and gets the text of -5, so the lookup gives a text for
  // unlisted numbers too.
  const std::pair<int, const char*> texts[] = {
      {0, "No error."},
      {-1, "Input inconsistent."},
      {-4, "Zero pivot, numerical factorization or iterative refinement problem."},
      {-5, "Unclassified (internal) error."},
      {-8, "32-bit integer overflow problem."},
      {-103, "Break-Down in Krylov-subspace iteration."},
      {7, "Unclassified (internal) error."},
  };
  for (const auto& [code, text] : texts)
    EXPECT_EQ(GetPardisoErrorText(code), text) << code;
  // With numbering from 1 the last row pointer is the entry count plus 1. For 2147483646 that is
  // 2147483647, the largest 32-bit int, so this call must pass.
  CheckPardisoIndexRange(2147483646u, 2147483646u, "PardisoSolver");
  // One entry more would push that pointer past the range. The row count has the same limit, which
  // the next check tests with the roles exchanged.
  EXPECT_EQ(ErrorOf([] { CheckPardisoIndexRange(10, 2147483647u, "PardisoSolver"); }),
            "PardisoSolver: a matrix of 10 rows and 2147483647 stored entries exceeds the 32-bit indices of the solver");
  EXPECT_EQ(ErrorOf([] { CheckPardisoIndexRange(2147483647u, 10, "PardisoSolverPrimitive"); }),
            "PardisoSolverPrimitive: a matrix of 2147483647 rows and 10 stored entries exceeds the 32-bit indices "
            "of the solver");
}

} // namespace
} // namespace Tessaron::Test

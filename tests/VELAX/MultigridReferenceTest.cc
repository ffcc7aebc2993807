// The algebraic multigrid against independent references: the splitting and
// interpolation against a plain transcription in Python, MG-PCG on grid
// Laplacians and P1 Poisson and elasticity matrices of a gmsh cube (exact
// solution 1), and the edge variant on a curl-curl matrix built from scipy
// incidence matrices.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "MultigridFixtures.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/multigrid/topology.hh"
#include "VELAX/multigrid/transfer.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"

namespace Tessaron::Test {
namespace {

using Edges = StdVector<StdVector<UInt>>;

// The range constructor converts each double to UInt on its own. Doubles hold whole numbers
// exactly up to 2^53, so indices that a script wrote as floating point come back unchanged.
std::vector<UInt> AsIndices(const std::vector<double>& v) {
  return std::vector<UInt>(v.begin(), v.end());
}

//! A matrix written by a reference script as NAME_rp, NAME_ci, NAME_val.
std::unique_ptr<CRS_Matrix<Double>> ReadCsr(const TempDir& dir, const std::string& name,
                                            CRS_SubFormat format) {
  const std::vector<UInt> rp = AsIndices(ReadDoubles(dir.File(name + "_rp")));
  const std::vector<UInt> ci = AsIndices(ReadDoubles(dir.File(name + "_ci")));
  const std::vector<double> val = ReadDoubles(dir.File(name + "_val"));
  // The row pointer array holds one entry more than there are rows, so five pointers mean four
  // rows. The same n serves as the column count, which restricts this reader to square matrices.
  const UInt n = UInt(rp.size() - 1);
  auto m = std::make_unique<CRS_Matrix<Double>>(n, n, UInt(ci.size()), rp.data(), ci.data(), val.data());
  // The arrays are labelled diagonal first before any conversion, because the conversion has to
  // start from the order that the files hold.
  m->SetSubFormat(LEX_DIAG_FIRST);
  if (format != LEX_DIAG_FIRST)
    m->ConvertToSubFormat(format);
  return m;
}

//! Runs a reference script of this folder into a temporary folder once.
class ScriptOutput {
public:
  explicit ScriptOutput(const std::string& script, const std::string& part = "") {
    const std::string path = std::string(std::getenv("VRT_TEST_DATA")) + "/../VELAX/" + script;
    // The variable is set for this one command and holds OpenBLAS to a single thread. The script
    // receives the temporary folder as its first argument and the part, possibly empty, as its
    // second.
    status_ = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + path + " " + dir_.Path().string() +
                         " " + part, &log_);
  }
  const TempDir& Dir() const { return dir_; }
  bool Ok() const { return status_ == 0; }
  const std::string& Log() const { return log_; }

private:
  // Declared first and so constructed first; the constructor body already needs the folder when it
  // builds the command line.
  TempDir dir_;
  // A value other than 0, so Ok() stays false until the command has reported success.
  int status_ = -1;
  std::string log_;
};

// Each case named in the script's list is split and interpolated anew and compared with the stored
// states and the three arrays of P. Nothing is allowed a tolerance, so a change in tie-breaking or
// in the order of the weights shows up here.
TEST(MultigridReference, SplittingAndInterpolationEqualTheTranscription) {
  ScriptOutput ref("amg_reference.py");
  ASSERT_TRUE(ref.Ok()) << ref.Log();
  std::istringstream cases(ReadFile(ref.Dir().File("cases")));
  std::string name;
  int count = 0;
  while (cases >> name) {
    ++count;
    auto B = ReadCsr(ref.Dir(), name, LEX_DIAG_FIRST);
    // Five numbers a case: the first three are the arguments of Setup, the last two those of
    // Split.
    const std::vector<double> par = ReadDoubles(ref.Dir().File(name + "_par"));
    Topology t;
    t.Setup(*B, par[0], par[1], par[2]);
    t.Split(int(par[3]), int(par[4]));
    const std::vector<double> state = ReadDoubles(ref.Dir().File(name + "_state"));
    ASSERT_EQ(t.GetState().size(), state.size()) << name;
    int coarse = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
      ASSERT_EQ(t.GetState()[i], int(state[i])) << name << " node " << i;
      // A state of 0 or more is the number of a coarse node, negative states are fine nodes, so
      // this sums up the coarse nodes.
      coarse += state[i] >= 0;
    }
    // Without a coarse node the comparison of P below would compare empty arrays and prove
    // nothing.
    EXPECT_GT(coarse, 0) << name;
    TransferOperator op;
    ASSERT_TRUE(op.CreateOperators(*B, *B, &t, nullptr, 0, 0));
    const CRS_Matrix<Double>& P = *op.GetP();
    EXPECT_EQ(std::vector<UInt>(P.GetRowPointer(), P.GetRowPointer() + P.GetNumRows() + 1),
              AsIndices(ReadDoubles(ref.Dir().File(name + "_prp"))))
        << name;
    EXPECT_EQ(std::vector<UInt>(P.GetColPointer(), P.GetColPointer() + P.GetNnz()),
              AsIndices(ReadDoubles(ref.Dir().File(name + "_pci"))))
        << name;
    EXPECT_EQ(std::vector<double>(P.GetDataPointer(), P.GetDataPointer() + P.GetNnz()),
              ReadDoubles(ref.Dir().File(name + "_pval")))
        << name;
  }
  // An empty or shortened list of cases would end the loop early without a failure; the count
  // catches that.
  EXPECT_EQ(count, 6);
}

//! Iterations and operator complexity of one preconditioned solve.
struct SolveRun {
  int iterations = 0;
  // Largest absolute difference from the exact solution, which is 1 in every component.
  double error = 0.0;
  // Stays 0 when the report holds no complexity line, as for Jacobi runs, which pass an empty
  // report.
  double complexity = 0.0;
  int levels = 0;
  std::string report;
};

//! The MG preconditioner over A (kind 0 or 1, aux B).
std::unique_ptr<MGPrecond<Double>> SetUpMG(CRS_Matrix<Double>& A, CRS_Matrix<Double>& B, int kind,
                                           std::string& report, const Edges& edges = Edges(),
                                           const StdVector<UInt>& nodes = StdVector<UInt>()) {
  auto mg = std::make_unique<MGPrecond<Double>>(A, Element("MG"), InfoRoot());
  std::ostringstream captured;
  std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
  try {
    static_cast<BasePrecond&>(*mg).SetupAux(A, B, kind, edges, nodes);
  } catch (...) {
    // The stream buffer must be put back before the exception leaves: captured is destroyed on the
    // way out, and std::cout would keep pointing at it.
    std::cout.rdbuf(old);
    throw;
  }
  std::cout.rdbuf(old);
  report = captured.str();
  return mg;
}

// The searched label is 16 characters long, so the number starts at at + 16, and std::stod stops
// at the first character after it. A line "complexity    : 1" gives 1.0, a report without the
// label 0.0.
double ComplexityOf(const std::string& report) {
  const auto at = report.find("complexity    : ");
  return at == std::string::npos ? 0.0 : std::stod(report.substr(at + 16));
}

// Counts how often the label occurs, restarting one character after each hit. Levels are numbered
// from 0, so a report that mentions just "hierarchy level 0" gives 1.
int LevelsOf(const std::string& report) {
  int levels = 0;
  for (auto at = report.find("hierarchy level"); at != std::string::npos;
       at = report.find("hierarchy level", at + 1))
    ++levels;
  return levels;
}

//! CG (or GMRES with restarts after 50) for A x = A 1 from 0 to relative
//! residual 1e-8, preconditioned by p.
SolveRun SolveOnes(const CRS_Matrix<Double>& A, BasePrecond& p, const std::string& report,
                   bool gmres = false, int maxCGIterations = 2000) {
  const UInt n = A.GetNumRows();
  Vector<Double> ones(n, 1.0), b(n), x(n, 0.0);
  // The right-hand side is built from the known solution, so the error can be measured directly
  // and needs no second solver.
  A.Mult(ones, b);
  auto info = InfoRoot();
  std::unique_ptr<BaseSolver> solver;
  if (gmres)
    solver = std::make_unique<GMRESSolver<Double>>(Element("gmres", {{"maxIter", "40"}, {"tol", "1e-8"}}), info);
  else
    solver = std::make_unique<CGSolver<Double>>(
        Element("cg", {{"maxIter", std::to_string(maxCGIterations)}, {"tol", "1e-8"}}), info);
  solver->SetPrecond(&p);
  solver->Solve(A, b, x);
  SolveRun run;
  const auto list = info->Get(gmres ? "gmres/process" : "cg/process")->GetList("solver");
  // The count is taken from the last entry of the solver list in the info tree. The two solvers
  // use different keys for it, as they do for the process node above.
  run.iterations = list[list.GetSize() - 1]->Get(gmres ? "numGlobalIter" : "numIter")->As<int>();
  for (UInt i = 0; i < n; ++i)
    run.error = std::max(run.error, std::fabs(x[i] - 1.0));
  run.report = report;
  run.complexity = ComplexityOf(report);
  run.levels = LevelsOf(report);
  return run;
}

//! MG-PCG with the auxiliary matrix A itself (diagonal first), kind 0.
SolveRun MGPCG(const std::vector<Row>& rows) {
  // A and B are two objects with equal content, not one passed twice, since set-up may reorder the
  // system matrix: the edge test below finds its A in LEX afterwards.
  const UInt n = UInt(rows.size());
  auto A = FromRows(rows, n, LEX_DIAG_FIRST);
  auto B = FromRows(rows, n, LEX_DIAG_FIRST);
  std::string report;
  auto mg = SetUpMG(*A, *B, 0, report);
  return SolveOnes(*A, *mg, report);
}

//! Iterations stay bounded and grow slowly from the coarsest to the finest
//! problem of a family.
void ExpectScalable(const std::vector<SolveRun>& runs, const std::string& family) {
  // The runs must come coarsest first and there must be at least one, because the last check
  // compares the back of the list with its front.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_LE(runs[k].iterations, 16) << family << " " << k;
    EXPECT_LT(runs[k].error, 1e-6) << family << " " << k;
    // More than one level proves that coarsening took place; a single direct solve would meet the
    // iteration bound trivially.
    EXPECT_GT(runs[k].levels, 1) << family << " " << k << runs[k].report;
    EXPECT_GT(runs[k].complexity, 1.0) << family << " " << k;
    EXPECT_LT(runs[k].complexity, 4.0) << family << " " << k;
    std::cout << family << " " << k << ": iterations " << runs[k].iterations << ", levels "
              << runs[k].levels << ", operator complexity " << runs[k].complexity << std::endl;
  }
  // Allows 60 percent growth over the family: 10 iterations on the coarsest problem permit 16 on
  // the finest.
  EXPECT_LE(runs.back().iterations, 1.6 * runs.front().iterations) << family;
}

// The larger grids (512^2, 64^3, 100^3) are run by the benchmark.
TEST(MultigridReference, PCGOn2DGridLaplacians) {
  // 16384 and 65536 unknowns, a factor of four between the two runs.
  ExpectScalable({MGPCG(GridLaplacian(128, 2)), MGPCG(GridLaplacian(256, 2))}, "2-D");
}

TEST(MultigridReference, PCGOn3DGridLaplacians) {
  // 4096 and 32768 unknowns, a factor of eight between the two runs.
  ExpectScalable({MGPCG(GridLaplacian(16, 3)), MGPCG(GridLaplacian(32, 3))}, "3-D");
}

TEST(MultigridReference, BelowTwoHundredUnknownsIsOneDirectSolve) {
  // Below 200 unknowns: one level, one direct solve.
  const SolveRun small = MGPCG(GridLaplacian(12, 2));
  EXPECT_EQ(small.levels, 1);
  EXPECT_LE(small.iterations, 1);
}

//! The edges written by the script: two node numbers each.
Edges ReadEdges(const TempDir& dir, const std::string& name) {
  // The file is one flat list with two numbers an edge: edge 3 sits at positions 6 and 7.
  const std::vector<double> ends = ReadDoubles(dir.File(name));
  Edges edges(UInt(ends.size() / 2));
  for (UInt e = 0; e < edges.GetSize(); ++e)
    edges[e] = StdVector<UInt>{UInt(ends[2 * e]), UInt(ends[2 * e + 1])};
  return edges;
}

//! The node numbers of the script's auxiliary rows: 1 ... n.
StdVector<UInt> NodeNumbers(UInt n) {
  StdVector<UInt> nodes(n);
  for (UInt i = 0; i < n; ++i)
    nodes[i] = i + 1;
  return nodes;
}

//! The same solve as SolveOnes, preconditioned by point Jacobi.
SolveRun JacobiRun(CRS_Matrix<Double>& A, bool gmres, int maxCGIterations = 2000) {
  JacPrecond<CRS_Matrix<Double>, Double> jacobi(A, Element("jacobi"), InfoRoot());
  static_cast<BasePrecond&>(jacobi).Setup(A);
  return SolveOnes(A, jacobi, "", gmres, maxCGIterations);
}

//! The matrices of one part of the finite-element script, made per test.
class MultigridFem : public testing::Test {
protected:
  // A fatal assertion in a helper returns from the helper alone, so the tests wrap this call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void Make(const std::string& part) {
    fem_ = std::make_unique<ScriptOutput>("amg_fem.py", part);
    ASSERT_TRUE(fem_->Ok()) << fem_->Log();
  }
  // Held as a member because the tests go on reading matrices from its folder after Make has
  // returned.
  std::unique_ptr<ScriptOutput> fem_;
};

TEST_F(MultigridFem, PoissonPCGOnThreeMeshSizes) {
  ASSERT_NO_FATAL_FAILURE(Make("poisson"));
  std::vector<SolveRun> runs;
  for (int level = 0; level < 3; ++level) {
    const std::string name = "poisson_" + std::to_string(level);
    auto A = ReadCsr(fem_->Dir(), name, LEX_DIAG_FIRST);
    auto B = ReadCsr(fem_->Dir(), name, LEX_DIAG_FIRST);
    std::string report;
    auto mg = SetUpMG(*A, *B, 0, report);
    runs.push_back(SolveOnes(*A, *mg, report));
  }
  // The coarsest mesh coarsens below 200 nodes at once: one level, solved
  // directly; the two finer ones form the family.
  EXPECT_EQ(runs[0].levels, 1);
  EXPECT_LE(runs[0].iterations, 1);
  // Tighter than the family's 1e-6, since a direct solve leaves little more than rounding.
  EXPECT_LT(runs[0].error, 1e-10);
  ExpectScalable({runs[1], runs[2]}, "P1 Poisson");
}

TEST_F(MultigridFem, ElasticityWithNodalAuxiliaryBeatsJacobi) {
  ASSERT_NO_FATAL_FAILURE(Make("elastic"));
  for (int level = 0; level < 3; ++level) {
    const std::string suffix = "_" + std::to_string(level);
    auto A = ReadCsr(fem_->Dir(), "elastic" + suffix, LEX);
    auto B = ReadCsr(fem_->Dir(), "poisson" + suffix, LEX_DIAG_FIRST);
    // Three displacement unknowns for each node of the scalar auxiliary matrix.
    ASSERT_EQ(A->GetNumRows(), 3 * B->GetNumRows());
    std::string report;
    auto mg = SetUpMG(*A, *B, 1, report);
    const SolveRun withMG = SolveOnes(*A, *mg, report);
    // Jacobi-CG does not converge within three times the MG iterations.
    const int bound = 3 * withMG.iterations + 3;
    // The bound caps CG itself. If MG needs 12 iterations, Jacobi may use 39; reaching exactly
    // that count, with an error still above 1e-6, shows that it ran out of iterations.
    const SolveRun withJacobi = JacobiRun(*A, false, bound);
    EXPECT_LT(withMG.error, 1e-6) << level;
    EXPECT_EQ(withJacobi.iterations, bound) << level;
    EXPECT_GT(withJacobi.error, 1e-6) << level;
    std::cout << "elasticity " << level << ": MG " << withMG.iterations << " iterations, Jacobi "
              << "not converged after " << bound << std::endl;
  }
}

TEST_F(MultigridFem, EdgeVariantNeedsFarFewerIterationsThanJacobi) {
  ASSERT_NO_FATAL_FAILURE(Make("curl"));
  for (int level = 0; level < 2; ++level) {
    const std::string suffix = "_" + std::to_string(level);
    auto A = ReadCsr(fem_->Dir(), "curl" + suffix, LEX_DIAG_FIRST);
    auto B = ReadCsr(fem_->Dir(), "curlaux" + suffix, LEX_DIAG_FIRST);
    const Edges edges = ReadEdges(fem_->Dir(), "curledges" + suffix);
    const StdVector<UInt> nodes = NodeNumbers(B->GetNumRows());
    std::string report;
    auto mg = SetUpMG(*A, *B, 2, report, edges, nodes);
    EXPECT_GT(LevelsOf(report), 1) << report;
    // A was read diagonal first, so this shows that the edge set-up itself leaves the system
    // matrix in LEX.
    EXPECT_EQ(A->GetSubFormat(), LEX);
    const SolveRun withMG = SolveOnes(*A, *mg, report, true);
    const SolveRun withJacobi = JacobiRun(*A, true);
    EXPECT_LT(withMG.error, 1e-6) << level;
    // MG must need less than a third of Jacobi's iterations: 10 against 30 would fail, 10 against
    // 31 passes.
    EXPECT_LT(3 * withMG.iterations, withJacobi.iterations) << level;
    std::cout << "curl-curl " << level << ": MG " << withMG.iterations << ", Jacobi "
              << withJacobi.iterations << " GMRES iterations" << std::endl;
  }
}

TEST_F(MultigridFem, ComplexEdgeVariantCoarsensRealAndImaginaryParts) {
  ASSERT_NO_FATAL_FAILURE(Make("curl"));
  // A + 0.1 i I: the coarse operators combine the products of both parts.
  auto real = ReadCsr(fem_->Dir(), "curl_0", LEX_DIAG_FIRST);
  auto B = ReadCsr(fem_->Dir(), "curlaux_0", LEX_DIAG_FIRST);
  const UInt n = real->GetNumRows(), nnz = real->GetNnz();
  // The real entries become complex numbers with imaginary part 0; the loop below then shifts just
  // the diagonal.
  std::vector<Complex> values(real->GetDataPointer(), real->GetDataPointer() + nnz);
  for (UInt i = 0; i < n; ++i)
    values[real->GetRowPointer()[i]] += Complex(0.0, 0.1); // the diagonal leads every row
  StdVector<UInt> rp(n + 1), ci(nnz);
  StdVector<Complex> val(nnz);
  std::copy(real->GetRowPointer(), real->GetRowPointer() + n + 1, rp.begin());
  std::copy(real->GetColPointer(), real->GetColPointer() + nnz, ci.begin());
  std::copy(values.begin(), values.end(), val.begin());
  CRS_Matrix<Complex> A(n, n, nnz);
  A.SetFromCSR(rp, ci, val);
  A.SetSubFormat(LEX_DIAG_FIRST);
  const Edges edges = ReadEdges(fem_->Dir(), "curledges_0");
  const StdVector<UInt> nodes = NodeNumbers(B->GetNumRows());
  MGPrecond<Complex> mg(A, Element("MG"), InfoRoot());
  std::ostringstream captured;
  std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
  static_cast<BasePrecond&>(mg).SetupAux(A, *B, 2, edges, nodes);
  std::cout.rdbuf(old);
  EXPECT_GT(LevelsOf(captured.str()), 1) << captured.str();
  // The coarse matrix is R A^T R^T of both parts: its imaginary part is
  // 0.1 R R^T.
  const auto* level1 = mg.GetAMG()->GetFinest()->GetNext();
  const auto& R = *mg.GetAMG()->GetFinest()->GetTransfer()->GetR();
  const auto& coarse = *level1->GetSystemMatrix();
  for (UInt c = 0; c < coarse.GetNumRows(); ++c) {
    // The entries of R are -1, 0 or +1, so diagonal entry c of R R^T is the number of nonzeros in
    // row c. Five fine edges in a coarse edge give 0.5. Stored zeros are left out of the count.
    UInt fine = 0;
    for (UInt k = R.GetRowPointer()[c]; k < R.GetRowPointer()[c + 1]; ++k)
      fine += R.GetDataPointer()[k] != 0.0;
    EXPECT_NEAR(coarse.GetDiagValue(c).imag(), 0.1 * fine, 1e-12) << c;
  }
  Vector<Complex> ones(n, Complex(1.0, 0.0)), b(n), x(n);
  A.Mult(ones, b);
  auto info = InfoRoot();
  GMRESSolver<Complex> gmres(Element("gmres", {{"maxIter", "40"}, {"tol", "1e-8"}}), info);
  gmres.SetPrecond(&mg);
  gmres.Solve(A, b, x);
  double error = 0.0;
  for (UInt i = 0; i < n; ++i)
    error = std::max(error, std::abs(x[i] - 1.0));
  EXPECT_LT(error, 1e-6);
  const auto list = info->Get("gmres/process")->GetList("solver");
  // The cap holds the preconditioner to its purpose; a small error alone could also come from a
  // weak one with many iterations.
  EXPECT_LE(list[list.GetSize() - 1]->Get("numGlobalIter")->As<int>(), 30);
}

} // namespace
} // namespace Tessaron::Test

// End to end without forms: P1 Laplace on a gmsh square with Dirichlet
// values x^2 - y^2, assembled element by element into the algebraic system
// and solved, against scipy's solve of the numpy-assembled system; penalty
// handling, pooled patterns of a second matrix type, static condensation of
// one interior equation per element, the free equations split into two
// blocks under the block preconditioner, the solver's verdict and the export.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "MatVec/Diag_Matrix.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "NumpyReference.hh"
#include "SparseFixtures.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/precond/BasePrecond.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

constexpr const char* MESH_SCRIPT = R"PY(
import sys
import numpy as np
import gmsh
import scipy.sparse as sp
import scipy.sparse.linalg as spla
d = sys.argv[1]
gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.add("square")
gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
gmsh.model.occ.synchronize()
gmsh.option.setNumber("Mesh.MeshSizeMax", 0.15)
gmsh.model.mesh.generate(2)
tags, coords, _ = gmsh.model.mesh.getNodes()
_, nodes = gmsh.model.mesh.getElementsByType(2)
order = np.argsort(tags)
conn = order[np.searchsorted(tags[order], nodes)].reshape(-1, 3)
xy = coords.reshape(-1, 3)[order, :2]
gmsh.finalize()
n, ne = len(xy), len(conn)
bnd = np.isclose(xy[:, 0], 0) | np.isclose(xy[:, 0], 1) | np.isclose(xy[:, 1], 0) | np.isclose(xy[:, 1], 1)
g = xy[:, 0] ** 2 - xy[:, 1] ** 2

def stiffness(p):
    a = np.linalg.inv(np.column_stack([np.ones(3), p]))[1:, :]
    area = 0.5 * abs(np.linalg.det(np.column_stack([np.ones(3), p])))
    return area * a.T @ a, area

def assemble(blocks, size):
    rows, cols, vals = [], [], []
    for dofs, k in blocks:
        rows += np.repeat(dofs, len(dofs)).tolist()
        cols += np.tile(dofs, len(dofs)).tolist()
        vals += k.ravel().tolist()
    return sp.coo_matrix((vals, (rows, cols)), shape=(size, size)).tocsr()

def solve(k, fixed, values):
    free = ~fixed
    u = np.zeros(k.shape[0])
    u[fixed] = values
    u[free] = spla.spsolve(k[free][:, free].tocsc(), -k[free][:, fixed] @ values)
    return u

plain = assemble([(c, stiffness(xy[c])[0]) for c in conn], n)
u = solve(plain, bnd, g[bnd])
blocks = []
for e, c in enumerate(conn):
    k, area = stiffness(xy[c])
    full = np.zeros((4, 4))
    full[:3, :3] = k + area / 3 * np.eye(3)
    full[:3, 3] = full[3, :3] = -area / 6
    full[3, 3] = area
    blocks.append((np.append(c, n + e), full))
uc = solve(assemble(blocks, n + ne), np.append(bnd, np.zeros(ne, bool)), g[bnd])
np.array([n, ne], dtype=np.float64).tofile(f"{d}/size")
xy.ravel().tofile(f"{d}/xy")
conn.astype(np.float64).ravel().tofile(f"{d}/conn")
bnd.astype(np.float64).tofile(f"{d}/bnd")
u.tofile(f"{d}/u")
uc.tofile(f"{d}/uc")
)PY";

constexpr const char* EXPORT_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.io
import scipy.sparse.linalg as spla
d = sys.argv[1]
a = scipy.sparse.csc_matrix(scipy.io.mmread(f"{d}/lin_sys_0_0.mtx"))
def vector(name):
    v = scipy.io.mmread(f"{d}/{name}")
    return np.asarray(v.toarray() if hasattr(v, "toarray") else v).ravel()
b, x = vector("lin_rhs.mtx"), vector("lin_sol.mtx")
if a.shape[0] != b.size or b.size != x.size:
    sys.exit(f"sizes {a.shape} {b.size} {x.size}")
err = np.abs(spla.spsolve(a, b) - x).max()
print(f"max difference {err}")
sys.exit(0 if err < 1e-10 else 1)
)PY";

//! The steps from the registered graphs to a system ready for its
//! element matrices: matrices, solver, preconditioner, right-hand side and
//! solution.
void FinishSetUp(AlgebraicSys& sys) {
  sys.FinaliseGraphs();
  sys.CreateLinSys();
  sys.InitMatrix(NO_FE_MATRIX);
  sys.CreateSolver();
  sys.CreatePrecond();
  sys.InitRHS();
  sys.InitSol();
}

struct SquareMesh {
  UInt n = 0, ne = 0;
  std::vector<double> xy, u, uc;
  std::vector<std::array<UInt, 3>> tri;
  std::vector<bool> bnd;
};

//! The textbook P1 stiffness (b_i b_j + c_i c_j) / (4 A) of one triangle,
//! with optional reaction term A/3 I and interior equation (row 3).
Matrix<Double> ElementMatrix(const SquareMesh& m, UInt e, bool interior, double& area) {
  const auto& t = m.tri[e];
  double x[3], y[3], b[3], c[3];
  for (UInt i = 0; i < 3; ++i) {
    x[i] = m.xy[2 * t[i]];
    y[i] = m.xy[2 * t[i] + 1];
  }
  for (UInt i = 0; i < 3; ++i) {
    const UInt j = (i + 1) % 3, k = (i + 2) % 3;
    b[i] = y[j] - y[k];
    c[i] = x[k] - x[j];
  }
  area = 0.5 * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
  Matrix<Double> k(interior ? 4 : 3, interior ? 4 : 3);
  k.Init();
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      k(i, j) = (b[i] * b[j] + c[i] * c[j]) / (4.0 * area) + (interior && i == j ? area / 3.0 : 0.0);
  if (interior) {
    for (UInt i = 0; i < 3; ++i)
      k(i, 3) = k(3, i) = -area / 6.0;
    k(3, 3) = area;
  }
  return k;
}

Matrix<Double> MassMatrix(double area) {
  Matrix<Double> m(3, 3);
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      m(i, j) = area / 12.0 * (i == j ? 2.0 : 1.0);
  return m;
}

class AlgebraicSysSolve : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    std::string log;
    const int status = RunReference(*dir_, MESH_SCRIPT, &log);
    ASSERT_EQ(status, 0) << log;
    const auto size = ReadDoubles(dir_->File("size"));
    mesh_.n = UInt(size[0]);
    mesh_.ne = UInt(size[1]);
    mesh_.xy = ReadDoubles(dir_->File("xy"));
    const auto conn = ReadDoubles(dir_->File("conn"));
    for (UInt e = 0; e < mesh_.ne; ++e)
      mesh_.tri.push_back({UInt(conn[3 * e]), UInt(conn[3 * e + 1]), UInt(conn[3 * e + 2])});
    for (double f : ReadDoubles(dir_->File("bnd")))
      mesh_.bnd.push_back(f != 0.0);
    mesh_.u = ReadDoubles(dir_->File("u"));
    mesh_.uc = ReadDoubles(dir_->File("uc"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  //! One system over the mesh: the free nodes first, then (condensed) one
  //! interior equation per element, then the Dirichlet nodes.
  struct Run {
    NodePtr param, info;
    std::unique_ptr<AlgebraicSys> sys;
    std::vector<int> nodeEqn;
    UInt firstInterior = 0;
    SBM_Vector solution{DOUBLE};
  };

  //! split: the free equations in two blocks (the Dirichlet ones in the
  //! second), preconditioned block by block with Jacobi.
  static void Solve(Run& run, const SysSettings& s, bool withMass, bool condensed, bool split = false) {
    const SquareMesh& m = mesh_;
    run.sys = NewSys(s, run.param, run.info);
    if (split) {
      NodePtr list = run.param->Get("precondList");
      list->Get("Jacobi", ParamNode::APPEND)->Get("id")->SetValue(std::string("j"));
      NodePtr sbm = list->Get("SBMDiag", ParamNode::APPEND);
      sbm->Get("id")->SetValue(std::string("default"));
      for (const char* block : {"1", "2"}) {
        NodePtr p = sbm->Get("precond", ParamNode::APPEND);
        p->Get("block")->SetValue(std::string(block));
        p->Get("id")->SetValue(std::string("j"));
      }
    }
    AlgebraicSys& sys = *run.sys;
    UInt numFree = 0;
    for (bool b : m.bnd)
      numFree += !b;
    const UInt interior = condensed ? m.ne : 0;
    run.firstInterior = numFree + 1;
    run.nodeEqn.assign(m.n, 0);
    UInt nextFree = 1, nextFixed = numFree + interior + 1;
    for (UInt i = 0; i < m.n; ++i)
      run.nodeEqn[i] = int(m.bnd[i] ? nextFixed++ : nextFree++);
    sys.Init(1, false);
    sys.RegisterFct("u");
    sys.SetFctNumEqns(0, m.n + interior, numFree + interior);
    std::set<int> nodes(run.nodeEqn.begin(), run.nodeEqn.end()), inner;
    for (UInt e = 0; e < interior; ++e)
      inner.insert(int(run.firstInterior + e));
    if (split) {
      std::set<int> first, second;
      for (int e : nodes)
        (e <= int(numFree / 2) ? first : second).insert(e);
      sys.DefineSBMBlock({{0, first}}, false);
      sys.DefineSBMBlock({{0, second}}, false);
    } else {
      sys.DefineSBMBlock({{0, nodes}}, false);
    }
    if (condensed)
      sys.DefineSBMBlock({{0, inner}}, true);
    sys.FinishRegistration();
    sys.RegisterFctCoupling(SYSTEM, true, false, 0, 0);
    if (withMass)
      sys.RegisterFctCoupling(MASS, true, false, 0, 0);
    std::vector<StdVector<int>> eqns(m.ne);
    for (UInt e = 0; e < m.ne; ++e) {
      for (UInt k : m.tri[e])
        eqns[e].Push_back(run.nodeEqn[k]);
      if (condensed)
        eqns[e].Push_back(int(run.firstInterior + e));
      sys.AddElementToGraph(0, eqns[e], 0, eqns[e], SYSTEM, true);
    }
    FinishSetUp(sys);
    for (UInt e = 0; e < m.ne; ++e) {
      double area = 0.0;
      sys.SetElementMatrix(SYSTEM, ElementMatrix(m, e, condensed, area), 0, eqns[e], 0, eqns[e],
                           false, false, true);
      if (withMass)
        sys.SetElementMatrix(MASS, MassMatrix(area), 0, eqns[e], 0, eqns[e], false, false, true);
    }
    for (UInt i = 0; i < m.n; ++i)
      if (m.bnd[i]) {
        const double x = m.xy[2 * i], y = m.xy[2 * i + 1];
        sys.SetDirichlet(0, run.nodeEqn[i], x * x - y * y);
      }
    if (s.penalty) {
      sys.GetIDBCHandler()->AdaptSystemMatrix(*sys.GetMatrix(SYSTEM));
    } else {
      BaseIDBC_Handler::ColIndices cols;
      sys.GetIDBCHandler()->BuildSystemMatrix(std::map<FEMatrixType, Double>(), cols);
    }
    sys.SetupPrecond();
    sys.SetupSolver();
    sys.Solve(true, false);
    sys.GetSolutionVal(run.solution, true, false);
  }

  //! The largest difference of the nodal (and interior) values from the
  //! reference.
  static double Difference(Run& run, const std::vector<double>& reference, bool condensed) {
    double worst = 0.0;
    for (UInt i = 0; i < mesh_.n; ++i) {
      Double v;
      run.solution.GetSubVector(0).GetEntry(UInt(run.nodeEqn[i] - 1), v);
      worst = std::max(worst, std::fabs(v - reference[i]));
    }
    if (condensed)
      for (UInt e = 0; e < mesh_.ne; ++e) {
        Double v;
        run.solution.GetSubVector(0).GetEntry(run.firstInterior - 1 + e, v);
        worst = std::max(worst, std::fabs(v - reference[mesh_.n + e]));
      }
    return worst;
  }

  static TempDir* dir_;
  static SquareMesh mesh_;
};

TempDir* AlgebraicSysSolve::dir_ = nullptr;
SquareMesh AlgebraicSysSolve::mesh_;

TEST_F(AlgebraicSysSolve, EliminationMatchesScipyInBothStorages) {
  ASSERT_GT(mesh_.n, 20u);
  for (const char* storage : {"sparseSym", "sparseNonSym"}) {
    SysSettings s;
    s.storage = storage;
    Run run;
    Solve(run, s, false, false);
    EXPECT_LT(Difference(run, mesh_.u, false), 1e-10) << storage;
    EXPECT_EQ(run.sys->GetMatrix(SYSTEM)->GetPointer(0, 0)->GetStorageType(),
              MatrixStorageTypeEnum.Parse(storage));
    // The Dirichlet values come back exactly.
    for (UInt i = 0; i < mesh_.n; ++i)
      if (mesh_.bnd[i]) {
        Double v;
        run.solution.GetSubVector(0).GetEntry(UInt(run.nodeEqn[i] - 1), v);
        const double x = mesh_.xy[2 * i], y = mesh_.xy[2 * i + 1];
        EXPECT_EQ(v, x * x - y * y) << i;
      }
    EXPECT_TRUE(run.info->Get("process/solver/solutionIsOkay")->As<bool>());
    // Without the Dirichlet values their equations read 0.
    SBM_Vector freeOnly(DOUBLE);
    run.sys->GetSolutionVal(freeOnly, false, false);
    for (UInt i = 0; i < mesh_.n; ++i) {
      Double v, w;
      freeOnly.GetSubVector(0).GetEntry(UInt(run.nodeEqn[i] - 1), v);
      run.solution.GetSubVector(0).GetEntry(UInt(run.nodeEqn[i] - 1), w);
      EXPECT_EQ(v, mesh_.bnd[i] ? 0.0 : w) << i;
    }
  }
}

TEST_F(AlgebraicSysSolve, TwoBlocksSolveWithTheBlockPreconditioner) {
  SysSettings s;
  s.storage = "sparseNonSym";
  s.precond = "";
  Run run;
  Solve(run, s, false, false, true);
  EXPECT_FALSE(run.sys->IsSolveOnFirstBlock());
  ASSERT_EQ(run.sys->GetMatrix(SYSTEM)->GetNumRows(), 2u);
  EXPECT_EQ(run.sys->GetPrecond()->GetPrecondType(), PRECOND_SBM_DIAG);
  // The solution comes back per function, whatever the blocks.
  EXPECT_LT(Difference(run, mesh_.u, false), 1e-10);
  EXPECT_TRUE(run.info->Get("process/solver/solutionIsOkay")->As<bool>());
}

TEST_F(AlgebraicSysSolve, PenaltyAgreesAndAMassMatrixSharesThePatterns) {
  // Penalty rows are scaled by the Jacobi preconditioner; a direct LDL^T
  // solver is the usual choice here.
  SysSettings s;
  s.penalty = true;
  s.precond = "Jacobi";
  Run run;
  Solve(run, s, true, false);
  EXPECT_LT(Difference(run, mesh_.u, false), 1e-8);
  const auto& ids = run.sys->GetPoolPatternIds();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_NE(ids.begin()->second, 0u);
  EXPECT_EQ(run.sys->GetMatrix(MASS)->GetPointer(0, 0)->GetNnz(),
            run.sys->GetMatrix(SYSTEM)->GetPointer(0, 0)->GetNnz());
  const auto warnings = WarningsOf([&] { run.sys.reset(); });
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(AlgebraicSysSolve, StaticCondensationMatchesTheUncondensedSolve) {
  SysSettings s;
  s.condensation = true;
  Run run;
  Solve(run, s, false, true);
  EXPECT_TRUE(run.sys->IsSolveOnFirstBlock());
  EXPECT_LT(Difference(run, mesh_.uc, true), 1e-10);
}

TEST_F(AlgebraicSysSolve, ASolverThatStopsEarlyIsReported) {
  SysSettings s;
  s.maxIter = 1;
  Run run;
  const auto warnings = WarningsOf([&] { Solve(run, s, false, false); });
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "Solver reports a problem! Consult .las file for further diagnostics!");
  EXPECT_FALSE(run.info->Get("process/solver/solutionIsOkay")->As<bool>());
}

TEST_F(AlgebraicSysSolve, ExportedSystemSolvesToTheExportedSolution) {
  TempDir out;
  SysSettings s;
  s.exportBase = out.File("lin");
  Run run;
  Solve(run, s, false, false);
  for (const char* file : {"lin_sys_0_0.mtx", "lin_rhs.mtx", "lin_sol.mtx"})
    EXPECT_TRUE(std::filesystem::exists(out.File(file))) << file;
  EXPECT_FALSE(std::filesystem::exists(out.File("lin_precond_0_0.mtx")));
  std::string log;
  EXPECT_EQ(RunReference(out, EXPORT_SCRIPT, &log), 0) << log;
}

} // namespace
} // namespace Tessaron::Test

namespace Tessaron::Test {
namespace {

//! Node k of a line of free + 2 nodes: its ends get the Dirichlet
//! equations free + 1 and free + 2.
int LineEqn(UInt k, UInt free) {
  return k == 0 ? int(free + 1) : k == free + 1 ? int(free + 2) : int(k);
}

//! Linear elements on a line of free + 2 nodes with u = 0 and u = 1 at its
//! ends, entered into sys up to the Dirichlet system: the free part of the
//! system matrix is tridiag(-1, 2, -1), and node k has the exact value
//! k / (free + 1).
void AssembleLine(AlgebraicSys& sys, UInt free) {
  const UInt nodes = free + 2;
  sys.Init(1, false);
  sys.RegisterFct("u");
  sys.SetFctNumEqns(0, nodes, free);
  std::set<int> all;
  for (UInt e = 1; e <= nodes; ++e)
    all.insert(int(e));
  sys.DefineSBMBlock({{0, all}}, false);
  sys.FinishRegistration();
  sys.RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  std::vector<StdVector<int>> eqns(nodes - 1);
  for (UInt e = 0; e + 1 < nodes; ++e) {
    eqns[e].Push_back(LineEqn(e, free));
    eqns[e].Push_back(LineEqn(e + 1, free));
    sys.AddElementToGraph(0, eqns[e], 0, eqns[e], SYSTEM, true);
  }
  FinishSetUp(sys);
  Matrix<Double> k(2, 2);
  k(0, 0) = k(1, 1) = 1.0;
  k(0, 1) = k(1, 0) = -1.0;
  for (UInt e = 0; e + 1 < nodes; ++e)
    sys.SetElementMatrix(SYSTEM, k, 0, eqns[e], 0, eqns[e], false, false, true);
  sys.SetDirichlet(0, LineEqn(0, free), 0.0);
  sys.SetDirichlet(0, LineEqn(nodes - 1, free), 1.0);
  BaseIDBC_Handler::ColIndices cols;
  sys.GetIDBCHandler()->BuildSystemMatrix(std::map<FEMatrixType, Double>(), cols);
}

// The condition-number estimate of the system matrix through the arpack
// eigensolver: linear elements on 101 nodes with both ends fixed leave
// tridiag(-1, 2, -1) of size 99, whose condition number is
// (1 - cos(99 pi/100)) / (1 - cos(pi/100)).
TEST(AlgebraicSysConditionNumber, LaplacianThroughArpack) {
  const UInt free = 99;
  SysSettings s;
  s.solver = "pardiso";
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  param->Get("solutionStrategy/standard/setup/calcConditionNumber")->SetValue(true);
  NodePtr arpack = param->Get("eigenSolverList")->Get("arpack", ParamNode::APPEND);
  arpack->Get("id")->SetValue(std::string("default"));
  arpack->Get("maxIt")->SetValue(20000);
  AssembleLine(*sys, free);
  sys->SetupPrecond();
  sys->SetupSolver();
  sys->Solve(true, false);
  const double pi = std::acos(-1.0);
  const double exact = (1.0 - std::cos(free * pi / (free + 1))) / (1.0 - std::cos(pi / (free + 1)));
  NodePtr cond = info->Get("process/conditionNumber");
  EXPECT_NEAR(cond->Get("value")->As<double>(), exact, 1e-6 * exact);
  EXPECT_EQ(cond->Get("extremalEigenValues")->GetList("eigenvalue").GetSize(), 10u);
  EXPECT_FALSE(param->Get("solutionStrategy/standard/setup/calcConditionNumber")->As<bool>());
}

// An eigensolver that estimates no condition number leaves no value behind
// (no made-up 0), only a warning that says why; the solve goes on.
TEST(AlgebraicSysConditionNumber, NoValueFromAnEigensolverThatCannotEstimateIt) {
  SysSettings s;
  s.solver = "pardiso";
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  param->Get("solutionStrategy/standard/setup/calcConditionNumber")->SetValue(true);
  param->Get("eigenSolverList")->Get("feast", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
  AssembleLine(*sys, 9);
  sys->SetupPrecond();
  sys->SetupSolver();
  const auto warnings = WarningsOf([&] { sys->Solve(true, false); });
  EXPECT_FALSE(info->Has("process/conditionNumber"));
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "Calculation of condition number for system matrix failed, no condition number written: "
                      "FeastEigenSolver::CalcConditionNumber: the FEAST eigensolver estimates no condition "
                      "number; use the ARPACK eigensolver"),
            warnings.end());
  EXPECT_FALSE(param->Get("solutionStrategy/standard/setup/calcConditionNumber")->As<bool>());
}

// The multigrid preconditioner through the algebraic system, on the line
// of AssembleLine with NODES nodes. minSystemSize 20 gives a hierarchy of
// several levels.
constexpr UInt FREE = 399, NODES = FREE + 2;

struct Chain {
  NodePtr param, info;
  std::unique_ptr<AlgebraicSys> sys;

  //! The system assembled up to SetupPrecond, with cg and MG.
  Chain() {
    SysSettings s;
    s.solver = "cg";
    s.precond = "MG";
    s.tol = 1e-12;
    sys = NewSys(s, param, info);
    param->Get("precondList")->Get("MG")->Get("minSystemSize")->SetValue(std::string("20"));
    AssembleLine(*sys, FREE);
  }

  //! Block (0, 0) of the system matrix.
  const CRS_Matrix<Double>& Block() const {
    return dynamic_cast<const CRS_Matrix<Double>&>(*sys->GetSysMat()->GetPointer(0, 0));
  }

  //! The largest difference of the solution from the exact one.
  double SolveError() {
    sys->SetupSolver();
    sys->Solve(true, false);
    SBM_Vector out(DOUBLE);
    sys->GetSolutionVal(out, true, false);
    double worst = 0.0;
    for (UInt k = 0; k < NODES; ++k) {
      Double v;
      out.GetSubVector(0).GetEntry(UInt(LineEqn(k, FREE) - 1), v);
      worst = std::max(worst, std::fabs(v - double(k) / (NODES - 1)));
    }
    return worst;
  }

  const AMGSolver<Double>& Amg() const {
    const auto* mg = dynamic_cast<const MGPrecond<Double>*>(sys->GetPrecond());
    if (mg == nullptr || mg->GetAMG() == nullptr)
      throw std::runtime_error("no multigrid hierarchy");
    return *mg->GetAMG();
  }
};

//! Block (0, 0) in a copy of its own with every row's entries reversed:
//! an UNSORTED CRS matrix whose rows (but row FREE - 1) do not lead with
//! their diagonal.
std::unique_ptr<CRS_Matrix<Double>> Reversed(const CRS_Matrix<Double>& a) {
  const UInt n = a.GetNumRows();
  const UInt* rp = a.GetRowPointer();
  std::vector<UInt> cols(a.GetColPointer(), a.GetColPointer() + rp[n]);
  std::vector<Double> vals(a.GetDataPointer(), a.GetDataPointer() + rp[n]);
  for (UInt i = 0; i < n; ++i) {
    std::reverse(cols.begin() + rp[i], cols.begin() + rp[i + 1]);
    std::reverse(vals.begin() + rp[i], vals.begin() + rp[i + 1]);
  }
  return std::make_unique<CRS_Matrix<Double>>(n, rp[n], rp, cols.data(), vals.data());
}

//! Every row of m leads with its diagonal, and m holds the entries of a.
void ExpectDiagonalFirstCopy(const CRS_Matrix<Double>& m, const CRS_Matrix<Double>& a) {
  ASSERT_EQ(m.GetSubFormat(), LEX_DIAG_FIRST);
  ASSERT_EQ(m.GetNumRows(), a.GetNumRows());
  ASSERT_EQ(m.GetRowPointer()[m.GetNumRows()], a.GetRowPointer()[a.GetNumRows()]);
  const UInt* rp = m.GetRowPointer();
  const UInt* ci = m.GetColPointer();
  for (UInt i = 0; i < m.GetNumRows(); ++i) {
    ASSERT_LT(rp[i], rp[i + 1]) << i;
    EXPECT_EQ(ci[rp[i]], i) << "row " << i;
    for (UInt k = rp[i] + 1; k + 1 < rp[i + 1]; ++k)
      EXPECT_LT(ci[k], ci[k + 1]) << "row " << i;
    for (UInt k = rp[i]; k < rp[i + 1]; ++k) {
      Double expected = 0.0;
      EXPECT_TRUE(a.TryGetMatrixEntry(i, ci[k], expected));
      EXPECT_EQ(m.GetDataPointer()[k], expected) << i << ", " << ci[k];
    }
  }
}

TEST(AlgebraicSysMultigrid, WithoutAuxDataTheRefusalNamesSetMGAuxData) {
  Chain c;
  EXPECT_EQ(c.sys->GetMGAuxMatrix(), nullptr);
  EXPECT_EQ(ErrorOf([&] { c.sys->SetupPrecond(); }),
            "AlgebraicSys::SetupPrecond: the multigrid preconditioner (MG) needs its auxiliary "
            "matrix; set it with AlgebraicSys::SetMGAuxData before SetupPrecond");
  // An auxiliary matrix of another size than block (0, 0).
  const auto small = CrsOf<Double>(3, Symmetric(3, {{0, 1}, {1, 2}}));
  for (UInt i = 0; i < 3; ++i)
    small->SetMatrixEntry(i, i, 1.0, false);
  c.sys->SetMGAuxData(*small, 0, {}, {});
  EXPECT_EQ(ErrorOf([&] { c.sys->SetupPrecond(); }),
            "AlgebraicSys::SetupPrecond: block (0, 0) has 399 rows, which do not fit the 3 rows of "
            "the multigrid auxiliary matrix of kind 0 (AlgebraicSys::SetMGAuxData)");
}

TEST(AlgebraicSysMultigrid, CgWithMGSolvesWithBlockZeroZeroAsAuxMatrix) {
  Chain c;
  c.sys->SetMGAuxData(c.Block(), 0, {}, {});
  ASSERT_NE(c.sys->GetMGAuxMatrix(), nullptr);
  EXPECT_NE(c.sys->GetMGAuxMatrix(), &c.Block());
  ExpectDiagonalFirstCopy(*c.sys->GetMGAuxMatrix(), c.Block());
  c.sys->SetupPrecond();
  const AMGSolver<Double>& amg = c.Amg();
  ASSERT_TRUE(amg.IsPrepared());
  // The hierarchy borrows the system's copy and has coarse levels.
  EXPECT_EQ(amg.GetFinest()->GetAuxMatrix(), c.sys->GetMGAuxMatrix());
  EXPECT_NE(amg.GetFinest()->GetNext(), nullptr);
  EXPECT_LT(c.SolveError(), 1e-9);
  EXPECT_TRUE(c.info->Get("process/solver/solutionIsOkay")->As<bool>());
}

TEST(AlgebraicSysMultigrid, AuxMatrixInOtherLayoutsIsConvertedToDiagonalFirst) {
  // UNSORTED with the diagonal last, LEX, and symmetric storage of the
  // upper triangle: each becomes a diagonal-first copy; the caller's
  // matrix keeps its layout.
  for (const char* layout : {"unsorted", "lex", "sparseSym"}) {
    SCOPED_TRACE(layout);
    Chain c;
    std::unique_ptr<BaseMatrix> given;
    const std::string name = layout;
    if (name == "unsorted") {
      auto m = Reversed(c.Block());
      ASSERT_EQ(m->GetSubFormat(), UNSORTED);
      ASSERT_NE(m->GetColPointer()[0], 0u);
      given = std::move(m);
    } else if (name == "lex") {
      auto m = Reversed(c.Block());
      m->ConvertToSubFormat(LEX);
      given = std::move(m);
    } else {
      // The upper triangle of block (0, 0), whatever its reordering.
      const CRS_Matrix<Double>& a = c.Block();
      const UInt* rp = a.GetRowPointer();
      const UInt* ci = a.GetColPointer();
      Entries upper;
      for (UInt i = 0; i < FREE; ++i)
        for (UInt k = rp[i]; k < rp[i + 1]; ++k)
          if (ci[k] > i)
            upper.push_back({i, ci[k]});
      auto m = ScrsOf<Double>(FREE, Symmetric(FREE, upper));
      for (UInt i = 0; i < FREE; ++i)
        for (UInt k = rp[i]; k < rp[i + 1]; ++k)
          if (ci[k] >= i)
            m->SetMatrixEntry(i, ci[k], a.GetDataPointer()[k], ci[k] > i);
      given = std::move(m);
    }
    std::vector<UInt> before;
    if (const auto* crs = dynamic_cast<const CRS_Matrix<Double>*>(given.get()))
      before.assign(crs->GetColPointer(), crs->GetColPointer() + crs->GetNnz());
    c.sys->SetMGAuxData(*given, 0, {}, {});
    ExpectDiagonalFirstCopy(*c.sys->GetMGAuxMatrix(), c.Block());
    if (const auto* crs = dynamic_cast<const CRS_Matrix<Double>*>(given.get())) {
      EXPECT_EQ(std::vector<UInt>(crs->GetColPointer(), crs->GetColPointer() + crs->GetNnz()), before);
    }
    // The copy is the system's: the caller's matrix may go.
    given.reset();
    c.sys->SetupPrecond();
    EXPECT_NE(c.Amg().GetFinest()->GetNext(), nullptr);
    EXPECT_LT(c.SolveError(), 1e-9);
  }
}

TEST(AlgebraicSysMultigrid, OtherMatricesAndKindsAreRefusedByName) {
  Chain c;
  Diag_Matrix<Double> diag(FREE);
  EXPECT_EQ(ErrorOf([&] { c.sys->SetMGAuxData(diag, 0, {}, {}); }),
            "AlgebraicSys::SetMGAuxData: the auxiliary matrix has storage type 'diag'; the "
            "multigrid takes 'sparseNonSym' (any sub-format) or 'sparseSym'");
  const auto complex = CrsOf<Complex>(2, Symmetric(2, {{0, 1}}));
  EXPECT_EQ(ErrorOf([&] { c.sys->SetMGAuxData(*complex, 0, {}, {}); }),
            "AlgebraicSys::SetMGAuxData: the auxiliary matrix has entry type 'complex'; the "
            "multigrid takes a real ('double') auxiliary matrix");
  const UInt wideRows[] = {0, 1, 2}, wideCols[] = {0, 2};
  const Double wideValues[] = {1.0, 1.0};
  const CRS_Matrix<Double> wide(2, 3, 2, wideRows, wideCols, wideValues);
  EXPECT_EQ(ErrorOf([&] { c.sys->SetMGAuxData(wide, 0, {}, {}); }),
            "AlgebraicSys::SetMGAuxData: the auxiliary matrix is 2 x 3, not square");
  const auto noDiagonal = CrsOf<Double>(3, {{0, 0}, {0, 1}, {1, 0}, {2, 2}});
  EXPECT_EQ(ErrorOf([&] { c.sys->SetMGAuxData(*noDiagonal, 0, {}, {}); }),
            "AlgebraicSys::SetMGAuxData: row 1 (counted from 0) of the auxiliary matrix stores no "
            "diagonal entry; the multigrid needs the diagonal first in every row (LEX_DIAG_FIRST)");
  EXPECT_EQ(ErrorOf([&] { c.sys->SetMGAuxData(c.Block(), 3, {}, {}); }),
            "AlgebraicSys::SetMGAuxData: kind 3 is none of 0 (scalar nodal), 1 (nodal with several "
            "unknowns per node) and 2 (edge elements)");
  // Nothing was kept.
  EXPECT_EQ(c.sys->GetMGAuxMatrix(), nullptr);
}

TEST(AlgebraicSysMultigrid, NewAuxDataTakesEffectAtTheNextSetup) {
  Chain c;
  c.sys->SetMGAuxData(c.Block(), 0, {}, {});
  c.sys->SetupPrecond();
  const CRS_Matrix<Double>* first = c.sys->GetMGAuxMatrix();
  // Replaced after the set-up: the hierarchy keeps the copy it borrows
  // until the next set-up, and the solve still uses it.
  c.sys->SetMGAuxData(*Reversed(c.Block()), 0, {}, {});
  EXPECT_NE(c.sys->GetMGAuxMatrix(), first);
  EXPECT_EQ(c.Amg().GetFinest()->GetAuxMatrix(), first);
  EXPECT_LT(c.SolveError(), 1e-9);
  c.sys->SetupPrecond();
  EXPECT_EQ(c.Amg().GetFinest()->GetAuxMatrix(), c.sys->GetMGAuxMatrix());
  EXPECT_LT(c.SolveError(), 1e-9);
}

} // namespace
} // namespace Tessaron::Test

// Finite-element matrices through the driver against independent
// references: stiffness and mass on gmsh meshes against gmsh's Lagrange
// basis assembled by scipy, the vector mass of two components, the same
// matrices from 1 and 4 threads, Dirichlet problems end to end (also
// through cg with the multigrid preconditioner, against directLDL), and the
// projection of a function onto the space.

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "AssemblyFixtures.hh"
#include "DataInOut/SimInOut/gmsh/GmshTestSupport.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"
#include "Forms/BBInt.hh"
#include "Forms/GradientOperator.hh"
#include "Forms/IdentityOperator.hh"
#include "NumpyReference.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/precond/MGPrecond.hh"

namespace Tessaron::Test {
namespace {

const std::string SCRIPT = std::string(VRT_ASSEMBLY_TEST_DIR) + "/assembly_reference.py";

int RunScript(const std::string& command, const TempDir& dir, std::string& log) {
  return RunCommand(Python() + " " + SCRIPT + " " + command + " " + dir.Path().string() + " 2>&1", &log);
}

//! The stiffness form of the Laplacian, grad u . grad v.
BiLinearForm* Stiffness(UInt dim, const std::shared_ptr<CoefFunction>& one) {
  if (dim == 2)
    return new BBInt<double, double>(new GradientOperator<FeH1, 2, 1, double>(), one, 1.0, false);
  return new BBInt<double, double>(new GradientOperator<FeH1, 3, 1, double>(), one, 1.0, false);
}

std::shared_ptr<CoefFunction> One(Problem& p) {
  return CoefFunction::GenerateScalar(p.scope.dom.GetMathParser(), REAL_PART, "1", "0");
}

//! Per equation of the space (from 1) its node and dof: the element's
//! equations follow its nodes, the dofs of a node one after another.
std::vector<std::pair<UInt, UInt>> EqnNodes(const Problem& p, UInt dofs) {
  std::vector<std::pair<UInt, UInt>> nodes(p.space->GetNumEqns() + 1, {0, 0});
  for (EntityIterator it = p.list->GetIterator(); !it.IsEnd(); ++it) {
    const Elem* e = it.GetElem();
    const StdVector<int> eqns = p.ElemEqns(e->elemNum);
    EXPECT_EQ(eqns.GetSize(), e->connect.GetSize() * dofs);
    for (UInt k = 0; k < eqns.GetSize(); ++k) {
      const std::pair<UInt, UInt> at{e->connect[k / dofs], k % dofs};
      auto& known = nodes.at(UInt(std::abs(eqns[k])));
      EXPECT_TRUE(known.first == 0 || known == at) << "equation " << eqns[k] << " on two nodes";
      known = at;
    }
  }
  return nodes;
}

//! Writes x, y, z and the dof of every equation's node, in equation order
//! of the given numbering (local[e] is the exported position of space
//! equation e; empty: the space's own).
void WriteEqnNodes(const Problem& p, UInt dofs, const std::string& path, const std::vector<UInt>& local = {}) {
  const auto nodes = EqnNodes(p, dofs);
  std::vector<double> out(4 * (nodes.size() - 1));
  Vector<double> c;
  for (UInt e = 1; e < nodes.size(); ++e) {
    const UInt at = local.empty() ? e - 1 : local[e];
    p.grid->GetNodeCoordinate3D(c, nodes[e].first, false);
    for (UInt d = 0; d < 3; ++d)
      out[4 * at + d] = c[d];
    out[4 * at + 3] = nodes[e].second;
  }
  WriteDoubles(path, out.data(), out.size());
}

//! Stiffness and mass of a mesh in a transient analysis (types 2 and 6).
void StiffnessAndMass(Problem& p, UInt dofs, const std::string& scheduling = "") {
  SysSettings s;
  p.Build(s, BasePDEEnums::TRANSIENT, false, scheduling);
  const UInt dim = p.grid->GetDim();
  if (dofs == 1)
    p.Add(p.Context(Stiffness(dim, One(p)), STIFFNESS));
  p.Add(p.Context(p.fn->CreateMassIntegrator(dim, dofs, false), MASS));
  p.Create();
  p.driver->AssembleMatrices(false);
}

class AssemblyReference : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    std::string log;
    ASSERT_EQ(RunScript("mesh", *dir_, log), 0) << log;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::unique_ptr<GridVRT> Mesh(const std::string& name) {
    return ReadGmsh(dir_->File(name + ".msh"), nullptr, true);
  }
  static TempDir* dir_;
};

TempDir* AssemblyReference::dir_ = nullptr;

TEST_F(AssemblyReference, StiffnessAndMassAgainstScipy) {
  for (const char* name : {"square_p1", "square_p2", "cube_p1", "cube_p2"}) {
    Problem p(Mesh(name), 1, 1);
    StiffnessAndMass(p, 1);
    WriteEqnNodes(p, 1, dir_->File(std::string(name) + ".eqns"));
    WriteTriplets(p, STIFFNESS, dir_->File(std::string(name) + ".stiffness"));
    WriteTriplets(p, MASS, dir_->File(std::string(name) + ".mass"));
  }
  Problem vec(Mesh("square_p1"), 2, 1);
  StiffnessAndMass(vec, 2);
  WriteEqnNodes(vec, 2, dir_->File("square_p1_dofs2.eqns"));
  WriteTriplets(vec, MASS, dir_->File("square_p1_dofs2.mass"));
  std::string log;
  EXPECT_EQ(RunScript("compare", *dir_, log), 0) << log;
}

//! Stiffness or mass entries of a mesh assembled with a scheduling on one
//! thread or on the program's thread count, by equation pair.
std::map<std::pair<UInt, UInt>, double> Entries(const std::string& mesh, bool oneThread,
                                                const std::string& scheduling, FEMatrixType type) {
  Problem p(ReadGmsh(mesh, nullptr, true), 1, numThreads);
  SysSettings s;
  p.Build(s, BasePDEEnums::TRANSIENT, false, scheduling);
  p.driver->SetSingleThreaded(oneThread, oneThread);
  const UInt dim = p.grid->GetDim();
  p.Add(p.Context(type == STIFFNESS ? Stiffness(dim, One(p)) : p.fn->CreateMassIntegrator(dim, 1, false), type));
  p.Create();
  p.driver->AssembleMatrices(false);
  std::map<std::pair<UInt, UInt>, double> out;
  p.ForEachEntry<double>(type, [&](UInt i, UInt j, double v) { out[{i, j}] = v; });
  return out;
}

TEST_F(AssemblyReference, SameMatricesFromOneAndFourThreads) {
  // Grids, spaces and the process-wide reference elements keep per-thread
  // buffers: the thread count is raised before any of them is made.
  ScopedNumThreads threads(4);
  if (LagrangeElemShapeMap::GetRefElemStore().GetNumSlots() < 4)
    GTEST_SKIP() << "the reference elements of this process were made for one thread; ctest runs the test alone";
  for (FEMatrixType type : {STIFFNESS, MASS}) {
    const auto one = Entries(dir_->File("cube_p2.msh"), true, "", type);
    double largest = 0.0;
    for (const auto& entry : one)
      largest = std::max(largest, std::abs(entry.second));
    for (const char* scheduling : {"deterministic", "dynamic"}) {
      SCOPED_TRACE(std::string(scheduling) + " " + FEMatrixTypeEnum.ToString(type));
      const auto four = Entries(dir_->File("cube_p2.msh"), false, scheduling, type);
      ASSERT_EQ(four.size(), one.size());
      double diff = 0.0;
      for (const auto& [at, v] : four)
        diff = std::max(diff, std::abs(v - one.at(at)));
      EXPECT_LE(diff, 1e-14 * largest);
    }
  }
}

//! The solution per equation of the space (from 0) and its node's position;
//! the solver's verdict and, with MG, the number of multigrid levels.
struct NodalSolution {
  std::vector<double> u, x, y;
  bool okay = false;
  UInt levels = 0;
};

//! The solver and preconditioner of SolveDirichlet: directLDL alone, or
//! cg preconditioned by MG, whose auxiliary matrix is block (0, 0) of the
//! assembled system.
struct SolverChoice {
  std::string solver = "directLDL";
  std::string precond;
  double tol = 1e-14;
};

//! −Δu = 0 on the mesh with u = g on the boundary of the unit square,
//! renumbered by the driver's equation map so that the free equations come
//! first, solved with elimination or penalty handling.
NodalSolution SolveDirichlet(std::unique_ptr<GridVRT> grid, const std::function<double(double, double)>& g,
                             bool penalty, const SolverChoice& choice = SolverChoice()) {
  Problem p(std::move(grid), 1, 1);
  const auto nodes = EqnNodes(p, 1);
  const UInt n = p.space->GetNumEqns();
  std::vector<UInt> local(n + 1);
  std::vector<bool> fixed(n + 1);
  std::vector<double> x(n + 1), y(n + 1);
  UInt numFixed = 0;
  Vector<double> c;
  for (UInt e = 1; e <= n; ++e) {
    p.grid->GetNodeCoordinate3D(c, nodes[e].first, false);
    x[e] = c[0];
    y[e] = c[1];
    const auto on = [](double v) { return std::abs(v) < 1e-12 || std::abs(v - 1.0) < 1e-12; };
    fixed[e] = on(x[e]) || on(y[e]);
    numFixed += fixed[e];
  }
  std::map<int, int> eqnMap;
  UInt nextFree = 1, nextFixed = n - numFixed + 1;
  for (UInt e = 1; e <= n; ++e) {
    local[e] = fixed[e] ? nextFixed++ : nextFree++;
    eqnMap[int(e)] = int(local[e]);
  }
  SysSettings s;
  s.solver = choice.solver;
  s.precond = choice.precond;
  s.tol = choice.tol;
  s.penalty = penalty;
  p.Build(s, BasePDEEnums::STATIC, false, "", 0, numFixed);
  p.driver->SetFctIdRemapping(eqnMap, {{0, 0}});
  p.Add(p.Context(Stiffness(2, One(p)), STIFFNESS));
  p.Create();
  p.sys->CreateSolver();
  p.sys->CreatePrecond();
  p.sys->InitSol();
  p.driver->AssembleMatrices(false);
  for (UInt e = 1; e <= n; ++e)
    if (fixed[e])
      p.sys->SetDirichlet(0, int(local[e]), g(x[e], y[e]));
  if (penalty) {
    p.sys->GetIDBCHandler()->AdaptSystemMatrix(*p.sys->GetMatrix(SYSTEM));
  } else {
    BaseIDBC_Handler::ColIndices cols;
    p.sys->GetIDBCHandler()->BuildSystemMatrix(std::map<FEMatrixType, Double>(), cols);
  }
  if (choice.precond == "MG")
    p.sys->SetMGAuxData(*p.sys->GetSysMat()->GetPointer(0, 0), 0, {}, {});
  p.sys->SetupPrecond();
  p.sys->SetupSolver();
  p.sys->Solve(true, false);
  SBM_Vector solution(DOUBLE);
  p.sys->GetSolutionVal(solution, true, false);
  NodalSolution out{std::vector<double>(n), std::vector<double>(x.begin() + 1, x.end()),
                     std::vector<double>(y.begin() + 1, y.end())};
  for (UInt e = 1; e <= n; ++e)
    solution.GetSubVector(0).GetEntry(local[e] - 1, out.u[e - 1]);
  out.okay = p.info->Get("process/solver/solutionIsOkay")->As<bool>();
  if (const auto* mg = dynamic_cast<const MGPrecond<double>*>(p.sys->GetPrecond()))
    for (const HierarchyLevel<double>* level = mg->GetAMG()->GetFinest(); level; level = level->GetNext())
      ++out.levels;
  return out;
}

//! The largest difference of two solutions.
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  EXPECT_EQ(a.size(), b.size());
  double diff = 0.0;
  for (std::size_t e = 0; e < std::min(a.size(), b.size()); ++e)
    diff = std::max(diff, std::abs(a[e] - b[e]));
  return diff;
}

//! cg with the multigrid preconditioner, set up through the algebraic
//! system with block (0, 0) as its auxiliary matrix, against directLDL.
void ExpectMultigridMatchesDirect(const std::function<std::unique_ptr<GridVRT>()>& grid, UInt minLevels) {
  const auto g = [](double x, double y) { return x * x - y * y; };
  const NodalSolution direct = SolveDirichlet(grid(), g, false);
  SolverChoice mg;
  mg.solver = "cg";
  mg.precond = "MG";
  mg.tol = 1e-12;
  const NodalSolution iterative = SolveDirichlet(grid(), g, false, mg);
  EXPECT_TRUE(direct.okay);
  EXPECT_TRUE(iterative.okay);
  EXPECT_GE(iterative.levels, minLevels);
  EXPECT_LE(MaxDifference(iterative.u, direct.u), 1e-9);
}

TEST_F(AssemblyReference, CgWithMultigridMatchesDirectLDL) {
  // Few enough nodes for a hierarchy of the finest level alone.
  ExpectMultigridMatchesDirect([] { return Mesh("square_p1"); }, 1);
}

TEST_F(AssemblyReference, DirichletEliminatedAndPenaltyAgainstSpsolve) {
  const auto g = [](double x, double y) { return x * x - y * y; };
  const std::vector<double> eliminated = SolveDirichlet(Mesh("square_p1"), g, false).u;
  const std::vector<double> penalty = SolveDirichlet(Mesh("square_p1"), g, true).u;
  WriteDoubles(dir_->File("dirichlet.eliminated"), eliminated.data(), eliminated.size());
  WriteDoubles(dir_->File("dirichlet.penalty"), penalty.data(), penalty.size());
  Problem p(Mesh("square_p1"), 1, 1);
  WriteEqnNodes(p, 1, dir_->File("dirichlet.eqns"));
  std::string log;
  EXPECT_EQ(RunScript("dirichlet", *dir_, log), 0) << log;
}

//! n × n squares of the unit square, each cut into two triangles.
std::unique_ptr<GridVRT> TriangleSquare(UInt n) {
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j <= n; ++j)
    for (UInt i = 0; i <= n; ++i)
      coords.push_back({double(i) / n, double(j) / n});
  std::vector<ElemSpec> elems;
  for (UInt j = 0; j < n; ++j)
    for (UInt i = 0; i < n; ++i) {
      const UInt a = j * (n + 1) + i + 1;
      elems.push_back({ET_TRIA3, 0, {a, a + 1, a + n + 2}});
      elems.push_back({ET_TRIA3, 0, {a, a + n + 2, a + n + 1}});
    }
  return FinishedGrid(2, {"domain"}, coords, elems);
}

//! The largest nodal error of the Dirichlet solution against g itself.
double NodalError(UInt n, const std::function<double(double, double)>& g) {
  const NodalSolution s = SolveDirichlet(TriangleSquare(n), g, false);
  double err = 0.0;
  for (std::size_t e = 0; e < s.u.size(); ++e)
    err = std::max(err, std::abs(s.u[e] - g(s.x[e], s.y[e])));
  return err;
}

TEST(AssemblyDirichlet, CgWithMultigridOfSeveralLevelsMatchesDirectLDL) {
  ExpectMultigridMatchesDirect([] { return TriangleSquare(40); }, 2);
}

TEST(AssemblyDirichlet, LinearSolutionExactAndConvergence) {
  EXPECT_LE(NodalError(6, [](double x, double y) { return x + 2 * y; }), 1e-12);
  const auto g = [](double x, double y) { return std::sin(x) * std::exp(y); };
  double previous = NodalError(4, g);
  for (UInt n : {8u, 16u}) {
    const double err = NodalError(n, g);
    EXPECT_GE(previous / err, 3.0) << "n " << n;
    previous = err;
  }
}

//! The projection of a function onto the space in the caller's order of
//! the hierarchical spaces: forms named "Interpolator" and
//! "RhsInterpolator" registered first, then the system of one function, the
//! driver's re-mapping of the space equations (here reversed) and of the
//! function id onto the system's, graph, matrices and one right-hand side.
//! Returns the largest nodal error against f.
struct Projected {
  std::string expr = "1 + 2*x - 3*y";
  std::function<double(double, double)> exact = [](double x, double y) { return 1 + 2 * x - 3 * y; };
  //! Done to the parser once the coefficient function is made.
  std::function<void(MathParser&)> afterCoef = [](MathParser&) {};
};

double ProjectionError(std::unique_ptr<GridVRT> grid, int fctId, const Projected& projected = Projected()) {
  Problem p(std::move(grid), 1, 1, fctId);
  const std::string& f = projected.expr;
  MathParser* mp = p.scope.dom.GetMathParser();
  SysSettings s;
  p.sys = NewSys(s, p.param, p.info);
  p.driver = std::make_unique<Assemble>(p.sys.get(), BasePDEEnums::STATIC, mp, p.info);
  p.scope.dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(p.grid.get()));
  const UInt dim = p.grid->GetDim();
  const std::shared_ptr<CoefFunction> coef = CoefFunction::GenerateScalar(mp, REAL_PART, f, "0");
  projected.afterCoef(*mp);
  auto* massCtx = new BiLinFormContext(p.fn->CreateMassIntegrator(dim, 1, true), SYSTEM);
  massCtx->GetIntegrator()->SetName("Interpolator");
  massCtx->SetEntities(p.list, p.list);
  massCtx->SetFeFunctions(p.fn, p.fn);
  p.driver->AddBiLinearForm(massCtx);
  auto* rhsCtx = new LinearFormContext(p.fn->CreateRhsIntegrator(dim, 1, coef, true));
  rhsCtx->GetIntegrator()->SetName("RhsInterpolator");
  rhsCtx->SetEntities(p.list);
  rhsCtx->SetFeFunction(p.fn);
  p.driver->AddLinearForm(rhsCtx);

  const UInt n = p.space->GetNumEqns();
  p.sys->Init(1, false);
  const UInt id = p.sys->RegisterFct("interpolation");
  p.sys->SetFctNumEqns(id, n, n);
  std::map<int, int> g2l;
  std::set<int> localEqns;
  for (UInt e = 1; e <= n; ++e) {
    g2l[int(e)] = int(n + 1 - e);
    localEqns.insert(int(e));
  }
  p.driver->SetFctIdRemapping(g2l, {{fctId, int(id)}});
  p.sys->DefineSBMBlock({{int(id), localEqns}}, false);
  p.sys->FinishRegistration();
  p.driver->SetupMatrixGraph(fctId, fctId);
  p.sys->FinaliseGraphs();
  p.sys->CreateLinSys();
  p.sys->InitMatrix(NO_FE_MATRIX);
  p.sys->CreateSolver();
  p.sys->CreatePrecond();
  p.sys->InitRHS(-1);
  p.sys->InitSol(-1);
  p.driver->AssembleMatrices(false);
  p.sys->SetupPrecond();
  p.sys->SetupSolver();
  p.sys->InitRHS(-1);
  p.driver->AssembleLinRHS();
  p.sys->Solve(true, false);
  SBM_Vector solution(DOUBLE);
  p.sys->GetSolutionVal(solution, true, false);

  const auto nodes = EqnNodes(p, 1);
  double err = 0.0;
  Vector<double> c;
  for (UInt e = 1; e <= n; ++e) {
    double u = 0.0;
    solution.GetSubVector(0).GetEntry(UInt(g2l[int(e)] - 1), u);
    p.grid->GetNodeCoordinate3D(c, nodes[e].first, false);
    err = std::max(err, std::abs(u - projected.exact(c[0], c[1])));
  }
  return err;
}

TEST(AssemblyProjection, ReproducesALinearFunction) {
  EXPECT_LE(ProjectionError(TriangleSquare(5), 3), 1e-10);
  EXPECT_LE(ProjectionError(QuadGrid(4, 3), 3), 1e-10);
}

// A coefficient of time or frequency alone, made before the analysis sets
// its first t or f, is assembled with that first value: the projection of
// 2 + t at t = 3 is 5 at every node, of 1000*f at f = 0.05 it is 50, as for
// the same value written as an expression of space.
TEST(AssemblyProjection, TimeAndFrequencyFunctionsTakeTheFirstSetting) {
  struct Case {
    const char* expr;
    const char* variable;
    double value;
    double exact;
  };
  const Case cases[] = {
      {"2+t", "t", 3.0, 5.0},
      {"1000*f", "f", 0.05, 50.0},
      {"2+t+0*x", "t", 3.0, 5.0},
  };
  for (const Case& c : cases) {
    Projected projected;
    projected.expr = c.expr;
    projected.exact = [&](double, double) { return c.exact; };
    projected.afterCoef = [&](MathParser& mp) { mp.RegisterVariable(MathParser::GLOBAL, c.variable, c.value); };
    EXPECT_LE(ProjectionError(TriangleSquare(3), 3, projected), 1e-10) << c.expr;
  }
}

} // namespace
} // namespace Tessaron::Test

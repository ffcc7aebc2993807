// The verdict of iterative solves through the algebraic system, under both
// Dirichlet handlers and every stopping rule. Each problem has a known nodal
// field xt: the right-hand side of the free rows is (A xt)_free and the
// Dirichlet values are xt's, so xt is the exact discrete solution. A solve
// that is reported okay must satisfy the free rows to the tolerance and
// give xt; a solve that gives xt must not be reported "not okay". The same
// harness sets up block Jacobi on a pattern without blocks and MG as a block
// preconditioner of a two-block system.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A problem given by its element matrices over global unknowns 0..n-1.
template <class T>
struct ProblemOf {
  std::string name;
  UInt n = 0;
  std::vector<std::vector<UInt>> elemDofs;
  std::vector<Matrix<T>> elemMats;
  std::vector<bool> fixed;
  std::vector<T> xt;

  //! The assembled global matrix, row -> column -> value.
  std::vector<std::map<UInt, T>> Global() const {
    std::vector<std::map<UInt, T>> a(n);
    for (std::size_t e = 0; e < elemDofs.size(); ++e)
      for (UInt i = 0; i < elemDofs[e].size(); ++i)
        for (UInt j = 0; j < elemDofs[e].size(); ++j)
          a[elemDofs[e][i]][elemDofs[e][j]] += elemMats[e](i, j);
    return a;
  }
};
using Problem = ProblemOf<Double>;

//! The P1 stiffness of a simplex of d + 1 vertices (d = 1, 2, 3): the
//! gradients of the barycentric coordinates from the inverse of [1 x].
Matrix<Double> SimplexStiffness(const std::vector<std::vector<double>>& v) {
  const UInt d = UInt(v.size()) - 1, m = d + 1;
  // Gauss-Jordan inverse of the (d+1) x (d+1) matrix [1 x_i].
  std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0.0));
  for (UInt i = 0; i < m; ++i) {
    a[i][0] = 1.0;
    for (UInt k = 0; k < d; ++k)
      a[i][k + 1] = v[i][k];
    a[i][m + i] = 1.0;
  }
  for (UInt c = 0; c < m; ++c) {
    UInt p = c;
    for (UInt r = c + 1; r < m; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
        p = r;
    std::swap(a[c], a[p]);
    const double piv = a[c][c];
    for (double& x : a[c])
      x /= piv;
    for (UInt r = 0; r < m; ++r)
      if (r != c) {
        const double f = a[r][c];
        for (UInt k = 0; k < 2 * m; ++k)
          a[r][k] -= f * a[c][k];
      }
  }
  // Volume |det| / d!.
  std::vector<std::vector<double>> j(d, std::vector<double>(d));
  for (UInt r = 0; r < d; ++r)
    for (UInt c = 0; c < d; ++c)
      j[r][c] = v[c + 1][r] - v[0][r];
  double det = d == 1 ? j[0][0]
               : d == 2 ? j[0][0] * j[1][1] - j[0][1] * j[1][0]
                        : j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                              j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                              j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  const double vol = std::fabs(det) / (d == 1 ? 1.0 : d == 2 ? 2.0 : 6.0);
  // Gradient of vertex i's coordinate: rows 1..d of column i of the inverse.
  Matrix<Double> k(m, m);
  for (UInt p = 0; p < m; ++p)
    for (UInt q = 0; q < m; ++q) {
      double s = 0.0;
      for (UInt c = 1; c <= d; ++c)
        s += a[c][m + p] * a[c][m + q];
      k(p, q) = vol * s;
    }
  return k;
}

//! The 10-node chain with u(0) = 1, u(9) = 2 and no load.
Problem Chain10() {
  Problem p;
  p.name = "chain";
  p.n = 10;
  Matrix<Double> k(2, 2);
  k(0, 0) = k(1, 1) = 1.0;
  k(0, 1) = k(1, 0) = -1.0;
  for (UInt e = 0; e + 1 < p.n; ++e) {
    p.elemDofs.push_back({e, e + 1});
    p.elemMats.push_back(k);
  }
  p.fixed.assign(p.n, false);
  p.fixed[0] = p.fixed[9] = true;
  for (UInt i = 0; i < p.n; ++i)
    p.xt.push_back(1.0 + double(i) / 9.0);
  return p;
}

//! P1 Poisson on the unit square (n x n nodes, two triangles per cell) or
//! cube (six tetrahedra per cell), all boundary nodes fixed.
Problem Poisson(UInt dim, UInt n) {
  Problem p;
  p.name = "poisson" + std::to_string(dim) + "d";
  const UInt nz = dim == 3 ? n : 1;
  p.n = n * n * nz;
  const double h = 1.0 / double(n - 1);
  auto id = [&](UInt i, UInt j, UInt l) { return i + n * (j + n * l); };
  auto coords = [&](UInt node) {
    const UInt i = node % n, j = (node / n) % n, l = node / (n * n);
    return std::vector<double>{i * h, j * h, l * h};
  };
  auto addSimplex = [&](std::vector<UInt> nodes) {
    std::vector<std::vector<double>> v;
    for (UInt node : nodes) {
      auto c = coords(node);
      c.resize(dim);
      v.push_back(c);
    }
    p.elemDofs.push_back(nodes);
    p.elemMats.push_back(SimplexStiffness(v));
  };
  for (UInt l = 0; l + 1 < std::max<UInt>(nz, 2) && (dim == 3 || l == 0); ++l)
    for (UInt j = 0; j + 1 < n; ++j)
      for (UInt i = 0; i + 1 < n; ++i) {
        if (dim == 2) {
          addSimplex({id(i, j, 0), id(i + 1, j, 0), id(i + 1, j + 1, 0)});
          addSimplex({id(i, j, 0), id(i + 1, j + 1, 0), id(i, j + 1, 0)});
          continue;
        }
        // Kuhn's six tetrahedra along the main diagonal of the cube.
        const UInt c0 = id(i, j, l), c7 = id(i + 1, j + 1, l + 1);
        const UInt ex[3] = {1, n, n * n};
        const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& pm : perms) {
          const UInt a = c0 + ex[pm[0]], b = a + ex[pm[1]];
          addSimplex({c0, a, b, c7});
        }
      }
  p.fixed.assign(p.n, false);
  for (UInt node = 0; node < p.n; ++node) {
    const auto c = coords(node);
    bool onBoundary = false;
    for (UInt k = 0; k < dim; ++k)
      onBoundary = onBoundary || c[k] < 1e-12 || c[k] > 1.0 - 1e-12;
    p.fixed[node] = onBoundary;
    p.xt.push_back(std::sin(1.0 + c[0]) * std::cos(0.5 * c[1]) + c[2] * c[2] + 0.5);
  }
  return p;
}

//! Plane-strain P1 elasticity (E = 1, nu = 0.3) on the unit square, n x n
//! nodes, two unknowns per node, all boundary nodes fixed.
Problem Elasticity(UInt n) {
  Problem p;
  p.name = "elasticity";
  p.n = 2 * n * n;
  const double h = 1.0 / double(n - 1), nu = 0.3;
  const double f = 1.0 / ((1.0 + nu) * (1.0 - 2.0 * nu));
  const double D[3][3] = {{f * (1 - nu), f * nu, 0}, {f * nu, f * (1 - nu), 0}, {0, 0, f * (1 - 2 * nu) / 2}};
  auto addTriangle = [&](UInt a, UInt b, UInt c) {
    const UInt nodes[3] = {a, b, c};
    double x[3], y[3];
    for (UInt k = 0; k < 3; ++k) {
      x[k] = (nodes[k] % n) * h;
      y[k] = (nodes[k] / n) * h;
    }
    const double area2 = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    double B[3][6] = {};
    for (UInt k = 0; k < 3; ++k) {
      const UInt k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      const double bx = (y[k1] - y[k2]) / area2, by = (x[k2] - x[k1]) / area2;
      B[0][2 * k] = bx;
      B[1][2 * k + 1] = by;
      B[2][2 * k] = by;
      B[2][2 * k + 1] = bx;
    }
    Matrix<Double> k(6, 6);
    for (UInt r = 0; r < 6; ++r)
      for (UInt s = 0; s < 6; ++s) {
        double sum = 0.0;
        for (UInt i = 0; i < 3; ++i)
          for (UInt j = 0; j < 3; ++j)
            sum += B[i][r] * D[i][j] * B[j][s];
        k(r, s) = 0.5 * std::fabs(area2) * sum;
      }
    p.elemDofs.push_back({2 * a, 2 * a + 1, 2 * b, 2 * b + 1, 2 * c, 2 * c + 1});
    p.elemMats.push_back(k);
  };
  for (UInt j = 0; j + 1 < n; ++j)
    for (UInt i = 0; i + 1 < n; ++i) {
      const UInt a = i + n * j;
      addTriangle(a, a + 1, a + 1 + n);
      addTriangle(a, a + 1 + n, a + n);
    }
  p.fixed.assign(p.n, false);
  for (UInt node = 0; node < n * n; ++node) {
    const UInt i = node % n, j = node / n;
    const bool onBoundary = i == 0 || j == 0 || i == n - 1 || j == n - 1;
    const double x = i * h, y = j * h;
    p.fixed[2 * node] = p.fixed[2 * node + 1] = onBoundary;
    p.xt.push_back(0.1 * std::sin(x + 2.0 * y) + 0.3);
    p.xt.push_back(0.2 * x * y - 0.1 * x * x + 0.7);
  }
  return p;
}

struct Case {
  std::string solver, precond, rule;
  bool penalty = false;
  //! Two SBM blocks (the first half of the free equations, then the rest)
  //! under SBMDiag with these preconditioners of blocks 1 and 2.
  std::vector<std::string> blockPreconds;
};

struct Outcome {
  bool okay = false;
  int numIter = -1;
  double freeResidual = 0.0;
  double reference = -1.0;
  double error = 0.0;
  //! ||A_ff xt_f||: the right-hand side of the eliminated system.
  double eliminatedRhs = 0.0;
};

double Tolerance(const Case& c, double eliminatedRhs) {
  return c.rule == "absNorm" ? 1e-12 * eliminatedRhs : 1e-12;
}

//! Builds, solves and measures one case: free equations first (1-based
//! equation numbers in dof order), the Dirichlet ones after them.
template <class T>
Outcome SolveCase(const ProblemOf<T>& p, const Case& c) {
  std::vector<int> eqn(p.n);
  UInt numFree = 0;
  for (bool f : p.fixed)
    numFree += !f;
  UInt nextFree = 1, nextFixed = numFree + 1;
  for (UInt d = 0; d < p.n; ++d)
    eqn[d] = int(p.fixed[d] ? nextFixed++ : nextFree++);
  const auto a = p.Global();
  Outcome out;
  {
    double s = 0.0;
    for (UInt i = 0; i < p.n; ++i)
      if (!p.fixed[i]) {
        T r = 0.0;
        for (const auto& [j, v] : a[i])
          if (!p.fixed[j])
            r += v * p.xt[j];
        s += std::norm(r);
      }
    out.eliminatedRhs = std::sqrt(s);
  }

  SysSettings s;
  s.solver = c.solver;
  s.precond = c.precond;
  s.penalty = c.penalty;
  s.tol = Tolerance(c, out.eliminatedRhs);
  s.maxIter = c.solver == "gmres" ? 40 : 4000;
  // A block system names its storage; the multigrid takes compressed rows.
  if (!c.blockPreconds.empty())
    s.storage = "sparseNonSym";
  NodePtr param, info;
  auto sys = NewSys(s, param, info, std::is_same_v<T, Complex>);
  NodePtr solverNode = param->Get("solverList")->Get(c.solver);
  solverNode->Get("stoppingRule/type")->SetValue(c.rule);
  if (c.solver == "gmres")
    solverNode->Get("maxKrylovDim")->SetValue(UInt(60));
  const bool split = !c.blockPreconds.empty();
  if (split) {
    NodePtr list = param->Get("precondList");
    NodePtr sbm = list->Get("SBMDiag", ParamNode::APPEND);
    sbm->Get("id")->SetValue(std::string("default"));
    for (UInt b = 0; b < 2; ++b) {
      const std::string id = "block" + std::to_string(b + 1);
      list->Get(c.blockPreconds[b], ParamNode::APPEND)->Get("id")->SetValue(id);
      NodePtr entry = sbm->Get("precond", ParamNode::APPEND);
      entry->Get("block")->SetValue(std::to_string(b + 1));
      entry->Get("id")->SetValue(id);
    }
  }
  if (c.precond == "MG" || split)
    for (NodePtr mg : param->Get("precondList")->GetList("MG"))
      mg->Get("minSystemSize")->SetValue(std::string("20"));

  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, p.n, numFree);
  std::set<int> all(eqn.begin(), eqn.end()), first, second;
  for (int e : all)
    (e <= int(numFree / 2) ? first : second).insert(e);
  if (split) {
    sys->DefineSBMBlock({{0, first}}, false);
    sys->DefineSBMBlock({{0, second}}, false);
  } else {
    sys->DefineSBMBlock({{0, all}}, false);
  }
  sys->FinishRegistration();
  sys->RegisterFctCoupling(SYSTEM, true, std::is_same_v<T, Complex>, 0, 0);
  std::vector<StdVector<int>> elemEqns(p.elemDofs.size());
  for (std::size_t e = 0; e < p.elemDofs.size(); ++e) {
    for (UInt d : p.elemDofs[e])
      elemEqns[e].Push_back(eqn[d]);
    sys->AddElementToGraph(0, elemEqns[e], 0, elemEqns[e], SYSTEM, true);
  }
  sys->FinaliseGraphs();
  sys->CreateLinSys();
  sys->InitMatrix(NO_FE_MATRIX);
  sys->CreateSolver();
  sys->CreatePrecond();
  sys->InitRHS();
  sys->InitSol();
  for (std::size_t e = 0; e < p.elemDofs.size(); ++e)
    sys->SetElementMatrix(SYSTEM, p.elemMats[e], 0, elemEqns[e], 0, elemEqns[e], false, false, true);
  for (UInt i = 0; i < p.n; ++i) {
    if (p.fixed[i]) {
      sys->SetDirichlet(0, eqn[i], p.xt[i]);
      continue;
    }
    T bi = 0.0;
    for (const auto& [j, v] : a[i])
      bi += v * p.xt[j];
    sys->SetNodeRHS(bi, 0, eqn[i]);
  }
  if (c.penalty) {
    sys->GetIDBCHandler()->AdaptSystemMatrix(*sys->GetMatrix(SYSTEM));
  } else {
    BaseIDBC_Handler::ColIndices cols;
    sys->GetIDBCHandler()->BuildSystemMatrix(std::map<FEMatrixType, T>(), cols);
  }
  if (c.precond == "MG" || split)
    sys->SetMGAuxData(*sys->GetSysMat()->GetPointer(0, 0), 0, {}, {});
  sys->SetupPrecond();
  sys->SetupSolver();
  WarningsOf([&] { sys->Solve(true, false); });
  out.okay = info->Get("process/solver/solutionIsOkay")->As<bool>();
  if (const auto* it = dynamic_cast<const BaseIterativeSolver*>(sys->GetSolver()))
    out.reference = it->GetReferenceNorm();
  if (c.solver == "cg")
    out.numIter = info->Get("solver/cg/process/solver/numIter")->As<int>();

  SBM_Vector x(std::is_same_v<T, Complex> ? COMPLEX : DOUBLE);
  sys->GetSolutionVal(x, true, false);
  std::vector<T> u(p.n);
  for (UInt d = 0; d < p.n; ++d) {
    T v;
    x.GetSubVector(0).GetEntry(UInt(eqn[d] - 1), v);
    u[d] = v;
  }
  double res = 0.0, scale = 0.0;
  for (UInt i = 0; i < p.n; ++i) {
    scale = std::max(scale, std::abs(p.xt[i]));
    out.error = std::max(out.error, std::abs(u[i] - p.xt[i]));
    if (p.fixed[i])
      continue;
    T r = 0.0;
    for (const auto& [j, v] : a[i])
      r += v * (p.xt[j] - u[j]);
    res += std::norm(r);
  }
  out.freeResidual = std::sqrt(res);
  out.error /= scale;
  return out;
}

TEST(AlgebraicSysStopping, AReportedSuccessSolvesTheFreeRowsAndARightSolveIsOkay) {
  const std::vector<Problem> problems = {Chain10(), Poisson(2, 10), Poisson(3, 5), Elasticity(8)};
  for (const Problem& p : problems)
    for (const char* solver : {"cg", "gmres", "minres", "cocr"})
      for (const char* precond : {"Jacobi", "IC0", "ILU0", "MG"})
        for (const char* rule : {"relNormRHS", "relNormRes0", "absNorm"})
          for (bool penalty : {false, true}) {
            const Case c{solver, precond, rule, penalty, {}};
            SCOPED_TRACE(p.name + " " + solver + " + " + precond + ", " + rule + ", " +
                         (penalty ? "penalty" : "elimination"));
            {
            const Outcome o = SolveCase(p, c);
            if (o.okay) {
              EXPECT_LT(o.error, 1e-8);
              // MINRES measures in the preconditioner's norm, not by the rule.
              if (std::string(solver) != "minres") {
                const double tol = Tolerance(c, o.eliminatedRhs);
                EXPECT_LE(o.freeResidual, 1.0001 * tol * o.reference);
                if (std::string(rule) == "relNormRHS") {
                  EXPECT_NEAR(o.reference, o.eliminatedRhs, 1e-9 * o.eliminatedRhs);
                }
              }
            }
            // Every case here converges to xt; it is reported as such.
            EXPECT_TRUE(o.okay) << "error " << o.error << ", free residual " << o.freeResidual;
            }
          }
}

//! Helmholtz with loss on the unit square: K - kappa^2 (1 - 0.1 i) M with
//! P1 triangles, complex symmetric; all boundary nodes fixed.
ProblemOf<Complex> Helmholtz(UInt n, double kappa) {
  const Problem real = Poisson(2, n);
  ProblemOf<Complex> p;
  p.name = "helmholtz";
  p.n = real.n;
  p.elemDofs = real.elemDofs;
  p.fixed = real.fixed;
  const double h = 1.0 / double(n - 1);
  const Complex shift = kappa * kappa * Complex(1.0, -0.1);
  for (const Matrix<Double>& k : real.elemMats) {
    // The triangles of the grid all have area h^2 / 2.
    const double area = 0.5 * h * h;
    Matrix<Complex> a(3, 3);
    for (UInt i = 0; i < 3; ++i)
      for (UInt j = 0; j < 3; ++j)
        a(i, j) = k(i, j) - shift * (area / 12.0 * (i == j ? 2.0 : 1.0));
    p.elemMats.push_back(a);
  }
  for (UInt node = 0; node < p.n; ++node) {
    const double x = (node % n) * h, y = double(node / n) * h;
    p.xt.push_back(Complex(std::cos(2.0 * x) + y, std::sin(x * y) - 0.5));
  }
  return p;
}

TEST(AlgebraicSysStopping, ComplexHelmholtzUnderPenaltyIsJudgedLikeElimination) {
  const ProblemOf<Complex> p = Helmholtz(10, 4.0);
  for (const char* solver : {"cocr", "gmres"})
    for (const char* precond : {"Jacobi", "ILU0"})
      for (const char* rule : {"relNormRHS", "relNormRes0", "absNorm"})
        for (bool penalty : {false, true}) {
          const Case c{solver, precond, rule, penalty, {}};
          SCOPED_TRACE(std::string(solver) + " + " + precond + ", " + rule + ", " +
                       (penalty ? "penalty" : "elimination"));
          const Outcome o = SolveCase(p, c);
          EXPECT_TRUE(o.okay) << "error " << o.error << ", free residual " << o.freeResidual;
          if (o.okay) {
            EXPECT_LT(o.error, 1e-8);
            EXPECT_LE(o.freeResidual, 1.0001 * Tolerance(c, o.eliminatedRhs) * o.reference);
          }
          if (std::string(rule) == "relNormRHS") {
            EXPECT_NEAR(o.reference, o.eliminatedRhs, 1e-9 * o.eliminatedRhs);
          }
        }
}

TEST(AlgebraicSysStopping, BlockJacobiOnAPatternWithoutBlocksActsAsPointJacobi) {
  // The system's pooled symmetric pattern defines no diagonal blocks.
  for (const Problem& p : {Poisson(2, 10), Elasticity(8)})
    for (bool penalty : {false, true}) {
      SCOPED_TRACE(p.name + (penalty ? " penalty" : " elimination"));
      const Outcome block = SolveCase(p, {"cg", "BlockJacobi", "relNormRHS", penalty, {}});
      const Outcome point = SolveCase(p, {"cg", "Jacobi", "relNormRHS", penalty, {}});
      EXPECT_TRUE(block.okay);
      EXPECT_LT(block.error, 1e-8);
      EXPECT_GT(block.numIter, 0);
      EXPECT_EQ(block.numIter, point.numIter);
    }
}

TEST(AlgebraicSysStopping, MGAsTheFirstBlockPreconditionerOfSBMDiagIsSetUpWithItsBlock) {
  const Problem p = Poisson(2, 12);
  for (const std::vector<std::string>& blocks :
       {std::vector<std::string>{"MG", "Jacobi"}, std::vector<std::string>{"MG", "ILU0"}})
    for (bool penalty : {false, true}) {
      SCOPED_TRACE(blocks[1] + (penalty ? " penalty" : " elimination"));
      const Outcome o = SolveCase(p, {"cg", "", "relNormRHS", penalty, blocks});
      EXPECT_TRUE(o.okay);
      EXPECT_LT(o.error, 1e-8);
      EXPECT_LE(o.freeResidual, 1.0001 * 1e-12 * o.reference);
    }
  // The auxiliary data belong to block (0, 0): MG on block 2 has none.
  EXPECT_EQ(ErrorOf([&] { SolveCase(p, {"cg", "", "relNormRHS", false, {"Jacobi", "MG"}}); }),
            "AlgebraicSys::SetupPrecond: the multigrid preconditioner (MG) of block #2 of the "
            "block preconditioner has no auxiliary matrix: the one of AlgebraicSys::SetMGAuxData "
            "belongs to block #1, block (0, 0) of the system matrix");
}

} // namespace
} // namespace Tessaron::Test

// The Krylov methods of the iterative-solver layer, right-preconditioned:
// the recurrences carry the residual of A x = b itself.

#include <algorithm>
#include <cmath>
#include <vector>

#include "VELAX/external/lis/LisInternals.hh"

namespace Tessaron::lis {

namespace {

using Vec = std::vector<double>;

// The test is for exactly zero, infinite or NaN only; there is no threshold, so a divisor of
// 1e-300 still passes.
bool Usable(double d) { return d != 0.0 && std::isfinite(d); }

double Norm(LIS_INT n, const double* x) { return std::sqrt(Dot(n, x, x)); }

//! The relative residual of r; a NaN compares false and so never converges.
bool Converged(const Problem& p, const double* r) {
  // The residual is measured against the norm of b, not against the first residual: with bNorm =
  // 100 and tol = 1e-12, r must shrink to 1e-10. A tol of 0 accepts only a residual of exactly
  // zero. bNorm must not be zero, which lis_solve_kernel ensures by handling a zero b itself.
  return Norm(p.A.n, r) / p.bNorm <= p.options.tol;
}

//! r = b - A x of the initial guess; whether it already meets tol.
bool StartsConverged(const Problem& p, std::vector<double>& r) {
  // r is also an output: the methods carry on from the residual computed here. When the guess is
  // good enough they return {}, which means LIS_SUCCESS after 0 iterations.
  Residual(p.A, p.b, p.x, r.data());
  return Converged(p, r.data());
}

//! Ends a method that met a zero or non-finite divisor.
MethodResult Breakdown(int k) { return {LIS_BREAKDOWN, k}; }

} // namespace

// Conjugate gradients, meant for a symmetric positive definite A and preconditioner. d is the
// search direction, q = A d and z = M^-1 r; an iteration costs one matrix product and one
// preconditioner application.
MethodResult SolveCG(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r(n), z(n), q(n);
  if (StartsConverged(p, r))
    return {};
  p.M.Apply(r.data(), z.data());
  Vec d = z;
  double rho = Dot(n, r.data(), z.data());
  for (int k = 1; k <= p.options.maxiter; ++k) {
    SpMV(p.A, d.data(), q.data());
    const double dq = Dot(n, d.data(), q.data());
    // Tested before x changes, so a breakdown leaves x at the previous iterate. The test of rho
    // also covers its use as the divisor of rhoNew / rho further down.
    if (!Usable(dq) || !Usable(rho))
      return Breakdown(k);
    const double alpha = rho / dq;
    Axpby(n, alpha, d.data(), 1.0, p.x);
    Axpby(n, -alpha, q.data(), 1.0, r.data());
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
    p.M.Apply(r.data(), z.data());
    const double rhoNew = Dot(n, r.data(), z.data());
    Axpby(n, 1.0, z.data(), rhoNew / rho, d.data());
    rho = rhoNew;
  }
  // Running out of iterations is not an error code. The caller tells it from convergence by the
  // residual that lis_solve_kernel recomputes, not by the code.
  return {LIS_SUCCESS, p.options.maxiter};
}

// Conjugate residuals: like CG, but the step lengths come from products with A, (z, A z) and (A d,
// M^-1 A d), so A has to be symmetric but need not be positive definite.
MethodResult SolveCR(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r(n), z(n), w(n), q(n), u(n);
  if (StartsConverged(p, r))
    return {};
  p.M.Apply(r.data(), z.data());
  SpMV(p.A, z.data(), w.data());
  Vec d = z;
  // q stands for A d from here on. It is updated with the same beta as d, using w = A z, so A d
  // never needs a matrix product of its own.
  q = w;
  double zw = Dot(n, z.data(), w.data());
  for (int k = 1; k <= p.options.maxiter; ++k) {
    p.M.Apply(q.data(), u.data());
    const double qu = Dot(n, q.data(), u.data());
    if (!Usable(qu) || !Usable(zw))
      return Breakdown(k);
    const double alpha = zw / qu;
    Axpby(n, alpha, d.data(), 1.0, p.x);
    Axpby(n, -alpha, q.data(), 1.0, r.data());
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
    // u = M^-1 q, so this keeps z equal to M^-1 r without applying the preconditioner to r again.
    Axpby(n, -alpha, u.data(), 1.0, z.data());
    SpMV(p.A, z.data(), w.data());
    const double zwNew = Dot(n, z.data(), w.data());
    const double beta = zwNew / zw;
    Axpby(n, 1.0, z.data(), beta, d.data());
    Axpby(n, 1.0, w.data(), beta, q.data());
    zw = zwNew;
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

// Biconjugate gradients for a general A. A second, shadow system with A^T and M^-T runs beside the
// real one; it only supplies the scalars and never enters x. The preconditioner must therefore
// support the transposed Apply, which lis_solver_set_option checks.
MethodResult SolveBiCG(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r(n), z(n), zt(n), q(n), qt(n);
  if (StartsConverged(p, r))
    return {};
  // The shadow residual starts as a copy of r, so that their first product is not zero by an
  // unlucky choice.
  Vec rt = r;
  p.M.Apply(r.data(), z.data());
  p.M.Apply(rt.data(), zt.data(), true);
  Vec d = z, dt = zt;
  double rho = Dot(n, z.data(), rt.data());
  for (int k = 1; k <= p.options.maxiter; ++k) {
    SpMV(p.A, d.data(), q.data());
    SpMVT(p.A, dt.data(), qt.data());
    const double dq = Dot(n, dt.data(), q.data());
    if (!Usable(dq) || !Usable(rho))
      return Breakdown(k);
    const double alpha = rho / dq;
    Axpby(n, alpha, d.data(), 1.0, p.x);
    Axpby(n, -alpha, q.data(), 1.0, r.data());
    // The shadow residual moves with the same alpha but along qt = A^T dt; mixing up q and qt here
    // would destroy the biorthogonality that rho and dq rely on.
    Axpby(n, -alpha, qt.data(), 1.0, rt.data());
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
    p.M.Apply(r.data(), z.data());
    p.M.Apply(rt.data(), zt.data(), true);
    const double rhoNew = Dot(n, z.data(), rt.data());
    Axpby(n, 1.0, z.data(), rhoNew / rho, d.data());
    Axpby(n, 1.0, zt.data(), rhoNew / rho, dt.data());
    rho = rhoNew;
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

// Conjugate gradient squared: BiCG without products by A^T. The fixed shadow residual rt replaces
// the shadow recurrence, and each iteration applies A and the preconditioner twice.
MethodResult SolveCGS(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r(n), u(n), d(n), q(n), dh(n), vh(n), uh(n), t(n);
  if (StartsConverged(p, r))
    return {};
  const Vec rt = r;
  double rhoOld = 1.0;
  for (int k = 1; k <= p.options.maxiter; ++k) {
    const double rho = Dot(n, rt.data(), r.data());
    if (!Usable(rho) || !Usable(rhoOld))
      return Breakdown(k);
    // There is no earlier direction at k = 1, so beta is not formed; the starting value 1.0 of
    // rhoOld only lets the test above pass.
    if (k == 1) {
      u = r;
      d = u;
    } else {
      const double beta = rho / rhoOld;
      for (LIS_INT i = 0; i < n; ++i) {
        u[i] = r[i] + beta * q[i];
        // d[i] on the right is still the old direction and u[i] is already the new one, so u has
        // to be set first.
        d[i] = u[i] + beta * (q[i] + beta * d[i]);
      }
    }
    p.M.Apply(d.data(), dh.data());
    SpMV(p.A, dh.data(), vh.data());
    const double sigma = Dot(n, rt.data(), vh.data());
    if (!Usable(sigma))
      return Breakdown(k);
    const double alpha = rho / sigma;
    for (LIS_INT i = 0; i < n; ++i) {
      q[i] = u[i] - alpha * vh[i];
      t[i] = u[i] + q[i];
    }
    p.M.Apply(t.data(), uh.data());
    Axpby(n, alpha, uh.data(), 1.0, p.x);
    // t held u + q until its preconditioned form went into uh; from here it is reused for A uh,
    // the change of the residual per unit of alpha.
    SpMV(p.A, uh.data(), t.data());
    Axpby(n, -alpha, t.data(), 1.0, r.data());
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
    rhoOld = rho;
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

// BiCGSTAB: each iteration takes a BiCG step of length alpha and then a step of length omega that
// minimises the remaining residual. dh and sh are the preconditioned directions, and x is built
// from those.
MethodResult SolveBiCGSTAB(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r(n), d(n, 0.0), v(n, 0.0), dh(n), s(n), sh(n), t(n);
  if (StartsConverged(p, r))
    return {};
  const Vec rt = r;
  // With d and v zero and these three set to 1, the general update of d gives d = r in the first
  // iteration, so no special case is needed.
  double rhoOld = 1.0, alpha = 1.0, omega = 1.0;
  for (int k = 1; k <= p.options.maxiter; ++k) {
    const double rho = Dot(n, rt.data(), r.data());
    // An omega of zero from the previous iteration is caught here, before it divides in beta.
    // rhoOld needs no test because it passed this one as rho an iteration earlier.
    if (!Usable(rho) || !Usable(omega))
      return Breakdown(k);
    const double beta = (rho / rhoOld) * (alpha / omega);
    for (LIS_INT i = 0; i < n; ++i)
      d[i] = r[i] + beta * (d[i] - omega * v[i]);
    p.M.Apply(d.data(), dh.data());
    SpMV(p.A, dh.data(), v.data());
    const double sigma = Dot(n, rt.data(), v.data());
    if (!Usable(sigma))
      return Breakdown(k);
    alpha = rho / sigma;
    for (LIS_INT i = 0; i < n; ++i)
      s[i] = r[i] - alpha * v[i];
    // s is the residual after the alpha half alone. If it is small enough, only that half goes
    // into x; going on could mean dividing by a tt of zero, since t = A M^-1 s vanishes with s.
    if (Converged(p, s.data())) {
      Axpby(n, alpha, dh.data(), 1.0, p.x);
      return {LIS_SUCCESS, k};
    }
    p.M.Apply(s.data(), sh.data());
    SpMV(p.A, sh.data(), t.data());
    const double tt = Dot(n, t.data(), t.data());
    if (!Usable(tt))
      return Breakdown(k);
    omega = Dot(n, t.data(), s.data()) / tt;
    for (LIS_INT i = 0; i < n; ++i) {
      p.x[i] += alpha * dh[i] + omega * sh[i];
      r[i] = s[i] - omega * t[i];
    }
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
    rhoOld = rho;
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

// Transpose-free QMR on A M^-1 y = b; x is updated by M^-1 of the
// direction, so only the preconditioned directions are kept. The
// quasi-residual bound tau sqrt(m + 1) decides when the true residual is
// worth computing.
MethodResult SolveTFQMR(const Problem& p) {
  const LIS_INT n = p.A.n;
  // After the starting test r only serves as room for the true residual; the recurrence itself
  // runs on w.
  Vec r(n), u2(n), uh1(n), uh2(n), bu1(n), bu2(n), dh(n, 0.0);
  if (StartsConverged(p, r))
    return {};
  const Vec rt = r;
  Vec w = r, u1 = r;
  p.M.Apply(u1.data(), uh1.data());
  SpMV(p.A, uh1.data(), bu1.data());
  Vec v = bu1;
  double tau = Norm(n, r.data()), theta = 0.0, eta = 0.0;
  double rho = Dot(n, rt.data(), r.data());
  for (int k = 1; k <= p.options.maxiter; ++k) {
    const double sigma = Dot(n, rt.data(), v.data());
    if (!Usable(sigma) || !Usable(rho))
      return Breakdown(k);
    const double alpha = rho / sigma;
    for (LIS_INT i = 0; i < n; ++i)
      u2[i] = u1[i] - alpha * v[i];
    p.M.Apply(u2.data(), uh2.data());
    SpMV(p.A, uh2.data(), bu2.data());
    // One iteration makes two half steps, first along u1 and then along u2, sharing one alpha.
    // Each half updates x, so the method can stop between them.
    for (int half = 0; half < 2; ++half) {
      const Vec& uh = half == 0 ? uh1 : uh2;
      const Vec& bu = half == 0 ? bu1 : bu2;
      Axpby(n, -alpha, bu.data(), 1.0, w.data());
      // dh still carries the previous half step, weighted by the old theta and eta, so this must
      // come before both are overwritten. At the very start both are 0 and dh becomes uh1.
      Axpby(n, 1.0, uh.data(), theta * theta * eta / alpha, dh.data());
      theta = Norm(n, w.data()) / tau;
      const double c = 1.0 / std::sqrt(1.0 + theta * theta);
      tau *= theta * c;
      eta = c * c * alpha;
      Axpby(n, eta, dh.data(), 1.0, p.x);
      // The half step number m is 2k - 1 + half, so m + 1 = 2k + half. In the second half of
      // iteration 3, m = 6 and the factor is sqrt(7).
      const double bound = tau * std::sqrt(2.0 * k + half) / p.bNorm;
      if (!std::isfinite(bound))
        return Breakdown(k);
      if (bound <= p.options.tol) {
        // The bound alone does not end the method. If the true residual is still too large the
        // iteration simply goes on, at the price of one more matrix product per test.
        Residual(p.A, p.b, p.x, r.data());
        if (Converged(p, r.data()))
          return {LIS_SUCCESS, k};
      }
    }
    const double rhoNew = Dot(n, rt.data(), w.data());
    const double beta = rhoNew / rho;
    for (LIS_INT i = 0; i < n; ++i)
      u1[i] = w[i] + beta * u2[i];
    p.M.Apply(u1.data(), uh1.data());
    SpMV(p.A, uh1.data(), bu1.data());
    // v stays A M^-1 times the current direction, put together from the two products already at
    // hand instead of a third one.
    for (LIS_INT i = 0; i < n; ++i)
      v[i] = bu1[i] + beta * (bu2[i] + beta * v[i]);
    rho = rhoNew;
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

// Restarted GMRES with modified Gram-Schmidt and Givens rotations. The
// preconditioned basis vectors are kept (the flexible form), so GMRES and
// FGMRES share this loop; with the layer's fixed preconditioners both are
// the same method.
MethodResult SolveGMRES(const Problem& p) {
  const LIS_INT n = p.A.n;
  const int m = p.options.restart;
  // Memory grows with the restart length: restart = 40 takes 41 basis vectors and 40
  // preconditioned ones, each of length n.
  std::vector<Vec> V(m + 1, Vec(n)), Z(m, Vec(n));
  std::vector<double> H((m + 1) * m), cs(m), sn(m), g(m + 1), y(m);
  Vec r(n);
  int k = 0;
  while (true) {
    // Each cycle starts from the true residual, so the estimate from the rotations never declares
    // success by itself. If it was too optimistic, another cycle begins here.
    Residual(p.A, p.b, p.x, r.data());
    const double beta = Norm(n, r.data());
    // This test also keeps a zero beta away from the division below, because 0 meets any tol >= 0.
    // A NaN fails it and reaches the finite test unless maxiter is used up.
    if (beta / p.bNorm <= p.options.tol)
      return {LIS_SUCCESS, k};
    if (k >= p.options.maxiter)
      return {LIS_SUCCESS, k};
    if (!std::isfinite(beta))
      return Breakdown(k);
    for (LIS_INT i = 0; i < n; ++i)
      V[0][i] = r[i] / beta;
    std::fill(g.begin(), g.end(), 0.0);
    g[0] = beta;
    int j = 0;
    for (; j < m && k < p.options.maxiter; ++j) {
      ++k;
      p.M.Apply(V[j].data(), Z[j].data());
      SpMV(p.A, Z[j].data(), V[j + 1].data());
      for (int i = 0; i <= j; ++i) {
        const double h = Dot(n, V[j + 1].data(), V[i].data());
        // H is stored by rows of length m, so with m = 40 the entry in row 1, column 0 is H[40].
        H[i * m + j] = h;
        Axpby(n, -h, V[i].data(), 1.0, V[j + 1].data());
      }
      const double h = Norm(n, V[j + 1].data());
      H[(j + 1) * m + j] = h;
      // h = 0 means the Krylov space is exhausted; the next basis vector stays unscaled and unused
      // because the loop ends below in that case.
      if (h != 0.0)
        for (LIS_INT i = 0; i < n; ++i)
          V[j + 1][i] /= h;
      // The rotations of the earlier columns must be applied to the new column, in the order they
      // were made, before its own rotation can be computed.
      for (int i = 0; i < j; ++i) {
        const double a = H[i * m + j], b = H[(i + 1) * m + j];
        H[i * m + j] = cs[i] * a + sn[i] * b;
        H[(i + 1) * m + j] = -sn[i] * a + cs[i] * b;
      }
      const double a = H[j * m + j], b = H[(j + 1) * m + j];
      const double rad = std::hypot(a, b);
      // A breakdown here returns before the back substitution, so x stays as it was at the start
      // of this cycle.
      if (!Usable(rad))
        return Breakdown(k);
      cs[j] = a / rad;
      sn[j] = b / rad;
      H[j * m + j] = rad;
      H[(j + 1) * m + j] = 0.0;
      g[j + 1] = -sn[j] * g[j];
      g[j] = cs[j] * g[j];
      // |g[j + 1]| is the residual norm the least-squares problem predicts, available without
      // forming x.
      if (std::abs(g[j + 1]) / p.bNorm <= p.options.tol || h == 0.0) {
        // Counts the column just finished, since break skips the loop's own increment. On both
        // ways out j is the number of usable columns.
        ++j;
        break;
      }
    }
    // x += Z y with H y = g on the leading j x j triangle.
    for (int i = j - 1; i >= 0; --i) {
      double s = g[i];
      for (int l = i + 1; l < j; ++l)
        s -= H[i * m + l] * y[l];
      y[i] = s / H[i * m + i];
    }
    for (int i = 0; i < j; ++i)
      Axpby(n, y[i], Z[i].data(), 1.0, p.x);
  }
}

// Preconditioned MINRES (Lanczos on the preconditioned operator, QR by
// Givens rotations); the preconditioner must be symmetric positive definite.
// The recurrence measures the residual in the preconditioner's norm, so the
// true residual decides convergence once that estimate is below tol.
MethodResult SolveMINRES(const Problem& p) {
  const LIS_INT n = p.A.n;
  Vec r1(n), y(n), v(n), w(n, 0.0), w1(n, 0.0), w2(n, 0.0), r(n);
  if (StartsConverged(p, r1))
    return {};
  p.M.Apply(r1.data(), y.data());
  const double b1 = Dot(n, r1.data(), y.data());
  // Written as !(b1 > 0.0) so that NaN is refused too. r1 is not zero here, so a value of zero or
  // less shows that the preconditioner is not positive definite.
  if (!(b1 > 0.0) || !std::isfinite(b1))
    return Breakdown(0);
  Vec r2 = r1;
  double beta1 = std::sqrt(b1), beta = beta1, oldb = 0.0, dbar = 0.0, epsln = 0.0;
  double phibar = beta1, cs = -1.0, sn = 0.0;
  for (int k = 1; k <= p.options.maxiter; ++k) {
    const double s = 1.0 / beta;
    for (LIS_INT i = 0; i < n; ++i)
      v[i] = s * y[i];
    SpMV(p.A, v.data(), y.data());
    // The first step has no previous Lanczos vector, and oldb is still 0 there.
    if (k >= 2)
      Axpby(n, -beta / oldb, r1.data(), 1.0, y.data());
    const double alfa = Dot(n, v.data(), y.data());
    Axpby(n, -alfa / beta, r2.data(), 1.0, y.data());
    // r1 and r2 hold the last two Lanczos vectors before preconditioning. y must be saved in r2
    // before Apply overwrites it with the preconditioned vector.
    r1.swap(r2);
    r2 = y;
    p.M.Apply(r2.data(), y.data());
    oldb = beta;
    const double bb = Dot(n, r2.data(), y.data());
    if (bb < 0.0 || !std::isfinite(bb))
      return Breakdown(k);
    beta = std::sqrt(bb);
    const double oldeps = epsln;
    const double delta = cs * dbar + sn * alfa;
    const double gbar = sn * dbar - cs * alfa;
    epsln = sn * beta;
    dbar = -cs * beta;
    const double gamma = std::hypot(gbar, beta);
    if (!Usable(gamma))
      return Breakdown(k);
    cs = gbar / gamma;
    sn = beta / gamma;
    const double phi = cs * phibar;
    phibar *= sn;
    for (LIS_INT i = 0; i < n; ++i) {
      // Shifts the last two directions along before the new one is formed; only three are ever
      // needed because the triangular factor has three diagonals.
      w1[i] = w2[i];
      w2[i] = w[i];
      w[i] = (v[i] - oldeps * w1[i] - delta * w2[i]) / gamma;
      p.x[i] += phi * w[i];
    }
    // A beta of zero ends the method whatever the true residual is, as the next step would divide
    // by it.
    if (phibar / beta1 <= p.options.tol || beta == 0.0) {
      Residual(p.A, p.b, p.x, r.data());
      if (Converged(p, r.data()) || beta == 0.0)
        return {LIS_SUCCESS, k};
    }
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

MethodResult SolveStationary(const Problem& p, int method) {
  const LIS_INT n = p.A.n;
  const Csr& A = p.A;
  Vec diag(n, 0.0), r(n);
  // Repeated diagonal entries in a row are added up, as the matrix products do. A row without one
  // keeps 0 and is refused below, before x is touched.
  for (LIS_INT i = 0; i < n; ++i)
    for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      if (LIS_INT(A.index[k]) == i)
        diag[i] += A.value[k];
  for (double d : diag)
    if (!Usable(d))
      return Breakdown(0);
  const double omega = method == 12 ? p.options.omega : 1.0;
  Residual(A, p.b, p.x, r.data());
  if (Converged(p, r.data()))
    return {};
  for (int k = 1; k <= p.options.maxiter; ++k) {
    // Jacobi updates every row from the same old residual r, so the order of the rows does not
    // matter.
    if (method == 10) {
      for (LIS_INT i = 0; i < n; ++i)
        p.x[i] += r[i] / diag[i];
    } else {
      // Forward sweep: each row sees the entries already updated.
      for (LIS_INT i = 0; i < n; ++i) {
        double s = p.b[i];
        for (std::uint32_t e = A.ptr[i]; e < A.ptr[i + 1]; ++e)
          s -= A.value[e] * p.x[A.index[e]];
        // s includes the diagonal term, so it is the current residual of row i and the update is a
        // correction. With s = 2, a diagonal of 4 and omega = 1.5, x[i] grows by 0.75.
        p.x[i] += omega * s / diag[i];
      }
    }
    Residual(A, p.b, p.x, r.data());
    if (Converged(p, r.data()))
      return {LIS_SUCCESS, k};
  }
  return {LIS_SUCCESS, p.options.maxiter};
}

} // namespace Tessaron::lis

// The Krylov solvers of the solver layer: CG, BiCGSTAB and restarted GMRES.

#include <algorithm>
#include <cmath>
#include <vector>

#include "VELAX/external/ginkgo/GinkgoKernels.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"

namespace Tessaron::gko {

using namespace kernels;

// The returned pointer shares ownership with system, so the solver keeps its matrix alive. A
// double matrix given to a float solver is refused, not converted.
template <class V>
std::shared_ptr<const matrix::Csr<V, int32>> SystemMatrix(const std::shared_ptr<const LinOp>& system,
                                                          const std::string& who) {
  auto A = std::dynamic_pointer_cast<const matrix::Csr<V, int32>>(system);
  if (!A)
    RaiseError(who << ": the system must be a compressed-row matrix of the solver's value type");
  if (A->get_size().rows != A->get_size().cols)
    RaiseError(who << ": the system must be square, not " << A->get_size().rows << " x "
               << A->get_size().cols);
  return A;
}

// The result does not own op and is valid only as long as op lives. op must not be null, since the
// refusal reads its name.
template <class V> const RawApply<V>* RawOf(const LinOp* op, const std::string& who) {
  const auto* raw = dynamic_cast<const RawApply<V>*>(op);
  if (!raw)
    RaiseError(who << ": " << op->get_name() << " cannot serve as its preconditioner");
  return raw;
}

namespace solver {

namespace {

// Guards the scalars the recurrences divide by. NaN passes the comparison with zero but fails
// isfinite, so zero, infinity and NaN are all turned down.
template <class V> bool Usable(const V& v) {
  const auto a = std::abs(v);
  return a != 0 && std::isfinite(double(a));
}

} // namespace

template <class V, Method M> std::string Krylov<V, M>::Name() {
  switch (M) {
  case Method::cg:
    return "gko::solver::Cg";
  case Method::bicgstab:
    return "gko::solver::Bicgstab";
  default:
    return "gko::solver::Gmres";
  }
}

// The LinOp base is built first and reads A before A_ takes it over. raw_ borrows from precond_,
// which this object owns.
template <class V, Method M>
Krylov<V, M>::Krylov(std::shared_ptr<const matrix::Csr<V, int32>> A, std::unique_ptr<LinOp> precond,
                     const parameters_type& params)
    : LinOp(A->get_executor(), A->get_size()), A_(std::move(A)), precond_(std::move(precond)),
      params_(params) {
  if (precond_)
    raw_ = RawOf<V>(precond_.get(), Name());
}

template <class V, Method M>
std::unique_ptr<LinOp> Krylov<V, M>::Generate(std::shared_ptr<const Executor>,
                                              const parameters_type& params,
                                              std::shared_ptr<const LinOp> system) {
  auto A = SystemMatrix<V>(system, Name());
  stop::Criteria<V> check(params.criteria); // refuses unusable criteria now
  if (M == Method::gmres && params.krylov_dim == 0)
    RaiseError(Name() << ": a Krylov dimension of 0");
  std::unique_ptr<LinOp> precond;
  if (params.preconditioner)
    precond = params.preconditioner->generate(A);
  return std::unique_ptr<LinOp>(new Krylov(std::move(A), std::move(precond), params));
}

template <class V, Method M> void Krylov<V, M>::Precondition(const V* r, V* z) const {
  if (raw_)
    raw_->ApplyRaw(r, z);
  else
    Copy(A_->get_size().rows, r, z);
}

template <class V, Method M> typename Krylov<V, M>::Outcome Krylov<V, M>::Run(const V* b, V* x) const {
  stop::Criteria<V> check(params_.criteria);
  switch (M) {
  case Method::cg:
    return RunCg(b, x, check);
  case Method::bicgstab:
    return RunBicgstab(b, x, check);
  default:
    return RunGmres(b, x, check);
  }
}

// Preconditioned conjugate gradients. r is updated by recurrence and not recomputed from b - A x,
// so norm can drift from the true residual. An initial x that already meets the criteria returns
// after 0 iterations.
template <class V, Method M>
typename Krylov<V, M>::Outcome Krylov<V, M>::RunCg(const V* b, V* x, stop::Criteria<V>& check) const {
  const size_type n = A_->get_size().rows;
  std::vector<V> r(n), z(n), p(n), q(n);
  Residual(*A_, b, x, r.data());
  double norm = double(Norm2(n, r.data()));
  check.Start(double(Norm2(n, b)), norm);
  Outcome out;
  out.initial = norm;
  Precondition(r.data(), z.data());
  Copy(n, z.data(), p.data());
  V rho = Dot(n, r.data(), z.data());
  while (!check.Stop(out.iterations, norm, out.converged)) {
    A_->Multiply(p.data(), q.data());
    const V pq = Dot(n, p.data(), q.data());
    // Tested before x changes, so a breakdown leaves x and norm as of the last full iteration.
    if (!Usable(pq) || !Usable(rho))
      break;
    const V alpha = rho / pq;
    Axpby(n, alpha, p.data(), V(1), x);
    Axpby(n, -alpha, q.data(), V(1), r.data());
    ++out.iterations;
    norm = double(Norm2(n, r.data()));
    Precondition(r.data(), z.data());
    const V rhoNew = Dot(n, r.data(), z.data());
    // rho must keep its old value until p is updated: with rho 4 and rhoNew 1, p becomes z + 0.25
    // p.
    Axpby(n, V(1), z.data(), rhoNew / rho, p.data());
    rho = rhoNew;
  }
  out.residual = norm;
  return out;
}

template <class V, Method M>
typename Krylov<V, M>::Outcome Krylov<V, M>::RunBicgstab(const V* b, V* x,
                                                         stop::Criteria<V>& check) const {
  const size_type n = A_->get_size().rows;
  std::vector<V> r(n), rhat(n), p(n, V(0)), v(n, V(0)), s(n), t(n), ph(n), sh(n);
  Residual(*A_, b, x, r.data());
  Copy(n, r.data(), rhat.data());
  double norm = double(Norm2(n, r.data()));
  check.Start(double(Norm2(n, b)), norm);
  Outcome out;
  out.initial = norm;
  // With these ones and the zero p and v, the first pass gives p = r, so the general update needs
  // no special first step.
  V rho(1), alpha(1), omega(1);
  while (!check.Stop(out.iterations, norm, out.converged)) {
    const V rhoNew = Dot(n, rhat.data(), r.data());
    if (!Usable(rhoNew) || !Usable(omega))
      break;
    const V beta = (rhoNew / rho) * (alpha / omega);
    // p = r + beta (p - omega v)
    Axpby(n, -omega, v.data(), V(1), p.data());
    Axpby(n, V(1), r.data(), beta, p.data());
    Precondition(p.data(), ph.data());
    A_->Multiply(ph.data(), v.data());
    const V rv = Dot(n, rhat.data(), v.data());
    if (!Usable(rv))
      break;
    alpha = rhoNew / rv;
    Copy(n, r.data(), s.data());
    Axpby(n, -alpha, v.data(), V(1), s.data());
    Axpby(n, alpha, ph.data(), V(1), x);
    ++out.iterations;
    const double sNorm = double(Norm2(n, s.data()));
    bool sConverged = false;
    // The separate flag matters: an iteration limit reached here leaves sConverged false, so the
    // second half of the pass still runs. An s of exactly zero counts as converged under any
    // criteria.
    if (sNorm == 0.0 || (check.Stop(out.iterations, sNorm, sConverged) && sConverged)) {
      // The half step already meets the criterion.
      Copy(n, s.data(), r.data());
      norm = sNorm;
      out.converged = true;
      break;
    }
    Precondition(s.data(), sh.data());
    A_->Multiply(sh.data(), t.data());
    const V tt = Dot(n, t.data(), t.data());
    // This omega minimises ||s - omega t||. A zero t gives omega 0, which keeps the x and r of the
    // half step, and the loop ends at its next pass.
    omega = Usable(tt) ? Dot(n, t.data(), s.data()) / tt : V(0);
    Axpby(n, omega, sh.data(), V(1), x);
    Copy(n, s.data(), r.data());
    Axpby(n, -omega, t.data(), V(1), r.data());
    norm = double(Norm2(n, r.data()));
    rho = rhoNew;
  }
  out.residual = norm;
  return out;
}

// Restarted GMRES, preconditioned from the right: the basis is built with A M^-1, so the small
// least-squares problem estimates the residual of the original system and can be tested directly.
// x changes only at the end of a cycle.
template <class V, Method M>
typename Krylov<V, M>::Outcome Krylov<V, M>::RunGmres(const V* b, V* x, stop::Criteria<V>& check) const {
  using R = remove_complex<V>;
  const size_type n = A_->get_size().rows;
  // A Krylov space has at most n dimensions; a larger setting would only
  // allocate.
  const size_type m = std::max<size_type>(1, std::min(params_.krylov_dim, n));
  // basis holds m + 1 vectors of length n one after the other. h is row-major with m columns, so
  // for m = 3 entry H(1, 2) sits at h[5].
  std::vector<V> basis((m + 1) * n), w(n), z(n), h((m + 1) * m), g(m + 1), s(m);
  std::vector<R> c(m);
  auto Vk = [&](size_type k) { return basis.data() + k * n; };
  auto H = [&](size_type i, size_type j) -> V& { return h[i * m + j]; };
  Residual(*A_, b, x, Vk(0));
  double norm = double(Norm2(n, Vk(0)));
  check.Start(double(Norm2(n, b)), norm);
  Outcome out;
  out.initial = norm;
  bool stopped = check.Stop(out.iterations, norm, out.converged);
  while (!stopped) {
    // One restart cycle from the residual in V_0.
    const R beta = Norm2(n, Vk(0));
    if (beta == R(0))
      break;
    Axpby(n, V(0), Vk(0), V(R(1) / beta), Vk(0));
    std::fill(g.begin(), g.end(), V(0));
    g[0] = V(beta);
    size_type k = 0;
    bool breakdown = false;
    while (k < m && !stopped) {
      Precondition(Vk(k), z.data());
      A_->Multiply(z.data(), Vk(k + 1));
      // Modified Gram-Schmidt: each coefficient comes from the vector already reduced by the
      // earlier ones, which keeps the basis closer to orthogonal under rounding.
      for (size_type j = 0; j <= k; ++j) {
        H(j, k) = Dot(n, Vk(j), Vk(k + 1));
        Axpby(n, -H(j, k), Vk(j), V(1), Vk(k + 1));
      }
      const R sub = Norm2(n, Vk(k + 1));
      H(k + 1, k) = V(sub);
      if (sub != R(0))
        Axpby(n, V(0), Vk(k + 1), V(R(1) / sub), Vk(k + 1));
      // Applies the earlier rotations to the new column in the order they were made; t keeps the
      // old H(j, k), which both lines need.
      for (size_type j = 0; j < k; ++j) {
        const V t = H(j, k);
        H(j, k) = c[j] * t + s[j] * H(j + 1, k);
        H(j + 1, k) = c[j] * H(j + 1, k) - Conj(s[j]) * t;
      }
      // The rotation that zeroes H(k+1, k).
      const R a = std::abs(H(k, k)), d = std::abs(H(k + 1, k));
      const R rr = std::hypot(a, d);
      // Column k would put a zero on the diagonal of the triangular solve. k is not advanced, so
      // the update below uses just the columns before it.
      if (rr == R(0)) {
        breakdown = true;
        break;
      }
      c[k] = a / rr;
      const V phase = a == R(0) ? V(1) : H(k, k) / a;
      s[k] = phase * Conj(H(k + 1, k)) / rr;
      H(k, k) = phase * rr;
      H(k + 1, k) = V(0);
      // Must precede the overwriting of g[k]. For entries 3 and 4, rr = 5, c = 0.6 and s = 0.8: a
      // g[k] of 10 gives g[k + 1] = -8 and then g[k] = 6, so the residual estimate falls to 8.
      g[k + 1] = -Conj(s[k]) * g[k];
      g[k] = c[k] * g[k];
      ++k;
      ++out.iterations;
      norm = double(std::abs(g[k]));
      // Stop is evaluated first so that converged is set even when sub is zero; the next basis
      // vector is then zero and the cycle must end.
      stopped = check.Stop(out.iterations, norm, out.converged) || sub == R(0);
    }
    // x += M^-1 (V y) with H y = g.
    for (size_type j = k; j-- > 0;) {
      // Back substitution in place: entries of g beyond j already hold the solution y.
      V sum = g[j];
      for (size_type l = j + 1; l < k; ++l)
        sum -= H(j, l) * g[l];
      g[j] = sum / H(j, j);
    }
    Fill(n, V(0), w.data());
    for (size_type j = 0; j < k; ++j)
      Axpby(n, g[j], Vk(j), V(1), w.data());
    Precondition(w.data(), z.data());
    Axpby(n, V(1), z.data(), V(1), x);
    Residual(*A_, b, x, Vk(0));
    if (breakdown)
      break;
    if (!stopped) {
      // Replaces the rotated estimate by the norm of the recomputed residual before deciding on
      // another cycle.
      norm = double(Norm2(n, Vk(0)));
      stopped = check.Stop(out.iterations, norm, out.converged);
    }
  }
  out.residual = norm;
  return out;
}

// Overrides what Run reported, in either direction: converged now rests on b - A x taken in double
// precision.
template <class V, Method M>
void Krylov<V, M>::ConfirmByTrueResidual(const V* b, const V* x, stop::Criteria<V>& check,
                                         Outcome& out) const {
  const size_type n = A_->get_size().rows;
  out.residual = WideResidualNorm(*A_, b, x);
  check.Start(double(Norm2(n, b)), out.initial);
  out.converged = check.Holds(out.residual);
}

template <class V, Method M> void Krylov<V, M>::apply_impl(const LinOp* b, LinOp* x) const {
  const auto* db = as<const matrix::Dense<V>>(b);
  auto* dx = as<matrix::Dense<V>>(x);
  if (db->get_size().cols != 1 || db->get_stride() != 1 || dx->get_stride() != 1)
    RaiseError(Name() << ": apply takes contiguous column vectors");
  Outcome out = Run(db->get_const_values(), dx->get_values());
  stop::Criteria<V> check(params_.criteria);
  ConfirmByTrueResidual(db->get_const_values(), dx->get_values(), check, out);
  // Stays null when no criterion looks at the residual norm, and the loggers then receive a null
  // pointer.
  std::unique_ptr<matrix::Dense<remove_complex<V>>> norm;
  if (check.HasResidualNorm()) {
    norm = matrix::Dense<remove_complex<V>>::create(get_executor(), {1, 1});
    norm->at(0) = remove_complex<V>(out.residual);
  }
  for (const auto& l : get_loggers())
    l->on_solve_completed(this, out.iterations, norm.get(), out.converged);
}

// Runs from a zero guess, without the true-residual check or loggers, and drops the outcome. z is
// cleared before r is read, so the two must not overlap.
template <class V, Method M> void Krylov<V, M>::ApplyRaw(const V* r, V* z) const {
  Fill(A_->get_size().rows, V(0), z);
  Run(r, z);
}

// The template members are defined in this source file, so other sources can link only against the
// value types instantiated here.
#define VRT_GKO_KRYLOV(V)                                                                          \
  template class Krylov<V, Method::cg>;                                                            \
  template class Krylov<V, Method::bicgstab>;                                                      \
  template class Krylov<V, Method::gmres>;
VRT_GKO_KRYLOV(float)
VRT_GKO_KRYLOV(double)
VRT_GKO_KRYLOV(std::complex<float>)
VRT_GKO_KRYLOV(std::complex<double>)
#undef VRT_GKO_KRYLOV

} // namespace solver

#define VRT_GKO_HELPERS(V)                                                                         \
  template std::shared_ptr<const matrix::Csr<V, int32>> SystemMatrix<V>(                           \
      const std::shared_ptr<const LinOp>&, const std::string&);                                    \
  template const RawApply<V>* RawOf<V>(const LinOp*, const std::string&);
VRT_GKO_HELPERS(float)
VRT_GKO_HELPERS(double)
VRT_GKO_HELPERS(std::complex<float>)
VRT_GKO_HELPERS(std::complex<double>)
#undef VRT_GKO_HELPERS

} // namespace Tessaron::gko

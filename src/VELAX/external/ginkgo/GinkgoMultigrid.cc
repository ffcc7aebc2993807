// Algebraic multigrid of the solver layer: pairwise aggregation levels,
// Galerkin coarse operators, damped Jacobi smoothing and a dense LU on the
// coarsest level.

#include <algorithm>
#include <cmath>

#include "VELAX/external/ginkgo/GinkgoKernels.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"

namespace Tessaron::gko::solver {

using namespace kernels;

namespace {

inline constexpr double SMOOTHER_WEIGHT = 0.9;
//! The coarsest level is factorised densely; coarsening goes on beyond the
//! level limit while it is larger.
inline constexpr size_type MAX_DENSE_ROWS = 2048;

//! Own compressed-row arrays of one level.
template <class V> struct LevelMatrix {
  size_type n = 0;
  std::vector<int32> ptr, col;
  std::vector<V> val;

  void Residual(const V* b, const V* x, V* r) const {
    kernels::Residual(n, ptr.data(), col.data(), val.data(), b, x, r);
  }
};

template <class V> LevelMatrix<V> Copy(const matrix::Csr<V, int32>& A) {
  LevelMatrix<V> m;
  m.n = A.get_size().rows;
  const size_type nnz = A.get_num_stored_elements();
  m.ptr.assign(A.get_const_row_ptrs(), A.get_const_row_ptrs() + m.n + 1);
  m.col.assign(A.get_const_col_idxs(), A.get_const_col_idxs() + nnz);
  m.val.assign(A.get_const_values(), A.get_const_values() + nnz);
  return m;
}

//! Pairwise aggregation of A: agg[i] is the aggregate of row i; returns the
//! number of aggregates.
template <class V>
size_type Aggregate(const LevelMatrix<V>& A, UInt sweeps, double maxUnassigned,
                    std::vector<int32>& agg) {
  using R = remove_complex<V>;
  const size_type n = A.n;
  std::vector<R> diag(n, R(0));
  for (size_type i = 0; i < n; ++i)
    for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      if (size_type(A.col[k]) == i)
        diag[i] += std::abs(A.val[k]);
  auto weight = [&](size_type i, int32 k) {
    const size_type j = size_type(A.col[k]);
    const R d = std::max(diag[i], diag[j]);
    return d > R(0) ? std::abs(A.val[k]) / d : std::abs(A.val[k]);
  };
  // The strongest neighbour of i among those for which accept(j) holds, or -1.
  auto strongest = [&](size_type i, auto accept) {
    int32 best = -1;
    R bestWeight = R(0);
    for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
      const int32 j = A.col[k];
      if (size_type(j) == i || !accept(j))
        continue;
      const R w = weight(i, k);
      if (w > bestWeight || (w == bestWeight && best >= 0 && j < best)) {
        best = j;
        bestWeight = w;
      }
    }
    return best;
  };
  agg.assign(n, -1);
  std::vector<int32> choice(n, -1);
  size_type unassigned = n;
  for (UInt sweep = 0; sweep < sweeps && double(unassigned) > maxUnassigned * double(n); ++sweep) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
    for (size_type i = 0; i < n; ++i)
      choice[i] = agg[i] >= 0 ? -1 : strongest(i, [&](int32 j) { return agg[j] < 0; });
    size_type paired = 0;
    for (size_type i = 0; i < n; ++i) {
      const int32 j = choice[i];
      if (j > int32(i) && choice[j] == int32(i)) {
        agg[i] = agg[j] = int32(i);
        paired += 2;
      }
    }
    if (paired == 0)
      break;
    unassigned -= paired;
  }
  // Equal weights (as in a Laplacian) leave most choices unanswered; one
  // greedy pass in row order pairs what the sweeps left.
  if (double(unassigned) > maxUnassigned * double(n))
    for (size_type i = 0; i < n; ++i) {
      if (agg[i] >= 0)
        continue;
      const int32 j = strongest(i, [&](int32 k) { return agg[k] < 0; });
      if (j >= 0)
        agg[i] = agg[j] = int32(std::min<size_type>(i, size_type(j)));
    }
  // Left-over rows join their strongest paired neighbour, else stay alone.
  for (size_type i = 0; i < n; ++i)
    if (agg[i] < 0)
      choice[i] = strongest(i, [&](int32 j) { return agg[j] >= 0; });
  for (size_type i = 0; i < n; ++i)
    if (agg[i] < 0)
      agg[i] = choice[i] >= 0 ? agg[choice[i]] : int32(i);
  // Aggregates numbered by their first row.
  std::vector<int32> number(n, -1);
  size_type count = 0;
  for (size_type i = 0; i < n; ++i) {
    if (number[agg[i]] < 0)
      number[agg[i]] = int32(count++);
    agg[i] = number[agg[i]];
  }
  return count;
}

//! The Galerkin product P^T A P of the piecewise-constant prolongation.
template <class V>
LevelMatrix<V> Coarsen(const LevelMatrix<V>& A, const std::vector<int32>& agg, size_type nc) {
  std::vector<std::vector<int32>> members(nc);
  for (size_type i = 0; i < A.n; ++i)
    members[agg[i]].push_back(int32(i));
  LevelMatrix<V> C;
  C.n = nc;
  C.ptr.assign(nc + 1, 0);
  std::vector<int32> where(nc, -1);
  for (size_type I = 0; I < nc; ++I) {
    const int32 first = int32(C.col.size());
    for (int32 i : members[I])
      for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
        const int32 J = agg[A.col[k]];
        if (where[J] < first) {
          where[J] = int32(C.col.size());
          C.col.push_back(J);
          C.val.push_back(A.val[k]);
        } else {
          C.val[where[J]] += A.val[k];
        }
      }
    C.ptr[I + 1] = int32(C.col.size());
  }
  return C;
}

} // namespace

template <class V> struct Multigrid<V>::Level {
  LevelMatrix<V> A;
  std::vector<V> invDiag;
  std::vector<int32> agg; //!< row -> coarse row (empty on the coarsest level)
  mutable std::vector<V> r, bc, xc;
};

template <class V>
Multigrid<V>::Multigrid(std::shared_ptr<const Executor> exec, dim2 size, const parameters_type& params)
    : LinOp(std::move(exec), size), params_(params) {}

template <class V> Multigrid<V>::~Multigrid() = default;

template <class V>
std::unique_ptr<LinOp> Multigrid<V>::Generate(std::shared_ptr<const Executor> exec,
                                              const parameters_type& params,
                                              std::shared_ptr<const LinOp> system) {
  auto A = SystemMatrix<V>(system, Name());
  stop::Criteria<V> check(params.criteria);
  if (params.mg_level.size() != 1 ||
      !dynamic_cast<const typename multigrid::Pgm<V, int32>::Factory*>(params.mg_level[0].get()))
    RaiseError(Name() << ": one Pgm level generator of the solver's value type is needed");
  std::unique_ptr<Multigrid> mg(new Multigrid(std::move(exec), A->get_size(), params));
  mg->Build(*A);
  return mg;
}

template <class V> void Multigrid<V>::Build(const matrix::Csr<V, int32>& A) {
  const auto& pgm =
      dynamic_cast<const typename multigrid::Pgm<V, int32>::Factory&>(*params_.mg_level[0]).get_parameters();
  levels_.clear();
  auto level = std::make_unique<Level>();
  level->A = Copy(A);
  while (true) {
    const LevelMatrix<V>& M = level->A;
    level->invDiag.assign(M.n, V(0));
    for (size_type i = 0; i < M.n; ++i)
      for (int32 k = M.ptr[i]; k < M.ptr[i + 1]; ++k)
        if (size_type(M.col[k]) == i)
          level->invDiag[i] += M.val[k];
    for (size_type i = 0; i < M.n; ++i)
      if (std::abs(level->invDiag[i]) != 0)
        level->invDiag[i] = V(1) / level->invDiag[i];
    level->r.resize(M.n);
    const bool small = M.n <= params_.min_coarse_rows;
    const bool deep = levels_.size() + 1 >= params_.max_levels && M.n <= MAX_DENSE_ROWS;
    size_type nc = M.n;
    std::vector<int32> agg;
    if (!small && !deep)
      nc = Aggregate(M, pgm.max_iterations, pgm.max_unassigned_ratio, agg);
    if (small || deep || nc >= M.n) {
      if (M.n > MAX_DENSE_ROWS)
        RaiseError(Name() << ": coarsening stalls at " << M.n << " rows");
      levels_.push_back(std::move(level));
      break;
    }
    auto next = std::make_unique<Level>();
    next->A = Coarsen(M, agg, nc);
    level->agg = std::move(agg);
    level->bc.resize(nc);
    level->xc.resize(nc);
    levels_.push_back(std::move(level));
    level = std::move(next);
  }
  // Dense LU with partial pivoting of the coarsest level.
  const LevelMatrix<V>& C = levels_.back()->A;
  const size_type n = C.n;
  coarseLU_.assign(n * n, V(0));
  coarsePivot_.resize(n);
  for (size_type i = 0; i < n; ++i)
    for (int32 k = C.ptr[i]; k < C.ptr[i + 1]; ++k)
      coarseLU_[i * n + size_type(C.col[k])] += C.val[k];
  for (size_type c = 0; c < n; ++c) {
    size_type p = c;
    for (size_type r = c + 1; r < n; ++r)
      if (std::abs(coarseLU_[r * n + c]) > std::abs(coarseLU_[p * n + c]))
        p = r;
    coarsePivot_[c] = p;
    if (std::abs(coarseLU_[p * n + c]) == 0)
      RaiseError(Name() << ": the coarsest level matrix (" << n << " rows) is singular");
    if (p != c)
      for (size_type j = 0; j < n; ++j)
        std::swap(coarseLU_[c * n + j], coarseLU_[p * n + j]);
    const V d = coarseLU_[c * n + c];
    for (size_type r = c + 1; r < n; ++r) {
      const V f = coarseLU_[r * n + c] /= d;
      if (std::abs(f) != 0)
        for (size_type j = c + 1; j < n; ++j)
          coarseLU_[r * n + j] -= f * coarseLU_[c * n + j];
    }
  }
}

template <class V> void Multigrid<V>::Cycle(size_type l, const V* b, V* x) const {
  const Level& L = *levels_[l];
  const size_type n = L.A.n;
  if (l + 1 == levels_.size()) {
    for (size_type i = 0; i < n; ++i)
      x[i] = b[i];
    for (size_type c = 0; c < n; ++c)
      std::swap(x[c], x[coarsePivot_[c]]);
    for (size_type i = 0; i < n; ++i)
      for (size_type j = 0; j < i; ++j)
        x[i] -= coarseLU_[i * n + j] * x[j];
    for (size_type i = n; i-- > 0;) {
      for (size_type j = i + 1; j < n; ++j)
        x[i] -= coarseLU_[i * n + j] * x[j];
      x[i] /= coarseLU_[i * n + i];
    }
    return;
  }
  auto smooth = [&] {
    L.A.Residual(b, x, L.r.data());
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
    for (size_type i = 0; i < n; ++i)
      x[i] += V(SMOOTHER_WEIGHT) * L.invDiag[i] * L.r[i];
  };
  smooth();
  L.A.Residual(b, x, L.r.data());
  std::fill(L.bc.begin(), L.bc.end(), V(0));
  for (size_type i = 0; i < n; ++i)
    L.bc[L.agg[i]] += L.r[i];
  std::fill(L.xc.begin(), L.xc.end(), V(0));
  Cycle(l + 1, L.bc.data(), L.xc.data());
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    x[i] += L.xc[L.agg[i]];
  smooth();
}

template <class V> size_type Multigrid<V>::Run(const V* b, V* x, double& residual, bool& converged) const {
  stop::Criteria<V> check(params_.criteria);
  const Level& fine = *levels_[0];
  const size_type n = fine.A.n;
  std::vector<V> r(n), e(n);
  fine.A.Residual(b, x, r.data());
  residual = double(Norm2(n, r.data()));
  check.Start(double(Norm2(n, b)), residual);
  size_type cycles = 0;
  while (!check.Stop(cycles, residual, converged)) {
    Fill(n, V(0), e.data());
    Cycle(0, r.data(), e.data());
    Axpby(n, V(1), e.data(), V(1), x);
    fine.A.Residual(b, x, r.data());
    residual = double(Norm2(n, r.data()));
    ++cycles;
  }
  return cycles;
}

template <class V> void Multigrid<V>::ApplyRaw(const V* r, V* z) const {
  Fill(get_size().rows, V(0), z);
  double residual = 0.0;
  bool converged = false;
  Run(r, z, residual, converged);
}

template <class V> void Multigrid<V>::apply_impl(const LinOp* b, LinOp* x) const {
  const auto* db = as<const matrix::Dense<V>>(b);
  auto* dx = as<matrix::Dense<V>>(x);
  if (db->get_size().cols != 1 || db->get_stride() != 1 || dx->get_stride() != 1)
    RaiseError(Name() << ": apply takes contiguous column vectors");
  // As a solver, too, the cycles start from zero.
  Fill(get_size().rows, V(0), dx->get_values());
  double residual = 0.0;
  bool converged = false;
  const size_type cycles = Run(db->get_const_values(), dx->get_values(), residual, converged);
  std::unique_ptr<matrix::Dense<remove_complex<V>>> norm;
  if (stop::Criteria<V>(params_.criteria).HasResidualNorm()) {
    norm = matrix::Dense<remove_complex<V>>::create(get_executor(), {1, 1});
    norm->at(0) = remove_complex<V>(residual);
  }
  for (const auto& l : get_loggers())
    l->on_solve_completed(this, cycles, norm.get(), converged);
}

template <class V> std::vector<size_type> Multigrid<V>::GetLevelSizes() const {
  std::vector<size_type> sizes;
  for (const auto& l : levels_)
    sizes.push_back(l->A.n);
  return sizes;
}

template class Multigrid<float>;
template class Multigrid<double>;
template class Multigrid<std::complex<float>>;
template class Multigrid<std::complex<double>>;

} // namespace Tessaron::gko::solver

// Algebraic multigrid of the solver layer: smoothed aggregation. Every level
// aggregates its rows by repeated pairwise matching, smooths the
// piecewise-constant prolongation by one damped Jacobi step, and takes the
// Galerkin product P^H A P as the next level; the cycle smooths with damped
// Jacobi before and after the coarse correction and solves the coarsest
// level by dense LU. Same smoother on both sides, restriction P^H and an
// exact coarse solve make the cycle Hermitian positive definite for such a
// matrix, as CG needs of a preconditioner.

#include <algorithm>
#include <cmath>
#include <limits>

#include "VELAX/external/ginkgo/GinkgoKernels.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"

namespace Tessaron::gko::solver {

using namespace kernels;

namespace {

//! The coarsest level is factorised densely; coarsening goes on beyond the
//! level limit while it is larger.
inline constexpr size_type MAX_DENSE_ROWS = 2048;
//! Pairwise matchings per level: aggregates of up to 2^MATCHING_PASSES rows
//! (2 x 2 blocks on a 2-D grid). Plain pairs coarsen too slowly for the
//! smoothed prolongation to pay: the levels would add up to several times
//! the entries of the matrix.
inline constexpr UInt MATCHING_PASSES = 2;

//! Compressed-row arrays of rows x cols, owned.
template <class V> struct CsrData {
  size_type rows = 0, cols = 0;
  std::vector<int32> ptr, col;
  std::vector<V> val;
};

//! A read-only view of compressed-row arrays.
template <class V> struct CsrRef {
  size_type rows = 0, cols = 0;
  const int32* ptr = nullptr;
  const int32* col = nullptr;
  const V* val = nullptr;

  CsrRef() = default;
  explicit CsrRef(const CsrData<V>& m)
      : rows(m.rows), cols(m.cols), ptr(m.ptr.data()), col(m.col.data()), val(m.val.data()) {}
  explicit CsrRef(const matrix::Csr<V, int32>& A)
      : rows(A.get_size().rows), cols(A.get_size().cols), ptr(A.get_const_row_ptrs()),
        col(A.get_const_col_idxs()), val(A.get_const_values()) {}
};

//! Builds rows x cols compressed-row arrays row by row: terms(i, add) calls
//! add(j, v) for the contributions of row i, repeated columns are summed.
//! Columns keep the order of their first contribution; a row's sums run in
//! the order of the calls, so the result does not depend on the threads.
template <class V, class Terms> CsrData<V> BuildRows(size_type rows, size_type cols, const Terms& terms) {
  CsrData<V> out;
  out.rows = rows;
  out.cols = cols;
  out.ptr.assign(rows + 1, 0);
  const bool parallel = rows >= PARALLEL_ROWS;
  // Per thread: the row that last touched a column (and where it put it).
#pragma omp parallel if (parallel)
  {
    std::vector<int32> last(cols, -1);
#pragma omp for schedule(static)
    for (size_type i = 0; i < rows; ++i) {
      int32 count = 0;
      terms(i, [&](int32 j, const V&) {
        if (last[j] != int32(i)) {
          last[j] = int32(i);
          ++count;
        }
      });
      out.ptr[i + 1] = count;
    }
  }
  size_type nnz = 0;
  for (size_type i = 0; i < rows; ++i) {
    nnz += size_type(out.ptr[i + 1]);
    if (nnz > size_type(std::numeric_limits<int32>::max()))
      RaiseError(Multigrid<V>::Name() << ": a level operator has more entries than 32-bit indices can address");
    out.ptr[i + 1] = int32(nnz);
  }
  out.col.resize(size_type(out.ptr[rows]));
  out.val.assign(size_type(out.ptr[rows]), V(0));
#pragma omp parallel if (parallel)
  {
    std::vector<int32> last(cols, -1), at(cols);
#pragma omp for schedule(static)
    for (size_type i = 0; i < rows; ++i) {
      int32 next = out.ptr[i];
      terms(i, [&](int32 j, const V& v) {
        if (last[j] != int32(i)) {
          last[j] = int32(i);
          at[j] = next;
          out.col[size_type(next++)] = j;
        }
        out.val[size_type(at[j])] += v;
      });
    }
  }
  return out;
}

//! The conjugate transpose of M (entries of a row in ascending column order).
template <class V> CsrData<V> ConjugateTranspose(const CsrRef<V>& M) {
  CsrData<V> T;
  T.rows = M.cols;
  T.cols = M.rows;
  T.ptr.assign(T.rows + 1, 0);
  const size_type nnz = size_type(M.ptr[M.rows]);
  for (size_type k = 0; k < nnz; ++k)
    ++T.ptr[size_type(M.col[k]) + 1];
  for (size_type j = 0; j < T.rows; ++j)
    T.ptr[j + 1] += T.ptr[j];
  T.col.resize(nnz);
  T.val.resize(nnz);
  std::vector<int32> next(T.ptr.begin(), T.ptr.end() - 1);
  for (size_type i = 0; i < M.rows; ++i)
    for (int32 k = M.ptr[i]; k < M.ptr[i + 1]; ++k) {
      const int32 at = next[size_type(M.col[k])]++;
      T.col[size_type(at)] = int32(i);
      T.val[size_type(at)] = Conj(M.val[k]);
    }
  return T;
}

//! X Y.
template <class V> CsrData<V> Product(const CsrRef<V>& X, const CsrRef<V>& Y) {
  return BuildRows<V>(X.rows, Y.cols, [&](size_type i, auto add) {
    for (int32 k = X.ptr[i]; k < X.ptr[i + 1]; ++k) {
      const int32 r = X.col[k];
      for (int32 m = Y.ptr[r]; m < Y.ptr[r + 1]; ++m)
        add(Y.col[m], X.val[k] * Y.val[m]);
    }
  });
}

//! The sums of the diagonal entries of every row.
template <class V> std::vector<V> Diagonal(const CsrRef<V>& A) {
  std::vector<V> d(A.rows, V(0));
  for (size_type i = 0; i < A.rows; ++i)
    for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      if (size_type(A.col[k]) == i)
        d[i] += A.val[k];
  return d;
}

//! Gershgorin's bound on the spectral radius of D^-1 A: the largest
//! sum_j |a_ij| / |a_ii| over the rows with a diagonal (at least 1).
template <class V> remove_complex<V> JacobiSpectralBound(const CsrRef<V>& A, const std::vector<V>& d) {
  using R = remove_complex<V>;
  R bound = R(1);
  for (size_type i = 0; i < A.rows; ++i) {
    if (std::abs(d[i]) == R(0))
      continue;
    R s = R(0);
    for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      s += std::abs(A.val[k]);
    bound = std::max(bound, s / std::abs(d[i]));
  }
  return bound;
}

//! Pairwise matching of the rows of A: agg[i] is the aggregate of row i;
//! returns the number of aggregates.
template <class V>
size_type Match(const CsrRef<V>& A, UInt sweeps, double maxUnassigned, std::vector<int32>& agg) {
  using R = remove_complex<V>;
  const size_type n = A.rows;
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

//! T^T A T of the aggregation T (t_{i, agg[i]} = 1): the graph the next
//! matching pass works on.
template <class V> CsrData<V> AggregateGraph(const CsrRef<V>& A, const std::vector<int32>& agg, size_type nc) {
  // The rows of every aggregate, by a counting sort.
  std::vector<int32> first(nc + 1, 0), members(A.rows);
  for (size_type i = 0; i < A.rows; ++i)
    ++first[size_type(agg[i]) + 1];
  for (size_type I = 0; I < nc; ++I)
    first[I + 1] += first[I];
  std::vector<int32> next(first.begin(), first.end() - 1);
  for (size_type i = 0; i < A.rows; ++i)
    members[size_type(next[size_type(agg[i])]++)] = int32(i);
  return BuildRows<V>(nc, nc, [&](size_type I, auto add) {
    for (int32 m = first[I]; m < first[I + 1]; ++m) {
      const int32 i = members[size_type(m)];
      for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
        add(agg[size_type(A.col[k])], A.val[k]);
    }
  });
}

//! Aggregates of A by MATCHING_PASSES pairwise matchings, each on the graph
//! of the aggregates of the one before; returns their number.
template <class V>
size_type Aggregate(const CsrRef<V>& A, UInt sweeps, double maxUnassigned, std::vector<int32>& agg) {
  size_type nc = Match(A, sweeps, maxUnassigned, agg);
  std::vector<int32> passAgg = agg, coarser;
  CsrData<V> graph;
  CsrRef<V> G = A;
  for (UInt pass = 1; pass < MATCHING_PASSES && nc > 1; ++pass) {
    graph = AggregateGraph(G, passAgg, nc);
    G = CsrRef<V>(graph);
    const size_type next = Match(G, sweeps, maxUnassigned, coarser);
    if (next >= nc)
      break;
    for (int32& a : agg)
      a = coarser[size_type(a)];
    passAgg.swap(coarser);
    nc = next;
  }
  return nc;
}

//! P = (I - omega D^-1 A) T for the aggregation T; rows without a diagonal
//! keep T's row.
template <class V>
CsrData<V> SmoothedProlongator(const CsrRef<V>& A, const std::vector<V>& d, remove_complex<V> omega,
                               const std::vector<int32>& agg, size_type nc) {
  return BuildRows<V>(A.rows, nc, [&](size_type i, auto add) {
    add(agg[i], V(1));
    if (std::abs(d[i]) == 0)
      return;
    const V f = -V(omega) / d[i];
    for (int32 k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      add(agg[size_type(A.col[k])], f * A.val[k]);
  });
}

} // namespace

template <class V> struct Multigrid<V>::Level {
  CsrData<V> own; //!< the level matrix (empty on the finest level)
  CsrRef<V> A;
  //! The smoother's weight over the diagonal (0 where the diagonal is 0).
  std::vector<V> weightedInvDiag;
  CsrData<V> P, R; //!< prolongation and restriction (empty on the coarsest level)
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
  mg->Build(std::move(A));
  return mg;
}

template <class V> void Multigrid<V>::Build(std::shared_ptr<const matrix::Csr<V, int32>> system) {
  using R = remove_complex<V>;
  const auto& pgm =
      dynamic_cast<const typename multigrid::Pgm<V, int32>::Factory&>(*params_.mg_level[0]).get_parameters();
  system_ = std::move(system);
  levels_.clear();
  auto level = std::make_unique<Level>();
  level->A = CsrRef<V>(*system_);
  while (true) {
    const CsrRef<V>& M = level->A;
    const std::vector<V> d = Diagonal(M);
    // 4 / (3 rho) for both the smoother and the prolongation: it damps the
    // upper two thirds of the spectrum of D^-1 A, and with rho bounded from
    // above the smoother converges for every positive definite matrix.
    const R omega = R(4) / (R(3) * JacobiSpectralBound(M, d));
    level->weightedInvDiag.assign(M.rows, V(0));
    for (size_type i = 0; i < M.rows; ++i)
      if (std::abs(d[i]) != 0)
        level->weightedInvDiag[i] = V(omega) / d[i];
    level->r.resize(M.rows);
    const bool small = M.rows <= params_.min_coarse_rows;
    const bool deep = levels_.size() + 1 >= params_.max_levels && M.rows <= MAX_DENSE_ROWS;
    size_type nc = M.rows;
    std::vector<int32> agg;
    if (!small && !deep)
      nc = Aggregate(M, pgm.max_iterations, pgm.max_unassigned_ratio, agg);
    if (small || deep || nc >= M.rows) {
      if (M.rows > MAX_DENSE_ROWS)
        RaiseError(Name() << ": coarsening stalls at " << M.rows << " rows");
      levels_.push_back(std::move(level));
      break;
    }
    level->P = SmoothedProlongator(M, d, omega, agg, nc);
    level->R = ConjugateTranspose(CsrRef<V>(level->P));
    auto next = std::make_unique<Level>();
    next->own = Product(CsrRef<V>(level->R), CsrRef<V>(Product(M, CsrRef<V>(level->P))));
    next->A = CsrRef<V>(next->own);
    level->bc.resize(nc);
    level->xc.resize(nc);
    levels_.push_back(std::move(level));
    level = std::move(next);
  }
  // Dense LU with partial pivoting of the coarsest level.
  const CsrRef<V>& C = levels_.back()->A;
  const size_type n = C.rows;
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
  const size_type n = L.A.rows;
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
  const V* w = L.weightedInvDiag.data();
  V* r = L.r.data();
  // Pre-smoothing from x = 0.
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    x[i] = w[i] * b[i];
  Residual(n, L.A.ptr, L.A.col, L.A.val, b, x, r);
  Multiply(L.R.rows, L.R.ptr.data(), L.R.col.data(), L.R.val.data(), r, L.bc.data());
  Cycle(l + 1, L.bc.data(), L.xc.data());
  // x += P xc, then post-smoothing.
  const int32* pp = L.P.ptr.data();
  const int32* pc = L.P.col.data();
  const V* pv = L.P.val.data();
  const V* xc = L.xc.data();
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i) {
    V s = x[i];
    for (int32 k = pp[i]; k < pp[i + 1]; ++k)
      s += pv[k] * xc[pc[k]];
    x[i] = s;
  }
  Residual(n, L.A.ptr, L.A.col, L.A.val, b, x, r);
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    x[i] += w[i] * r[i];
}

template <class V> size_type Multigrid<V>::Run(const V* b, V* x, double& residual, bool& converged) const {
  stop::Criteria<V> check(params_.criteria);
  const CsrRef<V>& A = levels_[0]->A;
  const size_type n = A.rows;
  std::vector<V> r(n), e(n);
  Residual(n, A.ptr, A.col, A.val, b, x, r.data());
  residual = double(Norm2(n, r.data()));
  check.Start(double(Norm2(n, b)), residual);
  size_type cycles = 0;
  while (!check.Stop(cycles, residual, converged)) {
    Cycle(0, r.data(), e.data());
    Axpby(n, V(1), e.data(), V(1), x);
    Residual(n, A.ptr, A.col, A.val, b, x, r.data());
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
    sizes.push_back(l->A.rows);
  return sizes;
}

template class Multigrid<float>;
template class Multigrid<double>;
template class Multigrid<std::complex<float>>;
template class Multigrid<std::complex<double>>;

} // namespace Tessaron::gko::solver

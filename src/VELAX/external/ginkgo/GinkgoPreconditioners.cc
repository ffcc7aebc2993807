// The preconditioners of the solver layer: block Jacobi, ILU(0) and IC(0).

#include <algorithm>
#include <cmath>
#include <numeric>

#include "VELAX/external/ginkgo/GinkgoKernels.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"
#include "VELAX/utils/math/GaussJordan.hh"

namespace Tessaron::gko::preconditioner {

using namespace kernels;

namespace {

//! The largest diagonal block the Jacobi preconditioner inverts.
inline constexpr UInt MAX_BLOCK_SIZE = 32;

// The kernels index plainly as r[i] and z[i], so b must be one column and both strides 1. Callers
// pass themselves twice: as op for the message and as raw for the kernel.
template <class V> void ApplyDense(const LinOp& op, const RawApply<V>& raw, const LinOp* b, LinOp* x) {
  const auto* db = as<const matrix::Dense<V>>(b);
  auto* dx = as<matrix::Dense<V>>(x);
  if (db->get_size().cols != 1 || db->get_stride() != 1 || dx->get_stride() != 1)
    RaiseError(op.get_name() << ": apply takes contiguous column vectors");
  raw.ApplyRaw(db->get_const_values(), dx->get_values());
}

} // namespace

// Inverts the diagonal blocks of max_block_size consecutive rows in advance, which leaves ApplyRaw
// with plain matrix-vector products.
template <class V, class I>
std::unique_ptr<LinOp> Jacobi<V, I>::Generate(std::shared_ptr<const Executor> exec,
                                              const parameters_type& params,
                                              std::shared_ptr<const LinOp> system) {
  auto A = SystemMatrix<V>(system, Name());
  if (params.max_block_size < 1 || params.max_block_size > MAX_BLOCK_SIZE)
    RaiseError(Name() << ": the maximal block size must lie in 1 to " << MAX_BLOCK_SIZE << ", not "
               << params.max_block_size);
  std::unique_ptr<Jacobi> J(new Jacobi(std::move(exec), A->get_size()));
  const size_type n = A->get_size().rows;
  const size_type bs = params.max_block_size;
  J->blockSize_ = bs;
  J->inverse_.assign(((n + bs - 1) / bs) * bs * bs, V(0));
  const I* ptr = A->get_const_row_ptrs();
  const I* col = A->get_const_col_idxs();
  const V* val = A->get_const_values();
  for (size_type first = 0; first < n; first += bs) {
    const size_type m = std::min(bs, n - first);
    // Each block owns bs * bs slots, so its offset is first * bs. A short last block is packed
    // with row length m: for n = 10 and bs = 4 there are 3 blocks, and the last one starts at 32
    // and uses 4 entries. ApplyRaw has to index in the same way.
    V* block = J->inverse_.data() + first * bs;
    for (size_type i = first; i < first + m; ++i)
      for (I k = ptr[i]; k < ptr[i + 1]; ++k) {
        const size_type j = size_type(col[k]);
        // Couplings between blocks are dropped; repeated entries add up.
        if (j >= first && j < first + m)
          block[(i - first) * m + (j - first)] += val[k];
      }
    if (!InvertGaussJordan(m, block))
      RaiseError(Name() << ": the diagonal block of rows " << first << " to " << first + m - 1
                 << " is singular");
  }
  return J;
}

// With blocks of more than one row, z is written while r is still being read, so the two must not
// be the same array.
template <class V, class I> void Jacobi<V, I>::ApplyRaw(const V* r, V* z) const {
  const size_type n = get_size().rows;
  const size_type bs = blockSize_;
  if (bs == 1) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
    for (size_type i = 0; i < n; ++i)
      z[i] = inverse_[i] * r[i];
    return;
  }
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type first = 0; first < n; first += bs) {
    const size_type m = std::min(bs, n - first);
    const V* block = inverse_.data() + first * bs;
    for (size_type i = 0; i < m; ++i) {
      V s = V(0);
      for (size_type j = 0; j < m; ++j)
        s += block[i * m + j] * r[first + j];
      z[first + i] = s;
    }
  }
}

template <class V, class I> void Jacobi<V, I>::apply_impl(const LinOp* b, LinOp* x) const {
  ApplyDense<V>(*this, *this, b, x);
}

template <class V, class I, bool Cholesky>
std::unique_ptr<LinOp> Factorised<V, I, Cholesky>::Generate(std::shared_ptr<const Executor> exec,
                                                            const parameters_type& params,
                                                            std::shared_ptr<const LinOp> system) {
  auto A = SystemMatrix<V>(system, Name());
  // A missing factory is accepted, and a given one is checked for its kind only: it is not stored,
  // because ApplyRaw does both substitutions itself.
  for (const auto& f : {params.l_solver_factory, params.u_solver_factory})
    if (f && !dynamic_cast<const typename solver::LowerTrs<V, I>::Factory*>(f.get()) &&
        !dynamic_cast<const typename solver::UpperTrs<V, I>::Factory*>(f.get()))
      RaiseError(Name() << ": the factors are applied by LowerTrs and UpperTrs only, not by "
                 << f->get_name());
  std::unique_ptr<Factorised> F(new Factorised(std::move(exec), A->get_size()));
  F->Factorise(*A);
  return F;
}

// Works on the pattern of A alone; updates to absent positions are lost. Both factors share one
// row storage, split at diag_[i], and the unit diagonal of ILU's L is not stored. For the rows (4,
// 2) and (2, 5), ILU gets the factor 2 / 4 = 0.5 and the pivot 5 - 0.5 * 2 = 4, while IC gets the
// rows (2) and (1, 2).
template <class V, class I, bool Cholesky>
void Factorised<V, I, Cholesky>::Factorise(const matrix::Csr<V, I>& A) {
  const size_type n = A.get_size().rows;
  const I* ptr = A.get_const_row_ptrs();
  const I* col = A.get_const_col_idxs();
  const V* val = A.get_const_values();
  // Own copy of the rows (IC: the lower triangle only), columns ascending.
  ptr_.assign(n + 1, 0);
  col_.clear();
  val_.clear();
  diag_.assign(n, -1);
  std::vector<I> order;
  for (size_type i = 0; i < n; ++i) {
    order.resize(size_type(ptr[i + 1] - ptr[i]));
    std::iota(order.begin(), order.end(), ptr[i]);
    // Ascending order puts L before diag_[i] and U after it, and brings equal columns together for
    // the merge.
    std::sort(order.begin(), order.end(), [&](I a, I b) { return col[a] < col[b]; });
    for (size_type k = 0; k < order.size(); ++k) {
      const I c = col[order[k]];
      if (k > 0 && c == col[order[k - 1]]) {
        val_.back() += val[order[k]]; // a repeated entry adds up
        continue;
      }
      // IC never reads the upper triangle and so takes A as Hermitian; the diagonal ends each
      // stored row.
      if (Cholesky && size_type(c) > i)
        break;
      if (size_type(c) == i)
        diag_[i] = I(col_.size());
      col_.push_back(c);
      val_.push_back(val[order[k]]);
    }
    ptr_[i + 1] = I(col_.size());
    // An empty row fails here too. A stored zero passes and is left to the pivot checks below.
    if (diag_[i] < 0)
      RaiseError(Name() << ": row " << i << " has no diagonal entry");
  }
  std::vector<I> where(n, -1); // position of column j in the current row
  for (size_type i = 0; i < n; ++i) {
    for (I k = ptr_[i]; k < ptr_[i + 1]; ++k)
      where[size_type(col_[k])] = k;
    if constexpr (Cholesky) {
      // l_ik = (a_ik - sum_{m<k} l_im conj(l_km)) / l_kk; l_ii = sqrt(a_ii - sum |l_im|^2)
      for (I k = ptr_[i]; k < diag_[i]; ++k) {
        // kk < i, so row kk is finished. A column missing from row i has where = -1 and adds
        // nothing to the sum.
        const size_type kk = size_type(col_[k]);
        V s = val_[k];
        for (I q = ptr_[kk]; q < diag_[kk]; ++q) {
          const I pos = where[size_type(col_[q])];
          if (pos >= 0 && pos < k)
            s -= val_[pos] * Conj(val_[q]);
        }
        val_[k] = s / val_[diag_[kk]];
      }
      V d = val_[diag_[i]];
      for (I k = ptr_[i]; k < diag_[i]; ++k)
        d -= val_[k] * Conj(val_[k]);
      const double re = double(std::real(d));
      // The negated comparison also catches NaN.
      if (!(re > 0.0) || !std::isfinite(re))
        RaiseError(Name() << ": the matrix is not positive definite (pivot " << re << " in row " << i
                   << ")");
      val_[diag_[i]] = V(std::sqrt(std::real(d)));
    } else {
      for (I k = ptr_[i]; k < diag_[i]; ++k) {
        const size_type kk = size_type(col_[k]);
        // Row kk has passed its pivot check. k must ascend, as each step changes entries further
        // right that later steps use.
        const V pivot = val_[diag_[kk]];
        val_[k] /= pivot;
        const V f = val_[k];
        for (I q = diag_[kk] + 1; q < ptr_[kk + 1]; ++q) {
          const I pos = where[size_type(col_[q])];
          if (pos >= 0)
            val_[pos] -= f * val_[q];
        }
      }
      const V d = val_[diag_[i]];
      if (std::abs(d) == 0 || !std::isfinite(double(std::abs(d))))
        RaiseError(Name() << ": zero pivot in row " << i);
    }
    // Clears only what this row set, which is cheaper than refilling all n entries.
    for (I k = ptr_[i]; k < ptr_[i + 1]; ++k)
      where[size_type(col_[k])] = -1;
  }
}

// Both sweeps are serial, since each row needs results from earlier steps. r[i] is read before
// z[i] is written, so r and z may be one array. With the IC rows (2) and (1, 2) and r = (4, 6),
// the forward sweep gives (2, 2) and the backward one (0.5, 1).
template <class V, class I, bool Cholesky>
void Factorised<V, I, Cholesky>::ApplyRaw(const V* r, V* z) const {
  const size_type n = get_size().rows;
  // Forward: L y = r (ILU: unit diagonal), y in z.
  for (size_type i = 0; i < n; ++i) {
    V s = r[i];
    for (I k = ptr_[i]; k < diag_[i]; ++k)
      s -= val_[k] * z[col_[k]];
    z[i] = Cholesky ? s / val_[diag_[i]] : s;
  }
  if constexpr (Cholesky) {
    // Backward: L^H z = y, by columns of L^H (the rows of L).
    for (size_type i = n; i-- > 0;) {
      // All later rows have subtracted their share by now, so z[i] is final after the division and
      // can be pushed into the earlier entries.
      z[i] /= Conj(val_[diag_[i]]);
      for (I k = ptr_[i]; k < diag_[i]; ++k)
        z[col_[k]] -= Conj(val_[k]) * z[i];
    }
  } else {
    for (size_type i = n; i-- > 0;) {
      V s = z[i];
      for (I k = diag_[i] + 1; k < ptr_[i + 1]; ++k)
        s -= val_[k] * z[col_[k]];
      z[i] = s / val_[diag_[i]];
    }
  }
}

template <class V, class I, bool Cholesky>
void Factorised<V, I, Cholesky>::apply_impl(const LinOp* b, LinOp* x) const {
  ApplyDense<V>(*this, *this, b, x);
}

// The member templates are defined in this source file, so other units can link only the
// combinations instantiated here: four value types, each with int32 indices.
#define VRT_GKO_PRECONDITIONERS(V)                                                                 \
  template class Jacobi<V, int32>;                                                                 \
  template class Factorised<V, int32, false>;                                                      \
  template class Factorised<V, int32, true>;
VRT_GKO_PRECONDITIONERS(float)
VRT_GKO_PRECONDITIONERS(double)
VRT_GKO_PRECONDITIONERS(std::complex<float>)
VRT_GKO_PRECONDITIONERS(std::complex<double>)
#undef VRT_GKO_PRECONDITIONERS

} // namespace Tessaron::gko::preconditioner

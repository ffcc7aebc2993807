#include "VELAX/multigrid/smoother.hh"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <omp.h>

#include "General/Exception.hh"
#include "MatVec/SparseKernels.hh"

namespace Tessaron {

namespace {

// Below this many rows a Jacobi sweep runs on one thread.
constexpr int JACOBI_PARALLEL_MIN = 1 << 15;
// Rows per block of the fused passes: small enough that the blocks between
// the first and the last stage stay in cache.
constexpr UInt WAVE_BLOCK = 256;

// Stages and vectors of the fused passes.
enum StageKind { FROM_ZERO, SWEEP, RESIDUAL, PROLONG };
enum StageVector { NONE = -1, SOL = 0, WORK0 = 1, WORK1 = 2 };

template <class T> bool IsFiniteNonZero(const T& v) {
  return v != T(0.0) && std::isfinite(std::abs(v));
}

//! The fused passes work on vectors of the smoother's size and an
//! interpolation from a coarse vector.
template <class T>
void CheckFusedSizes(UInt n, const Vector<T>& rhs, const Vector<T>& sol,
                     const CRS_Matrix<Double>& P, const Vector<T>& coarse) {
  if (rhs.GetSize() != n || sol.GetSize() != n || P.GetNumRows() != n ||
      P.GetNumCols() != coarse.GetSize())
    RaiseError("AMG: a smoothing pass over " << n << " rows with vectors of " << rhs.GetSize()
               << " and " << sol.GetSize() << " entries and a " << P.GetNumRows() << " x "
               << P.GetNumCols() << " interpolation to " << coarse.GetSize() << " entries");
}

// The entries of a matrix as the sweeps read them: entry k's value and the
// entry of x it multiplies in row i, from the plain or the compact arrays.
template <class T> struct PlainEntries {
  const UInt* colInd;
  const T* val;
  const T& Value(UInt k) const { return val[k]; }
  const T& Of(const T* x, UInt, UInt k) const { return x[colInd[k]]; }
};

template <class T> struct CompactEntries {
  const std::int16_t* offset;
  const std::uint8_t* valueIndex;
  const T* table;
  const T& Value(UInt k) const { return table[valueIndex[k]]; }
  const T& Of(const T* x, UInt i, UInt k) const { return x[std::ptrdiff_t(i) + offset[k]]; }
};

//! Rows first to last of a Jacobi sweep: to = from + omega D^-1 (rhs - A from),
//! each row summed from rhs in stored order. Two rows at a time, so that
//! their sums overlap in the processor.
template <class T, class E>
void SweepRows(const E& a, const UInt* rp, UInt first, UInt last, const T* rhs, const T* inv,
               double om, const T* from, T* to) {
  UInt i = first;
  for (; i + 1 < last; i += 2) {
    T s0 = rhs[i], s1 = rhs[i + 1];
    UInt k0 = rp[i], k1 = rp[i + 1];
    const UInt end0 = k1, end1 = rp[i + 2];
    for (; k0 < end0 && k1 < end1; ++k0, ++k1) {
      s0 -= a.Value(k0) * a.Of(from, i, k0);
      s1 -= a.Value(k1) * a.Of(from, i + 1, k1);
    }
    for (; k0 < end0; ++k0)
      s0 -= a.Value(k0) * a.Of(from, i, k0);
    for (; k1 < end1; ++k1)
      s1 -= a.Value(k1) * a.Of(from, i + 1, k1);
    to[i] = om * inv[i] * s0 + from[i];
    to[i + 1] = om * inv[i + 1] * s1 + from[i + 1];
  }
  for (; i < last; ++i) {
    T sum = rhs[i];
    for (UInt k = rp[i]; k < rp[i + 1]; ++k)
      sum -= a.Value(k) * a.Of(from, i, k);
    to[i] = om * inv[i] * sum + from[i];
  }
}

//! Rows first to last of the residual rhs - A x as CompRes forms it, each
//! scattered into coarse through its row of P (the column-wise product
//! with P^T), with P's values or the row's one weight.
template <class T, class E>
void ResidualRows(const E& a, const UInt* rp, UInt first, UInt last, const T* rhs, const T* x,
                  const UInt* pPtr, const UInt* pCol, const Double* pVal, const Double* pw,
                  T* coarse) {
  for (UInt i = first; i < last; ++i) {
    T ax = T();
    for (UInt k = rp[i]; k < rp[i + 1]; ++k)
      MulAdd(ax, a.Value(k), a.Of(x, i, k));
    T r = rhs[i];
    r -= ax;
    if (pw) {
      const Double w = pw[i];
      for (UInt k = pPtr[i]; k < pPtr[i + 1]; ++k)
        MulAdd(coarse[pCol[k]], w, r);
    } else {
      for (UInt k = pPtr[i]; k < pPtr[i + 1]; ++k)
        MulAdd(coarse[pCol[k]], pVal[k], r);
    }
  }
}

} // namespace

template <class T>
bool CompactRows<T>::Build(const SmootherRows<T>& a) {
  Clear();
  constexpr int MAX_VALUES = 256;
  constexpr std::ptrdiff_t MAX_OFFSET = 32767;
  const UInt nnz = a.rowPtr[a.n];
  offset.resize(nnz);
  valueIndex.resize(nnz);
  // Distinct values by their bits in a small open-addressed table.
  constexpr UInt SLOTS = 1024;
  std::vector<int> slot(SLOTS, -1);
  for (UInt i = 0; i < a.n; ++i)
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
      const std::ptrdiff_t d = std::ptrdiff_t(a.colInd[k]) - std::ptrdiff_t(i);
      if (d > MAX_OFFSET || d < -MAX_OFFSET) {
        Clear();
        return false;
      }
      offset[k] = std::int16_t(d);
      std::uint64_t bits[sizeof(T) / 8];
      std::memcpy(bits, &a.val[k], sizeof(T));
      // The high bits of a double (sign, exponent) are folded into the low
      // ones before the product: values of one exponent must not share a slot.
      std::uint64_t h = 0;
      for (std::uint64_t b : bits)
        h = (h ^ b ^ (b >> 32)) * 0x9E3779B97F4A7C15ull;
      UInt s = UInt(h >> 54) % SLOTS;
      while (slot[s] >= 0 && std::memcmp(&table[slot[s]], &a.val[k], sizeof(T)) != 0)
        s = (s + 1) % SLOTS;
      if (slot[s] < 0) {
        if (int(table.size()) == MAX_VALUES) {
          Clear();
          return false;
        }
        slot[s] = int(table.size());
        table.push_back(a.val[k]);
      }
      valueIndex[k] = std::uint8_t(slot[s]);
    }
  rowPtr = a.rowPtr;
  colInd = a.colInd;
  val = a.val;
  return true;
}

template <class T>
void CompactRows<T>::Clear() {
  offset = {};
  valueIndex = {};
  table = {};
  rowPtr = nullptr;
  colInd = nullptr;
  val = nullptr;
}

std::vector<Double> UniformRowWeights(const CRS_Matrix<Double>& P) {
  const UInt n = P.GetNumRows();
  const UInt* rp = P.GetRowPointer();
  const Double* val = P.GetDataPointer();
  std::vector<Double> weights(n, 0.0);
  for (UInt i = 0; i < n; ++i)
    for (UInt k = rp[i]; k < rp[i + 1]; ++k) {
      // Compared as bits: the pass must multiply by exactly P's value.
      if (k > rp[i] && std::memcmp(&val[k], &val[rp[i]], sizeof(Double)) != 0)
        return {};
      weights[i] = val[k];
    }
  return weights;
}

template <class T>
const CRS_Matrix<T>& SmootherMatrix(const StdMatrix& A) {
  const auto* crs = dynamic_cast<const CRS_Matrix<T>*>(&A);
  if (crs == nullptr)
    RaiseError("AMG: the smoothers need a compressed-row system matrix (sparseNonSym)");
  return *crs;
}

template <class T>
SmootherRows<T> RowsOf(const StdMatrix& A) {
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  return {crs.GetNumRows(), crs.GetRowPointer(), crs.GetColPointer(), crs.GetDiagPointer(),
          crs.GetDataPointer()};
}

template <class T>
bool PointSmoother<T>::Setup(const StdMatrix& A) {
  const SmootherRows<T> a = RowsOf<T>(A);
  invDiag.resize(a.n);
  for (UInt i = 0; i < a.n; ++i) {
    const UInt d = a.diagPos[i];
    if (a.rowPtr[i] == a.rowPtr[i + 1] || a.colInd[d] != i || !IsFiniteNonZero(a.val[d]))
      return false;
    invDiag[i] = T(1.0) / a.val[d];
  }
  size = int(a.n);
  this->isSetup = true;
  return true;
}

template <class T>
void PointSmoother<T>::Reset() {
  invDiag = {};
  size = 0;
  omega = 1.0;
  this->isSetup = false;
}

template <class T>
bool Jacobi<T>::Setup(const StdMatrix& A) {
  if (!PointSmoother<T>::Setup(A))
    return false;
  work.resize(this->size);
  work2.resize(this->size);
  const SmootherRows<T> a = RowsOf<T>(A);
  SetupBlocks(a);
  compact.Build(a);
  return true;
}

template <class T>
void Jacobi<T>::SetupBlocks(const SmootherRows<T>& a) {
  const UInt blocks = (a.n + WAVE_BLOCK - 1) / WAVE_BLOCK;
  reach.assign(blocks, 0);
  lastReader.assign(blocks, 0);
  for (UInt q = 0; q < blocks; ++q) {
    UInt lo = q, hi = q; // every row reads its own entry
    for (UInt i = q * WAVE_BLOCK; i < std::min(a.n, (q + 1) * WAVE_BLOCK); ++i)
      for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
        lo = std::min(lo, a.colInd[k] / WAVE_BLOCK);
        hi = std::max(hi, a.colInd[k] / WAVE_BLOCK);
      }
    reach[q] = std::max(hi, q > 0 ? reach[q - 1] : 0);
    // Blocks that may read block lo and every block after it.
    lastReader[lo] = std::max(lastReader[lo], q);
  }
  for (UInt q = 1; q < blocks; ++q)
    lastReader[q] = std::max({lastReader[q], lastReader[q - 1], q});
}

template <class T>
bool Jacobi<T>::Fusable(UInt rows) const {
  return omp_get_max_threads() == 1 || int(rows) < JACOBI_PARALLEL_MIN;
}

template <class T>
bool Jacobi<T>::SmoothRestrict(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol,
                               int count, bool zeroStart, const CRS_Matrix<Double>& P,
                               Vector<T>& coarse, const Double* rowWeights) {
  if (!this->Prepare(A, false) || !Fusable(this->size))
    return false;
  CheckFusedSizes(this->size, rhs, sol, P, coarse);
  if (!PlanStages(false, std::max(count, 0), zeroStart, true))
    return false;
  std::fill(coarse.GetPointer(), coarse.GetPointer() + coarse.GetSize(), T(0.0));
  pWeights = rowWeights;
  RunStages(RowsOf<T>(A), rhs.GetPointer(), sol.GetPointer(), P, coarse.GetPointer(), nullptr);
  pWeights = nullptr;
  return true;
}

template <class T>
bool Jacobi<T>::ProlongSmooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol,
                              int count, const CRS_Matrix<Double>& P, const Vector<T>& coarse,
                              const Double* rowWeights) {
  if (!this->Prepare(A, false) || !Fusable(this->size))
    return false;
  CheckFusedSizes(this->size, rhs, sol, P, coarse);
  if (!PlanStages(true, std::max(count, 0), false, false))
    return false;
  pWeights = rowWeights;
  RunStages(RowsOf<T>(A), rhs.GetPointer(), sol.GetPointer(), P, nullptr, coarse.GetPointer());
  pWeights = nullptr;
  return true;
}

template <class T>
bool Jacobi<T>::PlanStages(bool prolongFirst, int count, bool zeroStart, bool restrictLast) {
  // Sweep k writes the work vectors in turn, the last one sol.
  stages.clear();
  if (prolongFirst)
    stages.push_back({PROLONG, NONE, SOL});
  for (int k = 0; k < count; ++k) {
    const bool fromZero = k == 0 && zeroStart && !prolongFirst;
    const int in = fromZero ? NONE : stages.empty() ? SOL : stages.back().out;
    stages.push_back({fromZero ? FROM_ZERO : SWEEP, in,
                      k + 1 == count ? SOL : (k % 2 == 0 ? WORK0 : WORK1)});
  }
  if (restrictLast)
    stages.push_back({RESIDUAL, SOL, NONE});
  // A stage that overwrites a vector waits until every stage reading the
  // vector's previous contents has passed all readers of the block.
  for (int s = 0; s < int(stages.size()); ++s) {
    Stage& st = stages[s];
    if (st.out == NONE || st.kind == PROLONG) // PROLONG updates its own rows only
      continue;
    int writer = s - 1;
    while (writer >= 0 && stages[writer].out != st.out)
      --writer;
    for (int t = writer + 1; t <= s; ++t)
      if (stages[t].in == st.out) {
        if (t == s)
          return false; // one sweep reading and writing sol
        st.guard = t;
      }
  }
  return true;
}

template <class T>
void Jacobi<T>::RunStages(const SmootherRows<T>& a, const T* rhs, T* sol,
                          const CRS_Matrix<Double>& P, T* coarseOut, const T* coarseIn) {
  const UInt blocks = UInt(reach.size());
  for (UInt q = 0; q < blocks; ++q)
    Advance(int(stages.size()) - 1, q, a, rhs, sol, P, coarseOut, coarseIn);
}

template <class T>
void Jacobi<T>::Advance(int s, UInt block, const SmootherRows<T>& a, const T* rhs, T* sol,
                        const CRS_Matrix<Double>& P, T* coarseOut, const T* coarseIn) {
  Stage& st = stages[s];
  T* vectors[3] = {sol, work.data(), work2.data()};
  const T* inv = this->invDiag.data();
  const double om = this->omega;
  const UInt* pPtr = P.GetRowPointer();
  const UInt* pCol = P.GetColPointer();
  const Double* pVal = P.GetDataPointer();
  const Double* pw = pWeights;
  const bool packed = compact.Describes(a);
  const PlainEntries<T> plain{a.colInd, a.val};
  const CompactEntries<T> small{compact.offset.data(), compact.valueIndex.data(), compact.table.data()};
  while (st.done <= block) {
    const UInt q = st.done;
    // The previous stage must have written every block this one reads.
    if (s > 0)
      Advance(s - 1, st.kind == PROLONG || st.kind == FROM_ZERO ? q : reach[q], a, rhs, sol, P,
              coarseOut, coarseIn);
    if (st.guard >= 0)
      Advance(st.guard, lastReader[q], a, rhs, sol, P, coarseOut, coarseIn);
    const UInt first = q * WAVE_BLOCK, last = std::min(a.n, first + WAVE_BLOCK);
    const T* from = st.in == NONE ? nullptr : vectors[st.in];
    T* to = st.out == NONE ? nullptr : vectors[st.out];
    switch (st.kind) {
    case FROM_ZERO: // rhs - A 0 is rhs
      for (UInt i = first; i < last; ++i)
        to[i] = om * inv[i] * rhs[i];
      break;
    case SWEEP:
      if (packed)
        SweepRows(small, a.rowPtr, first, last, rhs, inv, om, from, to);
      else
        SweepRows(plain, a.rowPtr, first, last, rhs, inv, om, from, to);
      break;
    case RESIDUAL: // as CompRes, then the column-wise product with P^T
      if (packed)
        ResidualRows(small, a.rowPtr, first, last, rhs, from, pPtr, pCol, pVal, pw, coarseOut);
      else
        ResidualRows(plain, a.rowPtr, first, last, rhs, from, pPtr, pCol, pVal, pw, coarseOut);
      break;
    case PROLONG: // as MultAdd with P
      for (UInt i = first; i < last; ++i) {
        T sum = T();
        if (pw) {
          const Double w = pw[i];
          for (UInt k = pPtr[i]; k < pPtr[i + 1]; ++k)
            MulAdd(sum, w, coarseIn[pCol[k]]);
        } else {
          for (UInt k = pPtr[i]; k < pPtr[i + 1]; ++k)
            MulAdd(sum, pVal[k], coarseIn[pCol[k]]);
        }
        to[i] += sum;
      }
      break;
    }
    ++st.done;
  }
}

template <class T>
void Jacobi<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                       bool forceSetup) {
  Sweeps(A, rhs, sol, 1, false, forceSetup);
}

template <class T>
void Jacobi<T>::SmoothSweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                             int count, bool zeroStart) {
  Sweeps(A, rhs, sol, count, zeroStart, false);
}

template <class T>
void Jacobi<T>::Sweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int count,
                       bool zeroStart, bool forceSetup) {
  if (count <= 0 || !this->Prepare(A, forceSetup))
    return;
  const SmootherRows<T> a = RowsOf<T>(A);
  const T* b = rhs.GetPointer();
  const T* inv = this->invDiag.data();
  const int n = this->size;
  const double om = this->omega;
  const bool parallel = n >= JACOBI_PARALLEL_MIN;
  T* x = sol.GetPointer();
  T* from = x;
  T* to = work.data();
  int sweep = 0;
  if (zeroStart) {
    // rhs - A 0 is rhs: the first sweep needs no product.
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i)
      x[i] = om * inv[i] * b[i];
    sweep = 1;
  }
  const PlainEntries<T> entries{a.colInd, a.val};
  const int blocks = int((UInt(n) + WAVE_BLOCK - 1) / WAVE_BLOCK);
  for (; sweep < count; ++sweep) {
    // Every row from the old values only: any split of the rows gives the same numbers.
#pragma omp parallel for schedule(static) if (parallel)
    for (int q = 0; q < blocks; ++q)
      SweepRows(entries, a.rowPtr, UInt(q) * WAVE_BLOCK, std::min(UInt(n), UInt(q + 1) * WAVE_BLOCK),
                b, inv, om, from, to);
    std::swap(from, to);
  }
  if (from != x) {
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i)
      x[i] = from[i];
  }
}

template <class T>
void Jacobi<T>::Reset() {
  // Released, not only emptied: a reset level gives its memory back.
  work = {};
  work2 = {};
  compact.Clear();
  reach = {};
  lastReader = {};
  stages = {};
  PointSmoother<T>::Reset();
}

template <class T>
void GaussSeidel<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                            bool forceSetup) {
  if (!this->Prepare(A, forceSetup))
    return;
  const SmootherRows<T> a = RowsOf<T>(A);
  const T* b = rhs.GetPointer();
  const T* inv = this->invDiag.data();
  const double om = this->omega;
  T* x = sol.GetPointer();
  for (int i = 0; i < this->size; ++i) {
    T s = b[i];
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k)
      if (k != a.diagPos[i])
        s -= a.val[k] * x[a.colInd[k]];
    if (om != 1.0)
      x[i] += om * (s * inv[i] - x[i]);
    else
      x[i] = s * inv[i];
  }
}

template struct CompactRows<Double>;
template struct CompactRows<Complex>;
template class PointSmoother<Double>;
template class PointSmoother<Complex>;
template class Jacobi<Double>;
template class Jacobi<Complex>;
template class GaussSeidel<Double>;
template class GaussSeidel<Complex>;
template const CRS_Matrix<Double>& SmootherMatrix(const StdMatrix&);
template const CRS_Matrix<Complex>& SmootherMatrix(const StdMatrix&);
template SmootherRows<Double> RowsOf(const StdMatrix&);
template SmootherRows<Complex> RowsOf(const StdMatrix&);

} // namespace Tessaron

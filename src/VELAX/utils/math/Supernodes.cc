#include "VELAX/utils/math/Supernodes.hh"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "General/Exception.hh"
#include "Utils/NumericLibraries.hh"

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, std::size_t, std::size_t);
}

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, dgemm_);
VRT_LAZY_FUNCTION(LapackLibrary, zgemm_);

} // namespace

void FactorPattern(UInt n, const UInt* rp, const UInt* ci, std::vector<UInt>& R, std::vector<UInt>& col,
                   const char* who) {
  constexpr UInt NO_COLUMN = std::numeric_limits<UInt>::max();
  R.assign(std::size_t(n) + 1, 0);
  col.clear();
  col.reserve(rp[n]);
  std::vector<UInt> childHead(n, NO_COLUMN), childNext(n, NO_COLUMN), mark(n, NO_COLUMN);
  std::vector<UInt> column;
  column.reserve(n);
  for (UInt f = 0; f < n; ++f) {
    column.clear();
    // The children first: a single child and nothing new from A (the common
    // case inside a supernode) leave the column sorted already.
    for (UInt child = childHead[f]; child != NO_COLUMN; child = childNext[child])
      for (UInt k = R[child] + 1; k < R[child + 1]; ++k)
        if (mark[col[k]] != f) {
          mark[col[k]] = f;
          column.push_back(col[k]);
        }
    for (UInt k = rp[f] + 1; k < rp[f + 1]; ++k)
      if (mark[ci[k]] != f) {
        mark[ci[k]] = f;
        column.push_back(ci[k]);
      }
    if (!std::is_sorted(column.begin(), column.end()))
      std::sort(column.begin(), column.end());
    if (std::uint64_t(col.size()) + column.size() > std::numeric_limits<UInt>::max())
      RaiseError(who << ": the factor of this " << n << " x " << n
                 << " matrix has more entries than a 32-bit index can count");
    col.insert(col.end(), column.begin(), column.end());
    R[f + 1] = UInt(col.size());
    // A column with a single entry has nothing to pass to its parent.
    if (column.size() >= 2) {
      childNext[f] = childHead[column[0]];
      childHead[column[0]] = f;
    }
  }
}

void GemmNT(int m, int n, int k, Double alpha, const Double* a, int lda, const Double* b, int ldb, Double beta,
            Double* c, int ldc) {
  dgemm_("N", "T", &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

void GemmNT(int m, int n, int k, Complex alpha, const Complex* a, int lda, const Complex* b, int ldb, Complex beta,
            Complex* c, int ldc) {
  zgemm_("N", "T", &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

namespace {

//! Products of fewer multiply-adds run as plain loops: there a BLAS call
//! costs more than it saves.
constexpr std::size_t BLAS_WORK = 2048;
//! Column strips of a product onto a symmetric block: little of the upper
//! triangle is formed, and a strip to scatter is still in the cache.
constexpr UInt STRIP = 128;

} // namespace

template <class T>
void SubtractLowerProduct(T* X, UInt ldx, const UInt* rel, UInt rows, UInt k, UInt inner, const T* A, UInt lda,
                          const T* B, UInt ldb, std::vector<T>& work) {
  if (rows == 0 || k == 0)
    return;
  if (rel && rel[rows - 1] - rel[0] == rows - 1) {
    // Consecutive rows (and so columns): the block is addressed directly.
    X += std::size_t(rel[0]) * ldx + rel[0];
    rel = nullptr;
  }
  if (std::size_t(rows) * k * inner < BLAS_WORK) {
    for (UInt j = 0; j < k; ++j) {
      T* x = X + std::size_t(rel ? rel[j] : j) * ldx;
      for (UInt t = 0; t < inner; ++t) {
        const T* a = A + std::size_t(t) * lda;
        const T b = B[j + std::size_t(t) * ldb];
        if (rel)
          for (UInt i = j; i < rows; ++i)
            x[rel[i]] -= a[i] * b;
        else
          for (UInt i = j; i < rows; ++i)
            x[i] -= a[i] * b;
      }
    }
    return;
  }
  if (rel && work.size() < std::size_t(rows) * STRIP)
    work.resize(std::size_t(rows) * STRIP);
  for (UInt j0 = 0; j0 < k; j0 += STRIP) {
    const UInt width = std::min(k, j0 + STRIP) - j0;
    const UInt height = rows - j0;
    if (!rel) {
      GemmNT(int(height), int(width), int(inner), T(-1.0), A + j0, int(lda), B + j0, int(ldb), T(1.0),
             X + std::size_t(j0) * ldx + j0, int(ldx));
      continue;
    }
    GemmNT(int(height), int(width), int(inner), T(1.0), A + j0, int(lda), B + j0, int(ldb), T(0.0), work.data(),
           int(height));
    for (UInt j = j0; j < j0 + width; ++j) {
      T* x = X + std::size_t(rel[j]) * ldx;
      const T* c = work.data() + std::size_t(j - j0) * height - j0;
      for (UInt i = j; i < rows; ++i)
        x[rel[i]] -= c[i];
    }
  }
}

template void SubtractLowerProduct(Double*, UInt, const UInt*, UInt, UInt, UInt, const Double*, UInt, const Double*,
                                   UInt, std::vector<Double>&);
template void SubtractLowerProduct(Complex*, UInt, const UInt*, UInt, UInt, UInt, const Complex*, UInt,
                                   const Complex*, UInt, std::vector<Complex>&);

void Supernodes::Analyse(UInt n, const UInt* R, const UInt* col) {
  n_ = n;
  superStart_.clear();
  superOf_.assign(n, 0);
  auto count = [R](UInt j) { return R[j + 1] - R[j]; };
  for (UInt j = 0; j < n; ++j) {
    // Column j - 1 continues into j when its structure is j followed by
    // exactly the structure of column j (that of j holds the rest of it).
    const bool joins = j > 0 && count(j - 1) == count(j) + 1 && col[R[j - 1]] == j;
    if (!joins)
      superStart_.push_back(j);
    superOf_[j] = UInt(superStart_.size()) - 1;
  }
  superStart_.push_back(n);
  const UInt ns = GetNumSupernodes();
  superRows_.resize(ns);
  blockStart_.resize(std::size_t(ns) + 1);
  blockStart_[0] = 0;
  for (UInt s = 0; s < ns; ++s) {
    superRows_[s] = Width(s) + count(superStart_[s + 1] - 1);
    blockStart_[s + 1] = blockStart_[s] + std::size_t(superRows_[s]) * Width(s);
  }
  localRow_.assign(n, 0);
  relative_.assign(n, 0);
  nextRow_.assign(ns, 0);
  listHead_.assign(ns, NONE);
  listNext_.assign(ns, NONE);
}

void Supernodes::StartLists() { std::fill(listHead_.begin(), listHead_.end(), NONE); }

void Supernodes::MapRows(UInt s, const UInt* R, const UInt* col) {
  for (UInt p = 0; p < superRows_[s]; ++p)
    localRow_[Row(s, p, R, col)] = p;
}

UInt Supernodes::GatherRows(UInt s, UInt d, const UInt* R, const UInt* col, UInt& k) {
  // All of them are rows of s: the structure of a column holds that of
  // every descendant below it.
  const UInt end = superStart_[s + 1];
  const UInt pd = nextRow_[d];
  const UInt rows = superRows_[d] - pd;
  k = 0;
  for (UInt p = 0; p < rows; ++p) {
    const UInt r = Row(d, pd + p, R, col);
    relative_[p] = localRow_[r];
    if (r < end)
      k = p + 1;
  }
  return rows;
}

void Supernodes::Advance(UInt d, UInt used, const UInt* R, const UInt* col) {
  nextRow_[d] += used;
  if (nextRow_[d] < superRows_[d]) {
    const UInt target = superOf_[Row(d, nextRow_[d], R, col)];
    listNext_[d] = listHead_[target];
    listHead_[target] = d;
  }
}

void Supernodes::Enlist(UInt s, const UInt* R, const UInt* col) {
  nextRow_[s] = 0;
  Advance(s, Width(s), R, col);
}

} // namespace Tessaron

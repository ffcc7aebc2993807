// The threshold ILU of the iterative-solver layer (ilut and iluc): row by
// row, w = a_i - sum l_ik u_k over the kept l_ik in column order; small
// entries dropped, the largest kept up to the fill bound.

#include <algorithm>
#include <cmath>

#include "VELAX/external/lis/LisInternals.hh"

namespace Tessaron::lis {

namespace {

//! Keeps the at most count largest entries of (cols, vals) by magnitude,
//! then sorts them by column.
void KeepLargest(std::vector<LIS_INT>& cols, std::vector<double>& vals, std::size_t count) {
  std::vector<std::size_t> order(cols.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  if (order.size() > count) {
    std::nth_element(order.begin(), order.begin() + std::ptrdiff_t(count), order.end(),
                     [&](std::size_t a, std::size_t b) {
                       return std::abs(vals[a]) > std::abs(vals[b]) ||
                              (std::abs(vals[a]) == std::abs(vals[b]) && cols[a] < cols[b]);
                     });
    order.resize(count);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cols[a] < cols[b]; });
  std::vector<LIS_INT> c;
  std::vector<double> v;
  for (std::size_t k : order) {
    c.push_back(cols[k]);
    v.push_back(vals[k]);
  }
  cols.swap(c);
  vals.swap(v);
}

} // namespace

int BuildIlut(const Csr& A, double drop, double rate, PreconObject& M) {
  const LIS_INT n = A.n;
  M.lPtr.assign(1, 0);
  M.uPtr.assign(1, 0);
  M.lCol.clear();
  M.uCol.clear();
  M.lVal.clear();
  M.uVal.clear();
  std::vector<double> w(std::size_t(n), 0.0);
  std::vector<char> used(std::size_t(n), 0);
  std::vector<LIS_INT> pattern;
  for (LIS_INT i = 0; i < n; ++i) {
    pattern.clear();
    double norm = 0.0;
    std::size_t lowerCount = 0, upperCount = 0;
    for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
      const LIS_INT j = LIS_INT(A.index[k]);
      if (!used[j]) {
        used[j] = 1;
        pattern.push_back(j);
      }
      w[j] += A.value[k];
      norm += A.value[k] * A.value[k];
      (j < i ? lowerCount : upperCount) += 1;
    }
    const std::size_t count = A.ptr[i + 1] - A.ptr[i];
    const double tau = count ? drop * std::sqrt(norm) / double(count) : 0.0;
    if (!used[i]) {
      used[i] = 1;
      pattern.push_back(i);
    }
    // Eliminate with the rows of U in column order; fill joins the pattern.
    std::vector<LIS_INT> lCols;
    std::vector<double> lVals;
    while (true) {
      // The smallest not yet eliminated lower column.
      LIS_INT k = n;
      for (LIS_INT j : pattern)
        if (j < i && used[j] == 1 && j < k)
          k = j;
      if (k == n)
        break;
      used[k] = 2;
      const double factor = w[k] / M.uVal[std::size_t(M.uPtr[k])];
      w[k] = 0.0;
      if (std::abs(factor) < tau)
        continue;
      lCols.push_back(k);
      lVals.push_back(factor);
      for (LIS_INT q = M.uPtr[k] + 1; q < M.uPtr[k + 1]; ++q) {
        const LIS_INT j = M.uCol[std::size_t(q)];
        if (!used[j]) {
          used[j] = 1;
          pattern.push_back(j);
        }
        w[j] -= factor * M.uVal[std::size_t(q)];
      }
    }
    std::vector<LIS_INT> uCols;
    std::vector<double> uVals;
    const double diag = w[i];
    for (LIS_INT j : pattern) {
      if (j > i && std::abs(w[j]) >= tau) {
        uCols.push_back(j);
        uVals.push_back(w[j]);
      }
      w[j] = 0.0;
      used[j] = 0;
    }
    if (diag == 0.0 || !std::isfinite(diag))
      return LIS_BREAKDOWN;
    KeepLargest(lCols, lVals, std::max<std::size_t>(1, std::size_t(rate * double(lowerCount))));
    KeepLargest(uCols, uVals, std::max<std::size_t>(1, std::size_t(rate * double(upperCount))));
    M.lCol.insert(M.lCol.end(), lCols.begin(), lCols.end());
    M.lVal.insert(M.lVal.end(), lVals.begin(), lVals.end());
    M.lPtr.push_back(LIS_INT(M.lCol.size()));
    M.uCol.push_back(i);
    M.uVal.push_back(diag);
    M.uCol.insert(M.uCol.end(), uCols.begin(), uCols.end());
    M.uVal.insert(M.uVal.end(), uVals.begin(), uVals.end());
    M.uPtr.push_back(LIS_INT(M.uCol.size()));
  }
  return LIS_SUCCESS;
}

void PreconObject::ApplyIlut(const double* r, double* z, bool transposed) const {
  if (!transposed) {
    for (LIS_INT i = 0; i < n; ++i) {
      double s = r[i];
      for (LIS_INT k = lPtr[i]; k < lPtr[i + 1]; ++k)
        s -= lVal[std::size_t(k)] * z[lCol[std::size_t(k)]];
      z[i] = s;
    }
    for (LIS_INT i = n; i-- > 0;) {
      double s = z[i];
      for (LIS_INT k = uPtr[i] + 1; k < uPtr[i + 1]; ++k)
        s -= uVal[std::size_t(k)] * z[uCol[std::size_t(k)]];
      z[i] = s / uVal[std::size_t(uPtr[i])];
    }
    return;
  }
  // M^T = U^T L^T: solve U^T y = r forward, then L^T z = y backward, by
  // scattering the rows.
  std::copy(r, r + n, z);
  for (LIS_INT i = 0; i < n; ++i) {
    z[i] /= uVal[std::size_t(uPtr[i])];
    for (LIS_INT k = uPtr[i] + 1; k < uPtr[i + 1]; ++k)
      z[uCol[std::size_t(k)]] -= uVal[std::size_t(k)] * z[i];
  }
  for (LIS_INT i = n; i-- > 0;)
    for (LIS_INT k = lPtr[i]; k < lPtr[i + 1]; ++k)
      z[lCol[std::size_t(k)]] -= lVal[std::size_t(k)] * z[i];
}

} // namespace Tessaron::lis

#ifndef TESSARON_TESTS_VELAX_SOLVERFIXTURES_HH
#define TESSARON_TESTS_VELAX_SOLVERFIXTURES_HH

// Small matrices, parameter trees and warning capture for the
// preconditioner and solver tests.

#include <complex>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ParamTestSupport.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "NumpyReference.hh"
#include "SparseFixtures.hh"
#include "VELAX/precond/BasePrecond.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! A square n x n matrix of row-major dense values; zeros are not stored
//! except on the diagonal.
template <class T>
std::unique_ptr<CRS_Matrix<T>> CrsFromDense(UInt n, const std::vector<T>& dense) {
  Entries entries;
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      if (i == j || dense[i * n + j] != T(0.0))
        entries.push_back({i, j});
  auto m = CrsOf<T>(n, entries);
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      if (i == j || dense[i * n + j] != T(0.0))
        m->SetMatrixEntry(i, j, dense[i * n + j], false);
  return m;
}

//! The symmetric storage of the upper triangle of a symmetric dense matrix.
template <class T>
std::unique_ptr<SCRS_Matrix<T>> ScrsFromDense(UInt n, const std::vector<T>& dense) {
  Entries upper;
  for (UInt i = 0; i < n; ++i)
    for (UInt j = i + 1; j < n; ++j)
      if (dense[i * n + j] != T(0.0))
        upper.push_back({i, j});
  auto m = ScrsOf<T>(n, Symmetric(n, upper));
  for (UInt i = 0; i < n; ++i)
    for (UInt j = i; j < n; ++j)
      if (i == j || dense[i * n + j] != T(0.0))
        m->SetMatrixEntry(i, j, dense[i * n + j], true);
  return m;
}

//! Dense values of the 1-D Laplacian tridiag(-1, 2, -1) plus shift on the diagonal.
inline std::vector<Double> Laplace1D(UInt n, Double shift = 0.0) {
  std::vector<Double> d(n * n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    d[i * n + i] = 2.0 + shift;
    if (i + 1 < n)
      d[i * n + i + 1] = d[(i + 1) * n + i] = -1.0;
  }
  return d;
}

//! scipy's eigenvalues of (l^2 M + l C + K) x = 0 for n x n row-major K, C
//! and M, sorted (eig of the first companion pencil); empty when the script
//! fails, its output in *log.
inline std::vector<std::complex<double>> QuadraticPencilEigenvalues(const std::vector<Double>& k,
                                                                    const std::vector<Double>& c,
                                                                    const std::vector<Double>& m,
                                                                    std::string* log) {
  const char* const script = R"(import sys, numpy as np, scipy.linalg as la
d = sys.argv[1]
K, C, M = (np.fromfile(d + '/' + x, dtype='<f8') for x in 'KCM')
n = int(round(len(K) ** 0.5))
K, C, M = (x.reshape(n, n) for x in (K, C, M))
Z, I = np.zeros((n, n)), np.identity(n)
A = np.block([[Z, I], [-K, -C]])
B = np.block([[I, Z], [Z, M]])
np.sort_complex(la.eig(A, B, right=False)).astype('<c16').tofile(d + '/ref')
)";
  TempDir dir;
  WriteDoubles(dir.File("K"), k.data(), k.size());
  WriteDoubles(dir.File("C"), c.data(), c.size());
  WriteDoubles(dir.File("M"), m.data(), m.size());
  if (RunReference(dir, script, log) != 0)
    return {};
  return ReadComplex(dir.File("ref"));
}

//! A parameter element named name holding the given key/value children.
inline std::shared_ptr<ParamNode> Element(const std::string& name,
                                          const std::vector<std::pair<std::string, std::string>>& kv = {}) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  for (const auto& [k, v] : kv)
    node->Get(k, ParamNode::APPEND)->SetValue(v);
  return node;
}

//! Set-up and apply through the abstract interface, as the callers do.
inline void SetupAs(BasePrecond& p, BaseMatrix& A) { p.Setup(A); }
inline void ApplyAs(BasePrecond& p, const BaseMatrix& A, const BaseVector& r, BaseVector& z) {
  p.Apply(A, r, z);
}

//! An information tree root, which inserts missing children.
inline std::shared_ptr<ParamNode> InfoRoot() {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName("info");
  return node;
}

//! The m x m grid operator with 4 + shift on the diagonal, -1 for the
//! neighbours in the grid rows and -1 + wind, -1 - wind left and right of a
//! node in the grid columns (wind 0: the five-point Laplacian).
template <class M>
std::unique_ptr<M> GridOperator(UInt m, Double wind = 0.0) {
  const UInt n = m * m;
  Entries upper;
  for (UInt a = 0; a < m; ++a)
    for (UInt b = 0; b < m; ++b) {
      if (b + 1 < m)
        upper.push_back({a * m + b, a * m + b + 1});
      if (a + 1 < m)
        upper.push_back({a * m + b, (a + 1) * m + b});
    }
  std::unique_ptr<M> A;
  if constexpr (std::is_same_v<M, SCRS_Matrix<Double>>)
    A = ScrsOf<Double>(n, Symmetric(n, upper));
  else
    A = CrsOf<Double>(n, Symmetric(n, upper));
  for (UInt i = 0; i < n; ++i)
    A->SetMatrixEntry(i, i, 4.0, false);
  for (auto [r, c] : upper) {
    const bool horizontal = c == r + 1;
    if constexpr (std::is_same_v<M, SCRS_Matrix<Double>>) {
      A->SetMatrixEntry(r, c, -1.0, true);
    } else {
      A->SetMatrixEntry(r, c, horizontal ? -1.0 + wind : -1.0, false);
      A->SetMatrixEntry(c, r, horizontal ? -1.0 - wind : -1.0, false);
    }
  }
  return A;
}

//! The files a reference script of tests/VELAX writes into a temporary
//! folder (with one BLAS thread), made once per test suite.
class ScriptOutput {
public:
  explicit ScriptOutput(const std::string& script) {
    const std::string path = std::string(std::getenv("VRT_TEST_DATA")) + "/../VELAX/" + script;
    status_ = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + path + " " + dir_.Path().string(), &log_);
  }
  int Status() const { return status_; }
  const std::string& Log() const { return log_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

private:
  TempDir dir_;
  int status_ = -1;
  std::string log_;
};

} // namespace Tessaron::Test

#endif

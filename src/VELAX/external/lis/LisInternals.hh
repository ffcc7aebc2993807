#ifndef TESSARON_VELAX_EXTERNAL_LIS_LISINTERNALS_HH
#define TESSARON_VELAX_EXTERNAL_LIS_LISINTERNALS_HH

// The objects behind the handles of the iterative-solver layer, its vector
// kernels and its methods. Used only inside the layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "MatVec/BlockedSum.hh"
#include "VELAX/external/lis/LisLayer.hh"

namespace Tessaron::lis {

struct MatrixObject {
  LIS_INT n = -1;
  LIS_INT nnz = 0;
  const std::uint32_t* ptr = nullptr;
  const std::uint32_t* index = nullptr;
  const double* value = nullptr;
  bool assembled = false;
  // The converted copy owns its arrays.
  std::vector<std::uint32_t> ownPtr, ownIndex;
  std::vector<double> ownValue;
};

struct VectorObject {
  std::vector<double> data;
};

struct Options {
  int solver = 2; // BiCG
  int precond = 0;
  int maxiter = 1000;
  double tol = 1e-12;
  int restart = 40;
  int ell = 2;
  double omega = 1.9;
  int irestart = 2;
  bool print = false;
  double ssorOmega = 1.0;
  int iluFill = 0;
  double ilutDrop = 0.05, ilutRate = 5.0;
  double ilucDrop = 0.05, ilucRate = 5.0;
  double saamgTheta = 0.05;
};

struct SolverObject {
  Options options;
  LIS_MATRIX matrix = nullptr;
  double time = 0.0;
  double residual = 0.0;
  int iterations = 0;
};

//! A preconditioner of the suite on the layer's own copy of the matrix.
struct SuitePrecon;

//! z = M^-1 r, or z = M^-T r when transposed (not for the suite's).
struct PreconObject {
  int type = 0;
  LIS_INT n = 0;
  LIS_INT blockSize = 1;
  //! Inverses of the diagonal blocks, row-major, block after block.
  std::vector<double> inverse;
  //! Threshold ILU factors, rows in column order: L strictly lower with a
  //! unit diagonal, U upper with its diagonal first.
  std::vector<LIS_INT> lPtr, lCol, uPtr, uCol;
  std::vector<double> lVal, uVal;
  //! ssor, iluk and saamg.
  std::shared_ptr<SuitePrecon> suite;
  void Apply(const double* r, double* z, bool transposed = false) const;
  void ApplyIlut(const double* r, double* z, bool transposed) const;
};

//! Rows from which the kernels run in parallel.
inline constexpr LIS_INT PARALLEL_ROWS = 1 << 14;

struct Csr {
  LIS_INT n;
  const std::uint32_t* ptr;
  const std::uint32_t* index;
  const double* value;
};

inline void SpMV(const Csr& A, const double* x, double* y) {
#pragma omp parallel for schedule(static) if (A.n >= PARALLEL_ROWS)
  for (LIS_INT i = 0; i < A.n; ++i) {
    double s = 0.0;
    for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      s += A.value[k] * x[A.index[k]];
    y[i] = s;
  }
}

//! y = A^T x (a scatter, sequential).
inline void SpMVT(const Csr& A, const double* x, double* y) {
  for (LIS_INT i = 0; i < A.n; ++i)
    y[i] = 0.0;
  for (LIS_INT i = 0; i < A.n; ++i)
    for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      y[A.index[k]] += A.value[k] * x[i];
}

inline double Dot(LIS_INT n, const double* x, const double* y) {
  return ReduceSum<double>(UInt(n), [&](UInt i) { return x[i] * y[i]; });
}

//! y = a x + b y.
inline void Axpby(LIS_INT n, double a, const double* x, double b, double* y) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (LIS_INT i = 0; i < n; ++i)
    y[i] = a * x[i] + b * y[i];
}

//! r = b - A x.
inline void Residual(const Csr& A, const double* b, const double* x, double* r) {
#pragma omp parallel for schedule(static) if (A.n >= PARALLEL_ROWS)
  for (LIS_INT i = 0; i < A.n; ++i) {
    double s = b[i];
    for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      s -= A.value[k] * x[A.index[k]];
    r[i] = s;
  }
}

//! What a method hands back; x holds the last iterate in any case.
struct MethodResult {
  int code = LIS_SUCCESS;
  int iterations = 0;
};

//! Everything a method works with.
struct Problem {
  Csr A;
  const double* b;
  double* x;
  const PreconObject& M;
  const Options& options;
  double bNorm; //!< > 0
};

MethodResult SolveCG(const Problem& p);
MethodResult SolveCR(const Problem& p);
MethodResult SolveBiCG(const Problem& p);
MethodResult SolveCGS(const Problem& p);
MethodResult SolveBiCGSTAB(const Problem& p);
MethodResult SolveTFQMR(const Problem& p);
MethodResult SolveGMRES(const Problem& p);
MethodResult SolveMINRES(const Problem& p);
//! Jacobi, Gauss-Seidel or SOR (omega) sweeps; the preconditioner is not used.
MethodResult SolveStationary(const Problem& p, int method);

bool IsProvidedSolver(int number);
bool IsProvidedPrecond(int number);
//! Whether M^-T r is available (not for ssor, iluk and saamg).
bool IsTransposablePrecond(int number);

//! Builds the preconditioner of o.precond on A: jacobi and block_jacobi,
//! ilut and iluc (the layer's threshold ILU), ssor, iluk and saamg (the
//! suite's SSOR, ILU(k) and algebraic multigrid on a copy of A).
//! LIS_BREAKDOWN for a singular diagonal (block), a zero pivot or a failing
//! suite set-up.
int BuildPrecon(const Csr& A, const Options& o, PreconObject& M);
//! The threshold ILU of A into M: entries below drop times the row's 2-norm
//! divided by its count are dropped, and each of L and U keeps at most rate
//! times the row's count in A of that triangle (at least one); the diagonal
//! is always kept.
int BuildIlut(const Csr& A, double drop, double rate, PreconObject& M);

} // namespace Tessaron::lis

#endif

#ifndef TESSARON_VELAX_EXTERNAL_LIS_LISINTERNALS_HH
#define TESSARON_VELAX_EXTERNAL_LIS_LISINTERNALS_HH

// The objects behind the handles of the iterative-solver layer, its vector
// kernels and its methods. Used only inside the layer.

#include <cstdint>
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
};

struct SolverObject {
  Options options;
  LIS_MATRIX matrix = nullptr;
  double time = 0.0;
  double residual = 0.0;
  int iterations = 0;
};

//! z = M^-1 r, or z = M^-T r when transposed.
struct PreconObject {
  int type = 0;
  LIS_INT n = 0;
  LIS_INT blockSize = 1;
  //! Inverses of the diagonal blocks, row-major, block after block.
  std::vector<double> inverse;
  void Apply(const double* r, double* z, bool transposed = false) const;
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

//! Builds M on A; LIS_BREAKDOWN for a singular diagonal (block).
int BuildPrecon(const Csr& A, int type, PreconObject& M);

} // namespace Tessaron::lis

#endif

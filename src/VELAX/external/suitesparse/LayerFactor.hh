#ifndef TESSARON_VELAX_EXTERNAL_SUITESPARSE_LAYERFACTOR_HH
#define TESSARON_VELAX_EXTERNAL_SUITESPARSE_LAYERFACTOR_HH

#include <memory>
#include <string>
#include <vector>

#include "VELAX/external/suitesparse/LayerMatrix.hh"

namespace Tessaron::PardisoLayer {

//! Fill-reducing ordering of the analysis.
enum class Ordering { NESTED_DISSECTION, MINIMUM_DEGREE, GIVEN };

struct AnalysisOptions {
  Ordering ordering = Ordering::NESTED_DISSECTION;
  //! The pivot order numbered from 0, for Ordering::GIVEN.
  std::vector<int> perm;
  //! Row scaling before the factorisation (UMFPACK only).
  bool scaling = true;
};

//! What the library reports about the analysis and the factorisation.
struct FactorStats {
  double analysisPeakBytes = 0;
  double analysisPermanentBytes = 0;
  double factorBytes = 0;
  double factorNnz = 0;
  double flops = 0;
  //! Why the last factorisation answered -4, naming the library's measure;
  //! empty otherwise.
  std::string singular;
  //! Why the last analysis or factorisation answered -2 or -8 (memory or a
  //! size limit), naming the library routine; empty otherwise.
  std::string failure;
};

//! Transposition of the system solved: A x = b, A^H x = b, A^T x = b (the
//! values of iparm[11]).
enum Transpose { PLAIN = 0, CONJUGATE_TRANSPOSE = 1, TRANSPOSE = 2 };

//! One SuiteSparse factorisation behind a handle. Every call returns 0 or a
//! layer error code.
class LayerFactor {
public:
  virtual ~LayerFactor() = default;
  //! Ordering and symbolic factorisation of the copy's pattern.
  virtual int Analyse(LayerMatrix& A, const AnalysisOptions& options, FactorStats& stats) = 0;
  //! Numerical factorisation of the copy's current values; -4 (with
  //! stats.singular) for a zero pivot, a matrix that is not positive
  //! definite, and one whose reciprocal condition measure is below
  //! max(1e-14, n * eps): singular to working precision.
  virtual int Factorise(LayerMatrix& A, FactorStats& stats) = 0;
  //! Solves one right-hand side of n values (interleaved when complex) with up
  //! to maxSteps steps of iterative refinement; steps receives those taken.
  virtual int Solve(LayerMatrix& A, Transpose mode, const double* b, double* x, int maxSteps,
                    int& steps) = 0;
  //! The library routines behind this factor and their index width, e.g.
  //! "UMFPACK umfpack_dl_* (64-bit indices)".
  virtual std::string Routines() const = 0;
};

//! Supernodal Cholesky of the upper triangle (LayerMatrix Half::UPPER).
std::unique_ptr<LayerFactor> MakeCholmodFactor();
//! LU with partial pivoting of the full matrix.
std::unique_ptr<LayerFactor> MakeUmfpackFactor();

} // namespace Tessaron::PardisoLayer

#endif

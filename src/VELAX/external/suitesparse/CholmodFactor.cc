// Supernodal Cholesky of the layer's upper-triangle copy through CHOLMOD's
// long interface (cholmod_l_*, 64-bit indices), so that neither the copy nor
// the factor is bounded by 32-bit positions. CHOLMOD has no iterative
// refinement: the refinement steps are done here against the symmetric
// (real) or Hermitian (complex) matrix.

#include <suitesparse/cholmod.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/suitesparse/LayerFactor.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron::PardisoLayer {

namespace {

static_assert(std::is_same_v<SuiteSparse_long, Index>,
              "the layer's index type must be CHOLMOD's SuiteSparse_long");

VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_start);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_finish);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_analyze_p);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_factorize);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_solve2);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_free_factor);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_free_dense);
VRT_LAZY_FUNCTION(CholmodLibrary, cholmod_l_rcond);

double Abs(double v) { return std::fabs(v); }
double Abs(const std::complex<double>& v) { return std::abs(v); }
double Conj(double v) { return v; }
std::complex<double> Conj(const std::complex<double>& v) { return std::conj(v); }

//! r = b - A x and the componentwise backward error max |r_i| / (|A||x| + |b|)_i
//! of the matrix given by its upper triangle in compressed columns.
template <class T>
double Residual(Index n, const Index* colPtr, const Index* rowInd, const T* val, const T* x,
                const T* b, T* r, double* scale) {
  for (Index i = 0; i < n; ++i) {
    r[i] = b[i];
    scale[i] = Abs(b[i]);
  }
  for (Index j = 0; j < n; ++j)
    for (Index p = colPtr[j]; p < colPtr[j + 1]; ++p) {
      const Index i = rowInd[p];
      r[i] -= val[p] * x[j];
      scale[i] += Abs(val[p]) * Abs(x[j]);
      if (i != j) {
        r[j] -= Conj(val[p]) * x[i];
        scale[j] += Abs(val[p]) * Abs(x[i]);
      }
    }
  double berr = 0;
  for (Index i = 0; i < n; ++i)
    if (scale[i] > 0)
      berr = std::max(berr, Abs(r[i]) / scale[i]);
    else if (Abs(r[i]) > 0)
      berr = INFINITY;
  return berr;
}

class CholmodFactor : public LayerFactor {
public:
  CholmodFactor() {
    cholmod_l_start(&common_);
    common_.print = 0;
    common_.error_handler = nullptr;
  }
  ~CholmodFactor() override {
    Free();
    cholmod_l_finish(&common_);
  }

  int Analyse(LayerMatrix& A, const AnalysisOptions& options, FactorStats& stats) override {
    Free();
    View(A);
    common_.nmethods = 1;
    common_.method[0].ordering = options.ordering == Ordering::NESTED_DISSECTION ? CHOLMOD_METIS
                                 : options.ordering == Ordering::MINIMUM_DEGREE  ? CHOLMOD_AMD
                                                                                 : CHOLMOD_GIVEN;
    common_.supernodal = CHOLMOD_SUPERNODAL;
    perm_.assign(options.perm.begin(), options.perm.end());
    Index* perm = options.ordering == Ordering::GIVEN ? perm_.data() : nullptr;
    factor_ = cholmod_l_analyze_p(&matrix_, perm, nullptr, 0, &common_);
    if (factor_ == nullptr) {
      stats.failure = Failure("cholmod_l_analyze_p", "analysis");
      return Code(-3);
    }
    stats.analysisPeakBytes = double(common_.memory_usage);
    stats.analysisPermanentBytes = double(common_.memory_inuse);
    stats.factorNnz = common_.lnz;
    stats.flops = common_.fl;
    return 0;
  }

  int Factorise(LayerMatrix& A, FactorStats& stats) override {
    factorised_ = false;
    if (factor_ == nullptr)
      return -1;
    View(A);
    const int ok = cholmod_l_factorize(&matrix_, factor_, &common_);
    stats.factorBytes = double(common_.memory_usage);
    if (!ok || common_.status != CHOLMOD_OK) {
      if (common_.status != CHOLMOD_NOT_POSDEF) {
        stats.failure = Failure("cholmod_l_factorize", "numerical factorisation");
        return Code(-5);
      }
      stats.singular = "CHOLMOD finds the leading minor of order " + std::to_string(factor_->minor + 1) +
                       " not positive definite";
      return -4;
    }
    // A positive semidefinite matrix passes with a last pivot of rounding
    // size; the squared ratio of the extreme diagonal entries of L shows it.
    const double rcond = cholmod_l_rcond(factor_, &common_);
    if (IsSingularMeasure(rcond, UInt(A.Size()))) {
      stats.singular = DescribeSingular("cholmod_rcond", rcond, UInt(A.Size()));
      return -4;
    }
    factorised_ = true;
    return 0;
  }

  int Solve(LayerMatrix& A, Transpose mode, const double* b, double* x, int maxSteps,
            int& steps) override {
    steps = 0;
    if (!factorised_)
      return -1;
    View(A);
    const int n = A.Size();
    if (!A.IsComplex())
      return Refined(A, reinterpret_cast<const double*>(b), reinterpret_cast<double*>(x), maxSteps,
                     steps);
    using C = std::complex<double>;
    const C* bc = reinterpret_cast<const C*>(b);
    C* xc = reinterpret_cast<C*>(x);
    if (mode != TRANSPOSE)
      return Refined(A, bc, xc, maxSteps, steps);
    // A^T = conj(A) for a Hermitian matrix: x = conj(A^-1 conj(b)).
    std::vector<C> conjB(n);
    for (int i = 0; i < n; ++i)
      conjB[i] = std::conj(bc[i]);
    const int code = Refined(A, conjB.data(), xc, maxSteps, steps);
    for (int i = 0; i < n; ++i)
      xc[i] = std::conj(xc[i]);
    return code;
  }

private:
  //! Solution with iterative refinement until the backward error reaches the
  //! rounding level, stops halving or maxSteps steps are done.
  template <class T>
  int Refined(LayerMatrix& A, const T* b, T* x, int maxSteps, int& steps) {
    int code = SolveOnce(A, b, x);
    if (code != 0 || maxSteps <= 0)
      return code;
    const int n = A.Size();
    const std::size_t width = sizeof(T) / sizeof(double);
    if (refineBuffer_.size() < 3 * width * std::size_t(n))
      refineBuffer_.resize(3 * width * std::size_t(n));
    T* r = reinterpret_cast<T*>(refineBuffer_.data());
    T* dx = r + n;
    double* scale = reinterpret_cast<double*>(dx + n);
    const T* val = reinterpret_cast<const T*>(A.Values());
    double last = INFINITY;
    while (steps < maxSteps) {
      const double berr = Residual(n, A.ColPtr(), A.RowInd(), val, x, b, r, scale);
      if (berr <= DBL_EPSILON || berr > 0.5 * last)
        break;
      last = berr;
      if ((code = SolveOnce(A, r, dx)) != 0)
        return code;
      for (int i = 0; i < n; ++i)
        x[i] += dx[i];
      ++steps;
    }
    return 0;
  }

  template <class T>
  int SolveOnce(LayerMatrix& A, const T* b, T* x) {
    const int n = A.Size();
    cholmod_dense rhs{};
    rhs.nrow = std::size_t(n);
    rhs.ncol = 1;
    rhs.nzmax = rhs.d = std::size_t(n);
    rhs.x = const_cast<T*>(b);
    rhs.xtype = matrix_.xtype;
    rhs.dtype = CHOLMOD_DOUBLE;
    // The solution and the workspaces stay allocated for the next solve.
    if (!cholmod_l_solve2(CHOLMOD_A, factor_, &rhs, nullptr, &solution_, nullptr, &workY_, &workE_,
                        &common_))
      return Code(-5);
    const T* s = static_cast<const T*>(solution_->x);
    for (int i = 0; i < n; ++i)
      x[i] = s[i];
    return 0;
  }

public:
  std::string Routines() const override { return "CHOLMOD cholmod_l_* (64-bit indices)"; }

private:
  //! Why a step failed for memory or size: the routine and CHOLMOD's status.
  std::string Failure(const char* routine, const char* step) const {
    if (common_.status == CHOLMOD_OUT_OF_MEMORY)
      return std::string("Not enough memory: CHOLMOD's ") + routine + " could not allocate the " +
             step + " (" + std::to_string(static_cast<long long>(common_.memory_inuse / 1048576)) +
             " MB in use)";
    if (common_.status == CHOLMOD_TOO_LARGE)
      return std::string("Size limit: CHOLMOD's ") + routine + " finds the " + step +
             " too large for its 64-bit sizes (CHOLMOD_TOO_LARGE)";
    return std::string();
  }

  //! The copy as a CHOLMOD matrix that uses its upper triangle.
  void View(LayerMatrix& A) {
    matrix_ = cholmod_sparse{};
    matrix_.nrow = matrix_.ncol = std::size_t(A.Size());
    matrix_.nzmax = std::size_t(A.Nnz());
    matrix_.p = A.ColPtr();
    matrix_.i = A.RowInd();
    matrix_.x = A.Values();
    matrix_.stype = 1;
    matrix_.itype = CHOLMOD_LONG;
    matrix_.xtype = A.IsComplex() ? CHOLMOD_COMPLEX : CHOLMOD_REAL;
    matrix_.dtype = CHOLMOD_DOUBLE;
    matrix_.sorted = 1;
    matrix_.packed = 1;
  }

  //! Layer code of a failed CHOLMOD call; fallback for other statuses.
  int Code(int fallback) const {
    if (common_.status == CHOLMOD_OUT_OF_MEMORY)
      return -2;
    if (common_.status == CHOLMOD_TOO_LARGE)
      return -8;
    return fallback;
  }

  void Free() {
    if (factor_ != nullptr)
      cholmod_l_free_factor(&factor_, &common_);
    factor_ = nullptr;
    factorised_ = false;
    for (cholmod_dense** d : {&solution_, &workY_, &workE_})
      if (*d != nullptr)
        cholmod_l_free_dense(d, &common_);
  }

  cholmod_common common_;
  cholmod_sparse matrix_{};
  cholmod_factor* factor_ = nullptr;
  bool factorised_ = false;
  //! Kept between solves: the library's solution and workspaces, and the
  //! residual, correction and scale of the refinement (doubles; complex
  //! values as pairs).
  cholmod_dense* solution_ = nullptr;
  cholmod_dense* workY_ = nullptr;
  cholmod_dense* workE_ = nullptr;
  std::vector<double> refineBuffer_;
  //! The given pivot order in CHOLMOD's index type.
  std::vector<Index> perm_;
};

} // namespace

std::unique_ptr<LayerFactor> MakeCholmodFactor() { return std::make_unique<CholmodFactor>(); }

} // namespace Tessaron::PardisoLayer

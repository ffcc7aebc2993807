// LU factorisation of the layer's full copy through UMFPACK (int indices),
// with UMFPACK's own iterative refinement in the solve.

#include <suitesparse/umfpack.h>

#include <vector>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/suitesparse/LayerFactor.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron::PardisoLayer {

namespace {

VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_defaults);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_qsymbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_wsolve);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_free_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_di_free_symbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zi_qsymbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zi_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zi_wsolve);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zi_free_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zi_free_symbolic);

//! Layer code of an UMFPACK status of the analysis or factorisation.
int AnalysisCode(int status) {
  if (status == UMFPACK_OK)
    return 0;
  if (status == UMFPACK_ERROR_out_of_memory)
    return -2;
  if (status == UMFPACK_ERROR_invalid_matrix || status == UMFPACK_ERROR_n_nonpositive)
    return -1;
  return -3;
}

int NumericCode(int status) {
  if (status == UMFPACK_OK)
    return 0;
  if (status == UMFPACK_WARNING_singular_matrix)
    return -4;
  if (status == UMFPACK_ERROR_out_of_memory)
    return -2;
  return -5;
}

class UmfpackFactor : public LayerFactor {
public:
  UmfpackFactor() {
    umfpack_di_defaults(control_);
  }
  ~UmfpackFactor() override { Free(); }

  int Analyse(LayerMatrix& A, const AnalysisOptions& options, FactorStats& stats) override {
    Free();
    complex_ = A.IsComplex();
    control_[UMFPACK_SCALE] = options.scaling ? UMFPACK_SCALE_SUM : UMFPACK_SCALE_NONE;
    const int* qinit = nullptr;
    switch (options.ordering) {
    case Ordering::NESTED_DISSECTION: control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS; break;
    case Ordering::MINIMUM_DEGREE: control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_AMD; break;
    case Ordering::GIVEN:
      control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_GIVEN;
      qinit = options.perm.data();
      break;
    }
    const int n = A.Size();
    const int status =
        complex_ ? umfpack_zi_qsymbolic(n, n, A.ColPtr(), A.RowInd(), A.Values(), nullptr, qinit,
                                        &symbolic_, control_, info_)
                 : umfpack_di_qsymbolic(n, n, A.ColPtr(), A.RowInd(), A.Values(), qinit, &symbolic_,
                                        control_, info_);
    if (status != UMFPACK_OK) {
      symbolic_ = nullptr;
      return AnalysisCode(status);
    }
    const double unit = info_[UMFPACK_SIZE_OF_UNIT];
    stats.analysisPeakBytes = info_[UMFPACK_SYMBOLIC_PEAK_MEMORY] * unit;
    stats.analysisPermanentBytes = info_[UMFPACK_SYMBOLIC_SIZE] * unit;
    stats.factorNnz = info_[UMFPACK_LNZ_ESTIMATE] + info_[UMFPACK_UNZ_ESTIMATE] - n;
    stats.flops = info_[UMFPACK_FLOPS_ESTIMATE];
    return 0;
  }

  int Factorise(LayerMatrix& A, FactorStats& stats) override {
    if (symbolic_ == nullptr)
      return -1;
    FreeNumeric();
    const int status =
        complex_ ? umfpack_zi_numeric(A.ColPtr(), A.RowInd(), A.Values(), nullptr, symbolic_,
                                      &numeric_, control_, info_)
                 : umfpack_di_numeric(A.ColPtr(), A.RowInd(), A.Values(), symbolic_, &numeric_,
                                      control_, info_);
    const double unit = info_[UMFPACK_SIZE_OF_UNIT];
    stats.factorBytes = info_[UMFPACK_PEAK_MEMORY] * unit;
    stats.factorNnz = info_[UMFPACK_LNZ] + info_[UMFPACK_UNZ] - A.Size();
    stats.flops = info_[UMFPACK_FLOPS];
    int code = NumericCode(status);
    // The pivot ratio of an exactly singular matrix is rounding: a solve
    // would return the remains of that rounding.
    const double rcond = info_[UMFPACK_RCOND];
    if (code == 0 && IsSingularMeasure(rcond, UInt(A.Size())))
      code = -4;
    if (code == -4)
      stats.singular = DescribeSingular("UMFPACK's reciprocal pivot ratio Info[UMFPACK_RCOND]", rcond, UInt(A.Size()));
    if (code != 0)
      FreeNumeric();
    return code;
  }

  int Solve(LayerMatrix& A, Transpose mode, const double* b, double* x, int maxSteps,
            int& steps) override {
    if (numeric_ == nullptr)
      return -1;
    const int sys = mode == PLAIN ? UMFPACK_A : mode == TRANSPOSE ? UMFPACK_Aat : UMFPACK_At;
    control_[UMFPACK_IRSTEP] = maxSteps;
    ReserveWorkspace(A.Size(), maxSteps > 0);
    const int status =
        complex_ ? umfpack_zi_wsolve(sys, A.ColPtr(), A.RowInd(), A.Values(), nullptr, x, nullptr, b,
                                     nullptr, numeric_, control_, info_, wi_.data(), w_.data())
                 : umfpack_di_wsolve(sys, A.ColPtr(), A.RowInd(), A.Values(), x, b, numeric_,
                                     control_, info_, wi_.data(), w_.data());
    steps = static_cast<int>(info_[UMFPACK_IR_TAKEN]);
    if (steps < 0)
      steps = 0;
    return status == UMFPACK_OK ? 0 : status == UMFPACK_WARNING_singular_matrix ? -4 : -5;
  }

private:
  //! The solve's workspace, kept from one solve to the next: a preconditioner
  //! solves once per outer iteration, and a fresh allocation of several
  //! vectors of n values each time would cost about as much as the
  //! substitutions of a small factor.
  void ReserveWorkspace(int n, bool refined) {
    const std::size_t perEntry = complex_ ? (refined ? 10 : 4) : (refined ? 5 : 1);
    if (wi_.size() < std::size_t(n))
      wi_.resize(std::size_t(n));
    if (w_.size() < perEntry * std::size_t(n))
      w_.resize(perEntry * std::size_t(n));
  }

  void FreeNumeric() {
    if (numeric_ != nullptr)
      complex_ ? umfpack_zi_free_numeric(&numeric_) : umfpack_di_free_numeric(&numeric_);
    numeric_ = nullptr;
  }
  void Free() {
    FreeNumeric();
    if (symbolic_ != nullptr)
      complex_ ? umfpack_zi_free_symbolic(&symbolic_) : umfpack_di_free_symbolic(&symbolic_);
    symbolic_ = nullptr;
  }

  bool complex_ = false;
  void* symbolic_ = nullptr;
  void* numeric_ = nullptr;
  double control_[UMFPACK_CONTROL];
  double info_[UMFPACK_INFO];
  std::vector<int> wi_;
  std::vector<double> w_;
};

} // namespace

std::unique_ptr<LayerFactor> MakeUmfpackFactor() { return std::make_unique<UmfpackFactor>(); }

} // namespace Tessaron::PardisoLayer

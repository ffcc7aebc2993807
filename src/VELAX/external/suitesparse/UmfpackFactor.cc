// LU factorisation of the layer's full copy through UMFPACK's 64-bit index
// routines (umfpack_dl_*, umfpack_zl_*): the int routines address their
// work memory with 32-bit integers and run out of it at a few GB, whatever
// the machine holds. UMFPACK's own iterative refinement in the solve.

#include <suitesparse/umfpack.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/suitesparse/LayerFactor.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron::PardisoLayer {

namespace {

// Index arrays go to UMFPACK by pointer without conversion, so a type of another width has to stop
// the build.
static_assert(std::is_same_v<SuiteSparse_long, Index>,
              "the layer's index type must be UMFPACK's SuiteSparse_long");

VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_defaults);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_qsymbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_wsolve);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_free_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_dl_free_symbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zl_qsymbolic);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zl_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zl_wsolve);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zl_free_numeric);
VRT_LAZY_FUNCTION(UmfpackLibrary, umfpack_zl_free_symbolic);

//! Layer code of an UMFPACK status of the analysis or factorisation.
int AnalysisCode(SuiteSparse_long status) {
  if (status == UMFPACK_OK)
    return 0;
  if (status == UMFPACK_ERROR_out_of_memory)
    return -2;
  if (status == UMFPACK_ERROR_invalid_matrix || status == UMFPACK_ERROR_n_nonpositive)
    return -1;
  // Every status not named above counts as an ordering problem.
  return -3;
}

// UMFPACK reports a singular matrix as a warning and still hands back a numeric object, so the -4
// chosen here is also what makes Factorise free that object.
int NumericCode(SuiteSparse_long status) {
  if (status == UMFPACK_OK)
    return 0;
  if (status == UMFPACK_WARNING_singular_matrix)
    return -4;
  if (status == UMFPACK_ERROR_out_of_memory)
    return -2;
  return -5;
}

// Holds the two UMFPACK objects of one matrix: symbolic_ from Analyse, numeric_ from Factorise,
// each needed by the next step up to Solve. The flag complex_, set in Analyse, picks the zl or dl
// routine in all later calls, including the ones that free.
class UmfpackFactor : public LayerFactor {
public:
  // Fills the whole control array once. Analyse later changes only scaling and ordering, and Solve
  // only the refinement limit, so the other settings stay at the library's defaults.
  UmfpackFactor() {
    umfpack_dl_defaults(control_);
  }
  ~UmfpackFactor() override { Free(); }

  int Analyse(LayerMatrix& A, const AnalysisOptions& options, FactorStats& stats) override {
    // Must come before complex_ is overwritten: the old objects have to be freed by the routine
    // family that made them.
    Free();
    complex_ = A.IsComplex();
    control_[UMFPACK_SCALE] = options.scaling ? UMFPACK_SCALE_SUM : UMFPACK_SCALE_NONE;
    const Index* qinit = nullptr;
    switch (options.ordering) {
    case Ordering::NESTED_DISSECTION: control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS; break;
    case Ordering::MINIMUM_DEGREE: control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_AMD; break;
    case Ordering::GIVEN:
      control_[UMFPACK_ORDERING] = UMFPACK_ORDERING_GIVEN;
      // Only the integer type changes here, not the values. UMFPACK counts columns from 0, so
      // options.perm has to be 0-based already.
      qinit_.assign(options.perm.begin(), options.perm.end());
      qinit = qinit_.data();
      break;
    }
    const Index n = A.Size();
    // The null pointer in the complex call stands where a separate imaginary array would go; it
    // tells UMFPACK that the values are interleaved.
    const SuiteSparse_long status =
        complex_ ? umfpack_zl_qsymbolic(n, n, A.ColPtr(), A.RowInd(), A.Values(), nullptr, qinit,
                                        &symbolic_, control_, info_)
                 : umfpack_dl_qsymbolic(n, n, A.ColPtr(), A.RowInd(), A.Values(), qinit, &symbolic_,
                                        control_, info_);
    // A null symbolic_ after a failure makes a following Factorise answer -1.
    if (status != UMFPACK_OK) {
      symbolic_ = nullptr;
      if (status == UMFPACK_ERROR_out_of_memory)
        stats.failure = OutOfMemory("analysis", "qsymbolic", info_[UMFPACK_SYMBOLIC_PEAK_MEMORY]);
      return AnalysisCode(status);
    }
    const double unit = info_[UMFPACK_SIZE_OF_UNIT];
    stats.analysisPeakBytes = info_[UMFPACK_SYMBOLIC_PEAK_MEMORY] * unit;
    stats.analysisPermanentBytes = info_[UMFPACK_SYMBOLIC_SIZE] * unit;
    // UMFPACK counts the diagonal in both L and U, so n is taken off once: a diagonal matrix with
    // n = 3 gives 3 + 3 - 3 = 3. These are estimates until Factorise writes the actual counts.
    stats.factorNnz = info_[UMFPACK_LNZ_ESTIMATE] + info_[UMFPACK_UNZ_ESTIMATE] - n;
    stats.flops = info_[UMFPACK_FLOPS_ESTIMATE];
    return 0;
  }

  int Factorise(LayerMatrix& A, FactorStats& stats) override {
    if (symbolic_ == nullptr)
      return -1;
    // Only the numeric object goes; symbolic_ stays, so new values on the same pattern can be
    // factorised again without another analysis.
    FreeNumeric();
    const SuiteSparse_long status =
        complex_ ? umfpack_zl_numeric(A.ColPtr(), A.RowInd(), A.Values(), nullptr, symbolic_,
                                      &numeric_, control_, info_)
                 : umfpack_dl_numeric(A.ColPtr(), A.RowInd(), A.Values(), symbolic_, &numeric_,
                                      control_, info_);
    const double unit = info_[UMFPACK_SIZE_OF_UNIT];
    stats.factorBytes = info_[UMFPACK_PEAK_MEMORY] * unit;
    stats.factorNnz = info_[UMFPACK_LNZ] + info_[UMFPACK_UNZ] - A.Size();
    stats.flops = info_[UMFPACK_FLOPS];
    int code = NumericCode(status);
    if (status == UMFPACK_ERROR_out_of_memory)
      stats.failure = OutOfMemory("numerical factorisation", "numeric", info_[UMFPACK_PEAK_MEMORY]);
    // The pivot ratio of an exactly singular matrix is rounding: a solve
    // would return the remains of that rounding.
    const double rcond = info_[UMFPACK_RCOND];
    // Tested only after a success, so that an earlier code such as -2 is not replaced by -4.
    if (code == 0 && IsSingularMeasure(rcond, UInt(A.Size())))
      code = -4;
    if (code == -4)
      stats.singular = DescribeSingular("UMFPACK's reciprocal pivot ratio Info[UMFPACK_RCOND]", rcond, UInt(A.Size()));
    // After any failure no factor is kept, and Solve then answers -1 until a factorisation
    // succeeds.
    if (code != 0)
      FreeNumeric();
    return code;
  }

  int Solve(LayerMatrix& A, Transpose mode, const double* b, double* x, int maxSteps,
            int& steps) override {
    if (numeric_ == nullptr)
      return -1;
    // In UMFPACK's naming At is the conjugate transpose and Aat the transpose without conjugation.
    // For real matrices both solve the same system.
    const int sys = mode == PLAIN ? UMFPACK_A : mode == TRANSPOSE ? UMFPACK_Aat : UMFPACK_At;
    // Set before each solve, so that 0 turns refinement off instead of leaving the library's
    // default in force.
    control_[UMFPACK_IRSTEP] = maxSteps;
    ReserveWorkspace(A.Size(), maxSteps > 0);
    const SuiteSparse_long status =
        complex_ ? umfpack_zl_wsolve(sys, A.ColPtr(), A.RowInd(), A.Values(), nullptr, x, nullptr, b,
                                     nullptr, numeric_, control_, info_, wi_.data(), w_.data())
                 : umfpack_dl_wsolve(sys, A.ColPtr(), A.RowInd(), A.Values(), x, b, numeric_,
                                     control_, info_, wi_.data(), w_.data());
    // UMFPACK leaves -1 in info entries it did not compute, hence the clamp to 0 below.
    steps = static_cast<int>(info_[UMFPACK_IR_TAKEN]);
    if (steps < 0)
      steps = 0;
    return status == UMFPACK_OK ? 0 : status == UMFPACK_WARNING_singular_matrix ? -4 : -5;
  }

  std::string Routines() const override {
    return complex_ ? "UMFPACK umfpack_zl_* (64-bit indices)" : "UMFPACK umfpack_dl_* (64-bit indices)";
  }

private:
  //! Why a step ran out of memory: the routine and what UMFPACK estimated.
  std::string OutOfMemory(const char* step, const char* routine, double units) const {
    // UMFPACK counts memory in units, whose size in bytes it reports in info_. For example, 131072
    // units of 16 bytes are 2097152 bytes, printed as 2 MB. The estimate is left out when either
    // number is not positive.
    std::string text = "Not enough memory: UMFPACK's " + std::string(complex_ ? "umfpack_zl_" : "umfpack_dl_") +
                       routine + " could not allocate the " + step;
    const double unit = info_[UMFPACK_SIZE_OF_UNIT];
    if (units > 0 && unit > 0)
      text += " (its estimate: " + std::to_string(static_cast<long long>(units * unit / 1048576.0)) + " MB)";
    return text;
  }

  //! The solve's workspace, kept from one solve to the next: a preconditioner
  //! solves once per outer iteration, and a fresh allocation of several
  //! vectors of n values each time would cost about as much as the
  //! substitutions of a small factor.
  void ReserveWorkspace(Index n, bool refined) {
    // Doubles per unknown that wsolve needs; refinement needs room for residuals and bounds as
    // well. A complex solve with refinement and n = 1000 takes 10000 doubles, without it 4000.
    const std::size_t perEntry = complex_ ? (refined ? 10 : 4) : (refined ? 5 : 1);
    // The vectors only grow, so a switch between refined and plain solves does not allocate anew.
    // As Solve writes to them and to control_ and info_, two solves on one object must not
    // overlap.
    if (wi_.size() < std::size_t(n))
      wi_.resize(std::size_t(n));
    if (w_.size() < perEntry * std::size_t(n))
      w_.resize(perEntry * std::size_t(n));
  }

  void FreeNumeric() {
    if (numeric_ != nullptr)
      complex_ ? umfpack_zl_free_numeric(&numeric_) : umfpack_dl_free_numeric(&numeric_);
    numeric_ = nullptr;
  }
  // Safe to repeat, since both pointers are null afterwards; Analyse and the destructor both rely
  // on it.
  void Free() {
    FreeNumeric();
    if (symbolic_ != nullptr)
      complex_ ? umfpack_zl_free_symbolic(&symbolic_) : umfpack_dl_free_symbolic(&symbolic_);
    symbolic_ = nullptr;
  }

  bool complex_ = false;
  void* symbolic_ = nullptr;
  void* numeric_ = nullptr;
  double control_[UMFPACK_CONTROL];
  double info_[UMFPACK_INFO];
  std::vector<Index> wi_;
  std::vector<double> w_;
  //! The given pivot order in UMFPACK's index type.
  std::vector<Index> qinit_;
};

} // namespace

std::unique_ptr<LayerFactor> MakeUmfpackFactor() { return std::make_unique<UmfpackFactor>(); }

} // namespace Tessaron::PardisoLayer

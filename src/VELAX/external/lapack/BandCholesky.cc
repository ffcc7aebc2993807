/*
 * Solves systems with a symmetric or Hermitian positive definite matrix by a banded Cholesky
 * factorisation through LAPACK. Setup turns the stored upper-triangle rows into a dense lower
 * band, factorises it in place as L L^H and has its condition judged; Solve then needs only that
 * band. A traits struct picks the real or complex routines. Setup has to succeed before Solve,
 * which refuses to run otherwise.
 */
#include "VELAX/external/lapack/BandCholesky.hh"

#include <cstdint>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/lapack/LapackBandRoutines.hh"
#include "VELAX/utils/math/FiniteCheck.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, dpbtrf_);
VRT_LAZY_FUNCTION(LapackLibrary, dpbtrs_);
VRT_LAZY_FUNCTION(LapackLibrary, zpbtrf_);
VRT_LAZY_FUNCTION(LapackLibrary, zpbtrs_);
VRT_LAZY_FUNCTION(LapackLibrary, dlansb_);
VRT_LAZY_FUNCTION(LapackLibrary, dpbcon_);
VRT_LAZY_FUNCTION(LapackLibrary, zlanhb_);
VRT_LAZY_FUNCTION(LapackLibrary, zpbcon_);

// Every routine here is told "L" and a leading dimension of kd + 1, which must match the layout
// that Setup fills. The trailing ones in the calls are the hidden lengths of the Fortran character
// arguments.
template <class T> struct Chol;

template <> struct Chol<Double> {
  static constexpr const char* NAME = "DPBTRF";
  static constexpr const char* SOLVE = "DPBTRS";
  static constexpr const char* CON = "DPBCON";
  static double Lower(double v) { return v; }
  static double Norm1(int n, int kd, const double* ab) {
    const int ldab = kd + 1;
    std::vector<double> work(std::size_t(n) + 1);
    return dlansb_("1", "L", &n, &kd, ab, &ldab, work.data(), 1, 1);
  }
  static void Con(int n, int kd, const double* ab, double anorm, double& rcond, int& info) {
    const int ldab = kd + 1;
    std::vector<double> work(3 * std::size_t(n));
    std::vector<int> iwork(n);
    dpbcon_("L", &n, &kd, ab, &ldab, &anorm, &rcond, work.data(), iwork.data(), &info, 1);
  }
  // Overwrites ab with L. An info below zero names a bad argument, one above zero the order of the
  // first leading minor that is not positive definite.
  static void Trf(int n, int kd, double* ab, int& info) {
    const int ldab = kd + 1;
    dpbtrf_("L", &n, &kd, ab, &ldab, &info, 1);
  }
  static void Trs(int n, int kd, const double* ab, double* b, int& info) {
    const int ldab = kd + 1, one = 1;
    dpbtrs_("L", &n, &kd, &one, ab, &ldab, b, &n, &info, 1);
  }
};

template <> struct Chol<Complex> {
  static constexpr const char* NAME = "ZPBTRF";
  static constexpr const char* SOLVE = "ZPBTRS";
  static constexpr const char* CON = "ZPBCON";
  // The matrix stores A(i,j) with j >= i while the band wants A(j,i), its conjugate: 2+3i at (0,1)
  // goes in as 2-3i at (1,0).
  static Complex Lower(const Complex& v) { return std::conj(v); }
  static double Norm1(int n, int kd, const Complex* ab) {
    const int ldab = kd + 1;
    std::vector<double> work(std::size_t(n) + 1);
    return zlanhb_("1", "L", &n, &kd, ab, &ldab, work.data(), 1, 1);
  }
  static void Con(int n, int kd, const Complex* ab, double anorm, double& rcond, int& info) {
    const int ldab = kd + 1;
    std::vector<Complex> work(2 * std::size_t(n));
    std::vector<double> rwork(n);
    zpbcon_("L", &n, &kd, ab, &ldab, &anorm, &rcond, work.data(), rwork.data(), &info, 1);
  }
  static void Trf(int n, int kd, Complex* ab, int& info) {
    const int ldab = kd + 1;
    zpbtrf_("L", &n, &kd, ab, &ldab, &info, 1);
  }
  static void Trs(int n, int kd, const Complex* ab, Complex* b, int& info) {
    const int ldab = kd + 1, one = 1;
    zpbtrs_("L", &n, &kd, &one, ab, &ldab, b, &n, &info, 1);
  }
};

} // namespace

template <class T>
void BandCholesky<T>::Setup(const SCRS_Matrix<T>& A) {
  // Cleared first, so that a Setup that throws midway leaves Solve refusing instead of using a
  // half-made factor.
  factorised_ = false;
  n_ = A.GetNumCols();
  const UInt* rowPtr = A.GetRowPointer();
  const UInt* colInd = A.GetColPointer();
  const T* data = A.GetDataPointer();
  if (n_ > 0 && (rowPtr == nullptr || colInd == nullptr))
    RaiseError("Lapack_LL: the matrix has no sparsity pattern yet");
  UInt kd = 0;
  for (UInt i = 0; i < n_; ++i)
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k) {
      // Also keeps the unsigned difference below from wrapping round to a huge bandwidth.
      if (colInd[k] < i)
        RaiseError("Lapack_LL: row " << i << " stores column " << colInd[k]
                   << " left of the diagonal");
      kd = std::max(kd, colInd[k] - i);
    }
  // The product is formed in 64 bits: kd = 2999 with 1000000 rows gives 3000000000 entries, above
  // 2147483647, and is refused. Passing this test also lets n_ and kd_ fit the int arguments of
  // LAPACK.
  if (std::uint64_t(kd + 1) * n_ > std::uint64_t(INT32_MAX))
    RaiseError("Lapack_LL: a band of " << kd + 1 << " x " << n_ << " entries exceeds 32-bit positions");
  kd_ = kd;
  const std::size_t width = kd + 1;
  // Positions inside the band without a stored entry must read as zero, since the factorisation
  // fills them in.
  band_.assign(width * n_, T());
  hasBand_ = true;
  T* band = band_.data();
  for (UInt i = 0; i < n_; ++i)
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k) {
      const UInt j = colInd[k];
      // LAPACK takes the diagonal as real and would silently drop an imaginary part.
      if constexpr (IsComplexV<T>)
        if (j == i && data[k].imag() != 0.0)
          RaiseError("Lapack_LL: the diagonal entry of row " << i << " has the imaginary part "
                     << data[k].imag() << "; a Hermitian positive definite matrix has a real diagonal");
      RequireFiniteEntry(data[k], i, j, "Lapack_LL");
      // Row i of the upper triangle becomes column i of the lower band, diagonal first. With kd =
      // 2 the width is 3, and entry (4,6) lands at 4 * 3 + 2 = 14. A repeated entry replaces the
      // earlier one.
      band[i * width + (j - i)] = Chol<T>::Lower(data[k]);
    }
  // Taken before the factorisation overwrites the band, because the condition estimate needs the
  // norm of the matrix itself.
  const double anorm = n_ > 0 ? Chol<T>::Norm1(int(n_), int(kd_), band) : 0.0;
  int info = 0;
  Chol<T>::Trf(int(n_), int(kd_), band, info);
  if (info < 0)
    RaiseError("Lapack_LL: " << Chol<T>::NAME << " reports input value no. " << -info
               << " is invalid");
  if (info > 0)
    RaiseError("Lapack_LL: " << Chol<T>::NAME << " reports that leading minor of order " << info
               << " is not positive definite and the factorization" << " could not be completed");
  // The diagonal of L leads every band column.
  for (UInt i = 0; i < n_; ++i)
    RequireFinitePivot(band[i * width], i, "Lapack_LL");
  WarnIfSingular(anorm);
  factorised_ = true;
}

template <class T>
void BandCholesky<T>::WarnIfSingular(double anorm) const {
  if (n_ == 0)
    return;
  double rcond = 0.0;
  int info = 0;
  // Works on the factor now in band_ together with the norm of the unfactorised matrix.
  Chol<T>::Con(int(n_), int(kd_), band_.data(), anorm, rcond, info);
  JudgeConditionEstimate("Lapack_LL", Chol<T>::CON, rcond, info, n_);
}

template <class T>
void BandCholesky<T>::Solve(const Vector<T>& b, Vector<T>& x) {
  // The band exists but the factor does not when an earlier Setup failed after allocating it,
  // hence two separate messages.
  if (!hasBand_ && !factorised_)
    RaiseError("Lapack_LL: No factorisation is available. Call Setup() " << " first");
  if (!factorised_)
    RaiseError("Lapack_LL: Internal error. facMat_ <> nullptr, but " << "amFactorised_ = false!");
  if (b.GetSize() != n_ || x.GetSize() != n_)
    RaiseError("Lapack_LL: the right-hand side has " << b.GetSize() << " and the solution "
               << x.GetSize() << " entries, the factorised matrix " << n_ << " rows");
  RequireFiniteRhs(b.GetPointer(), n_, "Lapack_LL");
  // LAPACK solves in place, so the copy leaves b intact, allows b and x to be the same vector and
  // keeps x unchanged if an error is raised.
  work_.assign(b.GetPointer(), b.GetPointer() + n_);
  int info = 0;
  Chol<T>::Trs(int(n_), int(kd_), band_.data(), work_.data(), info);
  if (info < 0)
    RaiseError("Lapack_LL: " << Chol<T>::SOLVE << " reports input argument number " << -info
               << " had illegal value");
  std::copy(work_.begin(), work_.end(), x.GetPointer());
}

template class BandCholesky<Double>;
template class BandCholesky<Complex>;

} // namespace Tessaron

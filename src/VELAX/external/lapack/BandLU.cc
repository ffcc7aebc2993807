/*
 * Factorises a square band matrix with LAPACK and solves with the result for real and complex
 * entries. Setup checks the entries, optionally scales a packed copy, then hands either that copy
 * or the caller's band to Factorise, which works in its own LapackGBMatrix. Solve reuses the
 * factor, pivots and scale factors left in the members, and runs Setup itself if there has been
 * none. Band<T> supplies the LAPACK call and error text of each step, so the class code is the
 * same for both entry types. The band widths, equed_ and scaled_ must stem from the same Setup as
 * the factor, since Solve combines them.
 */
#include "VELAX/external/lapack/BandLU.hh"

#include <algorithm>
#include <iostream>

#include "Utils/NumericLibraries.hh"
#include "VELAX/external/lapack/LapackBandRoutines.hh"
#include "VELAX/utils/math/FiniteCheck.hh"
#include "VELAX/utils/math/Singularity.hh"

namespace Tessaron {

namespace {

// Lists the routines that the two Band specialisations below call, first the solver steps and then
// the norms and condition estimates.
VRT_LAZY_FUNCTION(LapackLibrary, dgbequ_);
VRT_LAZY_FUNCTION(LapackLibrary, dlaqgb_);
VRT_LAZY_FUNCTION(LapackLibrary, dgbtrf_);
VRT_LAZY_FUNCTION(LapackLibrary, dgbtrs_);
VRT_LAZY_FUNCTION(LapackLibrary, dgbrfs_);
VRT_LAZY_FUNCTION(LapackLibrary, zgbequ_);
VRT_LAZY_FUNCTION(LapackLibrary, zlaqgb_);
VRT_LAZY_FUNCTION(LapackLibrary, zgbtrf_);
VRT_LAZY_FUNCTION(LapackLibrary, zgbtrs_);
VRT_LAZY_FUNCTION(LapackLibrary, zgbrfs_);
VRT_LAZY_FUNCTION(LapackLibrary, dlangb_);
VRT_LAZY_FUNCTION(LapackLibrary, dgbcon_);
VRT_LAZY_FUNCTION(LapackLibrary, zlangb_);
VRT_LAZY_FUNCTION(LapackLibrary, zgbcon_);

//! The LAPACK routine of each step and its error texts, per entry type.
template <class T> struct Band;

// Fortran takes its arguments by address, so the scalars arrive here by value and each call passes
// pointers to these local copies.
template <> struct Band<Double> {
  static constexpr const char* EQU_INPUT = "DGBEQU reports invalid input parameter";
  static constexpr const char* TRF_INPUT = "DGBTRF reports invalid input parameter";
  static constexpr const char* TRF_PIVOT = "DBGTRF reports zero pivot element";
  static constexpr const char* RFS_INPUT = "DBGRFS reports invalid input parameter";
  static constexpr const char* CON = "DGBCON";
  static double Norm1(int n, int kl, int ku, const double* ab, int ldab) {
    // The 1-norm does not use this workspace, which xLANGB needs only for the infinity norm; the
    // extra element keeps the vector from being empty.
    std::vector<double> work(std::size_t(n) + 1);
    return dlangb_("1", &n, &kl, &ku, ab, &ldab, work.data(), 1);
  }
  static void Con(int n, int kl, int ku, const double* afb, int ldafb, const int* ipiv, double anorm,
                  double& rcond, int& info) {
    // DGBCON requires 3n doubles and n integers of scratch; the complex routine below divides its
    // scratch differently.
    std::vector<double> work(3 * std::size_t(n));
    std::vector<int> iwork(n);
    dgbcon_("1", &n, &kl, &ku, afb, &ldafb, ipiv, &anorm, &rcond, work.data(), iwork.data(), &info, 1);
  }
  static void ZeroColumn(int c) { RaiseError("DBGEQU reports that column " << c << " is exactly zero"); }
  static void ZeroRow(int r) { RaiseError("DBGEQU reports that row " << r << " is exactly zero"); }
  static void Equ(int m, int n, int kl, int ku, const double* ab, int ldab, double* r, double* c,
                  double& rowcnd, double& colcnd, double& amax, int& info) {
    dgbequ_(&m, &n, &kl, &ku, ab, &ldab, r, c, &rowcnd, &colcnd, &amax, &info);
  }
  static void Laq(int m, int n, int kl, int ku, double* ab, int ldab, const double* r,
                  const double* c, double rowcnd, double colcnd, double amax, char& equed) {
    dlaqgb_(&m, &n, &kl, &ku, ab, &ldab, r, c, &rowcnd, &colcnd, &amax, &equed, 1);
  }
  static void Trf(int n, int kl, int ku, double* ab, int ldab, int* ipiv, int& info) {
    dgbtrf_(&n, &n, &kl, &ku, ab, &ldab, ipiv, &info);
  }
  static void Trs(int n, int kl, int ku, const double* ab, int ldab, const int* ipiv, double* y,
                  int& info) {
    // One right-hand side is solved per call, so the leading dimension of y is simply n. The
    // routine overwrites y, which enters as the right-hand side and leaves as the solution.
    const int one = 1;
    dgbtrs_("N", &n, &kl, &ku, &one, ab, &ldab, ipiv, y, &n, &info, 1);
  }
  // Both specialisations share one parameter list so that Refine can call either. The unnamed
  // vector is the real scratch that only the complex routine takes.
  static void Rfs(int n, int kl, int ku, const double* ab, int ldab, const double* afb, int ldafb,
                  const int* ipiv, const double* b, double* x, std::vector<double>& work,
                  std::vector<int>& iwork, std::vector<double>&, int& info) {
    const int one = 1;
    // With one right-hand side each error bound is a single number; both are required by the
    // interface and dropped here.
    double ferr = 0, berr = 0;
    // The vectors belong to the caller, so repeated solves of the same size reuse their memory.
    work.resize(3 * std::size_t(n));
    iwork.resize(n);
    dgbrfs_("N", &n, &kl, &ku, &one, ab, &ldab, afb, &ldafb, ipiv, b, &n, x, &n, &ferr, &berr,
            work.data(), iwork.data(), &info, 1);
  }
};

// The complex twin must keep the same member names and signatures as the real one, because
// BandLU<T> is written once against both.
template <> struct Band<Complex> {
  static constexpr const char* EQU_INPUT = "ZGBEQU reports invalid input parameter";
  static constexpr const char* TRF_INPUT = "ZGBTRF reports invalid input parameter";
  static constexpr const char* TRF_PIVOT = "ZBGTRF reports zero pivot element";
  static constexpr const char* RFS_INPUT = "ZBGRFS reports invalid input parameter";
  static constexpr const char* CON = "ZGBCON";
  static double Norm1(int n, int kl, int ku, const Complex* ab, int ldab) {
    std::vector<double> work(std::size_t(n) + 1);
    return zlangb_("1", &n, &kl, &ku, ab, &ldab, work.data(), 1);
  }
  static void Con(int n, int kl, int ku, const Complex* afb, int ldafb, const int* ipiv, double anorm,
                  double& rcond, int& info) {
    // ZGBCON wants 2n complex and n real elements, with no integer scratch.
    std::vector<Complex> work(2 * std::size_t(n));
    std::vector<double> rwork(n);
    zgbcon_("1", &n, &kl, &ku, afb, &ldafb, ipiv, &anorm, &rcond, work.data(), rwork.data(), &info, 1);
  }
  static void ZeroColumn(int) { RaiseError("ZBGEQU reports zero column"); }
  static void ZeroRow(int) { RaiseError("ZBGEQU reports zero row"); }
  static void Equ(int m, int n, int kl, int ku, const Complex* ab, int ldab, double* r, double* c,
                  double& rowcnd, double& colcnd, double& amax, int& info) {
    zgbequ_(&m, &n, &kl, &ku, ab, &ldab, r, c, &rowcnd, &colcnd, &amax, &info);
  }
  static void Laq(int m, int n, int kl, int ku, Complex* ab, int ldab, const double* r,
                  const double* c, double rowcnd, double colcnd, double amax, char& equed) {
    zlaqgb_(&m, &n, &kl, &ku, ab, &ldab, r, c, &rowcnd, &colcnd, &amax, &equed, 1);
  }
  static void Trf(int n, int kl, int ku, Complex* ab, int ldab, int* ipiv, int& info) {
    zgbtrf_(&n, &n, &kl, &ku, ab, &ldab, ipiv, &info);
  }
  static void Trs(int n, int kl, int ku, const Complex* ab, int ldab, const int* ipiv, Complex* y,
                  int& info) {
    const int one = 1;
    zgbtrs_("N", &n, &kl, &ku, &one, ab, &ldab, ipiv, y, &n, &info, 1);
  }
  static void Rfs(int n, int kl, int ku, const Complex* ab, int ldab, const Complex* afb, int ldafb,
                  const int* ipiv, const Complex* b, Complex* x, std::vector<Complex>& work,
                  std::vector<int>&, std::vector<double>& rwork, int& info) {
    const int one = 1;
    double ferr = 0, berr = 0;
    work.resize(3 * std::size_t(n));
    rwork.resize(n);
    zgbrfs_("N", &n, &kl, &ku, &one, ab, &ldab, afb, &ldafb, ipiv, b, &n, x, &n, &ferr, &berr,
            work.data(), rwork.data(), &info, 1);
  }
};

} // namespace

// The flag is cleared first and set again only after the last step, so an error raised anywhere in
// between leaves the object marked as not factorised.
template <class T>
void BandLU<T>::Setup(const LapackGBMatrix<T, T>& A, bool tryScaling) {
  factorised_ = false;
  if (!A.HasStorage())
    RaiseError("LAPACKLU: the band matrix has no band yet (its sparsity pattern was never set)");
  n_ = static_cast<int>(A.GetNumRows());
  kl_ = A.GetLowerBandWidth();
  ku_ = A.GetUpperBandWidth();
  pivots_.assign(n_, 0);
  // The row offset skips spare rows on top of the band, so that band row ku holds the diagonal
  // whichever way A was allocated. With kl = 1, ku = 2 and offset 1, the diagonal of column 0 is
  // at array index 3 and at band index 2.
  const T* band = A.GetBandArray() + A.GetRowOffset();
  int ldab = A.GetLeadingDimension();
  RequireFiniteBand(band, ldab);
  // Solve tells from scaled_ being empty that refinement must read the caller's matrix, and from
  // equed_ which scale factors to apply. Both are reset so that nothing from an earlier scaled
  // Setup carries over.
  scaled_.clear();
  equed_ = 'N';
  if (tryScaling) {
    Equilibrate(A);
    // From here on the scaled copy stands in for A, even if LAPACK decided that no scaling was
    // worthwhile and left equed_ at 'N'. It is packed without spare rows, hence the smaller
    // leading dimension.
    band = scaled_.data();
    ldab = kl_ + ku_ + 1;
  }
  Factorise(band, ldab);
  factorised_ = true;
}

// Visits only positions inside the matrix, since the corners of a band array belong to no entry.
// For n = 4 and kl = ku = 1, column 0 covers rows 0 to 1 and column 3 rows 2 to 3.
template <class T>
void BandLU<T>::RequireFiniteBand(const T* band, int ldab) const {
  for (int c = 0; c < n_; ++c)
    for (int r = std::max(0, c - ku_); r <= std::min(n_ - 1, c + kl_); ++r)
      RequireFiniteEntry(band[std::size_t(c) * ldab + ku_ + r - c], UInt(r), UInt(c), "Lapack_LU");
}

template <class T>
void BandLU<T>::Equilibrate(const LapackGBMatrix<T, T>& A) {
  const int width = kl_ + ku_ + 1, ldab = A.GetLeadingDimension();
  scaled_.resize(std::size_t(width) * n_);
  const T* source = A.GetBandArray() + A.GetRowOffset();
  // Packs the columns closer by leaving out spare rows. With kl = 1 and ku = 2 the width is 4, so
  // entry (2,1) lands at 1 * 4 + 2 + 2 - 1 = 7.
  for (int c = 0; c < n_; ++c)
    for (int r = 0; r < width; ++r)
      scaled_[std::size_t(c) * width + r] = source[std::size_t(c) * ldab + r];
  rowScale_.assign(n_, 0.0);
  colScale_.assign(n_, 0.0);
  double rowcnd = 0, colcnd = 0, amax = 0;
  int info = 0;
  Band<T>::Equ(n_, n_, kl_, ku_, scaled_.data(), width, rowScale_.data(), colScale_.data(), rowcnd,
               colcnd, amax, info);
  // A negative info names a bad argument, 1 to n a zero row, and anything above n a zero column.
  if (info < 0)
    RaiseError(Band<T>::EQU_INPUT);
  // This test must precede the one for rows, which would also accept these values. With n = 5,
  // info = 7 means column 2, counted from one.
  if (info > n_)
    Band<T>::ZeroColumn(info - n_);
  if (info > 0)
    Band<T>::ZeroRow(info);
  // Scales the copy in place and reports in equed_ which sides were really scaled. The factors in
  // rowScale_ and colScale_ are filled either way, so equed_ alone tells whether they apply.
  Band<T>::Laq(n_, n_, kl_, ku_, scaled_.data(), width, rowScale_.data(), colScale_.data(), rowcnd,
               colcnd, amax, equed_);
}

template <class T>
void BandLU<T>::Factorise(const T* band, int ldab) {
  // A fresh factor matrix has kl spare rows on top, because row exchanges can widen U from ku to
  // kl + ku superdiagonals.
  factor_ = std::make_unique<LapackGBMatrix<T, T>>(n_, n_, kl_, ku_,
                                                   IsComplexV<T> ? F77_COMPLEX16 : F77_REAL8);
  const int width = kl_ + ku_ + 1, fld = factor_->GetLeadingDimension();
  T* f = factor_->GetBandArray();
  // Moves the band down by kl rows, below the spare ones. With kl = 1 and ku = 2, fld is 5 and the
  // diagonal goes from band row 2 to row 3.
  for (int c = 0; c < n_; ++c)
    for (int r = 0; r < width; ++r)
      f[std::size_t(c) * fld + kl_ + r] = band[std::size_t(c) * ldab + r];
  // The condition estimate needs the norm of the unfactored matrix. It is taken from band, as Trf
  // overwrites f.
  const double anorm = n_ > 0 ? Band<T>::Norm1(n_, kl_, ku_, band, ldab) : 0.0;
  int info = 0;
  Band<T>::Trf(n_, kl_, ku_, f, fld, pivots_.data(), info);
  if (info < 0)
    RaiseError(Band<T>::TRF_INPUT);
  // A positive info means that a diagonal element of U is exactly zero, so a solve would divide by
  // it.
  if (info > 0)
    RaiseError(Band<T>::TRF_PIVOT);
  // The diagonal of U lies in band row kl + ku of the factor.
  for (int c = 0; c < n_; ++c)
    RequireFinitePivot(f[std::size_t(c) * fld + kl_ + ku_], UInt(c), "Lapack_LU");
  WarnIfSingular(anorm);
}

template <class T>
void BandLU<T>::WarnIfSingular(double anorm) const {
  // An empty matrix has no condition to estimate.
  if (n_ == 0)
    return;
  double rcond = 0.0;
  int info = 0;
  Band<T>::Con(n_, kl_, ku_, factor_->GetBandArray(), factor_->GetLeadingDimension(), pivots_.data(), anorm,
               rcond, info);
  JudgeConditionEstimate("Lapack_LU", Band<T>::CON, rcond, info, UInt(n_));
}

// With scaling the factor belongs to R A C, so the code solves (R A C) y = R b and returns x = C
// y. tryScaling counts only when this call has to run Setup; otherwise the existing factorisation
// decides.
template <class T>
void BandLU<T>::Solve(const LapackGBMatrix<T, T>& A, const Vector<T>& b, Vector<T>& x,
                      bool tryScaling, bool refine) {
  if (factor_ == nullptr && !factorised_)
    Setup(A, tryScaling);
  else if (factor_ != nullptr && !factorised_)
    RaiseError("LAPACKLU: Internal error. facmat_ <> NULL but amFactorised_ = false!");
  if (b.GetSize() != UInt(n_) || x.GetSize() != UInt(n_))
    RaiseError("LAPACKLU: the right-hand side has " << b.GetSize() << " and the solution "
               << x.GetSize() << " entries, the factorised matrix " << n_ << " rows");
  RequireFiniteRhs(b.GetPointer(), UInt(n_), "Lapack_LU");
  // Compares the shape and not the values. When refining without a scaled copy, A is read again
  // and must still hold the values that were factorised.
  if (!A.HasStorage() || A.GetNumRows() != UInt(n_) || A.GetLowerBandWidth() != kl_ ||
      A.GetUpperBandWidth() != ku_)
    RaiseError("LAPACKLU: the matrix is not the one factorised (" << n_ << " rows, kl " << kl_
               << ", ku " << ku_ << ")");
  const bool scaleRows = equed_ == 'R' || equed_ == 'B';
  const bool scaleCols = equed_ == 'C' || equed_ == 'B';
  // The copy is needed because the solve works in place while refinement still needs the
  // right-hand side. It also lets b and x be the same vector, as b is not read after this.
  rhs_.assign(b.GetPointer(), b.GetPointer() + n_);
  if (scaleRows)
    for (int i = 0; i < n_; ++i) {
      rhs_[i] *= rowScale_[i];
      if constexpr (IsComplexV<T>)
        std::cerr << "R(" << i << ") = " << rowScale_[i] << "\n";
    }
  T* y = x.GetPointer();
  std::copy(rhs_.begin(), rhs_.end(), y);
  int info = 0;
  Band<T>::Trs(n_, kl_, ku_, factor_->GetBandArray(), factor_->GetLeadingDimension(),
               pivots_.data(), y, info);
  if (info != 0)
    RaiseError("DGBTRS reports invalid input parameter");
  // Refinement must come before the column scaling is undone: y, rhs_ and the band passed here all
  // belong to the same, possibly scaled, system.
  if (refine) {
    if (scaled_.empty())
      Refine(A.GetBandArray() + A.GetRowOffset(), A.GetLeadingDimension(), rhs_.data(), y);
    else
      Refine(scaled_.data(), kl_ + ku_ + 1, rhs_.data(), y);
  }
  // Turns y back into the solution of the caller's system. A column factor of 4 and y[i] = 0.5
  // give x[i] = 2.
  if (scaleCols)
    for (int i = 0; i < n_; ++i)
      y[i] *= colScale_[i];
}

// Needs the unfactored band next to the factor to form residuals, and improves y in place. The
// band must be the one that Factorise was given.
template <class T>
void BandLU<T>::Refine(const T* band, int ldab, const T* rhs, T* y) {
  int info = 0;
  Band<T>::Rfs(n_, kl_, ku_, band, ldab, factor_->GetBandArray(), factor_->GetLeadingDimension(),
               pivots_.data(), rhs, y, work_, iwork_, rwork_, info);
  if (info != 0)
    RaiseError(Band<T>::RFS_INPUT);
}

// The header declares these two instantiations extern, so their code has to be generated here. A
// further entry type would also need its own Band specialisation.
template class BandLU<Double>;
template class BandLU<Complex>;

} // namespace Tessaron

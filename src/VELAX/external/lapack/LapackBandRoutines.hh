/*
 * Declares LAPACK band routines with C linkage, the d names for double and the z names for
 * std::complex<double>. Matrices are band arrays stored by column, with ldab as the distance
 * between columns. For a general band the usual order is equ, laqgb, trf, trs and rfs, where the
 * first two and the last are optional; con follows trf and takes a norm computed from the
 * unfactored matrix. The positive definite family pairs pbtrf with pbtrs and pbcon in the same
 * way.
 */
#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKBANDROUTINES_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKBANDROUTINES_HH

// LAPACK's band LU and band Cholesky routines, with their norms and
// condition estimates, through their standard Fortran interfaces. The
// trailing lengths are the hidden lengths of the character arguments.

#include <complex>
#include <cstddef>

extern "C" {
// Only computes the scale factors r and c and leaves ab alone. An info from 1 to m marks a zero
// row, and a larger one the zero column info - m.
void dgbequ_(const int* m, const int* n, const int* kl, const int* ku, const double* ab,
             const int* ldab, double* r, double* c, double* rowcnd, double* colcnd, double* amax,
             int* info);
void zgbequ_(const int* m, const int* n, const int* kl, const int* ku,
             const std::complex<double>* ab, const int* ldab, double* r, double* c, double* rowcnd,
             double* colcnd, double* amax, int* info);
// Applies the factors to ab in place when the ratios call for it, and answers through equed. There
// is no info argument.
void dlaqgb_(const int* m, const int* n, const int* kl, const int* ku, double* ab, const int* ldab,
             const double* r, const double* c, const double* rowcnd, const double* colcnd,
             const double* amax, char* equed, std::size_t);
void zlaqgb_(const int* m, const int* n, const int* kl, const int* ku, std::complex<double>* ab,
             const int* ldab, const double* r, const double* c, const double* rowcnd,
             const double* colcnd, const double* amax, char* equed, std::size_t);
// Needs kl spare rows above the band for fill-in, so ldab is at least 2 * kl + ku + 1. With kl = 1
// and ku = 2 that is 5, with the diagonal in row 3 counted from zero. The pivots count from one.
void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab, const int* ldab,
             int* ipiv, int* info);
void zgbtrf_(const int* m, const int* n, const int* kl, const int* ku, std::complex<double>* ab,
             const int* ldab, int* ipiv, int* info);
// Takes ab and ipiv as left by the factorisation, and replaces b by the solution.
void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const double* ab, const int* ldab, const int* ipiv, double* b, const int* ldb,
             int* info, std::size_t);
void zgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const std::complex<double>* ab, const int* ldab, const int* ipiv,
             std::complex<double>* b, const int* ldb, int* info, std::size_t);
// ab is the unfactored band and afb its factor, each with its own leading dimension. x enters as
// the computed solution and leaves improved; ferr and berr receive one value per right-hand side.
void dgbrfs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const double* ab, const int* ldab, const double* afb, const int* ldafb,
             const int* ipiv, const double* b, const int* ldb, double* x, const int* ldx,
             double* ferr, double* berr, double* work, int* iwork, int* info, std::size_t);
void zgbrfs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const std::complex<double>* ab, const int* ldab, const std::complex<double>* afb,
             const int* ldafb, const int* ipiv, const std::complex<double>* b, const int* ldb,
             std::complex<double>* x, const int* ldx, double* ferr, double* berr,
             std::complex<double>* work, double* rwork, int* info, std::size_t);
// Overwrites the stored triangle with its factor. No pivoting takes place, so kd + 1 rows are
// enough; a positive info means the matrix is not positive definite.
void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info,
             std::size_t);
void zpbtrf_(const char* uplo, const int* n, const int* kd, std::complex<double>* ab,
             const int* ldab, int* info, std::size_t);
void dpbtrs_(const char* uplo, const int* n, const int* kd, const int* nrhs, const double* ab,
             const int* ldab, double* b, const int* ldb, int* info, std::size_t);
void zpbtrs_(const char* uplo, const int* n, const int* kd, const int* nrhs,
             const std::complex<double>* ab, const int* ldab, std::complex<double>* b,
             const int* ldb, int* info, std::size_t);
// The result is the function value, not an argument. The array has no spare rows here, so the
// pointer must address the band itself.
double dlangb_(const char* norm, const int* n, const int* kl, const int* ku, const double* ab,
               const int* ldab, double* work, std::size_t);
double zlangb_(const char* norm, const int* n, const int* kl, const int* ku,
               const std::complex<double>* ab, const int* ldab, double* work, std::size_t);
// ab and ipiv describe the factor, but anorm is the norm of the matrix before factorisation. rcond
// near 0 means close to singular, near 1 well conditioned.
void dgbcon_(const char* norm, const int* n, const int* kl, const int* ku, const double* ab,
             const int* ldab, const int* ipiv, const double* anorm, double* rcond, double* work,
             int* iwork, int* info, std::size_t);
void zgbcon_(const char* norm, const int* n, const int* kl, const int* ku,
             const std::complex<double>* ab, const int* ldab, const int* ipiv, const double* anorm,
             double* rcond, std::complex<double>* work, double* rwork, int* info, std::size_t);
// Two character arguments bring two hidden lengths. Unlike the general band norm, this one uses
// work for the 1-norm too, so it must hold n elements.
double dlansb_(const char* norm, const char* uplo, const int* n, const int* k, const double* ab,
               const int* ldab, double* work, std::size_t, std::size_t);
// Treats the matrix as Hermitian and takes the diagonal as real.
double zlanhb_(const char* norm, const char* uplo, const int* n, const int* k,
               const std::complex<double>* ab, const int* ldab, double* work, std::size_t,
               std::size_t);
// Takes no pivots, as the Cholesky factorisation makes none. Scratch is 3n doubles and n integers;
// the complex version wants 2n complex and n real elements.
void dpbcon_(const char* uplo, const int* n, const int* kd, const double* ab, const int* ldab,
             const double* anorm, double* rcond, double* work, int* iwork, int* info, std::size_t);
void zpbcon_(const char* uplo, const int* n, const int* kd, const std::complex<double>* ab,
             const int* ldab, const double* anorm, double* rcond, std::complex<double>* work,
             double* rwork, int* info, std::size_t);
}

#endif

#ifndef TESSARON_VELAX_EXTERNAL_FEAST_FEASTLAYER_HH
#define TESSARON_VELAX_EXTERNAL_FEAST_FEASTLAYER_HH

// A contour-integral eigensolver of our own with the calling shape of the
// FEAST 4.0 interface: every argument by address, compressed rows numbered
// from 1, symmetric and Hermitian matrices given by their upper triangle
// ('U'), complex values interleaved (real, imaginary), fpm(1..64) at
// fpm[0..63] with -111 for "use the default".
//
// Method: subspace iteration with the filter sum_e w_e (z_e B - A)^-1 B on a
// random start subspace of M0 columns, followed by Rayleigh-Ritz:
//   Hermitian kinds (real symmetric, complex Hermitian, degrees 0 and 1):
//     reduced pencil (Q^H A Q, Q^H B Q) with zhegv; a failed Cholesky of the
//     reduced B gives info -3 (a call with a new random subspace may
//     succeed); half contours are completed by the mirrored nodes.
//   Other kinds: two-sided Rayleigh-Ritz on right and left subspaces with
//     zggev (right vectors in columns 0..M0-1 of X, left ones in M0..2M0-1).
//   Polynomial kinds (degree 2, K + lambda C + lambda^2 M): the companion
//     pencil of size 2N, [[0, I], [-K, -C]] and [[I, 0], [0, M]].
// Every node's z B - A is factorised with the complex LU of the PARDISO-
// shaped layer (UMFPACK) once per call and kept for the refinement loops
// while the kept factors take at most a quarter of the machine's memory (by
// the layer's reported factor size); the nodes beyond that are factorised
// anew in every loop, one at a time.
// Inner solves always run in double precision, whatever fpm(42) says.
//
// fpm entries read (defaults): 1 print progress (0); 2 half-contour nodes
// (8); 3 tolerance exponent: stop when the largest relative residual
// ||A x - l B x|| / (||A x|| + |l| ||B x||) of the eigenpairs inside falls
// below 10^-fpm(3) (12; for non-Hermitian kinds the right residuals decide,
// the left ones are reported in res(M0+1..2 M0)); 4 refinement loops (20); 8 full-contour nodes (16);
// 14: 2 returns only a stochastic estimate of the count (randomised trace of
// the filter, info 5); 16 quadrature rule, 0 Gauss, 1 trapezoidal; 18 100 x
// the ratio of the ellipse's vertical to horizontal radius (100); 19 its
// rotation in degrees (0). Others are accepted and ignored (5: no start
// subspace can be given; 27, 28: the input is always checked).
// Inside test: Emin <= l <= Emax for the Hermitian kinds (the winding sum of
// the nodes when Emin = Emax, as for a custom contour); the winding sum
// sum_e w_e / (z_e - l) > 1/2 otherwise.
//
// info: 0 success; 1 no eigenvalue inside; 2 not converged in fpm(4) loops;
// 3 M0 too small (every Ritz value of the subspace lies inside); 5 only the
// estimate was returned; 200 Emin > Emax or r < 0; 201 M0 outside 1..N;
// 202 N < 1; 100 + i an invalid fpm(i); -100 - i the i-th argument (a row
// pointer or column index array) is inconsistent; -1 no memory; -2 the inner
// factorisation failed; -3 the reduced eigenproblem failed.

#include <complex>

namespace Tessaron::FeastLayer {

using Cx = std::complex<double>;

//! fpm[0..63] = -111.
void feastinit(int* fpm);

//! Nodes and weights of the upper half of an ellipse over [Emin, Emax]
//! (fpm2 nodes; rule fpm16; ratio fpm18/100); with the mirrored nodes the
//! weights integrate (1/2 pi i) * contour integral.
void zfeast_contour(const double* Emin, const double* Emax, const int* fpm2, const int* fpm16,
                    const int* fpm18, double* Zne, double* Wne);
//! A full ellipse of centre Emid (complex), horizontal radius r, fpm8 nodes.
void zfeast_gcontour(const double* Emid, const double* r, const int* fpm8, const int* fpm16,
                     const int* fpm18, const int* fpm19, double* Zne, double* Wne);
//! Segments joined end to end, each from the end point of the previous one
//! (the last one's for the first) to its own: Nedge[i] Gauss nodes on a line
//! (Tedge 0) or on a half ellipse of axis ratio Tedge/100 bulging to the
//! right of the direction of travel. Zedge holds the end points.
void zfeast_customcontour(const int* ne, const int* nedge, const int* Nedge, const int* Tedge,
                          const double* Zedge, double* Zne, double* Wne);

// Sparse expert drivers; lower/upper stand for Emin/Emax (Hermitian kinds)
// or Emid (two doubles)/r.
void dfeast_scsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, int* fpm, double* epsout, int* loop, const double* Emin,
                    const double* Emax, const int* m0, double* E, double* X, int* m, double* res,
                    int* info, const double* Zne, const double* Wne);
void dfeast_scsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, int* fpm,
                    double* epsout, int* loop, const double* Emin, const double* Emax,
                    const int* m0, double* E, double* X, int* m, double* res, int* info,
                    const double* Zne, const double* Wne);
void zfeast_hcsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, int* fpm, double* epsout, int* loop, const double* Emin,
                    const double* Emax, const int* m0, double* E, double* X, int* m, double* res,
                    int* info, const double* Zne, const double* Wne);
void zfeast_hcsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, int* fpm,
                    double* epsout, int* loop, const double* Emin, const double* Emax,
                    const int* m0, double* E, double* X, int* m, double* res, int* info,
                    const double* Zne, const double* Wne);
void zfeast_scsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, int* fpm, double* epsout, int* loop, const double* Emid,
                    const double* r, const int* m0, double* E, double* X, int* m, double* res,
                    int* info, const double* Zne, const double* Wne);
void zfeast_scsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, int* fpm,
                    double* epsout, int* loop, const double* Emid, const double* r,
                    const int* m0, double* E, double* X, int* m, double* res, int* info,
                    const double* Zne, const double* Wne);
void dfeast_gcsrevx(const int* n, const double* sa, const int* isa, const int* jsa, int* fpm,
                    double* epsout, int* loop, const double* Emid, const double* r, const int* m0,
                    double* E, double* X, int* m, double* res, int* info, const double* Zne,
                    const double* Wne);
void dfeast_gcsrgvx(const int* n, const double* sa, const int* isa, const int* jsa,
                    const double* sb, const int* isb, const int* jsb, int* fpm, double* epsout,
                    int* loop, const double* Emid, const double* r, const int* m0, double* E,
                    double* X, int* m, double* res, int* info, const double* Zne,
                    const double* Wne);
void zfeast_gcsrevx(const int* n, const double* sa, const int* isa, const int* jsa, int* fpm,
                    double* epsout, int* loop, const double* Emid, const double* r, const int* m0,
                    double* E, double* X, int* m, double* res, int* info, const double* Zne,
                    const double* Wne);
void zfeast_gcsrgvx(const int* n, const double* sa, const int* isa, const int* jsa,
                    const double* sb, const int* isb, const int* jsb, int* fpm, double* epsout,
                    int* loop, const double* Emid, const double* r, const int* m0, double* E,
                    double* X, int* m, double* res, int* info, const double* Zne,
                    const double* Wne);
// Polynomial kinds: d + 1 coefficient blocks (K, C, M for d = 2) one after the
// other: isa in blocks of n + 1, jsa and sa in blocks of the largest nnz.
void dfeast_scsrpevx(const char* uplo, const int* d, const int* n, const double* sa,
                     const int* isa, const int* jsa, int* fpm, double* epsout, int* loop,
                     const double* Emid, const double* r, const int* m0, double* E, double* X,
                     int* m, double* res, int* info, const double* Zne, const double* Wne);
void zfeast_scsrpevx(const char* uplo, const int* d, const int* n, const double* sa,
                     const int* isa, const int* jsa, int* fpm, double* epsout, int* loop,
                     const double* Emid, const double* r, const int* m0, double* E, double* X,
                     int* m, double* res, int* info, const double* Zne, const double* Wne);
void dfeast_gcsrpevx(const int* d, const int* n, const double* sa, const int* isa,
                     const int* jsa, int* fpm, double* epsout, int* loop, const double* Emid,
                     const double* r, const int* m0, double* E, double* X, int* m, double* res,
                     int* info, const double* Zne, const double* Wne);
void zfeast_gcsrpevx(const int* d, const int* n, const double* sa, const int* isa,
                     const int* jsa, int* fpm, double* epsout, int* loop, const double* Emid,
                     const double* r, const int* m0, double* E, double* X, int* m, double* res,
                     int* info, const double* Zne, const double* Wne);

} // namespace Tessaron::FeastLayer

#endif

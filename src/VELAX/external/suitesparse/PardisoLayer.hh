#ifndef TESSARON_VELAX_EXTERNAL_SUITESPARSE_PARDISOLAYER_HH
#define TESSARON_VELAX_EXTERNAL_SUITESPARSE_PARDISOLAYER_HH

// A direct sparse solver with the calling shape of a PARDISO library (LP64:
// 32-bit integers, a 64-entry handle and a 64-entry parameter array, phases,
// indices from 1), built on SuiteSparse:
//
// All SuiteSparse calls use the 64-bit index routines (umfpack_dl_*,
// umfpack_zl_*, cholmod_l_*), so memory, not 32-bit positions, bounds what
// the layer factorises; the caller's arrays stay LP64 (32-bit).
//
//   mtype  2 (real SPD), 4 (complex Hermitian PD)        CHOLMOD, the upper
//          triangle as a symmetric matrix (supernodal Cholesky)
//   mtype  1, 11 (real), 3, 13 (complex)                 UMFPACK, the matrix
//          as given
//   mtype -2 (real symmetric), 6 (complex symmetric),    UMFPACK on the full
//         -4 (complex Hermitian)                         pattern mirrored from
//          the upper triangle (conjugated for -4)
//
// Symmetric types (2, -2, 4, -4, 6) read the upper triangle with the diagonal:
// an entry left of the diagonal is refused (-1). For Hermitian types the
// imaginary part of the diagonal is ignored. Rows may list their columns in
// any order; a column twice in one row is refused (-1). The layer copies the
// pattern at phase 11 and gathers the values at phases 11 and 22; the
// caller's arrays are only read.
//
// Phases: 11 analysis (ordering and symbolic factorisation), 22 numerical
// factorisation (reuses the analysis; the pattern must be that of phase 11),
// 33 solve (nrhs columns of n values each, b read, x written), -1 release.
// Other phases are refused (-1).
//
// iparm entries read (when iparm[0] is 0 the defaults of pardisoinit are
// used instead): [1] ordering, 2 or 3 nested dissection of METIS, 0 minimum
// degree (AMD); [4] 1: perm[k] is the 1-based index of the k-th pivot;
// [7] maximal number of iterative refinement steps in phase 33 (0: none);
// [10] 1: UMFPACK row scaling, 0: none; [11] phase 33 solves A x = b (0),
// the conjugate transpose (1) or the transpose (2); [17] < 0: report the
// factor non-zeros; [18] < 0: report the factorisation MFlop (either request,
// once made at phase 11, holds for the later phases of the same analysis).
// Defaults: [0] 1, [1] 2, [10] 1 for the UMFPACK types, [17] -1, all others 0.
// Entries written: [6] refinement steps taken; [14] peak memory of the
// analysis, [15] permanent memory of the analysis, [16] memory of the
// factorisation, all in KB; [17] non-zeros of the factors; [18] MFlop.
// Entries that would change how the arrays are read are refused when not 0:
// [5] (solution into b), [27] (single precision), [34] (indices from 0),
// [36] (block formats).
//
// What it cannot give: the multilevel iterative mode (dparm), several
// factorisations in one handle (maxfct and mnum must be 1), weighted matching
// ([12]) and pivot perturbation ([9]): UMFPACK pivots by threshold partial
// pivoting instead, out-of-core mode ([59] is ignored: always in core).
//
// Error codes: 0 success, -1 bad input, -2 not enough memory, -3 ordering
// problem, -4 singular or not positive definite, -5 internal error,
// -8 a size limit of the library. DescribeFailure says which routine ran
// out of memory or met its limit (this layer has no out-of-core mode). Phase 22 also answers -4 for a matrix that is
// singular to working precision: the library's reciprocal condition measure
// (UMFPACK's Info[UMFPACK_RCOND], the ratio of the extreme pivots of U, or
// cholmod_rcond, the squared ratio of the extreme diagonal entries of L) is
// below max(1e-14, n * eps). DescribeSingularity, which PARDISO does not
// have, says why phase 22 answered -4, naming the library's measure.

#include <string>

namespace Tessaron::PardisoLayer {

//! Prepares a handle for a matrix type: every pt entry becomes null and iparm
//! receives the defaults of this layer for mtype. A handle that still holds
//! factors must be released (phase -1) before.
void pardisoinit(void* pt[64], const int* mtype, int iparm[64]);

//! Runs one phase on the handle; error receives 0 or a negative code. The
//! values a, b and x are double, or interleaved complex for the complex
//! types.
void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase,
             const int* n, const void* a, const int* ia, const int* ja, int* perm,
             const int* nrhs, int iparm[64], const int* msglvl, void* b, void* x, int* error);

//! After a phase that answered -2 or -8: the real cause, naming the
//! library routine ("Not enough memory: UMFPACK's umfpack_dl_numeric ..."
//! or "Size limit: ..."); otherwise empty.
std::string DescribeFailure(void* const pt[64]);

//! The library routines of the handle's analysis and their index width,
//! e.g. "UMFPACK umfpack_dl_* (64-bit indices)"; empty before an analysis.
std::string DescribeRoutines(void* const pt[64]);

//! After a phase 22 that answered -4: why, naming the library's measure
//! ("<measure> is <value>, below max(1e-14, n * eps) = <bound>: ...");
//! otherwise empty.
std::string DescribeSingularity(void* const pt[64]);

} // namespace Tessaron::PardisoLayer

#endif

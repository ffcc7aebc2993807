#ifndef TESSARON_VELAX_EXTERNAL_LIS_LISLAYER_HH
#define TESSARON_VELAX_EXTERNAL_LIS_LISLAYER_HH

// A small iterative-solver library with a handle-and-return-code interface:
// matrices over caller-owned 0-based compressed-row arrays (referenced, not
// copied), vectors, a solver configured by one option string, a
// preconditioner built once per set-up and the solve with that
// preconditioner. Real (double) systems only.
//
// Solvers (option -i): CG 1, BiCG 2, CGS 3, BiCGSTAB 4, TFQMR 7, GMRES 9,
// Jacobi 10, GaussSeidel 11, SOR 12, CR 14, FGMRES 20, MINRES 23, and COCG 24
// and COCR 25, which on real systems are CG and CR. Preconditioners (-p):
// none 0, jacobi 1, iluk 2 (the suite's ILU(k), level -ilu_fill), ssor 3
// (the suite's SSOR, -ssor_w), saamg 7 (the suite's algebraic multigrid,
// strength -saamg_theta), iluc 8 and ilut 9 (a threshold ILU of the layer,
// -iluc_drop/-iluc_rate and -ilut_drop/-ilut_rate), block_jacobi 10. Every
// other number of 0 to 25 (solvers) and 0 to 10 (preconditioners), and BiCG
// with iluk, ssor or saamg (which have no transposed apply), is
// LIS_NOT_IMPLEMENTED at lis_solver_set_option. The Krylov solvers
// precondition from the right, so their residual is that of the system
// itself.
//
// Convergence: ||b - A x|| / ||b|| <= tol. Reaching the iteration limit is not
// an error: lis_solve_kernel returns LIS_SUCCESS and the last relative
// residual, computed from x itself, is the caller's to judge.

#include <cstdint>

namespace Tessaron::lis {

using LIS_INT = int;
using LIS_SCALAR = double;
using LIS_REAL = double;

struct MatrixObject;
struct VectorObject;
struct SolverObject;
struct PreconObject;
using LIS_MATRIX = MatrixObject*;
using LIS_VECTOR = VectorObject*;
using LIS_SOLVER = SolverObject*;
using LIS_PRECON = PreconObject*;

//! Return codes.
inline constexpr int LIS_SUCCESS = 0;
inline constexpr int LIS_ILL_OPTION = 1;   //!< an unknown option or a value out of range
inline constexpr int LIS_BREAKDOWN = 2;    //!< a zero or non-finite divisor in a method
inline constexpr int LIS_OUT_OF_MEMORY = 3;
inline constexpr int LIS_NOT_IMPLEMENTED = 5; //!< a solver or preconditioner not provided
inline constexpr int LIS_ERR_ILL_ARG = 6;  //!< a null handle, a bad size or a malformed matrix

inline constexpr int LIS_MATRIX_CSR = 1;
inline constexpr int LIS_INS_VALUE = 0;

//! Starts the library; calls are counted, every start needs its lis_finalize.
//! The arguments (count -1: none) are not read.
int lis_initialize(int argc, char** argv);
int lis_finalize();
//! Number of starts not yet matched by lis_finalize.
int lis_active_count();

int lis_matrix_create(int comm, LIS_MATRIX* A);
//! Local size n (>= 0) and global size (0: the local size).
int lis_matrix_set_size(LIS_MATRIX A, LIS_INT n, LIS_INT globalN);
//! Refers to ptr[n+1], index[nnz] and value[nnz]; they must outlive the use.
int lis_matrix_set_csr(LIS_INT nnz, const std::uint32_t* ptr, const std::uint32_t* index,
                       const double* value, LIS_MATRIX A);
//! Checks the arrays: ptr starts at 0, does not decrease, ends at nnz, and
//! every column index is below n.
int lis_matrix_assemble(LIS_MATRIX A);
//! A new, empty matrix of A's size.
int lis_matrix_duplicate(LIS_MATRIX A, LIS_MATRIX* B);
int lis_matrix_set_type(LIS_MATRIX A, int type);
//! B receives its own copy of A's arrays.
int lis_matrix_convert(LIS_MATRIX A, LIS_MATRIX B);
//! Forgets the referenced arrays, so that destroying A leaves them alone.
int lis_matrix_unset(LIS_MATRIX A);
int lis_matrix_destroy(LIS_MATRIX A);

//! A zero vector as long as the matrix's rows or the vector.
int lis_vector_duplicate(LIS_MATRIX A, LIS_VECTOR* v);
int lis_vector_duplicate(LIS_VECTOR w, LIS_VECTOR* v);
int lis_vector_set_all(double value, LIS_VECTOR v);
int lis_vector_set_value(int flag, LIS_INT i, double value, LIS_VECTOR v);
int lis_vector_get_value(LIS_VECTOR v, LIS_INT i, double* value);
int lis_vector_get_size(LIS_VECTOR v, LIS_INT* local, LIS_INT* global);
int lis_vector_destroy(LIS_VECTOR v);

int lis_solver_create(LIS_SOLVER* solver);
//! Options as "-key value" pairs separated by blanks: -i, -p, -restart,
//! -ell, -omega, -irestart, -ilu_fill, -ssor_w, -is_alpha, -is_m,
//! -sainv_drop, -saamg_unsym, -saamg_theta, -iluc_drop, -iluc_rate,
//! -ilut_drop, -ilut_rate, -maxiter, -tol, -print (none or out),
//! -initx_ones and -initx_zeros (true or false). Anything else, or a value
//! that does not parse in full, is LIS_ILL_OPTION; nothing is changed then.
int lis_solver_set_option(const char* text, LIS_SOLVER solver);
int lis_solver_set_matrix(LIS_MATRIX A, LIS_SOLVER solver);
//! Builds the preconditioner of the solver's option on the solver's matrix.
int lis_precon_create(LIS_SOLVER solver, LIS_PRECON* precon);
int lis_precon_destroy(LIS_PRECON precon);
//! Solves A x = b from the initial guess x.
int lis_solve_kernel(LIS_MATRIX A, LIS_VECTOR b, LIS_VECTOR x, LIS_SOLVER solver,
                     LIS_PRECON precon);
int lis_solver_get_solver(LIS_SOLVER solver, LIS_INT* number);
int lis_solver_get_precon(LIS_SOLVER solver, LIS_INT* number);
int lis_solver_get_time(LIS_SOLVER solver, double* seconds);
int lis_solver_get_residualnorm(LIS_SOLVER solver, LIS_REAL* residual);
int lis_solver_get_iter(LIS_SOLVER solver, LIS_INT* iterations);
int lis_solver_destroy(LIS_SOLVER solver);

} // namespace Tessaron::lis

#endif

/*
 * Implements the handle-based interface of the iterative solvers: it checks arguments, owns the
 * objects behind the handles and passes the numerical work to the Krylov and stationary methods. A
 * matrix gets its size, then its arrays, and must be assembled before a solver, a conversion or a
 * solve accepts it. Options are parsed into the solver, the preconditioner is built from the
 * solver's matrix and options, and lis_solve_kernel then runs the chosen method. The solve leaves
 * its time, iteration count and residual in the solver object, where the getters read them.
 * Failures come back as return codes.
 */
#include "VELAX/external/lis/LisLayer.hh"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "VELAX/external/lis/LisInternals.hh"

namespace Tessaron::lis {

namespace {

// Number of lis_initialize calls not yet matched by lis_finalize; atomic so that threads may start
// and stop the layer concurrently.
std::atomic<int> activeStarts{0};

// The view only borrows the arrays, so it must not outlive them or a later change of the matrix.
Csr ViewOf(const MatrixObject& A) { return {A.n, A.ptr, A.index, A.value}; }

//! value parsed in full as an integer in [lo, hi].
bool ParseInt(const std::string& text, int lo, int hi, int& value) {
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Trailing characters are refused, so "12x" fails. value is written only after all the tests
  // have passed.
  if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    return false;
  value = int(v);
  return true;
}

//! value parsed in full as a finite real.
bool ParseReal(const std::string& text, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The finite test refuses "nan" and "inf" as well as numbers too large for a double, which
  // strtod returns as infinity.
  if (text.empty() || *end != '\0' || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

bool ParseBool(const std::string& text, bool& value) {
  if (text == "true" || text == "1")
    value = true;
  else if (text == "false" || text == "0")
    value = false;
  else
    return false;
  return true;
}

//! Applies one "-key value" pair to o; false for an unknown key or value.
bool ApplyOption(const std::string& key, const std::string& value, Options& o) {
  // d and b receive values that are checked but not stored directly in o.
  double d = 0.0;
  bool b = false;
  // The range is only a first filter. "-i 26" is an illegal option, while "-i 5" parses and is
  // then turned down as not implemented by lis_solver_set_option.
  if (key == "-i")
    return ParseInt(value, 0, 25, o.solver);
  if (key == "-p")
    return ParseInt(value, 0, 10, o.precond);
  if (key == "-maxiter")
    return ParseInt(value, 0, 1 << 30, o.maxiter);
  // The value lands in o before its sign is tested, so o may be changed even when false is
  // returned. The caller has to work on a copy.
  if (key == "-tol")
    return ParseReal(value, o.tol) && o.tol >= 0.0;
  if (key == "-restart")
    return ParseInt(value, 1, 1 << 16, o.restart);
  if (key == "-ell")
    return ParseInt(value, 1, 1 << 16, o.ell);
  if (key == "-irestart")
    return ParseInt(value, 1, 1 << 16, o.irestart);
  if (key == "-omega")
    return ParseReal(value, o.omega) && o.omega > 0.0 && o.omega < 2.0;
  if (key == "-print") {
    if (value != "none" && value != "out")
      return false;
    o.print = value == "out";
    return true;
  }
  // These keys are accepted and their value must be a valid boolean, but nothing in o changes.
  if (key == "-initx_ones" || key == "-initx_zeros" || key == "-saamg_unsym")
    return ParseBool(value, b);
  if (key == "-ssor_w")
    return ParseReal(value, o.ssorOmega) && o.ssorOmega > 0.0 && o.ssorOmega < 2.0;
  if (key == "-ilu_fill") {
    // A level of fill, given as a real number with an integral value.
    if (!ParseReal(value, d) || d < 0.0 || d > 1000.0 || d != std::floor(d))
      return false;
    // Given "2.0" this stores 2, while "1.5" has already been refused.
    o.iluFill = int(d);
    return true;
  }
  if (key == "-saamg_theta")
    return ParseReal(value, o.saamgTheta) && o.saamgTheta >= 0.0 && o.saamgTheta < 1.0;
  if (key == "-ilut_drop")
    return ParseReal(value, o.ilutDrop) && o.ilutDrop >= 0.0;
  if (key == "-iluc_drop")
    return ParseReal(value, o.ilucDrop) && o.ilucDrop >= 0.0;
  if (key == "-ilut_rate")
    return ParseReal(value, o.ilutRate) && o.ilutRate > 0.0;
  if (key == "-iluc_rate")
    return ParseReal(value, o.ilucRate) && o.ilucRate > 0.0;
  if (key == "-is_m" || key == "-is_alpha" || key == "-sainv_drop")
    return ParseReal(value, d);
  return false;
}

//! *out = field(*solver), refusing null handles.
template <class V, class F> int Query(LIS_SOLVER solver, V* out, F field) {
  // The getters share this check; out is left untouched when either pointer is null.
  if (!solver || !out)
    return LIS_ERR_ILL_ARG;
  *out = field(*solver);
  return LIS_SUCCESS;
}

MethodResult RunMethod(const Problem& p) {
  // Several numbers share one method, for instance 9 and 20. The cases must stay in step with
  // IsProvidedSolver: a number listed only there would pass the option check and fail here at
  // solve time.
  switch (p.options.solver) {
  case 1: case 24: return SolveCG(p);
  case 2: return SolveBiCG(p);
  case 3: return SolveCGS(p);
  case 4: return SolveBiCGSTAB(p);
  case 7: return SolveTFQMR(p);
  case 9: case 20: return SolveGMRES(p);
  case 14: case 25: return SolveCR(p);
  case 23: return SolveMINRES(p);
  case 10: case 11: case 12: return SolveStationary(p, p.options.solver);
  default: return {LIS_NOT_IMPLEMENTED, 0};
  }
}

} // namespace

bool IsProvidedSolver(int number) {
  switch (number) {
  case 1: case 2: case 3: case 4: case 7: case 9: case 10: case 11: case 12:
  case 14: case 20: case 23: case 24: case 25:
    return true;
  default:
    return false;
  }
}

bool IsProvidedPrecond(int number) {
  switch (number) {
  case 0: case 1: case 2: case 3: case 7: case 8: case 9: case 10:
    return true;
  default:
    return false;
  }
}

int lis_initialize(int, char**) {
  ++activeStarts;
  return LIS_SUCCESS;
}

int lis_finalize() {
  int current = activeStarts.load();
  // Decrements only while the count is positive, so surplus calls leave it at 0. A failed exchange
  // reloads current, and the test is then made again on the fresh value.
  while (current > 0 && !activeStarts.compare_exchange_weak(current, current - 1)) {
  }
  return LIS_SUCCESS;
}

int lis_active_count() { return activeStarts.load(); }

// The first argument is ignored. The new matrix has n = -1, which marks the size as not yet set.
int lis_matrix_create(int, LIS_MATRIX* A) {
  if (!A)
    return LIS_ERR_ILL_ARG;
  *A = new (std::nothrow) MatrixObject();
  return *A ? LIS_SUCCESS : LIS_OUT_OF_MEMORY;
}

int lis_matrix_set_size(LIS_MATRIX A, LIS_INT n, LIS_INT globalN) {
  // Local and global size must agree, with 0 standing for a global size left open.
  if (!A || n < 0 || (globalN != 0 && globalN != n))
    return LIS_ERR_ILL_ARG;
  A->n = n;
  // The arrays were checked against the old size, so the matrix has to be assembled again.
  A->assembled = false;
  return LIS_SUCCESS;
}

int lis_matrix_set_csr(LIS_INT nnz, const std::uint32_t* ptr, const std::uint32_t* index,
                       const double* value, LIS_MATRIX A) {
  // The size must be set first, as n = -1 is refused. ptr is needed even for an empty matrix,
  // because assembling reads ptr[0].
  if (!A || A->n < 0 || nnz < 0 || !ptr || (nnz > 0 && (!index || !value)))
    return LIS_ERR_ILL_ARG;
  A->nnz = nnz;
  // Only the pointers are kept: the caller's arrays must stay alive and unchanged while this
  // matrix uses them.
  A->ptr = ptr;
  A->index = index;
  A->value = value;
  A->assembled = false;
  return LIS_SUCCESS;
}

int lis_matrix_assemble(LIS_MATRIX A) {
  // For n = 2 and nnz = 3, ptr = {0, 2, 3} passes. The ends are checked here and the order in
  // between by the loop below, so every row lies within the arrays.
  if (!A || !A->ptr || A->ptr[0] != 0 || A->ptr[A->n] != std::uint32_t(A->nnz))
    return LIS_ERR_ILL_ARG;
  for (LIS_INT i = 0; i < A->n; ++i)
    if (A->ptr[i + 1] < A->ptr[i])
      return LIS_ERR_ILL_ARG;
  // The kernels index x and y with these columns without a check of their own, so this is what
  // keeps them in bounds. Sorted or unique columns are not demanded.
  for (LIS_INT k = 0; k < A->nnz; ++k)
    if (A->index[k] >= std::uint32_t(A->n))
      return LIS_ERR_ILL_ARG;
  A->assembled = true;
  return LIS_SUCCESS;
}

// Copies the size only; the new matrix has no entries and is not assembled until it gets some, for
// example from lis_matrix_convert.
int lis_matrix_duplicate(LIS_MATRIX A, LIS_MATRIX* B) {
  if (!A || !B)
    return LIS_ERR_ILL_ARG;
  const int code = lis_matrix_create(0, B);
  if (code == LIS_SUCCESS)
    (*B)->n = A->n;
  return code;
}

int lis_matrix_set_type(LIS_MATRIX A, int type) {
  return A && type == LIS_MATRIX_CSR ? LIS_SUCCESS : LIS_ERR_ILL_ARG;
}

int lis_matrix_convert(LIS_MATRIX A, LIS_MATRIX B) {
  if (!A || !B || !A->assembled || A->n != B->n)
    return LIS_ERR_ILL_ARG;
  // ptr has n + 1 entries, one more than there are rows.
  B->ownPtr.assign(A->ptr, A->ptr + A->n + 1);
  B->ownIndex.assign(A->index, A->index + A->nnz);
  B->ownValue.assign(A->value, A->value + A->nnz);
  B->nnz = A->nnz;
  // The pointers are taken after the vectors are filled, since assign may move their storage. From
  // then on B no longer depends on the arrays of A.
  B->ptr = B->ownPtr.data();
  B->index = B->ownIndex.data();
  B->value = B->ownValue.data();
  B->assembled = true;
  return LIS_SUCCESS;
}

int lis_matrix_unset(LIS_MATRIX A) {
  if (!A)
    return LIS_ERR_ILL_ARG;
  // The size survives, so new arrays can be set right away. After this the caller may release its
  // own arrays.
  A->ptr = nullptr;
  A->index = nullptr;
  A->value = nullptr;
  A->nnz = 0;
  A->assembled = false;
  return LIS_SUCCESS;
}

int lis_matrix_destroy(LIS_MATRIX A) {
  // Deleting a null handle does nothing. Arrays passed to lis_matrix_set_csr are not freed; those
  // of a converted copy go with it.
  delete A;
  return LIS_SUCCESS;
}

int lis_vector_duplicate(LIS_MATRIX A, LIS_VECTOR* v) {
  if (!A || !v || A->n < 0)
    return LIS_ERR_ILL_ARG;
  *v = new (std::nothrow) VectorObject();
  if (!*v)
    return LIS_OUT_OF_MEMORY;
  (*v)->data.assign(std::size_t(A->n), 0.0);
  return LIS_SUCCESS;
}

int lis_vector_duplicate(LIS_VECTOR w, LIS_VECTOR* v) {
  if (!w || !v)
    return LIS_ERR_ILL_ARG;
  *v = new (std::nothrow) VectorObject();
  if (!*v)
    return LIS_OUT_OF_MEMORY;
  (*v)->data.assign(w->data.size(), 0.0);
  return LIS_SUCCESS;
}

int lis_vector_set_all(double value, LIS_VECTOR v) {
  if (!v)
    return LIS_ERR_ILL_ARG;
  v->data.assign(v->data.size(), value);
  return LIS_SUCCESS;
}

int lis_vector_set_value(int flag, LIS_INT i, double value, LIS_VECTOR v) {
  if (!v || flag != LIS_INS_VALUE || i < 0 || std::size_t(i) >= v->data.size())
    return LIS_ERR_ILL_ARG;
  v->data[std::size_t(i)] = value;
  return LIS_SUCCESS;
}

int lis_vector_get_value(LIS_VECTOR v, LIS_INT i, double* value) {
  if (!v || !value || i < 0 || std::size_t(i) >= v->data.size())
    return LIS_ERR_ILL_ARG;
  *value = v->data[std::size_t(i)];
  return LIS_SUCCESS;
}

int lis_vector_get_size(LIS_VECTOR v, LIS_INT* local, LIS_INT* global) {
  if (!v || !local || !global)
    return LIS_ERR_ILL_ARG;
  *local = *global = LIS_INT(v->data.size());
  return LIS_SUCCESS;
}

int lis_vector_destroy(LIS_VECTOR v) {
  delete v;
  return LIS_SUCCESS;
}

int lis_solver_create(LIS_SOLVER* solver) {
  if (!solver)
    return LIS_ERR_ILL_ARG;
  *solver = new (std::nothrow) SolverObject();
  return *solver ? LIS_SUCCESS : LIS_OUT_OF_MEMORY;
}

int lis_solver_set_option(const char* text, LIS_SOLVER solver) {
  if (!solver || !text)
    return LIS_ERR_ILL_ARG;
  // Works on a copy, so a bad pair anywhere in the text leaves the solver's options as they were.
  // Options not named keep their value from earlier calls.
  Options o = solver->options;
  std::istringstream in(text);
  std::string key, value;
  while (in >> key) {
    // A key at the end without a value is refused as well.
    if (!(in >> value) || !ApplyOption(key, value, o))
      return LIS_ILL_OPTION;
  }
  // Judged after the whole text is read, so the order of "-i" and "-p" does not matter. As BiCG is
  // the default, a preconditioner without a transpose needs another solver chosen in the same call
  // or before.
  if (!IsProvidedSolver(o.solver) || !IsProvidedPrecond(o.precond))
    return LIS_NOT_IMPLEMENTED;
  // BiCG applies the transposed preconditioner, which the suite's SSOR,
  // ILU(k) and multigrid do not provide.
  if (o.solver == 2 && !IsTransposablePrecond(o.precond))
    return LIS_NOT_IMPLEMENTED;
  solver->options = o;
  return LIS_SUCCESS;
}

int lis_solver_set_matrix(LIS_MATRIX A, LIS_SOLVER solver) {
  if (!A || !solver || !A->assembled)
    return LIS_ERR_ILL_ARG;
  // The solver does not own the matrix, which has to live at least until the preconditioner is
  // built from it.
  solver->matrix = A;
  return LIS_SUCCESS;
}

int lis_precon_create(LIS_SOLVER solver, LIS_PRECON* precon) {
  if (!solver || !precon || !solver->matrix)
    return LIS_ERR_ILL_ARG;
  auto* M = new (std::nothrow) PreconObject();
  if (!M)
    return LIS_OUT_OF_MEMORY;
  // The options are read at this moment, so a preconditioner chosen later takes effect only in a
  // newly created one.
  const int code = BuildPrecon(ViewOf(*solver->matrix), solver->options, *M);
  if (code != LIS_SUCCESS) {
    delete M;
    *precon = nullptr;
    return code;
  }
  *precon = M;
  return LIS_SUCCESS;
}

int lis_precon_destroy(LIS_PRECON precon) {
  delete precon;
  return LIS_SUCCESS;
}

int lis_solve_kernel(LIS_MATRIX A, LIS_VECTOR b, LIS_VECTOR x, LIS_SOLVER solver,
                     LIS_PRECON precon) {
  // A preconditioner object is required for every solve, even for methods that do not use it. The
  // sizes are compared because the kernels trust n for all arrays.
  if (!A || !b || !x || !solver || !precon || !A->assembled ||
      b->data.size() != std::size_t(A->n) || x->data.size() != std::size_t(A->n) ||
      precon->n != A->n)
    return LIS_ERR_ILL_ARG;
  const auto start = std::chrono::steady_clock::now();
  const Csr view = ViewOf(*A);
  const double bNorm = std::sqrt(Dot(A->n, b->data.data(), b->data.data()));
  MethodResult result;
  // The methods divide by bNorm, so a zero right-hand side must not reach them; it counts as
  // solved after 0 iterations.
  if (bNorm == 0.0) {
    // The solution of A x = 0 is 0.
    x->data.assign(x->data.size(), 0.0);
  } else {
    // x goes in as the initial guess and is overwritten by the iterates.
    const Problem p{view, b->data.data(), x->data.data(), *precon, solver->options, bNorm};
    try {
      result = RunMethod(p);
    } catch (const std::bad_alloc&) {
      // The work vectors (restart + 1 of them for GMRES) did not fit.
      return LIS_OUT_OF_MEMORY;
    }
  }
  // The reported residual is that of x itself, not of a recurrence.
  std::vector<double> r(x->data.size());
  Residual(view, b->data.data(), x->data.data(), r.data());
  const double rNorm = std::sqrt(Dot(A->n, r.data(), r.data()));
  // Relative to b, like the methods' own test: rNorm = 1e-9 with bNorm = 10 gives 1e-10. It is
  // stored after a breakdown too, and shows whether a run that used up maxiter came close enough.
  solver->residual = bNorm == 0.0 ? 0.0 : rNorm / bNorm;
  solver->iterations = result.iterations;
  solver->time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result.code;
}

int lis_solver_get_solver(LIS_SOLVER solver, LIS_INT* number) {
  return Query(solver, number, [](const SolverObject& s) { return s.options.solver; });
}

int lis_solver_get_precon(LIS_SOLVER solver, LIS_INT* number) {
  return Query(solver, number, [](const SolverObject& s) { return s.options.precond; });
}

// Time, residual and iteration count are 0 until a solve has stored its own, so a residual of 0
// does not by itself prove a solve.
int lis_solver_get_time(LIS_SOLVER solver, double* seconds) {
  return Query(solver, seconds, [](const SolverObject& s) { return s.time; });
}

int lis_solver_get_residualnorm(LIS_SOLVER solver, LIS_REAL* residual) {
  return Query(solver, residual, [](const SolverObject& s) { return s.residual; });
}

int lis_solver_get_iter(LIS_SOLVER solver, LIS_INT* iterations) {
  return Query(solver, iterations, [](const SolverObject& s) { return s.iterations; });
}

int lis_solver_destroy(LIS_SOLVER solver) {
  // The matrix set on the solver is not deleted with it and remains the caller's to destroy.
  delete solver;
  return LIS_SUCCESS;
}

} // namespace Tessaron::lis

/* The peers of the own direct solvers: CHOLMOD (simplicial LDL^T or
 * supernodal LL^T) and UMFPACK, factorising a MatrixMarket matrix in a
 * given order with no reordering of their own, so that both sides do the
 * same elimination.
 *
 * usage: suitesparse_peer A.mtx PERM cholmod-simplicial|cholmod-supernodal|umfpack
 *
 * The supernodal factorisation also postorders the elimination tree, which
 * leaves nnz(L) unchanged.
 *
 * PERM is the file of mtx_bench --perm-out: the row count, then for every
 * new index the 0-based row of A.mtx. A symmetric file holds one triangle.
 * The right-hand side is A times a vector of ones. Prints key: value lines:
 * rows, factor_s (analysis and numeric factorisation), solve_s, nnz_L
 * (entries of L below the diagonal; for UMFPACK of L and U together minus
 * the diagonals), relres (||b - A x|| / ||b||). */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <suitesparse/cholmod.h>
#include <suitesparse/umfpack.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

static void Fail(const char* what, const char* file) {
  fprintf(stderr, "suitesparse_peer: %s: %s\n", file, what);
  exit(1);
}

typedef struct {
  long n, nnz;
  int symmetric;
  long *row, *col;
  double* val;
} Triplets;

static Triplets ReadMtx(const char* file) {
  Triplets t = {0};
  FILE* in = fopen(file, "r");
  if (!in)
    Fail("cannot open", file);
  char line[1024];
  if (!fgets(line, sizeof line, in) || strncmp(line, "%%MatrixMarket matrix coordinate real", 37) != 0)
    Fail("not a real MatrixMarket coordinate file", file);
  t.symmetric = strstr(line, "symmetric") != NULL;
  do {
    if (!fgets(line, sizeof line, in))
      Fail("no size line", file);
  } while (line[0] == '%');
  long cols;
  if (sscanf(line, "%ld %ld %ld", &t.n, &cols, &t.nnz) != 3 || t.n <= 0 || cols != t.n || t.nnz < 0 ||
      t.nnz > 1L << 31)
    Fail("bad size line (square matrices only)", file);
  t.row = malloc(t.nnz * sizeof(long));
  t.col = malloc(t.nnz * sizeof(long));
  t.val = malloc(t.nnz * sizeof(double));
  if (!t.row || !t.col || !t.val)
    Fail("out of memory", file);
  for (long k = 0; k < t.nnz; ++k) {
    if (fscanf(in, "%ld %ld %lf", &t.row[k], &t.col[k], &t.val[k]) != 3)
      Fail("short or malformed entry line", file);
    if (t.row[k] < 1 || t.row[k] > t.n || t.col[k] < 1 || t.col[k] > t.n)
      Fail("index out of range", file);
    --t.row[k];
    --t.col[k];
  }
  fclose(in);
  return t;
}

/* newIndex[old]: the position of file row old in the given order. */
static long* ReadPermutation(const char* file, long n) {
  FILE* in = fopen(file, "r");
  if (!in)
    Fail("cannot open", file);
  long count;
  if (fscanf(in, "%ld", &count) != 1 || count != n)
    Fail("the row count differs from the matrix", file);
  long* newIndex = malloc(n * sizeof(long));
  char* seen = calloc(n, 1);
  for (long k = 0; k < n; ++k) {
    long old;
    if (fscanf(in, "%ld", &old) != 1 || old < 0 || old >= n || seen[old])
      Fail("not a permutation", file);
    seen[old] = 1;
    newIndex[old] = k;
  }
  free(seen);
  fclose(in);
  return newIndex;
}

/* y = A x with the permuted triplets (both triangles of a symmetric file). */
static void Multiply(const Triplets* t, const double* x, double* y) {
  for (long i = 0; i < t->n; ++i)
    y[i] = 0.0;
  for (long k = 0; k < t->nnz; ++k) {
    y[t->row[k]] += t->val[k] * x[t->col[k]];
    if (t->symmetric && t->row[k] != t->col[k])
      y[t->col[k]] += t->val[k] * x[t->row[k]];
  }
}

static double RelativeResidual(const Triplets* t, const double* x, const double* b) {
  double* ax = malloc(t->n * sizeof(double));
  Multiply(t, x, ax);
  double r = 0.0, nb = 0.0;
  for (long i = 0; i < t->n; ++i) {
    r += (b[i] - ax[i]) * (b[i] - ax[i]);
    nb += b[i] * b[i];
  }
  free(ax);
  return sqrt(r / nb);
}

static void Report(long n, double factor, double solve, double nnzL, double relres) {
  printf("rows: %ld\nfactor_s: %.6f\nsolve_s: %.6f\nnnz_L: %.0f\nrelres: %.3e\n", n, factor, solve, nnzL,
         relres);
}

static void RunCholmod(const Triplets* t, const double* b, int supernodal) {
  cholmod_common c;
  cholmod_l_start(&c);
  c.useGPU = 0;
  c.nmethods = 1;
  c.method[0].ordering = CHOLMOD_NATURAL;
  /* Postordering the elimination tree keeps the fill and lets the supernodal
   * factorisation find its supernodes; the simplicial one factorises in
   * exactly the given order. */
  c.postorder = supernodal;
  c.supernodal = supernodal ? CHOLMOD_SUPERNODAL : CHOLMOD_SIMPLICIAL;
  c.final_ll = supernodal;
  /* The upper triangle, stype 1. */
  cholmod_triplet* T = cholmod_l_allocate_triplet(t->n, t->n, t->nnz, 1, CHOLMOD_REAL, &c);
  long* ti = T->i;
  long* tj = T->j;
  double* tx = T->x;
  for (long k = 0; k < t->nnz; ++k) {
    long r = t->row[k], s = t->col[k];
    if (!t->symmetric && r > s)
      continue;
    ti[T->nnz] = r < s ? r : s;
    tj[T->nnz] = r < s ? s : r;
    tx[T->nnz++] = t->val[k];
  }
  cholmod_sparse* A = cholmod_l_triplet_to_sparse(T, T->nnz, &c);
  cholmod_dense* B = cholmod_l_allocate_dense(t->n, 1, t->n, CHOLMOD_REAL, &c);
  memcpy(B->x, b, t->n * sizeof(double));
  const double t0 = Now();
  cholmod_factor* L = cholmod_l_analyze(A, &c);
  cholmod_l_factorize(A, L, &c);
  const double t1 = Now();
  if (c.status != CHOLMOD_OK)
    Fail("CHOLMOD failed to factorise", "matrix");
  cholmod_dense* X = cholmod_l_solve(CHOLMOD_A, L, B, &c);
  const double t2 = Now();
  Report(t->n, t1 - t0, t2 - t1, c.lnz - t->n, RelativeResidual(t, X->x, b));
  cholmod_l_free_dense(&X, &c);
  cholmod_l_free_dense(&B, &c);
  cholmod_l_free_factor(&L, &c);
  cholmod_l_free_sparse(&A, &c);
  cholmod_l_free_triplet(&T, &c);
  cholmod_l_finish(&c);
}

static void RunUmfpack(const Triplets* t, const double* b) {
  long nz = t->nnz;
  if (t->symmetric)
    for (long k = 0; k < t->nnz; ++k)
      nz += t->row[k] != t->col[k];
  long *ti = malloc(nz * sizeof(long)), *tj = malloc(nz * sizeof(long));
  double* tx = malloc(nz * sizeof(double));
  long m = 0;
  for (long k = 0; k < t->nnz; ++k) {
    ti[m] = t->row[k];
    tj[m] = t->col[k];
    tx[m++] = t->val[k];
    if (t->symmetric && t->row[k] != t->col[k]) {
      ti[m] = t->col[k];
      tj[m] = t->row[k];
      tx[m++] = t->val[k];
    }
  }
  long *Ap = malloc((t->n + 1) * sizeof(long)), *Ai = malloc(nz * sizeof(long));
  double* Ax = malloc(nz * sizeof(double));
  if (umfpack_dl_triplet_to_col(t->n, t->n, nz, ti, tj, tx, Ap, Ai, Ax, NULL) != UMFPACK_OK)
    Fail("UMFPACK could not convert the triplets", "matrix");
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  umfpack_dl_defaults(control);
  control[UMFPACK_ORDERING] = UMFPACK_ORDERING_NONE;
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
  void *symbolic, *numeric;
  const double t0 = Now();
  if (umfpack_dl_symbolic(t->n, t->n, Ap, Ai, Ax, &symbolic, control, info) != UMFPACK_OK ||
      umfpack_dl_numeric(Ap, Ai, Ax, symbolic, &numeric, control, info) != UMFPACK_OK)
    Fail("UMFPACK failed to factorise", "matrix");
  const double t1 = Now();
  double* x = malloc(t->n * sizeof(double));
  if (umfpack_dl_solve(UMFPACK_A, Ap, Ai, Ax, x, b, numeric, control, info) != UMFPACK_OK)
    Fail("UMFPACK failed to solve", "matrix");
  const double t2 = Now();
  long lnz, unz, rows, cols, diag;
  umfpack_dl_get_lunz(&lnz, &unz, &rows, &cols, &diag, numeric);
  Report(t->n, t1 - t0, t2 - t1, (double)(lnz + unz - 2 * t->n), RelativeResidual(t, x, b));
  umfpack_dl_free_symbolic(&symbolic);
  umfpack_dl_free_numeric(&numeric);
  free(x);
  free(Ap);
  free(Ai);
  free(Ax);
  free(ti);
  free(tj);
  free(tx);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: suitesparse_peer A.mtx PERM cholmod-simplicial|cholmod-supernodal|umfpack\n");
    return 2;
  }
  Triplets t = ReadMtx(argv[1]);
  long* newIndex = ReadPermutation(argv[2], t.n);
  for (long k = 0; k < t.nnz; ++k) {
    t.row[k] = newIndex[t.row[k]];
    t.col[k] = newIndex[t.col[k]];
  }
  double* ones = malloc(t.n * sizeof(double));
  double* b = malloc(t.n * sizeof(double));
  for (long i = 0; i < t.n; ++i)
    ones[i] = 1.0;
  Multiply(&t, ones, b);
  if (strcmp(argv[3], "cholmod-simplicial") == 0)
    RunCholmod(&t, b, 0);
  else if (strcmp(argv[3], "cholmod-supernodal") == 0)
    RunCholmod(&t, b, 1);
  else if (strcmp(argv[3], "umfpack") == 0)
    RunUmfpack(&t, b);
  else
    Fail("unknown peer", argv[3]);
  free(ones);
  free(b);
  free(newIndex);
  free(t.row);
  free(t.col);
  free(t.val);
  return 0;
}

// The sparse expert drivers: argument checks, the pencil from the caller's
// compressed rows (numbered from 1), the run and the results in the
// caller's arrays.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <vector>

#include "VELAX/external/feast/FeastLayer.hh"
#include "VELAX/external/feast/FeastSubspace.hh"

namespace Tessaron::FeastLayer {

namespace {

using Rows = std::vector<std::vector<std::pair<int, Cx>>>;

//! fpm(i), or its default when it holds -111.
int Fpm(const int* fpm, int i, int def) { return fpm[i - 1] == -111 ? def : fpm[i - 1]; }

//! What the caller's arrays hold.
struct Layout {
  // False: entry k is the single double values[k]. True: it is the pair values[2k], values[2k +
  // 1], real part first.
  bool complexValues = false;
  bool upper = false;     // 'U': the upper triangle of a symmetric matrix
  bool hermitian = false; // the mirrored triangle is conjugated
};

//! Reads one matrix into rows (0-based columns, mirrored for a triangle).
//! Returns 0 or -(100 + the argument position) of the row pointers or the
//! column indices that are inconsistent.
int ReadCsr(int n, const double* values, const int* ia, const int* ja, const Layout& layout,
            int argIa, int argJa, Rows& rows) {
  rows.assign(static_cast<std::size_t>(n), {});
  // The row pointers count from 1, so a matrix numbered from 0 is refused here instead of being
  // read shifted by one entry.
  if (ia[0] != 1)
    return -(100 + argIa);
  // This pass comes before any entry is read: with ia[0] = 1 and no decreasing pointer, k below
  // starts at 0 and cannot turn negative. Equal neighbours are fine and give an empty row.
  for (int i = 0; i < n; ++i)
    if (ia[i + 1] < ia[i])
      return -(100 + argIa);
  for (int i = 0; i < n; ++i)
    for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
      const int j = ja[k] - 1;
      // With an upper layout an entry below the diagonal is an error, not something to skip,
      // because its mirror image would collide with the stored triangle.
      if (j < 0 || j >= n || (layout.upper && j < i))
        return -(100 + argJa);
      Cx v = layout.complexValues ? Cx(values[2 * k], values[2 * k + 1]) : Cx(values[k], 0.0);
      // The diagonal of a Hermitian matrix is real, so an imaginary part given there is dropped
      // without an error.
      if (layout.hermitian && i == j)
        v = Cx(v.real(), 0.0);
      rows[i].push_back({j, v});
      // An entry v at (0, 2) also becomes v, or its conjugate, at (2, 0). The diagonal is left
      // out, since mirroring it would add the same column twice and trip the duplicate check
      // below.
      if (layout.upper && j != i)
        rows[j].push_back({i, layout.hermitian ? std::conj(v) : v});
    }
  // Mirrored entries arrive out of order, and Merge needs ascending columns. Sorting also puts
  // equal columns side by side, so one pass finds duplicates; they are refused, not summed.
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 1; k < row.size(); ++k)
      if (row[k].first == row[k - 1].first)
        return -(100 + argJa);
  }
  return 0;
}

//! The pencil (A, B) on the union of both patterns; B = I when b is empty.
Pencil Merge(int n, const Rows& a, const Rows& b) {
  Pencil p;
  p.n = n;
  p.ia.push_back(1);
  for (int i = 0; i < n; ++i) {
    // A matrix that was read has n >= 1 rows, even if some of them are empty, so an empty b can
    // only mean that none was given. Row i is then the single entry 1 on the diagonal.
    std::vector<std::pair<int, Cx>> bi = b.empty() ? std::vector<std::pair<int, Cx>>{{i, Cx(1.0)}} : b[i];
    std::size_t ka = 0, kb = 0;
    while (ka < a[i].size() || kb < bi.size()) {
      // Valid columns end at n - 1, so n marks a used-up row and never wins the minimum while the
      // other row still has entries.
      const int ca = ka < a[i].size() ? a[i][ka].first : n;
      const int cb = kb < bi.size() ? bi[kb].first : n;
      const int c = std::min(ca, cb);
      p.ja.push_back(c + 1);
      // A column found in one matrix only gets an explicit zero in the other, so both value arrays
      // share ia and ja. Columns {0, 2} in A and {0, 1} in B give ja = 1, 2, 3 with a zero in A
      // for the second and a zero in B for the third.
      p.a.push_back(ca == c ? a[i][ka++].second : Cx(0.0));
      p.b.push_back(cb == c ? bi[kb++].second : Cx(0.0));
    }
    p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
  }
  return p;
}

//! The companion rows of K + l C + l^2 M: A2 = [[0, I], [-K, -C]], B2 = [[I, 0], [0, M]].
void Companion(int n, const Rows& K, const Rows& C, const Rows& M, Rows& a2, Rows& b2) {
  // With the vector (x, l x), the upper rows state that the second block is l times the first, and
  // the lower rows give -K x - C (l x) = l M (l x), which is the quadratic problem. This is why
  // the first n entries of a right vector are the wanted x.
  a2.assign(static_cast<std::size_t>(2 * n), {});
  b2.assign(static_cast<std::size_t>(2 * n), {});
  for (int i = 0; i < n; ++i) {
    a2[i].push_back({n + i, Cx(1.0)});
    b2[i].push_back({i, Cx(1.0)});
    for (const auto& [c, v] : K[i])
      a2[n + i].push_back({c, -v});
    for (const auto& [c, v] : C[i])
      a2[n + i].push_back({n + c, -v});
    for (const auto& [c, v] : M[i])
      b2[n + i].push_back({n + c, v});
  }
}

//! How the results go into E, X and res.
enum class Output {
  REAL_HERMITIAN,    // E, res: M0 doubles; X: N M0 doubles
  COMPLEX_HERMITIAN, // E, res: M0 doubles; X: N M0 complex
  SYMMETRIC,         // E: M0 complex; X: N M0 complex (right); res: 2 M0 doubles
  GENERAL,           // E: M0 complex; X: 2 N M0 complex (right, then left); res: 2 M0
};

// The caller's pointers in one bundle; nothing is owned, and results are written straight through
// them. In the Hermitian case lower and upper point to the ends of the interval; otherwise only
// the sign of upper is checked and the region comes from Zne and Wne alone.
struct Call {
  int* fpm;
  double* epsout;
  int* loop;
  const double* lower;
  const double* upper;
  const int* m0;
  double* E;
  double* X;
  int* m;
  double* res;
  int* info;
  const double* Zne;
  const double* Wne;
};

//! Checks of the sizes, the search region and the fpm entries: 0 or the code.
int CheckInput(const Call& c, int n, int size, bool hermitian) {
  if (n < 1)
    return 202;
  // size is the order of the pencil that is solved, 2n for a quadratic problem, so m0 may exceed n
  // there.
  if (*c.m0 < 1 || *c.m0 > size)
    return 201;
  // Only a reversed interval or a negative upper is refused; lower equal to upper passes, and so
  // does a zero upper.
  if (hermitian ? *c.lower > *c.upper : *c.upper < 0.0)
    return 200;
  const int* f = c.fpm;
  if (hermitian && Fpm(f, 2, 8) < 1)
    return 102;
  if (Fpm(f, 3, 12) < 0 || Fpm(f, 3, 12) > 16)
    return 103;
  if (Fpm(f, 4, 20) < 0)
    return 104;
  if (!hermitian && Fpm(f, 8, 16) < 1)
    return 108;
  const int f14 = Fpm(f, 14, 0);
  if (f14 < 0 || f14 > 2)
    return 114;
  return 0;
}

//! Runs the pencil p (its first n entries of every vector are the results)
//! and writes the results.
void Run(Pencil& p, int n, const Call& c, Output kind) {
  const bool hermitian = kind == Output::REAL_HERMITIAN || kind == Output::COMPLEX_HERMITIAN;
  Search s;
  // Zne and Wne must hold this many complex pairs. While the fpm entry is still -111 that means 8
  // nodes for a Hermitian problem and 16 for the others.
  const int nodes = hermitian ? Fpm(c.fpm, 2, 8) : Fpm(c.fpm, 8, 16);
  for (int e = 0; e < nodes; ++e) {
    s.z.push_back(Cx(c.Zne[2 * e], c.Zne[2 * e + 1]));
    s.w.push_back(Cx(c.Wne[2 * e], c.Wne[2 * e + 1]));
  }
  // The Hermitian contour has nodes on the upper half of the ellipse only, at parameters from 0 to
  // pi, and the search has to know that.
  s.half = hermitian;
  if (hermitian) {
    s.emin = *c.lower;
    s.emax = *c.upper;
  }
  Settings set;
  set.m0 = *c.m0;
  set.tolExponent = Fpm(c.fpm, 3, 12);
  set.maxLoops = Fpm(c.fpm, 4, 20);
  set.estimateOnly = Fpm(c.fpm, 14, 0) == 2;
  set.print = Fpm(c.fpm, 1, 0) == 1;
  Outcome out;
  try {
    RunSubspace(p, s, set, out);
  } catch (const std::bad_alloc&) {
    // A fresh Outcome discards whatever the broken-off run had stored, and the negative info makes
    // the function return before E, X and res are touched.
    out = Outcome();
    out.info = -1;
  }
  *c.info = out.info;
  *c.m = out.m;
  *c.epsout = out.eps;
  *c.loop = out.loops;
  // An estimate delivers only the four scalars above. A positive info does not stop here: the
  // pairs found so far are still copied.
  if (set.estimateOnly || out.info < 0)
    return;
  const int m0 = *c.m0;
  // N is the length of a result vector and stride that of a pencil vector. They are equal for
  // linear problems; for quadratic ones stride is 2N.
  const std::size_t N = static_cast<std::size_t>(n), stride = static_cast<std::size_t>(p.n);
  for (int k = 0; k < out.m; ++k) {
    const Cx l = out.lambda[k];
    // The first n entries of a companion vector are the eigenvector; unit norm again.
    auto copy = [&](const std::vector<Cx>& from, std::size_t column) {
      const Cx* v = from.data() + std::size_t(k) * stride;
      double norm = 0.0;
      for (std::size_t i = 0; i < N; ++i)
        norm += std::norm(v[i]);
      // A linear vector is copied as it came. Cutting a companion vector to one block changes its
      // length, so it is rescaled: a block (0.6, 0) becomes (1, 0). A zero block keeps the divisor
      // 1 to avoid dividing by zero.
      norm = (stride == N || norm == 0.0) ? 1.0 : std::sqrt(norm);
      for (std::size_t i = 0; i < N; ++i) {
        const Cx x = v[i] / norm;
        if (kind == Output::REAL_HERMITIAN) {
          c.X[column * N + i] = x.real();
        } else {
          // Columns are N complex numbers long, each taking two doubles: N = 3, column 2, i = 1 is
          // complex entry 7, stored in X[14] and X[15].
          c.X[2 * (column * N + i)] = x.real();
          c.X[2 * (column * N + i) + 1] = x.imag();
        }
      }
    };
    copy(out.x, static_cast<std::size_t>(k));
    if (hermitian) {
      c.E[k] = l.real();
      c.res[k] = out.resRight[k];
      continue;
    }
    c.E[2 * k] = l.real();
    c.E[2 * k + 1] = l.imag();
    c.res[k] = out.resRight[k];
    // The left residuals start at m0, not at the number of pairs found, so their place does not
    // depend on the outcome. With m0 = 5 and 2 pairs they are res[5] and res[6].
    c.res[m0 + k] = out.resLeft[k];
    if (kind == Output::GENERAL) {
      // Left vectors of the companion pencil: the QEP's is its second block.
      if (stride != N) {
        // copy reads the first N entries of a column, so the second blocks are moved to the column
        // starts of a scratch array with the same stride.
        std::vector<Cx> second(out.y.size());
        for (int col = 0; col < out.m; ++col)
          std::copy_n(out.y.data() + col * stride + N, N, second.data() + col * stride);
        copy(second, static_cast<std::size_t>(m0 + k));
      } else {
        copy(out.y, static_cast<std::size_t>(m0 + k));
      }
    }
  }
}

Call MakeCall(int* fpm, double* epsout, int* loop, const double* lower, const double* upper,
              const int* m0, double* E, double* X, int* m, double* res, int* info,
              const double* Zne, const double* Wne) {
  // The values are matched to the fields of Call by position. Several neighbours have the same
  // type, so reordering the fields without this list would still compile and mix up the arrays.
  return {fpm, epsout, loop, lower, upper, m0, E, X, m, res, info, Zne, Wne};
}

//! Standard (no b) or generalised problem of one driver family.
void Linear(const Call& c, int n, const double* sa, const int* isa, const int* jsa,
            const double* sb, const int* isb, const int* jsb, const Layout& layout, int argA,
            Output kind) {
  *c.m = 0;
  *c.loop = 0;
  const bool hermitian = kind == Output::REAL_HERMITIAN || kind == Output::COMPLEX_HERMITIAN;
  // The code goes into the caller's info even when the call is refused; m and loop are already
  // zero by then, so a refused call reports no pairs.
  if ((*c.info = CheckInput(c, n, n, hermitian)) != 0)
    return;
  Rows a, b;
  // argA is the position of sa in the public driver's argument list, counted from 1. With argA = 3
  // a bad isa gives -104, a bad jsa -105, and a bad isb or jsb -107 or -108.
  if ((*c.info = ReadCsr(n, sa, isa, jsa, layout, argA + 1, argA + 2, a)) != 0)
    return;
  if (sb && (*c.info = ReadCsr(n, sb, isb, jsb, layout, argA + 4, argA + 5, b)) != 0)
    return;
  Pencil p = Merge(n, a, b);
  p.hermitian = hermitian;
  p.realData = !layout.complexValues;
  p.complexSymmetric = kind == Output::SYMMETRIC;
  Run(p, n, c, kind);
}

//! Polynomial problem of degree 2 (K, C, M blocks).
void Polynomial(const Call& c, int d, int n, const double* sa, const int* isa, const int* jsa,
                const Layout& layout, int argA, Output kind) {
  *c.m = 0;
  *c.loop = 0;
  // d stands two places before sa, so a wrong degree gives -102 for the drivers that start with a
  // character argument and -101 for the others.
  if (d != 2) {
    *c.info = -(100 + argA - 2);
    return;
  }
  if ((*c.info = CheckInput(c, n, 2 * n, false)) != 0)
    return;
  // The three blocks lie at equal distances in sa and jsa, set by the largest one. With 5, 3 and 4
  // entries the blocks start at entries 0, 5 and 10, and the shorter ones leave a gap at their
  // end. The row pointers follow each other in steps of n + 1.
  int nnzMax = 0;
  for (int k = 0; k <= d; ++k)
    nnzMax = std::max(nnzMax, isa[k * (n + 1) + n] - 1);
  Rows blocks[3];
  for (int k = 0; k <= d; ++k) {
    const double* values = sa + std::size_t(k) * nnzMax * (layout.complexValues ? 2 : 1);
    if ((*c.info = ReadCsr(n, values, isa + k * (n + 1), jsa + std::size_t(k) * nnzMax, layout,
                           argA + 1, argA + 2, blocks[k])) != 0)
      return;
  }
  Rows a2, b2;
  // Block k belongs to the k-th power of the eigenvalue, so the caller stores K, then C, then M.
  Companion(n, blocks[0], blocks[1], blocks[2], a2, b2);
  for (Rows* r : {&a2, &b2})
    for (auto& row : *r)
      std::sort(row.begin(), row.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  Pencil p = Merge(2 * n, a2, b2);
  p.realData = !layout.complexValues;
  // Passing n while the pencil has order 2n is what makes Run cut the vectors down to one block
  // and normalise them again.
  Run(p, n, c, kind);
}

// The values follow the field order of Layout: complexValues, upper, hermitian.
constexpr Layout REAL_UPPER{false, true, false};
constexpr Layout COMPLEX_UPPER{true, true, false};
constexpr Layout HERMITIAN_UPPER{true, true, true};
constexpr Layout REAL_FULL{false, false, false};
constexpr Layout COMPLEX_FULL{true, false, false};

} // namespace

// Works only inside functions that take FEAST_TAIL, because it picks up the parameters by their
// names.
#define FEAST_CALL MakeCall(fpm, epsout, loop, lower, upper, m0, E, X, m, res, info, Zne, Wne)
#define FEAST_TAIL                                                                                \
  int *fpm, double *epsout, int *loop, const double *lower, const double *upper, const int *m0,   \
      double *E, double *X, int *m, double *res, int *info, const double *Zne, const double *Wne

namespace {
// The drivers below differ only in the layout, the argument positions and
// the output kind; their argument lists follow the interface.
void Sym(const char*, const int* n, const double* sa, const int* isa, const int* jsa,
         const double* sb, const int* isb, const int* jsb, const Layout& layout, Output kind,
         FEAST_TAIL) {
  Linear(FEAST_CALL, *n, sa, isa, jsa, sb, isb, jsb, layout, 3, kind);
}
void Gen(const int* n, const double* sa, const int* isa, const int* jsa, const double* sb,
         const int* isb, const int* jsb, const Layout& layout, FEAST_TAIL) {
  // The lists of these drivers begin with n, so sa is argument 2. The output is always GENERAL: X
  // needs room for 2 n m0 complex numbers, even for real matrices, whose eigenpairs can be
  // complex.
  Linear(FEAST_CALL, *n, sa, isa, jsa, sb, isb, jsb, layout, 2, Output::GENERAL);
}
} // namespace

void dfeast_scsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, nullptr, nullptr, nullptr, REAL_UPPER, Output::REAL_HERMITIAN, fpm,
      epsout, loop, lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
void dfeast_scsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, sb, isb, jsb, REAL_UPPER, Output::REAL_HERMITIAN, fpm, epsout, loop,
      lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
void zfeast_hcsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, nullptr, nullptr, nullptr, HERMITIAN_UPPER,
      Output::COMPLEX_HERMITIAN, fpm, epsout, loop, lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
void zfeast_hcsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, sb, isb, jsb, HERMITIAN_UPPER, Output::COMPLEX_HERMITIAN, fpm, epsout,
      loop, lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
// Complex symmetric, not Hermitian: the triangle is mirrored without conjugation, eigenvalues are
// complex and only right vectors are returned.
void zfeast_scsrevx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, nullptr, nullptr, nullptr, COMPLEX_UPPER, Output::SYMMETRIC, fpm,
      epsout, loop, lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
void zfeast_scsrgvx(const char* uplo, const int* n, const double* sa, const int* isa,
                    const int* jsa, const double* sb, const int* isb, const int* jsb, FEAST_TAIL) {
  Sym(uplo, n, sa, isa, jsa, sb, isb, jsb, COMPLEX_UPPER, Output::SYMMETRIC, fpm, epsout, loop,
      lower, upper, m0, E, X, m, res, info, Zne, Wne);
}
void dfeast_gcsrevx(const int* n, const double* sa, const int* isa, const int* jsa, FEAST_TAIL) {
  Gen(n, sa, isa, jsa, nullptr, nullptr, nullptr, REAL_FULL, fpm, epsout, loop, lower, upper, m0,
      E, X, m, res, info, Zne, Wne);
}
void dfeast_gcsrgvx(const int* n, const double* sa, const int* isa, const int* jsa,
                    const double* sb, const int* isb, const int* jsb, FEAST_TAIL) {
  Gen(n, sa, isa, jsa, sb, isb, jsb, REAL_FULL, fpm, epsout, loop, lower, upper, m0, E, X, m, res,
      info, Zne, Wne);
}
void zfeast_gcsrevx(const int* n, const double* sa, const int* isa, const int* jsa, FEAST_TAIL) {
  Gen(n, sa, isa, jsa, nullptr, nullptr, nullptr, COMPLEX_FULL, fpm, epsout, loop, lower, upper,
      m0, E, X, m, res, info, Zne, Wne);
}
void zfeast_gcsrgvx(const int* n, const double* sa, const int* isa, const int* jsa,
                    const double* sb, const int* isb, const int* jsb, FEAST_TAIL) {
  Gen(n, sa, isa, jsa, sb, isb, jsb, COMPLEX_FULL, fpm, epsout, loop, lower, upper, m0, E, X, m,
      res, info, Zne, Wne);
}
// Unlike the complex variant below, this one also returns left vectors, so its X must be twice as
// large: 2 n m0 complex numbers instead of n m0.
void dfeast_scsrpevx(const char*, const int* d, const int* n, const double* sa, const int* isa,
                     const int* jsa, FEAST_TAIL) {
  Polynomial(FEAST_CALL, *d, *n, sa, isa, jsa, REAL_UPPER, 4, Output::GENERAL);
}
void zfeast_scsrpevx(const char*, const int* d, const int* n, const double* sa, const int* isa,
                     const int* jsa, FEAST_TAIL) {
  Polynomial(FEAST_CALL, *d, *n, sa, isa, jsa, COMPLEX_UPPER, 4, Output::SYMMETRIC);
}
void dfeast_gcsrpevx(const int* d, const int* n, const double* sa, const int* isa, const int* jsa,
                     FEAST_TAIL) {
  Polynomial(FEAST_CALL, *d, *n, sa, isa, jsa, REAL_FULL, 3, Output::GENERAL);
}
void zfeast_gcsrpevx(const int* d, const int* n, const double* sa, const int* isa, const int* jsa,
                     FEAST_TAIL) {
  Polynomial(FEAST_CALL, *d, *n, sa, isa, jsa, COMPLEX_FULL, 3, Output::GENERAL);
}

#undef FEAST_CALL
#undef FEAST_TAIL

} // namespace Tessaron::FeastLayer

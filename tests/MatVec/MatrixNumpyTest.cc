/*
 * Checks dense matrix products and inverses, partly against numpy and partly against results
 * worked out by hand. The numpy tests draw matrices from a fixed seed, save them as raw row-major
 * files in a temporary directory, run one embedded Python script over all of them, and only then
 * compute the same results in C++ and compare relative errors. Shapes, factors and file names are
 * written down both in the scripts and in the tests, so they must be changed together. The later
 * tests need no Python and cover exact small cases, results written over their own input, and the
 * messages raised for singular or misshapen matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MatVec/Matrix.hh"
#include "NumpyReference.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
namespace ref = Tessaron::Test;

namespace {

template <class T> T Random(std::mt19937_64& gen) {
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  if constexpr (std::is_same_v<T, Complex>)
    return Complex(dist(gen), dist(gen));
  else
    return dist(gen);
}

template <class T> Matrix<T> RandomMatrix(UInt rows, UInt cols, std::mt19937_64& gen) {
  Matrix<T> m(rows, cols);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j)
      m[i][j] = Random<T>(gen);
  return m;
}

template <class T> void Save(const ref::TempDir& dir, const std::string& name, const Matrix<T>& m) {
  // The row count is widened first, so the product is formed in size_t and not in UInt.
  const std::size_t n = std::size_t(m.GetNumRows()) * m.GetNumCols();
  if constexpr (std::is_same_v<T, Complex>)
    ref::WriteComplex(dir.File(name), m.GetPointer(), n);
  else
    ref::WriteDoubles(dir.File(name), m.GetPointer(), n);
}

// ||m - reference|| / ||reference|| in the max norm, reference row-major.
template <class T>
double RelativeError(const Matrix<T>& m, const ref::TempDir& dir, const std::string& name) {
  std::vector<T> r;
  if constexpr (std::is_same_v<T, Complex>)
    r = ref::ReadComplex(dir.File(name));
  else
    r = ref::ReadDoubles(dir.File(name));
  // A wrong element count, for example from a result of the wrong size, gives infinity. The
  // caller's bound then fails and the loop below cannot run past either array.
  if (r.size() != std::size_t(m.GetNumRows()) * m.GetNumCols())
    return INFINITY;
  double diff = 0.0, scale = 0.0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    diff = std::max(diff, std::abs(m.GetPointer()[k] - r[k]));
    scale = std::max(scale, std::abs(r[k]));
  }
  // An all-zero reference makes this infinite or NaN, and either one fails the caller's EXPECT_LE.
  return diff / scale;
}

// The sizes 7, 5, 6 and the factors alpha and beta repeat those of the test that runs this script.
// Conjugation applies only to an operand that is also transposed; with both transpose flags off,
// the conjugate flag must change nothing.
const char* PRODUCT_SCRIPT = R"(
import sys, os, itertools, numpy as np
d = sys.argv[1]
def load(name, shape, dt):
    return np.fromfile(os.path.join(d, name), dtype=dt).reshape(shape)
def op(x, t, conj):
    return (x.conj().T if conj else x.T) if t else x
m, k, n = 7, 5, 6
for dt, tag, alpha, beta in [('<f8', 'd', 1.5, -0.5), ('<c16', 'z', 1.5 - 0.5j, -0.25 + 2j)]:
    for ta, tb, cj in itertools.product([0, 1], [0, 1], [0, 1]):
        if tag == 'd' and cj:
            continue
        name = '%s_%d%d%d' % (tag, ta, tb, cj)
        a = load(name + '_a', (k, m) if ta else (m, k), dt)
        b = load(name + '_b', (n, k) if tb else (k, n), dt)
        c = load(name + '_c', (m, n), dt)
        (alpha * op(a, ta, cj) @ op(b, tb, cj) + beta * c).astype(dt).tofile(os.path.join(d, name + '_ref'))
)";

// LAPACK reads arrays by columns, so row-major memory handed over directly looks like the
// transposed matrix. The script therefore records the dgetrf error value for both orientations:
// first s.T, which matches that memory, then s. A positive value is the position, counted from 1,
// of the first zero pivot.
const char* INVERSE_SCRIPT = R"(
import sys, os, numpy as np, scipy.linalg.lapack as lapack
d = sys.argv[1]
load = lambda name, shape, dt='<f8': np.fromfile(os.path.join(d, name), dtype=dt).reshape(shape)
for n in [1, 2, 3, 4, 50]:
    np.linalg.inv(load('inv%d' % n, (n, n))).tofile(os.path.join(d, 'inv%d_ref' % n))
for r, c in [(50, 3), (50, 5), (3, 2)]:
    np.linalg.pinv(load('pinv%dx%d' % (r, c), (r, c))).tofile(os.path.join(d, 'pinv%dx%d_ref' % (r, c)))
np.linalg.inv(load('lapd', (50, 50))).tofile(os.path.join(d, 'lapd_ref'))
np.linalg.inv(load('lapz', (50, 50), '<c16')).astype('<c16').tofile(os.path.join(d, 'lapz_ref'))
s = load('singular', (5, 5))
with open(os.path.join(d, 'info'), 'w') as f:
    f.write('%d %d\n' % (lapack.dgetrf(s.T)[2], lapack.dgetrf(s)[2]))
)";

} // namespace

TEST(MatrixNumpy, MultBlasInEveryTransposeAndConjugateCombination) {
  std::mt19937_64 gen(7);
  ref::TempDir dir;
  const UInt m = 7, k = 5, n = 6;
  struct Job {
    std::string name;
    bool complex, ta, tb, cj;
  };
  std::vector<Job> jobs;
  // Inputs stay in maps under their job name, because the script runs once for all jobs and the
  // C++ products follow only afterwards.
  std::map<std::string, Matrix<Double>> da, db, dc;
  std::map<std::string, Matrix<Complex>> za, zb, zc;
  for (int complex = 0; complex < 2; ++complex)
    for (int ta = 0; ta < 2; ++ta)
      for (int tb = 0; tb < 2; ++tb)
        for (int cj = 0; cj < 2; ++cj) {
          // Conjugation means nothing for real numbers, so 4 real and 8 complex jobs remain.
          if (!complex && cj)
            continue;
          Job job{std::string(complex ? "z" : "d") + "_" + std::to_string(ta) + std::to_string(tb) +
                      std::to_string(cj),
                  bool(complex), bool(ta), bool(tb), bool(cj)};
          jobs.push_back(job);
          // The operands are stored in the shape they have before transposing. With ta set, A is 5
          // x 7, so that its transpose is the 7 x 5 factor the product needs.
          const UInt ar = ta ? k : m, ac = ta ? m : k, br = tb ? n : k, bc = tb ? k : n;
          if (complex) {
            za[job.name] = RandomMatrix<Complex>(ar, ac, gen);
            zb[job.name] = RandomMatrix<Complex>(br, bc, gen);
            zc[job.name] = RandomMatrix<Complex>(m, n, gen);
            Save(dir, job.name + "_a", za[job.name]);
            Save(dir, job.name + "_b", zb[job.name]);
            Save(dir, job.name + "_c", zc[job.name]);
          } else {
            da[job.name] = RandomMatrix<Double>(ar, ac, gen);
            db[job.name] = RandomMatrix<Double>(br, bc, gen);
            dc[job.name] = RandomMatrix<Double>(m, n, gen);
            Save(dir, job.name + "_a", da[job.name]);
            Save(dir, job.name + "_b", db[job.name]);
            Save(dir, job.name + "_c", dc[job.name]);
          }
        }
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, PRODUCT_SCRIPT, &log), 0) << log;
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    if (job.complex) {
      Matrix<Complex>& c = zc[job.name];
      // MultBlas overwrites c with alpha * op(A) * op(B) + beta * c. The script has already read
      // the saved copy of the old c.
      za[job.name].MultBlas(zb[job.name], c, job.ta, job.tb, Complex(1.5, -0.5), Complex(-0.25, 2),
                            job.cj);
      EXPECT_LE(RelativeError(c, dir, job.name + "_ref"), 1e-12);
    } else {
      Matrix<Double>& c = dc[job.name];
      da[job.name].MultBlas(db[job.name], c, job.ta, job.tb, 1.5, -0.5);
      EXPECT_LE(RelativeError(c, dir, job.name + "_ref"), 1e-12);
    }
  }
  // The caller sizes the result; a wrong shape is refused before BLAS runs.
  Matrix<Double> wrong(m, m);
  EXPECT_EQ(MessageOf([&] { da["d_000"].MultBlas(db["d_000"], wrong, false, false, 1.0, 0.0); }),
            "incompatible sizes");
  // No inner terms: c = beta * c.
  Matrix<Double> a0(2, 0), b0(0, 3), c0(2, 3);
  // With an inner size of 0 only the scaling by beta is left: 0.5 * 4 = 2.
  c0[1][2] = 4.0;
  a0.MultBlas(b0, c0, false, false, 1.0, 0.5);
  EXPECT_EQ(c0[1][2], 2.0);
}

TEST(MatrixNumpy, InversesMatchNumpy) {
  std::mt19937_64 gen(11);
  ref::TempDir dir;
  std::map<std::string, Matrix<Double>> inputs;
  for (UInt n : {1u, 2u, 3u, 4u, 50u}) {
    // Diagonally dominant: elimination without pivoting stays accurate.
    Matrix<Double> a = RandomMatrix<Double>(n, n, gen);
    // The other entries of a row add up to at most n - 1 in magnitude, while the diagonal entry is
    // at least 2n - 1.
    for (UInt i = 0; i < n; ++i)
      a[i][i] += 2.0 * n;
    inputs["inv" + std::to_string(n)] = a;
  }
  for (auto [r, c] : {std::pair<UInt, UInt>{50, 3}, {50, 5}, {3, 2}})
    inputs["pinv" + std::to_string(r) + "x" + std::to_string(c)] = RandomMatrix<Double>(r, c, gen);
  // This matrix gets no enlarged diagonal, as it goes to LAPACK, whose factorisation exchanges
  // rows.
  inputs["lapd"] = RandomMatrix<Double>(50, 50, gen);
  // The complex matrix cannot join the map of real inputs and is saved and checked on its own.
  Matrix<Complex> lapz = RandomMatrix<Complex>(50, 50, gen);
  // Row 2 zero: the transposed factorisation meets the zero pivot at step 3,
  // the untransposed one only at the end.
  Matrix<Double> singular = RandomMatrix<Double>(5, 5, gen);
  for (UInt j = 0; j < 5; ++j)
    singular[2][j] = 0.0;
  for (auto& [name, m] : inputs)
    Save(dir, name, m);
  Save(dir, "lapz", lapz);
  Save(dir, "singular", singular);
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, INVERSE_SCRIPT, &log), 0) << log;

  for (auto& [name, m] : inputs) {
    // Names starting with "lap" are left to InvertLapack, which replaces the matrix by its inverse
    // instead of filling a second one.
    if (name.rfind("lap", 0) == 0)
      continue;
    SCOPED_TRACE(name);
    // The result starts empty, so Invert has to give it its size; for a 50 x 3 input that is 3 x
    // 50.
    Matrix<Double> result;
    m.Invert(result);
    EXPECT_LE(RelativeError(result, dir, name + "_ref"), 1e-12);
  }
  Matrix<Double> lapd = inputs["lapd"];
  lapd.InvertLapack();
  EXPECT_LE(RelativeError(lapd, dir, "lapd_ref"), 1e-12);
  lapz.InvertLapack();
  EXPECT_LE(RelativeError(lapz, dir, "lapz_ref"), 1e-12);

  std::istringstream info(ref::ReadFile(dir.File("info")));
  int transposedInfo = 0, plainInfo = 0;
  info >> transposedInfo >> plainInfo;
  ASSERT_GT(transposedInfo, 0);
  // The two error values must differ, or the message checked next could not tell which orientation
  // was factorised.
  EXPECT_NE(transposedInfo, plainInfo);
  EXPECT_EQ(MessageOf([&] { singular.InvertLapack(); }),
            "Error during LU-factorization of matrix. Error value is " + std::to_string(transposedInfo));
}

TEST(MatrixInvert, ClosedFormsEliminationAndTheirRefusals) {
  Matrix<Double> r;
  Matrix<Double> a(1, 1);
  a[0][0] = 4;
  a.Invert(r);
  EXPECT_EQ(r[0][0], 0.25);
  Matrix<Double> b(2, 2);
  // The determinant is 1 * 4 - 2 * 3 = -2, so the inverse is [[4, -2], [-3, 1]] / -2. All its
  // entries are exact in binary, which allows comparing text.
  b[0][0] = 1, b[0][1] = 2, b[1][0] = 3, b[1][1] = 4;
  b.Invert(r);
  EXPECT_EQ(r.ToString(2, "", -1), "[[-2, 1],[1.5, -0.5]]");
  b.Invert(b); // result may be the matrix itself
  EXPECT_EQ(b.ToString(2, "", -1), "[[-2, 1],[1.5, -0.5]]");
  Matrix<Double> id(3, 3);
  for (UInt i = 0; i < 3; ++i)
    id[i][i] = 1;
  id.Invert(r);
  EXPECT_EQ(r.ToString(2, "", -1), id.ToString(2, "", -1));
  Matrix<Double> diag(4, 4);
  for (UInt i = 0; i < 4; ++i)
    diag[i][i] = 2;
  diag.Invert(r);
  for (UInt i = 0; i < 4; ++i)
    for (UInt j = 0; j < 4; ++j)
      EXPECT_EQ(r[i][j], i == j ? 0.5 : 0.0); // off-diagonal entries come out as -0

  // Exactly singular closed forms and vanishing pivots raise.
  const std::string divByZero = "Get divison by zero in matrix inversion";
  // Entries not assigned here count as zero, so z1 is singular as it stands. The determinant of z2
  // is 1 * 4 - 2 * 2 = 0.
  Matrix<Double> z1(1, 1), z2(2, 2), z3(3, 3);
  z2[0][0] = 1, z2[0][1] = 2, z2[1][0] = 2, z2[1][1] = 4;
  z3[0][0] = 1, z3[1][1] = 1; // last row zero
  for (Matrix<Double>* m : {&z1, &z2, &z3})
    EXPECT_EQ(MessageOf([&] { m->Invert(r); }), divByZero);
  // This matrix only swaps the first two coordinates and is invertible. Its first pivot is zero,
  // however, and elimination without row exchanges stops there, so the error does not prove a
  // matrix singular.
  Matrix<Double> regularNoPivot(4, 4);
  regularNoPivot[0][1] = regularNoPivot[1][0] = regularNoPivot[2][2] = regularNoPivot[3][3] = 1;
  EXPECT_EQ(MessageOf([&] { regularNoPivot.Invert(r); }), divByZero);

  // Left pseudo-inverse of a full-column-rank 3 x 2 matrix.
  Matrix<Double> tall(3, 2);
  tall[0][0] = 1, tall[1][1] = 2, tall[2][0] = 1, tall[2][1] = 1;
  tall.Invert(r);
  ASSERT_EQ(r.GetNumRows(), 2u);
  ASSERT_EQ(r.GetNumCols(), 3u);
  Matrix<Double> xa;
  // A left inverse gives the 2 x 2 identity when multiplied from the left; the product in the
  // other order would be 3 x 3 and not the identity.
  xa = r * tall;
  EXPECT_NEAR(xa[0][0], 1, 1e-14);
  EXPECT_NEAR(xa[0][1], 0, 1e-14);
  EXPECT_NEAR(xa[1][0], 0, 1e-14);
  EXPECT_NEAR(xa[1][1], 1, 1e-14);

  Matrix<Double> notSquare(2, 3);
  EXPECT_EQ(MessageOf([&] { notSquare.InvertLapack(); }), "incompatible sizes");
  // The zero sits at index 3, which LAPACK reports as 4 because it counts from 1.
  Matrix<Double> zeroRow(5, 5);
  for (UInt i = 0; i < 5; ++i)
    zeroRow[i][i] = i == 3 ? 0.0 : 1.0;
  EXPECT_EQ(MessageOf([&] { zeroRow.InvertLapack(); }),
            "Error during LU-factorization of matrix. Error value is 4");
}

TEST(MatrixInvert, PseudoInversesOfSurfaceAndLineJacobiansByHand) {
  // J = [[1, 0], [0, 2], [1, 1]]: J^T J = [[2, 1], [1, 5]], its inverse
  // [[5, -1], [-1, 2]] / 9, and (J^T J)^-1 J^T = [[5, -2, 4], [-1, 4, 1]] / 9.
  // A zero fourth row (the general path) adds a zero column.
  struct Case {
    UInt rows, cols;
    std::vector<double> j, pinvTimes9;
  };
  const std::vector<Case> cases = {
      {3, 2, {1, 0, 0, 2, 1, 1}, {5, -2, 4, -1, 4, 1}},
      {4, 2, {1, 0, 0, 2, 1, 1, 0, 0}, {5, -2, 4, 0, -1, 4, 1, 0}},
      {3, 1, {1, 2, 2}, {1, 2, 2}},  // j^T / |j|^2, |j|^2 = 9
      {2, 1, {0, 3}, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    Matrix<Double> j(c.rows, c.cols);
    for (UInt r = 0; r < c.rows; ++r)
      for (UInt k = 0; k < c.cols; ++k)
        j[r][k] = c.j[r * c.cols + k];
    Matrix<Double> inv;
    j.PseudoInverse(inv);
    ASSERT_EQ(inv.GetNumRows(), c.cols);
    ASSERT_EQ(inv.GetNumCols(), c.rows);
    for (UInt k = 0; k < c.cols; ++k)
      for (UInt r = 0; r < c.rows; ++r)
        EXPECT_NEAR(inv[k][r], c.pinvTimes9[k * c.rows + r] / 9.0, 1e-15) << k << ", " << r;
    // The matrix changes shape here, for example from 3 x 2 to 2 x 3, so its old entries must be
    // used up before the result replaces them. Equality is exact because both calls do the same
    // arithmetic.
    j.PseudoInverse(j); // the result may be the matrix itself
    for (UInt k = 0; k < c.cols; ++k)
      for (UInt r = 0; r < c.rows; ++r)
        EXPECT_EQ(j[k][r], inv[k][r]);
  }
  // Parallel columns: J^T J is singular, and the matrix given is untouched.
  Matrix<Double> parallel(3, 2), r(1, 1);
  parallel[0][0] = parallel[0][1] = 1;
  parallel[1][0] = parallel[1][1] = 2;
  EXPECT_EQ(MessageOf([&] { parallel.PseudoInverse(r); }), "Get divison by zero in matrix inversion");
  EXPECT_EQ(r.GetNumRows(), 1u);
}

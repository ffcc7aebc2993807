// The FEAST-shaped contour-integral layer and the feast eigensolver over it.
// References: exact eigenvalues of tridiagonal matrices, scipy.linalg's
// eigh and eig on the same data, and residues of 1/(z - z0).

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <array>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "MatVec/Vector.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/feast/FeastLayer.hh"
#include "VELAX/solver/FeastEigenSolver.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using C = std::complex<double>;
using KV = std::vector<std::pair<std::string, std::string>>;
namespace fl = FeastLayer;
constexpr double PI = std::numbers::pi;

std::vector<C> Pairs(const std::vector<double>& v) {
  std::vector<C> out;
  // Values come interleaved as real part, imaginary part. The bound k + 1 < size ignores a single
  // value left over at the end.
  for (std::size_t k = 0; k + 1 < v.size(); k += 2)
    out.push_back({v[k], v[k + 1]});
  return out;
}

//! sum_e w_e / (z_e - z0) over nodes (and their mirror images for a half contour).
C Residue(const std::vector<double>& z, const std::vector<double>& w, C z0, bool half) {
  // The factor 1 / (2 pi i) is already contained in the weights, so the sum approaches 1 for z0
  // inside the contour and 0 outside.
  C sum = 0.0;
  const auto nodes = Pairs(z), weights = Pairs(w);
  for (std::size_t e = 0; e < nodes.size(); ++e) {
    // For a half contour the lower part is not stored. Its nodes and weights are the conjugates of
    // the upper ones, and adding them closes the curve.
    sum += weights[e] / (nodes[e] - z0);
    if (half)
      sum += std::conj(weights[e]) / (std::conj(nodes[e]) - z0);
  }
  return sum;
}

TEST(FeastLayer, ContourWeightsGiveTheResidue) {
  // Full circle, trapezoidal and Gauss; half ellipse over an interval; a
  // custom square of lines and a half-ellipse arc.
  {
    // The centre is given as real part, imaginary part. The point 0.5 + 0.3i lies 0.36 from it and
    // 2 lies 1.80 from it, so one is inside the unit circle and one outside.
    const double mid[2] = {0.2, 0.1}, r = 1.0;
    // Rule 1 is the trapezoidal rule and 0 is Gauss. On a circle the trapezoidal error falls like
    // a power of the distance ratio: for the outer point it is about 1.8^-48, or 5e-13, just below
    // the bound. Gauss gets the looser one.
    for (int rule : {1, 0}) {
      const int ne = 48, ratio = 100, angle = 0;
      std::vector<double> z(2 * ne), w(2 * ne);
      fl::zfeast_gcontour(mid, &r, &ne, &rule, &ratio, &angle, z.data(), w.data());
      EXPECT_LT(std::abs(Residue(z, w, C(0.5, 0.3), false) - 1.0), rule == 1 ? 1e-12 : 1e-10) << rule;
      EXPECT_LT(std::abs(Residue(z, w, C(2.0, 0.0), false)), rule == 1 ? 1e-12 : 1e-10) << rule;
    }
    // An ellipse of ratio 0.5 turned by 90 degrees contains 0.2 + 0.9i, not 0.9 + 0.1i.
    const int ne = 64, rule = 1, ratio = 50, angle = 90;
    // The ratio is in percent, so the half axes are 1 and 0.5, and the turn makes the long one
    // vertical. The point 0.2 + 0.9i is 0.8 above the centre and inside; 1.2 + 0.1i is 1.0 to the
    // right, beyond the short axis.
    std::vector<double> z(2 * ne), w(2 * ne);
    fl::zfeast_gcontour(mid, &r, &ne, &rule, &ratio, &angle, z.data(), w.data());
    EXPECT_LT(std::abs(Residue(z, w, C(0.2, 0.9), false) - 1.0), 1e-10);
    EXPECT_LT(std::abs(Residue(z, w, C(1.2, 0.1), false)), 1e-10);
  }
  {
    const double emin = 0.0, emax = 2.0;
    const int ne = 24, rule = 0, ratio = 100;
    std::vector<double> z(2 * ne), w(2 * ne);
    fl::zfeast_contour(&emin, &emax, &ne, &rule, &ratio, z.data(), w.data());
    // The half contour must stay strictly above the real axis, because the mirror image is added
    // in the sum.
    for (const C node : Pairs(z))
      EXPECT_GT(node.imag(), 0.0);
    EXPECT_LT(std::abs(Residue(z, w, C(1.2, 0.0), true) - 1.0), 1e-12);
    EXPECT_LT(std::abs(Residue(z, w, C(3.0, 0.0), true)), 1e-12);
  }
  {
    // Square (0,0) (1,0) (1,1) (0,1) counterclockwise; the last edge a half
    // circle bulging to x < 0, so -0.2 + 0.5i lies inside.
    const int nedge = 4, Nedge[4] = {24, 24, 24, 32}, Tedge[4] = {0, 0, 0, 100};
    // Each pair is the point where an edge ends, so the first edge starts at the last pair, (0,
    // 0). The fourth edge runs from (0, 1) down to (0, 0). As an arc of ratio 100 it has radius
    // 0.5 around 0.5i and includes -0.2 + 0.5i.
    const double ends[8] = {1, 0, 1, 1, 0, 1, 0, 0};
    // The total has to equal the sum of the nodes per edge, 3 * 24 + 32.
    int ne = 104;
    std::vector<double> z(2 * ne), w(2 * ne);
    fl::zfeast_customcontour(&ne, &nedge, Nedge, Tedge, ends, z.data(), w.data());
    EXPECT_LT(std::abs(Residue(z, w, C(0.5, 0.5), false) - 1.0), 1e-10);
    EXPECT_LT(std::abs(Residue(z, w, C(-0.2, 0.5), false) - 1.0), 1e-10);
    EXPECT_LT(std::abs(Residue(z, w, C(1.5, 0.5), false)), 1e-10);
  }
  int fpm[64];
  // feastinit marks the whole array as not set. Callers then fill in only the entries they want to
  // fix.
  fl::feastinit(fpm);
  EXPECT_TRUE(std::all_of(fpm, fpm + 64, [](int v) { return v == -111; }));
}

//! 1-based compressed rows of the upper triangle (with the diagonal) of a
//! symmetric matrix given by dense row-major values, or of all entries.
struct Csr {
  // The first row pointer is 1 from the start, and ToCsr appends one pointer per row. For complex
  // values a holds two numbers per entry, so its size is twice that of ja.
  std::vector<int> ia{1}, ja;
  std::vector<double> a; // complex values interleaved when complex
};
template <class T> Csr ToCsr(int n, const std::vector<T>& dense, bool upper) {
  Csr m;
  for (int i = 0; i < n; ++i) {
    for (int j = upper ? i : 0; j < n; ++j) {
      const T v = dense[std::size_t(i) * n + j];
      // A zero on the diagonal is kept, so no row is left without an entry. Other zeros are
      // dropped.
      if (v == T(0.0) && i != j)
        continue;
      m.ja.push_back(j + 1);
      if constexpr (std::is_same_v<T, C>) {
        m.a.push_back(v.real());
        m.a.push_back(v.imag());
      } else {
        m.a.push_back(v);
      }
    }
    // The pointer is taken from ja and not from a, whose length doubles for complex values. The
    // upper triangle of the 4 x 4 Laplacian gives 1, 3, 5, 7, 8.
    m.ia.push_back(int(m.ja.size()) + 1);
  }
  return m;
}

// The nodes, the weights and the node count in fpm belong together; a call with a count that does
// not fit the arrays would read the wrong nodes.
struct Contour {
  std::vector<double> z, w;
  int fpm[64];
};

Contour HalfContour(double emin, double emax, int ne = 8) {
  Contour c;
  fl::feastinit(c.fpm);
  // Index 1 is fpm(2) in the 1-based numbering of the library, the node count of a half contour.
  c.fpm[1] = ne;
  const int rule = 0, ratio = 100;
  c.z.resize(2 * ne);
  c.w.resize(2 * ne);
  fl::zfeast_contour(&emin, &emax, &ne, &rule, &ratio, c.z.data(), c.w.data());
  return c;
}

Contour Circle(const double* mid, double r, int ne = 16) {
  Contour c;
  fl::feastinit(c.fpm);
  // Full contours take their node count from fpm(8), a different entry from the one for half
  // contours.
  c.fpm[7] = ne;
  const int rule = 1, ratio = 100, angle = 0;
  c.z.resize(2 * ne);
  c.w.resize(2 * ne);
  fl::zfeast_gcontour(mid, &r, &ne, &rule, &ratio, &angle, c.z.data(), c.w.data());
  return c;
}

// The matrices are built a second time here and have to match the ones in the test: 2 and -1 in A,
// and a diagonal of B that repeats 1.0 to 1.4. Only the eigenvalues in [0.1, 0.5] are written, as
// raw doubles in ascending order.
const char* const EIGH_SCRIPT = R"(import sys, numpy as np, scipy.linalg as la
d = sys.argv[1]
n = 500
A = np.diag(2.0 * np.ones(n)) - np.diag(np.ones(n - 1), 1) - np.diag(np.ones(n - 1), -1)
B = np.diag(1.0 + (np.arange(n) % 5) / 10.0)
for name, w in (('std', la.eigh(A, eigvals_only=True)), ('gen', la.eigh(A, B, eigvals_only=True))):
    w[(w >= 0.1) & (w <= 0.5)].astype('<f8').tofile(d + '/' + name)
)";

TEST(FeastLayer, LaplacianInIntervalEqualsEigh) {
  // The subspace must be wider than the number of eigenvalues in the interval. For the standard
  // problem these are 2 - 2 cos(k pi / 501) with k from 51 to 115, so 65 of them.
  const int n = 500, m0 = 100;
  std::vector<double> dense(std::size_t(n) * n, 0.0), mass(std::size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    dense[std::size_t(i) * n + i] = 2.0;
    mass[std::size_t(i) * n + i] = 1.0 + (i % 5) / 10.0;
    if (i + 1 < n)
      dense[std::size_t(i) * n + i + 1] = dense[std::size_t(i + 1) * n + i] = -1.0;
  }
  const Csr A = ToCsr(n, dense, true), B = ToCsr(n, mass, true);
  TempDir dir;
  std::string log;
  ASSERT_EQ(RunReference(dir, EIGH_SCRIPT, &log), 0) << log;
  for (bool generalised : {false, true}) {
    // The contour and its parameters are made anew for each problem, so nothing of the first call
    // can reach the second.
    Contour c = HalfContour(0.1, 0.5);
    std::vector<double> E(m0), X(std::size_t(n) * m0), res(m0);
    double eps = 0.0;
    // The start value -10 is not an expected result, so a call that does not set info fails the
    // check below.
    int loop = 0, m = 0, info = -10;
    // These limits must repeat the ones the contour was built from, as the solver receives both.
    const double emin = 0.1, emax = 0.5;
    if (generalised)
      fl::dfeast_scsrgvx("U", &n, A.a.data(), A.ia.data(), A.ja.data(), B.a.data(), B.ia.data(),
                         B.ja.data(), c.fpm, &eps, &loop, &emin, &emax, &m0, E.data(), X.data(), &m,
                         res.data(), &info, c.z.data(), c.w.data());
    else
      fl::dfeast_scsrevx("U", &n, A.a.data(), A.ia.data(), A.ja.data(), c.fpm, &eps, &loop, &emin,
                         &emax, &m0, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
    ASSERT_EQ(info, 0) << generalised;
    const std::vector<double> ref = ReadDoubles(dir.File(generalised ? "gen" : "std"));
    // Comparing the counts first keeps the loop below within both lists and reveals missing as
    // well as surplus eigenvalues.
    ASSERT_EQ(std::size_t(m), ref.size()) << generalised;
    std::vector<double> got(E.begin(), E.begin() + m);
    // The solver's order is not relied on, while the reference is ascending.
    std::sort(got.begin(), got.end());
    for (int k = 0; k < m; ++k) {
      EXPECT_NEAR(got[k], ref[k], 1e-10) << generalised << " " << k;
      EXPECT_LT(res[k], 1e-11);
    }
    EXPECT_LE(eps, 1e-12);
  }
  // The stochastic estimate of the count: within 20 %.
  Contour c = HalfContour(0.1, 0.5);
  // With fpm(14) set to 2 the library does not solve but estimates how many eigenvalues lie
  // inside. It returns code 5 and leaves the estimate in m. For 65 eigenvalues the accepted range
  // is 52 to 78.
  c.fpm[13] = 2;
  std::vector<double> E(m0), X(std::size_t(n) * m0), res(m0);
  double eps = 0.0;
  int loop = 0, m = 0, info = -10;
  const double emin = 0.1, emax = 0.5;
  fl::dfeast_scsrevx("U", &n, A.a.data(), A.ia.data(), A.ja.data(), c.fpm, &eps, &loop, &emin,
                     &emax, &m0, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
  EXPECT_EQ(info, 5);
  const double count = double(ReadDoubles(dir.File("std")).size());
  EXPECT_NEAR(m, count, 0.2 * count);
}

// A real nonsymmetric and a complex symmetric matrix in circles, a
// quadratic problem: eigenvalues from scipy.linalg.eig, numpy's right and
// left residuals of the returned vectors.
const char* const EIG_SCRIPT = R"(import sys, numpy as np, scipy.linalg as la
d = sys.argv[1]
for name in ('real', 'csym', 'quad'):
    n = int(np.fromfile(d + '/' + name + '_n', dtype='<f8')[0])
    A = np.fromfile(d + '/' + name + '_A', dtype='<c16').reshape(n, n)
    B = np.fromfile(d + '/' + name + '_B', dtype='<c16').reshape(n, n)
    la.eigvals(A, B).astype('<c16').tofile(d + '/' + name + '_ref')
    if name == 'quad':
        continue
    vals = np.fromfile(d + '/' + name + '_vals', dtype='<c16')
    m = len(vals)
    X = np.fromfile(d + '/' + name + '_X', dtype='<c16').reshape(m, n)
    Y = np.fromfile(d + '/' + name + '_Y', dtype='<c16').reshape(m, n)
    r = [np.linalg.norm(A @ x - l * x) for l, x in zip(vals, X)]
    r += [np.linalg.norm(y.conj() @ A - l * y.conj()) for l, y in zip(vals, Y)]
    np.array(r).astype('<f8').tofile(d + '/' + name + '_res')
)";

void WriteProblem(const TempDir& dir, const std::string& name, int n, const std::vector<C>& a,
                  const std::vector<C>& b) {
  // The dimension is written as a double because the script reads it back with the same 8-byte
  // type as its other real data.
  const double size = n;
  WriteDoubles(dir.File(name + "_n"), &size, 1);
  WriteComplex(dir.File(name + "_A"), a.data(), a.size());
  WriteComplex(dir.File(name + "_B"), b.data(), b.size());
}

std::vector<C> Identity(int n) {
  std::vector<C> id(std::size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    id[std::size_t(i) * n + i] = 1.0;
  return id;
}

// The comparison is strict, so a value exactly on the circle does not count as inside.
std::vector<C> Inside(const std::vector<C>& all, C mid, double r) {
  std::vector<C> in;
  for (C v : all)
    if (std::abs(v - mid) < r)
      in.push_back(v);
  return in;
}

// Complex numbers have no natural order to sort by, so each value is compared with its nearest
// reference. The size check before the loop catches missing and surplus values.
void ExpectSameSet(std::vector<C> got, std::vector<C> ref, double tol, const std::string& what) {
  ASSERT_EQ(got.size(), ref.size()) << what;
  for (C g : got) {
    double nearest = 1e300;
    for (C r : ref)
      nearest = std::min(nearest, std::abs(g - r));
    EXPECT_LT(nearest, tol) << what << " " << g;
  }
}

TEST(FeastLayer, NonHermitianKindsEqualEig) {
  TempDir dir;
  // Real nonsymmetric: a spread diagonal plus a dense perturbation of
  // sin-based values (well-conditioned eigenvalues).
  const int n = 40, m0 = 24;
  std::vector<double> real(std::size_t(n) * n, 0.0);
  std::vector<C> realC(real.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      real[std::size_t(i) * n + j] = (i == j ? 1.0 + 0.05 * i : 0.0) + 0.05 * std::sin(1.0 + 7 * i + 3 * j * j);
  // The script reads complex matrices only, so the real one is copied into complex form for it.
  for (std::size_t k = 0; k < real.size(); ++k)
    realC[k] = real[k];
  // Complex symmetric tridiagonal.
  std::vector<C> csym(std::size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    csym[std::size_t(i) * n + i] = C(1.0 + 0.05 * i, 0.02 * i);
    if (i + 1 < n)
      csym[std::size_t(i) * n + i + 1] = csym[std::size_t(i + 1) * n + i] = C(0.4, 0.1);
  }
  // The circle covers the diagonal values between 1.3 and 1.9. Without the perturbation that would
  // be eleven eigenvalues of the real matrix, well below m0 = 24.
  const double mid[2] = {1.6, 0.0}, r = 0.3;
  struct Run {
    std::string name;
    std::vector<C> vals, x, y;
  } runs[2] = {{"real", {}, {}, {}}, {"csym", {}, {}, {}}};
  for (Run& run : runs) {
    Contour c = Circle(mid, r);
    const bool isReal = run.name == "real";
    const Csr A = isReal ? ToCsr(n, real, false) : ToCsr(n, csym, true);
    // Two numbers per complex value. The real nonsymmetric call returns left vectors as well and
    // needs twice the space in X; the complex symmetric one does not.
    std::vector<double> E(2 * m0), X(2 * std::size_t(n) * m0 * (isReal ? 2 : 1)), res(2 * m0);
    double eps = 0.0;
    int loop = 0, m = 0, info = -10;
    if (isReal)
      fl::dfeast_gcsrevx(&n, A.a.data(), A.ia.data(), A.ja.data(), c.fpm, &eps, &loop, mid, &r,
                         &m0, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
    else
      fl::zfeast_scsrevx("U", &n, A.a.data(), A.ia.data(), A.ja.data(), c.fpm, &eps, &loop, mid,
                         &r, &m0, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
    ASSERT_EQ(info, 0) << run.name;
    // An empty result would make the comparisons of the vectors pass without testing anything.
    ASSERT_GT(m, 0) << run.name;
    const auto e = Pairs(E), x = Pairs(X);
    run.vals.assign(e.begin(), e.begin() + m);
    run.x.assign(x.begin(), x.begin() + std::size_t(m) * n);
    if (isReal) {
      // Left vectors start at column m0, the width reserved for the right ones, and not at column
      // m, the number found.
      run.y.assign(x.begin() + std::size_t(m0) * n, x.begin() + std::size_t(m0 + m) * n);
    } else {
      // From A x = l x and A^T = A follows x^T A = l x^T. The script forms y^H A, so y has to be
      // the conjugate of x.
      for (C v : run.x)
        run.y.push_back(std::conj(v)); // left vectors of a complex symmetric matrix
    }
    // The identity as B turns the script's generalised call into the standard problem.
    WriteProblem(dir, run.name, n, isReal ? realC : csym, Identity(n));
    WriteComplex(dir.File(run.name + "_vals"), run.vals.data(), run.vals.size());
    WriteComplex(dir.File(run.name + "_X"), run.x.data(), run.x.size());
    WriteComplex(dir.File(run.name + "_Y"), run.y.data(), run.y.size());
  }
  // Quadratic K + l C + l^2 M with diagonal K, C = 0.1 I, M = I: eigenvalues
  // -0.05 +- i sqrt(k^2 - 0.0025); the circle around 2i holds the pair k = 2.
  const int nq = 6, m0q = 6;
  // The three matrices lie one behind the other, ordered by the power of l: K, C, M. They have the
  // same number of entries, so no padding is needed between them.
  std::vector<double> blocks;
  std::vector<int> ia, ja;
  for (int b = 0; b < 3; ++b) {
    // Each matrix starts its own 1-based row pointers, nq + 1 = 7 per block, and does not continue
    // those of the block before.
    ia.push_back(1);
    for (int i = 0; i < nq; ++i) {
      ja.push_back(i + 1);
      blocks.push_back(b == 0 ? double((i + 1) * (i + 1)) : b == 1 ? 0.1 : 1.0);
      ia.push_back(i + 2);
    }
  }
  // The temporary array lives until the end of the full expression, long enough for Circle to read
  // the centre.
  Contour c = Circle(std::array<double, 2>{0.0, 2.0}.data(), 0.5);
  // The factor 4 is two numbers per complex value times two sets of vectors, right and left.
  std::vector<double> E(2 * m0q), X(4 * std::size_t(nq) * m0q), res(2 * m0q);
  double eps = 0.0;
  int loop = 0, m = 0, info = -10, d = 2;
  const double qmid[2] = {0.0, 2.0}, qr = 0.5;
  fl::dfeast_gcsrpevx(&d, &nq, blocks.data(), ia.data(), ja.data(), c.fpm, &eps, &loop, qmid, &qr,
                      &m0q, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
  ASSERT_EQ(info, 0);
  // The neighbouring pairs have imaginary parts near 1 and 3, outside the radius 0.5 around 2i,
  // and the conjugate partner lies near -2i.
  ASSERT_EQ(m, 1);
  EXPECT_NEAR(E[0], -0.05, 1e-10);
  EXPECT_NEAR(E[1], std::sqrt(4.0 - 0.0025), 1e-10);
  const auto xq = Pairs(X);
  // All three matrices are diagonal, so the vector of k = 2 is the unit vector with its one at
  // index 1; only absolute values are compared because its phase is free.
  for (int i = 0; i < nq; ++i)
    EXPECT_NEAR(std::abs(xq[i]), i == 1 ? 1.0 : 0.0, 1e-8) << i;
  // The quadratic problem is written as a linear one of twice the size for the script. With z =
  // (x, l x) the first block row says l x = l x and the second -K x - C l x = l (l x), which uses
  // M = I.
  std::vector<C> A2(4 * nq * nq, 0.0), B2(4 * nq * nq, 0.0);
  for (int i = 0; i < nq; ++i) {
    A2[std::size_t(i) * 2 * nq + nq + i] = 1.0;
    A2[std::size_t(nq + i) * 2 * nq + i] = -double((i + 1) * (i + 1));
    A2[std::size_t(nq + i) * 2 * nq + nq + i] = -0.1;
    B2[std::size_t(i) * 2 * nq + i] = 1.0;
    B2[std::size_t(nq + i) * 2 * nq + nq + i] = 1.0;
  }
  WriteProblem(dir, "quad", 2 * nq, A2, B2);

  std::string log;
  // The script reads the eigenvalues and vectors of both runs, so it can only start after they
  // have been written. For the quadratic problem it computes reference eigenvalues and no
  // residuals.
  ASSERT_EQ(RunReference(dir, EIG_SCRIPT, &log), 0) << log;
  for (const Run& run : runs) {
    const auto ref = ReadComplex(dir.File(run.name + "_ref"));
    ExpectSameSet(run.vals, Inside(ref, C(mid[0], mid[1]), r), 1e-10, run.name);
    // Right residuals (the first half) decide the convergence; the left
    // vectors are refined alongside.
    const auto res = ReadDoubles(dir.File(run.name + "_res"));
    for (std::size_t k = 0; k < res.size(); ++k)
      EXPECT_LT(res[k], k < res.size() / 2 ? 1e-11 : 1e-8) << run.name << " " << k;
  }
  ExpectSameSet({C(E[0], E[1])}, Inside(ReadComplex(dir.File("quad_ref")), C(0.0, 2.0), 0.5), 1e-10,
                "quad");
}

TEST(FeastLayer, InputChecksAndCodes) {
  const int n = 4, m0 = 2;
  // The arrays are ia = 1, 3, 5, 7, 8 and ja = 1, 2, 2, 3, 3, 4, 4. Setting ja[1] to 1 repeats
  // column 1 in the first row, and a last column of 9 points beyond the matrix.
  const Csr A = ToCsr(n, Laplace1D(n), true);
  // Each case changes one input of an otherwise valid call. Codes such as -104 and -105 name the
  // position of the bad argument, here ia as 4th and ja as 5th, while 103 stands for fpm(3). Code
  // 3 follows from one column for the four eigenvalues in [0, 4].
  struct Case {
    const char* what;
    std::function<void(Csr&, int&, int&, double&, double&, int*)> change;
    int info;
  } cases[] = {
      {"N", [](Csr&, int& nn, int&, double&, double&, int*) { nn = 0; }, 202},
      {"M0", [](Csr&, int&, int& mm, double&, double&, int*) { mm = 5; }, 201},
      {"interval", [](Csr&, int&, int&, double& lo, double& hi, int*) { std::swap(lo, hi); }, 200},
      {"fpm(3)", [](Csr&, int&, int&, double&, double&, int* f) { f[2] = 17; }, 103},
      {"row pointers", [](Csr& a, int&, int&, double&, double&, int*) { a.ia[0] = 0; }, -104},
      {"lower entry", [](Csr& a, int&, int&, double&, double&, int*) { a.ja[1] = 1; }, -105},
      {"column", [](Csr& a, int&, int&, double&, double&, int*) { a.ja.back() = 9; }, -105},
      {"too small M0", [](Csr&, int&, int& mm, double&, double&, int*) { mm = 1; }, 3},
      {"nothing inside", [](Csr&, int&, int&, double& lo, double& hi, int*) { lo = 10; hi = 11; }, 1},
  };
  for (const Case& k : cases) {
    // The changes go into copies, so a case does not affect the next one.
    Csr a = A;
    int nn = n, mm = m0;
    double lo = 0.0, hi = 4.0;
    Contour c = HalfContour(lo, hi);
    k.change(a, nn, mm, lo, hi, c.fpm);
    // The contour was built for [0, 4] before the limits changed. This case needs nodes around
    // [10, 11], since otherwise interval and nodes would contradict each other.
    if (std::string(k.what) == "nothing inside")
      c = HalfContour(lo, hi);
    std::vector<double> E(8), X(64), res(8);
    double eps = 0;
    int loop = 0, m = -1, info = -10;
    fl::dfeast_scsrevx("U", &nn, a.a.data(), a.ia.data(), a.ja.data(), c.fpm, &eps, &loop, &lo,
                       &hi, &mm, E.data(), X.data(), &m, res.data(), &info, c.z.data(), c.w.data());
    EXPECT_EQ(info, k.info) << k.what;
  }
}

//! Parameters of a feast element and its eigensolver.
struct Setting {
  // The member initialisers below run before this body, so eigenList already exists when the
  // element is added to it.
  explicit Setting(const KV& kv = {}) {
    xml = Element("feast", {{"id", "default"}});
    // The settings are appended as children with text values, the same form in which they would
    // come from a parameter file.
    for (const auto& [k, v] : kv)
      xml->Get(k, ParamNode::APPEND)->SetValue(v);
    eigenList->AddChild(xml);
  }
  // The solver gets the same xml and info nodes as this object. Tests can therefore read the
  // defaults it inserts and the run information it writes.
  std::unique_ptr<FeastEigenSolver> Make() {
    return std::make_unique<FeastEigenSolver>(strategy, xml, Element("solverList"),
                                              Element("precondList"), info);
  }
  std::shared_ptr<SolStrategy> strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  std::shared_ptr<ParamNode> xml;
  std::shared_ptr<ParamNode> eigenList = Element("eigenSolverList");
  std::shared_ptr<ParamNode> info = InfoRoot();
};

TEST(FeastEigenSolver, SetupDefaultsFpmAndIndexArrays) {
  auto A = ScrsFromDense<double>(6, Laplace1D(6));
  Setting s;
  auto f = s.Make();
  f->SetupStandard(*A, false);
  // Set-up writes the defaults it used back into the element, so they must be present afterwards
  // although the test did not give them.
  for (const char* key : {"logging", "stochasticEstimate"}) {
    ASSERT_TRUE(s.xml->Has(key)) << key;
    EXPECT_FALSE(s.xml->Get(key)->As<bool>()) << key;
  }
  for (const auto& [key, value] : std::vector<std::pair<std::string, UInt>>{
           {"stopCrit", 12}, {"maxRefinementLoops", 20}, {"m0", 0}}) {
    ASSERT_TRUE(s.xml->Has(key)) << key;
    EXPECT_EQ(s.xml->Get(key)->As<UInt>(), value) << key;
  }
  // m0 = 0 means a subspace as wide as the problem, here 6.
  EXPECT_EQ(f->GetSubspaceSize(), 6);
  const auto& fpm = f->GetFpm();
  // C++ indices are one lower than the library's: fpm[2] is fpm(3), the stopping exponent, and
  // fpm[3] is fpm(4), the loop limit. With logging and the estimate switched off, fpm[0] and
  // fpm[13] keep the mark for not set.
  EXPECT_EQ(fpm[2], 12);
  EXPECT_EQ(fpm[3], 20);
  EXPECT_EQ(fpm[4], 0);
  EXPECT_EQ(fpm[13], -111);
  EXPECT_EQ(fpm[26], 1);
  EXPECT_EQ(fpm[27], 1);
  EXPECT_EQ(fpm[41], 1);
  EXPECT_EQ(fpm[0], -111);
  const auto& ia = f->GetRowPtrA();
  ASSERT_EQ(ia.size(), 7u);
  EXPECT_EQ(ia.front(), 1);
  EXPECT_EQ(ia.back(), 6 + 5 + 1); // the stored upper triangle, plus one
  // Precision texts.
  for (const auto& [text, single] : std::vector<std::pair<std::string, int>>{
           {"double", 0}, {"single", 1}, {"Double", 1}}) {
    Setting p(KV{{"precision", text}});
    auto g = p.Make();
    g->SetupStandard(*A, false);
    EXPECT_EQ(g->GetFpm()[41], single) << text;
  }
  // Quadratic index layout: K, C, M with 5, 7 and 3 stored entries.
  auto K = CrsFromDense<double>(3, {1, 1, 0, 0, 1, 0, 0, 1, 1});
  auto Cm = CrsFromDense<double>(3, {1, 1, 0, 1, 1, 1, 0, 1, 1});
  auto M = CrsFromDense<double>(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  ASSERT_EQ(K->GetNnz(), 5u);
  ASSERT_EQ(Cm->GetNnz(), 7u);
  ASSERT_EQ(M->GetNnz(), 3u);
  // The settings object is a temporary and is gone after this statement, so the solver has to
  // share ownership of the nodes it was given.
  auto q = Setting().Make();
  q->SetupQuadratic(*K, *Cm, *M);
  EXPECT_EQ(q->GetDegree(), 2);
  EXPECT_EQ(q->GetNnzMax(), 7);
  // Each matrix gets as many slots as the largest one has entries, 3 * 7 = 21. C therefore starts
  // at index 7 and M at 14, and the unused slots after K and M are padding.
  ASSERT_EQ(q->GetColIndPoly().size(), 21u);
  EXPECT_EQ(q->GetColIndPoly()[7], 1);
  EXPECT_EQ(q->GetColIndPoly()[14], 1);
  // m0 beyond N is refused at set-up, before any storage is sized by it.
  Setting big(KV{{"m0", "1000000000"}});
  EXPECT_EQ(ErrorOf([&] { big.Make()->SetupStandard(*A, false); }),
            "FEAST: m0 (1000000000) exceeds the 6 eigenvalues of the problem");
  // A quadratic set-up (2 N eigenvalues) leaves no trace in a later one of
  // the same solver: there m0 is bounded by N again.
  auto reused = Setting(KV{{"m0", "4"}}).Make();
  reused->SetupQuadratic(*K, *Cm, *M);
  EXPECT_EQ(ErrorOf([&] { reused->SetupStandard(*K, false); }),
            "FEAST: m0 (4) exceeds the 3 eigenvalues of the problem");
  // The degree is 0 for a standard, 1 for a generalised and 2 for a quadratic problem. It is
  // updated even though the set-up ended with an error.
  EXPECT_EQ(reused->GetDegree(), 0);
  EXPECT_EQ(ErrorOf([&] { reused->SetupGeneralized(*K, *M, false); }),
            "FEAST: m0 (4) exceeds the 3 eigenvalues of the problem");
  EXPECT_EQ(reused->GetDegree(), 1);
}

TEST(FeastEigenSolver, IntervalSearchOfLaplacianAndModes) {
  const UInt n = 200;
  auto A = ScrsFromDense<double>(n, Laplace1D(n));
  Setting s(KV{{"m0", "40"}});
  auto f = s.Make();
  f->SetupStandard(*A, false);
  Vector<double> vals, errs;
  // The solver prints its progress; capturing it keeps the test output readable.
  CapturedStdout([&] { f->CalcEigenValuesInInterval(vals, errs, 0.2, 0.6); });
  EXPECT_EQ(s.xml->Get("Ne")->As<int>(), 8);
  // Eight nodes on the half contour, stored as 16 interleaved numbers.
  EXPECT_EQ(f->GetContourNodes().size(), 16u);
  std::vector<double> exact;
  // The eigenvalues 2 - 2 cos(k pi / 201) grow with k, so the list is already sorted. The interval
  // holds those from k = 29 to 50, 22 values, which fit into m0 = 40.
  for (UInt k = 1; k <= n; ++k) {
    const double l = 2.0 - 2.0 * std::cos(k * PI / (n + 1));
    if (l >= 0.2 && l <= 0.6)
      exact.push_back(l);
  }
  ASSERT_EQ(vals.GetSize(), exact.size());
  std::vector<double> got(vals.GetPointer(), vals.GetPointer() + vals.GetSize());
  std::sort(got.begin(), got.end());
  for (std::size_t k = 0; k < exact.size(); ++k)
    EXPECT_NEAR(got[k], exact[k], 1e-10);
  // Modes come back as complex vectors even for a real symmetric problem. Their imaginary parts
  // must then be exactly zero and the left vector must equal the right one.
  Vector<C> mode, left;
  f->GetEigenMode(0, mode, true);
  f->GetEigenMode(0, left, false);
  for (UInt i = 0; i < n; ++i) {
    EXPECT_EQ(mode[i].imag(), 0.0);
    EXPECT_EQ(mode[i], left[i]);
  }
  // Modes are counted from 0, so the number of eigenvalues found is the first invalid index.
  EXPECT_EQ(ErrorOf([&] { f->GetEigenMode(UInt(exact.size()), mode); }),
            "FEAST: mode " + std::to_string(exact.size()) + " asked for, but the last search found " +
                std::to_string(exact.size()) + " eigenvalues");
  // Run information: one contour element per search, eight numbers each.
  CapturedStdout([&] { f->CalcEigenValuesInInterval(vals, errs, 0.2, 0.6); });
  const auto contours = s.info->GetList("contour");
  ASSERT_EQ(contours.GetSize(), 2u);
  const std::string reals = contours[0]->Get("integrationNodes/real")->As<std::string>();
  // Eight numbers separated by single blanks contain seven blanks.
  EXPECT_EQ(std::count(reals.begin(), reals.end(), ' '), 7);
  EXPECT_EQ(s.info->Get("innerSolverPrecision")->As<std::string>(), "single");

  // A real general matrix gets the full contour with 16 nodes.
  auto G = CrsFromDense<double>(n, Laplace1D(n));
  Setting g(KV{{"m0", "40"}});
  auto fg = g.Make();
  fg->SetupStandard(*G, false);
  Vector<C> cvals, cerrs;
  CapturedStdout([&] { fg->CalcEigenValuesInInterval(cvals, cerrs, 0.2, 0.6); });
  EXPECT_EQ(g.xml->Get("Ne")->As<int>(), 16);
  ASSERT_EQ(cvals.GetSize(), exact.size());
  for (UInt k = 0; k < cvals.GetSize(); ++k)
    EXPECT_LT(std::abs(cvals[k].imag()), 1e-10);
}

//! A feast eigensolver whose library calls return scripted codes.
class ScriptedFeast : public FeastEigenSolver {
public:
  using FeastEigenSolver::FeastEigenSolver;
  // One code is used up per call and the last one repeats after that. The list must not be empty
  // when Solve is called, because size() - 1 would wrap around.
  std::vector<int> codes;
  std::size_t calls = 0;
  void Solve(BaseVector& v, BaseVector& e) { SolveWithRetries(v, e); }

protected:
  // Only the result code is replaced, so the retry logic of the base class runs unchanged and
  // needs no matrix.
  void RunFeast(BaseVector&, BaseVector&) override { info_ = codes[std::min(calls++, codes.size() - 1)]; }
};

TEST(FeastEigenSolver, RetriesAndInfoTexts) {
  Setting s;
  ScriptedFeast f(s.strategy, s.xml, Element("solverList"), Element("precondList"), s.info);
  Vector<double> v, e;
  // Code -3 is the one that leads to a retry, and three of them use up the attempts.
  f.codes = {-3, -3, -3};
  std::string error;
  // The error is caught inside the capture, so the printed text is still returned when the solve
  // throws.
  const std::string out = CapturedStdout([&] { error = ErrorOf([&] { f.Solve(v, e); }); });
  EXPECT_EQ(out, ">> FEAST: solve attempt 1 of 3\n"
                 ">> FEAST: info=-3 (reduced system / B not positive definite, retry with another random subspace\n"
                 ">> FEAST: solve attempt 2 of 3\n"
                 ">> FEAST: info=-3 (reduced system / B not positive definite, retry with another random subspace\n"
                 ">> FEAST: solve attempt 3 of 3\n"
                 ">> FEAST: still info=-3 after 3 attempts -> giving up \n");
  EXPECT_EQ(error, FeastEigenSolver::GetInfoText(-3));
  f.codes = {-3, 0};
  f.calls = 0;
  EXPECT_EQ(CapturedStdout([&] { f.Solve(v, e); }),
            ">> FEAST: solve attempt 1 of 3\n"
            ">> FEAST: info=-3 (reduced system / B not positive definite, retry with another random subspace\n"
            ">> FEAST: solve attempt 2 of 3\n"
            ">> FEAST: SUCCEEDED on attempt 2 of 3\n");
  // Success on the first attempt prints no extra line; the SUCCEEDED message appears only after a
  // retry.
  f.codes = {0};
  f.calls = 0;
  EXPECT_EQ(CapturedStdout([&] { f.Solve(v, e); }), ">> FEAST: solve attempt 1 of 3\n");
  // Failures raise at once; an empty search only warns (in RunFeast).
  for (int code : {2, 3, 201, -2}) {
    f.codes = {code};
    f.calls = 0;
    CapturedStdout([&] { EXPECT_EQ(ErrorOf([&] { f.Solve(v, e); }), FeastEigenSolver::GetInfoText(code)); });
    EXPECT_EQ(f.calls, 1u);
  }
  f.codes = {1};
  f.calls = 0;
  // Code 1 must come back without an exception, since one would end the test here.
  CapturedStdout([&] { f.Solve(v, e); });
  // Beyond -100 the number gives the position of an argument and above 100 an entry of fpm. The
  // limit 100 itself and -50 belong to neither group and get the general text.
  const std::pair<int, const char*> texts[] = {
      {-104, "Problem with the 4th argument of the FEAST interface"},
      {105, "Problem with 5th value of the input FEAST parameter (i.e fpm(5))"},
      {100, "Unknown Error Code."},
      {-50, "Unknown Error Code."},
      {-3, "Internal error of the reduced eigenvalue solverPossible cause for Hermitian problem: matrix B may not be positive definite"},
      {1, "No Eigenvalue found in the search interval"}};
  for (const auto& [code, text] : texts)
    EXPECT_EQ(FeastEigenSolver::GetInfoText(code), text) << code;
}

TEST(FeastEigenSolver, CustomContourSettings) {
  auto A = ScrsFromDense<double>(30, Laplace1D(30));
  // Two segments of an upper half contour over [0.5, 1.5]: a line along
  // the axis and an arc back over it.
  auto contour = [](const std::string& ratio, bool ellipse, bool line) {
    Setting s(KV{{"m0", "20"}});
    auto segments = s.xml->Get("eigenValues/customContour");
    auto first = segments->Get("segment", ParamNode::APPEND);
    // A segment is described by its end point. The line therefore starts where the arc ends, at
    // 0.5, and runs to 1.5, and the arc leads back from there.
    first->Get("endpoint/real")->SetValue(1.5);
    first->Get("endpoint/imag")->SetValue(0.0);
    // Asking for the child creates it, and its presence alone marks the segment as a line.
    first->Get("line");
    first->Get("nodes")->SetValue(4);
    auto second = segments->Get("segment", ParamNode::APPEND);
    second->Get("endpoint/real")->SetValue(0.5);
    second->Get("endpoint/imag")->SetValue(0.0);
    if (ellipse)
      second->Get("ellipsoid/ratio")->SetValue(ratio);
    if (line)
      second->Get("line");
    second->Get("nodes")->SetValue(6);
    return s;
  };
  struct Case {
    std::string ratio;
    bool ellipse, line;
    std::string error;
  } cases[] = {{"1.0001", true, false, "The ratio of elliptical radii a/b has to be less or equal to 1."},
               {"", false, false, "Unknown segment type!"}};
  for (const Case& c : cases) {
    Setting s = contour(c.ratio, c.ellipse, c.line);
    auto f = s.Make();
    // Set-up does not look at the contour; both errors appear only when the search is started from
    // the settings.
    f->SetupStandard(*A, false);
    Vector<double> v, e;
    EXPECT_EQ(ErrorOf([&] { f->CalcEigenValuesFromSettings(v, e); }), c.error) << c.ratio;
  }
  // The ratio becomes a whole percentage by cutting off decimals. In binary 0.29 * 100 is slightly
  // below 29 and gives 28, and 0.57 gives 56 in the same way.
  for (const auto& [ratio, type] : std::vector<std::pair<std::string, int>>{{"0.29", 28}, {"0.57", 56}, {"1.0", 100}}) {
    // The second segment has both an ellipse and a line entry here. The ellipse decides, as the
    // expected type is the percentage and not 0.
    Setting s = contour(ratio, true, true);
    auto f = s.Make();
    f->SetupStandard(*A, false);
    Vector<double> v, e;
    std::vector<std::string> warnings;
    CapturedStdout([&] {
      warnings = WarningsOf([&] {
        // The search itself may fail for these contours. Only the contour data prepared before it
        // is checked, so an exception is ignored.
        try {
          f->CalcEigenValuesFromSettings(v, e);
        } catch (const Exception&) {
        }
      });
    });
    // The node counts of the segments add up to 4 + 6 = 10, stored as 20 numbers.
    EXPECT_EQ(f->GetFpm()[1], 10) << ratio;
    EXPECT_EQ(f->GetContourNodes().size(), 20u) << ratio;
    ASSERT_EQ(f->GetSegmentTypes().size(), 2u);
    EXPECT_EQ(f->GetSegmentTypes()[0], 0);
    EXPECT_EQ(f->GetSegmentTypes()[1], type) << ratio;
  }
  // This count does not fit a signed 32-bit integer. It has to be refused with the value as given,
  // before any node arrays are sized by it.
  Setting huge(KV{{"Ne", "4000000000"}});
  auto h = huge.Make();
  h->SetupStandard(*A, false);
  Vector<double> hv, he;
  EXPECT_EQ(ErrorOf([&] { h->CalcEigenValuesInInterval(hv, he, 0.0, 1.0); }),
            "FEAST: Ne (4000000000) must give 1 to 100000 integration nodes");
  Setting none;
  auto f = none.Make();
  f->SetupStandard(*A, false);
  Vector<double> v, e;
  EXPECT_EQ(ErrorOf([&] { f->CalcEigenValuesFromSettings(v, e); }),
            "Should only be called if customContour is defined in the solver definition of the xml scheme.");
  EXPECT_EQ(ErrorOf([&] { f->CalcEigenValues(v, e, 1, 0.0); }), "not implemented yet");
  EXPECT_EQ(ErrorOf([&] { f->CalcEigenFrequencies(v, e); }), "obsolete - should be removed from interface");
}

TEST(FeastEigenSolver, QuadraticAndGeneralisedSearches) {
  // K + l C + l^2 M with K = diag(j^2), C = 0.1 I, M = I: the interval
  // [-2.5, 2.5] gives the circle of radius 2.5 around 0, which holds
  // -0.05 +- i sqrt(j^2 - 0.0025) for j = 1, 2.
  const UInt n = 6;
  std::vector<double> k(n * n, 0.0), c(n * n, 0.0), m(n * n, 0.0);
  for (UInt j = 0; j < n; ++j) {
    k[j * n + j] = double((j + 1) * (j + 1));
    c[j * n + j] = 0.1;
    m[j * n + j] = 1.0;
  }
  auto K = CrsFromDense<double>(n, k), Cm = CrsFromDense<double>(n, c), M = CrsFromDense<double>(n, m);
  Setting s(KV{{"m0", "8"}});
  auto f = s.Make();
  f->SetupQuadratic(*K, *Cm, *M);
  Vector<C> vals, errs;
  // The absolute value of such an eigenvalue is exactly j, because 0.05^2 cancels the 0.0025 under
  // the root. So j = 1 and 2 lie within the radius 2.5 and j = 3 does not, which leaves four
  // values for m0 = 8.
  CapturedStdout([&] { f->CalcEigenValuesInInterval(vals, errs, -2.5, 2.5); });
  EXPECT_EQ(s.xml->Get("Ne")->As<int>(), 16);
  std::vector<C> expected;
  for (double j : {1.0, 2.0})
    for (double sign : {1.0, -1.0})
      expected.push_back(C(-0.05, sign * std::sqrt(j * j - 0.0025)));
  ExpectSameSet(std::vector<C>(vals.GetPointer(), vals.GetPointer() + vals.GetSize()), expected,
                1e-10, "quadratic");
  Vector<C> mode;
  f->GetEigenMode(0, mode, true);
  // A mode has N entries, although the quadratic problem has 2 N eigenvalues.
  ASSERT_EQ(mode.GetSize(), n);

  // Generalised with an SPD mass: the eigenvalues of diag(d) x = l diag(b) x.
  std::vector<double> a(n * n, 0.0), b(n * n, 0.0);
  // The eigenvalues are (1 + j) / 2, that is 0.5, 1, 1.5 and so on up to 3, and the interval [0.7,
  // 1.7] contains two of them.
  for (UInt j = 0; j < n; ++j) {
    a[j * n + j] = 1.0 + j;
    b[j * n + j] = 2.0;
  }
  auto A = ScrsFromDense<double>(n, a), B = ScrsFromDense<double>(n, b);
  Setting g(KV{{"m0", "4"}});
  auto fg = g.Make();
  fg->SetupGeneralized(*A, *B, false);
  Vector<double> rv, re;
  CapturedStdout([&] { fg->CalcEigenValuesInInterval(rv, re, 0.7, 1.7); });
  ASSERT_EQ(rv.GetSize(), 2u); // 1 and 1.5
  std::vector<double> got(rv.GetPointer(), rv.GetPointer() + 2);
  std::sort(got.begin(), got.end());
  for (UInt j = 0; j < 2; ++j)
    EXPECT_NEAR(got[j], 0.5 * (2.0 + j), 1e-12);

  // m0 0 on a problem whose N x N subspace would pass 1 GiB is refused.
  const UInt big = 8193;
  Entries none;
  auto D = ScrsOf<double>(big, Symmetric(big, none));
  Setting z;
  EXPECT_EQ(ErrorOf([&] { z.Make()->SetupStandard(*D, false); }),
            "FEAST: m0 0 makes the search subspace as wide as the 8193 unknowns, whose vectors "
            "would pass 1 GiB: set m0 to the expected number of eigenvalues with a margin (about "
            "1.5 times)");
}

TEST(FeastEigenSolver, FactoryBuildsIt) {
  Setting s;
  // The factory hands over a raw pointer, which the smart pointer takes into ownership. The
  // element is found through the list that the Setting constructor filled.
  std::unique_ptr<BaseEigenSolver> e(GenerateEigenSolver(s.strategy, s.eigenList, Element("solverList"),
                                                         Element("precondList"), s.info, ""));
  EXPECT_EQ(e->GetEigenSolverType(), EIGEN_FEAST);
  EXPECT_TRUE(s.info->Has("summary/setup_feast/timer"));
}

} // namespace
} // namespace Tessaron::Test

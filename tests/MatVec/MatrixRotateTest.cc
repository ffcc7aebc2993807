/*
 * Checks Matrix::Rotate against a numpy tensor rotation, then against results simple enough to
 * work out by hand, and finally against its refusal messages. For the numpy part, random inputs
 * and both rotation matrices go as raw binary into a temporary folder, the script runs there once,
 * and one "_ref" file per case is read back. The file names tie the two languages together: a
 * scalar tag ("d" or "z"), the case name and the suffix must agree on both sides. All inputs have
 * to be on disk before the script starts, and the results are read only after it has exited with
 * 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MatVec/Matrix.hh"
#include "NumpyReference.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
namespace ref = Tessaron::Test;

namespace {

// Every entry is drawn first and the upper triangle is copied down afterwards, so the number of
// draws depends only on the shape and the scalar type. Symmetric means m[i][j] == m[j][i] for
// complex entries too, without conjugation.
template <class T> Matrix<T> RandomMatrix(UInt rows, UInt cols, std::mt19937_64& gen, bool symmetric) {
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Matrix<T> m(rows, cols);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j) {
      if constexpr (std::is_same_v<T, Complex>)
        m[i][j] = Complex(dist(gen), dist(gen));
      else
        m[i][j] = dist(gen);
    }
  if (symmetric)
    for (UInt i = 0; i < rows; ++i)
      for (UInt j = 0; j < i; ++j)
        m[i][j] = m[j][i];
  return m;
}

// Rotation about the axis (1, 2, 2)/3 by 0.7 rad, and a plane rotation.
Matrix<Double> Rotation3() {
  // Rodrigues' formula: c times the identity, s times the cross product matrix of the axis, t
  // times the axis' outer product. It gives an orthogonal matrix only for a unit axis, which holds
  // here: 1/9 + 4/9 + 4/9 = 1.
  const double c = std::cos(0.7), s = std::sin(0.7), t = 1 - c;
  const double x = 1.0 / 3, y = 2.0 / 3, z = 2.0 / 3;
  Matrix<Double> r(3, 3);
  r[0][0] = t * x * x + c, r[0][1] = t * x * y - s * z, r[0][2] = t * x * z + s * y;
  r[1][0] = t * x * y + s * z, r[1][1] = t * y * y + c, r[1][2] = t * y * z - s * x;
  r[2][0] = t * x * z - s * y, r[2][1] = t * y * z + s * x, r[2][2] = t * z * z + c;
  return r;
}

Matrix<Double> Rotation2() {
  Matrix<Double> r(2, 2);
  r[0][0] = std::cos(1.1), r[0][1] = -std::sin(1.1);
  r[1][0] = std::sin(1.1), r[1][1] = std::cos(1.1);
  return r;
}

// Writes the entries row by row with no header. The shape is not stored, so the script's load call
// has to name the same one. One factor is widened to size_t before the product is formed.
template <class T> void Save(const ref::TempDir& dir, const std::string& name, const Matrix<T>& m) {
  const std::size_t n = std::size_t(m.GetNumRows()) * m.GetNumCols();
  if constexpr (std::is_same_v<T, Complex>)
    ref::WriteComplex(dir.File(name), m.GetPointer(), n);
  else
    ref::WriteDoubles(dir.File(name), m.GetPointer(), n);
}

// A different number of entries yields INFINITY, which fails any finite tolerance and keeps the
// loop from indexing past either array. For complex entries the difference is the modulus.
template <class T> double MaxDiff(const Matrix<T>& m, const std::vector<T>& r) {
  if (r.size() != std::size_t(m.GetNumRows()) * m.GetNumCols())
    return INFINITY;
  double diff = 0.0;
  for (std::size_t k = 0; k < r.size(); ++k)
    diff = std::max(diff, std::abs(m.GetPointer()[k] - r[k]));
  return diff;
}

// The tensors are rotated as tensors (einsum over every index) and brought
// back to Voigt form: xx, yy, zz, yz, xz, xy in 3D; xx, yy, xy in 2D.
const char* ROTATE_SCRIPT = R"(
import sys, os, numpy as np
d = sys.argv[1]
load = lambda name, shape, dt='<f8': np.fromfile(os.path.join(d, name), dtype=dt).reshape(shape)
pairs3 = [(0, 0), (1, 1), (2, 2), (1, 2), (0, 2), (0, 1)]
pairs2 = [(0, 0), (1, 1), (0, 1)]
def voigt_index(pairs, dim):
    idx = np.zeros((dim, dim), dtype=int)
    for k, (i, j) in enumerate(pairs):
        idx[i, j] = idx[j, i] = k
    return idx
def stiffness(v, pairs, dim):
    idx = voigt_index(pairs, dim)
    return v[np.ix_(idx.ravel(), idx.ravel())].reshape(dim, dim, dim, dim)
def coupling(v, pairs, dim):
    idx = voigt_index(pairs, dim)
    return v[:, idx.ravel()].reshape(dim, dim, dim)
def stiffness_back(c, pairs):
    return np.array([[c[i, j, k, l] for (k, l) in pairs] for (i, j) in pairs])
def coupling_back(e, pairs, dim):
    return np.array([[e[i, j, k] for (j, k) in pairs] for i in range(dim)])
r3, r2 = load('r3', (3, 3)), load('r2', (2, 2))
out = lambda name, a, dt='<f8': a.astype(dt).tofile(os.path.join(d, name))
for tag, dt in [('d', '<f8'), ('z', '<c16')]:
    if not os.path.exists(os.path.join(d, tag + 'c6')):
        continue
    c6 = load(tag + 'c6', (6, 6), dt)
    out(tag + 'c6_ref', stiffness_back(np.einsum('ip,jq,kr,ls,pqrs->ijkl', r3, r3, r3, r3,
                                               stiffness(c6, pairs3, 3)), pairs3), dt)
    e36 = load(tag + 'e36', (3, 6), dt)
    out(tag + 'e36_ref', coupling_back(np.einsum('ip,jq,kr,pqr->ijk', r3, r3, r3,
                                              coupling(e36, pairs3, 3)), pairs3, 3), dt)
    m3 = load(tag + 'm3', (3, 3), dt)
    out(tag + 'm3_ref', np.einsum('ip,jq,pq->ij', r3, r3, m3), dt)
    c3 = load(tag + 'c3', (3, 3), dt)
    out(tag + 'c3_ref', stiffness_back(np.einsum('ip,jq,kr,ls,pqrs->ijkl', r2, r2, r2, r2,
                                               stiffness(c3, pairs2, 2)), pairs2), dt)
    e23 = load(tag + 'e23', (2, 3), dt)
    out(tag + 'e23_ref', coupling_back(np.einsum('ip,jq,kr,pqr->ijk', r2, r2, r2,
                                              coupling(e23, pairs2, 2)), pairs2, 2), dt)
    m2 = load(tag + 'm2', (2, 2), dt)
    out(tag + 'm2_ref', np.einsum('ip,jq,pq->ij', r2, r2, m2), dt)
)";

// Returns void because ASSERT_EQ leaves the function with a plain return. Each call writes files
// of one tag only, and the script skips a tag whose c6 file is absent.
template <class T> void CheckRotations(const std::string& tag, std::mt19937_64& gen) {
  ref::TempDir dir;
  const Matrix<Double> r3 = Rotation3(), r2 = Rotation2();
  Save(dir, "r3", r3);
  Save(dir, "r2", r2);
  struct Case {
    std::string name;
    Matrix<T> m;
    // Points at the local r3 or r2, which are declared before the cases and so outlive them.
    const Matrix<Double>* rot;
  };
  // The size of the rotation decides what a 3 x 3 matrix means: with r3, "m3" is a second-order
  // tensor in 3D; with r2, "c3" is a plane stiffness in Voigt form. Braced lists are evaluated
  // left to right, so the draws from gen reach the cases in a fixed order.
  std::vector<Case> cases = {
      {"c6", RandomMatrix<T>(6, 6, gen, true), &r3}, {"e36", RandomMatrix<T>(3, 6, gen, false), &r3},
      {"m3", RandomMatrix<T>(3, 3, gen, false), &r3}, {"c3", RandomMatrix<T>(3, 3, gen, true), &r2},
      {"e23", RandomMatrix<T>(2, 3, gen, false), &r2}, {"m2", RandomMatrix<T>(2, 2, gen, false), &r2},
  };
  for (const Case& k : cases)
    Save(dir, tag + k.name, k.m);
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, ROTATE_SCRIPT, &log), 0) << log;
  for (const Case& k : cases) {
    SCOPED_TRACE(tag + k.name);
    Matrix<T> result;
    k.m.Rotate(*k.rot, result);
    std::vector<T> expected;
    if constexpr (std::is_same_v<T, Complex>)
      expected = ref::ReadComplex(dir.File(tag + k.name + "_ref"));
    else
      expected = ref::ReadDoubles(dir.File(tag + k.name + "_ref"));
    // An absolute bound fits because the inputs lie in [-1, 1]; 1e-14 is about 45 times the double
    // epsilon.
    EXPECT_LE(MaxDiff(result, expected), 1e-14);
  }
}

} // namespace

TEST(MatrixRotate, VoigtAndSecondOrderTensorsMatchTensorRotation) {
  std::mt19937_64 gen(3);
  CheckRotations<Double>("d", gen);
  CheckRotations<Complex>("z", gen);
}

TEST(MatrixRotate, SpecialShapesAndRefusals) {
  Matrix<Double> m(2, 2);
  m[0][0] = 1, m[0][1] = 2, m[1][0] = 3, m[1][1] = 4;
  // A quarter turn; the diagonal relies on new matrices being zero. R m is [[-3, -4],[1, 2]], and
  // multiplying by R transposed gives [[4, -3],[-2, 1]].
  Matrix<Double> quarter(2, 2);
  quarter[0][1] = -1, quarter[1][0] = 1;
  Matrix<Double> r;
  m.Rotate(quarter, r);
  EXPECT_EQ(r.ToString(2, "", -1), "[[4, -3],[-2, 1]]");

  // Identity rotations leave tensors as they are (T2 is then the identity).
  Matrix<Double> id2(2, 2), id3(3, 3);
  id2[0][0] = id2[1][1] = 1;
  id3[0][0] = id3[1][1] = id3[2][2] = 1;
  Matrix<Double> m3(3, 3);
  for (UInt k = 0; k < 9; ++k)
    m3.GetPointer()[k] = k + 1;
  m3.Rotate(id3, r);
  EXPECT_EQ(r.ToString(2, "", -1), m3.ToString(2, "", -1));
  m3.Rotate(id2, r);
  EXPECT_EQ(r.ToString(2, "", -1), m3.ToString(2, "", -1));

  Matrix<Double> one(1, 1);
  one[0][0] = 5;
  // A 1 x 1 matrix comes back unchanged whatever the rotation: this one is 4 x 4 and all zero.
  one.Rotate(Matrix<Double>(4, 4), r);
  EXPECT_EQ(r.ToString(2, "", -1), "[[5]]");

  // The transposed coupling shapes rotate as the transposes.
  Matrix<Double> e23(2, 3), e36(3, 6);
  for (UInt k = 0; k < 6; ++k)
    e23.GetPointer()[k] = 0.5 * k - 1;
  for (UInt k = 0; k < 18; ++k)
    e36.GetPointer()[k] = std::sin(k + 1.0);
  // The first element spells out its type so that the list's element type can be deduced; the
  // second is then converted to it. The pairs hold pointers to e23 and e36, not copies.
  for (auto [e, rot] : {std::pair<Matrix<Double>*, Matrix<Double>>{&e23, Rotation2()}, {&e36, Rotation3()}}) {
    Matrix<Double> et, rotated, rotatedT, back;
    e->Transpose(et);
    e->Rotate(rot, rotated);
    et.Rotate(rot, rotatedT);
    rotatedT.Transpose(back);
    ASSERT_EQ(back.GetNumRows(), rotated.GetNumRows());
    for (UInt k = 0; k < rotated.GetNumRows() * rotated.GetNumCols(); ++k)
      EXPECT_NEAR(back.GetPointer()[k], rotated.GetPointer()[k], 1e-14);
  }

  // Each row pairs a matrix shape with a rotation size that does not go with it. 3 x 2 is refused
  // with a 3 x 3 rotation, though the loop above rotates that shape with a 2 x 2 one. The message
  // names the matrix's shape, not the rotation's.
  struct Refusal {
    UInt rows, cols, rotSize;
    std::string message;
  } refusals[] = {
      {4, 4, 3, "Rotation of 4 x 4 matrix not implemented yet."},
      {2, 2, 3, "Rotation of 2 x 2 matrix not implemented yet."},
      {2, 3, 3, "Rotation of 2 x 3 matrix not implemented yet."},
      {3, 3, 4, "Rotation of 3 x 3 matrix not implemented yet."},
      {6, 6, 2, "Rotation of 6 x 6 matrix not implemented yet."},
      {3, 6, 2, "Rotation of 3 x 6 matrix not implemented yet."},
      {6, 2, 3, "Rotation of 6 x 2 matrix not implemented yet."},
      {3, 2, 3, "Rotation of 3 x 2 matrix not implemented yet."},
  };
  for (const Refusal& k : refusals) {
    Matrix<Double> t(k.rows, k.cols), rot(k.rotSize, k.rotSize);
    EXPECT_EQ(MessageOf([&] { t.Rotate(rot, r); }), k.message);
  }
}

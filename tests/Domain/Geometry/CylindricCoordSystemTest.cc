// Vectors given in polar or cylindrical components (r, phi, z), turned into
// global Cartesian components at a point; the reference builds the unit
// directions from the geometry: e_r the normalised part of (p - o) normal to
// the axis a, e_phi = a x e_r, e_z = a.
#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "GeometryTestSupport.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using V3 = std::array<double, 3>;

V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

//! Rotation about x by ax, then about z by az (radians), as the matrix whose
//! rows are the frame's axes in global components.
Matrix<double> Frame(UInt dim, double ax, double az) {
  const double cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
  // Rows of Rz * Rx transposed: the frame axes.
  const double axes[3][3] = {{cz, sz, 0.0}, {-sz * cx, cz * cx, sx}, {sz * sx, -cz * sx, cx}};
  Matrix<double> rot(dim, dim);
  for (UInt i = 0; i < dim; ++i)
    for (UInt j = 0; j < dim; ++j)
      rot[i][j] = axes[i][j];
  return rot;
}

Vector<double> Vec(const std::vector<double>& v) {
  Vector<double> out(static_cast<UInt>(v.size()), 0.0);
  for (UInt i = 0; i < out.GetSize(); ++i)
    out[i] = v[i];
  return out;
}

std::unique_ptr<TestGrid> GridOfDim(UInt dim) {
  if (dim == 2)
    return MakeTestGrid(2, {"t"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  return MakeTestGrid(3, {"t"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{ET_TET4, 0, {1, 2, 3, 4}}});
}

TEST(CylindricCoordSystem, VectorComponentsTurnWithThePoint) {
  struct Case {
    UInt dim;
    std::vector<double> origin;
    double ax, az;
    std::vector<double> point, local;
  };
  const Case cases[] = {
      {2, {0, 0}, 0, 0, {0, 2}, {1, 0}},                 // e_r at phi 90 degrees is +y
      {2, {0, 0}, 0, 0, {0, 2}, {0, 1}},                 // e_phi there is -x
      {2, {1, -0.5}, 0, 0.7, {-0.3, 2.1}, {0.4, -1.3}},  // turned frame, off-centre origin
      {2, {0.2, 0.1}, 0, -2.5, {0.9, -0.8}, {0, 3}},
      {3, {0, 0, 0}, 0, 0, {3, 0, 5}, {0, 1, 0}},         // e_phi at phi 0 is +y
      {3, {0.5, 0.25, -1}, 0, M_PI / 6, {0.9, 0.5, 0.5}, {0.3, -2, 0.7}},
      {3, {0.5, 0.25, -1}, 0.6, 1.1, {-0.4, 1.7, 2.2}, {0.3, -2, 0.7}}, // tilted axis
      {3, {1, 2, 3}, -1.2, 0.4, {2.5, 0.5, 3.5}, {-1, 0.5, 4}}};
  for (const Case& c : cases) {
    auto grid = GridOfDim(c.dim);
    const Matrix<double> rot = Frame(c.dim, c.ax, c.az);
    CylindricCoordSystem cs("cyl", grid.get(), Vec(c.origin), rot);
    Vector<double> global;
    cs.Local2GlobalVector(global, Vec(c.local), Vec(c.point));

    // Reference from the axis direction (the frame's third axis, +z in 2-D).
    const V3 axis = c.dim == 3 ? V3{rot[2][0], rot[2][1], rot[2][2]} : V3{0, 0, 1};
    V3 d{0, 0, 0};
    for (UInt i = 0; i < c.dim; ++i)
      d[i] = c.point[i] - c.origin[i];
    const double along = Dot(d, axis);
    V3 er{d[0] - along * axis[0], d[1] - along * axis[1], d[2] - along * axis[2]};
    const double r = std::sqrt(Dot(er, er));
    for (double& e : er)
      e /= r;
    const V3 ephi = Cross(axis, er);
    ASSERT_EQ(global.GetSize(), c.dim);
    for (UInt i = 0; i < c.dim; ++i) {
      const double want = c.local[0] * er[i] + c.local[1] * ephi[i] + (c.dim == 3 ? c.local[2] * axis[i] : 0.0);
      EXPECT_NEAR(global[i], want, 1e-13) << "case at point " << Vec(c.point).ToString() << ", entry " << i;
    }
  }
}

TEST(CylindricCoordSystem, ComplexVectorsTurnPartByPart) {
  auto grid = GridOfDim(3);
  CylindricCoordSystem cs("cyl", grid.get(), Vec({0.5, 0.25, -1}), Frame(3, 0.6, 1.1));
  const Vector<double> point = Vec({-0.4, 1.7, 2.2}), re = Vec({0.3, -2, 0.7}), im = Vec({1.5, 0.25, -3});
  Vector<std::complex<double>> local(3, std::complex<double>()), global;
  for (UInt i = 0; i < 3; ++i)
    local[i] = std::complex<double>(re[i], im[i]);
  cs.Local2GlobalVector(global, local, point);
  Vector<double> gre, gim;
  cs.Local2GlobalVector(gre, re, point);
  cs.Local2GlobalVector(gim, im, point);
  ASSERT_EQ(global.GetSize(), 3u);
  for (UInt i = 0; i < 3; ++i) {
    EXPECT_NEAR(global[i].real(), gre[i], 1e-14);
    EXPECT_NEAR(global[i].imag(), gim[i], 1e-14);
  }
}

TEST(CylindricCoordSystem, WithoutAPointOrWithWrongSizesTheTransformRefuses) {
  auto grid = GridOfDim(3);
  CylindricCoordSystem cs("cyl", grid.get(), Vec({0, 0, 0}), Frame(3, 0, 0));
  Vector<double> out;
  Vector<std::complex<double>> cout;
  const std::string pointless = "Coordinate system 'cyl': the directions of its vector components depend "
                                "on the point; Local2GlobalVector needs the global point";
  EXPECT_EQ(ErrorOf([&] { cs.Local2GlobalVector(out, Vec({1, 0, 0})); }), pointless);
  EXPECT_EQ(ErrorOf([&] { cs.Local2GlobalVector(cout, Vector<std::complex<double>>(3, 1.0)); }), pointless);
  EXPECT_EQ(ErrorOf([&] { cs.Local2GlobalVector(out, Vec({1, 0}), Vec({1, 1, 1})); }),
            "Coordinate system 'cyl': Local2GlobalVector needs a vector and a point of dimension 3, got 2 and 3");
}

TEST(DefaultCoordSystem, VectorAtAPointIsACopy) {
  auto grid = GridOfDim(3);
  DefaultCoordSystem cs(grid.get());
  const CoordSystem& base = cs;
  Vector<double> out;
  base.Local2GlobalVector(out, Vec({1.5, -2, 3}), Vec({7, 8, 9}));
  EXPECT_EQ(out.ToString(2), "[1.5, -2, 3]");
}

} // namespace
} // namespace Tessaron::Test

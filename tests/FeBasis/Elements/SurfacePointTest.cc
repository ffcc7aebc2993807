#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Domain/ElemMapping/Elem.hh"
#include "FeBasis/Elements/SurfacePointMap.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;

namespace {

//! Values of the linear surface functions (line, triangle, quadrilateral)
//! at the surface point.
std::vector<double> SurfaceFunctions(UInt corners, double s, double t) {
  if (corners == 2)
    return {(1 - s) / 2, (1 + s) / 2};
  if (corners == 3)
    return {1 - s - t, s, t};
  return {(1 - s) * (1 - t) / 4, (1 + s) * (1 - t) / 4, (1 + s) * (1 + t) / 4, (1 - s) * (1 + t) / 4};
}

} // namespace

// Every face of every shape, in every rotation and reflection of its corner
// order: the volume point is the surface point interpolated between the
// reference corners the surface nodes name, and the normal is a unit vector
// perpendicular to the face that points away from the element.
TEST(SurfacePoints, EveryFaceRotationAndReflection) {
  Elem::InitShapes();
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(0.05, 0.45);
  for (FEType type : {ET_QUAD4, ET_TRIA3, ET_HEXA8, ET_TET4, ET_WEDGE6, ET_PYRA5}) {
    const ElemShape& shape = Elem::shapes.at(type);
    const UInt dim = shape.dim;
    StdVector<UInt> volConnect(shape.numVertices);
    std::vector<double> centre(dim, 0.0);
    for (UInt k = 0; k < shape.numVertices; ++k) {
      volConnect[k] = 100 + 7 * k; // node numbers unlike local indices
      for (UInt d = 0; d < dim; ++d)
        centre[d] += shape.nodeCoords[k][d] / shape.numVertices;
    }
    const auto& faces = dim == 2 ? shape.edgeVertices : shape.faceVertices;
    for (UInt f = 0; f < faces.GetSize(); ++f) {
      const UInt n = faces[f].GetSize();
      for (UInt rotation = 0; rotation < n; ++rotation)
        for (bool reflected : {false, true}) {
          std::vector<UInt> corners(n); // 0-based volume corners of surface nodes 1 ... n
          for (UInt k = 0; k < n; ++k)
            corners[k] = faces[f][(rotation + (reflected ? n - k : k)) % n] - 1;
          StdVector<UInt> surfConnect(n);
          for (UInt k = 0; k < n; ++k)
            surfConnect[k] = volConnect[corners[k]];
          double s = u(rng), t = u(rng);
          if (n == 4)
            s = 2 * s - 0.6, t = 1.6 * t - 0.5;
          LocPoint surfPoint, volPoint;
          surfPoint.coords.Resize(dim - 1);
          surfPoint.coords[0] = s;
          if (dim == 3)
            surfPoint.coords[1] = t;
          volPoint.number = 9;
          Vector<double> normal;
          SurfacePointMap::Map(Elem::GetShapeType(type), surfConnect, volConnect, surfPoint, volPoint, normal);
          const std::string what = FETypeEnum.ToString(type) + " face " + std::to_string(f) + " rotation " +
                                   std::to_string(rotation) + (reflected ? " reflected" : "");
          ASSERT_EQ(volPoint.coords.GetSize(), dim) << what;
          EXPECT_EQ(volPoint.number, 9) << what;
          const std::vector<double> N = SurfaceFunctions(n, s, t);
          double length = 0.0, outward = 0.0;
          for (UInt d = 0; d < dim; ++d) {
            double x = 0.0;
            for (UInt k = 0; k < n; ++k)
              x += N[k] * shape.nodeCoords[corners[k]][d];
            EXPECT_NEAR(volPoint.coords[d], x, 1e-12) << what << " direction " << d;
            length += normal[d] * normal[d];
            outward += normal[d] * (shape.nodeCoords[corners[0]][d] - centre[d]);
          }
          EXPECT_NEAR(length, 1.0, 1e-12) << what;
          EXPECT_GT(outward, 0.0) << what;
          for (UInt k = 1; k < n; ++k) {
            double along = 0.0;
            for (UInt d = 0; d < dim; ++d)
              along += normal[d] * (shape.nodeCoords[corners[k]][d] - shape.nodeCoords[corners[0]][d]);
            EXPECT_NEAR(along, 0.0, 1e-12) << what << " edge to corner " << k;
          }
        }
    }
  }
}

// Corners whose key (sum or product) equals that of a face without being its
// corners are refused with the shape's message, not mapped onto that face.
TEST(SurfacePoints, CornersOfNoFaceAreRefusedEvenWithAFaceKey) {
  struct Case {
    ShapeType shape;
    StdVector<UInt> surf, vol;
    const char* message;
  };
  const std::vector<Case> cases = {
      // 3 + 6 + 5 is the sum of the quadrilateral 1, 3, 6, 4.
      {ST_WEDGE, {3, 6, 5}, {1, 2, 3, 4, 5, 6},
       "FeH1LagrangeWedge::GetLocalIntPoints4Surface: surface and volume element have not the expected "
       "nodes in common. Check your mesh file."},
      // 1 * 3 * 4 * 5 is the product of the face 1, 2, 6, 5.
      {ST_HEX, {1, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8},
       "HexaFE::GetLocalIntPoints4Surface: surface and volume element have not four nodes in common. "
       "Check your .mesh-file."},
      // A repeated node: 1 * 2 * 2 * 6 = 24, the product of the face 1, 2, 3, 4.
      {ST_HEX, {1, 2, 2, 6}, {1, 2, 3, 4, 5, 6, 7, 8},
       "HexaFE::GetLocalIntPoints4Surface: surface and volume element have not four nodes in common. "
       "Check your .mesh-file."},
  };
  for (const Case& c : cases) {
    LocPoint surfPoint, volPoint;
    surfPoint.coords.Resize(2);
    surfPoint.coords.Init(0.2);
    Vector<double> normal;
    EXPECT_EQ(ErrorOf([&] { SurfacePointMap::Map(c.shape, c.surf, c.vol, surfPoint, volPoint, normal); }),
              c.message)
        << c.surf.ToString(0);
  }
}

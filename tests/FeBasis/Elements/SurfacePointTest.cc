#include <gtest/gtest.h>

#include "FeBasis/Elements/SurfacePointMap.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;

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

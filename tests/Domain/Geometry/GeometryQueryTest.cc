/*
 * Checks geometric queries on single elements and small grids: global normals, the volume point
 * belonging to a surface point, midpoints and barycentres, edge lengths and extents, and normals
 * and directions in local coordinates. Expected values are worked out from node coordinates or
 * known reference corners, apart from the code under test. Global normals need FinishInit first,
 * because it links a surface element to the volume element that decides which side is outside. The
 * local queries work from edge and face numbers instead, which the last tests assign by hand.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "FeBasis/Elements/SurfacePointMap.hh"
#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

// The length is taken from a, so b must have at least as many entries.
double Dot(const Vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (UInt i = 0; i < a.GetSize(); ++i)
    s += a[i] * b[i];
  return s;
}

TEST(GeometryQuery, NormalOfTheBottomEdgeOfTheUnitSquare) {
  // The line is given in both directions. The normal has to be (0, -1) either way, since the side
  // is decided by the plate above the edge and not by the order of the line's nodes.
  for (std::vector<UInt> line : {std::vector<UInt>{1, 2}, std::vector<UInt>{2, 1}}) {
    auto grid = MakeTestGrid(2, {"plate", "bottom"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                             {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_LINE2, 1, line}});
    grid->FinishInit();
    auto map = MapOf(*grid, 2);
    for (double s : {-1.0, 0.0, 0.4}) {
      Vector<double> normal;
      map->CalcNormal(normal, Point({s}));
      ASSERT_EQ(normal.GetSize(), 2u);
      EXPECT_NEAR(normal[0], 0.0, 1e-15);
      EXPECT_NEAR(normal[1], -1.0, 1e-15);
    }
  }
}

// Every face (edge) of every first-order shape, in two node orders, on an
// element distorted by an affine map: the normal is a unit vector
// perpendicular to the face that points away from the element, and the
// volume point of a surface point is the same global point.
TEST(GeometryQuery, NormalsAndSurfacePointsOfEveryFace) {
  InitStartupTables();
  // Each node becomes x = A * ref + b. The determinant is about 1.28 for the full matrix and 1.14
  // for the upper left 2 x 2 block used in the plane. Both are positive, so the elements are not
  // inverted and FinishInit leaves their connectivity alone. An affine map also keeps plane faces
  // plane, so one normal holds for a whole face.
  const double A[3][3] = {{1.2, 0.3, 0.1}, {-0.2, 0.9, 0.25}, {0.15, -0.1, 1.1}};
  const double b[3] = {0.5, -1, 2};
  for (FEType type : {ET_QUAD4, ET_TRIA3, ET_HEXA8, ET_TET4, ET_WEDGE6, ET_PYRA5}) {
    const ElemShape& shape = Elem::shapes[type];
    const UInt dim = shape.dim;
    std::vector<std::vector<double>> nodes;
    for (UInt k = 0; k < shape.numVertices; ++k) {
      std::vector<double> x(dim, 0.0);
      for (UInt i = 0; i < dim; ++i) {
        x[i] = b[i];
        for (UInt j = 0; j < dim; ++j)
          x[i] += A[i][j] * shape.nodeCoords[k][j];
      }
      nodes.push_back(x);
    }
    // The mean of the vertices lies inside these convex shapes and serves as the reference for
    // which way is out.
    std::vector<double> centre(dim, 0.0);
    for (const auto& x : nodes)
      for (UInt i = 0; i < dim; ++i)
        centre[i] += x[i] / nodes.size();
    std::vector<UInt> volConnect;
    for (UInt k = 1; k <= shape.numVertices; ++k)
      volConnect.push_back(k);
    // In a plane grid the boundary of an element consists of its edges, so these take the place of
    // the faces.
    const StdVector<StdVector<UInt>>& faces = dim == 2 ? shape.edgeVertices : shape.faceVertices;
    for (const StdVector<UInt>& face : faces) {
      std::vector<UInt> forward(face.begin(), face.end());
      // Reversing the order flips a normal computed from the nodes alone; the test demands the
      // outward one for both orders.
      std::vector<UInt> backward(forward.rbegin(), forward.rend());
      for (const auto& surf : {forward, backward}) {
        const FEType surfType = surf.size() == 2 ? ET_LINE2 : surf.size() == 3 ? ET_TRIA3 : ET_QUAD4;
        SCOPED_TRACE(FETypeEnum.ToString(type) + " face " + StdVector<UInt>(surf.begin(), surf.end()).ToString(0));
        auto grid = MakeTestGrid(dim, {"vol", "surf"}, nodes,
                                 {{type, 0, volConnect}, {surfType, 1, surf}});
        grid->FinishInit();
        auto surfMap = MapOf(*grid, 2);
        // The points lie off the centre and have unequal coordinates, so that swapped or mirrored
        // local axes would show up. For the triangle 0.2 + 0.5 stays below 1, which keeps the
        // point inside.
        const LocPoint lp = surf.size() == 2 ? Point({0.3}) : surf.size() == 3 ? Point({0.2, 0.5})
                                                                             : Point({0.2, -0.6});
        Vector<double> normal;
        surfMap->CalcNormal(normal, lp);
        ASSERT_EQ(normal.GetSize(), dim);
        EXPECT_NEAR(normal.NormL2(), 1.0, 1e-13);
        std::vector<double> faceCentre(dim, 0.0);
        for (UInt k = 0; k < surf.size(); ++k) {
          const auto& p = nodes[surf[k] - 1];
          // The modulo closes the loop from the last corner to the first, so that the closing edge
          // is tested too. Node numbers count from one, hence the - 1.
          const auto& q = nodes[surf[(k + 1) % surf.size()] - 1];
          std::vector<double> edge(dim);
          for (UInt i = 0; i < dim; ++i) {
            edge[i] = q[i] - p[i];
            faceCentre[i] += p[i] / surf.size();
          }
          EXPECT_NEAR(Dot(normal, edge), 0.0, 1e-13) << "perpendicular to the face";
        }
        for (UInt i = 0; i < dim; ++i)
          faceCentre[i] -= centre[i];
        // With a unit normal this product is the distance from the element's centre to the face.
        // It is positive only for an outward normal, and the margin of 0.1 rules out a value that
        // is merely rounding.
        EXPECT_GT(Dot(normal, faceCentre), 0.1) << "points out of the element";

        Vector<double> fromSurf, fromVol, localNormal;
        surfMap->Local2Global(fromSurf, lp);
        auto volMap = MapOf(*grid, 1);
        LocPoint volPoint;
        // The number is set beforehand to show that the call fills in the coordinates and leaves
        // the point's number untouched.
        volPoint.number = 5;
        // Finds the face by comparing the node numbers of the surface with those of the volume
        // element, then expresses the surface point in the volume's local coordinates.
        volMap->GetLocalIntPoints4Surface(grid->GetElem(2)->connect, lp, volPoint, localNormal);
        EXPECT_EQ(volPoint.number, 5);
        volMap->Local2Global(fromVol, volPoint);
        // The same point reached through the surface map and through the volume map must agree,
        // which ties the two local coordinate systems together for this node order.
        for (UInt i = 0; i < dim; ++i)
          EXPECT_NEAR(fromVol[i], fromSurf[i], 1e-13);
      }
    }
  }
}

TEST(GeometryQuery, SurfacePointCasesOfTheReferenceShapes) {
  // Corners 6, 7, 3, 2 of a hexahedron: face x = 1, (u, v) = (s, -t).
  StdVector<UInt> hexa{1, 2, 3, 4, 5, 6, 7, 8};
  LocPoint vol;
  Vector<double> normal;
  // From corner 6 to 7 the second volume coordinate grows with s, and from 7 to 3 the third falls
  // with t. The point (0.3, 0.4) therefore lands on (1, 0.3, -0.4).
  SurfacePointMap::Map(ST_HEX, StdVector<UInt>{6, 7, 3, 2}, hexa, Point({0.3, 0.4}), vol, normal);
  EXPECT_EQ(vol.coords.ToString(2), "[1, 0.3, -0.4]");
  EXPECT_EQ(normal.ToString(2), "[1, 0, 0]");
  // The slanted face of the tetrahedron: corners 4, 2, 3.
  StdVector<UInt> tet{1, 2, 3, 4};
  // The triangle's local corners (0, 0), (1, 0) and (0, 1) must land on tetrahedron corners 4, 2
  // and 3, in the order in which the surface lists them.
  const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  const LocPoint corners[3] = {Point({0, 0}), Point({1, 0}), Point({0, 1})};
  for (UInt k = 0; k < 3; ++k) {
    SurfacePointMap::Map(ST_TET, StdVector<UInt>{4, 2, 3}, tet, corners[k], vol, normal);
    for (UInt i = 0; i < 3; ++i)
      EXPECT_NEAR(vol.coords[i], expected[k][i], 1e-15);
    // The face lies in the plane x + y + z = 1, so the three components of its unit normal are
    // equal.
    for (UInt i = 0; i < 3; ++i)
      EXPECT_NEAR(normal[i], 1 / std::sqrt(3.0), 1e-15);
  }
  // Every triangle of the pyramid meets the apex at (0, 0, 1).
  StdVector<UInt> pyra{1, 2, 3, 4, 5};
  for (StdVector<UInt> face : {StdVector<UInt>{1, 2, 5}, StdVector<UInt>{1, 4, 5},
                               StdVector<UInt>{2, 3, 5}, StdVector<UInt>{3, 4, 5}}) {
    // Local point (0, 1) is the third corner of the triangle, which is node 5, the apex, in each
    // of these faces.
    SurfacePointMap::Map(ST_PYRA, face, pyra, Point({0, 1}), vol, normal);
    for (UInt i = 0; i < 3; ++i)
      EXPECT_NEAR(vol.coords[i], i == 2 ? 1.0 : 0.0, 1e-15) << face.ToString(0);
  }
  // Surfaces that are no face of the element.
  EXPECT_EQ(ErrorOf([&] { SurfacePointMap::Map(ST_HEX, StdVector<UInt>{1, 2, 3, 9}, hexa, Point({0, 0}), vol, normal); }),
            "HexaFE::GetLocalIntPoints4Surface: surface and volume element have not four nodes in "
            "common. Check your .mesh-file.");
  // Nodes 1 and 3 both belong to the quadrilateral but are diagonal corners. Shared nodes are
  // therefore not enough; the pair has to form an edge.
  EXPECT_EQ(ErrorOf([&] { SurfacePointMap::Map(ST_QUAD, StdVector<UInt>{1, 3}, StdVector<UInt>{1, 2, 3, 4}, Point({0}), vol, normal); }),
            "RectangleFE::GetLocalIntPoints4Surface: surface and volume element have not two nodes "
            "in common. Check your mesh-file.");
  EXPECT_EQ(ErrorOf([&] { SurfacePointMap::Map(ST_LINE, StdVector<UInt>{1}, StdVector<UInt>{1, 2}, Point({0}), vol, normal); }),
            "Not implemented");
  EXPECT_EQ(ErrorOf([&] { SurfacePointMap::Map(ST_TET, StdVector<UInt>{1, 2}, tet, Point({0}), vol, normal); }),
            "FeH1LagrangeTet::GetLocalIntPoints4Surface: surface and volume element have not three "
            "nodes in common. Check your .mesh-file.")
      << "a connectivity too short to compare";
}

TEST(GeometryQuery, NormalNeedsASurfaceElementWithANeighbour) {
  auto grid = MakeTestGrid(3, {"v"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                           {{ET_TET4, 0, {1, 2, 3, 4}}});
  Vector<double> normal;
  EXPECT_EQ(ErrorOf([&] { MapOf(*grid, 1)->CalcNormal(normal, Point({0, 0, 0})); }),
            "Can not calculate normal of element #1 which is of dimension 3 in a 3-dimensional grid!");
  // A triangle alone in space passes the dimension check, but even after FinishInit it has no
  // volume element from which an outward side could be chosen.
  auto lonely = MakeTestGrid(3, {"s"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  lonely->FinishInit();
  EXPECT_EQ(ErrorOf([&] { MapOf(*lonely, 1)->CalcNormal(normal, Point({0, 0})); }),
            "Can not calculate normal of element #1: it has no neighbouring volume element");
}

TEST(GeometryQuery, MidpointsBarycentresExtentsAndEdgeLengths) {
  // Triangle: midpoint = image of (1/3, 1/3) = centroid; hypotenuse ignored per direction.
  auto tri = MakeTestGrid(2, {"t"}, {{0, 0}, {3, 0}, {0, 4}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  auto map = MapOf(*tri, 1);
  Vector<double> v;
  map->CalcMidPoint(v);
  EXPECT_NEAR(v[0], 1.0, 1e-15);
  EXPECT_NEAR(v[1], 4.0 / 3, 1e-15);
  double longest = 0, shortest = 0;
  // The sides are 3, 4 and 5, so the hypotenuse counts here, unlike in the query per direction
  // that follows.
  map->CalcMaxMinEdgeLength(longest, shortest);
  EXPECT_NEAR(longest, 5.0, 1e-15);
  EXPECT_NEAR(shortest, 3.0, 1e-15);
  map->CalcMinEdgeLengthPerDir(v);
  EXPECT_EQ(v.ToString(2), "[3, 4]");

  // 1 x 2 rectangle with edge 1-2 along x.
  auto rect = MakeTestGrid(2, {"r"}, {{0, 0}, {1, 0}, {1, 2}, {0, 2}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  map = MapOf(*rect, 1);
  map->CalcMaxMinEdgeLength(longest, shortest);
  EXPECT_EQ(longest, 2.0);
  EXPECT_EQ(shortest, 1.0);
  map->CalcMinEdgeLengthPerDir(v);
  EXPECT_EQ(v.ToString(2), "[1, 2]");
  StdVector<double> box;
  map->CalcBoxEdgeLengths(box);
  EXPECT_EQ(box.ToString(2), "[1, 2]");

  // QUAD8 with a displaced mid-side node: the midpoint is the image of
  // (0, 0), -1/4 of the corners plus 1/2 of the mid-side nodes; the
  // barycentre is the mean of all eight nodes.
  auto q8 = MakeTestGrid(2, {"q"}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, -0.4}, {2, 1}, {1, 2}, {0, 1}},
                         {{ET_QUAD8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  map = MapOf(*q8, 1);
  map->CalcMidPoint(v);
  // The x values of the corners and of the mid-side nodes each add up to 4, which gives -1 + 2 =
  // 1. In y the corners add up to 4 and the mid-side nodes to -0.4 + 1 + 2 + 1 = 3.6, which gives
  // -1 + 1.8 = 0.8. The plain mean is 7.6 / 8 = 0.95, so the two queries cannot be confused.
  EXPECT_NEAR(v[0], -0.25 * 4 + 0.5 * 4, 1e-14);
  EXPECT_NEAR(v[1], -0.25 * 4 + 0.5 * 3.6, 1e-14);
  // Filled with 7 beforehand, so that a third entry left unwritten would be noticed.
  Vector<double> bary(3, 7.0);
  map->CalcBarycenter(bary);
  EXPECT_NEAR(bary[0], 1.0, 1e-15);
  EXPECT_NEAR(bary[1], 7.6 / 8, 1e-15);
  EXPECT_EQ(bary[2], 0.0) << "the third entry of a plane grid is zeroed";

  // A triangle in space measures its extent in x and y only; a hexahedron box.
  auto space = MakeTestGrid(3, {"s", "h"},
                            {{0, 0, 0}, {2, 0, 5}, {0, 3, 0}, {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                             {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}},
                            {{ET_TRIA3, 0, {1, 2, 3}}, {ET_HEXA8, 1, {4, 5, 6, 7, 8, 9, 10, 11}}});
  MapOf(*space, 1)->CalcExtent(v);
  EXPECT_EQ(v.ToString(2), "[2, 3]");
  MapOf(*space, 2)->CalcBoxEdgeLengths(box);
  EXPECT_EQ(box.ToString(2), "[1, 2, 3]");
  EXPECT_EQ(ErrorOf([&] { MapOf(*space, 1)->CalcBoxEdgeLengths(box); }),
            "CalcBoxEdgeLengths: element #1 of type TRIA3 is no box");
}

TEST(GeometryQuery, StoredMidpointsAreComputedOncePerRegion) {
  auto grid = MakeTestGrid(2, {"p"}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  StdVector<UInt> nodes{1, 2, 3, 4};
  // Two offsets for each of the four nodes. Since they are equal, the square moves by (1, 1) as a
  // whole and its midpoint goes from (1, 1) to (2, 2).
  Vector<double> offsets(8, 1.0);
  grid->SetNodeOffsets(nodes, offsets);
  Vector<double> mid;
  grid->GetElemMidPoint(mid, 1, true);
  EXPECT_EQ(mid.ToString(2), "[2, 2, 0]");
  // Asking without the offsets would give (1, 1) if computed afresh; the unchanged answer shows
  // that the stored midpoint is returned, whatever the flag says.
  grid->GetElemMidPoint(mid, 1, false);
  EXPECT_EQ(mid.ToString(2), "[2, 2, 0]") << "the midpoints of the first call stay";
  // Zero means that no midpoint was computed, because the region already has its values.
  EXPECT_EQ(grid->ComputeElemMidPoints(0, false), 0u);
  EXPECT_NE(ErrorOf([&] { grid->GetElemMidPoint(mid, 2, false); }), "");
}

TEST(GeometryQuery, LocalNormalsAndDirectionsFromEdgeAndFaceNumbers) {
  // A hexahedron with a quadrilateral on its face x = 1 (local face corners
  // 2, 3, 7, 6), numbered by hand as the face numbering would.
  auto grid = MakeTestGrid(3, {"v", "s"},
                           {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                           {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {ET_QUAD4, 1, {3, 7, 6, 2}}});
  grid->FinishInit();
  Elem* vol = grid->GetElem(1);
  Elem* surf = grid->GetElem(2);
  const ElemShape& hex = Elem::shapes[ET_HEXA8];
  vol->ExtendedForUpdate().faces.Resize(hex.numFaces);
  // Starts one past the last valid position, so the assertion after the loop catches a face that
  // was not found.
  UInt facePos = hex.numFaces;
  for (UInt f = 0; f < hex.numFaces; ++f) {
    vol->ExtendedForUpdate().faces[f] = 10 + f;
    // The corners are sorted in a copy, because the table may list them from another start or in
    // the other direction, while only the set {2, 3, 6, 7} identifies the face.
    StdVector<UInt> corners = hex.faceVertices[f];
    std::sort(corners.begin(), corners.end());
    if (corners.ToString(0) == "2 3 6 7")
      facePos = f;
  }
  ASSERT_LT(facePos, hex.numFaces);
  // Surface and volume are matched by this shared face number, so it must equal the one stored at
  // facePos in the volume element.
  surf->ExtendedForUpdate().faces = StdVector<UInt>{10 + facePos};
  auto map = MapOf(*grid, 1);
  StdVector<int> dirs;
  map->GetSurfElemLocalDirs(surf, dirs);
  // The surface's first edge 3-7 runs along zeta (axis 2), the other along eta.
  EXPECT_EQ(dirs.ToString(0), "2 1");
  Vector<double> normal;
  map->CalcLocalNormal(normal, Point({1, 0.2, 0.1}), vol, surf);
  // Unit face normal (+-1, 0, 0) scaled by (xi - 0) . n.
  EXPECT_NEAR(std::abs(normal[0]), 1.0, 1e-15);
  EXPECT_NEAR(normal[1], 0.0, 1e-15);
  EXPECT_NEAR(normal[2], 0.0, 1e-15);

  WarningRecorder warnings;
  // No face of the hexahedron has the number 99. The two queries differ here: CalcLocalNormal only
  // warns and returns, while GetSurfElemLocalDirs throws.
  surf->ExtendedForUpdate().faces = StdVector<UInt>{99};
  map->CalcLocalNormal(normal, Point({1, 0, 0}), vol, surf);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "cannot determine corresponding face to volume element for normal computation");
  EXPECT_EQ(ErrorOf([&] { map->GetSurfElemLocalDirs(surf, dirs); }), "face not found");
  EXPECT_EQ(ErrorOf([&] { map->GetSurfElemLocalDirs(vol, dirs); }), "Can only handle 1D or 2D elements.");
}

TEST(GeometryQuery, LocalNormalAndDirectionOfAnEdge) {
  // A line on the edge x = 1 of the unit square (local vertices 2 and 3).
  auto grid = MakeTestGrid(2, {"v", "s"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_LINE2, 1, {3, 2}}});
  grid->FinishInit();
  Elem* vol = grid->GetElem(1);
  Elem* surf = grid->GetElem(2);
  const ElemShape& quad = Elem::shapes[ET_QUAD4];
  vol->ExtendedForUpdate().edges.Resize(quad.numEdges);
  UInt edgePos = quad.numEdges;
  for (UInt e = 0; e < quad.numEdges; ++e) {
    // Edge numbers start at one because they carry a direction in their sign, which zero could
    // not.
    vol->ExtendedForUpdate().edges[e] = static_cast<int>(e + 1);
    const StdVector<UInt>& ends = quad.edgeVertices[e];
    if (std::min(ends[0], ends[1]) == 2 && std::max(ends[0], ends[1]) == 3)
      edgePos = e;
  }
  ASSERT_LT(edgePos, quad.numEdges);
  // The negative number stands for the same edge run the other way, so the lookup has to compare
  // magnitudes.
  surf->ExtendedForUpdate().edges = StdVector<int>{-static_cast<int>(edgePos + 1)};
  auto map = MapOf(*grid, 1);
  StdVector<int> dirs;
  map->GetSurfElemLocalDirs(surf, dirs);
  EXPECT_EQ(dirs.ToString(0), "1") << "the edge runs along eta";
  Vector<double> normal;
  map->CalcLocalNormal(normal, Point({1, 0.3}), vol, surf);
  // t = +-(0, 2), out = (t1, -t0) = +-(2, 0), scaled by (xi - 0) . out.
  EXPECT_NEAR(normal[0], 4.0, 1e-15);
  EXPECT_NEAR(normal[1], 0.0, 1e-15);
  surf->ExtendedForUpdate().edges = StdVector<int>{77};
  EXPECT_EQ(ErrorOf([&] { map->GetSurfElemLocalDirs(surf, dirs); }), "edge not found");
}

} // namespace
} // namespace Tessaron::Test

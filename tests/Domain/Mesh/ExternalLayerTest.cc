// Layers grown on a surface region along its nodal normals.
#include <cmath>
#include <iostream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/NodeGeometry.hh"
#include "GeometryReference.hh"
#include "MeshTestSupport.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A layer definition: source "skin", new region "shell".
std::shared_ptr<ParamNode> Layer(const std::string& count, double height, const std::string& geometry) {
  // The count goes in as text, so a test can pass values such as "-1" or "1.5" that no unsigned
  // argument could carry. The height passes through std::to_string, which keeps six decimals: 0.1
  // arrives as "0.100000", while a height below 0.0000005 would arrive as zero.
  return Xerces::ParseString("<layer><sourceSurfRegion><name>skin</name></sourceSurfRegion><name>shell</name>"
                             "<extrusionParameters><numLayers>" + count + "</numLayers><elemHeight>" +
                             std::to_string(height) + "</elemHeight></extrusionParameters><surfGeometry>" +
                             geometry + "</surfGeometry></layer>");
}

std::string Plane(const std::string& axis, double oz) {
  // The axis is pasted in unchecked, which lets a test hand the grid an unknown one such as "w".
  // With oz = -1 the plane's origin lies below a surface at z = 0, and the tests expect growth
  // towards +z.
  return "<analyticApproximation><plane><origin_x>0</origin_x><origin_y>0</origin_y><origin_z>" +
         std::to_string(oz) + "</origin_z><normalDirection>" + axis +
         "</normalDirection></plane></analyticApproximation>";
}

//! Fails unless f raises an Exception whose message holds part.
template <class F>
void ExpectErrorMessage(F&& f, const std::string& part, const std::string& what = "") {
  // Only a part of the message has to match, so the wording around it may change without breaking
  // the callers.
  const std::string message = MessageOf(f);
  EXPECT_NE(message.find(part), std::string::npos) << what << ": " << message;
}

std::unique_ptr<GridVRT> Finished(std::unique_ptr<GridVRT> grid) {
  // Takes the grid over and hands it back completed. What FinishInit prints is captured and
  // dropped to keep the test log readable.
  CapturedStdout([&] { grid->FinishInit(); });
  return grid;
}

//! The unit square at z = 0 in quadrilaterals made by gmsh, as region "skin" of a 3-D grid.
std::unique_ptr<GridVRT> GmshSquare(const TempDir& dir) {
  // The mesh helper puts every cell in region 0, which is "skin" here as the only name given. The
  // grid is 3-D although the square is flat, since the layers need room along z.
  const ReferenceMesh mesh = MakeReferenceMesh(dir, "square 0.3", ET_QUAD4);
  return Finished(MakeGrid(3, {"skin"}, mesh.coords, mesh.elems));
}

std::vector<std::string> SurfRegionNames(const GridVRT& grid, RegionIdType volume) {
  std::vector<std::string> names;
  // Names keep the order in which the grid lists the regions, so comparing the result with a
  // vector checks that order too.
  for (RegionIdType id : grid.GetSurfRegionsOfVolRegion(volume))
    names.push_back(grid.GetRegionName(id));
  return names;
}

TEST(ExternalLayer, ThreeLayersOverAGmshQuadrilateralPlane) {
  TempDir dir;
  auto grid = GmshSquare(dir);
  Domain dom(nullptr);
  // Both counts are taken before the layers are grown, as every expectation below is relative to
  // the source mesh.
  const UInt n = grid->GetNumNodes();
  const UInt t = grid->GetNumElems();
  const double h = 0.1;
  grid->GenerateExternalLayer(0, Layer("3", h, Plane("z", -1.0)));

  EXPECT_EQ(grid->GetNumNodes(), 4 * n);
  // Each layer adds one hexahedron and one top quadrilateral per source element, so three layers
  // add 3 * 2 * t. The quadrilaterals are then the t source ones plus 3 * t tops.
  EXPECT_EQ(grid->GetNumElems(), t + 6 * t);
  EXPECT_EQ(grid->GetNumElemsOfType(ET_HEXA8), 3 * t);
  EXPECT_EQ(grid->GetNumElemsOfType(ET_QUAD4), 4 * t);
  const RegionIdType shell = grid->GetRegionId("shell", false);
  EXPECT_EQ(grid->GetNumVolElems(shell), 3 * t);
  // The source surface bounds the new volume from below and comes first, followed by the layer
  // tops from the innermost to the outermost.
  EXPECT_EQ(SurfRegionNames(*grid, shell),
            (std::vector<std::string>{"skin", "shell_IsoSurface_1", "shell_IsoSurface_2", "shell_IsoSurface_3"}));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(grid->GetNumSurfElems(grid->GetRegionId("shell_IsoSurface_" + std::to_string(k), false)), t);
  // Node i of layer k lies at p_i + k h e_z; layers are numbered after the source nodes.
  for (UInt k = 1; k <= 3; ++k)
    for (UInt i = 1; i <= n; ++i) {
      Vector<double> p, q;
      grid->GetNodeCoordinate(p, i, false);
      grid->GetNodeCoordinate(q, k * n + i, false);
      // The normal is exactly e_z, so x and y must be carried over bit for bit. Only z gets a
      // tolerance, because 3 * 0.1 is not exactly 0.3 in floating point.
      EXPECT_EQ(q[0], p[0]);
      EXPECT_EQ(q[1], p[1]);
      EXPECT_NEAR(q[2], k * h, 1e-15);
    }
  EXPECT_NEAR(grid->CalcVolumeOfRegion(shell, false), 3 * h, 1e-12);
  // The region's nodes include the n source nodes, which the first layer shares with "skin",
  // besides the 3 * n new ones.
  EXPECT_EQ(grid->GetNumNodes(shell), 4 * n);
}

TEST(ExternalLayer, LinesInTwoDimensionsBecomeQuadrilaterals) {
  // An arc of the unit circle, run clockwise so that a, b, b', a' is positive.
  std::vector<std::vector<double>> arc;
  for (int k = 0; k < 3; ++k)
    arc.push_back({std::cos(-0.3 * k), std::sin(-0.3 * k)});
  auto grid = Finished(MakeGrid(2, {"skin"}, arc, {{ET_LINE2, 0, {1, 2}}, {ET_LINE2, 0, {2, 3}}}));
  Domain dom(nullptr);
  grid->GenerateExternalLayer(
      0, Layer("2", 0.5, "<analyticApproximation><circle><origin_x>0</origin_x><origin_y>0</origin_y>"
                         "</circle></analyticApproximation>"));
  // Layer 1 holds nodes 4..6, layer 2 nodes 7..9; per layer two QUAD4 then two lines.
  const std::vector<std::vector<UInt>> expected = {
      {1, 2, 5, 4}, {2, 3, 6, 5}, {5, 4}, {6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}, {8, 7}, {9, 8}};
  // Elements 1 and 2 are the source lines, so the new ones start at 3. A top line follows the edge
  // of its quadrilateral: {1, 2, 5, 4} gives {5, 4}. The next layer still starts from the source
  // direction, hence {4, 5, 8, 7}.
  for (UInt e = 0; e < expected.size(); ++e) {
    StdVector<UInt> nodes;
    grid->GetElemNodes(nodes, 3 + e);
    EXPECT_EQ(ToStd(nodes), expected[e]) << "element " << 3 + e;
    EXPECT_EQ(grid->GetElem(3 + e)->type, expected[e].size() == 4 ? ET_QUAD4 : ET_LINE2);
  }
  Vector<double> outer;
  // Node 8 is the middle node of layer 2 (2 * 3 + 2). It keeps its angle of -0.3 while its radius
  // grows from 1 to 1 + 2 * 0.5 = 2.
  grid->GetNodeCoordinate(outer, 8, false);
  EXPECT_NEAR(outer[0], 2 * std::cos(-0.3), 1e-15);
  EXPECT_NEAR(outer[1], 2 * std::sin(-0.3), 1e-15);
}

TEST(ExternalLayer, ZeroLayersAddAnEmptyRegion) {
  auto grid = Finished(MakeGrid(3, {"skin"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}}));
  Domain dom(nullptr);
  grid->GenerateExternalLayer(0, Layer("0", 0.1, Plane("z", -1)));
  // The region must be registered even though it gets no elements, and its only surface is then
  // the source itself.
  const RegionIdType shell = grid->GetRegionId("shell", false);
  EXPECT_EQ(grid->GetNumNodes(), 3u);
  EXPECT_EQ(grid->GetNumVolElems(shell), 0u);
  EXPECT_EQ(SurfRegionNames(*grid, shell), std::vector<std::string>{"skin"});
}

TEST(ExternalLayer, TrianglesBecomeWedgesAndTheTriggerRunsEveryDefinition) {
  auto param = Xerces::ParseString(
      "<grid><domain><layerGenerationList>"
      "<layer><sourceSurfRegion><name>skin</name></sourceSurfRegion><name>shell</name>"
      "<extrusionParameters><numLayers>1</numLayers><elemHeight>0.25</elemHeight></extrusionParameters>"
      "<surfGeometry>" + Plane("z", -1) + "</surfGeometry></layer>"
      // Grows on the first layer's top, which the first definition made.
      "<layer><sourceSurfRegion><name>shell_IsoSurface_1</name></sourceSurfRegion><name>coat</name>"
      "<extrusionParameters><numLayers>2</numLayers><elemHeight>0.5</elemHeight></extrusionParameters>"
      "<surfGeometry>" + Plane("z", -1) + "</surfGeometry></layer>"
      "</layerGenerationList></domain></grid>");
  auto grid = Finished(
      MakeGrid(3, {"skin"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}}, nullptr, param));
  Domain dom(nullptr);
  // The definitions must run in list order, since the second one's source region exists only after
  // the first has run. One triangle gives 1 + 2 = 3 wedges and 3 + 3 + 6 = 12 nodes.
  grid->TriggerAutoLayerGeneration();
  EXPECT_EQ(grid->GetNumElemsOfType(ET_WEDGE6), 3u);
  EXPECT_EQ(grid->GetNumNodes(), 12u);
  // The triangle has area 0.5 and the two "coat" layers are 1.0 thick together.
  EXPECT_NEAR(grid->CalcVolumeOfRegion(grid->GetRegionId("coat", false), false), 0.5 * 1.0, 1e-12);
  Vector<double> top;
  // Node 12 is the last node of the outermost layer, at 0.25 + 2 * 0.5 = 1.25.
  grid->GetNodeCoordinate(top, 12, false);
  EXPECT_NEAR(top[2], 1.25, 1e-15);

  // This definition has no layer count, geometry or new name either, yet the error expected is the
  // one about the source region.
  auto missing = Xerces::ParseString(
      "<grid><domain><layerGenerationList><layer><sourceSurfRegion><name>nowhere</name></sourceSurfRegion>"
      "</layer></layerGenerationList></domain></grid>");
  auto other = Finished(
      MakeGrid(3, {"skin"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}}, nullptr, missing));
  ExpectErrorMessage([&] { other->TriggerAutoLayerGeneration(); },
                     "SurfaceRegion nowhere not found on the specified Grid!");
}

TEST(ExternalLayer, RefusalsLeaveTheGridAsItWas) {
  Domain dom(nullptr);
  // One refused request: the layer count and geometry to ask for, the element type of the source
  // grid, and a part of the error expected. "what" labels failures.
  struct Case {
    std::string what;
    std::string count;
    std::string geometry;
    FEType type;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"negative count", "-1", Plane("z", -1), ET_TRIA3, "numLayers must be a whole number from 0 on"},
      {"fractional count", "1.5", Plane("z", -1), ET_TRIA3, "numLayers must be a whole number from 0 on"},
      {"unknown axis", "2", Plane("w", -1), ET_TRIA3, "has no normal in its nodal geometry"},
      {"no geometry", "2", "", ET_TRIA3, "which has none and the definition gives no source for it"},
      {"quadratic grid", "2", Plane("z", -1), ET_TRIA6,
       "Layer Generation for quadratic elements not implemented yet. Use linear elements instead."},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> coords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<UInt> connect = {1, 2, 3};
    // The quadratic triangle adds nodes 4 to 6 at the middle of edges 1-2, 2-3 and 3-1.
    if (c.type == ET_TRIA6) {
      coords.insert(coords.end(), {{0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}});
      connect = {1, 2, 3, 4, 5, 6};
    }
    auto grid = Finished(MakeGrid(3, {"skin"}, coords, {{c.type, 0, connect}}));
    // Read before the refused call, so that a "shell" region left behind would show up as a
    // difference.
    const UInt regions = grid->GetNumRegions();
    ExpectErrorMessage([&] { grid->GenerateExternalLayer(0, Layer(c.count, 0.1, c.geometry)); }, c.message,
                       c.what);
    EXPECT_EQ(grid->GetNumNodes(), coords.size()) << c.what;
    EXPECT_EQ(grid->GetNumElems(), 1u) << c.what;
    EXPECT_EQ(grid->GetNumRegions(), regions) << c.what;
    // No geometry was stored before the call, so one worked out for the refused request must not
    // stay behind either.
    EXPECT_FALSE(grid->GetNodeGeometry(0)) << c.what;
  }
  // A name in use is refused before anything is added, and the stored geometry stays.
  auto grid = Finished(MakeGrid(3, {"skin", "shell_IsoSurface_2"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 1, {1, 2, 3}}}));
  // Stores a geometry from a z plane first. The refused call below asks for a y plane, so a
  // replaced geometry would be noticed. It also asks for two layers, and only the second layer's
  // name is taken, so all names have to be checked before the first layer is added.
  grid->ComputeGeometryOfSimpleType(0, Layer("1", 0.1, Plane("z", -1)));
  auto before = grid->GetNodeGeometry(0);
  ExpectErrorMessage([&] { grid->GenerateExternalLayer(0, Layer("2", 0.1, Plane("y", -1))); },
                     "Entities with name shell_IsoSurface_2 are already defined");
  EXPECT_EQ(grid->GetNodeGeometry(0), before);
  EXPECT_EQ(grid->GetNumNodes(), 3u);
}

} // namespace
} // namespace Tessaron::Test

/*
 * Checks the normals, tangents and curvatures that GridVRT stores per surface node, whether
 * computed from an analytic shape or read from a text file. Each test builds a grid, hands it a
 * layer definition parsed from an XML string, and then inspects the record that GetNodeGeometry
 * returns for region 0. Index i in that record means the i-th entry of its nodes list, so
 * coordinates are fetched through geo->nodes[i] and not through i. Expected values of the analytic
 * shapes come from closed formulas, and one test writes a record to a file and reads it back.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/NodeGeometry.hh"
#include "GeometryReference.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A layer definition for the region "skin" with the given surfGeometry and outputFile content.
std::shared_ptr<ParamNode> Layer(const std::string& geometry, const std::string& output = "") {
  // The two strings are pasted in without escaping, so each must be a well-formed XML fragment or
  // empty. An empty geometry leaves an empty surfGeometry element, which is what the write test
  // passes.
  return Xerces::ParseString("<layer><sourceSurfRegion><name>skin</name></sourceSurfRegion>"
                             "<extrusionParameters/><surfGeometry>" + geometry + "</surfGeometry>" +
                             output + "</layer>");
}

std::string Shape(const std::string& shape, const std::string& keys, double ox, double oy, double oz) {
  // std::to_string prints six decimals: 0.1 arrives as the text 0.100000, while an origin that
  // needs more digits would be rounded before the grid sees it.
  return "<analyticApproximation><" + shape + "><origin_x>" + std::to_string(ox) + "</origin_x><origin_y>" +
         std::to_string(oy) + "</origin_y><origin_z>" + std::to_string(oz) + "</origin_z>" + keys + "</" +
         shape + "></analyticApproximation>";
}

//! The surface of a sphere of radius 0.7 about (0.1, 0.2, 0.3) meshed by gmsh, as region "skin".
std::unique_ptr<GridVRT> GmshSphere(const TempDir& dir) {
  // The shape string holds the radius and then the centre. The tests repeat 0.7 and (0.1, 0.2,
  // 0.3) by hand, so both places must change together.
  const ReferenceMesh mesh = MakeReferenceMesh(dir, "sphere 0.7 0.1 0.2 0.3", ET_TRIA3);
  auto grid = MakeGrid(3, {"skin"}, mesh.coords, mesh.elems);
  // What FinishInit prints is captured and dropped. gtest allows one capture of stdout at a time,
  // so GetCapturedStdout has to run before the next CaptureStdout.
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  return grid;
}

// The loop runs over the size of a, so b needs at least as many entries; an empty a gives 0.
double Dot(const Vector<double>& a, const Vector<double>& b) {
  double s = 0.0;
  for (UInt i = 0; i < a.GetSize(); ++i)
    s += a[i] * b[i];
  return s;
}

TEST(SurfGeometry, SphereNormalsAndCurvaturesOfAGmshSurface) {
  TempDir dir;
  auto grid = GmshSphere(dir);
  Domain dom(nullptr);
  grid->ComputeGeometryOfSimpleType(0, Layer(Shape("sphere", "", 0.1, 0.2, 0.3)));
  auto geo = grid->GetNodeGeometry(0);
  // ASSERT leaves the test on a null record, because the lines below dereference it.
  ASSERT_TRUE(geo);
  ASSERT_EQ(geo->numNodes, grid->GetNumNodes());
  const double o[3] = {0.1, 0.2, 0.3};
  for (UInt i = 0; i < geo->numNodes; ++i) {
    Vector<double> p;
    grid->GetNodeCoordinate(p, geo->nodes[i], false);
    // The outward unit normal of a sphere is (p - o) / r: the point (0.8, 0.2, 0.3) gives (0.7, 0,
    // 0) / 0.7 = (1, 0, 0).
    for (UInt d = 0; d < 3; ++d)
      EXPECT_NEAR(geo->nVec[i][d], (p[d] - o[d]) / 0.7, 1e-12);
    // A sphere bends by 1 / r in every direction, here 1 / 0.7 = 1.4286, so both curvatures
    // coincide. They therefore single out no tangent direction, and the tangents are checked for
    // length and for their angle to the normal, not against fixed vectors.
    EXPECT_NEAR(geo->minCurv[i], 1 / 0.7, 1e-12);
    EXPECT_NEAR(geo->maxCurv[i], 1 / 0.7, 1e-12);
    // Both tangents are unit vectors in the tangent plane, at right angles.
    EXPECT_NEAR(Dot(geo->tMaxVec[i], geo->tMaxVec[i]), 1.0, 1e-9);
    EXPECT_NEAR(Dot(geo->tMinVec[i], geo->tMinVec[i]), 1.0, 1e-5);
    EXPECT_NEAR(Dot(geo->tMaxVec[i], geo->nVec[i]), 0.0, 1e-5);
    EXPECT_NEAR(Dot(geo->tMinVec[i], geo->nVec[i]), 0.0, 1e-12);
  }
}

//! A 3-D region "skin" of triangles on the given nodes (one per three nodes).
std::unique_ptr<GridVRT> Cloud(UInt dim, const std::vector<std::vector<double>>& coords) {
  // In 3-D six points give the triangles 1-2-3 and 4-5-6, and points left over after the last full
  // triple get no element. Otherwise n points are joined into an open chain of n - 1 lines. The
  // bounds add to i instead of subtracting from size(), which is unsigned and would wrap around
  // for an empty list.
  std::vector<ElemSpec> elems;
  if (dim == 3)
    for (UInt i = 0; i + 2 < coords.size(); i += 3)
      elems.push_back({ET_TRIA3, 0, {i + 1, i + 2, i + 3}});
  else
    for (UInt i = 0; i + 1 < coords.size(); ++i)
      elems.push_back({ET_LINE2, 0, {i + 1, i + 2}});
  auto grid = MakeGrid(dim, {"skin"}, coords, elems);
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  return grid;
}

TEST(SurfGeometry, CylinderPlaneCircleAndEllipse) {
  Domain dom(nullptr);
  // Cylinder of radius 2 about the z axis through (1, 0).
  auto cyl = Cloud(3, {{3, 0, 0}, {1, 2, 0.5}, {-1, 0, 1}, {1, -2, 2}, {1 + std::sqrt(2.0), std::sqrt(2.0), 0}, {3, 0, 4}});
  cyl->ComputeGeometryOfSimpleType(0, Layer(Shape("cylinder", "<axisDirection>z</axisDirection>", 1, 0, 0)));
  auto geo = cyl->GetNodeGeometry(0);
  for (UInt i = 0; i < geo->numNodes; ++i) {
    Vector<double> p;
    cyl->GetNodeCoordinate(p, geo->nodes[i], false);
    // The height z drops out of the normal: {3, 0, 4} gives ((3 - 1) / 2, 0 / 2, 0) = (1, 0, 0).
    // Along its axis a cylinder is straight, hence minimum curvature 0 with tMinVec in z; around
    // the axis it bends by 1 / 2 = 0.5.
    EXPECT_NEAR(geo->nVec[i][0], (p[0] - 1) / 2, 1e-12);
    EXPECT_NEAR(geo->nVec[i][1], p[1] / 2, 1e-12);
    EXPECT_EQ(geo->nVec[i][2], 0.0);
    EXPECT_EQ(geo->tMinVec[i][2], 1.0);
    EXPECT_EQ(geo->minCurv[i], 0.0);
    EXPECT_NEAR(geo->maxCurv[i], 0.5, 1e-12);
  }
  // Plane with normal y; the first node lies at the origin's y: sign -1.
  auto plane = Cloud(3, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}});
  plane->ComputeGeometryOfSimpleType(0, Layer(Shape("plane", "<normalDirection>y</normalDirection>", 0, 1, 0)));
  const Vector<double>& normal = plane->GetNodeGeometry(0)->nVec[2];
  // Comparing with 0.0 by EXPECT_EQ also accepts -0.0, so a normal formed by multiplying (0, 1, 0)
  // by -1 passes.
  EXPECT_EQ(normal[0], 0.0);
  EXPECT_EQ(normal[1], -1.0);
  EXPECT_EQ(normal[2], 0.0);

  // 2-D: circle of radius 1.5 about (1, 1), and the ellipse with a = b = 1.5.
  std::vector<std::vector<double>> arc;
  // The angle runs from 0 to 3 in steps of 0.5 and stops short of pi. k = 0 gives (2.5, 1).
  for (int k = 0; k <= 6; ++k)
    arc.push_back({1 + 1.5 * std::cos(0.5 * k), 1 + 1.5 * std::sin(0.5 * k)});
  for (const std::string shape : {"circle", "ellipse"}) {
    std::vector<std::vector<double>> points = arc;
    // On the arc alone the largest offset in y is 1.5 * sin(1.5) = 1.4962 at k = 3, a little less
    // than the full semi-axis. The comma keeps both calls in the single statement that the if
    // governs.
    if (shape == "ellipse") // reach the semi-axes 1.5 along x and y
      points.push_back({1 - 1.5, 1}), points.push_back({1, 1 - 1.5});
    auto curve = Cloud(2, points);
    // origin_y is given as 0.5+0.5, so the text has to be evaluated as an expression; the normals
    // below count on the result 1.
    curve->ComputeGeometryOfSimpleType(
        0, Layer("<analyticApproximation><" + shape + "><origin_x>1</origin_x><origin_y>0.5+0.5</origin_y></" +
                 shape + "></analyticApproximation>"));
    auto g = curve->GetNodeGeometry(0);
    for (UInt i = 0; i < g->numNodes; ++i) {
      Vector<double> p;
      curve->GetNodeCoordinate(p, g->nodes[i], false);
      EXPECT_NEAR(g->nVec[i][0], (p[0] - 1) / 1.5, 1e-12) << shape;
      EXPECT_NEAR(g->nVec[i][1], (p[1] - 1) / 1.5, 1e-12) << shape;
      // Comparing the texts covers size and components in one check, to the precision that
      // ToString prints. In 2-D tMaxVec repeats the normal, and tMinVec is the direction along the
      // curve.
      EXPECT_EQ(g->tMaxVec[i].ToString(), g->nVec[i].ToString());
      EXPECT_NEAR(g->maxCurv[i], 1 / 1.5, 1e-12) << shape;
      EXPECT_NEAR(Dot(g->tMinVec[i], g->nVec[i]), 0.0, 1e-15);
    }
  }
  // The sphere is accepted on a 3-D grid but must be refused on this 2-D one.
  auto curve = Cloud(2, arc);
  EXPECT_EQ(ErrorOf([&] {
              curve->ComputeGeometryOfSimpleType(0, Layer(Shape("sphere", "", 0, 0, 0)));
            }),
            "You passed an invalid geometry type.");
}

//! The reader's layer definition for a file with the standard columns.
std::shared_ptr<ParamNode> ReadLayer(const std::string& file, const std::string& nodeCol = "1",
                                     const std::string& delimiter = ",") {
  // Columns are one based. The value columns are fixed at 2 to 12 in the order of names: c = 0
  // puts xComp_nVecCol at 2, c = 10 puts maxCurvCol at 12. This is the order of the written
  // header, whose coordinates follow in columns 13 to 15 and are not configured here. The loop
  // bound 11 must equal the number of names.
  std::string cols = "<nodeNumberCol>" + nodeCol + "</nodeNumberCol>";
  const char* names[] = {"xComp_nVecCol", "yComp_nVecCol", "zComp_nVecCol", "xComp_tMinVecCol",
                         "yComp_tMinVecCol", "zComp_tMinVecCol", "xComp_tMaxVecCol", "yComp_tMaxVecCol",
                         "zComp_tMaxVecCol", "minCurvCol", "maxCurvCol"};
  for (int c = 0; c < 11; ++c)
    cols += std::string("<") + names[c] + ">" + std::to_string(c + 2) + "</" + names[c] + ">";
  return Layer("<fromInputFile><name>" + file + "</name><delimiter>" + delimiter +
               "</delimiter><commentCharacter>#</commentCharacter>" + cols + "</fromInputFile>");
}

TEST(SurfGeometry, FileWrittenAndReadBackReproducesTheRecord) {
  TempDir dir;
  auto grid = GmshSphere(dir);
  Domain dom(nullptr);
  grid->ComputeGeometryOfSimpleType(0, Layer(Shape("sphere", "", 0.1, 0.2, 0.3)));
  // This is a copy. Reading the file sets the record of the same region again, and a reference
  // could end up being compared with itself.
  const NodeGeometry before = *grid->GetNodeGeometry(0);
  const std::string file = dir.File("out/geometry.csv");
  grid->WriteGeometryToFile(Layer("", "<outputFile><name>" + file +
                                         "</name><delimiter>;</delimiter><commentCharacter>#</commentCharacter></outputFile>"));
  const std::string text = ReadFile(file);
  // The inner find gives the end of the first line and the outer one searches on from the next
  // character, so exactly the two header lines are compared, without the second newline.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
            "# --- Nodal Geometry ---\n#nodeNumber;nVecX;nVecY;nVecZ;tMinVecX;tMinVecY;tMinVecZ;tMaxVecX;"
            "tMaxVecY;tMaxVecZ;minCurv;maxCurv;xCoord;yCoord;zCoord");
  // Both header lines begin with the configured comment character, so the reader passes over them.
  // The delimiter must be the semicolon used for writing.
  grid->ReadGeometryFromFile(ReadLayer(file, "1", ";"));
  const NodeGeometry& after = *grid->GetNodeGeometry(0);
  ASSERT_EQ(after.numNodes, before.numNodes);
  for (UInt i = 0; i < before.numNodes; ++i)
    for (UInt d = 0; d < 3; ++d) {
      EXPECT_NEAR(after.nVec[i][d], before.nVec[i][d], 1e-14);
      EXPECT_NEAR(after.tMinVec[i][d], before.tMinVec[i][d], 1e-14);
      EXPECT_NEAR(after.tMaxVec[i][d], before.tMaxVec[i][d], 1e-14);
      EXPECT_NEAR(after.maxCurv[i], before.maxCurv[i], 1e-13);
    }
}

TEST(SurfGeometry, BadGeometryFilesNameTheFileAndLine) {
  TempDir dir;
  auto grid = Cloud(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Twelve fields: node 1, normal (0, 0, 1), tangents (1, 0, 0) and (0, 1, 0), and both curvatures
  // 0.
  const std::string good = "1,0,0,1,1,0,0,0,1,0,0,0\n";
  struct Case {
    std::string content;
    std::string nodeCol, delimiter;
    std::string message; // after "Geometry file '<file>', "
  };
  const std::vector<Case> cases = {
      {"# head\n" + good + "2,0,0,1\n", "1", ",", "line 3: the line has 4 fields, column 5 is configured"},
      {"two,0,0,1,1,0,0,0,1,0,0,0\n", "1", ",", "line 1: the node number 'two' is no unsigned integer"},
      {"7,0,0,1,1,0,0,0,1,0,0,0\n", "1", ",", "line 1: cannot find 7 in vector of size 3"},
      {"1,0,x,1,1,0,0,0,1,0,0,0\n", "1", ",", "line 1: 'x' in column 3 is no number"},
      {good, "0", ",", "column"},
      {good, "1", "", "delimiter"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File("bad.csv");
    WriteFile(file, c.content);
    const std::string message = ErrorOf([&] { grid->ReadGeometryFromFile(ReadLayer(file, c.nodeCol, c.delimiter)); });
    // Bad layer parameters are reported with a different prefix and without a line number, so
    // these two messages are compared in full.
    if (c.message == "column")
      EXPECT_EQ(message, "Wrong parameters for reading geometry file: Column indices need to be one based. "
                         "(geometry file '" + file + "')");
    else if (c.message == "delimiter")
      EXPECT_EQ(message, "Wrong parameters for reading geometry file: Comment and delimiter strings need "
                         "to be single characters! (geometry file '" + file + "')");
    else
      EXPECT_EQ(message, "Geometry file '" + file + "', " + c.message);
  }
  // A comment line is skipped, a blank-led comment is not; order may differ from the region's.
  WriteFile(dir.File("order.csv"), "#c\n3,0,0,1,1,0,0,0,1,0,0,0.5\n1,0,0,-1,1,0,0,0,1,0,0,2\n");
  grid->ReadGeometryFromFile(ReadLayer(dir.File("order.csv")));
  auto geo = grid->GetNodeGeometry(0);
  // Rows are matched by node number and not by position: the row of node 3 comes first but fills
  // index 2, and node 1 fills index 0. Node 2 has no row, so its normal stays empty.
  EXPECT_EQ(geo->maxCurv[0], 2.0);
  EXPECT_EQ(geo->maxCurv[2], 0.5);
  EXPECT_EQ(geo->nVec[1].GetSize(), 0u);
  WriteFile(dir.File("blank.csv"), "  #c\n");
  EXPECT_EQ(ErrorOf([&] { grid->ReadGeometryFromFile(ReadLayer(dir.File("blank.csv"))); }),
            "Geometry file '" + dir.File("blank.csv") + "', line 1: the node number '#c' is no unsigned integer");
}

} // namespace
} // namespace Tessaron::Test

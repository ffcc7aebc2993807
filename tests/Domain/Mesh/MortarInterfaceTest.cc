/*
 * Checks the intersection meshes that mortar interfaces compute between two touching grid sides,
 * at rest and in motion. A typical test builds a grid whose parameters hold the interface
 * definition, lets ReadInterfaces compute the pieces, and compares their areas, nodes and region
 * names with exact values or an external polygon reference. Pieces turns the computed element list
 * into areas and centroids for these comparisons. Moving cases need a MotionDomain alive before
 * the interface is read, and a new time takes effect through ResetIntersection followed by
 * ComputeIntersection.
 */
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "Utils/mathParser/MathParser.hh"
#include "MeshTestSupport.hh"
#include "MortarTestSupport.hh"
#include "support/CapturedOutput.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

struct Piece {
  double area;
  double centroid[3];
  // Element numbers of the two surface elements whose overlap holds this piece; several pieces may
  // carry the same pair.
  UInt primary, secondary;
};

//! Area and centroid of every piece, in list order.
std::vector<Piece> Pieces(GridVRT& grid, const MortarInterface& iface) {
  std::vector<Piece> pieces;
  auto list = iface.GetElemList();
  for (UInt i = 0; i < list->GetSize(); ++i) {
    // The cast result is used unchecked, so the list must hold mortar elements, which carry the
    // primary and secondary pointers.
    auto* piece = dynamic_cast<MortarNcSurfElem*>(list->GetNcSurfElem(i));
    StdVector<Vector<double>> corners;
    for (UInt node : piece->connect) {
      Vector<double> c;
      // The last argument false asks for the coordinates without motion offsets. Nodes made for
      // the pieces have none, so this is their real position even after a motion step.
      grid.GetNodeCoordinate(c, node, false);
      corners.Push_back(c);
    }
    // Shoelace sums over the xy projection. For the unit square from the origin the cross terms
    // are 0, 1, 1, 0, so area is 1 and cx is (2 + 1) / 6 = 0.5.
    double area = 0.0, cx = 0.0, cy = 0.0;
    for (UInt k = 0; k < corners.GetSize(); ++k) {
      const Vector<double>& p = corners[k];
      const Vector<double>& q = corners[(k + 1) % corners.GetSize()];
      const double cross = p[0] * q[1] - q[0] * p[1];
      area += 0.5 * cross;
      cx += (p[0] + q[0]) * cross / 6.0;
      cy += (p[1] + q[1]) * cross / 6.0;
    }
    // The centroid divides by the signed area, so the sign cancels for clockwise corners; only the
    // stored area is made positive. The z entry is 0 because just x and y are compared later.
    pieces.push_back({std::abs(area), {cx / area, cy / area, 0.0}, piece->primaryElem->elemNum,
                      piece->secondaryElem->elemNum});
  }
  return pieces;
}

//! Whether the point lies in the element's projection on the xy plane.
bool InsideXY(GridVRT& grid, UInt elemNum, const double* p) {
  StdVector<UInt> nodes;
  grid.GetElemNodes(nodes, elemNum);
  // Holds the turning sense of the first edge that decides. The point is inside when it lies on
  // the same side of all edges, so the corners may run either way round, but the element must be
  // convex.
  double sign = 0.0;
  for (UInt k = 0; k < nodes.GetSize(); ++k) {
    Vector<double> a, b;
    grid.GetNodeCoordinate(a, nodes[k], false);
    grid.GetNodeCoordinate(b, nodes[(k + 1) % nodes.GetSize()], false);
    const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    // A point on the line through an edge counts for neither side, so border points are accepted
    // instead of failing on round-off.
    if (std::abs(cross) < 1e-14)
      continue;
    if (sign == 0.0)
      sign = cross;
    else if (sign * cross < 0)
      return false;
  }
  return true;
}

//! Exact overlap area of two axis-parallel element boxes (the quadrilateral case).
double BoxOverlap(GridVRT& grid, UInt e1, UInt e2) {
  // First index is the element, second the axis (x, y).
  double lo[2][2], hi[2][2];
  for (int e = 0; e < 2; ++e) {
    StdVector<UInt> nodes;
    grid.GetElemNodes(nodes, e == 0 ? e1 : e2);
    // Start values far outside any test grid, so the first node replaces them on both axes.
    lo[e][0] = lo[e][1] = 1e9;
    hi[e][0] = hi[e][1] = -1e9;
    for (UInt node : nodes) {
      Vector<double> c;
      grid.GetNodeCoordinate(c, node, false);
      for (int d = 0; d < 2; ++d) {
        lo[e][d] = std::min(lo[e][d], c[d]);
        hi[e][d] = std::max(hi[e][d], c[d]);
      }
    }
  }
  // The overlap is the product of the interval overlaps per axis. Cells [0, 0.25] and [0.2, 0.4]
  // share 0.05 along x. Clamping at 0 matters: two negative gaps, from boxes apart on both axes,
  // would otherwise multiply to a positive area.
  double area = 1.0;
  for (int d = 0; d < 2; ++d)
    area *= std::max(0.0, std::min(hi[0][d], hi[1][d]) - std::max(lo[0][d], lo[1][d]));
  return area;
}

//! Meshes of the two sides: by gmsh or structured, in triangles or quadrilaterals.
struct SquareMeshes {
  bool triangles;
  bool gmsh;
  // Cells per side of the lower (primary) and the upper (secondary) mesh.
  UInt n1, n2;
};

class MortarSquares : public testing::TestWithParam<SquareMeshes> {};

// Runs the polygon method on two independent meshes of the same square and checks that the pieces
// cover it once, lie within their elements and are stored in the grid under the expected names.
TEST_P(MortarSquares, PiecesTileTheSquareInsideBothElements) {
  const SquareMeshes meshes = GetParam();
  const bool triangles = meshes.triangles;
  // Must live to the end of the test, since both the gmsh output and the file for the reference
  // script are written here.
  TempDir dir;
  auto grid = meshes.gmsh ? Blocks(Gmsh(meshes.n1, triangles, dir), Gmsh(meshes.n2, triangles, dir),
                                   Params(Interface("iface")))
                          : Blocks(meshes.n1, meshes.n2, triangles, Params(Interface("iface")));
  // Taken before the interface is read, because computing the pieces adds nodes to the grid.
  const UInt nodesBefore = grid->GetNumNodes();
  MortarInterface& iface = ReadInterfaces(*grid);
  EXPECT_TRUE(iface.IsCoplanar());
  EXPECT_EQ(iface.GetIntersectionMethod(), MortarInterface::METHOD_POLYGONS);
  const std::vector<Piece> pieces = Pieces(*grid, iface);
  ASSERT_FALSE(pieces.empty());
  double sum = 0.0;
  // Sums the pieces per element pair, since the reference knows only the whole overlap of two
  // elements and not how it was split.
  std::map<std::pair<UInt, UInt>, double> pairArea;
  for (const Piece& piece : pieces) {
    sum += piece.area;
    pairArea[{piece.primary, piece.secondary}] += piece.area;
    EXPECT_TRUE(InsideXY(*grid, piece.primary, piece.centroid));
    EXPECT_TRUE(InsideXY(*grid, piece.secondary, piece.centroid));
  }
  // A gap between pieces would lower the sum and a doubly covered spot would raise it; the
  // centroid checks alone would notice neither.
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Each pair's area against shapely's polygon intersection of the two elements.
  nlohmann::json pairs = nlohmann::json::array();
  // Corners of a surface element as x, y pairs in connect order, as the script receives them.
  auto polygon = [&](UInt elemNum) {
    nlohmann::json corners = nlohmann::json::array();
    StdVector<UInt> nodes;
    grid->GetElemNodes(nodes, elemNum);
    for (UInt node : nodes) {
      Vector<double> c;
      grid->GetNodeCoordinate(c, node, false);
      corners.push_back({c[0], c[1]});
    }
    return corners;
  };
  for (const auto& [pair, area] : pairArea)
    pairs.push_back({{"primary", polygon(pair.first)}, {"secondary", polygon(pair.second)}, {"area", area}});
  WriteFile(dir.File("pairs.json"), nlohmann::json{{"pairs", pairs}}.dump());
  // The script does the comparison itself and reports it through its exit code, 0 meaning
  // agreement.
  EXPECT_EQ(RunCommand("PYTHONPATH=" VRT_MESH_TEST_DIR " " + Python() + " " VRT_MESH_TEST_DIR
                       "/mortar_reference.py check " + dir.File("pairs.json")),
            0);
  // Stored as a surface region named like the interface, with its node list.
  EXPECT_EQ(grid->GetRegionName(iface.GetIntersectionRegion()), "iface");
  EXPECT_EQ(grid->GetNumSurfElems(iface.GetIntersectionRegion()), pieces.size());
  EXPECT_EQ(grid->GetEntityDim("iface"), 2u);
  // The interface's node list must hold as many nodes as the computation added, so no helper node
  // may be left in the grid unlisted.
  EXPECT_EQ(grid->GetNumNamedNodes("iface_nodes"), grid->GetNumNodes() - nodesBefore);
  // The box pre-filter keeps far fewer candidates than all pairs.
  if (meshes.n1 >= 4) {
    // Regions 2 and 3 are the primary and secondary surfaces. For the crossed triangles with 5 and
    // 7 cells per side they have 50 and 98 elements, so fewer than 2450 of the 4900 pairs may
    // remain.
    EXPECT_LT(iface.GetNumCandidatePairs(), grid->GetNumSurfElems(2) * grid->GetNumSurfElems(3) / 2);
  }
}

// The box filter may only save work, never change the result. Both grids are built by the
// structured mesher whatever the parameter's gmsh flag says, so they start out identical.
TEST_P(MortarSquares, PreFilteredAndAllPairsRunsAgree) {
  const SquareMeshes meshes = GetParam();
  auto filtered = Blocks(meshes.n1, meshes.n2, meshes.triangles, Params(Interface("iface")));
  auto all = Blocks(meshes.n1, meshes.n2, meshes.triangles, Params(Interface("iface")));
  MortarInterface& a = ReadInterfaces(*filtered);
  // The switch is set on the class and not on one interface, so it also governs interfaces read
  // later. It is turned back on right after the second read to keep other tests unaffected.
  MortarInterface::SetBoxPreFilter(false);
  MortarInterface& b = ReadInterfaces(*all);
  MortarInterface::SetBoxPreFilter(true);
  // Without the filter the candidates are the full product of the two element counts.
  EXPECT_EQ(b.GetNumCandidatePairs(), filtered->GetNumSurfElems(2) * filtered->GetNumSurfElems(3));
  ASSERT_EQ(a.GetElemList()->GetSize(), b.GetElemList()->GetSize());
  for (UInt i = 0; i < a.GetElemList()->GetSize(); ++i) {
    const NcSurfElem* x = a.GetElemList()->GetNcSurfElem(i);
    const NcSurfElem* y = b.GetElemList()->GetNcSurfElem(i);
    // Comparing node numbers, not just positions, also demands that both runs create their nodes
    // in the same order.
    EXPECT_EQ(ToStd(x->connect), ToStd(y->connect));
    EXPECT_EQ(x->type, y->type);
  }
  EXPECT_EQ(filtered->GetNumNodes(), all->GetNumNodes());
}

INSTANTIATE_TEST_SUITE_P(, MortarSquares,
                         testing::Values(SquareMeshes{true, true, 4, 5}, SquareMeshes{false, true, 4, 5},
                                         SquareMeshes{true, false, 2, 3}, SquareMeshes{true, false, 5, 7}),
                         [](const auto& info) {
                           // Builds names such as GmshTriangles4x5. They must be unique and
                           // limited to letters, digits and underscores for googletest to accept
                           // them.
                           return std::string(info.param.gmsh ? "Gmsh" : "Crossed") +
                                  (info.param.triangles ? "Triangles" : "Quadrilaterals") +
                                  std::to_string(info.param.n1) + "x" + std::to_string(info.param.n2);
                         });

TEST(MortarInterface, CoaxialRectangleCoveringThePrimaryCreatesNoNode) {
  // The upper block (secondary) is one quadrilateral covering the lower one.
  auto grid = Blocks(1, 1, false, Params(Interface("iface", "<intersectionMethod>coaxi</intersectionMethod>")));
  WarningRecorder warnings;
  // Compared at the end to show that the covered primary element is reused with its own nodes.
  const UInt nodesBefore = grid->GetNumNodes();
  MortarInterface& iface = ReadInterfaces(*grid);
  EXPECT_EQ(iface.GetIntersectionMethod(), MortarInterface::METHOD_COAXIAL);
  ASSERT_EQ(iface.GetElemList()->GetSize(), 1u);
  const NcSurfElem* piece = iface.GetElemList()->GetNcSurfElem(0);
  EXPECT_EQ(piece->type, ET_QUAD4);
  StdVector<UInt> primaryNodes;
  grid->GetElemNodes(primaryNodes, dynamic_cast<const MortarNcSurfElem*>(piece)->primaryElem->elemNum);
  // Equal lists mean the same nodes in the same order, not copies at the same places.
  EXPECT_EQ(ToStd(piece->connect), ToStd(primaryNodes));
  EXPECT_EQ(grid->GetNumNodes(), nodesBefore);
  ASSERT_FALSE(warnings.messages.empty());
  // A search from position 0 that returns 0 is a test for the prefix, so the rest of the warning
  // may be worded freely.
  EXPECT_EQ(warnings.messages[0].rfind("You provided the intersection method 'coaxi'", 0), 0u);
}

TEST(MortarInterface, CoaxialRectanglesOfTwoMeshesTileTheSquare) {
  auto grid = Blocks(4, 5, false, Params(Interface("iface", "<intersectionMethod>coaxi</intersectionMethod>")));
  // Choosing this method raises a warning, as the test above shows; the recorder takes it.
  WarningRecorder warnings;
  MortarInterface& iface = ReadInterfaces(*grid);
  double sum = 0.0;
  for (const Piece& piece : Pieces(*grid, iface)) {
    sum += piece.area;
    // Axis-parallel cells make the box overlap exact. Cells of 1/4 and 1/5 that share a corner at
    // the origin overlap in 0.2 x 0.2 = 0.04.
    EXPECT_NEAR(piece.area, BoxOverlap(*grid, piece.primary, piece.secondary), 1e-14);
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(MortarInterface, SegmentCodesOfTheGeometryKernel) {
  // The grid only serves to obtain an interface object; the kernel methods below work on the
  // points passed in.
  auto grid = Blocks(1, 1, false, Params(Interface("iface")));
  MortarInterface& iface = ReadInterfaces(*grid);
  auto P = [](double x, double y) {
    Vector<double> v(3, 0.0);
    v[0] = x;
    v[1] = y;
    return v;
  };
  // Segment A runs from a0 to a1 and segment B from b0 to b1; the code depends on which is which
  // and on their directions.
  struct Case {
    Vector<double> a0, a1, b0, b1;
    int code;
  };
  const std::vector<Case> cases = {
      {P(0, 0), P(1, 0), P(0, 0), P(0, 1), 8},       // common start points
      {P(0.5, 0), P(0.5, 1), P(0, 0), P(1, 0), 4},   // A starts inside B
      {P(0, -1), P(0, 1), P(-1, 0), P(1, 0), 3},     // proper crossing
      {P(0, 0), P(1, 0), P(2, -1), P(2, 1), 2},      // beyond A's end
      {P(0, 0), P(1, 0), P(0.5, 1), P(0.5, 2), 1},   // outside B
      {P(0, 0), P(1, 0), P(0, 1), P(1, 1), 0},       // parallel
      {P(1, 0), P(2, 0), P(0, 0), P(3, 0), 4},       // collinear, A0 on B
      {P(0, 0), P(2, 0), P(1, 0), P(3, 0), 5},       // collinear, A1 on B
      {P(0, 0), P(3, 0), P(1, 0), P(2, 0), 6},       // collinear, B0 on A
  };
  for (const Case& c : cases) {
    Vector<double> point;
    // The point output is not compared, only the returned code. The coordinates are streamed so
    // that a failure shows which row broke.
    EXPECT_EQ(iface.IntersectSegments(c.a0, c.a1, c.b0, c.b1, point), c.code) << c.a0 << c.a1 << c.b0 << c.b1;
  }
  // Polygon clipping: two unit squares shifted by half give a quarter.
  StdVector<Vector<double>> A, B, result;
  for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
    A.Push_back(P(xy.first, xy.second));
    // B is A moved by 0.5 on both axes, so the overlap is the square from 0.5 to 1 with area 0.25.
    B.Push_back(P(xy.first + 0.5, xy.second + 0.5));
  }
  ASSERT_TRUE(iface.ClipPolygons(A, B, result));
  // A set drops the starting corner, the direction and repeated corners, which the clipping may
  // choose freely. Exact comparison is possible since 0.5 and 1 have no rounding error as doubles.
  std::set<std::pair<double, double>> corners;
  for (const Vector<double>& p : result)
    corners.insert({p[0], p[1]});
  EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0.5, 0.5}, {1, 0.5}, {1, 1}, {0.5, 1}}));
}

//! A 2-D grid of two quadrilateral strips meeting along y = 0 with their own
//! nodes there: below n1 cells along x in [0, 1], above n2 cells in [shift, 1 + shift].
std::unique_ptr<GridVRT> Strips(UInt n1, UInt n2, double shift, std::shared_ptr<ParamNode> param) {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems, surfs;
  auto strip = [&](UInt n, double y0, double y1, double x0, RegionIdType vol, RegionIdType surf) {
    // Nodes already present; the second strip numbers on from here, so the strips share no node
    // even where their coordinates coincide.
    const UInt base = UInt(coords.size());
    // Writes the lower row of n + 1 nodes and then the upper row, the layout on which the connect
    // formulas below rely.
    for (double y : {y0, y1})
      for (UInt i = 0; i <= n; ++i)
        coords.push_back({x0 + double(i) / n, y});
    for (UInt i = 0; i < n; ++i) {
      // Counter-clockwise corners, with the upper row n + 1 numbers further on. In the first strip
      // with n = 4 the first cell is 1, 2, 7, 6.
      const UInt a = base + 1 + i, b = base + 2 + i, c = base + 2 + i + n + 1, d = base + 1 + i + n + 1;
      elems.push_back({ET_QUAD4, vol, {a, b, c, d}});
      // The strip below y = 0 offers its top edge and the one above its bottom edge, both directed
      // along +x.
      surfs.push_back(y0 < 0 ? ElemSpec{ET_LINE2, surf, {d, c}} : ElemSpec{ET_LINE2, surf, {a, b}});
    }
  };
  // The region ids are positions in the name list given to MakeGrid below, so that order and these
  // numbers belong together.
  strip(n1, -1.0, 0.0, 0.0, 0, 2);
  strip(n2, 0.0, 1.0, shift, 1, 3);
  elems.insert(elems.end(), surfs.begin(), surfs.end());
  auto grid = MakeGrid(2, {"lower", "upper", "primary", "secondary"}, coords, elems, nullptr, param);
  // Initialisation prints to standard output; it is captured and dropped to keep the test log
  // readable.
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  return grid;
}

TEST(MortarInterface, LinesIn2DSumToTheSharedLength) {
  auto grid = Strips(4, 5, 0.0, Params(Interface("iface")));
  MortarInterface& iface = ReadInterfaces(*grid);
  EXPECT_EQ(iface.GetIntersectionMethod(), MortarInterface::METHOD_LINES);
  double length = 0.0;
  auto list = iface.GetElemList();
  for (UInt i = 0; i < list->GetSize(); ++i) {
    const NcSurfElem* piece = list->GetNcSurfElem(i);
    // A fatal check, because the next lines read exactly two connect entries.
    ASSERT_EQ(piece->type, ET_LINE2);
    Vector<double> a, b;
    grid->GetNodeCoordinate(a, piece->connect[0], false);
    grid->GetNodeCoordinate(b, piece->connect[1], false);
    length += std::abs(b[0] - a[0]);
  }
  EXPECT_NEAR(length, 1.0, 1e-14);
  EXPECT_EQ(list->GetSize(), 8u); // 4 + 5 cells, one breakpoint in common: 0 and 1 only
}

TEST(MortarInterface, LinesTouchingAtAnEndPointGiveNothing) {
  // The upper strip starts where the lower one ends.
  auto grid = Strips(1, 1, 1.0, Params(Interface("iface")));
  EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*grid); }),
            "No intersection elements were computed for non-conforming interface 'iface'. Please "
            "check your mesh file. Different precision of interface neighbors?");
  // The failed interface must not stay behind in the grid's list.
  EXPECT_TRUE(grid->GetNcInterfaces().GetSize() == 0);
}

TEST(MortarInterface, RefusalsNameTheInterface) {
  struct Case {
    std::string xml;
    bool twoD;
    std::string message;
  };
  // The rows also fix the order of the checks. Row a has both regions missing and must name the
  // primary. Row d is on a 3-D grid, which row e shows to be refused for cake pieces too, yet the
  // conflicting projections are reported first. In row f both sides cover x from 0 to 1 on y = 0,
  // so their boxes coincide.
  const std::vector<Case> cases = {
      {Interface("a", "", "nowhere", "alsoNowhere"), false, "Cannot find primary region of ncInterface: 'a'."},
      {Interface("b", "", "primary", "nowhere"), false, "Cannot find secondary region of ncInterface 'b'."},
      {Interface("d", "<mutualProjection>yes</mutualProjection><cakePieceProjection>yes</cakePieceProjection>"),
       false, "Both mutual and cake-piece projection methods are specified. Only one of them can be used at a time."},
      {Interface("e", "<cakePieceProjection>yes</cakePieceProjection>"), false,
       "Rotated mutual projection is only supported for 2D grids"},
      {Interface("f", "<cakePieceProjection>yes</cakePieceProjection>"), true,
       "Bounding boxes for cake-piece projection entirely overlap. Intersection is not unique!"},
  };
  for (const Case& c : cases) {
    auto grid = c.twoD ? Strips(1, 1, 0.0, Params(c.xml)) : Blocks(1, 1, false, Params(c.xml));
    // Counted before the read, to show below that a refused definition adds neither nodes nor
    // regions.
    const UInt nodes = grid->GetNumNodes(), regions = grid->GetNumRegions();
    EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*grid); }), c.message);
    EXPECT_EQ(grid->GetNcInterfaces().GetSize(), 0u);
    EXPECT_EQ(grid->GetNumNodes(), nodes);
    EXPECT_EQ(grid->GetNumRegions(), regions);
  }
}

TEST(MortarInterface, OtherSpellingsOfCoaxiSelectPolygons) {
  auto grid = Blocks(1, 1, false, Params(Interface("iface", "<intersectionMethod>Coaxi</intersectionMethod>")));
  MortarInterface& iface = ReadInterfaces(*grid);
  // The keyword is matched with its case: Coaxi is neither refused nor taken as coaxi, and
  // polygons are used.
  EXPECT_EQ(iface.GetIntersectionMethod(), MortarInterface::METHOD_POLYGONS);
}

TEST(MortarInterface, NoInterfaceListCreatesNothing) {
  auto grid = Blocks(1, 1, false, Xerces::ParseString("<sim><domain/></sim>"));
  // Called directly because ReadInterfaces returns the first entry of the interface list, and here
  // the list stays empty.
  grid->ReadNcInterfaces();
  EXPECT_EQ(grid->GetNcInterfaces().GetSize(), 0u);
}

//! The definition with passiveGeomUpdate switched on.
std::string Passive(std::string xml) {
  // Has to match the text Interface writes, character for character; if it is not found, replace
  // throws std::out_of_range.
  const std::string off = "<passiveGeomUpdate>no</passiveGeomUpdate>";
  return xml.replace(xml.find(off), off.size(), "<passiveGeomUpdate>yes</passiveGeomUpdate>");
}

// A definition whose secondary side, the upper block, moves in the default coordinate system. The
// keys carry the displacement expressions, one per dimension of the grid.
std::string Motion(const std::string& keys) {
  return Interface("iface", "<generalMotion><coordSysId>default</coordSysId><movingSide>secondary"
                            "</movingSide><ALESystem>no</ALESystem>" + keys + "</generalMotion>");
}

//! Sum of the piece areas.
double TotalArea(GridVRT& grid, const MortarInterface& iface) {
  double sum = 0.0;
  for (const Piece& piece : Pieces(grid, iface))
    sum += piece.area;
  return sum;
}

TEST(MortarMotion, GeneralMotionStoresOneRegionPerStepWithTheOffsets) {
  auto grid = Blocks(2, 3, true, Params(Motion("<displace1>0.1*t</displace1><displace2>0</displace2>"
                                               "<displace3>0</displace3>")));
  // Has to exist before the interface is read, since a moving interface looks up its coordinate
  // system and time variable in the domain.
  MotionDomain motion(grid.get());
  WarningRecorder warnings;
  MortarInterface& iface = ReadInterfaces(*grid);
  EXPECT_TRUE(iface.IsMoving());
  EXPECT_EQ(grid->GetRegionId("iface_t0", true), iface.GetIntersectionRegion());
  EXPECT_NEAR(TotalArea(*grid, iface), 1.0, 1e-12);
  StdVector<UInt> moving;
  // Region 1 is the whole upper block, so the offsets are checked on its volume nodes and not only
  // on the interface.
  grid->GetNodesByRegion(moving, 1);
  for (int step = 1; step <= 2; ++step) {
    motion.SetTime(step);
    testing::internal::CaptureStdout();
    // The reset comes first: without it the next computation leaves the nodes and pieces as they
    // are, as the end of this test shows.
    iface.ResetIntersection();
    iface.ComputeIntersection();
    testing::internal::GetCapturedStdout();
    EXPECT_GE(grid->GetRegionId("iface_t" + std::to_string(step), true), 0);
    for (UInt node : moving) {
      Vector<double> now, start;
      grid->GetNodeCoordinate(now, node, true);
      grid->GetNodeCoordinate(start, node, false);
      // Offsets count from the start position and do not add up over the steps: at step 2 the
      // shift is 0.2, not 0.1 + 0.2.
      EXPECT_NEAR(now[0] - start[0], 0.1 * step, 1e-15);
      EXPECT_EQ(now[1], start[1]);
    }
    // The secondary block slid by 0.1 t along x: the overlap shrinks.
    double area = 0.0;
    for (const Piece& piece : Pieces(*grid, iface))
      area += piece.area; // nodes of the pieces are new grid nodes without offsets
    EXPECT_NEAR(area, 1.0 - 0.1 * step, 1e-12);
  }
  // A second computation without a reset does not move the nodes again.
  const UInt pieces = iface.GetElemList()->GetSize();
  // The count must stay the same, so a repeated call neither appends pieces nor doubles them.
  iface.ComputeIntersection();
  EXPECT_EQ(iface.GetElemList()->GetSize(), pieces);
}

TEST(MortarMotion, ConstantExpressionsWarnAndStayStationary) {
  auto grid = Blocks(1, 1, false, Params(Motion("<displace1>0.1</displace1><displace2>2</displace2>"
                                               "<displace3></displace3>")));
  MotionDomain motion(grid.get());
  WarningRecorder warnings;
  MortarInterface& iface = ReadInterfaces(*grid);
  EXPECT_FALSE(iface.IsMoving());
  // One warning for 0.1, one for 2 and a closing one for the interface. The check is fatal because
  // the entries are indexed next.
  ASSERT_EQ(warnings.messages.size(), 3u);
  EXPECT_EQ(warnings.messages[0], "Offset expression '0.1' is not time dependent. Motion remains deactivated.");
  EXPECT_EQ(warnings.messages[1], "Offset expression '2' is not time dependent. Motion remains deactivated.");
  EXPECT_EQ(warnings.messages[2], "You supplied constant expressions for displacements for moving "
                                  "ncInterface 'iface'. The interface is assumed stationary.");
  // A stationary interface keeps the plain name, without the step suffix _t0 that a moving one
  // gets.
  EXPECT_EQ(grid->GetRegionName(iface.GetIntersectionRegion()), "iface");
}

TEST(MortarMotion, RotationTurnsTheMovingNodesBySixRpmTDegrees) {
  const std::string xml = Interface("iface", "<rotation><coordSysId>cyl</coordSysId><movingSide>secondary"
                                             "</movingSide><ALESystem>no</ALESystem><rpm>2.5</rpm></rotation>");
  auto grid = Blocks(2, 2, false, Params(xml));
  MotionDomain motion(grid.get());
  Vector<double> origin(3, 0.0);
  // The axis passes through the middle of the unit square, so the upper block turns on the spot
  // and the sides keep overlapping.
  origin[0] = origin[1] = 0.5;
  Matrix<double> identity(3, 3);
  for (UInt i = 0; i < 3; ++i)
    identity[i][i] = 1.0;
  // Registered before the read, because the definition refers to the system by the name cyl.
  motion.dom.AddCoordSystem(std::make_shared<CylindricCoordSystem>("cyl", grid.get(), origin, identity));
  MortarInterface& iface = ReadInterfaces(*grid);
  ASSERT_TRUE(iface.IsMoving());
  // One revolution per minute is 360 / 60 = 6 degrees per second, so 2.5 rpm for 2 seconds gives
  // 30 degrees.
  const double t = 2.0, degrees = 6.0 * 2.5 * t, angle = degrees * std::acos(-1.0) / 180.0;
  motion.SetTime(t);
  testing::internal::CaptureStdout();
  iface.ResetIntersection();
  iface.ComputeIntersection();
  testing::internal::GetCapturedStdout();
  StdVector<UInt> moving;
  grid->GetNodesByRegion(moving, 1);
  for (UInt node : moving) {
    Vector<double> now, start;
    grid->GetNodeCoordinate(now, node, true);
    grid->GetNodeCoordinate(start, node, false);
    // Position relative to the axis; the expected values below are the plane rotation of it,
    // counter-clockwise for positive rpm.
    const double x = start[0] - 0.5, y = start[1] - 0.5;
    EXPECT_NEAR(now[0], 0.5 + std::cos(angle) * x - std::sin(angle) * y, 1e-13);
    EXPECT_NEAR(now[1], 0.5 + std::sin(angle) * x + std::cos(angle) * y, 1e-13);
    EXPECT_NEAR(now[2], start[2], 1e-15);
  }
  // The turned square overlaps the fixed one by the area of their intersection.
  EXPECT_GT(TotalArea(*grid, iface), 0.8);
}

TEST(MortarMotion, RefusalsOfMotions) {
  struct Case {
    std::string xml;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Motion("<displace1>t</displace1><displace2>0</displace2>"),
       "You specified 2 displace expressions for a moving interface, for a 3 dimensional problem.\n"
       "You must provide exactly as many math parser expressions as there are dimensions in the "
       "coordinate system."},
      {Interface("iface", "<generalMotion><coordSysId>default</coordSysId><movingSide>left</movingSide>"
                          "<ALESystem>no</ALESystem><displace1>t</displace1><displace2>0</displace2>"
                          "<displace3>0</displace3></generalMotion>"),
       "ncInterface 'iface': movingSide must be 'primary' or 'secondary', not 'left'"},
      {Interface("iface", "<rotation><coordSysId>default</coordSysId><movingSide>primary</movingSide>"
                          "<ALESystem>no</ALESystem><rpm>1</rpm></rotation>"),
       "For a rotating ncInterface the coordinate system must be either polar (in 2D) of cylindrical (3D)."},
      {Passive(Interface("iface")),
       "You must specify which side is moved when passiveGeomUpdate is activated!"},
  };
  for (const Case& c : cases) {
    auto grid = Blocks(1, 1, false, Params(c.xml));
    // Created anew in each pass and gone at its end, so that no domain is left for the check after
    // the loop.
    MotionDomain motion(grid.get());
    const UInt nodes = grid->GetNumNodes();
    EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*grid); }), c.message);
    EXPECT_EQ(grid->GetNumNodes(), nodes);
    EXPECT_EQ(grid->GetNcInterfaces().GetSize(), 0u);
  }
  // Without a domain a motion cannot find its coordinate system.
  auto grid = Blocks(1, 1, false, Params(Motion("<displace1>t</displace1><displace2>0</displace2>")));
  // This definition also has one expression too few for a 3-D grid, but the absent domain is
  // reported, so that check comes first.
  EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*grid); }), "ncInterface 'iface': a moving interface needs a domain, and none exists");
}

} // namespace
} // namespace Tessaron::Test

// The pieces of a mortar interface tile the overlap of its two sides once:
// each piece lies inside both elements of its pair, and the summed piece
// area (length in 2-D) is the overlap's, for near-degenerate, coincident and
// curved sides. References: shapely for flat sides, exact geometry for rings
// and cylinders.

#include <array>
#include <cmath>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "MortarTestSupport.hh"

namespace Tessaron::Test {
namespace {

using Point3 = std::array<double, 3>;
using Polygon3 = std::vector<Point3>;

//! Round-off allowance for "inside" on elements of size about one.
constexpr double kInside = 1e-12;

Point3 Coord(const Grid& grid, UInt node, bool updated) {
  Vector<double> c;
  grid.GetNodeCoordinate(c, node, updated);
  // Points of 2-D grids get z = 0, so the same vector helpers serve both dimensions.
  return {c[0], c[1], c.GetSize() > 2 ? c[2] : 0.0};
}

// Keeps the order of the connect list, which the area and inside tests need to walk the boundary.
// With updated set, motion offsets are included.
Polygon3 Corners(const Grid& grid, const StdVector<UInt>& connect, bool updated) {
  Polygon3 poly;
  for (UInt node : connect)
    poly.push_back(Coord(grid, node, updated));
  return poly;
}

Point3 Sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

//! Newell's vector: twice the area times the unit normal.
Point3 AreaVector(const Polygon3& poly) {
  // For a closed polygon the sum does not depend on where the origin lies. The unit square from
  // the origin contributes z parts 0, 1, 1, 0, so the result is (0, 0, 2), of length twice its
  // area.
  Point3 sum{0, 0, 0};
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Point3 c = Cross(poly[k], poly[(k + 1) % poly.size()]);
    for (int d = 0; d < 3; ++d)
      sum[d] += c[d];
  }
  return sum;
}

// The length drops the sign, so clockwise and counter-clockwise polygons give the same area.
double Area(const Polygon3& poly) { return 0.5 * std::sqrt(Dot(AreaVector(poly), AreaVector(poly))); }

//! Whether p lies in the convex polygon projected along n onto the plane
//! through p (distances within tol).
bool InsideAlong(const Polygon3& poly, const Point3& n, const Point3& p, double tol) {
  // Facing sides of two blocks may be numbered in opposite directions. The sense turns the test
  // round for a polygon that runs clockwise about n, so that inside is positive either way.
  const double sense = Dot(AreaVector(poly), n) >= 0 ? 1.0 : -1.0;
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Point3 e = Sub(poly[(k + 1) % poly.size()], poly[k]);
    // Signed distance of p from the edge, given a unit vector n. For the edge from (0,0) to (1,0),
    // n along z and p = (0.5, 0.25) it is 0.25. Dividing by the edge length makes tol a distance
    // instead of an area.
    const double side = sense * Dot(Cross(e, Sub(p, poly[k])), n) / std::sqrt(Dot(e, e));
    if (side < -tol)
      return false;
  }
  return true;
}

//! Each piece inside the secondary element (and on its plane) and inside
//! the primary element seen along the secondary's normal; returns the
//! summed area and fills the area of each pair.
double CheckPieces(const Grid& grid, const MortarInterface& iface, bool primaryMoves,
                   std::map<std::pair<UInt, UInt>, double>* pairArea = nullptr) {
  // Only the primary side may have moved: primaryMoves selects its offset positions, while the
  // secondary is read at its start position. Cases with a moving secondary do not fit this check.
  double sum = 0.0;
  auto list = iface.GetElemList();
  for (UInt i = 0; i < list->GetSize(); ++i) {
    auto* piece = dynamic_cast<MortarNcSurfElem*>(list->GetNcSurfElem(i));
    // Piece nodes are created where the overlap lies at that moment and carry no offsets, so they
    // are read without them.
    const Polygon3 corners = Corners(grid, piece->connect, false);
    const Polygon3 secondary = Corners(grid, piece->secondaryElem->connect, false);
    const Polygon3 primary = Corners(grid, piece->primaryElem->connect, primaryMoves);
    Point3 n = AreaVector(secondary);
    const double len = std::sqrt(Dot(n, n));
    // InsideAlong and the plane check take n as a unit vector; otherwise their results would be
    // scaled by twice the facet area and kInside would lose its meaning.
    for (double& x : n)
      x /= len;
    for (const Point3& p : corners) {
      // On curved interfaces the facets of the two sides lie in different planes; the pieces are
      // laid on the secondary's.
      EXPECT_LT(std::abs(Dot(Sub(p, secondary[0]), n)), kInside) << "piece " << i << " off the secondary plane";
      EXPECT_TRUE(InsideAlong(secondary, n, p, kInside)) << "piece " << i << " outside its secondary";
      // Seen along the secondary's normal, because the primary facet may be tilted or separated by
      // a gap, and a test in its own plane would reject correct pieces.
      EXPECT_TRUE(InsideAlong(primary, n, p, kInside)) << "piece " << i << " outside its primary";
    }
    const double area = Area(corners);
    sum += area;
    // The map is optional. Areas are added up because one pair may own several pieces.
    if (pairArea)
      (*pairArea)[{piece->primaryElem->elemNum, piece->secondaryElem->elemNum}] += area;
  }
  return sum;
}

//! The message of the exception f raises; empty when it raises none.
std::string Refusal(const std::function<void()>& f) {
  // Only Exception is turned into text; anything else passes through and fails the test.
  try {
    f();
  } catch (const Exception& ex) {
    return ex.GetMsg();
  }
  return std::string();
}

// The text contains the interface name, so it fits only definitions called iface.
const std::string kNoPieces = "No intersection elements were computed for non-conforming interface 'iface'. "
                              "Please check your mesh file. Different precision of interface neighbors?";

//! Moves every node of the mesh by at most delta in x and y (a fixed,
//! irregular pattern).
Mesh2D Perturbed(Mesh2D mesh, double delta) {
  // Works on its own copy of the mesh. The pattern depends on the node index alone, so each run
  // sees the same geometry. Border nodes move as well, which makes the overlap differ slightly
  // from the unit square; that is why the expected area comes from the reference script.
  for (std::size_t i = 0; i < mesh.nodes.size(); ++i) {
    mesh.nodes[i][0] += delta * std::sin(12.9898 * double(i) + 1.0);
    mesh.nodes[i][1] += delta * std::cos(78.233 * double(i) + 2.0);
  }
  return mesh;
}

// Slides the whole mesh along x, so a strip of width dx on either side loses its partner.
Mesh2D Shifted(Mesh2D mesh, double dx) {
  for (auto& node : mesh.nodes)
    node[0] += dx;
  return mesh;
}

struct FlatCase {
  // Becomes part of the test name, so it may hold only letters, digits and underscores and must be
  // unique.
  std::string name;
  // Builds the lower and upper mesh on demand. The cases are listed while tests are being
  // registered, when no temporary directory exists yet and gmsh should not run; the test body
  // calls this with its own directory.
  std::function<std::pair<Mesh2D, Mesh2D>(const TempDir&)> sides;
};

class MortarFlatTiling : public testing::TestWithParam<FlatCase> {};

TEST_P(MortarFlatTiling, PiecesTileTheOverlapInsideBothElements) {
  TempDir dir;
  // The first mesh becomes the top of the lower block, which is the primary side, and the second
  // the bottom of the upper block, the secondary.
  const auto [below, above] = GetParam().sides(dir);
  auto grid = Blocks(below, above, Params(Interface("iface")));
  std::string error;
  WarningRecorder warnings;
  // An exception is not a failure in itself here: for a sliver of an overlap the interface may
  // legitimately find no piece. The text decides, and the script then judges whether a sum of 0 is
  // within tolerance.
  error = Refusal([&] { ReadInterfaces(*grid); });
  std::map<std::pair<UInt, UInt>, double> pairArea;
  double sum = 0.0;
  if (error.empty())
    sum = CheckPieces(*grid, dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]), false, &pairArea);
  else
    EXPECT_EQ(error, kNoPieces); // an overlap of no area may give no piece
  // These inputs must be handled silently, so any recorded warning fails the test and is shown.
  for (const std::string& message : warnings.messages)
    ADD_FAILURE() << message;
  // Sends the input meshes themselves, not the grid, so the reference overlap is independent of
  // the code under test.
  auto polygons = [](const Mesh2D& mesh) {
    nlohmann::json cells = nlohmann::json::array();
    for (const auto& cell : mesh.cells) {
      nlohmann::json corners = nlohmann::json::array();
      for (UInt c : cell)
        corners.push_back({mesh.nodes[c - 1][0], mesh.nodes[c - 1][1]});
      cells.push_back(corners);
    }
    return cells;
  };
  // Corners of a grid element, used for the pairs the interface reported.
  auto elemPolygon = [&](UInt elemNum) {
    nlohmann::json corners = nlohmann::json::array();
    for (const Point3& p : Corners(*grid, grid->GetElem(elemNum)->connect, false))
      corners.push_back({p[0], p[1]});
    return corners;
  };
  // Corners closer than tolAbs (1e-10) are one point: each cell's boundary
  // may move by that much, and no more.
  double perimeters = 0.0;
  for (const Mesh2D* mesh : {&below, &above})
    for (const auto& cell : mesh->cells)
      for (std::size_t k = 0; k < cell.size(); ++k) {
        // Inner edges are counted once for each cell that has them, matching a boundary shift per
        // cell.
        const auto& a = mesh->nodes[cell[k] - 1];
        const auto& b = mesh->nodes[cell[(k + 1) % cell.size()] - 1];
        perimeters += std::hypot(b[0] - a[0], b[1] - a[1]);
      }
  // Moving an edge by a small distance changes the area by about that distance times the edge
  // length. Two 4 x 4 triangle grids have perimeters of 64 x 0.854, about 54.6, which allows
  // roughly 5.5e-9.
  const double tol = 1e-12 + 1e-10 * perimeters;
  nlohmann::json pairs = nlohmann::json::array();
  for (const auto& [pair, area] : pairArea)
    pairs.push_back({{"primary", elemPolygon(pair.first)}, {"secondary", elemPolygon(pair.second)}, {"area", area}});
  WriteFile(dir.File("tiling.json"), nlohmann::json{{"primary", polygons(below)},
                                                    {"secondary", polygons(above)},
                                                    {"pairs", pairs},
                                                    {"sum", sum},
                                                    {"tol", tol}}
                                         .dump());
  std::string output;
  // The script's output is collected so that a failing case prints its explanation.
  EXPECT_EQ(RunCommand("PYTHONPATH=" VRT_MESH_TEST_DIR " " + Python() + " " VRT_MESH_TEST_DIR
                       "/mortar_reference.py tiling " + dir.File("tiling.json"), &output),
            0)
      << output;
}

std::vector<FlatCase> FlatCases() {
  std::vector<FlatCase> cases = {
      {"GmshTrianglesOnGmshQuadrilaterals",
       [](const TempDir& dir) { return std::pair{Gmsh(0, true, dir, 0.2), Gmsh(0, false, dir, 0.25)}; }},
      {"GmshQuadrilateralsOnGmshTriangles",
       [](const TempDir& dir) { return std::pair{Gmsh(0, false, dir, 0.25), Gmsh(0, true, dir, 0.2)}; }},
      {"TriangleAlongASquareEdge", [](const TempDir&) {
         // The triangle touches the line x = 1 only with its corner (1, 0.5), and the square
         // begins 1e-9 before that line. The overlap is a corner of 1e-9 by 1e-9, about 5e-19 in
         // area, so finding no piece is acceptable here.
         Mesh2D triangle{{{0.5, 0}, {1, 0.5}, {0.5, 0.5}}, {{1, 2, 3}}};
         Mesh2D square{{{1 - 1e-9, 0}, {1.5, 0}, {1.5, 0.5}, {1 - 1e-9, 0.5}}, {{1, 2, 3, 4}}};
         return std::pair{triangle, square};
       }},
      {"CoincidentTriangleGrids", [](const TempDir&) { return std::pair{Structured(4, true), Structured(4, true)}; }},
  };
  // Offsets from well above tolAbs (1e-10) down to exactly that value, where corners begin to
  // count as one point. The text form avoids the minus sign, which test names may not contain.
  const std::pair<double, const char*> deltas[] = {
      {1e-6, "1em6"}, {1e-7, "1em7"}, {1e-8, "1em8"}, {1e-9, "1em9"}, {1e-10, "1em10"}};
  for (const auto& [delta, text] : deltas) {
    // A plain copy, since C++17 lambdas cannot capture a structured binding. Capturing it by value
    // also matters, because the lambda runs long after this loop has ended.
    const double d = delta;
    cases.push_back({std::string("TriangleGridNodesMovedBy") + text,
                     [d](const TempDir&) { return std::pair{Structured(4, true), Perturbed(Structured(4, true), d)}; }});
    // A 4 x 4 triangle grid against 3 x 3 squares: the outer edges nearly coincide, while most
    // inner grid lines cross properly.
    cases.push_back({std::string("QuadrilateralsShiftedBy") + text, [d](const TempDir&) {
                       return std::pair{Structured(4, true), Shifted(Structured(3, false), d)};
                     }});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(, MortarFlatTiling, testing::ValuesIn(FlatCases()),
                         [](const auto& info) { return info.param.name; });

//! The definition with other tolerances.
std::string WithTolerances(const std::string& tolAbs, const std::string& tolRel) {
  std::string xml = Interface("iface");
  // The searched text must occur as Interface writes it, or replace throws std::out_of_range.
  auto replace = [&](const std::string& from, const std::string& to) { xml.replace(xml.find(from), from.size(), to); };
  replace("<tolAbs>1e-10</tolAbs>", "<tolAbs>" + tolAbs + "</tolAbs>");
  replace("<tolRel>1e-8</tolRel>", "<tolRel>" + tolRel + "</tolRel>");
  return xml;
}

TEST(MortarTolerances, ZeroOrNegativeAreRefusedNamingTheSetting) {
  // One value per row is bad and the other valid, so the message must blame the right setting. It
  // repeats the number as it was written.
  const std::vector<std::array<std::string, 3>> cases = {
      {"0", "1e-8", "ncInterface 'iface': tolAbs must be a positive number, not 0"},
      {"1e-10", "0", "ncInterface 'iface': tolRel must be a positive number, not 0"},
      {"-1e-10", "1e-8", "ncInterface 'iface': tolAbs must be a positive number, not -1e-10"},
      {"1e-10", "-1", "ncInterface 'iface': tolRel must be a positive number, not -1"},
  };
  for (const auto& [tolAbs, tolRel, message] : cases) {
    auto grid = Blocks(2, 3, true, Params(WithTolerances(tolAbs, tolRel)));
    const UInt nodes = grid->GetNumNodes();
    EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*grid); }), message);
    // A refusal must come before nodes are added, or leave none of them behind.
    EXPECT_EQ(grid->GetNumNodes(), nodes);
    EXPECT_EQ(grid->GetNcInterfaces().GetSize(), 0u);
  }
  // Any positive pair tiles the square.
  for (const auto& [tolAbs, tolRel] : std::vector<std::pair<std::string, std::string>>{{"1e-14", "1e-14"}, {"1e-4", "1e-3"}}) {
    auto grid = Blocks(2, 3, true, Params(WithTolerances(tolAbs, tolRel)));
    // The grid lines of the 2 and 3 cell meshes lie at least 1/6 apart, from 1/3 to 1/2, far more
    // than the loosest tolAbs of 1e-4, so the full area of 1 is expected with either pair.
    EXPECT_NEAR(CheckPieces(*grid, ReadInterfaces(*grid), false), 1.0, 1e-12) << tolAbs << " " << tolRel;
  }
}

TEST(MortarRefusal, ARefusedInterfaceLeavesTheGridAsItWas) {
  // The same grid with the first interface alone, as the reference.
  auto single = Blocks(2, 3, true, Params(Interface("iface")));
  // Fixes the expected node counts for a grid that holds just the first interface.
  ReadInterfaces(*single);
  const UInt nodesWithOne = single->GetNumNodes();
  const UInt listWithOne = single->GetNumNamedNodes("iface_nodes");

  // A second interface of the same name.
  auto twice = Blocks(2, 3, true, Params(Interface("iface") + Interface("iface")));
  EXPECT_EQ(ErrorOf([&] { CapturedStdout([&] { twice->ReadNcInterfaces(); }); }),
            "Entities with name iface are already defined");
  // The first interface was accepted before the second was refused, so it has to survive.
  EXPECT_EQ(twice->GetNcInterfaces().GetSize(), 1u);
  EXPECT_EQ(twice->GetNumNodes(), nodesWithOne);
  // Both interfaces would use the list iface_nodes, so a second one that wrote to it before being
  // refused would show up here.
  EXPECT_EQ(twice->GetNumNamedNodes("iface_nodes"), listWithOne);

  // An interface named like a volume region.
  auto named = Blocks(2, 3, true, Params(Interface("lower")));
  const UInt nodes = named->GetNumNodes();
  StdVector<std::string> listsBefore, listsAfter;
  // Lists present before the attempt; comparing the count afterwards reveals a leftover list under
  // any name.
  named->GetListNodeNames(listsBefore);
  EXPECT_EQ(ErrorOf([&] { ReadInterfaces(*named); }), "Entities with name lower are already defined");
  EXPECT_EQ(named->GetNumNodes(), nodes);
  named->GetListNodeNames(listsAfter);
  EXPECT_EQ(listsAfter.GetSize(), listsBefore.GetSize());
  // The name such an interface would have given to its node list.
  EXPECT_FALSE(named->IsNameDefined("lower_nodes"));
  EXPECT_EQ(named->GetNcInterfaces().GetSize(), 0u);
}

//! A 2-D grid of two rings meeting on r = 1, each of n straight segments:
//! the rotor (regions 0, surface 2) inside, its nodes at angles 2 pi k / n,
//! the stator (1, surface 3) outside, its nodes turned by turn segments.
std::unique_ptr<GridVRT> Rings(UInt n, double turn, std::shared_ptr<ParamNode> param) {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems, surfs;
  auto ring = [&](double r0, double r1, double offset, RegionIdType vol, RegionIdType surf, bool outerSurf) {
    // Both rings have their own n nodes on r = 1; numbering on from here keeps them separate even
    // when turn is 0 and the positions coincide.
    const UInt base = UInt(coords.size());
    for (double r : {r0, r1})
      for (UInt k = 0; k < n; ++k) {
        // The offset counts in segments: with n = 4 and a turn of 0.5 the stator is rotated by 45
        // degrees.
        const double phi = 2 * M_PI * (k + offset) / n;
        coords.push_back({r * std::cos(phi), r * std::sin(phi)});
      }
    for (UInt k = 0; k < n; ++k) {
      // The remainder closes the ring: for n = 4 and k = 3, a is base + 4 and b is base + 1.
      const UInt a = base + 1 + k, b = base + 1 + (k + 1) % n;
      elems.push_back({ET_QUAD4, vol, {a, b, b + n, a + n}}); // counter-clockwise
      // Nodes of the outer circle come n numbers after the inner ones. The rotor contributes its
      // outer circle and the stator its inner one, so both surfaces have their nodes on r = 1.
      surfs.push_back(outerSurf ? ElemSpec{ET_LINE2, surf, {a + n, b + n}} : ElemSpec{ET_LINE2, surf, {a, b}});
    }
  };
  ring(0.5, 1.0, 0.0, 0, 2, true);
  ring(1.0, 1.5, turn, 1, 3, false);
  // Appended last, so the volume elements of both rings have the lower element numbers.
  elems.insert(elems.end(), surfs.begin(), surfs.end());
  auto grid = MakeGrid(2, {"rotor", "stator", "primary", "secondary"}, coords, elems, nullptr, param);
  CapturedStdout([&] { grid->FinishInit(); });
  return grid;
}

//! Summed piece length; each piece on its secondary segment and within the
//! primary segment seen across the secondary line.
double CheckLinePieces(const Grid& grid, const MortarInterface& iface, bool primaryMoves) {
  double sum = 0.0;
  auto list = iface.GetElemList();
  for (UInt i = 0; i < list->GetSize(); ++i) {
    auto* piece = dynamic_cast<MortarNcSurfElem*>(list->GetNcSurfElem(i));
    const Polygon3 ends = Corners(grid, piece->connect, false);
    const Polygon3 s = Corners(grid, piece->secondaryElem->connect, false);
    const Polygon3 p = Corners(grid, piece->primaryElem->connect, primaryMoves);
    const Point3 u = Sub(s[1], s[0]);
    const double L = std::sqrt(Dot(u, u));
    // Position along the secondary segment as a fraction, 0 at its first node and 1 at its second;
    // points off the line are projected onto it at a right angle.
    auto along = [&](const Point3& x) { return Dot(Sub(x, s[0]), u) / (L * L); };
    // Sorted, because the primary segment may run against the secondary one.
    const double lo = std::min(along(p[0]), along(p[1])), hi = std::max(along(p[0]), along(p[1]));
    for (const Point3& x : ends) {
      // The z part of the cross product divided by the segment length is the distance from the
      // line.
      EXPECT_LT(std::abs(Cross(u, Sub(x, s[0]))[2]) / L, kInside) << "piece " << i << " off its secondary line";
      EXPECT_GE(along(x), -kInside) << "piece " << i;
      EXPECT_LE(along(x), 1 + kInside) << "piece " << i;
      // The primary's ends projected onto the secondary line bound the piece; for a primary longer
      // than the secondary, the two checks above are the tighter ones.
      EXPECT_GE(along(x), lo - kInside) << "piece " << i << " outside its primary";
      EXPECT_LE(along(x), hi + kInside) << "piece " << i << " outside its primary";
    }
    const Point3 d = Sub(ends[1], ends[0]);
    sum += std::sqrt(Dot(d, d));
  }
  return sum;
}

TEST(MortarRings, CoarseAndFineRingsCoverTheStatorOnce) {
  for (UInt n : {4u, 5u, 6u, 7u, 8u, 10u, 12u})
    for (double turn : {0.0, 0.3, 0.5}) {
      auto grid = Rings(n, turn, Params(Interface("iface")));
      MortarInterface& iface = ReadInterfaces(*grid);
      ASSERT_FALSE(iface.IsCoplanar());
      // The stator is the secondary side, and pieces lie on it, so the target is the length of its
      // polygon and not the circle's 2 pi: n chords of 2 sin(pi / n), for n = 4 about 5.657.
      const double stator = n * 2 * std::sin(M_PI / n);
      // The same total is expected for each turn, although the chords of rotor and stator cross or
      // separate when turned against each other.
      EXPECT_NEAR(CheckLinePieces(*grid, iface, false), stator, 1e-12) << n << " segments, turned by " << turn;
    }
}

//! A 2-D grid of two quadrilaterals whose radial edges are the two sides of
//! a cake-piece projection: one along the x axis from 1 to 2 (region e0), one
//! along the y axis (e90).
std::unique_ptr<GridVRT> CakePieces(std::shared_ptr<ParamNode> param) {
  const std::vector<std::vector<double>> coords = {{1, 0}, {2, 0}, {2, -0.5}, {1, -0.5},
                                                   {0, 1}, {0, 2}, {-0.5, 2}, {-0.5, 1}};
  // Corners run counter-clockwise. Both line elements run outwards from r = 1 to r = 2, so turning
  // one by 90 degrees maps it onto the other node by node.
  const std::vector<ElemSpec> elems = {{ET_QUAD4, 0, {4, 3, 2, 1}}, {ET_QUAD4, 1, {5, 6, 7, 8}},
                                       {ET_LINE2, 2, {1, 2}}, {ET_LINE2, 3, {5, 6}}};
  auto grid = MakeGrid(2, {"below", "left", "e0", "e90"}, coords, elems, nullptr, param);
  CapturedStdout([&] { grid->FinishInit(); });
  return grid;
}

TEST(MortarCakePiece, EitherEdgeMayBePrimary) {
  for (const auto& [primary, secondary] : std::vector<std::pair<std::string, std::string>>{{"e0", "e90"}, {"e90", "e0"}}) {
    // Exchanging the sides reverses the direction of the turn and moves the pieces from one edge
    // to the other, since they are placed on the secondary.
    auto grid = CakePieces(Params(Interface("iface", "<cakePieceProjection>yes</cakePieceProjection>", primary, secondary)));
    WarningRecorder warnings; // the rotation centre lies outside both boxes
    std::string error = Refusal([&] { ReadInterfaces(*grid); });
    // Comparing with an empty string prints the refusal text on failure, and stopping here keeps
    // the list access below valid.
    ASSERT_EQ(error, "") << primary << " as primary";
    const MortarInterface& iface = dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]);
    // The sign depends on which edge is primary, so only the size of the angle is checked.
    EXPECT_NEAR(std::abs(iface.GetRotationAngle()), M_PI / 2, 1e-12);
    double length = 0.0;
    auto list = iface.GetElemList();
    for (UInt i = 0; i < list->GetSize(); ++i) {
      auto* piece = dynamic_cast<MortarNcSurfElem*>(list->GetNcSurfElem(i));
      const Polygon3 ends = Corners(*grid, piece->connect, false);
      const Polygon3 s = Corners(*grid, piece->secondaryElem->connect, false);
      for (const Point3& x : ends) {
        // On the secondary edge, between its end points.
        const Point3 u = Sub(s[1], s[0]), w = Sub(x, s[0]);
        EXPECT_LT(std::abs(Cross(u, w)[2]), kInside);
        // The product with u grows from 0 at the first end to the squared length at the second,
        // which is 1 for these edges.
        EXPECT_GE(Dot(u, w), -kInside);
        EXPECT_LE(Dot(u, w), Dot(u, u) + kInside);
      }
      const Point3 d = Sub(ends[1], ends[0]);
      length += std::sqrt(Dot(d, d));
    }
    // Both edges have length 1 and match completely after the turn, so the pieces must fill the
    // secondary edge.
    EXPECT_NEAR(length, 1.0, 1e-12) << primary << " as primary";
  }
}

//! A 3-D grid of two cylindrical shells, z in [0, 1]: the rotor (regions 0,
//! surface 2) inside with n1 x m1 facets and its surface on r = rotorRadius,
//! the stator (1, surface 3) outside with n2 x m2 and its surface on r = 1;
//! quadrilaterals, or each split into two triangles.
std::unique_ptr<GridVRT> Cylinders(UInt n1, UInt m1, UInt n2, UInt m2, bool triangles,
                                   std::shared_ptr<ParamNode> param, double rotorRadius = 1.0) {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems, surfs;
  auto shell = [&](UInt n, UInt m, double rSurf, double rOther, RegionIdType vol, RegionIdType surf) {
    const UInt base = UInt(coords.size());
    // Counts k around the circle first, then the height rows j, then the two radii, the same order
    // in which the loops below store the nodes. The remainder joins the last facet to the first:
    // with n = 8, m = 1 and base 0, node(1, 8, 1) is 1 + 16 + 8 + 0 = 25.
    auto node = [&](UInt layer, UInt k, UInt j) { return base + 1 + layer * n * (m + 1) + j * n + k % n; };
    // The interface radius comes first for both shells, so layer 0 is the surface layer whether
    // the shell lies inside or outside it.
    for (double r : {rSurf, rOther})
      for (UInt j = 0; j <= m; ++j)
        for (UInt k = 0; k < n; ++k) {
          const double phi = 2 * M_PI * k / n;
          coords.push_back({r * std::cos(phi), r * std::sin(phi), double(j) / m});
        }
    for (UInt j = 0; j < m; ++j)
      for (UInt k = 0; k < n; ++k) {
        // Facet corners on the interface; the matching corners on the other radius follow in o,
        // and together they form the volume element.
        const UInt q[4] = {node(0, k, j), node(0, k + 1, j), node(0, k + 1, j + 1), node(0, k, j + 1)};
        const UInt o[4] = {node(1, k, j), node(1, k + 1, j), node(1, k + 1, j + 1), node(1, k, j + 1)};
        if (!triangles) {
          elems.push_back({ET_HEXA8, vol, {q[0], q[1], q[2], q[3], o[0], o[1], o[2], o[3]}});
          surfs.push_back({ET_QUAD4, surf, {q[0], q[1], q[2], q[3]}});
          continue;
        }
        // Both triangles share the diagonal from corner 0 to corner 2, on the surface and on the
        // far side alike, so the two wedges fill the hexahedron without a gap.
        for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
          elems.push_back({ET_WEDGE6, vol, {q[t[0]], q[t[1]], q[t[2]], o[t[0]], o[t[1]], o[t[2]]}});
          surfs.push_back({ET_TRIA3, surf, {q[t[0]], q[t[1]], q[t[2]]}});
        }
      }
  };
  // The rotor body reaches inwards to 0.8, so rotorRadius must stay above that. A value below 1
  // leaves a gap to the stator surface.
  shell(n1, m1, rotorRadius, 0.8, 0, 2);
  shell(n2, m2, 1.0, 1.2, 1, 3);
  elems.insert(elems.end(), surfs.begin(), surfs.end());
  auto grid = MakeGrid(3, {"rotor", "stator", "primary", "secondary"}, coords, elems, nullptr, param);
  CapturedStdout([&] { grid->FinishInit(); });
  return grid;
}

struct CylinderCase {
  // Facets around the circle (n) and along the axis (m), first for the rotor and then for the
  // stator.
  UInt n1, m1, n2, m2;
  bool triangles;
  double rotorRadius;
};

class MortarCylinders : public testing::TestWithParam<CylinderCase> {};

TEST_P(MortarCylinders, RotorFacetsCoverEveryStatorFacetOnce) {
  const CylinderCase c = GetParam();
  auto grid = Cylinders(c.n1, c.m1, c.n2, c.m2, c.triangles, Params(Interface("iface")), c.rotorRadius);
  MortarInterface& iface = ReadInterfaces(*grid);
  ASSERT_FALSE(iface.IsCoplanar());
  // Circumference of the stator's polygon times the height 1. With 6 facets it is 6 x 2 x sin 30
  // degrees = 6.
  const double stator = c.n2 * 2 * std::sin(M_PI / c.n2);
  // The target does not contain the rotor radius: pieces lie on the stator facets, so the area
  // stays the same across a gap.
  EXPECT_NEAR(CheckPieces(*grid, iface, false), stator, 1e-11);
}

INSTANTIATE_TEST_SUITE_P(, MortarCylinders,
                         testing::Values(CylinderCase{64, 4, 72, 5, false, 1.0}, CylinderCase{48, 3, 60, 3, true, 1.0},
                                         CylinderCase{64, 4, 72, 5, false, 0.98}, CylinderCase{48, 3, 60, 3, true, 0.98},
                                         CylinderCase{8, 1, 6, 1, false, 1.0}),
                         [](const auto& info) {
                           const CylinderCase& c = info.param;
                           // Gives names such as Quadrilaterals64On72AcrossAGap; the ending keeps
                           // the cases with and without a gap apart.
                           return std::string(c.triangles ? "Triangles" : "Quadrilaterals") + std::to_string(c.n1) +
                                  "On" + std::to_string(c.n2) + (c.rotorRadius < 1.0 ? "AcrossAGap" : "");
                         });

TEST(MortarTurningCylinder, RotorCoversTheStatorOnceAtEveryStep) {
  const std::string xml = Interface("iface", "<rotation><coordSysId>cyl</coordSysId><movingSide>primary"
                                             "</movingSide><ALESystem>no</ALESystem><rpm>1</rpm></rotation>");
  // Facets of 11.25 degrees turn against facets of 10 degrees, so the pattern of the overlaps
  // changes from step to step.
  auto grid = Cylinders(32, 2, 36, 2, false, Params(xml));
  MotionDomain motion(grid.get());
  Matrix<double> identity(3, 3);
  for (UInt i = 0; i < 3; ++i)
    identity[i][i] = 1.0;
  // The origin lies on the axis of the shells, so the rotor turns within itself and keeps facing
  // the stator.
  motion.dom.AddCoordSystem(std::make_shared<CylindricCoordSystem>("cyl", grid.get(), Vector<double>(3, 0.0), identity));
  MortarInterface& iface = ReadInterfaces(*grid);
  ASSERT_TRUE(iface.IsMoving());
  const double stator = 36 * 2 * std::sin(M_PI / 36);
  for (double t : {0.25, 0.75, 1.0, 1.5}) { // 1.5, 4.5, 6 and 9 degrees
    motion.SetTime(t);
    CapturedStdout([&] {
      // Needed before each new computation; otherwise the rotor would stay at its earlier angle.
      iface.ResetIntersection();
      iface.ComputeIntersection();
    });
    // The rotor is the primary and moves, so its corners are read with offsets. The covered stator
    // area must not depend on the angle.
    EXPECT_NEAR(CheckPieces(*grid, iface, true), stator, 1e-11) << "t = " << t;
  }
}

} // namespace
} // namespace Tessaron::Test

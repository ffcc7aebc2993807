/*
 * Exercises what the H1 Lagrange elements have in common: cached shape functions and derivatives,
 * global derivatives, counts of functions per entity, nodal permutations, inside tests,
 * triangulation, refusals, and the one-dimensional Lobatto and Lagrange helpers. A LocPoint
 * carries a number beside its coordinates; the number is the cache key, and -1 marks a point that
 * is never cached. The ElementBase fixture fills the shape tables before its first test. Most
 * expected values are small integers or closed formulas, while the global derivatives of the
 * volume elements are written to a JSON file and judged by a Python script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "ElementFactory.hh"
#include "support/TestSupport.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

// The result has as many entries as the braces hold, so the caller sets the dimension: Point({1,
// 1}) is 2-D, Point({0, 0, 0}) is 3-D.
Vector<double> Point(std::initializer_list<double> c) {
  Vector<double> v(static_cast<UInt>(c.size()));
  UInt i = 0;
  for (double x : c)
    v[i++] = x;
  return v;
}

// Entries are separated by single blanks, and an empty vector gives an empty string. An expected
// "" therefore means no entries at all, which is different from "0".
std::string Text(const StdVector<UInt>& v) {
  std::ostringstream s;
  for (UInt i = 0; i < v.GetSize(); ++i)
    s << (i ? " " : "") << v[i];
  return s.str();
}

class ElementBase : public ::testing::Test {
protected:
  // gtest calls this once before the first test of the suite, so the shape tables exist when the
  // tests construct their elements.
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

//! A quadrilateral whose caching can be switched off, as an element of a
//! space that evaluates without caches would be.
class UncachedQuad : public FeH1LagrangeQuad1 {
public:
  // The base constructor has already run at this point, so this assignment has the last word on
  // useCache.
  UncachedQuad() { useCache = false; }
};

} // namespace

TEST_F(ElementBase, CachesByPointNumber) {
  FeH1LagrangeQuad1 fe;
  Vector<double> N;
  Matrix<double> dN;

  // Number -1 is evaluated every time and never cached.
  fe.GetShFnc(N, LocPoint(Point({1, 1})), nullptr);
  fe.GetLocDerivShFnc(dN, LocPoint(Point({1, 1})), nullptr);
  EXPECT_EQ(fe.GetNumCachedShFncs(), 0u);
  EXPECT_EQ(fe.GetNumCachedLocDerivs(), 0u);
  fe.GetShFnc(N, LocPoint(Point({-1, -1})), nullptr);
  // The first node lies at (-1, -1), and a Lagrange function is 1 at its own node.
  EXPECT_EQ(N[0], 1.0);

  // Point 5 is cached; number 5 at other coordinates (a point of another
  // rule) gets the values there, which then take the entry's place.
  fe.GetShFnc(N, LocPoint(5, Point({-1, -1})), nullptr);
  EXPECT_EQ(fe.GetNumCachedShFncs(), 1u);
  fe.GetShFnc(N, LocPoint(5, Point({1, 1})), nullptr);
  // N[0] belongs to the node at (-1, -1) and N[2] to the node at (1, 1). The pair 0 and 1 shows
  // that the values were computed for the new point and not taken from the entry, which would give
  // 1 and 0.
  EXPECT_EQ(N[0], 0.0);
  EXPECT_EQ(N[2], 1.0);
  EXPECT_EQ(fe.GetNumCachedShFncs(), 1u);
  fe.GetShFnc(N, LocPoint(5, Point({-1, -1})), nullptr, 1);
  EXPECT_EQ(N[0], 1.0);
  EXPECT_EQ(N[2], 0.0);

  // Local derivatives: number 9 at two points gives each its own values.
  fe.GetLocDerivShFnc(dN, LocPoint(9, Point({-1, -1})), nullptr);
  // The first function is (1 - x)(1 - y) / 4 with x derivative -(1 - y) / 4, which is -0.5 at (-1,
  // -1) and 0 at (1, 1). The third, (1 + x)(1 + y) / 4, gives 2 / 4 = 0.5 at (1, 1).
  EXPECT_EQ(dN[0][0], -0.5);
  fe.GetLocDerivShFnc(dN, LocPoint(9, Point({1, 1})), nullptr, 0);
  EXPECT_EQ(dN[0][0], 0.0);
  EXPECT_EQ(dN[2][0], 0.5);
  // Both points had number 9, so the second replaced the first and one entry remains.
  EXPECT_EQ(fe.GetNumCachedLocDerivs(), 1u);

  // Clones carry the caches when caching is on.
  std::unique_ptr<FeH1LagrangeQuad1> clone(fe.Clone());
  EXPECT_EQ(clone->GetNumCachedShFncs(), fe.GetNumCachedShFncs());
  clone->GetShFnc(N, LocPoint(5, Point({-1, -1})), nullptr);
  EXPECT_EQ(N[0], 1.0);
}

TEST_F(ElementBase, CachingSwitchedOff) {
  UncachedQuad fe;
  Vector<double> N;
  Matrix<double> dN;
  fe.GetShFnc(N, LocPoint(3, Point({0, 0})), nullptr);
  fe.GetLocDerivShFnc(dN, LocPoint(3, Point({0, 0})), nullptr);
  EXPECT_EQ(fe.GetNumCachedShFncs(), 0u);
  StdVector<LocPoint> list{LocPoint(1, Point({0.5, 0.5}))};
  fe.PrecomputeShapeFncs(list); // the list form respects the switch
  EXPECT_EQ(fe.GetNumCachedShFncs(), 0u);
  // This clone is taken while the caches are empty and the later one after they have been filled.
  // Both must start empty, so for an uncached element the contents of the original do not matter.
  std::unique_ptr<FeH1LagrangeQuad1> emptyClone(fe.Clone());

  // The map form fills the caches anyway; a point without number is skipped.
  std::map<int, LocPoint> byNumber{{1, LocPoint(1, Point({1, -1}))}, {2, LocPoint(Point({0, 0}))}};
  // The number inside the LocPoint counts, not the map key: the point under key 2 was built
  // without a number, so one of the two points reaches the caches.
  fe.PrecomputeShapeFncs(byNumber);
  EXPECT_EQ(fe.GetNumCachedShFncs(), 1u);
  EXPECT_EQ(fe.GetNumCachedLocDerivs(), 1u);
  fe.GetShFnc(N, LocPoint(1, Point({1, -1})), nullptr);
  EXPECT_EQ(N[1], 1.0);
  // Number 1 elsewhere is computed there, not taken from the entry.
  fe.GetShFnc(N, LocPoint(1, Point({0, 0})), nullptr);
  // At the centre each of the four functions is 1 * 1 / 4.
  EXPECT_EQ(N[1], 0.25);
  // A clone of an element that does not cache starts empty.
  std::unique_ptr<FeH1LagrangeQuad1> clone(fe.Clone());
  EXPECT_EQ(clone->GetNumCachedShFncs(), 0u);
  EXPECT_EQ(emptyClone->GetNumCachedShFncs(), 0u);

  // Through the nodal part, as the spaces call it.
  FeH1LagrangeHex2 hex;
  // The call through the FeNodal reference fills both caches of the hexahedron. The points are
  // numbered 0 and 1, so 0 is a valid cache key.
  FeNodal& nodal = hex;
  StdVector<LocPoint> pts{LocPoint(0, Point({0, 0, 0})), LocPoint(1, Point({1, 1, 1}))};
  nodal.PrecomputeShFncs(pts);
  EXPECT_EQ(hex.GetNumCachedShFncs(), 2u);
  EXPECT_EQ(hex.GetNumCachedLocDerivs(), 2u);
}

TEST_F(ElementBase, GlobalDerivativesOfAnAffineElement) {
  // x = A xi + b for a TET10, a HEXA20 and a WEDGE18; numpy differentiates its
  // own nodal basis and multiplies by inv(A).
  const double A3[3][3] = {{2.0, 0.3, -0.4}, {0.1, 1.5, 0.2}, {-0.3, 0.4, 0.8}};
  std::unique_ptr<FeH1> elems[] = {std::make_unique<FeH1LagrangeTet2>(),
                                   std::make_unique<FeH1LagrangeHex2>(),
                                   std::make_unique<FeH1LagrangeWedge18>()};
  const std::vector<double> points[] = {{0.2, 0.3, 0.1}, {0.3, -0.6, 0.2}, {0.25, 0.35, -0.5}};
  Tessaron::Test::TempDir dir;
  std::ostringstream dump;
  // Seventeen significant digits carry a double through text without loss, so the script works
  // with the same numbers as the element.
  dump.precision(17);
  dump << "{";
  for (UInt e = 0; e < 3; ++e) {
    FeH1& fe = *elems[e];
    LocPointMapped lpm;
    // Any number other than -1 would do; with one, the local derivatives can be cached for the
    // second call below.
    lpm.lp = LocPoint(17, Point({points[e][0], points[e][1], points[e][2]}));
    // For x = A xi + b the Jacobian is A at every point, and b drops out, which is why no b
    // appears here.
    lpm.jac.Resize(3, 3);
    for (UInt i = 0; i < 3; ++i)
      for (UInt j = 0; j < 3; ++j)
        lpm.jac[i][j] = A3[i][j];
    lpm.jac.Invert(lpm.jacInv);
    Matrix<double> G, G2;
    fe.GetGlobDerivShFnc(G, lpm, nullptr);
    fe.GetGlobDerivShFnc(G2, lpm, nullptr); // second call from the cache
    // The matrix has one row per shape function and one column per global direction.
    ASSERT_EQ(G.GetNumRows(), fe.GetNumFncs());
    ASSERT_EQ(G.GetNumCols(), 3u);
    dump << (e ? ",\n" : "") << "\"" << FETypeEnum.ToString(fe.GetFeType()) << "\": [{\"point\": ["
         << points[e][0] << ", " << points[e][1] << ", " << points[e][2] << "], \"A\": [";
    for (UInt i = 0; i < 3; ++i)
      dump << (i ? ", " : "") << "[" << A3[i][0] << ", " << A3[i][1] << ", " << A3[i][2] << "]";
    dump << "], \"glob\": [";
    // Each row goes into the JSON text and is also compared with the second call. No tolerance is
    // given, because cached local derivatives must lead to the same numbers.
    for (UInt i = 0; i < G.GetNumRows(); ++i) {
      dump << (i ? ", " : "") << "[" << G[i][0] << ", " << G[i][1] << ", " << G[i][2] << "]";
      for (UInt j = 0; j < 3; ++j)
        EXPECT_EQ(G2[i][j], G[i][j]);
    }
    dump << "]}]";
  }
  dump << "}\n";
  const std::string file = dir.File("glob.json");
  Tessaron::Test::WriteFile(file, dump.str());
  std::string out;
  // The script reports disagreement through its exit status. Its output, error stream included,
  // becomes the failure message below.
  const int rc = Tessaron::Test::RunCommand(
      Tessaron::Test::Python() + " " + Tessaron::Test::DataFile("FeElements/check_vandermonde.py") + " glob " +
          file + " " + Tessaron::Test::DataFile("ElemMapping/shape_table.json") + " 2>&1",
      &out);
  EXPECT_EQ(rc, 0) << out;

  // A surface element in 3-D space: the 2 x 3 pseudo-inverse.
  FeH1LagrangeTria1 tria;
  LocPointMapped lpm;
  lpm.lp = LocPoint(Point({0.2, 0.2}));
  // A 3 x 2 Jacobian has no ordinary inverse, so the matrix is filled by hand: rows are local
  // directions, columns are global ones. These entries describe a triangle lying in the x-y plane
  // with its local axes along x and y. Init runs first, since only two of the six entries are set
  // afterwards.
  lpm.jacInv.Resize(2, 3);
  lpm.jacInv.Init();
  lpm.jacInv[0][0] = 1.0;
  lpm.jacInv[1][1] = 1.0;
  Matrix<double> G;
  tria.GetGlobDerivShFnc(G, lpm, nullptr);
  ASSERT_EQ(G.GetNumCols(), 3u);
  // The first function is 1 - xi - eta with local derivatives (-1, -1). Multiplied by the rows (1,
  // 0, 0) and (0, 1, 0) this gives (-1, -1, 0), so nothing changes along z.
  EXPECT_EQ(G[0][0], -1.0);
  EXPECT_EQ(G[0][1], -1.0);
  EXPECT_EQ(G[0][2], 0.0);
  // An inverse Jacobian that does not fit the element is refused.
  lpm.jacInv.Resize(3, 3);
  EXPECT_EQ(MessageOf([&] { tria.GetGlobDerivShFnc(G, lpm, nullptr); }),
            "GetGlobDerivShFnc: the inverse Jacobian has 3 rows, but the element has 2 local directions");
}

TEST_F(ElementBase, FunctionsPerEntity) {
  // Each text lists one count per entity of its kind. "0" stands for an entity without a function,
  // while "" stands for an empty list: ET_TRIA3 reports its face with 0, ET_TRIA6 reports no faces
  // at all.
  struct Row {
    FEType type;
    const char *vertex, *edge, *face, *interior;
  };
  // The counts in a row add up to the number in the type's name: ET_HEXA27 has 8 + 12 + 6 + 1 = 27
  // and ET_WEDGE18 has 6 + 9 + 3 = 18.
  const Row rows[] = {
      {ET_LINE2, "1 1", "0", "", ""},
      {ET_LINE3, "1 1", "1", "", ""},
      {ET_TRIA3, "1 1 1", "0 0 0", "0", ""},
      {ET_TRIA6, "1 1 1", "1 1 1", "", ""},
      {ET_QUAD4, "1 1 1 1", "0 0 0 0", "0", ""},
      {ET_QUAD8, "1 1 1 1", "1 1 1 1", "", ""},
      {ET_QUAD9, "1 1 1 1", "1 1 1 1", "1", ""},
      {ET_TET4, "1 1 1 1", "0 0 0 0 0 0", "0 0 0 0", ""},
      {ET_TET10, "1 1 1 1", "1 1 1 1 1 1", "", ""},
      {ET_HEXA8, "1 1 1 1 1 1 1 1", "0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0", ""},
      {ET_HEXA20, "1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1", "", ""},
      {ET_HEXA27, "1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1", "1"},
      {ET_PYRA5, "1 1 1 1 1", "0 0 0 0 0 0 0 0", "0 0 0 0 0", ""},
      {ET_PYRA13, "1 1 1 1 1", "1 1 1 1 1 1 1 1", "", ""},
      {ET_WEDGE6, "1 1 1 1 1 1", "0 0 0 0 0 0 0 0 0", "0 0 0 0 0", ""},
      {ET_WEDGE15, "1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1", "", ""},
      {ET_WEDGE18, "1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1", "0 0 1 1 1", ""},
      {ET_PYRA14, "1 1 1 1 1", "1 1 1 1 1 1 1 1", "1 0 0 0 0", ""},
  };
  auto elems = Tessaron::Test::AllLagrangeElements();
  // Elements and rows are paired by index, so a new element needs a row at the same place and a
  // new bound in the loop. The check of GetFeType stops the test when the two orders drift apart.
  ASSERT_EQ(elems.size(), 18u);
  for (UInt i = 0; i < 18; ++i) {
    FeH1LagrangeExpl& fe = *elems[i];
    ASSERT_EQ(fe.GetFeType(), rows[i].type);
    // Adds the element type to each failure message of this pass through the loop.
    SCOPED_TRACE(FETypeEnum.ToString(rows[i].type));
    StdVector<UInt> out;
    fe.GetNumFncsPerEntity(out, BaseFE::VERTEX);
    EXPECT_EQ(Text(out), rows[i].vertex);
    fe.GetNumFncsPerEntity(out, BaseFE::EDGE);
    EXPECT_EQ(Text(out), rows[i].edge);
    fe.GetNumFncsPerEntity(out, BaseFE::FACE);
    EXPECT_EQ(Text(out), rows[i].face);
    fe.GetNumFncsPerEntity(out, BaseFE::INTERIOR);
    EXPECT_EQ(Text(out), rows[i].interior);
    // NODE yields nothing here, as functions are counted under vertices, edges, faces and
    // interior. ALL must give a list as long as the number of functions.
    fe.GetNumFncsPerEntity(out, BaseFE::NODE);
    EXPECT_EQ(out.GetSize(), 0u);
    fe.GetNumFncsPerEntity(out, BaseFE::ALL);
    EXPECT_EQ(out.GetSize(), fe.GetNumFncs());
    EXPECT_EQ(fe.GetNumFncsOfType(BaseFE::ALL), fe.GetNumFncs());
    EXPECT_EQ(fe.GetNumFncsOfType(BaseFE::NODE), 0u);
    EXPECT_EQ(fe.GetSpaceName(), "H1");
    EXPECT_FALSE(fe.NeedsNodalPermutation());
    EXPECT_FALSE(fe.HasNodalPermutation());
    EXPECT_EQ(fe.GetIsoOrder(), fe.GetShape().order);
    EXPECT_EQ(fe.GetMaxOrder(), fe.GetShape().order);

    // Node coordinates are those of the shape table.
    Matrix<double> coords;
    fe.GetLocalDOFCoordinates(coords);
    ASSERT_EQ(coords.GetNumRows(), fe.GetNumFncs());
    ASSERT_EQ(coords.GetNumCols(), fe.GetShape().dim);
    // The coordinates are compared without tolerance, so they have to be the table's own values
    // and not recomputed ones.
    for (UInt n = 0; n < fe.GetNumFncs(); ++n)
      for (UInt d = 0; d < fe.GetShape().dim; ++d)
        EXPECT_EQ(coords[n][d], Elem::shapes[rows[i].type].nodeCoords[n][d]);
  }

  StdVector<UInt> order;
  // The result has one order per local direction: one for the line, three for the hexahedron.
  FeH1LagrangeLine1().GetAnisoOrder(order);
  EXPECT_EQ(Text(order), "1");
  FeH1LagrangeHex2().GetAnisoOrder(order);
  EXPECT_EQ(Text(order), "2 2 2");
}

TEST_F(ElementBase, NodalPermutation) {
  FeH1LagrangeHex27 hex27;
  FeH1LagrangeHex2 hex20;
  FeH1LagrangeQuad9 quad9;
  Elem volume;
  ElemExtendedInfo& volumeExt = volume.ExtendedForUpdate();
  // The two entries are there to be removed: an empty result below shows that the call clears its
  // argument.
  StdVector<UInt> perm{7, 7};
  // Without face numbers there is nothing to order.
  hex27.GetNodalPermutation(perm, &volume, BaseFE::FACE, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  for (UInt f = 1; f <= 6; ++f)
    volumeExt.faces.Push_back(f);
  // The 27-node hexahedron has a single function on each face, edge and vertex and one in the
  // interior, so the only possible order is the index 0.
  hex27.GetNodalPermutation(perm, &volume, BaseFE::FACE, 2);
  EXPECT_EQ(Text(perm), "0");
  hex27.GetNodalPermutation(perm, &volume, BaseFE::INTERIOR, 0);
  EXPECT_EQ(Text(perm), "0");
  hex27.GetNodalPermutation(perm, &volume, BaseFE::EDGE, 3);
  EXPECT_EQ(Text(perm), "0");
  hex27.GetNodalPermutation(perm, &volume, BaseFE::VERTEX, 3);
  EXPECT_EQ(Text(perm), "0");
  // Where the element has no function on the entity the permutation is empty. This holds for the
  // faces of the 20-node hexahedron and for the edge of the linear line.
  hex20.GetNodalPermutation(perm, &volume, BaseFE::FACE, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  FeH1LagrangeLine1().GetNodalPermutation(perm, &volume, BaseFE::EDGE, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  // A surface element has at most three face numbers: no interior.
  Elem surface;
  surface.ExtendedForUpdate().faces.Push_back(4);
  quad9.GetNodalPermutation(perm, &surface, BaseFE::INTERIOR, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
  quad9.GetNodalPermutation(perm, &surface, BaseFE::FACE, 0);
  EXPECT_EQ(Text(perm), "0");
  // A null element is accepted and gives an empty permutation.
  quad9.GetNodalPermutation(perm, nullptr, BaseFE::FACE, 0);
  EXPECT_EQ(perm.GetSize(), 0u);
}

TEST_F(ElementBase, InsideTests) {
  struct Case {
    std::unique_ptr<FeH1> fe;
    std::vector<double> point;
    double tol;
    bool inside;
  };
  // eps is far larger than the spacing of doubles near 1, about 2.2e-16, so 1.0 + eps is a
  // different number and lies outside. Comparisons with NaN are false, so a test that only rejects
  // coordinates above the limit would let NaN pass; it must count as outside even with tolerance
  // 1.
  const double eps = 1e-12, nan = std::numeric_limits<double>::quiet_NaN();
  // Cases that repeat a point with another tolerance show its effect at the boundary. The pyramid
  // narrows towards its apex: at height z, |x| and |y| may reach 1 - z. So (0.5, -0.5, 0.5) lies
  // on the boundary, (0.6, 0, 0.5) lies outside, and (0.01, 0, 1) needs a tolerance of 0.01.
  Case cases[] = {
      {std::make_unique<FeH1LagrangeQuad1>(), {1.0, 0.3}, 0.0, true},
      {std::make_unique<FeH1LagrangeQuad1>(), {1.0 + eps, 0.3}, 0.0, false},
      {std::make_unique<FeH1LagrangeQuad1>(), {1.0 + eps, 0.3}, eps, true},
      {std::make_unique<FeH1LagrangeQuad1>(), {nan, 0.3}, 1.0, false},
      {std::make_unique<FeH1LagrangeTria1>(), {0.5, 0.5}, 0.0, true},
      {std::make_unique<FeH1LagrangeTria1>(), {0.5, 0.5 + eps}, 0.0, false},
      {std::make_unique<FeH1LagrangeLine1>(), {-1.0 - 2 * eps}, eps, false},
      {std::make_unique<FeH1LagrangeHex1>(), {0.0, -1.0, 1.0}, 0.0, true},
      {std::make_unique<FeH1LagrangeHex1>(), {0.0, -1.1, 0.0}, 0.05, false},
      {std::make_unique<FeH1LagrangeTet1>(), {0.2, 0.3, 0.5}, 0.0, true},
      {std::make_unique<FeH1LagrangeTet1>(), {0.2, -0.01, 0.5}, 0.0, false},
      {std::make_unique<FeH1LagrangeWedge1>(), {0.5, 0.5, -1.0}, 0.0, true},
      {std::make_unique<FeH1LagrangeWedge1>(), {0.5, 0.5, 1.01}, 0.0, false},
      {std::make_unique<FeH1LagrangePyra1>(), {0.0, 0.0, 1.0}, 0.0, true},
      {std::make_unique<FeH1LagrangePyra1>(), {0.01, 0.0, 1.0}, 0.0, false},
      {std::make_unique<FeH1LagrangePyra1>(), {0.01, 0.0, 1.0}, 0.01, true},
      {std::make_unique<FeH1LagrangePyra14>(), {0.5, -0.5, 0.5}, 0.0, true},
      {std::make_unique<FeH1LagrangePyra14>(), {0.6, 0.0, 0.5}, 0.0, false},
  };
  for (Case& c : cases) {
    Vector<double> p(static_cast<UInt>(c.point.size()));
    for (UInt d = 0; d < p.GetSize(); ++d)
      p[d] = c.point[d];
    EXPECT_EQ(c.fe->CoordIsInsideElem(p, c.tol), c.inside)
        << FETypeEnum.ToString(c.fe->GetFeType()) << " tol " << c.tol << " point " << p;
  }
}

TEST_F(ElementBase, Triangulation) {
  // Sub-element measures from the reference node coordinates: area of each
  // triangle, one sixth of the edge-vector determinant of each tetrahedron.
  auto measures = [](const FeH1& fe) {
    StdVector<StdVector<UInt>> sub;
    fe.Triangulate(sub);
    std::vector<double> m;
    const auto& X = fe.GetShape().nodeCoords;
    for (const StdVector<UInt>& s : sub) {
      // Coordinate k of corner a, relative to the first corner of the sub-element. The entries of
      // s index nodeCoords directly, so they are zero based.
      auto d = [&](UInt a, UInt k) { return X[s[a]][k] - X[s[0]][k]; };
      // The measures are signed and turn negative when the corners are listed the other way round.
      // A triangle (-1,-1), (1,-1), (1,1) gives 0.5 * (2 * 2 - 0 * 2) = 2.
      if (s.GetSize() == 3)
        m.push_back(0.5 * (d(1, 0) * d(2, 1) - d(1, 1) * d(2, 0)));
      else
        m.push_back((d(1, 0) * (d(2, 1) * d(3, 2) - d(2, 2) * d(3, 1)) -
                     d(1, 1) * (d(2, 0) * d(3, 2) - d(2, 2) * d(3, 0)) +
                     d(1, 2) * (d(2, 0) * d(3, 1) - d(2, 1) * d(3, 0))) / 6.0);
    }
    return m;
  };
  struct TriCase {
    std::unique_ptr<FeH1> fe;
    std::vector<double> expected;
  };
  // The measures add up to that of the reference element: 2 + 2 = 4 for the quadrilateral, 6 * 4/3
  // = 8 for the hexahedron and 2 * 2/3 = 4/3 for the pyramid. The wedge's three tetrahedra have
  // the opposite orientation, so they sum to -1 for a volume of 1.
  const TriCase cases[] = {
      {std::make_unique<FeH1LagrangeTria1>(), {0.5}},
      {std::make_unique<FeH1LagrangeQuad1>(), {2.0, 2.0}},
      {std::make_unique<FeH1LagrangeTet1>(), {1.0 / 6.0}},
      {std::make_unique<FeH1LagrangeHex1>(), std::vector<double>(6, 4.0 / 3.0)},
      {std::make_unique<FeH1LagrangeWedge1>(), std::vector<double>(3, -1.0 / 3.0)},
      {std::make_unique<FeH1LagrangePyra1>(), {2.0 / 3.0, 2.0 / 3.0}},
  };
  for (const TriCase& c : cases) {
    const FeH1* fe = c.fe.get();
    const std::vector<double>& expected = c.expected;
    const std::vector<double> m = measures(*fe);
    ASSERT_EQ(m.size(), expected.size()) << FETypeEnum.ToString(fe->GetFeType());
    for (UInt i = 0; i < m.size(); ++i)
      EXPECT_NEAR(m[i], expected[i], 1e-15) << FETypeEnum.ToString(fe->GetFeType()) << " " << i;
  }
  StdVector<StdVector<UInt>> sub;
  // An element without a subdivision throws instead of returning an empty list.
  EXPECT_EQ(MessageOf([&] { FeH1LagrangeHex27().Triangulate(sub); }), "Triangulated not available for this element.");
  EXPECT_EQ(MessageOf([&] { FeH1LagrangeLine1().Triangulate(sub); }), "Triangulated not available for this element.");
}

TEST_F(ElementBase, RefusalsAndComparison) {
  FeH1LagrangeQuad2 quad2;
  FeH1LagrangeQuad9 quad9;
  FeH1LagrangeQuad1 quad1;
  Matrix<UInt> e;
  Matrix<double> c;
  // Both references name the same object, yet the messages below differ, so the type through which
  // the call is made picks the function.
  BaseFE& base = quad2;
  FeNodal& nodal = quad2;
  EXPECT_EQ(MessageOf([&] { base.ComputeMonomialCoefficients(e, c); }), "Not implemented in base class");
  EXPECT_EQ(MessageOf([&] { nodal.ComputeMonomialCoefficients(e, c); }),
            "ComputeMonomialCoefficients: Not implemented here...");
  // The triangles leave both matrices as they are.
  FeH1LagrangeTria1 tria;
  c.Resize(2, 2);
  c.Init();
  // The 5 is a marker that would be lost if the call cleared or refilled the matrix.
  c[0][1] = 5.0;
  tria.ComputeMonomialCoefficients(e, c);
  EXPECT_EQ(c[0][1], 5.0);
  EXPECT_EQ(c.GetNumRows(), 2u);

  Vector<double> v;
  Matrix<double> m;
  EXPECT_EQ(MessageOf([&] { quad2.GetShFnc(m, LocPoint(), nullptr); }),
            "This GetShFnc is not implemented for H1 elements");
  EXPECT_EQ(MessageOf([&] { quad2.GetIcModesShFnc(v, LocPoint(Point({0, 0})), nullptr); }),
            "Element does not support incompatible modes");
  EXPECT_EQ(MessageOf([&] { quad2.CalcLocDerivIcModes(m, Point({0, 0}), nullptr); }),
            "Element does not support incompatible modes");
  // The linear quadrilateral does support these modes. The expected 0.75 is 1 - x * x at x = 0.5.
  quad1.GetIcModesShFnc(v, LocPoint(4, Point({0.5, 0})), nullptr);
  EXPECT_EQ(v[0], 0.75);

  // Equality goes by the kind of element and not by identity: a fresh temporary equals quad2,
  // while quad9 does not, although both are quadrilaterals.
  EXPECT_TRUE(quad2 == FeH1LagrangeQuad2());
  EXPECT_FALSE(quad2 == quad9);
  EXPECT_FALSE(quad1 == quad9);
}

TEST(FeNodal, LobattoPointsAndLagrangePolynomials) {
  // Order N has N + 1 points: the two ends and the zeros of the derivative of the Legendre
  // polynomial of degree N. For N = 3 this means 5x² = 1, or x = ±0.4472; for N = 4 it means x = 0
  // or 7x² = 3, or x = ±0.6547.
  const std::pair<UInt, std::vector<double>> points[] = {
      {1, {-1, 1}},
      {2, {-1, 0, 1}},
      {3, {-1, -1 / std::sqrt(5.0), 1 / std::sqrt(5.0), 1}},
      {4, {-1, -std::sqrt(3.0 / 7.0), 0, std::sqrt(3.0 / 7.0), 1}}};
  for (const auto& [N, expected] : points) {
    const StdVector<double> x = FeNodal::CalcLobattoPoints(N);
    ASSERT_EQ(x.GetSize(), N + 1);
    for (UInt i = 0; i <= N; ++i)
      EXPECT_NEAR(x[i], expected[i], 1e-15) << "order " << N;
    // The ends, and further down the midpoint of order 2, must be hit exactly and not just to
    // within 1e-15.
    EXPECT_EQ(x[0], -1.0);
    EXPECT_EQ(x[N], 1.0);
  }
  EXPECT_EQ(FeNodal::CalcLobattoPoints(2)[1], 0.0);
  EXPECT_EQ(MessageOf([] { FeNodal::CalcLobattoPoints(0); }),
            "Gauss-Lobatto points are defined for orders of at least 1, not for order 0");

  FeH1LagrangeLine1 fe; // any nodal element
  FeNodal& nodal = fe;
  // v starts with seven entries, so the size check shows that the call resizes it to N + 1 = 2.
  Vector<double> v(7, 3.0), d;
  nodal.CalcLagrangeShFnc1D(v, 0.3, 1);
  ASSERT_EQ(v.GetSize(), 2u);
  // The linear functions are (1 - x) / 2 and (1 + x) / 2, so x = 0.3 gives 0.35 and 0.65. Their
  // slopes of -0.5 and 0.5 do not depend on x.
  EXPECT_DOUBLE_EQ(v[0], 0.35);
  EXPECT_DOUBLE_EQ(v[1], 0.65);
  nodal.CalcLagrangeDerivShFnc1D(d, 0.3, 1);
  EXPECT_DOUBLE_EQ(d[0], -0.5);
  EXPECT_DOUBLE_EQ(d[1], 0.5);
  for (UInt N : {3u, 7u, 12u}) {
    const StdVector<double> x = FeNodal::CalcLobattoPoints(N);
    // Function i is 1 at point i and 0 at the others. Evaluating exactly at a point also covers
    // the place where a formula that divides by x - x[m] would break down.
    for (UInt m = 0; m <= N; ++m) {
      nodal.CalcLagrangeShFnc1D(v, x[m], N);
      for (UInt i = 0; i <= N; ++i)
        EXPECT_NEAR(v[i], i == m ? 1.0 : 0.0, 1e-12);
    }
    // 0.123 lies between the points of all three orders, which covers the general case after the
    // points themselves.
    nodal.CalcLagrangeShFnc1D(v, 0.123, N);
    nodal.CalcLagrangeDerivShFnc1D(d, 0.123, N);
    double sv = 0.0, sd = 0.0;
    for (UInt i = 0; i <= N; ++i) {
      sv += v[i];
      sd += d[i];
      // Derivative against a central difference.
      Vector<double> vp, vm;
      // The two evaluations lie 2e-6 apart, hence the divisor. Rounding adds an error of roughly
      // 1e-16 / 1e-6 = 1e-10, well below the tolerance of 1e-6.
      nodal.CalcLagrangeShFnc1D(vp, 0.123 + 1e-6, N);
      nodal.CalcLagrangeShFnc1D(vm, 0.123 - 1e-6, N);
      EXPECT_NEAR(d[i], (vp[i] - vm[i]) / 2e-6, 1e-6);
    }
    // Interpolating the constant 1 must reproduce it, so the functions sum to 1 at any x and their
    // derivatives sum to 0.
    EXPECT_NEAR(sv, 1.0, 1e-12);
    EXPECT_NEAR(sd, 0.0, 1e-10);
  }
}

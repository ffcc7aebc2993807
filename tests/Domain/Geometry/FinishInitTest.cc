/*
 * Runs FinishInit on small grids and checks what it leaves behind: volume and surface regions, the
 * neighbours of surface elements, repaired connectivities, warnings, and the element counts a
 * regular grid hands to the math parser. Grids come from a JSON fixture, from inline node lists or
 * from QuadPlate. MidpointDet supplies the measure of orientation before and after the call. A
 * WarningRecorder has to exist before the call whose messages it is to collect.
 */
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "GeometryTestSupport.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// Determinant of the element's Jacobian at the midpoint of its reference shape. A negative value
// marks an inverted element and zero a degenerate one. The tests call it both before and after the
// repair, so it must work on a grid that has not been through FinishInit.
double MidpointDet(const Grid& grid, UInt elemNum) {
  Matrix<double> jac;
  const Elem* elem = grid.GetElem(elemNum);
  return grid.GetElemShapeMap(elem, false)
      ->CalcJ(jac, LocPoint(Elem::shapes[elem->type].midPointCoord), false);
}

TEST(FinishInit, TwoRegionsWithBoundaryAndInterface) {
  const std::string fixture = DataFile("Geometry/two_regions.json");
  TempDir dir;
  const std::string out = dir.File("faces.txt");
  // The script counts the faces independently of the grid code, so the expected numbers do not
  // come from the code under test.
  ASSERT_EQ(RunCommand(Python() + " " + ScriptPath("count_faces.py") + " " + fixture + " " + out), 0);
  std::ifstream counts(out);
  UInt boundary = 0, interface = 0;
  counts >> boundary >> interface;
  // Both counts start at zero, so an empty or unreadable output file stops the test here instead
  // of giving a trivial comparison.
  ASSERT_GT(boundary, 0u);
  ASSERT_GT(interface, 0u);

  auto grid = GridFromJson(ReadJson(fixture));
  grid->FinishInit();
  StdVector<RegionIdType> vol, surf;
  grid->GetVolRegionIds(vol);
  grid->GetSurfRegionIds(surf);
  EXPECT_EQ(vol.ToString(0), "0 1") << "left and right are volume regions";
  EXPECT_EQ(surf.ToString(0), "2 3") << "outer and interface are surface regions";

  UInt oneNeighbour = 0;
  StdVector<SurfElem*> outer, inner;
  grid->GetSurfElems(outer, 2);
  grid->GetSurfElems(inner, 3);
  for (const SurfElem* s : outer) {
    EXPECT_EQ(s, grid->GetElem(s->elemNum)) << "the surface element replaced the candidate";
    EXPECT_NE(s->volElems[0], nullptr);
    // An outer face has one tetrahedron, which must sit in the first slot with the second left
    // null. Interface faces, checked further down, fill both slots.
    if (s->volElems[0] && !s->volElems[1])
      ++oneNeighbour;
  }
  EXPECT_EQ(oneNeighbour, boundary);
  EXPECT_EQ(outer.GetSize(), boundary);
  EXPECT_EQ(inner.GetSize(), interface);
  for (const SurfElem* s : inner) {
    ASSERT_NE(s->volElems[0], nullptr);
    ASSERT_NE(s->volElems[1], nullptr);
    EXPECT_NE(s->volElems[0]->regionId, s->volElems[1]->regionId) << "one tetrahedron each side";
  }
  // Volume and surface elements together must make up the total. A candidate kept beside the
  // surface element that replaces it would make the total too large.
  EXPECT_EQ(grid->GetNumVolElems(-2) + outer.GetSize() + inner.GetSize(), grid->GetNumElems(-2));
}

// Inverted tetrahedra of the fixture are turned round: up to ten are listed,
// more are counted; afterwards every Jacobian is positive.
TEST(FinishInit, InvertedElementsAreReoriented) {
  const nlohmann::json mesh = ReadJson(DataFile("Geometry/two_regions.json"));
  // Ten is the last count that is listed and eleven the first that is only counted, so the two
  // cases sit on either side of the limit.
  for (UInt inverted : {3u, 10u, 11u}) {
    SCOPED_TRACE(inverted);
    nlohmann::json copy = mesh;
    std::vector<UInt> flipped;
    // The index e counts from zero and element numbers from one: three inversions hit elements 1,
    // 8 and 15, eleven reach up to element 71. The fixture must have that many tetrahedra at its
    // start.
    for (UInt e = 0; flipped.size() < inverted; e += 7) {
      auto& connect = copy["elems"][e]["connect"];
      // Exchanging two nodes of a tetrahedron reverses its orientation and so flips the sign of
      // the determinant.
      std::swap(connect[0], connect[1]);
      flipped.push_back(e + 1);
    }
    auto grid = GridFromJson(copy);
    // Confirms that the swap did invert the element; otherwise the later positive determinant
    // would prove nothing about the repair.
    for (UInt e : flipped)
      ASSERT_LT(MidpointDet(*grid, e), 0.0);
    WarningRecorder warnings;
    grid->FinishInit();
    ASSERT_EQ(warnings.messages.size(), 1u);
    if (inverted <= 10) {
      std::string list;
      for (UInt e : flipped)
        list += std::to_string(e) + ", ";
      EXPECT_EQ(warnings.messages[0],
                "The following elements have a wrong orientation and were re-oriented:\n" + list +
                    "\n\nPlease check your mesh!\n");
    } else {
      EXPECT_EQ(warnings.messages[0],
                "A total number of 11 elements had a wrong orientation and were reoriented.\n "
                "Usually this does not lead to further errors.");
    }
    StdVector<Elem*> elems;
    grid->GetVolElems(elems);
    for (const Elem* elem : elems)
      EXPECT_GT(MidpointDet(*grid, elem->elemNum), 0.0) << elem->elemNum;
  }
}

// A grid told not to repair leaves inverted elements as they are, silently;
// the repair asked for later mends and reports them as FinishInit would.
TEST(FinishInit, WithoutTheRepairInvertedElementsStayUntilAskedFor) {
  nlohmann::json mesh = ReadJson(DataFile("Geometry/two_regions.json"));
  auto& connect = mesh["elems"][7]["connect"];
  std::swap(connect[0], connect[1]);
  auto grid = GridFromJson(mesh);
  // The switch has to be set before FinishInit, which is where the repair would otherwise run.
  grid->SetRepairsOrientation(false);
  {
    // This recorder lives only in the inner block, so the one created after it starts empty and
    // collects just the messages of the explicit repair.
    WarningRecorder warnings;
    grid->FinishInit();
    EXPECT_TRUE(warnings.messages.empty());
    EXPECT_LT(MidpointDet(*grid, 8), 0.0);
  }
  WarningRecorder warnings;
  grid->ReorientElems(Grid::NO_REGION);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "The following elements have a wrong orientation and were "
                                  "re-oriented:\n8, \n\nPlease check your mesh!\n");
  EXPECT_GT(MidpointDet(*grid, 8), 0.0);
}

// Types without a fixed correction are searched over node arrangements in
// lexicographic order, also with more than eight nodes: the reference HEXA27
// mirrored in z is mended at the third arrangement, which exchanges its two
// face centres in z (positions 25 and 26).
TEST(FinishInit, InvertedSecondOrderHexahedronIsMendedByTheSearch) {
  // The shape table is read here before a grid has been made, so the startup tables are set up
  // first.
  InitStartupTables();
  const ElemShape& shape = Elem::shapes[ET_HEXA27];
  std::vector<std::vector<double>> nodes;
  std::vector<UInt> connect;
  for (UInt k = 0; k < shape.numNodes; ++k) {
    const Vector<double>& x = shape.nodeCoords[k];
    // Negating z mirrors the element while the connectivity keeps its order, which makes the
    // determinant negative. The connectivity 1 to 27 is ascending and thus the first arrangement
    // in lexicographic order.
    nodes.push_back({x[0], x[1], -x[2]});
    connect.push_back(k + 1);
  }
  auto grid = MakeTestGrid(3, {"v"}, nodes, {{ET_HEXA27, 0, connect}});
  ASSERT_LT(MidpointDet(*grid, 1), 0.0);
  WarningRecorder warnings;
  grid->FinishInit();
  // The search announces itself before the usual report, so two warnings arrive, in this order.
  ASSERT_EQ(warnings.messages.size(), 2u);
  EXPECT_EQ(warnings.messages[0], "Trying to correct connectivity by permutating array. This "
                                  "can be costly! Recheck the mesh!");
  EXPECT_EQ(warnings.messages[1], "The following elements have a wrong orientation and were "
                                  "re-oriented:\n1, \n\nPlease check your mesh!\n");
  // Counting the given arrangement as the first, two steps lead to the third. The last three
  // entries go from 25, 26, 27 to 25, 27, 26 and then to 26, 25, 27.
  std::vector<UInt> third = connect;
  std::next_permutation(third.begin(), third.end());
  std::next_permutation(third.begin(), third.end());
  EXPECT_EQ(ToStd(grid->GetElem(1)->connect), third);
  EXPECT_EQ(third[24], 26u);
  EXPECT_EQ(third[25], 25u);
  EXPECT_GT(MidpointDet(*grid, 1), 0.0);
}

// Types without a fixed correction and at most eight nodes are searched:
// lines in a 1-D grid. The search starts at the given arrangement.
TEST(FinishInit, PermutationSearchForLines) {
  struct Case {
    std::vector<std::vector<double>> nodes;
    std::vector<UInt> connect, after;
    bool repaired;
  };
  // Both lines run from x = 1 to x = 0 and are inverted. In the first row {1, 2} is followed by
  // {2, 1}, which mends it. In the second {2, 1} is already the last arrangement, so the search
  // has nothing after it and FinishInit throws, leaving {1, 2} behind.
  const Case cases[] = {{{{1}, {0}}, {1, 2}, {2, 1}, true},
                        {{{0}, {1}}, {2, 1}, {1, 2}, false}};
  for (const Case& c : cases) {
    auto grid = MakeTestGrid(1, {"l"}, c.nodes, {{ET_LINE2, 0, c.connect}});
    WarningRecorder warnings;
    // FinishInit runs once per grid: inside ErrorOf where a failure is expected, and plainly
    // otherwise, so that an unexpected exception fails the test.
    const std::string error = c.repaired ? "" : ErrorOf([&] { grid->FinishInit(); });
    if (c.repaired)
      grid->FinishInit();
    ASSERT_GE(warnings.messages.size(), 1u);
    EXPECT_EQ(warnings.messages[0],
              "Trying to correct connectivity by permutating array. This can be costly! Recheck the mesh!");
    EXPECT_EQ(ToStd(grid->GetElem(1)->connect), c.after);
    if (!c.repaired) {
      EXPECT_EQ(error, "The following elements have a wrong orientation and could NOT be "
                       "re-oriented:\n1, \n\nPlease check your mesh!\n");
    }
  }
}

TEST(FinishInit, DegenerateElementIsLeftAlone) {
  // The four nodes lie in the plane z = 0, so the determinant is zero. No rearrangement could
  // change that, and zero must not count as inverted: the connectivity stays and no warning is
  // given.
  auto grid = MakeTestGrid(3, {"v"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                           {{ET_TET4, 0, {1, 2, 3, 4}}});
  WarningRecorder warnings;
  grid->FinishInit();
  EXPECT_TRUE(warnings.messages.empty());
  EXPECT_EQ(ToStd(grid->GetElem(1)->connect), (std::vector<UInt>{1, 2, 3, 4}));
}

// Builds nx by ny squares of side h, with nodes and elements numbered row by row and x running
// fastest. Without an info node the grid has no information tree, which decides whether the
// element counts are published.
std::unique_ptr<TestGrid> QuadPlate(UInt nx, UInt ny, double h, std::shared_ptr<ParamNode> info = nullptr) {
  std::vector<std::vector<double>> nodes;
  for (UInt j = 0; j <= ny; ++j)
    for (UInt i = 0; i <= nx; ++i)
      nodes.push_back({i * h, j * h});
  std::vector<ElemSpec> elems;
  for (UInt j = 0; j < ny; ++j)
    for (UInt i = 0; i < nx; ++i) {
      // Lower left node of the cell, counted from one. With nx = 10, the cell i = 0, j = 1 has n =
      // 12 and the nodes 12, 13, 24, 23, which run counter-clockwise and give a positive
      // determinant.
      const UInt n = j * (nx + 1) + i + 1;
      elems.push_back({ET_QUAD4, 0, {n, n + 1, n + nx + 2, n + nx + 1}});
    }
  return MakeTestGrid(2, {"plate"}, nodes, elems, info);
}

TEST(FinishInit, RegularGridPublishesItsElementCounts) {
  Domain dom(nullptr);
  auto grid = QuadPlate(10, 5, 0.1, std::make_shared<ParamNode>());
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  grid->FinishInit();
  EXPECT_TRUE(grid->IsRegular());
  MathParser* parser = dom.GetMathParser();
  const auto h = parser->GetNewHandle(true);
  // One value checks three variables: nx = 10, ny = 5 and nz = 1 for a plane grid give 1000 + 50 +
  // 1 = 1051.
  parser->SetExpr(h, "100*nx + 10*ny + nz");
  EXPECT_EQ(parser->Eval(h), 1051.0);
}

TEST(FinishInit, WithoutInformationTreeNoCountsArePublished) {
  Domain dom(nullptr);
  auto grid = QuadPlate(2, 2, 0.5);
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  grid->FinishInit();
  MathParser* parser = dom.GetMathParser();
  const auto h = parser->GetNewHandle(true);
  // Either setting or evaluating the expression may reject the unknown variable, so both calls are
  // inside the lambda.
  EXPECT_NE(ErrorOf([&] {
              parser->SetExpr(h, "nx + 1");
              parser->Eval(h);
            }),
            "");
}

// A plate of more elements than the parallel screening's threshold: the
// inverted ones are found, repaired and reported in element order, with
// one thread and with several alike.
TEST(FinishInit, ScreeningOfManyElementsFindsTheInvertedOnes) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ScopedThreadCount scoped(threads);
    auto grid = QuadPlate(150, 120, 0.01);
    // The plate has 150 * 120 = 18000 elements; the inverted ones lie near the start, the middle
    // and the end, so that they fall into different parts of a divided loop.
    const std::vector<UInt> flipped = {17, 9001, 17999};
    for (UInt e : flipped) {
      StdVector<UInt>& connect = grid->GetElem(e)->connect;
      // Exchanging the second and fourth node walks round the square the other way, which turns
      // the determinant negative.
      std::swap(connect[1], connect[3]);
      ASSERT_LT(MidpointDet(*grid, e), 0.0);
    }
    WarningRecorder warnings;
    grid->FinishInit();
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_EQ(warnings.messages[0], "The following elements have a wrong orientation and were "
                                    "re-oriented:\n17, 9001, 17999, \n\nPlease check your mesh!\n");
    for (UInt e = 1; e <= grid->GetNumElems(); ++e)
      ASSERT_GT(MidpointDet(*grid, e), 0.0) << e;
    EXPECT_TRUE(grid->IsRegular()) << "the deferred regular check sees the repaired plate";
  }
}

} // namespace
} // namespace Tessaron::Test

/*
 * Checks how GridVRT numbers edges and faces, how it finds the element that holds a higher-order
 * node, and how face keys are sorted. The ball meshes and their expected counts come from a Python
 * script whose JSON output is kept for the whole run; the hexahedra and quadrilaterals are small
 * enough to count by hand. The grid tests finish the grid first, then map edges and faces where
 * they need them, and only then read the extended element data. Edge numbers are one based and
 * carry a sign for the direction, while face numbers are unsigned.
 */
#include <map>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Domain/Mesh/GridVRT/TopologyKeys.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/ElemMapping/FaceOrientation.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using nlohmann::json;

//! The gmsh ball and rectangle of topology_reference.py, made once.
const json& Reference() {
  // A local static is initialised on the first call only. If the lambda throws, nothing is stored
  // and the next call runs the script again.
  static const json ref = [] {
    TempDir dir;
    std::string output;
    // 2>&1 joins the script's error output to its normal output, so a failing run carries its own
    // explanation into the exception.
    const int status = RunCommand(Python() + " '" + std::string(VRT_MESH_TEST_DIR) +
                                      "/topology_reference.py' '" + dir.File("ref.json") + "' 2>&1",
                                  &output);
    if (status != 0)
      throw std::runtime_error(output);
    return json::parse(ReadFile(dir.File("ref.json")));
  }();
  return ref;
}

// All elements go into region 0. The node lists are passed on unchanged, so they must be one based
// and as long as the type demands, such as 4 for ET_TET4 and 10 for ET_TET10.
std::unique_ptr<GridVRT> GridOf(const json& nodes, const json& elems, FEType type) {
  std::vector<ElemSpec> specs;
  for (const auto& e : elems)
    specs.push_back({type, 0, e.get<std::vector<UInt>>()});
  auto grid = MakeGrid(3, {"ball"}, nodes.get<std::vector<std::vector<double>>>(), specs);
  grid->FinishInit();
  return grid;
}

TEST(Topology, BallCountsEqualNumpyAndEulersFormula) {
  const json& ref = Reference();
  auto grid = GridOf(ref["nodes"], ref["tets"], ET_TET4);
  grid->MapEdges();
  grid->MapFaces();
  EXPECT_EQ(grid->GetNumEdges(), ref["numEdges"].get<UInt>());
  EXPECT_EQ(grid->GetNumFaces(), ref["numFaces"].get<UInt>());
  // The first term is cast to long because the partial sums fall below zero. One tetrahedron alone
  // gives 4 - 6 + 4 - 1 = 1, passing through -2, and any mesh of a solid ball gives 1 as well.
  const long euler = long(ref["numVertices"].get<UInt>()) - grid->GetNumEdges() + grid->GetNumFaces() -
                     grid->GetNumElems();
  EXPECT_EQ(euler, 1);

  // Every element's numbers agree with its own vertices: one number per
  // vertex pair (triple) across the mesh, given in first-visit order, signs
  // by the direction, and each record lists the element.
  const ElemShape& shape = Elem::shapes.at(ET_TET4);
  std::map<std::pair<UInt, UInt>, UInt> edgeOf;
  std::map<std::vector<UInt>, UInt> faceOf;
  for (UInt n = 1; n <= grid->GetNumElems(); ++n) {
    const Elem* elem = grid->GetElem(n);
    for (UInt e = 0; e < 6; ++e) {
      // The shape table holds one-based local vertex numbers, hence the - 1 when indexing connect.
      const UInt a = elem->connect[shape.edgeVertices[e][0] - 1], b = elem->connect[shape.edgeVertices[e][1] - 1];
      const int number = elem->Extended()->edges[e];
      // The sign is positive when the element runs from the lower to the higher node number; an
      // edge walked from node 7 to node 3 gets a negative number.
      EXPECT_EQ(number > 0, a < b);
      const UInt k = UInt(std::abs(number));
      // minmax orders the pair, so both directions share one key. emplace leaves an existing entry
      // alone, and the next check then compares this element's number with the one found first.
      auto [it, added] = edgeOf.emplace(std::minmax(a, b), k);
      EXPECT_EQ(it->second, k);
      // Numbers follow the order in which the walk over the elements first meets an edge.
      if (added) {
        // The size counts the new edge too, so the third distinct edge must carry number 3.
        EXPECT_EQ(k, edgeOf.size());
      }
      const auto& record = grid->GetEdge(k);
      EXPECT_NE(std::find(record.begin(), record.end(), elem), record.end());
    }
    for (UInt f = 0; f < 4; ++f) {
      std::vector<UInt> vertices;
      for (UInt local : shape.faceVertices[f])
        vertices.push_back(elem->connect[local - 1]);
      // Sorting makes the key independent of the vertex at which an element starts the face and of
      // the direction it takes.
      std::sort(vertices.begin(), vertices.end());
      auto [it, added] = faceOf.emplace(vertices, elem->Extended()->faces[f]);
      EXPECT_EQ(it->second, elem->Extended()->faces[f]);
      if (added) {
        EXPECT_EQ(it->second, faceOf.size());
      }
    }
  }
  EXPECT_EQ(edgeOf.size(), grid->GetNumEdges());
  EXPECT_EQ(faceOf.size(), grid->GetNumFaces());
  // Interior faces lie on two tetrahedra, boundary faces on one.
  UInt boundary = 0;
  for (UInt k = 1; k <= grid->GetNumFaces(); ++k) {
    const UInt count = grid->GetFace(k).GetSize();
    EXPECT_TRUE(count == 1 || count == 2) << k;
    boundary += count == 1;
  }
  // Both sides count pairs of element and face: four per tetrahedron, and two per face less one
  // for each boundary face. One tetrahedron alone gives 4 * 1 = 2 * 4 - 4.
  EXPECT_EQ(4 * grid->GetNumElems(), 2 * grid->GetNumFaces() - boundary);
}

TEST(Topology, HigherOrderNodesOfTheTet10BallMapBack) {
  const json& ref = Reference();
  auto grid = GridOf(ref["nodes2"], ref["tets2"], ET_TET10);
  std::set<UInt> vertices;
  for (UInt n = 1; n <= grid->GetNumElems(); ++n)
    for (UInt k = 0; k < 4; ++k)
      vertices.insert(grid->GetElem(n)->connect[k]);
  UInt mapped = 0;
  for (UInt node = 1; node <= grid->GetNumNodes(); ++node) {
    // Number 5 and coordinates 9 are markers. For a vertex the number must still be 5 afterwards,
    // while a hit sets it to -1.
    LocPoint lp(5, Vector<double>(3, 9.0));
    const Elem* elem = grid->GetElemOfHigherOrderNode(node, lp, {0});
    if (vertices.count(node)) {
      EXPECT_EQ(elem, nullptr) << node;
      EXPECT_EQ(lp.number, 5);
      continue;
    }
    ASSERT_NE(elem, nullptr) << node;
    EXPECT_EQ(lp.number, -1);
    Vector<double> back, own;
    // A higher-order node can belong to several elements. Whichever is returned, mapping the local
    // point through that element must land on the node.
    grid->GetElemShapeMap(elem, false)->Local2Global(back, lp);
    grid->GetNodeCoordinate(own, node, false);
    for (UInt d = 0; d < 3; ++d)
      EXPECT_NEAR(back[d], own[d], 1e-14) << node;
    ++mapped;
  }
  EXPECT_EQ(mapped + vertices.size(), grid->GetNumNodes());
}

TEST(Topology, SharedFacesEdgesAndRegionsOfHigherOrderNodes) {
  // Two HEXA8 sharing the face x = 1, then two QUAD8 of regions A and B
  // sharing their edge from node 2 to node 3 (mid node 7).
  auto hexes = MakeGrid(3, {"h"},
                        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                         {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}},
                        {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {ET_HEXA8, 0, {2, 9, 10, 3, 6, 11, 12, 7}}});
  hexes->FinishInit();
  hexes->MapEdges();
  // The second call must not number the edges again. Two hexahedra have 2 * 12 - 4 = 20 edges and
  // 2 * 6 - 1 = 11 faces, as they share one face and its four edges.
  hexes->MapEdges();
  hexes->MapFaces();
  EXPECT_EQ(hexes->GetNumEdges(), 20u);
  EXPECT_EQ(hexes->GetNumFaces(), 11u);
  const ElemExtendedInfo& a = *hexes->GetElem(1)->Extended();
  const ElemExtendedInfo& b = *hexes->GetElem(2)->Extended();
  std::vector<UInt> shared;
  for (UInt f : a.faces)
    if (std::find(b.faces.begin(), b.faces.end(), f) != b.faces.end())
      shared.push_back(f);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(hexes->GetFace(shared[0]).GetSize(), 2u);
  UInt sharedEdges = 0;
  // The elements may run through a shared edge in opposite directions, so signs are dropped before
  // comparing.
  for (int e : a.edges)
    for (int f : b.edges)
      sharedEdges += std::abs(e) == std::abs(f);
  EXPECT_EQ(sharedEdges, 4u);
  // First order: no higher-order nodes.
  LocPoint lp;
  EXPECT_EQ(hexes->GetElemOfHigherOrderNode(2, lp, {0}), nullptr);

  auto quads = MakeGrid(2, {"A", "B", "E"},
                        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}, {1, 0.5}, {0.5, 0}, {0.5, 1},
                         {0, 0.5}, {1.5, 0}, {1.5, 1}, {2, 0.5}},
                        {{ET_QUAD8, 0, {1, 2, 3, 4, 8, 7, 9, 10}}, {ET_QUAD8, 1, {3, 2, 5, 6, 7, 11, 13, 12}},
                         {ET_LINE3, 2, {6, 5, 13}}});
  quads->FinishInit();
  quads->MapEdges();
  quads->MapFaces();
  const ElemExtendedInfo& qa = *quads->GetElem(1)->Extended();
  const ElemExtendedInfo& qb = *quads->GetElem(2)->Extended();
  // The edge 2 -> 3 of A runs 3 -> 2 in B: one number, opposite signs.
  EXPECT_EQ(qa.edges[1], -qb.edges[0]);
  // A runs from node 2 to node 3, from the lower to the higher number, hence the plus sign.
  EXPECT_GT(qa.edges[1], 0);
  // One face per plane element, none for the line, which shares B's edge.
  EXPECT_EQ(qa.faces.GetSize(), 1u);
  EXPECT_NE(qa.faces[0], qb.faces[0]);
  EXPECT_EQ(quads->GetElem(3)->Extended()->faces.GetSize(), 0u);
  EXPECT_EQ(std::abs(quads->GetElem(3)->Extended()->edges[0]), std::abs(qb.edges[2]));

  // Node 7 lies on the edge common to both elements, so the region list decides the answer:
  // element 2 for region 1, element 1 for region 0, and null for region 5, to which no element
  // belongs.
  const Elem* elem = quads->GetElemOfHigherOrderNode(7, lp, {1});
  ASSERT_NE(elem, nullptr);
  EXPECT_EQ(elem->elemNum, 2u);
  EXPECT_EQ(lp.coords.ToString(), "[0, -1]"); // node 5 of B's reference shape
  EXPECT_EQ(quads->GetElemOfHigherOrderNode(7, lp, {0})->elemNum, 1u);
  EXPECT_EQ(quads->GetElemOfHigherOrderNode(7, lp, {5}), nullptr);
}

TEST(Topology, FaceKeysFollowSortFaceVertices) {
  std::mt19937 rng(3);
  for (UInt count : {3u, 4u})
    for (int n = 0; n < 200; ++n) {
      UInt v[4];
      StdVector<UInt> sorted(count);
      for (UInt i = 0; i < count; ++i)
        sorted[i] = v[i] = 1 + rng() % (n < 100 ? 5 : 1000); // repeats among the first ones
      // Both flags start at -7, so a flag that only one of the two functions sets shows up as a
      // difference.
      int flag = -7, expectedFlag = -7;
      const FaceKey key = MakeFaceKey(v, count, flag);
      SortFaceVertices(expectedFlag, sorted);
      EXPECT_EQ(flag, expectedFlag);
      for (UInt i = 0; i < count; ++i)
        EXPECT_EQ(key.v[i], sorted[i]);
      if (count == 3) {
        // Node numbers start at 1, so a 0 in the fourth slot keeps the key of a triangle apart
        // from that of any quadrilateral.
        EXPECT_EQ(key.v[3], 0u);
      }
    }
}

} // namespace
} // namespace Tessaron::Test

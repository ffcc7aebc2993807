/*
 * Checks the table of reference shapes and the element records built on it. The helpers turn table
 * entries into text, so that whole lists compare as strings and the complete table can go to a
 * Python script or be compared with itself after a rebuild. The element tests number nodes from 1,
 * as the table does, and check edge and face lookup, the reversal of an element's orientation and
 * the texts of the refusals. All of them rely on the shape table, which the fixture fills before
 * the first test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Domain/ElemMapping/Elem.hh"
#include "support/TestSupport.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

class ElemTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, since Elem::shapes is static and shared by the tests; a test
  // that altered an entry would affect those after it.
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

template <class V>
std::string Json(const V& v) {
  std::ostringstream s;
  // 17 significant digits identify a double uniquely. Whole numbers still print without a decimal
  // point, which is why coordinates can be compared with "[0, 0, 0]".
  s.precision(17);
  s << "[";
  for (UInt i = 0; i < v.GetSize(); ++i)
    s << (i ? ", " : "") << v[i];
  s << "]";
  return s.str();
}

template <class V>
std::string JsonList(const StdVector<V>& v) {
  std::string s = "[";
  for (UInt i = 0; i < v.GetSize(); ++i)
    s += (i ? ", " : "") + Json(v[i]);
  return s + "]";
}

// Writes each record of the table as one JSON object keyed by its type name. Equal tables give
// equal text, which the rebuild check in TableLookups depends on.
std::string DumpShapes() {
  std::ostringstream s;
  s.precision(17);
  s << "{";
  bool first = true;
  for (const auto& [type, shape] : Elem::shapes) {
    s << (first ? "" : ",\n") << "\"" << FETypeEnum.ToString(type) << "\": {";
    first = false;
    s << "\"dim\": " << shape.dim << ", \"order\": " << shape.order
      << ", \"numVertices\": " << shape.numVertices << ", \"numNodes\": " << shape.numNodes
      << ", \"numEdges\": " << shape.numEdges << ", \"numFaces\": " << shape.numFaces
      << ", \"numSurfElems\": " << shape.numSurfElems << ", \"volume\": " << shape.volume
      << ", \"midPoint\": " << Json(shape.midPointCoord)
      << ", \"nodeCoords\": " << JsonList(shape.nodeCoords)
      << ", \"edgeVertices\": " << JsonList(shape.edgeVertices)
      << ", \"edgeNodes\": " << JsonList(shape.edgeNodes)
      << ", \"edgeDirections\": " << Json(shape.edgeDirections)
      << ", \"faceVertices\": " << JsonList(shape.faceVertices)
      << ", \"faceNodes\": " << JsonList(shape.faceNodes) << ", \"faceDirections\": [";
    for (UInt f = 0; f < shape.faceDirections.GetSize(); ++f)
      s << (f ? ", " : "") << "[" << shape.faceDirections[f].first << ", "
        << shape.faceDirections[f].second << "]";
    s << "], \"surfElemTypes\": [";
    for (UInt k = 0; k < shape.surfElemTypes.GetSize(); ++k)
      s << (k ? ", " : "") << "\"" << FETypeEnum.ToString(shape.surfElemTypes[k]) << "\"";
    s << "]}";
  }
  s << "}\n";
  return s.str();
}

// Works on a copy, so the caller keeps its node list for comparison. The element stays in the
// default region -1, which is therefore given a name in the enum passed along.
StdVector<UInt> Corrected(FEType type, const StdVector<UInt>& nodes) {
  Elem e;
  e.type = type;
  e.connect = nodes;
  Enum<RegionIdType> regions("Grid::region");
  regions.Add(-1, "_NO_REGION_");
  e.CorrectConnectivity(regions);
  return e.connect;
}

// The numbers 1 to n, that is, the connectivity in which every node sits at its own reference
// position.
StdVector<UInt> Iota(UInt n) {
  StdVector<UInt> v(n);
  for (UInt i = 0; i < n; ++i)
    v[i] = i + 1;
  return v;
}

//! Signed measure of the vertex frame at vertex 1 of an element whose node i
//! sits at the reference coordinates of node conn[i] (corner Jacobian of the
//! linear map; for the reference shapes its sign is the orientation).
double Orientation(FEType type, const StdVector<UInt>& conn) {
  const ElemShape& s = Elem::shapes[type];
  // Both the local index and the node number count from 1, hence the two subtractions. With conn =
  // [1, 4, 3, 2], X(2) gives the coordinates of node 4.
  auto X = [&](UInt local) { return s.nodeCoords[conn[local - 1] - 1]; };
  auto d = [&](UInt a, UInt k) { return X(a)[k] - X(1)[k]; };
  const ShapeType shape = Elem::GetShapeType(type);
  if (s.dim == 2) {
    // The frame needs the two neighbours of vertex 1. In a quadrilateral vertex 3 lies diagonally
    // opposite, so vertex 4 takes its place. Swapping nodes 2 and 4 exchanges the two difference
    // vectors and so flips the sign.
    const UInt b = shape == ST_QUAD ? 4 : 3;
    return d(2, 0) * d(b, 1) - d(2, 1) * d(b, 0);
  }
  // These defaults serve the wedge too, where vertices 2 and 3 complete the triangle and vertex 4
  // lies across from vertex 1.
  UInt a = 2, b = 3, c = 4; // tetrahedron
  if (shape == ST_HEX)
    b = 4, c = 5;
  if (shape == ST_PYRA)
    b = 4, c = 5;
  // Triple product of the three edge vectors leaving vertex 1; exchanging two of them changes its
  // sign.
  return d(a, 0) * (d(b, 1) * d(c, 2) - d(b, 2) * d(c, 1)) -
         d(a, 1) * (d(b, 0) * d(c, 2) - d(b, 2) * d(c, 0)) +
         d(a, 2) * (d(b, 0) * d(c, 1) - d(b, 1) * d(c, 0));
}

} // namespace

TEST_F(ElemTest, ShapeTablePassesIndependentPythonCheck) {
  Tessaron::Test::TempDir dir;
  const std::string dump = dir.File("shapes.json");
  Tessaron::Test::WriteFile(dump, DumpShapes());
  std::string out;
  // The script gets the dump and the reference table, and its exit code is the verdict. Joining
  // the error stream to the output puts its messages into the failure text.
  const int rc = Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + Tessaron::Test::DataFile("ElemMapping/check_shape_table.py") +
                                      " " + dump + " " + Tessaron::Test::DataFile("ElemMapping/shape_table.json") + " 2>&1",
                                  &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(ElemTest, TableLookups) {
  EXPECT_EQ(Elem::shapes.size(), 19u);
  EXPECT_EQ(Elem::shapes[ET_HEXA27].numNodes, 27u);
  // List indices count from 0 but the stored node numbers from 1: nodeCoords[26] is node 27, and
  // edgeNodes[2] is the third edge, with its end vertices 4 and 3 before the mid-edge node 7.
  EXPECT_EQ(Json(Elem::shapes[ET_HEXA27].nodeCoords[26]), "[0, 0, 0]");
  EXPECT_EQ(Json(Elem::shapes[ET_TRIA6].faceNodes[0]), "[1, 2, 3, 4, 5, 6]");
  EXPECT_EQ(Json(Elem::shapes[ET_QUAD8].edgeNodes[2]), "[4, 3, 7]");
  EXPECT_EQ(Json(Elem::shapes[ET_HEXA20].faceNodes[0]), "[1, 2, 6, 5, 9, 18, 13, 17]");
  EXPECT_EQ(Json(Elem::shapes[ET_TET10].faceNodes[1]), "[1, 2, 4, 5, 9, 8]");
  EXPECT_EQ(Json(Elem::shapes[ET_PYRA13].faceNodes[1]), "[1, 2, 5, 6, 11, 10]");
  EXPECT_EQ(Json(Elem::shapes[ET_WEDGE18].faceNodes[2]), "[1, 2, 5, 4, 7, 14, 10, 13, 16]");
  EXPECT_EQ(Json(Elem::shapes[ET_PYRA14].faceNodes[0]), "[1, 2, 3, 4, 6, 7, 8, 9, 14]");
  EXPECT_EQ(Json(Elem::shapes[ET_HEXA27].faceNodes[5]), "[5, 6, 7, 8, 13, 14, 15, 16, 26]");
  EXPECT_EQ(Elem::shapes[ET_LINE2].surfElemTypes.GetSize(), 2u);
  EXPECT_EQ(Elem::shapes[ET_LINE2].numFaces, 0u);

  const ElemShape& hex = Elem::GetShapeByShapeType(ST_HEX);
  EXPECT_EQ(hex.numVertices, 8u);
  EXPECT_EQ(hex.numNodes, 8u);
  EXPECT_EQ(hex.numEdges, 12u);
  EXPECT_EQ(hex.numFaces, 6u);
  EXPECT_EQ(MessageOf([] { Elem::GetShapeByShapeType(ST_UNDEF); }), "Unknown shape type");

  // Copies are deep.
  ElemShape copy = Elem::shapes[ET_QUAD4];
  copy.nodeCoords[0][0] = 7.0;
  EXPECT_EQ(Elem::shapes[ET_QUAD4].nodeCoords[0][0], -1.0);

  // Rebuilding gives the same records.
  const std::string before = DumpShapes();
  Elem::InitShapes();
  // A second InitShapes has to replace the lists; appending to them would change the dump.
  EXPECT_EQ(DumpShapes(), before);
}

TEST_F(ElemTest, ShapeTypes) {
  // The types are held as int so that -1 and 22 can stand beside the enumerators; both have to map
  // to ST_UNDEF.
  const std::pair<int, ShapeType> cases[] = {
      {ET_UNDEF, ST_UNDEF}, {22, ST_UNDEF},       {-1, ST_UNDEF},       {ET_PYRA14, ST_PYRA},
      {ET_POINT, ST_POINT}, {ET_LINE3, ST_LINE},  {ET_QUAD9, ST_QUAD},  {ET_TET10, ST_TET},
      {ET_HEXA27, ST_HEX},  {ET_WEDGE18, ST_WEDGE}, {ET_POLYGON, ST_POLYGON}, {ET_POLYHEDRON, ST_POLYHEDRON}};
  for (auto [type, shape] : cases)
    EXPECT_EQ(Elem::GetShapeType(static_cast<FEType>(type)), shape) << type;
}

TEST_F(ElemTest, FreshRecords) {
  Elem e;
  EXPECT_EQ(e.elemNum, 0u);
  EXPECT_EQ(e.type, ET_UNDEF);
  EXPECT_EQ(e.regionId, -1);
  EXPECT_EQ(e.connect.GetSize(), 0u);
  EXPECT_EQ(e.Extended(), nullptr);
  NcSurfElem nc;
  EXPECT_EQ(nc.volElems[0], nullptr);
  EXPECT_EQ(nc.volElems[1], nullptr);
  EXPECT_EQ(nc.neighbours.GetSize(), 0u);
  // The list is empty but already has room for one neighbour.
  EXPECT_GE(nc.neighbours.GetCapacity(), 1u);
  EXPECT_EQ(nc.locCoords.GetSize(), 0u);
}

TEST_F(ElemTest, EdgeAndFaceNodes) {
  Elem e;
  e.elemNum = 4;
  e.type = ET_HEXA20;
  e.connect = Iota(20);
  // Shifts the nodes to 101 to 120, so that a lookup returning local numbers instead of the
  // element's own would fail.
  for (UInt i = 0; i < 20; ++i)
    e.connect[i] += 100;
  // Asked before the element has any extended data, the lookup must report the edge as missing.
  EXPECT_EQ(MessageOf([&] { StdVector<UInt> n; e.GetEdgeNodes(3, n); }),
            "Could not find edge 3 for element #4");
  ElemExtendedInfo& ext = e.ExtendedForUpdate();
  // Stores the edges as 11, -12, 13 and so on to -22. Lookups pass the positive number, so they
  // have to match on magnitude.
  for (int k = 1; k <= 12; ++k)
    ext.edges.Push_back(k % 2 ? k + 10 : -(k + 10));
  for (UInt f = 1; f <= 6; ++f)
    ext.faces.Push_back(f + 50);

  StdVector<UInt> nodes;
  e.GetEdgeNodes(12, nodes); // stored as -12: local edge 2, vertices 2 and 3
  EXPECT_EQ(Json(nodes), "[102, 103]");
  e.GetEdgeNodes(21, nodes); // local edge 11 (3, 7)
  EXPECT_EQ(Json(nodes), "[103, 107]");
  // A face lookup returns all eight nodes of the quadratic face, mid-edge nodes included, whereas
  // the edge lookups above return just the two end vertices.
  e.GetFaceNodes(51, nodes);
  EXPECT_EQ(Json(nodes), "[101, 102, 106, 105, 109, 118, 113, 117]");
  EXPECT_EQ(MessageOf([&] { e.GetEdgeNodes(0, nodes); }), "Could not find edge 0 for element #4");
  EXPECT_EQ(MessageOf([&] { e.GetEdgeNodes(99, nodes); }), "Could not find edge 99 for element #4");
  // The faces are numbered 51 to 56, so 57 is the first number past the end.
  EXPECT_EQ(MessageOf([&] { e.GetFaceNodes(57, nodes); }), "Could not find face 57 for element #4");
  EXPECT_EQ(Json(nodes), "[101, 102, 106, 105, 109, 118, 113, 117]"); // unchanged after failure

  // A connectivity too short for its type is reported, not read past.
  e.connect.Resize(4);
  EXPECT_EQ(MessageOf([&] { e.GetFaceNodes(51, nodes); }),
            "Element #4 has 4 nodes, too few for its type HEXA20");
}

TEST_F(ElemTest, CorrectConnectivity) {
  // Vertices 2 and 4 trade places and the mid-edge nodes follow: the edge between slots 4 and 3
  // now joins nodes 2 and 3, so its slot 7 holds node 6.
  EXPECT_EQ(Json(Corrected(ET_QUAD8, Iota(8))), "[1, 4, 3, 2, 8, 7, 6, 5]");
  EXPECT_EQ(Json(Corrected(ET_TET4, StdVector<UInt>{11, 12, 13, 14})), "[14, 11, 12, 13]");

  const FEType correctable[] = {ET_TRIA3, ET_TRIA6, ET_QUAD4, ET_QUAD8, ET_QUAD9, ET_TET4, ET_TET10,
                                ET_HEXA8, ET_HEXA20, ET_PYRA5, ET_PYRA13, ET_WEDGE6, ET_WEDGE15};
  for (FEType type : correctable) {
    const ElemShape& s = Elem::shapes[type];
    const StdVector<UInt> fixed = Corrected(type, Iota(s.numNodes));
    SCOPED_TRACE(FETypeEnum.ToString(type));
    // The corrected element has the opposite orientation ...
    EXPECT_GT(Orientation(type, Iota(s.numNodes)), 0.0);
    EXPECT_LT(Orientation(type, fixed), 0.0);
    // ... and every mid-edge node still sits at the middle of its edge.
    for (UInt k = 0; k < s.numEdges && s.order == 2; ++k) {
      const Vector<double>& a = s.nodeCoords[fixed[s.edgeVertices[k][0] - 1] - 1];
      const Vector<double>& b = s.nodeCoords[fixed[s.edgeVertices[k][1] - 1] - 1];
      const Vector<double>& m = s.nodeCoords[fixed[s.numVertices + k] - 1];
      for (UInt d = 0; d < s.dim; ++d)
        EXPECT_DOUBLE_EQ(m[d], 0.5 * (a[d] + b[d])) << "edge " << k + 1;
    }
    // All but the tetrahedra are their own inverse.
    if (Elem::GetShapeType(type) != ST_TET) {
      EXPECT_EQ(Json(Corrected(type, fixed)), Json(Iota(s.numNodes)));
    }
  }

  Elem e;
  e.type = ET_HEXA27;
  e.elemNum = 9;
  // Region 0 is registered as "steel" below, and the refusal has to show that name instead of the
  // number.
  e.regionId = 0;
  e.connect = Iota(27);
  Enum<RegionIdType> regions("Grid::region");
  regions.Add(-1, "_NO_REGION_");
  regions.Add(0, "steel");
  EXPECT_EQ(MessageOf([&] { e.CorrectConnectivity(regions); }),
            "Connectivity for HEXA27 element 9 in region steel is not properly oriented!");
  EXPECT_EQ(Json(e.connect), Json(Iota(27)));
  // The 27 nodes stay in place while the type now calls for 4. The mismatch must be refused before
  // any node is moved, as the last comparison confirms.
  e.type = ET_QUAD4;
  EXPECT_EQ(MessageOf([&] { e.CorrectConnectivity(regions); }),
            "Connectivity for QUAD4 element 9 has 27 nodes instead of 4");
  EXPECT_EQ(Json(e.connect), Json(Iota(27)));
}

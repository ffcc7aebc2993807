// The hierarchical H1 space: conforming orders between regions, elimination
// of functions above a dof's order, Dirichlet and constraint marks.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "HiSpaceFixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A mesh of hi_two_orders.py: two regions of one element type and numpy's
//! equation count.
struct TwoOrderMesh {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems;
  UInt equations = 0;
};

TwoOrderMesh ReadTwoOrderMesh(const std::string& path, FEType type) {
  std::ifstream in(path);
  TwoOrderMesh mesh;
  ReadTextMesh(in, type, true, mesh.coords, mesh.elems);
  std::string word;
  in >> word >> mesh.equations;
  EXPECT_TRUE(in && word == "equations") << path;
  return mesh;
}

template <class T>
void WriteRaw(const std::string& path, const std::vector<T>& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(T)));
}

//! Rows of values of the space's functions at sample points, by equation,
//! written for the fit of hi_two_orders.py.
class SampleRows {
public:
  SampleRows(FeSpace& space, Grid& grid) : space_(space), grid_(grid) {}

  //! The row of the global point x seen from elem; returns its index.
  int Add(const Elem* elem, const Vector<double>& x) {
    auto* fe = dynamic_cast<FeH1Hi*>(space_.GetFe(elem->elemNum));
    EXPECT_NE(fe, nullptr);
    Vector<double> xi, phi;
    grid_.GetElemShapeMap(elem, false)->Global2Local(xi, x);
    fe->CalcShFnc(phi, xi, elem);
    StdVector<int> eqns;
    space_.GetElemEqns(eqns, elem);
    EXPECT_EQ(eqns.GetSize(), phi.GetSize());
    const int row = static_cast<int>(points_.size() / 3);
    for (UInt i = 0; i < eqns.GetSize(); ++i) {
      EXPECT_GT(eqns[i], 0);
      rows_.push_back(row);
      cols_.push_back(eqns[i] - 1);
      vals_.push_back(phi[i]);
    }
    points_.insert(points_.end(), {x[0], x[1], x[2]});
    return row;
  }
  void Pair(int a, int b) { pairs_.insert(pairs_.end(), {a, b}); }
  void Write(const TempDir& dir) const {
    WriteRaw(dir.File("rows.i32"), rows_);
    WriteRaw(dir.File("cols.i32"), cols_);
    WriteRaw(dir.File("vals.f64"), vals_);
    WriteRaw(dir.File("points.f64"), points_);
    WriteRaw(dir.File("pairs.i32"), pairs_);
  }

private:
  FeSpace& space_;
  Grid& grid_;
  std::vector<int> rows_, cols_, pairs_;
  std::vector<double> vals_, points_;
};

//! A random point of the convex hull of the given vertices of elem.
Vector<double> RandomPoint(Grid& grid, const Elem* elem, const std::vector<UInt>& localVertices, std::mt19937& rng) {
  std::vector<double> w(localVertices.size());
  double sum = 0;
  for (double& v : w)
    sum += v = std::uniform_real_distribution<double>(0.05, 1.0)(rng);
  Vector<double> x(3, 0.0), c;
  for (UInt k = 0; k < w.size(); ++k) {
    grid.GetNodeCoordinate(c, elem->connect[localVertices[k]], false);
    for (UInt d = 0; d < 3; ++d)
      x[d] += w[k] / sum * c[d];
  }
  return x;
}

std::shared_ptr<NodeList> Nodes(Grid& grid, StdVector<UInt> nodes) {
  auto list = std::make_shared<NodeList>(&grid);
  list->SetNodes(nodes);
  return list;
}

//! Functions of a hierarchical hexahedron of order p with every entity at p.
UInt HexFunctions(UInt p) { return 8 + 12 * (p - 1) + 6 * (p - 1) * (p - 1) + (p - 1) * (p - 1) * (p - 1); }

TEST(FeSpaceH1Hi, SharedEntitiesTakeTheHigherOrderFromBothSides) {
  auto grid = TwoHexes();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(3, 2));
  MapRegion(*space, *grid, "b", Iso(3, 4));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Finalize();

  // Only the four edges and the face on x = 1 keep a recorded order.
  EXPECT_EQ(space->GetEdgeOrders().size(), 4u);
  for (const auto& [edge, order] : space->GetEdgeOrders())
    EXPECT_EQ(order, 4u) << "edge " << edge;
  ASSERT_EQ(space->GetFaceOrders().size(), 1u);
  EXPECT_EQ(space->GetFaceOrders().begin()->second, FeHi::OrderPair(4, 4));

  const UInt sharedFace = space->GetFaceOrders().begin()->first;
  for (UInt e : {1u, 2u}) {
    const Elem* elem = grid->GetElem(e);
    auto* fe = dynamic_cast<FeH1Hi*>(space->GetFe(e));
    ASSERT_NE(fe, nullptr);
    const ElemExtendedInfo& ext = *elem->Extended();
    for (UInt k = 0; k < 12; ++k) {
      const UInt edge = UInt(std::abs(ext.edges[k]));
      const UInt expected = e == 2 || space->GetEdgeOrders().count(edge) ? 4 : 2;
      EXPECT_EQ(fe->GetEdgeOrders()[k], expected) << "element " << e << ", local edge " << k;
    }
    for (UInt k = 0; k < 6; ++k) {
      const UInt p = e == 2 || ext.faces[k] == sharedFace ? 4 : 2;
      EXPECT_EQ(fe->GetFaceOrders()[k], FeHi::OrderPair(p, p)) << "element " << e << ", local face " << k;
    }
  }
  // Order 2 with four edges and one face raised to 4: 8 vertices, 8 + 4 * 3
  // edge, 5 + 9 face and 1 interior functions.
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 43u);
  EXPECT_EQ(space->GetFe(2)->GetNumFncs(), HexFunctions(4));
  // Shared: 4 vertices, 4 edges of 3 functions, one face of 9.
  EXPECT_EQ(space->GetNumEqns(), 43u + HexFunctions(4) - (4 + 12 + 9));
  EXPECT_EQ(space->GetNumFreeEqns(), space->GetNumEqns());

  // The two sides see the same unknowns on the shared face.
  StdVector<int> left, right;
  space->GetEqns(left, RegionElems(*grid, "a")->GetIterator(), FeSpace::FACE);
  space->GetEqns(right, RegionElems(*grid, "b")->GetIterator(), FeSpace::FACE);
  std::set<int> common;
  for (int l : left)
    for (int r : right)
      if (l == r)
        common.insert(l);
  EXPECT_EQ(common.size(), 9u);
}

// Regions of orders 2 and 4 on gmsh-made hexahedra and tetrahedra: the
// equations are numpy's count with every shared edge and face at order 4;
// numpy's least-squares fit of a global quadratic over the functions at
// sample points reproduces it, and fitted and random coefficients give the
// same values from both sides of the shared faces.
TEST(FeSpaceH1Hi, TwoOrdersOnGmshMeshesMatchNumpy) {
  TempDir dir;
  const std::string script = "'" + DataFile("../FeBasis/FeSpace/hi_two_orders.py") + "'";
  ASSERT_EQ(RunCommand(Python() + " " + script + " mesh '" + dir.Path().string() + "'"), 0);
  struct Case {
    const char* file;
    FEType type;
    UInt samplesPerElem;
  };
  for (const Case& c : {Case{"hex.txt", ET_HEXA8, 140}, Case{"tet.txt", ET_TET4, 45}}) {
    const TwoOrderMesh mesh = ReadTwoOrderMesh(dir.File(c.file), c.type);
    auto grid = FinishedGrid(3, {"a", "b"}, mesh.coords, mesh.elems);
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(3, 2));
    MapRegion(*space, *grid, "b", Iso(3, 4));
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
    space->Finalize();
    EXPECT_EQ(space->GetNumEqns(), mesh.equations) << c.file;

    // Edges and faces of region b, and the faces both regions hold.
    std::set<UInt> edgesOfB, facesOfB;
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      const Elem* elem = grid->GetElem(e);
      if (elem->regionId != 1)
        continue;
      for (int edge : elem->Extended()->edges)
        edgesOfB.insert(UInt(std::abs(edge)));
      facesOfB.insert(elem->Extended()->faces.begin(), elem->Extended()->faces.end());
    }
    const ElemShape& shape = Elem::shapes.at(c.type);
    std::map<UInt, std::vector<std::pair<const Elem*, UInt>>> sharedFaces; // face -> (element, local face)
    std::mt19937 rng(17);
    SampleRows samples(*space, *grid);
    std::vector<UInt> allVertices(shape.numVertices);
    for (UInt v = 0; v < shape.numVertices; ++v)
      allVertices[v] = v;
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      const Elem* elem = grid->GetElem(e);
      const ElemExtendedInfo& ext = *elem->Extended();
      auto* fe = dynamic_cast<FeH1Hi*>(space->GetFe(e));
      ASSERT_NE(fe, nullptr);
      const UInt own = elem->regionId == 0 ? 2 : 4;
      for (UInt k = 0; k < shape.numEdges; ++k) {
        const UInt expected = edgesOfB.count(UInt(std::abs(ext.edges[k]))) ? 4 : own;
        EXPECT_EQ(fe->GetEdgeOrders()[k], expected) << c.file << " element " << e << " edge " << k;
      }
      for (UInt k = 0; k < shape.numFaces; ++k) {
        const UInt expected = facesOfB.count(ext.faces[k]) ? 4 : own;
        EXPECT_EQ(fe->GetFaceOrders()[k].first, expected) << c.file << " element " << e << " face " << k;
        if (facesOfB.count(ext.faces[k]) && elem->regionId == 0)
          sharedFaces[ext.faces[k]].push_back({elem, k});
      }
      for (UInt s = 0; s < c.samplesPerElem; ++s)
        samples.Add(elem, RandomPoint(*grid, elem, allVertices, rng));
    }
    ASSERT_FALSE(sharedFaces.empty()) << c.file;
    // Each shared face from region a's element and from region b's.
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      const Elem* elem = grid->GetElem(e);
      if (elem->regionId != 1)
        continue;
      for (UInt k = 0; k < shape.numFaces; ++k) {
        const auto shared = sharedFaces.find(elem->Extended()->faces[k]);
        if (shared == sharedFaces.end())
          continue;
        std::vector<UInt> face;
        for (UInt v : shape.faceVertices[k])
          face.push_back(v - 1);
        for (UInt s = 0; s < 4; ++s) {
          const Vector<double> x = RandomPoint(*grid, elem, face, rng);
          samples.Pair(samples.Add(shared->second.front().first, x), samples.Add(elem, x));
        }
      }
    }
    samples.Write(dir);
    ASSERT_EQ(RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + script + " fit '" + dir.Path().string() + "'"), 0);
    std::ifstream in(dir.File("fit.txt"));
    std::string key;
    UInt rank = 0;
    double residual = 1, pairFit = 1, pairRandom = 1;
    in >> key >> rank >> key >> residual >> key >> pairFit >> key >> pairRandom;
    ASSERT_TRUE(in) << c.file;
    EXPECT_EQ(rank, space->GetNumEqns()) << c.file << ": the samples determine every coefficient";
    EXPECT_LT(residual, 1e-10) << c.file;
    EXPECT_LT(pairFit, 1e-10) << c.file;
    EXPECT_LT(pairRandom, 1e-10) << c.file;
  }
}

TEST(FeSpaceH1Hi, ADofOfLowerOrderLosesExactlyItsHigherFunctions) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  ApproxOrder approx(2);
  approx.anisoOrders = Matrix<UInt>(2, 2);
  approx.anisoOrders[0][0] = approx.anisoOrders[1][0] = 2; // dof 0: order 2 in both directions
  approx.anisoOrders[0][1] = approx.anisoOrders[1][1] = 1; // dof 1: order 1
  approx.maxOrderPerDir = StdVector<UInt>(2, 2);
  approx.maxOrder = 2;
  MapRegion(*space, *grid, "a", approx);
  auto fn = AttachFunction(space, *grid, 2, {RegionElems(*grid, "a")});
  space->Finalize();

  // Order 2: 4 vertex, 4 edge and 1 interior function; dof 1 keeps the
  // four bilinear ones.
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::HDBC), 5u);
  EXPECT_EQ(space->GetNumEqns(), 9u + 4u);
  StdVector<UInt> carriers;
  space->GetNodesOfElement(carriers, grid->GetElem(1), FeSpace::ALL);
  ASSERT_EQ(carriers.GetSize(), 9u);
  for (UInt k = 0; k < 9; ++k) {
    const StdVector<int>& eqns = space->GetCarrierEqns().at(carriers[k]);
    EXPECT_GT(eqns[0], 0) << "function " << k;
    if (k < 4)
      EXPECT_GT(eqns[1], 0) << "function " << k;
    else
      EXPECT_EQ(eqns[1], 0) << "function " << k;
  }
}

TEST(FeSpaceH1Hi, InhomogeneousWinsOverHomogeneousInEitherOrder) {
  for (bool homFirst : {true, false}) {
    auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
    grid->FinishInit();
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, 2));
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
    auto hom = std::make_shared<HomDirichletBc>(HomDirichletBc{Nodes(*grid, {1}), {0}});
    auto inhom = std::make_shared<InhomDirichletBc>();
    inhom->entities = Nodes(*grid, {1});
    inhom->dofs = {0};
    if (homFirst)
      fn->GetHomDirichletBcs().Push_back(hom);
    fn->GetInhomDirichletBcs().Push_back(inhom);
    if (!homFirst)
      fn->GetHomDirichletBcs().Push_back(hom);
    space->Finalize();
    const UInt carrier = space->GetNodeCarriers().at(1)[0];
    EXPECT_EQ(space->GetCarrierBcTypes().at(carrier)[0], FeSpace::IDBC) << homFirst;
    EXPECT_EQ(space->GetCarrierEqns().at(carrier)[0], 9) << homFirst;
    EXPECT_EQ(space->GetNumFreeEqns(), 8u) << homFirst;
  }
}

TEST(FeSpaceH1Hi, ConstraintListCopiesItsVerticesAndDropsTheRest) {
  auto grid = TwoQuadsWithBottom();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(2, 2));
  MapRegion(*space, *grid, "b", Iso(2, 2));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  // The two bottom lines give the nodes v1 v2 e12 v2 v3 e23: v2 is met twice.
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{RegionSurfElems(*grid, "bottom"), 0, 0}));
  space->Finalize();

  auto carrierOf = [&](UInt node) { return space->GetNodeCarriers().at(node)[0]; };
  const int master = space->GetCarrierEqns().at(carrierOf(1))[0];
  ASSERT_GT(master, 0);
  EXPECT_EQ(space->GetCarrierEqns().at(carrierOf(2))[0], -master);
  EXPECT_EQ(space->GetCarrierEqns().at(carrierOf(3))[0], -master);
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::CS), 2u);
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::HDBC), 0u);
  StdVector<int> edgeEqns;
  space->GetListEqns(edgeEqns, RegionSurfElems(*grid, "bottom"), 0, FeSpace::EDGE);
  EXPECT_EQ(std::vector<int>(edgeEqns.begin(), edgeEqns.end()), std::vector<int>{0});
  // 6 vertices, 7 edges and 2 interiors; 2 copies and 2 dropped edges.
  EXPECT_EQ(space->GetNumEqns(), 15u - 4u);
}

TEST(FeSpaceH1Hi, ElementsAreSharedPerRegionAndReconfigured) {
  auto grid = TwoQuadsWithBottom();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(2, 3));
  EXPECT_EQ(space->GetInfoNode()->Get("regionList")->Get("a")->Get("order")->As<std::string>(), "3");
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Finalize();
  // Region b has no mapping of its own: it uses the default order 1.
  EXPECT_EQ(space->GetFe(2)->GetNumFncs(), 4u + 2u); // its edge shared with a is raised to 3
  BaseFE* first = space->GetFe(1);
  EXPECT_EQ(first->GetNumFncs(), 16u);
  EXPECT_EQ(first, space->GetFe(1));
  EXPECT_EQ(MessageOf([&] { MapRegion(*space, *grid, "a", Iso(2, 2)); }),
            "FeSpaceH1Hi::SetRegionMapping is called after finalization");
}

TEST(FeSpaceH1Hi, Refusals) {
  // A pyramid has no hierarchical H1 element: the default mapping refuses it.
  auto pyra = MakeGrid(3, {"p"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
                       {{ET_PYRA5, 0, {1, 2, 3, 4, 5}}});
  pyra->FinishInit();
  auto pyraSpace = NewSpace<FeSpaceH1Hi>(*pyra);
  auto pyraFn = AttachFunction(pyraSpace, *pyra, 1, {RegionElems(*pyra, "p")});
  EXPECT_EQ(MessageOf([&] { pyraSpace->GetFe(1); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is not supported by space");
  EXPECT_EQ(MessageOf([&] { pyraSpace->Finalize(); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");
  EXPECT_EQ(MessageOf([&] { pyraSpace->GetFeHi(-2, ET_PYRA5); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");

  // Without the default region an unmapped region is named.
  auto grid = TwoQuadsWithBottom();
  auto space = std::make_shared<FeSpaceH1Hi>(std::make_shared<ParamNode>(),
                                             std::make_shared<ParamNode>(ParamNode::INSERT), grid.get());
  MapRegion(*space, *grid, "a", Iso(2, 2));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  EXPECT_EQ(MessageOf([&] { space->GetFe(2); }),
            "Region 'b' (id 1) has no reference elements of its own and the space has no default region");
}

TEST(FeSpaceH1Hi, SameApproximation) {
  auto grid = TwoQuadsWithBottom();
  auto make = [&](UInt pb) {
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, 2));
    MapRegion(*space, *grid, "b", Iso(2, pb));
    return space;
  };
  auto s1 = make(2), s2 = make(2), s3 = make(3);
  auto f1 = AttachFunction(s1, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  auto f2 = AttachFunction(s2, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  auto f3 = AttachFunction(s3, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  EXPECT_TRUE(s1->HasSameApprox(RegionElems(*grid, "b"), s2));
  EXPECT_FALSE(s1->HasSameApprox(RegionElems(*grid, "b"), s3));
  // a's element has the edge it shares with b raised to 3 in s3.
  EXPECT_FALSE(s1->HasSameApprox(RegionElems(*grid, "a"), s3));
  EXPECT_TRUE(s1->HasSameApprox(Nodes(*grid, {1}), s3));
}

} // namespace
} // namespace Tessaron::Test

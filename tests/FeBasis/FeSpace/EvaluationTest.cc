#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <fstream>
#include <random>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "H1Fixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! A gmsh-made second-order mesh, its element nodes put into the local order
//! of the element type by position: the vertices as gmsh gives them, every
//! further local node the gmsh node of the element at the place the linear
//! map of the vertices gives for it. regionOf picks each element's region.
std::unique_ptr<GridVRT> ReadSecondOrder(const std::string& path, FEType type,
                                         const std::function<RegionIdType(const Vector<double>&)>& regionOf,
                                         const std::vector<std::string>& regions) {
  InitStartupTables();
  std::ifstream in(path);
  std::string word;
  UInt n = 0, m = 0, nv = 0;
  in >> word >> n;
  std::vector<std::vector<double>> coords(n, std::vector<double>(3));
  for (auto& c : coords)
    in >> c[0] >> c[1] >> c[2];
  in >> word >> m >> nv;
  const ElemShape& shape = Elem::shapes.at(type);
  EXPECT_EQ(nv, shape.numNodes);
  std::unique_ptr<FeH1> linear;
  if (shape.numVertices == 8)
    linear = std::make_unique<FeH1LagrangeHex1>();
  else
    linear = std::make_unique<FeH1LagrangeTet1>();
  std::vector<ElemSpec> elems;
  for (UInt e = 0; e < m; ++e) {
    std::vector<UInt> gmshNodes(nv);
    for (UInt& v : gmshNodes)
      in >> v;
    ElemSpec spec{type, 0, std::vector<UInt>(nv)};
    Vector<double> centre(3, 0.0);
    for (UInt k = 0; k < nv; ++k) {
      Vector<double> weights;
      linear->CalcShFnc(weights, shape.nodeCoords[k], nullptr);
      double x[3] = {0, 0, 0};
      for (UInt v = 0; v < shape.numVertices; ++v)
        for (UInt d = 0; d < 3; ++d)
          x[d] += weights[v] * coords[gmshNodes[v] - 1][d];
      UInt best = 0;
      double bestDist = 1e300;
      for (UInt g : gmshNodes) {
        double dist = 0;
        for (UInt d = 0; d < 3; ++d)
          dist += (coords[g - 1][d] - x[d]) * (coords[g - 1][d] - x[d]);
        if (dist < bestDist) {
          bestDist = dist;
          best = g;
        }
      }
      EXPECT_LT(bestDist, 1e-20) << "element " << e + 1 << " local node " << k;
      spec.connect[k] = best;
      for (UInt d = 0; d < 3; ++d)
        centre[d] += x[d] / nv;
    }
    spec.region = regionOf(centre);
    elems.push_back(spec);
  }
  EXPECT_TRUE(in) << path;
  return FinishedGrid(3, regions, coords, elems);
}

//! A random polynomial of x, y, z with exponents up to maxPerDir per
//! direction and maxTotal in all.
struct RandomPolynomial {
  std::vector<std::array<int, 3>> exps;
  std::vector<double> coefs;
  RandomPolynomial(int maxPerDir, int maxTotal, std::mt19937& rng) {
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i <= maxPerDir; ++i)
      for (int j = 0; j <= maxPerDir; ++j)
        for (int k = 0; k <= maxPerDir; ++k)
          if (i + j + k <= maxTotal) {
            exps.push_back({i, j, k});
            coefs.push_back(dist(rng));
          }
  }
  double operator()(const Vector<double>& x) const {
    double s = 0;
    for (std::size_t t = 0; t < exps.size(); ++t)
      s += coefs[t] * std::pow(x[0], exps[t][0]) * std::pow(x[1], exps[t][1]) * std::pow(x[2], exps[t][2]);
    return s;
  }
};

//! A random local point of the reference element.
Vector<double> RandomLocal(FEType type, std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Vector<double> xi(3);
  if (type == ET_HEXA27) {
    for (UInt d = 0; d < 3; ++d)
      xi[d] = 2 * unit(rng) - 1;
    return xi;
  }
  do {
    for (UInt d = 0; d < 3; ++d)
      xi[d] = unit(rng);
  } while (xi[0] + xi[1] + xi[2] > 1);
  return xi;
}

struct Meshes : ::testing::Test {
  static void SetUpTestSuite() {
    dir = new TempDir();
    const std::string script = DataFile("../FeBasis/FeSpace/make_second_order_meshes.py");
    ASSERT_EQ(RunCommand(Python() + " '" + script + "' '" + dir->Path().string() + "'"), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static TempDir* dir;
};
TempDir* Meshes::dir = nullptr;

std::shared_ptr<NodeList> AllNodes(Grid& grid) {
  auto list = std::make_shared<NodeList>(&grid);
  StdVector<UInt> nodes;
  for (UInt k = 1; k <= grid.GetNumNodes(); ++k)
    nodes.Push_back(k);
  list->SetNodes(nodes);
  return list;
}

} // namespace

// The readers' road at grid order: coefficients written through the node
// equations, values at random points equal to the polynomial the elements
// reproduce (triquadratic on hexahedra, quadratic on tetrahedra).
TEST_F(Meshes, GridOrderValuesAtRandomPoints) {
  struct Case {
    const char* file;
    FEType type;
    int perDir, total;
  };
  std::mt19937 rng(5);
  for (const Case& c : {Case{"hex27.txt", ET_HEXA27, 2, 6}, Case{"tet10.txt", ET_TET10, 2, 2}}) {
    auto grid = ReadSecondOrder(dir->File(c.file), c.type, [](const Vector<double>&) { return 0; }, {"domain"});
    std::vector<RandomPolynomial> f;
    for (int d = 0; d < 3; ++d)
      f.emplace_back(c.perDir, c.total, rng);
    auto space = MakeH1Space(*grid);
    auto scalar = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
    FinalizeAll(*space, *scalar);
    auto vecSpace = MakeH1Space(*grid);
    auto vector = LinkFunction<double>(vecSpace, *grid, 3, {DomainList(*grid)});
    FinalizeAll(*vecSpace, *vector);
    ASSERT_EQ(space->GetNumEqns(), grid->GetNumNodes()) << c.file;

    auto nodes = AllNodes(*grid);
    StdVector<int> eqns;
    for (EntityIterator it = nodes->GetIterator(); !it.IsEnd(); ++it) {
      Vector<double> x;
      grid->GetNodeCoordinate(x, it.GetNode(), false);
      space->GetEqns(eqns, it);
      ASSERT_EQ(eqns.GetSize(), 1u);
      (*scalar->GetSingleVector())[eqns[0] - 1] = f[0](x);
      vecSpace->GetEqns(eqns, it);
      ASSERT_EQ(eqns.GetSize(), 3u);
      for (UInt d = 0; d < 3; ++d)
        (*vector->GetSingleVector())[eqns[d] - 1] = f[d](x);
    }
    for (int k = 0; k < 60; ++k) {
      const Elem* elem = grid->GetElem(1 + rng() % grid->GetNumElems());
      LocPointMapped lp;
      lp.Set(LocPoint(RandomLocal(c.type, rng)), grid->GetElemShapeMap(elem, false), 1.0);
      Vector<double> x;
      lp.GetGlobalCoord(x);
      double u = 0;
      scalar->GetScalar(u, lp);
      EXPECT_NEAR(u, f[0](x), 1e-12) << c.file << " point " << k;
      Vector<double> v;
      vector->GetVector(v, lp);
      ASSERT_EQ(v.GetSize(), 3u);
      for (UInt d = 0; d < 3; ++d)
        EXPECT_NEAR(v[d], f[d](x), 1e-12) << c.file << " point " << k << " dof " << d;
    }
  }
}

// The wvt road: a complex three-dof function filled from a linear complex
// expression as external data; its element solution is carrier-major and
// its values at random points are the expression's.
TEST_F(Meshes, ComplexExternalData) {
  auto grid = ReadSecondOrder(dir->File("tet10.txt"), ET_TET10, [](const Vector<double>&) { return 0; }, {"domain"});
  MathParser mp;
  auto space = MakeH1Space(*grid);
  auto list = DomainList(*grid);
  auto fn = LinkFunction<std::complex<double>>(space, *grid, 3, {list});
  FinalizeAll(*space, *fn);
  StdVector<std::string> re, im;
  for (const char* s : {"1+x-2*y", "3*z", "x+y+z"})
    re.Push_back(s);
  for (const char* s : {"y", "-1", "2*x-z"})
    im.Push_back(s);
  auto expr = [](const Vector<double>& x) {
    using C = std::complex<double>;
    return std::vector<C>{C(1 + x[0] - 2 * x[1], x[1]), C(3 * x[2], -1), C(x[0] + x[1] + x[2], 2 * x[0] - x[2])};
  };
  fn->SetExternalData(CoefFunction::GenerateVector(&mp, COMPLEX_PART, re, im),
                      StdVector<std::shared_ptr<EntityList>>(1, list));
  fn->ApplyExternalData();

  const Elem* elem = grid->GetElem(7);
  Vector<std::complex<double>> sol;
  fn->GetElemSolution(sol, elem);
  ASSERT_EQ(sol.GetSize(), 30u);
  for (UInt i = 0; i < 10; ++i) {
    Vector<double> x;
    grid->GetNodeCoordinate(x, elem->connect[i], false);
    const auto e = expr(x);
    for (UInt j = 0; j < 3; ++j)
      EXPECT_LT(std::abs(sol[i * 3 + j] - e[j]), 1e-12) << "node " << i << " dof " << j;
  }
  std::mt19937 rng(3);
  for (int k = 0; k < 40; ++k) {
    const Elem* at = grid->GetElem(1 + rng() % grid->GetNumElems());
    LocPointMapped lp;
    lp.Set(LocPoint(RandomLocal(ET_TET10, rng)), grid->GetElemShapeMap(at, false), 1.0);
    Vector<double> x;
    lp.GetGlobalCoord(x);
    Vector<std::complex<double>> v;
    fn->GetVector(v, lp);
    const auto e = expr(x);
    for (UInt j = 0; j < 3; ++j)
      EXPECT_LT(std::abs(v[j] - e[j]), 1e-12) << "point " << k << " dof " << j;
  }
}

// A first-order space on the part x < 0.5 of a second-order grid: vertex
// nodes give their coefficients, mid-side nodes the interpolated linear f,
// nodes outside the part zeros and one warning.
TEST_F(Meshes, ExtractResultInterpolatesMidSideNodes) {
  auto grid = ReadSecondOrder(dir->File("tet10.txt"), ET_TET10,
                              [](const Vector<double>& c) { return c[0] < 0.5 ? 0 : 1; }, {"left", "right"});
  MathParser mp;
  auto space = MakeH1Space(*grid);
  space->SetRegionMapping(0, 1, IsoOrder(3, 1, 3), space->GetInfoNode()->Get("regionList")->Get("left"));
  auto left = DomainList(*grid, "left");
  auto fn = LinkFunction<double>(space, *grid, 1, {left});
  FinalizeAll(*space, *fn);
  auto f = [](const Vector<double>& x) { return 1 + 2 * x[0] - 3 * x[1] + x[2]; };
  std::map<int, double> vals;
  space->MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>(1, left),
                           CoefFunction::GenerateScalar(&mp, REAL_PART, "1+2*x-3*y+z", "0"), fn, vals, false, {},
                           false);
  for (const auto& [e, v] : vals)
    (*fn->GetSingleVector())[e - 1] = v;

  std::set<UInt> inLeft;
  for (UInt e = 1; e <= grid->GetNumElems(); ++e)
    if (grid->GetElem(e)->regionId == 0)
      for (UInt n : grid->GetElem(e)->connect)
        inLeft.insert(n);
  ASSERT_GT(inLeft.size(), 0u);
  ASSERT_LT(inLeft.size(), grid->GetNumNodes());

  auto result = std::make_shared<Result<double>>();
  result->resultInfo = std::make_shared<ResultInfo>(*fn->GetResultInfo());
  result->entityList = AllNodes(*grid);
  const std::vector<std::string> warnings = WarningsOf([&] { fn->ExtractResult(result); });
  EXPECT_EQ(warnings, std::vector<std::string>{"Some elements were skipped during the interpolation"});
  ASSERT_EQ(result->data.GetSize(), grid->GetNumNodes());
  for (UInt n = 1; n <= grid->GetNumNodes(); ++n) {
    Vector<double> x;
    grid->GetNodeCoordinate(x, n, false);
    EXPECT_NEAR(result->data[n - 1], inLeft.count(n) ? f(x) : 0.0, 1e-12) << "node " << n;
  }

  // An element list: every element carries 4 equations, the result wants 1.
  auto elemResult = std::make_shared<Result<double>>();
  elemResult->resultInfo = result->resultInfo;
  elemResult->entityList = left;
  EXPECT_NE(ErrorOf([&] { fn->ExtractResult(elemResult); }).find("has 4 equations"), std::string::npos);
  // A result of the other value type.
  auto complexResult = std::make_shared<Result<std::complex<double>>>();
  complexResult->resultInfo = result->resultInfo;
  complexResult->entityList = result->entityList;
  EXPECT_NE(ErrorOf([&] { fn->ExtractResult(complexResult); }).find("result of its own value type"),
            std::string::npos);
}

// Copies between functions: no common list names give zeros, equal
// approximations copy, different ones map; a complex function takes real
// values as v + 0i.
TEST_F(Meshes, MapFromFeFunction) {
  auto grid = ReadSecondOrder(dir->File("tet10.txt"), ET_TET10, [](const Vector<double>&) { return 0; }, {"domain"});
  MathParser mp;
  auto f = [](const Vector<double>& x) { return 2 - x[0] + 4 * x[2]; };
  auto list = DomainList(*grid);
  auto sourceSpace = MakeH1Space(*grid);
  auto source = LinkFunction<double>(sourceSpace, *grid, 1, {list});
  FinalizeAll(*sourceSpace, *source);
  source->SetExternalData(CoefFunction::GenerateScalar(&mp, REAL_PART, "2-x+4*z", "0"),
                          StdVector<std::shared_ptr<EntityList>>(1, list));
  source->ApplyExternalData();

  // Another name: nothing in common.
  grid->AddNamedElems("all", StdVector<UInt>(1, 1));
  auto named = std::make_shared<ElemList>(grid.get());
  named->SetNamedElems("all");
  auto otherSpace = MakeH1Space(*grid);
  auto other = LinkFunction<double>(otherSpace, *grid, 1, {named});
  FinalizeAll(*otherSpace, *other);
  other->GetSingleVector()->Init(5.0);
  other->MapFromFeFunction(source);
  for (UInt i = 0; i < other->GetSingleVector()->GetSize(); ++i)
    EXPECT_EQ((*other->GetSingleVector())[i], 0.0);

  auto copySpace = MakeH1Space(*grid);
  auto copy = LinkFunction<std::complex<double>>(copySpace, *grid, 1, {list});
  FinalizeAll(*copySpace, *copy);
  copy->MapFromFeFunction(source);
  auto linearSpace = MakeH1Space(*grid);
  linearSpace->SetRegionMapping(0, 1, IsoOrder(3, 1, 3), linearSpace->GetInfoNode()->Get("regionList")->Get("domain"));
  auto linear = LinkFunction<double>(linearSpace, *grid, 1, {list});
  FinalizeAll(*linearSpace, *linear);
  WarningsOf([&] { linear->MapFromFeFunction(source); });
  ASSERT_EQ(linearSpace->GetNumEqns(), 0u + UInt(linearSpace->GetNodeCarriers().size()));

  std::mt19937 rng(9);
  for (int k = 0; k < 30; ++k) {
    const Elem* at = grid->GetElem(1 + rng() % grid->GetNumElems());
    LocPointMapped lp;
    lp.Set(LocPoint(RandomLocal(ET_TET10, rng)), grid->GetElemShapeMap(at, false), 1.0);
    Vector<double> x;
    lp.GetGlobalCoord(x);
    std::complex<double> c;
    copy->GetScalar(c, lp);
    EXPECT_NEAR(c.real(), f(x), 1e-12) << k;
    EXPECT_EQ(c.imag(), 0.0) << k;
    double u = 0;
    linear->GetScalar(u, lp);
    EXPECT_NEAR(u, f(x), 1e-12) << k;
  }
  // A real function takes no complex values.
  EXPECT_NE(ErrorOf([&] { source->MapFromFeFunction(copy); }).find("own value type"), std::string::npos);
}

// A function on region a of a row of four unit squares (b: x < 2, elements
// 1 and 2; a: x > 2), holding u = x + 2y, asked at points of both regions:
// in a and on its borders (the one shared with b too, where the search
// meets b's element first) the exact value, anywhere in b (next to a, or
// further in) one message that names the point and the regions.
TEST(FeFunctionRegions, PointsOfAnotherRegionAreRefusedByName) {
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j <= 1; ++j)
    for (UInt i = 0; i <= 4; ++i)
      coords.push_back({double(i), double(j)});
  std::vector<ElemSpec> elems;
  for (UInt i = 0; i < 4; ++i)
    elems.push_back({ET_QUAD4, i < 2 ? 1 : 0, {i + 1, i + 2, i + 7, i + 6}});
  auto grid = FinishedGrid(2, {"a", "b"}, coords, elems);
  MathParser mp;
  auto space = MakeH1Space(*grid);
  auto list = DomainList(*grid, "a");
  auto fn = LinkFunction<double>(space, *grid, 1, {list});
  FinalizeAll(*space, *fn);
  fn->SetExternalData(CoefFunction::GenerateScalar(&mp, REAL_PART, "x+2*y", "0"),
                      StdVector<std::shared_ptr<EntityList>>(1, list));
  fn->ApplyExternalData();

  struct Case {
    double x, y;
    double value;        // u = x + 2y by hand, where the function is defined
    const char* refused; // the message elsewhere
  };
  const Case cases[] = {
      {2.5, 0.5, 3.5, nullptr},
      {3.75, 0.25, 4.25, nullptr},
      {2.0, 0.5, 3.0, nullptr},
      {4.0, 1.0, 6.0, nullptr},
      {1.5, 0.5, 0, "FeFunction for result 'mechDisplacement': the point [1.5, 0.5] lies in region 'b', "
                    "but the function is defined on region 'a' only"},
      {0.5, 0.25, 0, "FeFunction for result 'mechDisplacement': the point [0.5, 0.25] lies in region 'b', "
                     "but the function is defined on region 'a' only"},
  };
  for (const Case& c : cases) {
    StdVector<Vector<double>> points(1, Vector<double>(2));
    points[0][0] = c.x;
    points[0][1] = c.y;
    StdVector<double> scalars;
    StdVector<Vector<double>> vectors;
    if (c.refused == nullptr) {
      fn->GetScalarValuesAtCoords(points, scalars, grid.get(), {});
      fn->GetVectorValuesAtCoords(points, vectors, grid.get(), {}, false);
      ASSERT_EQ(scalars.GetSize(), 1u);
      EXPECT_NEAR(scalars[0], c.value, 1e-12) << c.x << ", " << c.y;
      ASSERT_EQ(vectors[0].GetSize(), 1u);
      EXPECT_NEAR(vectors[0][0], c.value, 1e-12) << c.x << ", " << c.y;
      continue;
    }
    EXPECT_EQ(MessageOf([&] { fn->GetScalarValuesAtCoords(points, scalars, grid.get(), {}); }), c.refused);
    EXPECT_EQ(MessageOf([&] { fn->GetVectorValuesAtCoords(points, vectors, grid.get(), {}, false); }),
              c.refused);
  }
}

/*
 * Exercises a nodal H1 space: which element a mesh type and order lead to, when region mappings
 * are refused, whether order-3 interpolation is exact, how threads get their elements and how two
 * spaces compare. Most tests build a small grid and put a space over it with MakeH1Space. A region
 * has to be mapped before the space is finalised, since a later mapping is refused. Tests that
 * need equations or per-thread copies also link a function and run FinalizeAll. Element and
 * equation numbers start at one, so zero-based arrays are read at the number minus one.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <random>
#include <set>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "H1Fixtures.hh"
#include "support/ErrorMessage.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! One element of the type whose nodes sit at the reference shape's nodes.
std::unique_ptr<GridVRT> ReferenceElementGrid(FEType type) {
  InitStartupTables();
  const ElemShape& shape = Elem::shapes.at(type);
  std::vector<std::vector<double>> coords;
  std::vector<UInt> connect;
  for (UInt n = 0; n < shape.numNodes; ++n) {
    std::vector<double> c(shape.dim);
    for (UInt d = 0; d < shape.dim; ++d)
      c[d] = shape.nodeCoords[n][d];
    coords.push_back(c);
    // Connectivity counts from one: reference node 0 becomes grid node 1, so a HEXA8 connects 1 to
    // 8 in the reference order.
    connect.push_back(n + 1);
  }
  // The single element has number 1 and lies in region 0, which is why the tests ask for GetFe(1)
  // and map region 0.
  return FinishedGrid(shape.dim, {"domain"}, coords, {{type, 0, connect}});
}

//! The report entry of a region below the space's info node.
std::string RegionEntry(FeSpace& space, const std::string& region, const std::string& key) {
  return space.GetInfoNode()->Get("regionList/" + region + "/" + key, ParamNode::MUST_EXIST)->As<std::string>();
}

} // namespace

// Grid order: every element type gets the element of its own node count;
// the default region reports the grid's order.
TEST(FeSpaceH1Nodal, GridOrderElements) {
  struct Case {
    FEType type;
    UInt numFncs;
    const char* order;
  };
  // The function counts equal the node counts in the type names. HEXA20 and PYRA13 report order 2
  // just like the types with face or interior nodes.
  for (const Case& c : {Case{ET_HEXA27, 27, "2"}, Case{ET_HEXA20, 20, "2"}, Case{ET_HEXA8, 8, "1"},
                        Case{ET_TET10, 10, "2"}, Case{ET_WEDGE18, 18, "2"}, Case{ET_PYRA13, 13, "2"},
                        Case{ET_QUAD9, 9, "2"}, Case{ET_TRIA3, 3, "1"}, Case{ET_LINE3, 3, "2"}}) {
    auto grid = ReferenceElementGrid(c.type);
    auto space = MakeH1Space(*grid);
    BaseFE* fe = space->GetFe(1);
    EXPECT_EQ(fe->GetFeType(), c.type) << FETypeEnum.ToString(c.type);
    EXPECT_EQ(fe->GetNumFncs(), c.numFncs) << FETypeEnum.ToString(c.type);
    EXPECT_EQ(RegionEntry(*space, "default", "order"), c.order) << FETypeEnum.ToString(c.type);
    // Nothing was mapped, so no virtual nodes are in use. ExplicitOrderElements expects the
    // opposite, even where the order asked for is 1.
    EXPECT_FALSE(space->UsesVirtualNodes());
  }
}

// Explicit orders: the family of the table per element type; orders and map
// types without elements leave the region an empty entry that never falls
// back to the default region.
TEST(FeSpaceH1Nodal, ExplicitOrderElements) {
  struct Case {
    FEType type;
    UInt p;
    // The value 2 is reported as serendipity below; 3, and also 0, as tensor.
    int mapType;
    UInt numFncs; // 0: no element
  };
  // Tensor counts follow from the order: a quadrilateral has (p + 1)², so 9 at order 2 and 16 at
  // order 3, the hexahedron of order 4 has 5³ = 125, and the wedge of order 2 has 6 × 3 = 18. The
  // mesh element's own nodes do not matter: QUAD9 and TET10 at order 1 both end up with 4
  // functions.
  const Case cases[] = {
      {ET_TRIA3, 2, 2, 6},  {ET_QUAD4, 2, 2, 8},  {ET_QUAD9, 1, 3, 4},   {ET_QUAD4, 2, 3, 9},  {ET_QUAD4, 3, 3, 16},
      {ET_TRIA3, 3, 3, 0},  {ET_HEXA8, 2, 2, 20}, {ET_HEXA27, 2, 3, 27}, {ET_HEXA8, 4, 3, 125}, {ET_WEDGE6, 2, 3, 18},
      {ET_WEDGE6, 2, 2, 15}, {ET_PYRA5, 2, 3, 14}, {ET_PYRA14, 2, 2, 13}, {ET_TET4, 2, 3, 10}, {ET_TET10, 1, 3, 4},
      {ET_LINE2, 4, 3, 5},  {ET_QUAD4, 0, 3, 0},  {ET_QUAD4, 3, 2, 0},   {ET_QUAD4, 2, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string label = FETypeEnum.ToString(c.type) + " p" + std::to_string(c.p) + " map " + std::to_string(c.mapType);
    auto grid = ReferenceElementGrid(c.type);
    auto space = MakeH1Space(*grid);
    std::shared_ptr<ParamNode> regionNode = space->GetInfoNode()->Get("regionList")->Get("domain");
    space->SetRegionMapping(0, 1, IsoOrder(grid->GetDim(), c.p, c.mapType), regionNode);
    EXPECT_TRUE(space->UsesVirtualNodes()) << label;
    EXPECT_EQ(RegionEntry(*space, "domain", "order"), std::to_string(c.p)) << label;
    EXPECT_EQ(RegionEntry(*space, "domain", "polyMapType"), c.mapType == 2 ? "serendipity" : "tensor") << label;
    if (c.numFncs == 0) {
      // The message carries the numeric value of the type, so the expected text is built from
      // c.type. The report entries above are written for these rows too; the refusal comes when
      // the element is asked for.
      EXPECT_EQ(ErrorOf([&] { space->GetFe(1); }),
                "Tessaron::FeSpaceH1Nodal::GetFe: requested FEType (" + std::to_string(int(c.type)) +
                    ") is not supported by space")
          << label;
      continue;
    }
    BaseFE* fe = space->GetFe(1);
    EXPECT_EQ(fe->GetNumFncs(), c.numFncs) << label;
    // Variable-order elements have the order asked for, not more.
    if (c.p >= 2 && c.mapType == 3) {
      EXPECT_EQ(fe->GetIsoOrder(), c.p) << label;
    }
  }
}

TEST(FeSpaceH1Nodal, MappingRefusalsAndRepeats) {
  auto grid = QuadGrid(1, 1);
  auto space = MakeH1Space(*grid);
  std::shared_ptr<ParamNode> node = space->GetInfoNode()->Get("regionList")->Get("domain");
  ApproxOrder aniso(2);
  aniso.isIsotropic = false;
  // Both kinds refuse an order that is not isotropic. The refused calls leave no elements behind,
  // as the next accepted mapping still counts as the first.
  for (int kind : {0, 1})
    EXPECT_EQ(ErrorOf([&] { space->SetRegionMapping(0, kind, aniso, node); }),
              "Lagrangian polynomials can be only used with isotropic approximation order");
  // The first mapping gives the elements; a second only rewrites "order".
  space->SetRegionMapping(0, 1, IsoOrder(2, 2, 3), node);
  // Order 3 would give 16 functions; the count stays at the 9 of order 2 while the report reads 3.
  space->SetRegionMapping(0, 1, IsoOrder(2, 3, 3), node);
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 9u);
  EXPECT_EQ(RegionEntry(*space, "domain", "order"), "3");
  // Another mapping kind creates nothing and leaves the region's elements.
  space->SetRegionMapping(0, 7, IsoOrder(2, 1, 3), node);
  // Elements of order 1 would show up here as 4 functions.
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 9u);

  auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
  FinalizeAll(*space, *fn);
  EXPECT_EQ(space->GetNumEqns(), 9u);
  // Caught by hand because two parts of the exception are compared; ADD_FAILURE reports a call
  // that returns normally.
  try {
    space->SetRegionMapping(0, 0, IsoOrder(2, 1, 3), node);
    ADD_FAILURE() << "mapping after Finalize accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "FeSpace::SetRegionMapping is called after finalization");
    EXPECT_EQ(e.GetFile(), "NO_FILENAME");
  }
}

// Tensor order 3 on rectangles: a random Q3 polynomial mapped onto the
// carriers is reproduced everywhere by the shape functions.
TEST(FeSpaceH1Nodal, TensorOrderThreeReproducesQ3) {
  auto grid = QuadGrid(3, 2);
  auto space = MakeH1Space(*grid);
  space->SetRegionMapping(0, 1, IsoOrder(2, 3, 3), space->GetInfoNode()->Get("regionList")->Get("domain"));
  auto list = DomainList(*grid);
  auto fn = LinkFunction<double>(space, *grid, 1, {list});
  FinalizeAll(*space, *fn);
  ASSERT_EQ(space->GetNumEqns(), UInt(7 * 10)); // (3·3 + 1) × (3·2 + 1) nodes

  // The fixed seed repeats the same coefficients and sample points from run to run.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coefDist(-1.0, 1.0);
  double c[4][4];
  std::string expr;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      c[i][j] = coefDist(rng);
      char term[96];
      // Seventeen significant digits restore a double exactly, so the parsed expression and the
      // lambda below share their coefficients. A negative one after the first term gives text such
      // as "+-0.5*x^1*y^2", which the parser has to accept.
      std::snprintf(term, sizeof term, "%s%.17g*x^%d*y^%d", expr.empty() ? "" : "+", c[i][j], i, j);
      expr += term;
    }
  auto poly = [&](double x, double y) {
    double s = 0.0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        s += c[i][j] * std::pow(x, i) * std::pow(y, j);
    return s;
  };
  MathParser mp;
  auto coef = CoefFunction::GenerateScalar(&mp, REAL_PART, expr, "0");
  std::map<int, double> vals;
  space->MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>(1, list), coef, fn, vals, false, {}, false);
  // One value per equation is needed, as the map's keys are the equation numbers that fill sol
  // below.
  ASSERT_EQ(vals.size(), space->GetNumEqns());
  Vector<double>& sol = *fn->GetSingleVector();
  for (const auto& [e, v] : vals)
    sol[e - 1] = v;

  // Cached shape functions at the integration points change no value.
  space->PrecomputeShapeFncs();
  std::uniform_real_distribution<double> local(-1.0, 1.0);
  StdVector<int> eqns;
  for (int k = 0; k < 40; ++k) {
    // The index cycles through the six elements, so 40 points give each of them at least six.
    const Elem* elem = grid->GetElem(1 + k % grid->GetNumElems());
    Vector<double> xi(2), x, shape;
    xi[0] = local(rng);
    xi[1] = local(rng);
    // The polynomial is known in global coordinates, the shape functions in local ones. On
    // rectangles the map between them is linear along each axis, so a cubic stays a cubic and the
    // difference is rounding alone.
    grid->GetElemShapeMap(elem, false)->Local2Global(x, LocPoint(xi));
    dynamic_cast<FeH1*>(space->GetFe(elem->elemNum))->CalcShFnc(shape, xi, elem);
    // The sum below pairs eqns[i] with shape[i], so both lists must have the same length and
    // order.
    space->GetElemEqns(eqns, elem);
    ASSERT_EQ(eqns.GetSize(), shape.GetSize());
    double u = 0.0;
    for (UInt i = 0; i < eqns.GetSize(); ++i)
      u += shape[i] * sol[eqns[i] - 1];
    EXPECT_NEAR(u, poly(x[0], x[1]), 1e-11) << "point " << k;
  }
}

// After Finalize every thread of a team of numThreads gets its own copy; a
// larger team reaches the slot bounds.
TEST(FeSpaceH1Nodal, PerThreadCopies) {
  // The thread count is shared with other tests and is put back on the last line. The EXPECT
  // checks used here, unlike ASSERT, do not leave the test before that.
  const UInt saved = numThreads;
  numThreads = 4;
  auto grid = QuadGrid(2, 1);
  auto space = MakeH1Space(*grid);
  auto fn = LinkFunction<double>(space, *grid, 1, {DomainList(*grid)});
  FinalizeAll(*space, *fn);
  // Asked for outside a parallel region, this is an element that none of the four threads may
  // receive.
  BaseFE* master = space->GetFe(1);
  std::vector<BaseFE*> copies(4, nullptr);
#pragma omp parallel num_threads(4)
  // Each thread writes its own slot, so no lock is needed.
  copies[omp_get_thread_num()] = space->GetFe(1);
  std::set<BaseFE*> distinct(copies.begin(), copies.end());
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(distinct.count(master), 0u);
  EXPECT_EQ(distinct.count(nullptr), 0u);
  EXPECT_EQ(copies[0]->GetFeType(), ET_QUAD4);

  // Five threads meet four slots: indices 0 to 3 succeed and index 4 is refused.
  std::vector<std::string> errors(5);
  WarningsOf([&] {
#pragma omp parallel num_threads(5)
    // An exception must not leave an OpenMP region, so each thread turns its own into text that is
    // compared after the team has ended.
    errors[omp_get_thread_num()] = MessageOf([&] { space->GetFe(1); });
  });
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(errors[t], "<no exception>") << "thread " << t;
  EXPECT_EQ(errors[4], "ThreadLocalStorage: thread index out of bounds - see warning above for details");
  numThreads = saved;
}

// A single thread makes the call, yet the active team of two is enough for the refusal. The store
// and the map are both empty, so the contents play no part in it.
TEST(FeSpaceH1Nodal, CloneFromRefusedInsideAParallelTeam) {
  FeTypeElemStore store;
  FeTypeElemStore::ElemMap master;
  std::string message;
#pragma omp parallel num_threads(2)
  {
#pragma omp master
    message = MessageOf([&] { store.CloneFrom(master); });
  }
  EXPECT_NE(message.find("FeTypeElemStore::CloneFrom is called inside a parallel region"), std::string::npos)
      << message;
}

// Spectral regions integrate with Lobatto points of their element order; a
// spectral region needs lines of its own.
TEST(FeSpaceH1Nodal, SpectralRegions) {
  auto grid = QuadGrid(2, 1);
  auto space = MakeH1Space(*grid);
  auto regionParams = std::make_shared<ParamNode>(ParamNode::INSERT);
  // A node without a "spectral" entry is refused, and the same node is accepted once the entry is
  // set.
  EXPECT_NE(MessageOf([&] { space->ReadRegionParams(regionParams, 0); }), "<no exception>");
  regionParams->Get("spectral")->SetValue("true");
  space->ReadRegionParams(regionParams, 0);
  EXPECT_EQ(space->GetSpectralRegions(), std::set<RegionIdType>{0});
  // Marking the region is not enough: without a mapping of its own it has no LINE2 element, and
  // the default region does not fill in.
  EXPECT_NE(ErrorOf([&] { space->SetSpectralRegions(); }).find("spectral region 'domain' has no LINE2 element"),
            std::string::npos);

  space->SetRegionMapping(0, 1, IsoOrder(2, 3, 3), space->GetInfoNode()->Get("regionList")->Get("domain"));
  space->SetSpectralRegions();
  // The stored order equals the element order 3 mapped above.
  const FeSpace::RegionIntegration& entry = space->GetRegionIntegrations().at(0);
  EXPECT_EQ(entry.method, IntScheme::LOBATTO);
  EXPECT_FALSE(entry.relative);
  EXPECT_TRUE(entry.order == IntegOrder(3));
}

// Grid order on linear quadrilaterals counts as the same approximation as an explicit order 1, but
// not as order 2.
TEST(FeSpaceH1Nodal, HasSameApprox) {
  auto grid = QuadGrid(2, 1);
  auto gridOrder = MakeH1Space(*grid);
  auto firstOrder = MakeH1Space(*grid);
  auto secondOrder = MakeH1Space(*grid);
  firstOrder->SetRegionMapping(0, 1, IsoOrder(2, 1, 3), firstOrder->GetInfoNode()->Get("regionList/domain"));
  secondOrder->SetRegionMapping(0, 1, IsoOrder(2, 2, 3), secondOrder->GetInfoNode()->Get("regionList/domain"));
  auto list = DomainList(*grid);
  auto nodes = std::make_shared<NodeList>(grid.get());
  nodes->SetNodes(StdVector<UInt>(1, 1));
  EXPECT_TRUE(gridOrder->HasSameApprox(list, firstOrder));
  EXPECT_FALSE(gridOrder->HasSameApprox(list, secondOrder));
  // For a node list the differing element orders do not matter.
  EXPECT_TRUE(gridOrder->HasSameApprox(nodes, secondOrder));
  auto other = MakeSpace(*grid, nullptr, false);
  // The node list passed against an H1 space above, so the different space type is what makes this
  // comparison fail.
  other->spaceType = FeSpace::SPACE_L2;
  EXPECT_FALSE(gridOrder->HasSameApprox(nodes, other));
}

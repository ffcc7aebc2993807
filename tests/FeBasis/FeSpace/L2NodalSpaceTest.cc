// The nodal L2 space: its element table per mapping and the equation count
// it gives, which is the sum of the element functions.
#include <gtest/gtest.h>

#include <typeinfo>

#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/FeSpace/FeSpaceL2Nodal.hh"
#include "HiSpaceFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A quadrilateral and a triangle beside it, region m.
std::unique_ptr<GridVRT> QuadAndTriangle() {
  // The two elements share the edge between nodes 2 and 3. A continuous first-order space would
  // have 5 unknowns, the element-wise one has 4 + 3 = 7.
  auto grid = MakeGrid(2, {"m"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0.5}},
                       {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_TRIA3, 0, {2, 5, 3}}});
  grid->FinishInit();
  return grid;
}

//! One second-order tetrahedron, region m.
std::unique_ptr<GridVRT> OneTet10() {
  // Nodes 5 to 10 are the midpoints of the edges 1-2, 2-3, 1-3, 1-4, 2-4 and 3-4, in this order.
  auto grid = MakeGrid(3, {"m"},
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0},
                        {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}},
                       {{ET_TET10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
  grid->FinishInit();
  return grid;
}

TEST(FeSpaceL2Nodal, ElementsAndEquationsPerMapping) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<GridVRT>()> grid;
    int order; // -1: the default mapping (grid order)
    std::vector<const std::type_info*> classes;
    UInt numEqns;
  };
  // A quadrilateral of order p has (p + 1)^2 functions and a triangle (p + 1)(p + 2) / 2, so order
  // 2 gives 9 + 6. Order 1 and the grid order agree in their count but not in the quadrilateral's
  // class, which is why the types are compared too.
  const std::vector<Case> cases = {
      {"order 1, mixed", QuadAndTriangle, 1, {&typeid(FeH1LagrangeQuadVar), &typeid(FeH1LagrangeTria1)}, 4 + 3},
      {"order 2, mixed", QuadAndTriangle, 2, {&typeid(FeH1LagrangeQuadVar), &typeid(FeH1LagrangeTria2)}, 9 + 6},
      {"order 2, TET10", OneTet10, 2, {&typeid(FeH1LagrangeTet2)}, 10},
      {"grid order, TET10", OneTet10, -1, {&typeid(FeH1LagrangeTet2)}, 10},
      {"grid order, mixed", QuadAndTriangle, -1, {&typeid(FeH1LagrangeQuad1), &typeid(FeH1LagrangeTria1)}, 7},
  };
  for (const Case& c : cases) {
    auto grid = c.grid();
    auto space = NewSpace<FeSpaceL2Nodal>(*grid);
    if (c.order >= 0)
      MapRegion(*space, *grid, "m", Iso(grid->GetDim(), UInt(c.order)));
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "m")});
    space->Finalize();
    // Elements are numbered from 1, so classes[e] belongs to element e + 1.
    for (UInt e = 0; e < c.classes.size(); ++e) {
      BaseFE* fe = space->GetFe(e + 1);
      EXPECT_EQ(typeid(*fe), *c.classes[e]) << c.what << ", element " << e + 1;
    }
    UInt sum = 0;
    for (UInt e = 1; e <= c.classes.size(); ++e)
      sum += space->GetFe(e)->GetNumFncs();
    EXPECT_EQ(sum, c.numEqns) << c.what;
    EXPECT_EQ(space->GetNumEqns(), c.numEqns) << c.what;
  }
}

// At order 0 the quadrilateral has one function and the triangle has no element. The mapping
// itself succeeds; the gap shows when element 2 is asked for, and again in Finalize, which must
// reach all elements.
TEST(FeSpaceL2Nodal, OrderZeroGivesElementwiseConstantsOnQuadrilaterals) {
  auto grid = QuadAndTriangle();
  auto space = NewSpace<FeSpaceL2Nodal>(*grid);
  MapRegion(*space, *grid, "m", Iso(2, 0));
  EXPECT_EQ(space->GetInfoNode()->Get("regionList")->Get("m")->Get("order")->As<UInt>(), 0u);
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "m")});
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 1u);
  EXPECT_EQ(MessageOf([&] { space->GetFe(2); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");
  EXPECT_EQ(MessageOf([&] { space->Finalize(); }),
            "fespacel2::getfe( const entityiterator): requested fetype which is noch supported by space");
  // No isotropic order is set on this one, so the mapping refuses it. The failed Finalize before
  // has not closed the space, or the message would be the one about finalization.
  ApproxOrder aniso(2);
  EXPECT_EQ(MessageOf([&] { MapRegion(*space, *grid, "m", aniso); }),
            "Lagrangian polynomials can be only used with isotropic approximation order");
}

// The second mapping turns the quadrilateral from 4 into (3 + 1)^2 = 16 functions, while the
// triangle keeps its 3, which gives 19 equations. Remapping works up to a successful Finalize;
// after it the call is refused.
TEST(FeSpaceL2Nodal, MappingAgainReplacesTheTypesItCreates) {
  auto grid = QuadAndTriangle();
  auto space = NewSpace<FeSpaceL2Nodal>(*grid);
  MapRegion(*space, *grid, "m", Iso(2, 1));
  MapRegion(*space, *grid, "m", Iso(2, 3));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "m")});
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 16u);
  // Order 3 creates no triangle: the first mapping's stays.
  EXPECT_EQ(typeid(*space->GetFe(2)), typeid(FeH1LagrangeTria1));
  space->Finalize();
  EXPECT_EQ(space->GetNumEqns(), 16u + 3u);
  EXPECT_EQ(MessageOf([&] { MapRegion(*space, *grid, "m", Iso(2, 2)); }),
            "FeSpace::SetRegionMapping is called after finalization");
}

} // namespace
} // namespace Tessaron::Test

#include <gtest/gtest.h>

#include <algorithm>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Mesh/NodeList.hh"
#include "H1Fixtures.hh"
#include "support/ErrorMessage.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

using Lists = StdVector<std::shared_ptr<EntityList>>;

//! A 3-dof function on 2 × 1 quadrilaterals: dof 1 of node 1 eliminated,
//! dof 0 of nodes 5 and 6 copies of node 4's.
struct Conditioned {
  std::unique_ptr<GridVRT> grid = QuadGrid(2, 1);
  std::shared_ptr<FeSpaceH1Nodal> space = MakeH1Space(*grid);
  std::shared_ptr<ElemList> list = DomainList(*grid);
  std::shared_ptr<FeFunction<double>> fn = LinkFunction<double>(space, *grid, 3, {list});
  MathParser mp;
  Conditioned() {
    auto hom = std::make_shared<HomDirichletBc>();
    hom->entities = Nodes(*grid, {1});
    hom->dofs = {1};
    fn->GetHomDirichletBcs().Push_back(hom);
    auto cs = std::make_shared<ConstraintBc>();
    cs->entities = Nodes(*grid, {4, 5, 6});
    fn->GetConstraintBcs().Push_back(cs);
    FinalizeAll(*space, *fn);
  }
  int Eqn(UInt node, UInt dof) const { return space->GetCarrierEqns().at(node)[dof]; }
};

} // namespace

// Constant functions: one value per dof under the equations as stored, 0
// and negative numbers included; space-dependent ones under the absolute
// numbers, so a copy writes its master's equation.
TEST(NodalMapping, ConstantAndSpaceDependentKeys) {
  Conditioned c;
  ASSERT_EQ(c.Eqn(1, 1), 0);
  ASSERT_LT(c.Eqn(5, 0), 0);
  ASSERT_EQ(c.Eqn(5, 0), -c.Eqn(4, 0));

  auto constant = CoefFunction::GenerateVector(&c.mp, REAL_PART, Strings({"1", "2", "3"}), {});
  std::map<int, double> vals;
  c.space->MapCoefFctToSpace(Lists(1, c.list), constant, c.fn, vals, false, {}, false);
  // Every equation of every dof once, the eliminated dof under 0, the copies
  // under their negative numbers.
  EXPECT_EQ(vals.size(), c.space->GetNumEqns() + 1 + 1);
  EXPECT_EQ(vals.at(0), 2.0);
  EXPECT_EQ(vals.at(c.Eqn(5, 0)), 1.0);
  for (UInt node = 1; node <= 6; ++node)
    for (UInt d = 0; d < 3; ++d)
      if (c.Eqn(node, d) > 0) {
        EXPECT_EQ(vals.at(c.Eqn(node, d)), double(d + 1)) << node << " " << d;
      }

  // A constant scalar with no dofs named fills dof 0 only.
  std::map<int, double> scalarVals;
  c.space->MapCoefFctToSpace(Lists(1, c.list), CoefFunction::GenerateScalar(&c.mp, REAL_PART, "5", "0"), c.fn,
                             scalarVals, false, {}, false);
  for (const auto& [e, v] : scalarVals)
    EXPECT_EQ(v, 5.0);
  EXPECT_EQ(scalarVals.count(c.Eqn(2, 1)), 0u);
  EXPECT_EQ(scalarVals.count(c.Eqn(2, 0)), 1u);

  auto field = CoefFunction::GenerateVector(&c.mp, REAL_PART, Strings({"x", "10+y", "100+x+y"}), {});
  std::map<int, double> fieldVals;
  c.space->MapCoefFctToSpace(Lists(1, c.list), field, c.fn, fieldVals, false, {0}, false);
  for (const auto& [e, v] : fieldVals)
    EXPECT_GT(e, 0);
  // Node 4 is (0, 1), nodes 5 and 6 are (1, 1) and (2, 1): the last write
  // of the shared master equation is node 6's x.
  EXPECT_EQ(fieldVals.at(c.Eqn(4, 0)), 2.0);
  EXPECT_EQ(fieldVals.at(c.Eqn(3, 0)), 2.0);
  EXPECT_EQ(fieldVals.size(), 4u);

  std::map<int, double> untouched{{7, 7.0}};
  c.space->MapCoefFctToSpace(Lists(), field, c.fn, untouched, false, {}, false);
  EXPECT_EQ(untouched, (std::map<int, double>{{7, 7.0}}));
}

// x + 2y − z at the carriers of a first-order and of a second-order space:
// the values are those at the grid nodes, and at the nodes and edge
// midpoints.
TEST(NodalMapping, LinearFieldAtTheCarriers) {
  auto grid = QuadGrid(3, 2);
  auto list = DomainList(*grid);
  MathParser mp;
  auto f = CoefFunction::GenerateScalar(&mp, REAL_PART, "x+2*y-z", "0");
  auto at = [](double x, double y) { return x + 2 * y; };
  for (bool second : {false, true}) {
    auto space = MakeH1Space(*grid);
    if (second)
      space->SetRegionMapping(0, 1, IsoOrder(2, 2, 2), space->GetInfoNode()->Get("regionList")->Get("domain"));
    auto fn = LinkFunction<double>(space, *grid, 1, {list});
    FinalizeAll(*space, *fn);
    std::map<int, double> vals;
    space->MapCoefFctToSpace(Lists(1, list), f, fn, vals, false, {}, false);
    std::vector<double> got, expected;
    for (const auto& [e, v] : vals)
      got.push_back(v);
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 3; ++i) {
        expected.push_back(at(i, j));
        if (second && i < 3)
          expected.push_back(at(i + 0.5, j));
        if (second && j < 2)
          expected.push_back(at(i, j + 0.5));
      }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(got.size(), expected.size()) << "second order " << second;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], expected[k], 1e-13) << "second order " << second;
  }
}

TEST(NodalMapping, GeometryWarningAndRefusals) {
  Conditioned c;
  auto field = CoefFunction::GenerateScalar(&c.mp, REAL_PART, "x", "0");
  std::map<int, double> vals;
  const std::vector<std::string> warnings = WarningsOf(
      [&] { c.space->MapCoefFctToSpace(Lists(1, c.list), field, c.fn, vals, false, {0}, true); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Geometry update of FeFunction (0) and CoefFunction (1) not consistent, falling back to "
                         "non-updated geometry");
  EXPECT_EQ(vals.at(c.Eqn(3, 0)), 2.0);

  // A scalar has no second component; a dof beyond the function's three.
  EXPECT_NE(ErrorOf([&] { c.space->MapCoefFctToSpace(Lists(1, c.list), field, c.fn, vals, false, {1}, false); })
                .find("dof 1 of"),
            std::string::npos);
  auto constant = CoefFunction::GenerateVector(&c.mp, REAL_PART, Strings({"1", "2", "3", "4"}), {});
  EXPECT_NE(ErrorOf([&] { c.space->MapCoefFctToSpace(Lists(1, c.list), constant, c.fn, vals, false, {}, false); })
                .find("dof 3 of"),
            std::string::npos);

  // A node of a region outside the space carries no unknown.
  auto twoRegions = FinishedGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
                                 {{ET_QUAD4, 0, {1, 2, 5, 4}}, {ET_QUAD4, 1, {2, 3, 6, 5}}});
  auto spaceA = MakeH1Space(*twoRegions);
  auto listA = DomainList(*twoRegions, "a");
  auto fnA = LinkFunction<double>(spaceA, *twoRegions, 1, {listA});
  FinalizeAll(*spaceA, *fnA);
  EXPECT_EQ(ErrorOf([&] {
              spaceA->MapCoefFctToSpace(Lists(1, Nodes(*twoRegions, {2, 3})), field, fnA, vals, false, {0}, false);
            }),
            "FeSpaceNodal: node 3 of list '2, 3' carries no unknown of the space; the list must lie in the regions "
            "of the space");
}

// Element values by dof: one row per dof, copies read as 0 here; the mean
// of an element's coefficients.
TEST(NodalMapping, ElementValuesByDofAndMean) {
  Conditioned c;
  Vector<double>& sol = *c.fn->GetSingleVector();
  for (UInt i = 0; i < sol.GetSize(); ++i)
    sol[i] = 1.0 + i;
  auto list = DomainList(*c.grid);
  EntityIterator it = list->GetIterator();
  ++it; // element 2: nodes 2, 3, 6, 5
  Matrix<double> byDof;
  c.fn->GetElemSolutionByDof(byDof, it);
  ASSERT_EQ(byDof.GetNumRows(), 3u);
  ASSERT_EQ(byDof.GetNumCols(), 4u);
  const UInt nodes[4] = {2, 3, 6, 5};
  for (UInt j = 0; j < 4; ++j)
    for (UInt d = 0; d < 3; ++d) {
      const int e = c.Eqn(nodes[j], d);
      EXPECT_EQ(byDof[d][j], e > 0 ? sol[e - 1] : 0.0) << "node " << nodes[j] << " dof " << d;
    }
  // The element solution reads a copy's master value.
  Vector<double> elemSol;
  c.fn->GetElemSolution(elemSol, c.grid->GetElem(2));
  EXPECT_EQ(elemSol[2 * 3 + 0], sol[c.Eqn(4, 0) - 1]);
  double mean = 0;
  c.fn->GetAvgElemValue(mean, c.grid->GetElem(2));
  double sum = 0;
  for (UInt i = 0; i < elemSol.GetSize(); ++i)
    sum += elemSol[i];
  EXPECT_DOUBLE_EQ(mean, sum / 12);
  // A value type the function does not have.
  Matrix<std::complex<double>> wrong;
  EXPECT_NE(ErrorOf([&] { c.fn->GetElemSolutionByDof(wrong, it); }).find("own value type"), std::string::npos);
}

/*
 * Values of coefficient functions are requested here at global points, so the mesh first has to be
 * searched for the element that holds each point. A probe whose value encodes its position shows
 * that the right element and local point were found, and points outside must give zero and
 * warnings. A second group rotates tensors into a coordinate system and compares them with a numpy
 * script.
 */
#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"
#include "Domain/Mesh/Grid.hh"

namespace Tessaron::Test {
namespace {

//! Its value is its position: x + 10 y + 100 z, and (x, y, z) as a vector;
//! it also records the element it was evaluated in.
class PositionCoef : public CoefFunction {
public:
  std::string GetName() const override { return "PositionCoef"; }
  using CoefFunction::GetScalar;
  using CoefFunction::GetVector;
  void GetScalar(double& out, const LocPointMapped& lp) override {
    Vector<double> g;
    lp.GetGlobalCoord(g);
    // The weights keep the components apart, so swapped coordinates change the sum: (0.25, 0.5,
    // 0.75) gives 0.25 + 5 + 75 = 80.25.
    out = g[0] + 10 * g[1] + 100 * g[2];
    // The element number is kept for each scalar evaluation, in calling order, so a test can see
    // which points were evaluated at all.
    elems.push_back(lp.shapeMap->GetElem()->elemNum);
  }
  void GetVector(Vector<double>& out, const LocPointMapped& lp) override { lp.GetGlobalCoord(out); }
  UInt GetVecSize() const override { return 3; }
  std::vector<UInt> elems;
};

TEST(ValuesAtGlobalCoords, SearchTheMeshAndZeroPointsOutside) {
  auto grid = TwoHexGrid();
  PositionCoef f;
  StdVector<Vector<double>> points;
  // The mesh ends at x = 2. The first point lies in element 1, the second in element 2, the third
  // outside, and the last on the outermost corner.
  points.Push_back(Pt({0.25, 0.5, 0.75}));
  points.Push_back(Pt({1.5, 0.25, 0.125}));
  points.Push_back(Pt({3.0, 0.5, 0.5}));
  points.Push_back(Pt({2.0, 1.0, 1.0}));
  StdVector<double> values;
  WarningLog log;
  f.GetScalarValuesAtCoords(points, values, grid.get(), {});
  ASSERT_EQ(values.GetSize(), 4u);
  EXPECT_NEAR(values[0], 80.25, 1e-12);
  EXPECT_NEAR(values[1], 16.5, 1e-12);
  EXPECT_EQ(values[2], 0.0);
  EXPECT_NEAR(values[3], 112.0, 1e-12) << "a corner of the mesh is inside";
  // Four points lead to three evaluations: the function is not called for the outside point, whose
  // zero is filled in.
  EXPECT_EQ(f.elems, (std::vector<UInt>{1, 2, 2}));
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "No element found for location [3, 0.5, 0.5]");
  EXPECT_EQ(messages[1], "Could not find suitable element for position [3, 0.5, 0.5]"
                         ". Setting values to zero for this point");

  StdVector<Vector<double>> vectors;
  f.GetVectorValuesAtCoords(points, vectors, grid.get(), {}, false);
  EXPECT_EQ(vectors[2].ToString(2), "[0, 0, 0]") << "a zero vector of GetVecSize";
  EXPECT_NEAR(vectors[1][0], 1.5, 1e-12);

  StdVector<double> none;
  f.GetScalarValuesAtCoords({}, none, grid.get(), {});
  EXPECT_EQ(none.GetSize(), 0u);
}

TEST(ValuesAtGlobalCoords, ListsRestrictTheSearchToTheirRegions) {
  auto grid = TwoHexGrid();
  StdVector<std::shared_ptr<EntityList>> lists;
  // The search is limited to "right", which holds element 2, so a point inside element 1 counts as
  // not found.
  lists.Push_back(grid->GetEntityList(EntityList::ELEM_LIST, "right"));
  StdVector<Vector<double>> points;
  points.Push_back(Pt({0.5, 0.5, 0.5}));
  points.Push_back(Pt({1.5, 0.5, 0.5}));
  StdVector<LocPoint> locals;
  StdVector<const Elem*> elems;
  WarningLog log;
  grid->GetElemsAtGlobalCoords(points, locals, elems, lists, 0.001, 0.01, false, false);
  EXPECT_EQ(elems[0], nullptr);
  ASSERT_NE(elems[1], nullptr);
  EXPECT_EQ(elems[1]->elemNum, 2u);
  // Element 2 spans x from 1 to 2, and the reference hexahedron from -1 to 1, so x = 1.5 maps to 2
  // * (1.5 - 1) - 1 = 0.
  EXPECT_NEAR(locals[1].coords[0], 0.0, 1e-12) << "the midpoint of the reference hexahedron";
  EXPECT_TRUE(log.Messages().empty()) << "warnings off";
}

TEST(TransformTensor, RotatedSystemEqualsNumpy) {
  auto grid = TwoHexGrid();
  const double angle = 0.6;
  RotatedZ system(angle);
  auto f = std::make_shared<CoefFunctionConst<double>>();
  f->tensorValue.Resize(3, 3);
  // The matrix is not symmetric, so a transposed result or a rotation in the wrong direction would
  // differ from the reference.
  const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  for (UInt i = 0; i < 9; ++i)
    f->tensorValue[i / 3][i % 3] = a[i];
  f->SetDimType(CoefFunction::TENSOR);
  // The function keeps the address of the system, which therefore has to live as long as it is
  // used.
  f->SetCoordinateSystem(&system);
  Matrix<double> rotated;
  f->GetTensor(rotated, MappedPoint(*grid, 1, Pt({0, 0, 0})));
  const std::vector<double> expected = Numbers(RunScript("coef_reference.py", "rotate 0.6 1 2 3 4 5 6 7 8 10"));
  ASSERT_EQ(expected.size(), 9u);
  for (UInt i = 0; i < 9; ++i)
    EXPECT_NEAR(rotated[i / 3][i % 3], expected[i], 1e-13) << i;

  // The global-point form of an expression tensor uses the same rotation.
  MathParser mp;
  auto e = std::make_shared<CoefFunctionExpression<double>>(&mp);
  e->SetTensor({Strs({"1", "2", "3", "4", "5", "6", "7", "8", "10"})}, 3, 3);
  e->SetCoordinateSystem(&system);
  StdVector<Vector<double>> points;
  points.Push_back(Pt({5, 5, 5}));
  StdVector<Matrix<double>> values;
  // No grid is passed: with constant entries the value does not depend on where the point lies.
  e->GetTensorValuesAtCoords(points, values, nullptr);
  for (UInt i = 0; i < 9; ++i)
    EXPECT_NEAR(values[0][i / 3][i % 3], expected[i], 1e-13) << i;

  f->SetCoordinateSystem(nullptr);
  f->GetTensor(rotated, MappedPoint(*grid, 1, Pt({0, 0, 0})));
  EXPECT_EQ(rotated[2][2], 10.0) << "no system: a copy";
}

} // namespace
} // namespace Tessaron::Test

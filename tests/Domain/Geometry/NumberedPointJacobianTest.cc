#include <cmath>

#include <gtest/gtest.h>

#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/Mesh/ShapeMap/LocPointMapping.hh"
#include "GeometryTestSupport.hh"

// Jacobians and global coordinates at integration points that carry a
// number: points of different rules (a volume rule and a surface rule mapped
// into the volume, or the rules of two grids) can carry the same number, and
// each must get its own values. The references are sum_k x_k N_k and
// sum_k x_k grad N_k with the bilinear and trilinear shape functions written
// out from the reference node table.
namespace Tessaron::Test {
namespace {

//! Reference Jacobian (rows: global coordinates, columns: local directions)
//! of a first-order quadrilateral or hexahedron with nodes x at local xi.
std::vector<std::vector<double>> ReferenceJacobian(FEType type,
                                                   const std::vector<std::vector<double>>& x,
                                                   const Vector<double>& xi) {
  const ElemShape& shape = Elem::shapes[type];
  const UInt d = shape.dim;
  std::vector<std::vector<double>> jac(d, std::vector<double>(d, 0.0));
  for (UInt k = 0; k < shape.numVertices; ++k) {
    const Vector<double>& node = shape.nodeCoords[k];
    for (UInt j = 0; j < d; ++j) {
      // dN_k/dxi_j = node_j / 2^d * prod_{m != j} (1 + node_m xi_m)
      double dN = node[j] / std::pow(2.0, d);
      for (UInt m = 0; m < d; ++m)
        if (m != j)
          dN *= 1.0 + node[m] * xi[m];
      for (UInt i = 0; i < d; ++i)
        jac[i][j] += x[k][i] * dN;
    }
  }
  return jac;
}

//! Reference global coordinates sum_k x_k N_k of the same element.
std::vector<double> ReferenceImage(FEType type, const std::vector<std::vector<double>>& x,
                                   const Vector<double>& xi) {
  const ElemShape& shape = Elem::shapes[type];
  std::vector<double> image(shape.dim, 0.0);
  for (UInt k = 0; k < shape.numVertices; ++k) {
    double N = 1.0 / std::pow(2.0, shape.dim);
    for (UInt m = 0; m < shape.dim; ++m)
      N *= 1.0 + shape.nodeCoords[k][m] * xi[m];
    for (UInt i = 0; i < shape.dim; ++i)
      image[i] += x[k][i] * N;
  }
  return image;
}

double Det(const std::vector<std::vector<double>>& a) {
  if (a.size() == 2)
    return a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

struct DistortedElem {
  FEType type;
  std::vector<std::vector<double>> nodes;
  //! A face (edge) of the element by node numbers.
  std::vector<UInt> face;
};

const DistortedElem distorted[] = {
    {ET_QUAD4, {{0, 0}, {2, 0.2}, {2.5, 1.8}, {-0.3, 1.5}}, {2, 3}},
    {ET_HEXA8,
     {{0, 0, 0}, {1.4, 0.1, -0.1}, {1.6, 1.2, 0.2}, {-0.1, 0.9, 0},
      {0.2, -0.1, 1.1}, {1.1, 0.2, 1.5}, {1.3, 1.4, 0.9}, {0.1, 1.0, 1.3}},
     {2, 3, 7, 6}}};

//! Compares the Jacobian, its determinant and the inverse of a mapped point
//! with the reference at the point's coordinates.
void ExpectMappedPoint(const DistortedElem& e, const LocPoint& lp,
                       const std::shared_ptr<ElemShapeMap>& map) {
  const auto ref = ReferenceJacobian(e.type, e.nodes, lp.coords);
  const UInt d = static_cast<UInt>(ref.size());
  Matrix<double> jac;
  map->CalcJacobian(jac, lp);
  ASSERT_EQ(jac.GetNumRows(), d);
  ASSERT_EQ(jac.GetNumCols(), d);
  for (UInt i = 0; i < d; ++i)
    for (UInt j = 0; j < d; ++j)
      EXPECT_NEAR(jac[i][j], ref[i][j], 1e-13) << "Jacobian entry " << i << "," << j;
  EXPECT_NEAR(map->CalcJ(jac, lp, false), Det(ref), 1e-13);
  Vector<double> global;
  map->Local2Global(global, lp);
  const auto image = ReferenceImage(e.type, e.nodes, lp.coords);
  for (UInt i = 0; i < d; ++i)
    EXPECT_NEAR(global[i], image[i], 1e-13) << "global coordinate " << i;

  LocPointMapped lpm;
  lpm.Set(lp, map, 1.0);
  EXPECT_NEAR(lpm.jacDet, Det(ref), 1e-13);
  // The reference Jacobian times the inverse is the identity.
  for (UInt i = 0; i < d; ++i)
    for (UInt j = 0; j < d; ++j) {
      double sum = 0.0;
      for (UInt k = 0; k < d; ++k)
        sum += ref[i][k] * lpm.jacInv[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << "J J^-1 entry " << i << "," << j;
    }
}

UInt DimOf(const DistortedElem& e) { return Elem::shapes[e.type].dim; }

//! A grid of the one element, numbered 1.
std::unique_ptr<TestGrid> GridOf(const DistortedElem& e) {
  std::vector<UInt> connect;
  for (UInt k = 1; k <= e.nodes.size(); ++k)
    connect.push_back(k);
  return MakeTestGrid(DimOf(e), {"v"}, e.nodes, {{e.type, 0, connect}});
}

TEST(NumberedPointJacobian, TwoPointsOfOneNumberEachGetTheirOwnJacobian) {
  InitStartupTables();
  for (const DistortedElem& e : distorted) {
    SCOPED_TRACE(FETypeEnum.ToString(e.type));
    const UInt d = DimOf(e);
    auto grid = GridOf(e);
    auto map = MapOf(*grid, 1);
    const LocPoint a = d == 2 ? Point({-0.7, 0.4}) : Point({-0.7, 0.4, 0.2});
    const LocPoint b = d == 2 ? Point({0.6, -0.5}) : Point({0.6, -0.5, -0.8});
    // A number far from those of the grid's rules; then A again after B.
    for (const LocPoint* p : {&a, &b, &a}) {
      LocPoint numbered(91011, p->coords);
      ExpectMappedPoint(e, numbered, map);
    }
  }
}

// The assembly of a boundary term evaluates the volume element at surface
// points: the volume point keeps the surface point's number, which the
// surface rule numbers independently of the volume rule.
TEST(NumberedPointJacobian, VolumeAndSurfaceRulesInterleavedOnOneElement) {
  InitStartupTables();
  for (const DistortedElem& e : distorted) {
    SCOPED_TRACE(FETypeEnum.ToString(e.type));
    const UInt d = DimOf(e);
    auto grid = GridOf(e);
    auto map = MapOf(*grid, 1);
    IntScheme& scheme = *grid->GetIntScheme();
    const ShapeType volShape = Elem::GetShapeType(e.type);
    const ShapeType surfShape = d == 2 ? ST_LINE : ST_QUAD;
    const auto volRule = scheme.FindIntPoints(volShape, IntScheme::GAUSS, IntegOrder(2));
    const auto surfRule = scheme.FindIntPoints(surfShape, IntScheme::GAUSS, IntegOrder(3));
    const StdVector<UInt> face(e.face.begin(), e.face.end());
    bool sharedNumber = false;
    for (int pass = 0; pass < 2; ++pass)
      for (UInt i = 0; i < std::max(volRule.first.GetSize(), surfRule.first.GetSize()); ++i) {
        if (i < volRule.first.GetSize())
          ExpectMappedPoint(e, volRule.first[i], map);
        if (i < surfRule.first.GetSize()) {
          LocPoint volPoint = surfRule.first[i];
          Vector<double> normal;
          map->GetLocalIntPoints4Surface(face, surfRule.first[i], volPoint, normal);
          ASSERT_EQ(volPoint.coords.GetSize(), d);
          for (UInt k = 0; k < volRule.first.GetSize(); ++k)
            sharedNumber |= volRule.first[k].number == volPoint.number;
          ExpectMappedPoint(e, volPoint, map);
        }
      }
    EXPECT_TRUE(sharedNumber) << "the rules were meant to share point numbers";
  }
}

// The reference elements of the shape maps serve every grid, but each grid
// numbers its rules itself: rules made on demand in another order carry the
// same numbers for other points.
TEST(NumberedPointJacobian, RulesOfTwoGridsMadeInAnotherOrder) {
  InitStartupTables();
  for (const DistortedElem& e : distorted) {
    SCOPED_TRACE(FETypeEnum.ToString(e.type));
    auto first = GridOf(e), second = GridOf(e);
    const ShapeType shape = Elem::GetShapeType(e.type);
    const auto high = first->GetIntScheme()->FindIntPoints(shape, IntScheme::GAUSS, IntegOrder(14));
    const auto low = second->GetIntScheme()->FindIntPoints(shape, IntScheme::GAUSS, IntegOrder(13));
    ASSERT_EQ(high.first[0].number, low.first[0].number);
    auto firstMap = MapOf(*first, 1), secondMap = MapOf(*second, 1);
    for (UInt i = 0; i < low.first.GetSize(); i += 7) {
      ExpectMappedPoint(e, high.first[i], firstMap);
      ExpectMappedPoint(e, low.first[i], secondMap);
    }
  }
}

} // namespace
} // namespace Tessaron::Test

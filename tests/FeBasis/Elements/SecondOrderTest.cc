#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>

#include "Domain/ElemMapping/IntScheme.hh"
#include "ElementFactory.hh"
#include "HiTestSupport.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::Pt;

// Properties that make the quadratic elements second order and conforming:
// the nodal interpolant of every quadratic is the quadratic itself, and the
// functions of a face's nodes restricted to the face are the face element's
// functions while every other function vanishes there.

namespace {

class SecondOrder : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

//! Random points of the closed reference shape; with nearApex also points
//! just below the pyramid's apex (1 - zeta = 1e-9 and about 1e-15), where
//! the rational terms divide by a tiny 1 - zeta.
std::vector<Vector<double>> SamplePoints(ShapeType shape, bool nearApex = false) {
  std::mt19937 rng(11 + shape);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Vector<double>> pts;
  while (pts.size() < 16) {
    const double a = u(rng), b = u(rng), c = u(rng);
    switch (shape) {
    case ST_LINE: pts.push_back(Pt({2 * a - 1})); break;
    case ST_QUAD: pts.push_back(Pt({2 * a - 1, 2 * b - 1})); break;
    case ST_HEX: pts.push_back(Pt({2 * a - 1, 2 * b - 1, 2 * c - 1})); break;
    case ST_TRIA:
      if (a + b <= 1)
        pts.push_back(Pt({a, b}));
      break;
    case ST_TET:
      if (a + b + c <= 1)
        pts.push_back(Pt({a, b, c}));
      break;
    case ST_WEDGE:
      if (a + b <= 1)
        pts.push_back(Pt({a, b, 2 * c - 1}));
      break;
    case ST_PYRA: pts.push_back(Pt({(1 - c) * (2 * a - 1), (1 - c) * (2 * b - 1), c})); break;
    default: break;
    }
  }
  if (shape == ST_PYRA && nearApex)
    for (double t : {1e-9, 1e-15})
      pts.push_back(Pt({0.7 * t, -0.4 * t, 1.0 - t}));
  return pts;
}

//! x^e[0] y^e[1] z^e[2] and its gradient.
double Monomial(const std::array<int, 3>& e, const Vector<double>& p, Vector<double>* grad = nullptr) {
  const UInt dim = p.GetSize();
  auto term = [&](int skip) {
    double v = 1.0;
    for (UInt d = 0; d < dim; ++d) {
      const int k = static_cast<int>(d) == skip ? e[d] - 1 : e[d];
      if (k < 0)
        return 0.0;
      v *= std::pow(p[d], k) * (static_cast<int>(d) == skip ? e[d] : 1);
    }
    return v;
  };
  if (grad) {
    grad->Resize(dim);
    for (UInt d = 0; d < dim; ++d)
      (*grad)[d] = term(static_cast<int>(d));
  }
  return term(-1);
}

std::map<FEType, std::unique_ptr<FeH1LagrangeExpl>> ElementsByType() {
  std::map<FEType, std::unique_ptr<FeH1LagrangeExpl>> byType;
  for (auto& fe : Tessaron::Test::AllLagrangeElements())
    byType[fe->GetFeType()] = std::move(fe);
  return byType;
}

} // namespace

TEST_F(SecondOrder, InterpolationReproducesEveryQuadratic) {
  for (auto& fe : Tessaron::Test::AllLagrangeElements()) {
    const ElemShape& shape = fe->GetShape();
    if (shape.order != 2)
      continue;
    const FEType type = fe->GetFeType();
    const ShapeType shapeType = Elem::GetShapeType(type);
    SCOPED_TRACE(FETypeEnum.ToString(type));
    const UInt n = fe->GetNumFncs();
    for (int a = 0; a <= 2; ++a)
      for (int b = 0; b <= (shape.dim > 1 ? 2 - a : 0); ++b)
        for (int c = 0; c <= (shape.dim > 2 ? 2 - a - b : 0); ++c) {
          const std::array<int, 3> e = {a, b, c};
          std::vector<double> nodal(n);
          for (UInt i = 0; i < n; ++i)
            nodal[i] = Monomial(e, shape.nodeCoords[i]);
          // PYRA13's derivatives lose digits like eps / (1 - zeta) near the
          // apex; PYRA14's stay exact there.
          for (const Vector<double>& p : SamplePoints(shapeType, type == ET_PYRA14)) {
            Vector<double> N, grad;
            Matrix<double> dN;
            fe->CalcShFnc(N, p, nullptr, 1);
            fe->CalcLocDerivShFnc(dN, p, nullptr, 1);
            const double exact = Monomial(e, p, &grad);
            double value = 0.0;
            for (UInt i = 0; i < n; ++i)
              value += N[i] * nodal[i];
            EXPECT_NEAR(value, exact, 1e-14) << "x^" << a << " y^" << b << " z^" << c << " at " << p;
            for (UInt k = 0; k < shape.dim; ++k) {
              double deriv = 0.0;
              for (UInt i = 0; i < n; ++i)
                deriv += dN[i][k] * nodal[i];
              EXPECT_NEAR(deriv, grad[k], 1e-13)
                  << "d/dx" << k << " of x^" << a << " y^" << b << " z^" << c << " at " << p;
            }
          }
        }
  }
}

TEST_F(SecondOrder, PyramidsInterpolateQuadraticsAtTheApex) {
  // At the apex the values are the limits; the derivatives of the 14-node
  // pyramid are the limits along the axis, so they give the gradient of an
  // interpolated quadratic there too.
  FeH1LagrangePyra2 p13;
  FeH1LagrangePyra14 p14;
  const Vector<double> apex = Pt({0, 0, 1});
  for (FeH1LagrangeExpl* fe : {static_cast<FeH1LagrangeExpl*>(&p13), static_cast<FeH1LagrangeExpl*>(&p14)}) {
    SCOPED_TRACE(FETypeEnum.ToString(fe->GetFeType()));
    const ElemShape& shape = fe->GetShape();
    Vector<double> N, grad;
    Matrix<double> dN;
    fe->CalcShFnc(N, apex, nullptr, 1);
    fe->CalcLocDerivShFnc(dN, apex, nullptr, 1);
    for (int a = 0; a <= 2; ++a)
      for (int b = 0; b <= 2 - a; ++b)
        for (int c = 0; c <= 2 - a - b; ++c) {
          const std::array<int, 3> e = {a, b, c};
          const double exact = Monomial(e, apex, &grad);
          double value = 0.0, deriv[3] = {0, 0, 0};
          for (UInt i = 0; i < shape.numNodes; ++i) {
            const double q = Monomial(e, shape.nodeCoords[i]);
            value += N[i] * q;
            for (UInt k = 0; k < 3; ++k)
              deriv[k] += dN[i][k] * q;
          }
          EXPECT_EQ(value, exact) << a << b << c;
          if (fe == &p14) {
            for (UInt k = 0; k < 3; ++k)
              EXPECT_NEAR(deriv[k], grad[k], 1e-15) << a << b << c << " direction " << k;
          }
        }
  }
}

TEST_F(SecondOrder, FaceTracesAreTheFaceElements) {
  // A point of face f is the image of (u, v) under the face's linear map
  // through its vertices; there the volume function of the face's k-th node
  // equals the face element's function k and every other function is 0.
  // This is what keeps neighbours conforming (a PYRA14 beside TET10 and
  // HEXA27 or WEDGE18, a PYRA13 beside TET10 and HEXA20 or WEDGE15).
  auto byType = ElementsByType();
  for (auto& [type, fe] : byType) {
    const ElemShape& shape = fe->GetShape();
    if (shape.dim != 3)
      continue;
    SCOPED_TRACE(FETypeEnum.ToString(type));
    for (UInt f = 0; f < shape.numFaces; ++f) {
      SCOPED_TRACE("face " + std::to_string(f));
      const StdVector<UInt>& faceNodes = shape.faceNodes[f];
      FeH1LagrangeExpl& face = *byType.at(shape.surfElemTypes[f]);
      const ElemShape& faceShape = face.GetShape();
      ASSERT_EQ(faceNodes.GetSize(), faceShape.numNodes);
      FeH1LagrangeExpl& faceLinear = *byType.at(faceShape.numVertices == 3 ? ET_TRIA3 : ET_QUAD4);
      auto onFace = [&](const Vector<double>& uv) {
        Vector<double> L, x(3);
        faceLinear.CalcShFnc(L, uv, nullptr, 1);
        x.Init();
        for (UInt k = 0; k < L.GetSize(); ++k)
          for (UInt d = 0; d < 3; ++d)
            x[d] += L[k] * shape.nodeCoords[faceNodes[k] - 1][d];
        return x;
      };
      // The face's nodes are the images of the face element's nodes.
      for (UInt k = 0; k < faceShape.numNodes; ++k) {
        const Vector<double> x = onFace(faceShape.nodeCoords[k]);
        for (UInt d = 0; d < 3; ++d)
          ASSERT_EQ(x[d], shape.nodeCoords[faceNodes[k] - 1][d]) << "face node " << k;
      }
      std::vector<int> faceIndex(shape.numNodes, -1);
      for (UInt k = 0; k < faceNodes.GetSize(); ++k)
        faceIndex[faceNodes[k] - 1] = static_cast<int>(k);
      for (const Vector<double>& uv : SamplePoints(Elem::GetShapeType(face.GetFeType()))) {
        Vector<double> N, T;
        fe->CalcShFnc(N, onFace(uv), nullptr, 1);
        face.CalcShFnc(T, uv, nullptr, 1);
        for (UInt i = 0; i < shape.numNodes; ++i)
          EXPECT_NEAR(N[i], faceIndex[i] < 0 ? 0.0 : T[faceIndex[i]], 1e-14)
              << "function " << i << " at face point " << uv;
      }
    }
  }
}

TEST_F(SecondOrder, Pyra14IntegralsAreExactWithThePyramidRule) {
  // In the collapsed coordinates the functions are polynomials: the
  // pyramid rule of order 2 integrates each function and that of order 4
  // every product exactly. References: sympy's exact integrals of the
  // nodal basis over the reference pyramid.
  IntScheme scheme;
  FeH1LagrangePyra14 fe;
  const double integral[14] = {-1.0 / 36, -1.0 / 36, -1.0 / 36, -1.0 / 36, -1.0 / 15, 4.0 / 45, 4.0 / 45,
                               4.0 / 45,  4.0 / 45,  1.0 / 5,   1.0 / 5,   1.0 / 5,   1.0 / 5,  16.0 / 45};
  const struct {
    UInt i, j;
    double value;
  } products[] = {{0, 0, 43.0 / 4725}, {0, 1, -2.0 / 4725}, {0, 2, 8.0 / 4725}, {0, 4, 1.0 / 1260},
                  {0, 13, -38.0 / 4725}, {4, 4, 2.0 / 105},  {5, 9, 4.0 / 189},  {9, 11, 16.0 / 945},
                  {5, 13, 32.0 / 1575},  {4, 13, -8.0 / 315}, {13, 13, 256.0 / 1575}};
  for (UInt s = 2; s <= 10; ++s) {
    SCOPED_TRACE("order " + std::to_string(s));
    auto rule = scheme.FindIntPoints(ST_PYRA, IntScheme::GAUSS, IntegOrder(s));
    double sum[14] = {};
    Matrix<double> mass(14, 14);
    mass.Init();
    for (UInt q = 0; q < rule.first.GetSize(); ++q) {
      Vector<double> N;
      fe.CalcShFnc(N, rule.first[q].coords, nullptr, 1);
      for (UInt i = 0; i < 14; ++i) {
        sum[i] += rule.second[q] * N[i];
        for (UInt j = 0; j < 14; ++j)
          mass[i][j] += rule.second[q] * N[i] * N[j];
      }
    }
    for (UInt i = 0; i < 14; ++i)
      EXPECT_NEAR(sum[i], integral[i], 1e-15) << "function " << i;
    if (s < 4)
      continue;
    double total = 0.0;
    for (UInt i = 0; i < 14; ++i)
      for (UInt j = 0; j < 14; ++j)
        total += mass[i][j];
    EXPECT_NEAR(total, 4.0 / 3.0, 1e-14);
    for (const auto& p : products)
      EXPECT_NEAR(mass[p.i][p.j], p.value, 1e-15) << p.i << " " << p.j;
  }
}

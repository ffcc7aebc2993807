// The form-based coefficient function on a complex H1 function of the
// linear field phi on a tetrahedral cube: factor -1 with the identity
// operator gives -phi, with the gradient -grad phi, at random points; the
// region without an operator gives zeros.
#include <array>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionBOp.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "FeBasis/FeSpace/SpaceFixtures.hh"
#include "Forms/BBInt.hh"
#include "Forms/GradientOperator.hh"
#include "Forms/IdentityOperator.hh"
#include "FormsFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

const Complex phiScale(1.0, 0.5);
const double a = 1.5, b = -0.25;

Complex Phi(double x) { return phiScale * (a * x + b); }

//! The unit cube [0,2]^3 cut into 8 cubes of 6 positively oriented
//! tetrahedra each; region "left" for x < 1, "right" for x > 1.
std::unique_ptr<GridVRT> TetCube() {
  InitStartupTables();
  std::vector<std::vector<double>> coords;
  auto node = [](int i, int j, int k) { return static_cast<UInt>(1 + i + 3 * j + 9 * k); };
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        coords.push_back({double(i), double(j), double(k)});
  const ElemShape& ref = Elem::shapes.at(ET_TET4);
  auto det = [](const std::array<std::vector<double>, 4>& p) {
    double e[3][3];
    for (int r = 0; r < 3; ++r)
      for (int d = 0; d < 3; ++d)
        e[r][d] = p[r + 1][d] - p[0][d];
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  };
  std::array<std::vector<double>, 4> refPts;
  for (int v = 0; v < 4; ++v)
    refPts[v] = {ref.nodeCoords[v][0], ref.nodeCoords[v][1], ref.nodeCoords[v][2]};
  const double refSign = det(refPts) > 0 ? 1.0 : -1.0;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<ElemSpec> elems;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        for (const auto& p : perms) {
          int c[3] = {i, j, k};
          std::vector<UInt> tet = {node(c[0], c[1], c[2])};
          for (int s = 0; s < 3; ++s) {
            ++c[p[s]];
            tet.push_back(node(c[0], c[1], c[2]));
          }
          std::array<std::vector<double>, 4> pts;
          for (int v = 0; v < 4; ++v)
            pts[v] = coords[tet[v] - 1];
          if (det(pts) * refSign < 0)
            std::swap(tet[1], tet[2]);
          elems.push_back({ET_TET4, i == 0 ? 0 : 1, tet});
        }
  return FinishedGrid(3, {"left", "right"}, coords, elems);
}

//! A complex function of one dof on the first-order space, its
//! coefficients the nodal values of phi.
struct PhiFunction {
  std::unique_ptr<GridVRT> grid = TetCube();
  std::unique_ptr<FeH1> fe = LagrangeFe(ET_TET4);
  std::shared_ptr<TestSpace> space;
  std::shared_ptr<FeFunction<Complex>> fn;
  std::shared_ptr<ResultInfo> info;

  PhiFunction() {
    space = MakeSpace(*grid, fe.get(), false);
    fn = std::make_shared<FeFunction<Complex>>(nullptr);
    fn->SetGrid(grid.get());
    fn->SetFeSpace(space);
    space->SetFeFunction(fn);
    info = std::make_shared<ResultInfo>();
    info->entryType = ResultInfo::SCALAR;
    info->resultType = ACOU_PRESSURE;
    info->dofNames.Push_back("p");
    fn->SetResultInfo(info);
    fn->AddEntityList(DomainList(*grid, "left"));
    fn->AddEntityList(DomainList(*grid, "right"));
    fn->SetFctId(0);
    Number(*space);
    fn->Finalize();
    Vector<Complex>& coefs = *fn->GetSingleVector();
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      StdVector<int> eqns;
      space->GetElemEqns(eqns, grid->GetElem(e));
      const auto x = NodeCoords(*grid, e);
      for (UInt i = 0; i < eqns.GetSize(); ++i)
        coefs[eqns[i] - 1] = Phi(x[i][0]);
    }
  }

  //! A descriptor of n dof names.
  static std::shared_ptr<ResultInfo> Descriptor(UInt n) {
    auto d = std::make_shared<ResultInfo>();
    d->resultType = ACOU_PRESSURE;
    for (UInt i = 0; i < n; ++i)
      d->dofNames.Push_back(std::string(1, char('x' + i)));
    return d;
  }
};

//! A random point of element e with its global x coordinate, from
//! barycentric weights of the element's vertices.
LocPointMapped RandomPoint(const Grid& grid, UInt e, std::mt19937& rng, double& x) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double l[4];
  double sum = 0.0;
  for (double& li : l)
    sum += li = u(rng) + 0.01;
  const ElemShape& ref = Elem::shapes.at(ET_TET4);
  Vector<double> local(3, 0.0);
  x = 0.0;
  const auto nodes = NodeCoords(grid, e);
  for (int v = 0; v < 4; ++v) {
    for (UInt d = 0; d < 3; ++d)
      local[d] += l[v] / sum * ref.nodeCoords[v][d];
    x += l[v] / sum * nodes[v][0];
  }
  LocPointMapped lp;
  lp.Set(LocPoint(local), grid.GetElemShapeMap(grid.GetElem(e), false), 0.0);
  return lp;
}

class FormBasedCoef : public ::testing::Test {
protected:
  void SetUp() override { InitStartupTables(); }
};

TEST_F(FormBasedCoef, NegatedValueAndGradientAtRandomPoints) {
  PhiFunction f;
  const RegionIdType left = f.grid->GetRegionId("left", false), right = f.grid->GetRegionId("right", false);
  CoefFunctionBOp<Complex> value(f.fn, PhiFunction::Descriptor(1), Complex(-1.0));
  IdentityOperator<FeH1, 3, 1, Complex> identity;
  value.AddBOp(&identity, left, "");
  CoefFunctionBOp<Complex> gradient(f.fn, PhiFunction::Descriptor(3), Complex(-1.0));
  GradientOperator<FeH1, 3, 1, double> grad;
  gradient.AddBOp(&grad, left, "");
  gradient.AddBOp(&grad, right, "");
  EXPECT_EQ(value.GetVecSize(), 1u);
  EXPECT_EQ(gradient.GetVecSize(), 3u);
  EXPECT_TRUE(value.IsComplex());
  EXPECT_EQ(value.GetDimType(), CoefFunction::VECTOR);
  EXPECT_EQ(value.GetDependType(), CoefFunction::SOLUTION);

  std::mt19937 rng(5);
  std::uniform_int_distribution<UInt> elem(1, f.grid->GetNumElems());
  UInt leftPoints = 0, rightPoints = 0;
  for (int k = 0; k < 60; ++k) {
    const UInt e = elem(rng);
    double x = 0.0;
    const LocPointMapped lp = RandomPoint(*f.grid, e, rng, x);
    Vector<Complex> v, g;
    Complex s;
    value.GetVector(v, lp);
    value.GetScalar(s, lp);
    gradient.GetVector(g, lp);
    ASSERT_EQ(v.GetSize(), 1u);
    ASSERT_EQ(g.GetSize(), 3u);
    EXPECT_EQ(s, v[0]);
    EXPECT_NEAR(std::abs(g[0] + phiScale * a), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(g[1]), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(g[2]), 0.0, 1e-12);
    if (f.grid->GetElem(e)->regionId == left) {
      ++leftPoints;
      EXPECT_NEAR(std::abs(v[0] + Phi(x)), 0.0, 1e-12) << "element " << e;
    } else {
      ++rightPoints;
      EXPECT_EQ(v[0], Complex(0.0));
    }
  }
  EXPECT_GT(leftPoints, 5u);
  EXPECT_GT(rightPoints, 5u);
}

TEST_F(FormBasedCoef, IntegratorsRegistrationAndTexts) {
  PhiFunction f;
  const RegionIdType left = f.grid->GetRegionId("left", false), right = f.grid->GetRegionId("right", false);
  auto one = std::make_shared<CoefFunctionConst<Complex>>();
  one->SetDimType(CoefFunction::SCALAR);
  one->scalarValue = 1.0;
  BBInt<Complex, double> mass(new IdentityOperator<FeH1, 3, 1, Complex>(), one, Complex(1.0), false);
  mass.SetName("massInt");
  CoefFunctionBOp<Complex> coef(f.fn, PhiFunction::Descriptor(1), Complex(2.0));
  coef.AddIntegrator(&mass, right);
  ASSERT_EQ(coef.GetIntegrators().size(), 1u);
  EXPECT_NE(coef.GetIntegrators().at(right).get(), &mass);
  EXPECT_EQ(coef.GetIntegrators().at(right)->GetName(), "massInt");

  std::mt19937 rng(3);
  double x = 0.0;
  UInt rightElem = 1;
  while (f.grid->GetElem(rightElem)->regionId != right)
    ++rightElem;
  const LocPointMapped lp = RandomPoint(*f.grid, rightElem, rng, x);
  Vector<Complex> v;
  coef.GetVector(v, lp);
  EXPECT_NEAR(std::abs(v[0] - 2.0 * Phi(x)), 0.0, 1e-12);

  GradientOperator<FeH1, 3, 1, double> grad;
  IdentityOperator<FeH1, 3, 1, Complex> identity;
  Matrix<Complex> tensor;
  UInt rows = 0, cols = 0;
  struct Refusal {
    std::function<void()> call;
    std::string message;
  };
  const Refusal cases[] = {
      {[&] { coef.AddIntegrator(&mass, right); }, "Multiply defined region"},
      {[&] { coef.AddBOp(&identity, right, ""); },
       "Implementation error: Multiply defined region. Only one integrator can be assigned to a region."},
      {[&] { coef.AddBOp(&grad, left, ""); }, "Implementation error: All B-operators must have the same vector size"},
      {[&] { coef.GetTensor(tensor, lp); }, "CoefFunctionBOp<TYPE>::GetTensor not implemented"},
      {[&] { coef.GetTensorSize(rows, cols); }, "This class defined coefficients of vector type only."},
      {[&] {
         auto real = std::make_shared<FeFunction<double>>(nullptr);
         CoefFunctionBOp<Complex>(real, PhiFunction::Descriptor(1), Complex(1.0));
       },
       "CoefFunctionBOp: the function must be a complex finite-element function, but one of another type was "
       "given"},
      {[&] { CoefFunctionBOp<Complex>(nullptr, PhiFunction::Descriptor(1), Complex(1.0)); },
       "CoefFunctionBOp: the function must be a complex finite-element function, but none was given"},
  };
  for (const Refusal& r : cases)
    EXPECT_EQ(ErrorOf(r.call), r.message);
  // The refused registrations kept the first operator.
  coef.GetVector(v, lp);
  EXPECT_NEAR(std::abs(v[0] - 2.0 * Phi(x)), 0.0, 1e-12);

  EXPECT_EQ(coef.ToString(), "CoefFunctionBOp\nComplex: 1\n\tFeFunction: acouPressure");

  coef.ClearIntegrators();
  EXPECT_TRUE(coef.GetIntegrators().empty());
  coef.GetVector(v, lp);
  ASSERT_EQ(v.GetSize(), 1u);
  EXPECT_EQ(v[0], Complex(0.0));
}

TEST_F(FormBasedCoef, OperatorColumnsMustMatchTheElementCoefficients) {
  // A two-component identity over a function of one dof per node.
  PhiFunction f;
  CoefFunctionBOp<Complex> coef(f.fn, PhiFunction::Descriptor(1), Complex(1.0));
  IdentityOperator<FeH1, 3, 2, Complex> pair;
  coef.AddBOp(&pair, f.grid->GetRegionId("left", false), "");
  std::mt19937 rng(1);
  double x = 0.0;
  const LocPointMapped lp = RandomPoint(*f.grid, 1, rng, x);
  Vector<Complex> v;
  EXPECT_EQ(ErrorOf([&] { coef.GetVector(v, lp); }),
            "CoefFunctionBOp: the operator matrix of element 1 has 8 columns, but the function has 4 coefficients "
            "on the element");
}

} // namespace
} // namespace Tessaron::Test

// The form-based coefficient function on a complex H1 function of the
// linear field phi on a tetrahedral cube: factor -1 with the identity
// operator gives -phi, with the gradient -grad phi, at random points; the
// region without an operator gives zeros.
#include <algorithm>
#include <array>
#include <complex>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionBOp.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "FeBasis/FeSpace/H1Fixtures.hh"
#include "FeBasis/FeSpace/SpaceFixtures.hh"
#include "Forms/BBInt.hh"
#include "Forms/GradientOperator.hh"
#include "Forms/IdentityOperator.hh"
#include "FormsFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

// phi is linear in x, so first-order tetrahedra reproduce it up to rounding and the tests can use
// tolerances of 1e-12. The complex scale gives real and imaginary parts that both vary: at x = 1,
// phi = (1 + 0.5i) * 1.25 = 1.25 + 0.625i.
const Complex phiScale(1.0, 0.5);
const double a = 1.5, b = -0.25;

Complex Phi(double x) { return phiScale * (a * x + b); }

//! A grid of first-order tetrahedra, each turned to the orientation of the
//! reference tetrahedron (two nodes swapped where needed); region "left"
//! for centroids with x < split, "right" for the others.
std::unique_ptr<GridVRT> TetGrid(const std::vector<std::vector<double>>& coords,
                                 std::vector<std::vector<UInt>> tets, double split) {
  // Runs before the lookup in Elem::shapes, so the grid builders do not depend on a fixture having
  // done it.
  InitStartupTables();
  const ElemShape& ref = Elem::shapes.at(ET_TET4);
  // Just the sign of the reference volume matters; the tetrahedra below are compared with it.
  const double refSign = SignedVolume6(&ref.nodeCoords[0][0], &ref.nodeCoords[1][0], &ref.nodeCoords[2][0],
                                       &ref.nodeCoords[3][0]) > 0 ? 1.0 : -1.0;
  // Node numbers in the connectivity start at 1, positions in coords at 0, hence the - 1.
  auto det = [&coords](const std::vector<UInt>& t) {
    return SignedVolume6(coords[t[0] - 1].data(), coords[t[1] - 1].data(), coords[t[2] - 1].data(),
                         coords[t[3] - 1].data());
  };
  std::vector<ElemSpec> elems;
  for (auto& t : tets) {
    // Swapping two vertices flips the sign of the determinant. In TetCube the three odd axis
    // orders give the opposite sign to the three even ones, so three of the six tetrahedra per
    // cube are swapped, whichever sign the reference has.
    if (det(t) * refSign < 0)
      std::swap(t[1], t[2]);
    // The centroid decides the region, since single vertices may lie on the split plane. In
    // TetCube the centroids have x from 0.25 to 0.75 or from 1.25 to 1.75, clear of the split at
    // 1.
    double cx = 0.0;
    for (UInt v : t)
      cx += coords[v - 1][0] / 4.0;
    // 0 and 1 are positions in the region list passed to FinishedGrid; a centroid exactly on the
    // split goes right.
    elems.push_back({ET_TET4, cx < split ? 0 : 1, t});
  }
  return FinishedGrid(3, {"left", "right"}, coords, elems);
}

//! The cube [0,2]^3 cut into 8 cubes of 6 tetrahedra each, split at x = 1.
std::unique_ptr<GridVRT> TetCube() {
  std::vector<std::vector<double>> coords;
  // 1-based number of the lattice point, i running fastest: node(1, 2, 0) = 1 + 1 + 6 = 8. It must
  // match the order in which the loops below fill coords.
  auto node = [](int i, int j, int k) { return static_cast<UInt>(1 + i + 3 * j + 9 * k); };
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        coords.push_back({double(i), double(j), double(k)});
  // The six orders in which a path can step along the three axes. Each order gives one
  // tetrahedron, and the six together fill a cube.
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<std::vector<UInt>> tets;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        for (const auto& p : perms) {
          // Walks from the low corner to the opposite one, one axis per step. In the first cube,
          // order {1, 0, 2} visits (0,0,0), (0,1,0), (1,1,0), (1,1,1), which are nodes 1, 4, 5,
          // 14. As each cube is cut the same way, the diagonals on shared faces agree.
          int c[3] = {i, j, k};
          std::vector<UInt> tet = {node(c[0], c[1], c[2])};
          for (int s = 0; s < 3; ++s) {
            ++c[p[s]];
            tet.push_back(node(c[0], c[1], c[2]));
          }
          tets.push_back(tet);
        }
  return TetGrid(coords, tets, 1.0);
}

//! The unit cube meshed by gmsh (make_tet_mesh.py), split at x = 0.5.
std::unique_ptr<GridVRT> GmshCube() {
  // Must stay in scope until ReadFile below has read the mesh.
  TempDir dir;
  const std::string file = dir.File("cube.txt");
  // The single quotes keep a path with spaces together as one argument. A failing script raises an
  // exception, so the test fails instead of running on a missing mesh.
  if (RunCommand(Python() + " '" + std::string(VRT_FORMS_TEST_DIR) + "/make_tet_mesh.py' '" + file + "'") != 0)
    throw std::runtime_error("make_tet_mesh.py failed");
  // Expected text: a word, the node count and three coordinates per node; then a word, the element
  // count, the nodes per element and four node numbers per element. The two words are skipped
  // without a check.
  std::istringstream in(ReadFile(file));
  std::string word;
  UInt numNodes = 0, numElems = 0, perElem = 0;
  in >> word >> numNodes;
  std::vector<std::vector<double>> coords(numNodes, std::vector<double>(3));
  for (auto& c : coords)
    in >> c[0] >> c[1] >> c[2];
  in >> word >> numElems >> perElem;
  std::vector<std::vector<UInt>> tets(numElems, std::vector<UInt>(4));
  for (auto& t : tets)
    in >> t[0] >> t[1] >> t[2] >> t[3];
  // One check at the end is enough, because a stream that failed once stays failed. A node count
  // other than 4 would have shifted the numbers read above.
  if (!in || perElem != 4)
    throw std::runtime_error("make_tet_mesh.py wrote an unreadable mesh");
  return TetGrid(coords, tets, 0.5);
}

//! A complex function of one dof on the first-order space, its
//! coefficients the nodal values of phi.
struct PhiFunction {
  // The space and the function get bare pointers to grid and fe. The grid is declared first, so it
  // is ready before the constructor body runs and is released after the other members.
  std::unique_ptr<GridVRT> grid;
  std::unique_ptr<FeH1> fe = LagrangeFe(ET_TET4);
  std::shared_ptr<TestSpace> space;
  std::shared_ptr<FeFunction<Complex>> fn;
  std::shared_ptr<ResultInfo> info;

  explicit PhiFunction(std::unique_ptr<GridVRT> g = TetCube()) : grid(std::move(g)) {
    space = MakeSpace(*grid, fe.get(), false);
    fn = std::make_shared<FeFunction<Complex>>(nullptr);
    fn->SetGrid(grid.get());
    // The function and its space are linked in both directions before any equations are numbered.
    fn->SetFeSpace(space);
    space->SetFeFunction(fn);
    info = std::make_shared<ResultInfo>();
    // One scalar dof per node, so a tetrahedron has 4 coefficients; the column check in the last
    // test relies on that.
    info->entryType = ResultInfo::SCALAR;
    info->resultType = ACOU_PRESSURE;
    info->dofNames.Push_back("p");
    fn->SetResultInfo(info);
    // Both regions are added, so elements on either side of the split have equations for the loop
    // below.
    fn->AddEntityList(DomainList(*grid, "left"));
    fn->AddEntityList(DomainList(*grid, "right"));
    fn->SetFctId(0);
    // Order matters here: the numbering supplies the equations that GetElemEqns returns, and
    // Finalize comes before the coefficient vector is filled.
    Number(*space);
    fn->Finalize();
    Vector<Complex>& coefs = *fn->GetSingleVector();
    // Nodes shared by several elements are written repeatedly, each time with the same value,
    // because Phi depends on the position alone.
    for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
      StdVector<int> eqns;
      space->GetElemEqns(eqns, grid->GetElem(e));
      const auto x = NodeCoords(*grid, e);
      // Equation i of the element belongs to its node i. Equation numbers start at 1, so a number
      // of 0 or below would index outside the vector.
      for (UInt i = 0; i < eqns.GetSize(); ++i)
        coefs[eqns[i] - 1] = Phi(x[i][0]);
    }
  }

  //! A descriptor of n dof names.
  static std::shared_ptr<ResultInfo> Descriptor(UInt n) {
    // The names count up from "x", so 3 gives x, y, z. The number of names sets the vector size
    // that the coefficient function reports.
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
  // The offset keeps each weight above zero, so after division by the sum the point lies strictly
  // inside the element, off faces shared with a neighbour.
  for (double& li : l)
    sum += li = u(rng) + 0.01;
  const ElemShape& ref = Elem::shapes.at(ET_TET4);
  Vector<double> local(3, 0.0);
  x = 0.0;
  const auto nodes = NodeCoords(grid, e);
  // The same weights are applied to the reference vertices and to the global ones. Both describe
  // one point because the map of a first-order tetrahedron is affine; a curved element would break
  // this.
  for (int v = 0; v < 4; ++v) {
    for (UInt d = 0; d < 3; ++d)
      local[d] += l[v] / sum * ref.nodeCoords[v][d];
    x += l[v] / sum * nodes[v][0];
  }
  LocPointMapped lp;
  // The last argument is the integration weight, 0 here because the point serves for evaluation
  // and not for a sum.
  lp.Set(LocPoint(local), grid.GetElemShapeMap(grid.GetElem(e), false), 0.0);
  return lp;
}

class FormBasedCoef : public ::testing::Test {
protected:
  void SetUp() override { InitStartupTables(); }
};

//! factor -1 with the identity on the left region gives -phi there and 0 on
//! the right; with the gradient on both -grad phi everywhere.
void NegatedValueAndGradient(std::unique_ptr<GridVRT> grid) {
  PhiFunction f(std::move(grid));
  const RegionIdType left = f.grid->GetRegionId("left", false), right = f.grid->GetRegionId("right", false);
  CoefFunctionBOp<Complex> value(f.fn, PhiFunction::Descriptor(1), Complex(-1.0));
  IdentityOperator<FeH1, 3, 1, Complex> identity;
  // The right region is left out on purpose: its points must come back as zeros.
  value.AddBOp(&identity, left, "");
  // Three dof names for the three derivatives. The operator itself is real and is applied to
  // complex coefficients.
  CoefFunctionBOp<Complex> gradient(f.fn, PhiFunction::Descriptor(3), Complex(-1.0));
  GradientOperator<FeH1, 3, 1, double> grad;
  gradient.AddBOp(&grad, left, "");
  gradient.AddBOp(&grad, right, "");
  EXPECT_EQ(value.GetVecSize(), 1u);
  EXPECT_EQ(gradient.GetVecSize(), 3u);
  EXPECT_TRUE(value.IsComplex());
  EXPECT_EQ(value.GetDimType(), CoefFunction::VECTOR);
  EXPECT_EQ(value.GetDependType(), CoefFunction::SOLUTION);

  // A fixed seed repeats the same points from run to run, so a failure can be reproduced.
  std::mt19937 rng(5);
  std::uniform_int_distribution<UInt> elem(1, f.grid->GetNumElems());
  UInt leftPoints = 0, rightPoints = 0;
  for (int k = 0; k < 80; ++k) {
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
    // The scalar must be the very entry of the one-component vector, so the comparison is exact.
    EXPECT_EQ(s, v[0]);
    // The expected derivative in x is -(1 + 0.5i) * 1.5 = -1.5 - 0.75i, and adding phiScale * a
    // cancels it. phi does not vary in y or z.
    EXPECT_NEAR(std::abs(g[0] + phiScale * a), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(g[1]), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(g[2]), 0.0, 1e-12);
    if (f.grid->GetElem(e)->regionId == left) {
      ++leftPoints;
      EXPECT_NEAR(std::abs(v[0] + Phi(x)), 0.0, 1e-12) << "element " << e;
    } else {
      ++rightPoints;
      // Without an operator nothing is computed that could round, so the zero must be exact.
      EXPECT_EQ(v[0], Complex(0.0));
    }
  }
  // Guards against a run that hardly visits one of the branches. The structured cube has 24
  // elements on each side.
  EXPECT_GT(leftPoints, 5u);
  EXPECT_GT(rightPoints, 5u);
}

// An ASSERT that fails in the helper leaves just the helper, so the second mesh is still tested;
// the trace tells which mesh a failure belongs to.
TEST_F(FormBasedCoef, NegatedValueAndGradientAtRandomPoints) {
  for (int mesh = 0; mesh < 2; ++mesh) {
    SCOPED_TRACE(mesh ? "gmsh cube" : "structured cube");
    NegatedValueAndGradient(mesh ? GmshCube() : TetCube());
  }
}

// The form-based value mapped onto the carriers of a Lagrange H1 space:
// every node gets -phi of its own position.
TEST_F(FormBasedCoef, MappedOntoAnH1SpaceGivesMinusPhiAtEveryNode) {
  PhiFunction f;
  CoefFunctionBOp<Complex> value(f.fn, PhiFunction::Descriptor(1), Complex(-1.0));
  IdentityOperator<FeH1, 3, 1, Complex> identity;
  value.AddBOp(&identity, f.grid->GetRegionId("left", false), "");
  value.AddBOp(&identity, f.grid->GetRegionId("right", false), "");
  auto target = MakeH1Space(*f.grid);
  auto left = DomainList(*f.grid, "left"), right = DomainList(*f.grid, "right");
  auto fn = LinkFunction<Complex>(target, *f.grid, 1, {left, right});
  FinalizeAll(*target, *fn);
  std::map<int, Complex> vals;
  StdVector<std::shared_ptr<EntityList>> lists;
  lists.Push_back(left);
  lists.Push_back(right);
  // The deleter does nothing because value lives on the stack. It is declared before target and
  // fn, so it also outlives them.
  target->MapCoefFctToSpace(lists, std::shared_ptr<CoefFunction>(&value, [](CoefFunction*) {}), fn, vals, false,
                            {}, false);
  // Complex numbers have no built-in order; this one compares real parts first, then imaginary
  // parts.
  auto byParts = [](const Complex& p, const Complex& q) {
    return p.real() != q.real() ? p.real() < q.real() : p.imag() < q.imag();
  };
  // vals is keyed by equation number, not by node, so both sides are sorted and compared as
  // collections. On this cube that means nine values each near 0.25 + 0.125i, -1.25 - 0.625i and
  // -2.75 - 1.375i.
  std::vector<Complex> got, expected;
  for (const auto& [eqn, v] : vals) {
    EXPECT_GT(eqn, 0);
    got.push_back(v);
  }
  Vector<double> x;
  for (UInt n = 1; n <= f.grid->GetNumNodes(); ++n) {
    f.grid->GetNodeCoordinate(x, n, false);
    expected.push_back(-Phi(x[0]));
  }
  std::sort(got.begin(), got.end(), byParts);
  std::sort(expected.begin(), expected.end(), byParts);
  // One value per node, 27 here. Nodes on the split plane belong to both lists but count once, as
  // the map has one entry per equation.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(std::abs(got[k] - expected[k]), 0.0, 1e-12) << k;
}

TEST_F(FormBasedCoef, IntegratorsRegistrationAndTexts) {
  PhiFunction f;
  const RegionIdType left = f.grid->GetRegionId("left", false), right = f.grid->GetRegionId("right", false);
  auto one = std::make_shared<CoefFunctionConst<Complex>>();
  one->SetDimType(CoefFunction::SCALAR);
  one->scalarValue = 1.0;
  // The integrator's own coefficient and factor are both 1, so the factor 2 expected below comes
  // from coef alone.
  BBInt<Complex, double> mass(new IdentityOperator<FeH1, 3, 1, Complex>(), one, Complex(1.0), false);
  mass.SetName("massInt");
  CoefFunctionBOp<Complex> coef(f.fn, PhiFunction::Descriptor(1), Complex(2.0));
  coef.AddIntegrator(&mass, right);
  ASSERT_EQ(coef.GetIntegrators().size(), 1u);
  // The registered integrator is a separate object that carries the name over, not the caller's
  // mass.
  EXPECT_NE(coef.GetIntegrators().at(right).get(), &mass);
  EXPECT_EQ(coef.GetIntegrators().at(right)->GetName(), "massInt");

  std::mt19937 rng(3);
  double x = 0.0;
  // Ends because the right region has elements; an empty region would run past the last element
  // number.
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
  // Each call must raise exactly the given text. Two register a second operator for the right
  // region; the gradient goes to the still free left region but has three rows where the function
  // already has one.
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
  ExpectRefusals(cases);
  // The refused registrations kept the first operator.
  coef.GetVector(v, lp);
  EXPECT_NEAR(std::abs(v[0] - 2.0 * Phi(x)), 0.0, 1e-12);

  EXPECT_EQ(coef.ToString(), "CoefFunctionBOp\nComplex: 1\n\tFeFunction: acouPressure");

  // v still holds 2 phi from the call above, so the zero below shows that GetVector overwrites its
  // output even when no operator is registered.
  coef.ClearIntegrators();
  EXPECT_TRUE(coef.GetIntegrators().empty());
  coef.GetVector(v, lp);
  ASSERT_EQ(v.GetSize(), 1u);
  EXPECT_EQ(v[0], Complex(0.0));
}

// Registration accepts the operator; the mismatch is found at evaluation, where 4 nodes times 2
// components give 8 columns. Element 1 lies in the left region, so the operator registered there
// is reached.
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

// The Maxwell cavity (0, pi)^3 with perfectly conducting walls on
// structured tetrahedral meshes: curl-curl and mass of the hierarchical
// HCurl space with every gradient field, assembled by the driver; the
// eigenvalues from scipy's eigsh against the exact ones 2 (x3), 3 (x2),
// 5 (x6), 6 (x6): the error of the first converging at about the rate 2p
// of the whole vector P_p space at orders 1 and 2, and within bounds that
// an element lacking its interior functions of top degree fails at orders
// 3 and 4.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "AssemblyFixtures.hh"
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "FeBasis/FeSpace/HiSpaceFixtures.hh"
#include "Forms/BBInt.hh"
#include "NumpyReference.hh"

namespace Tessaron::Test {
namespace {

const std::string SCRIPT = std::string(VRT_ASSEMBLY_TEST_DIR) + "/maxwell_cavity.py";

//! B of the curl of an HCurl field: the 3 x n matrix of the element's
//! global curls (the forms of the core have a curl operator for H1 fields
//! only).
class HCurlCurlOperator : public BaseBOperator {
public:
  HCurlCurlOperator() : BaseBOperator("HCurlCurlOperator") {}
  HCurlCurlOperator* Clone() const override { return new HCurlCurlOperator(*this); }
  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    AsFamily<FeHCurl>(fe, "HCurl")->GetCurlShFnc(out, lp, ElemOfPoint(lp), 0);
  }
  void CalcOpMatTransposed(Matrix<double>& out, const LocPointMapped& lp, BaseFE* fe) override {
    Matrix<double> b;
    CalcOpMat(b, lp, fe);
    b.Transpose(out);
  }
  UInt GetDiffOrder() const override { return 1; }
  UInt GetDimDof() const override { return 1; }
  UInt GetDimSpace() const override { return 3; }
  UInt GetDimElem() const override { return 3; }
  UInt GetDimDMat() const override { return 3; }
};

//! n^3 cubes of (0, pi)^3, each split into the six tetrahedra along its
//! diagonal from the lowest to the highest corner, all positively oriented.
std::unique_ptr<GridVRT> CavityMesh(UInt n) {
  const double h = M_PI / n;
  auto node = [n](UInt i, UInt j, UInt k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  std::vector<std::vector<double>> coords;
  for (UInt k = 0; k <= n; ++k)
    for (UInt j = 0; j <= n; ++j)
      for (UInt i = 0; i <= n; ++i)
        coords.push_back({i * h, j * h, k * h});
  const UInt perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < n; ++k)
    for (UInt j = 0; j < n; ++j)
      for (UInt i = 0; i < n; ++i)
        for (UInt p = 0; p < 6; ++p) {
          UInt at[3] = {i, j, k};
          std::vector<UInt> connect = {node(at[0], at[1], at[2])};
          for (UInt step = 0; step < 3; ++step) {
            ++at[perms[p][step]];
            connect.push_back(node(at[0], at[1], at[2]));
          }
          if (p >= 3) // odd permutations: the swap keeps the volume positive
            std::swap(connect[2], connect[3]);
          elems.push_back({ET_TET4, 0, connect});
        }
  return FinishedGrid(3, {"domain"}, coords, elems);
}

//! Equations (from 0) of the unknowns of the edges and faces on the walls.
std::vector<double> WallEquations(Problem& p) {
  const ElemShape& shape = Elem::shapes.at(ET_TET4);
  std::set<UInt> wall;
  auto onWall = [&](const Elem* e, const StdVector<UInt>& vertices) {
    Vector<double> c, mid(3);
    mid.Init();
    for (UInt v : vertices) {
      p.grid->GetNodeCoordinate3D(c, e->connect[v - 1], false);
      for (UInt d = 0; d < 3; ++d)
        mid[d] += c[d] / vertices.GetSize();
    }
    for (UInt d = 0; d < 3; ++d)
      if (std::abs(mid[d]) < 1e-9 || std::abs(mid[d] - M_PI) < 1e-9)
        return true;
    return false;
  };
  for (UInt e = 1; e <= p.grid->GetNumElems(); ++e) {
    const Elem* elem = p.grid->GetElem(e);
    const StdVector<int> eqns = p.ElemEqns(e);
    BaseFE* fe = p.space->GetFe(e);
    StdVector<UInt> edges, faces;
    fe->GetNumFncsPerEntity(edges, BaseFE::EDGE);
    fe->GetNumFncsPerEntity(faces, BaseFE::FACE);
    UInt at = 0;
    auto take = [&](UInt count, bool isWall) {
      for (UInt c = 0; c < count; ++c, ++at)
        if (isWall)
          wall.insert(UInt(std::abs(eqns[at])) - 1);
    };
    for (UInt k = 0; k < shape.numEdges; ++k)
      take(edges[k], onWall(elem, shape.edgeVertices[k]));
    for (UInt f = 0; f < shape.numFaces; ++f)
      take(faces[f], onWall(elem, shape.faceVertices[f]));
  }
  return std::vector<double>(wall.begin(), wall.end());
}

//! Assembles curl-curl and mass of order p on n^3 cubes into dir/<name>.*.
void ExportCavity(UInt p, UInt n, const TempDir& dir, const std::string& name) {
  auto makeSpace = [p](GridVRT& grid) -> std::shared_ptr<FeSpace> {
    auto space = NewSpace<FeSpaceHCurlHi>(grid);
    MapRegion(*space, grid, "domain", Iso(3, p));
    // Up to order 3 the tabulated rule of degree 2p, exact for the mass
    // with fewer points than the space's default; above, the default.
    if (2 * p <= 6) {
      IntegOrder order;
      order.SetIsoOrder(2 * p);
      space->SetRegionIntegration(grid.GetRegionId("domain", false), IntScheme::GAUSS, order, false, nullptr);
    }
    space->SetUseGradients(grid.GetRegionId("domain", false));
    return space;
  };
  Problem prob(CavityMesh(n), makeSpace, 1);
  SysSettings s;
  prob.Build(s, BasePDEEnums::TRANSIENT);
  auto one = CoefFunction::GenerateScalar(prob.scope.dom.GetMathParser(), REAL_PART, "1", "0");
  prob.Add(prob.Context(new BBInt<double, double>(new HCurlCurlOperator(), one, 1.0, false), STIFFNESS));
  prob.Add(prob.Context(prob.fn->CreateMassIntegrator(3, 1, false), MASS));
  prob.Create();
  prob.driver->AssembleMatrices(false);
  WriteTriplets(prob, STIFFNESS, dir.File(name + ".stiffness"));
  WriteTriplets(prob, MASS, dir.File(name + ".mass"));
  const std::vector<double> wall = WallEquations(prob);
  WriteDoubles(dir.File(name + ".boundary"), wall.data(), wall.size());
  const double size = prob.space->GetNumEqns();
  WriteDoubles(dir.File(name + ".size"), &size, 1);
}

//! The first eigenvalues of the cavity per case "p_n" of order p on n^3
//! cubes.
std::map<std::string, std::vector<double>> CavityEigenvalues(const std::vector<std::pair<UInt, UInt>>& cases) {
  TempDir dir;
  std::string names;
  for (const auto& [p, n] : cases) {
    const std::string name = std::to_string(p) + "_" + std::to_string(n);
    ExportCavity(p, n, dir, name);
    names += " " + name;
  }
  std::string log;
  const int rc = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + SCRIPT + " " + dir.Path().string() + names +
                                " 2>&1",
                            &log);
  EXPECT_EQ(rc, 0) << log;
  std::map<std::string, std::vector<double>> values;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string name;
    UInt unknowns = 0;
    in >> name >> unknowns;
    for (double v; in >> v;)
      values[name].push_back(v);
  }
  for (const auto& [p, n] : cases) {
    const std::string name = std::to_string(p) + "_" + std::to_string(n);
    const std::vector<double>& v = values[name];
    EXPECT_GE(v.size(), 5u) << name << ": " << log;
    // No spurious mode between the gradient fields and the first mode.
    if (!v.empty()) {
      EXPECT_GT(v[0], 2.0 - 1e-9) << name;
    }
  }
  return values;
}

//! The largest error of the eigenvalues first ... last - 1 against the
//! exact list 2 (x3), 3 (x2), 5 (x6), 6 (x6), relative to the exact value.
double WorstRelativeError(const std::vector<double>& v, UInt first, UInt last) {
  static const double exact[17] = {2, 2, 2, 3, 3, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6};
  double worst = 0.0;
  for (UInt i = first; i < last; ++i)
    worst = std::max(worst, i < v.size() ? std::abs(v[i] - exact[i]) / exact[i] : HUGE_VAL);
  return worst;
}

TEST(MaxwellCavity, FirstEigenvalueConvergesAtTwiceTheOrder) {
  // Orders 1 and 2 on meshes that are still small: the measured rates are
  // 1.7 and 3.5, short of 2p but well above the 2p - 2 of an element that
  // lacked the functions of top degree.
  const auto v = CavityEigenvalues({{1, 2}, {1, 4}, {2, 2}, {2, 3}});
  const struct { UInt p, coarse, fine; } rates[] = {{1, 2, 4}, {2, 2, 3}};
  for (const auto& r : rates) {
    const std::string c = std::to_string(r.p) + "_" + std::to_string(r.coarse);
    const std::string f = std::to_string(r.p) + "_" + std::to_string(r.fine);
    ASSERT_FALSE(v.at(c).empty() || v.at(f).empty());
    const double rate = std::log((v.at(c)[0] - 2.0) / (v.at(f)[0] - 2.0)) / std::log(double(r.fine) / r.coarse);
    EXPECT_GT(rate, 2.0 * r.p - 0.7) << "order " << r.p;
    EXPECT_LT(rate, 2.0 * r.p + 1.0) << "order " << r.p;
  }
  // The three modes of 2 and the two of 3 come first, in their clusters.
  EXPECT_LT(WorstRelativeError(v.at("2_3"), 0, 5), 0.015);
}

TEST(MaxwellCavity, OrdersThreeAndFourAreTheWholeVectorPolynomialSpace) {
  // Meshes of one and two cubes per side are too coarse for a rate; the
  // errors are checked against bounds that an element without the interior
  // functions of top degree fails (its errors of the first and of the worst
  // of the three modes of 2: 2.9e-3 and 1.0e-2 at order 3 on 2^3 cubes,
  // 7.2e-3 and 2.0e-2 at order 4 on one cube; here 1.6e-3, 2.6e-3 and
  // 3.9e-3, 5.1e-3).
  const auto v = CavityEigenvalues({{3, 2}, {4, 1}});
  const std::vector<double>& p3 = v.at("3_2");
  const std::vector<double>& p4 = v.at("4_1");
  ASSERT_GE(p3.size(), 17u);
  ASSERT_GE(p4.size(), 3u);
  // The first eigenvalue of the whole P_3 space on this mesh, as another
  // code's second-kind edge elements of degree 3 give it: 2 + 1.60e-3.
  EXPECT_NEAR(p3[0] - 2.0, 1.60e-3, 0.005e-3);
  EXPECT_LT(*std::max_element(p3.begin(), p3.begin() + 3) - 2.0, 4.0e-3);
  // All 17 modes up to 6 with their multiplicities.
  EXPECT_LT(WorstRelativeError(p3, 0, 17), 0.035);
  EXPECT_LT(p4[0] - 2.0, 5.0e-3);
  EXPECT_LT(*std::max_element(p4.begin(), p4.begin() + 3) - 2.0, 8.0e-3);
}

} // namespace
} // namespace Tessaron::Test

#ifndef TESSARON_TESTS_FORMS_FORMSFIXTURES_HH
#define TESSARON_TESTS_FORMS_FORMSFIXTURES_HH

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <memory>
#include <vector>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/ElemList.hh"
#include "FeBasis/FeSpace/TestSpace.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"

namespace Tessaron::Test {

//! The Lagrange element of a grid element type.
inline std::unique_ptr<FeH1> LagrangeFe(FEType type) {
  switch (type) {
  case ET_TRIA3: return std::make_unique<FeH1LagrangeTria1>();
  case ET_TRIA6: return std::make_unique<FeH1LagrangeTria2>();
  case ET_QUAD4: return std::make_unique<FeH1LagrangeQuad1>();
  case ET_QUAD9: return std::make_unique<FeH1LagrangeQuad9>();
  case ET_TET4: return std::make_unique<FeH1LagrangeTet1>();
  case ET_TET10: return std::make_unique<FeH1LagrangeTet2>();
  case ET_HEXA8: return std::make_unique<FeH1LagrangeHex1>();
  case ET_HEXA27: return std::make_unique<FeH1LagrangeHex27>();
  default: throw std::invalid_argument("LagrangeFe: no element for this type");
  }
}

//! The image of a reference point under a smooth, orientation-keeping map:
//! an affine part that shears and stretches, plus a quadratic bend of
//! strength bend (0 keeps the map affine). Distinct seeds give distinct maps.
inline std::vector<double> Distort(const Vector<double>& xi, UInt dim, int seed, double bend) {
  const double s = 0.07 * (seed % 5);
  std::vector<double> x(dim);
  const double a = xi[0], b = dim > 1 ? xi[1] : 0.0, c = dim > 2 ? xi[2] : 0.0;
  x[0] = 0.3 + 1.2 * a + (0.2 + s) * b + 0.1 * c + bend * b * b;
  if (dim > 1)
    x[1] = -0.4 + (0.15 - s) * a + 0.9 * b + 0.05 * c + bend * a * c;
  if (dim > 2)
    x[2] = 1.1 + 0.1 * a - 0.1 * b + 1.3 * c + bend * a * b;
  return x;
}

//! det [p1 - p0, p2 - p0, p3 - p0]: six times the signed volume.
inline double SignedVolume6(const double* p0, const double* p1, const double* p2, const double* p3) {
  const double* p[3] = {p1, p2, p3};
  double e[3][3];
  for (int r = 0; r < 3; ++r)
    for (int d = 0; d < 3; ++d)
      e[r][d] = p[r][d] - p0[d];
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

//! A grid holding one element of type, its nodes the distorted images of
//! the reference nodes (so first-order quadrilaterals and hexahedra are no
//! parallelograms, and second-order elements are curved).
inline std::unique_ptr<GridVRT> DistortedElementGrid(FEType type, int seed = 1, double bend = 0.08) {
  InitStartupTables();
  const ElemShape& shape = Elem::shapes.at(type);
  std::vector<std::vector<double>> coords;
  std::vector<UInt> connect;
  for (UInt i = 0; i < shape.numNodes; ++i) {
    coords.push_back(Distort(shape.nodeCoords[i], shape.dim, seed, bend));
    connect.push_back(i + 1);
  }
  auto grid = MakeGrid(shape.dim, {"domain"}, coords, {{type, 0, connect}});
  grid->FinishInit();
  return grid;
}

//! Global coordinates of every node of element elemNum, one row per node.
inline std::vector<std::vector<double>> NodeCoords(const Grid& grid, UInt elemNum) {
  const Elem* elem = grid.GetElem(elemNum);
  std::vector<std::vector<double>> out;
  for (UInt i = 0; i < elem->connect.GetSize(); ++i) {
    Vector<double> c;
    grid.GetNodeCoordinate(c, elem->connect[i], false);
    out.push_back({c[0], c[1], c.GetSize() > 2 ? c[2] : 0.0});
  }
  return out;
}

//! The Gauss points of order of the element, mapped on the grid.
inline std::vector<LocPointMapped> MappedGaussPoints(const Grid& grid, UInt elemNum, UInt order) {
  const Elem* elem = grid.GetElem(elemNum);
  auto rule = grid.GetIntScheme()->FindIntPoints(Elem::GetShapeType(elem->type), IntScheme::GAUSS,
                                                 IntegOrder(order));
  auto map = grid.GetElemShapeMap(elem, false);
  std::vector<LocPointMapped> points(rule.first.GetSize());
  for (UInt k = 0; k < rule.first.GetSize(); ++k)
    points[k].Set(rule.first[k], map, rule.second[k]);
  return points;
}

//! Global coordinates of a mapped point, three entries.
inline std::vector<double> GlobalOf(const LocPointMapped& lp) {
  Vector<double> x;
  lp.GetGlobalCoord(x);
  return {x[0], x.GetSize() > 1 ? x[1] : 0.0, x.GetSize() > 2 ? x[2] : 0.0};
}

//! A space on grid whose every element is fe (the caller keeps fe), with a
//! default Gauss rule of the given order.
inline std::shared_ptr<TestSpace> GaussSpace(Grid& grid, BaseFE* fe, UInt order, UInt dofs = 1) {
  auto space = std::make_shared<TestSpace>(std::make_shared<ParamNode>(), std::make_shared<ParamNode>(ParamNode::INSERT),
                                           &grid, FeSpace::POLY_LAGRANGE, dofs);
  space->fe = fe;
  space->spaceType = FeSpace::SPACE_H1;
  space->regionIntegration[-2] = {IntScheme::GAUSS, IntegOrder(order), false};
  return space;
}

//! All elements of the grid in number order.
inline std::shared_ptr<ElemList> AllElems(Grid& grid) {
  auto list = std::make_shared<ElemList>(&grid);
  for (UInt e = 1; e <= grid.GetNumElems(); ++e)
    list->AddElement(grid.GetElem(e));
  return list;
}

//! Matrix as a JSON array of rows, full precision.
template <class T>
std::string Json(const Matrix<T>& m) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (UInt i = 0; i < m.GetNumRows(); ++i) {
    out << (i ? ", [" : "[");
    for (UInt j = 0; j < m.GetNumCols(); ++j) {
      if constexpr (std::is_same_v<T, double>)
        out << (j ? ", " : "") << m[i][j];
      else
        out << (j ? ", " : "") << "[" << m[i][j].real() << ", " << m[i][j].imag() << "]";
    }
    out << "]";
  }
  out << "]";
  return out.str();
}

inline std::string Json(const std::vector<std::vector<double>>& rows) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (UInt i = 0; i < rows.size(); ++i) {
    out << (i ? ", [" : "[");
    for (UInt j = 0; j < rows[i].size(); ++j)
      out << (j ? ", " : "") << rows[i][j];
    out << "]";
  }
  out << "]";
  return out.str();
}

//! A call and the message of the Exception it must raise.
struct Refusal {
  std::function<void()> call;
  std::string message;
};

template <std::size_t N>
void ExpectRefusals(const Refusal (&cases)[N]) {
  for (const Refusal& r : cases)
    EXPECT_EQ(ErrorOf(r.call), r.message);
}

//! Runs a reference script of this folder on the JSON text; empty when it
//! agrees, else its report.
inline std::string RunFormsCheck(const std::string& script, const std::string& json) {
  TempDir dir;
  const std::string file = dir.File("case.json");
  WriteFile(file, json);
  std::string out;
  const int rc = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + std::string(VRT_FORMS_TEST_DIR) + "/" +
                                script + " " + file + " 2>&1",
                            &out);
  return rc == 0 ? std::string() : out.empty() ? "exit status " + std::to_string(rc) : out;
}

} // namespace Tessaron::Test

#endif

/*
 * Maps local to global coordinates with the Lagrange shape functions of the element's own type,
 * and derives Jacobians, volumes and local gradients from similar sums over the nodes. SetElem has
 * to come first: it loads the node coordinates and picks the calling thread's reference element,
 * which the evaluations then obtain through RefElem. CalcVolume calls CalcJ at each integration
 * point; CalcJ fills the matrix with CalcJacobian and reduces it to one number with
 * JacobianMeasure. Shape values and derivatives land in work members that the next evaluation
 * overwrites.
 */
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"

#include <cmath>

#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"
#include "FeBasis/Elements/H1/FeH1LagrangePyra.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeWedge.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The store with one set of the 18 Lagrange elements per slot.
struct RefElemStore {
  // Each slot gets newly made objects, so no two slots share an element; the store takes ownership
  // of them.
  RefElemStore() {
    for (UInt slot = 0; slot < store.GetNumSlots(); ++slot) {
      store.SetElem(slot, ET_LINE2, new FeH1LagrangeLine1());
      store.SetElem(slot, ET_LINE3, new FeH1LagrangeLine2());
      store.SetElem(slot, ET_TRIA3, new FeH1LagrangeTria1());
      store.SetElem(slot, ET_TRIA6, new FeH1LagrangeTria2());
      store.SetElem(slot, ET_QUAD4, new FeH1LagrangeQuad1());
      store.SetElem(slot, ET_QUAD8, new FeH1LagrangeQuad2());
      store.SetElem(slot, ET_QUAD9, new FeH1LagrangeQuad9());
      store.SetElem(slot, ET_TET4, new FeH1LagrangeTet1());
      store.SetElem(slot, ET_TET10, new FeH1LagrangeTet2());
      store.SetElem(slot, ET_HEXA8, new FeH1LagrangeHex1());
      store.SetElem(slot, ET_HEXA20, new FeH1LagrangeHex2());
      store.SetElem(slot, ET_HEXA27, new FeH1LagrangeHex27());
      store.SetElem(slot, ET_WEDGE6, new FeH1LagrangeWedge1());
      store.SetElem(slot, ET_WEDGE15, new FeH1LagrangeWedge2());
      store.SetElem(slot, ET_WEDGE18, new FeH1LagrangeWedge18());
      store.SetElem(slot, ET_PYRA5, new FeH1LagrangePyra1());
      store.SetElem(slot, ET_PYRA13, new FeH1LagrangePyra2());
      store.SetElem(slot, ET_PYRA14, new FeH1LagrangePyra14());
    }
  }
  FeTypeElemStore store;
};


} // namespace

FeTypeElemStore& LagrangeElemShapeMap::GetRefElemStore() {
  // Thread-safe one-time construction; destroyed at program exit.
  static RefElemStore refElemStore;
  return refElemStore.store;
}

LagrangeElemShapeMap::LagrangeElemShapeMap(const Grid* grid) : ElemShapeMap(grid) {
  if (grid == nullptr)
    RaiseError("LagrangeElemShapeMap: a shape map needs a grid");
  elemStore_ = &GetRefElemStore();
  mapType_ = LAGRANGE;
}

// The base call comes first because it refuses a null element before elem is read below.
void LagrangeElemShapeMap::SetElem(const Elem* elem, bool updatedGeo) {
  ElemShapeMap::SetElem(elem, updatedGeo);
  grid_->GetNodeCoordMatrix(coords_, elem->connect, updatedGeo);
  // Consecutive elements mostly share their type: the cast and the shape
  // lookup are redone only when the reference element or the type changes.
  BaseFE* refElem = elemStore_->GetElem(elem->type);
  // The pointer also differs when another thread binds the map, since GetElem returns that
  // thread's own element. The null test repeats the cast as long as the last one gave nothing.
  if (refElem != refElem_ || h1Elem_ == nullptr) {
    refElem_ = refElem;
    h1Elem_ = dynamic_cast<FeH1*>(refElem_);
  }
  // The null test covers the first binding and types that have no shape entry.
  if (shape_ == nullptr || elem->type != shapeType_) {
    auto shape = Elem::shapes.find(elem->type);
    shape_ = shape != Elem::shapes.end() ? &shape->second : nullptr;
    shapeType_ = elem->type;
  }
  // Evaluations index the coordinate columns by shape function.
  if (refElem_ != nullptr && coords_.GetNumCols() < refElem_->GetNumFncs())
    RaiseError("Element #" << elem->elemNum << " of type " << FETypeEnum.ToString(elem->type)
               << " has " << coords_.GetNumCols() << " nodes, but its type needs "
               << refElem_->GetNumFncs());
}

// SetElem accepts types without a reference element, so this is where they are refused. Methods
// that read shape_ or h1Elem_ call this first, which makes both pointers valid for the rest of the
// call.
FeH1& LagrangeElemShapeMap::RefElem(const char* operation) const {
  CheckBound(operation);
  if (h1Elem_ == nullptr || shape_ == nullptr)
    RaiseError("LagrangeElemShapeMap::" << operation << ": element #" << elem_->elemNum
               << " of type " << FETypeEnum.ToString(elem_->type)
               << " has no reference element for a shape map");
  return *h1Elem_;
}

BaseFE* LagrangeElemShapeMap::GetBaseFE() const { return refElem_; }

void LagrangeElemShapeMap::SetDepth(double depth) {
  // Written as a negation so that NaN, for which every comparison is false, is refused as well.
  if (!(depth > 0.0))
    RaiseError("Depth of model must be > 0.");
  depth_ = depth;
}

void LagrangeElemShapeMap::Local2Global(Vector<double>& global, const LocPoint& lp) const {
  FeH1& fe = RefElem("Local2Global");
  // Component 1 takes the values kept for the integration point, as the
  // Jacobian does (the kernels of the geometry elements have no components).
  fe.GetShFnc(shapeWork_, lp, nullptr, 1);
  // The result has one entry per grid coordinate, not per local direction: a line element in a 3-D
  // grid yields three. The inner loop may run over all shape functions because SetElem has checked
  // that there are enough coordinate columns.
  const UInt rows = coords_.GetNumRows(), n = shapeWork_.GetSize();
  global.Resize(rows);
  for (UInt i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (UInt k = 0; k < n; ++k)
      sum += coords_[i][k] * shapeWork_[k];
    global[i] = sum;
  }
}

// The base functions are N = ((1 ± x)(1 ± y) - z ± xyz / (1 - z)) / 4 for the corners (1,1),
// (-1,1), (-1,-1), (1,-1) in this order, and the apex has N = z. Each row of d holds one node's
// derivatives by x, y and z. The element's nodes must follow the same order.
void LagrangeElemShapeMap::CalcPyramidJacobian(Matrix<double>& jac,
                                               const Vector<double>& local) const {
  const double x = local[0], y = local[1], z = local[2];
  // Avoids dividing by zero at z = 1. At the apex x = y = 0, so all terms with s vanish and the
  // first row becomes (1/4, 1/4, -1/4).
  const double s = std::abs(1.0 - z) <= 1e-12 ? 1e12 : 1.0 / (1.0 - z);
  // The z derivative of xyz / (1 - z) is xy / (1 - z)^2, which equals xys + xyzs2.
  const double xys = x * y * s, xyzs2 = x * y * z * s * s;
  const double d[5][3] = {
      {((1 + y) + y * z * s) / 4, ((1 + x) + x * z * s) / 4, (xys + xyzs2 - 1) / 4},
      {(-(1 + y) - y * z * s) / 4, ((1 - x) - x * z * s) / 4, (-1 - xys - xyzs2) / 4},
      {(y * z * s - (1 - y)) / 4, (x * z * s - (1 - x)) / 4, (xys + xyzs2 - 1) / 4},
      {((1 - y) - y * z * s) / 4, (-(1 + x) - x * z * s) / 4, (-1 - xys - xyzs2) / 4},
      {0.0, 0.0, 1.0}};
  const UInt rows = coords_.GetNumRows();
  const UInt nodes = std::min<UInt>(coords_.GetNumCols(), 5);
  jac.Resize(rows, 3);
  jac.Init();
  for (UInt i = 0; i < rows; ++i)
    for (UInt k = 0; k < nodes; ++k)
      for (UInt j = 0; j < 3; ++j)
        jac[i][j] += coords_[i][k] * d[k][j];
}

void LagrangeElemShapeMap::CalcJacobian(Matrix<double>& jac, const LocPoint& lp) {
  FeH1& fe = RefElem("CalcJacobian");
  // The linear pyramid has a closed form that stays finite at the apex; the
  // quadratic ones take the derivatives of all their shape functions, so
  // that the Jacobian is the derivative of the map their mid-side nodes bend.
  if (elem_->type == ET_PYRA5) {
    CalcPyramidJacobian(jac, lp.coords);
    return;
  }
  // derivWork_ gets one row per shape function and one column per local direction. Nodes at x = 2
  // and x = 6 with derivatives -0.5 and 0.5 give a Jacobian entry of 2.
  fe.GetLocDerivShFnc(derivWork_, lp, elem_, 1);
  const UInt rows = coords_.GetNumRows(), n = derivWork_.GetNumRows();
  const UInt dirs = derivWork_.GetNumCols();
  jac.Resize(rows, dirs);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < dirs; ++j) {
      double sum = 0.0;
      for (UInt k = 0; k < n; ++k)
        sum += coords_[i][k] * derivWork_[k][j];
      jac[i][j] = sum;
    }
}

double LagrangeElemShapeMap::JacobianMeasure(const Matrix<double>& jac) {
  const UInt r = jac.GetNumRows(), c = jac.GetNumCols();
  // The determinant keeps its sign, so a mirrored node order gives a negative value; the two cases
  // below are lengths and cannot be negative.
  if (r == c && r >= 1 && r <= 3) {
    double det = 0.0;
    jac.Determinant(det);
    return det;
  }
  // The columns are the surface's two tangents, and the length of their cross product is the local
  // area scale: (2,0,0) and (0,3,0) give e = 6 and the result 6.
  if (r == 3 && c == 2) {
    const double a = jac[1][0] * jac[2][1] - jac[2][0] * jac[1][1];
    const double b = jac[0][1] * jac[2][0] - jac[0][0] * jac[2][1];
    const double e = jac[0][0] * jac[1][1] - jac[0][1] * jac[1][0];
    return std::sqrt(a * a + b * b + e * e);
  }
  // For a line the scale is the tangent's length: a column (3,4) gives 5.
  if (c == 1 && (r == 2 || r == 3)) {
    double sum = 0.0;
    for (UInt i = 0; i < r; ++i)
      sum += jac[i][0] * jac[i][0];
    return std::sqrt(sum);
  }
  return 0.0;
}

double LagrangeElemShapeMap::CalcJ(Matrix<double>& jac, const LocPoint& lp, bool withDepth) {
  CalcJacobian(jac, lp);
  const double det = JacobianMeasure(jac);
  // The depth scales the returned value only; jac stays the plain Jacobian.
  return withDepth ? det * depth_ : det;
}

double LagrangeElemShapeMap::CalcVolume(bool withDepth) {
  RefElem("CalcVolume");
  // The determinant is built from products of derivatives and can have a higher degree than the
  // shape functions, so the rule is chosen two orders up: order 2 asks for 4.
  const IntegOrder order(shape_->order + 2);
  // References into the scheme's cache: no copy of the rule per element.
  // The grid makes its scheme on first use; most shape maps never integrate.
  if (!intScheme_)
    intScheme_ = grid_->GetIntScheme();
  auto rule = intScheme_->FindIntPoints(Elem::GetShapeType(elem_->type), IntScheme::GAUSS, order);
  const StdVector<LocPoint>& points = rule.first;
  const StdVector<double>& weights = rule.second;
  Matrix<double> jac;
  double volume = 0.0;
  for (UInt i = 0; i < points.GetSize(); ++i)
    volume += weights[i] * CalcJ(jac, points[i], withDepth);
  return volume;
}

void LagrangeElemShapeMap::CalcLocalGradient(Matrix<double>& grad, const LocPoint& lp,
                                             const Matrix<double>& nodalValues) {
  FeH1& fe = RefElem("CalcLocalGradient");
  // Takes the derivatives from the reference element for the linear pyramid too, not from
  // CalcPyramidJacobian. They are derivatives by local coordinates; a global gradient needs the
  // inverse Jacobian on top.
  fe.GetLocDerivShFnc(derivWork_, lp, elem_, 1);
  const UInt rows = nodalValues.GetNumRows(), n = derivWork_.GetNumRows();
  const UInt dirs = derivWork_.GetNumCols();
  if (nodalValues.GetNumCols() != n)
    RaiseError("CalcLocalGradient: " << nodalValues.GetNumCols()
               << " columns of nodal values for an element of " << n << " nodes");
  // One row per value component: a scalar field passed as a 1 x n matrix gives a 1 x dirs
  // gradient.
  grad.Resize(rows, dirs);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < dirs; ++j) {
      double sum = 0.0;
      for (UInt k = 0; k < n; ++k)
        sum += nodalValues[i][k] * derivWork_[k][j];
      grad[i][j] = sum;
    }
}

bool LagrangeElemShapeMap::CoordIsInsideElem(const Vector<double>& local, double tol) {
  return RefElem("CoordIsInsideElem").CoordIsInsideElem(local, tol);
}

std::string LagrangeElemShapeMap::ToString() const {
  return ElemShapeMap::ToString() + " co=" + coords_.ToString(2);
}

} // namespace Tessaron

// Repair of inverted elements: an element whose Jacobian determinant at its
// reference midpoint is negative gets its nodes rearranged.

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include <sstream>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! jac is scratch storage, reused across elements.
double MidPointDet(ElemShapeMap& map, Elem* elem, const LocPoint& midPoint, Matrix<double>& jac) {
  map.SetElem(elem, false);
  return map.CalcJ(jac, midPoint, false);
}

std::string ElemNumberList(const std::set<UInt>& numbers) {
  std::ostringstream out;
  for (UInt num : numbers)
    out << num << ", ";
  return out.str();
}

} // namespace

bool GridVRT::HasOrientation(FEType type) {
  // Types without a reference element (points, polygons, polyhedra) have no
  // Jacobian to test.
  return type != ET_POINT && type != ET_UNDEF && type != ET_POLYGON && type != ET_POLYHEDRON &&
         Elem::shapes.find(type) != Elem::shapes.end();
}

namespace {

//! Whether the D x D Jacobian of an element at a point (from the k nodes'
//! shape-function derivatives deriv, k rows of D, and the node coordinates,
//! stride entries per node) has a determinant that is clearly positive: above
//! 1e-8 times its Hadamard bound, the product of the column lengths (compared
//! squared, so without roots). False for node numbers outside 1 ... numNodes.
//! D is fixed so that the Jacobian stays in registers.
template <UInt D>
bool ClearlyPositive(const UInt* connect, UInt k, const double* deriv, const double* coords,
                     std::size_t stride, UInt numNodes) {
  double jac[D * D] = {};
  for (UInt c = 0; c < k; ++c) {
    const UInt node = connect[c];
    if (node < 1 || node > numNodes)
      return false;
    const double* x = coords + std::size_t(node - 1) * stride;
    const double* g = deriv + std::size_t(c) * D;
    for (UInt i = 0; i < D; ++i)
      for (UInt j = 0; j < D; ++j)
        jac[i * D + j] += x[i] * g[j];
  }
  double det = jac[0];
  if constexpr (D == 2)
    det = jac[0] * jac[3] - jac[1] * jac[2];
  if constexpr (D == 3)
    det = jac[0] * (jac[4] * jac[8] - jac[5] * jac[7]) -
          jac[1] * (jac[3] * jac[8] - jac[5] * jac[6]) +
          jac[2] * (jac[3] * jac[7] - jac[4] * jac[6]);
  double bound2 = 1.0;
  for (UInt j = 0; j < D; ++j) {
    double column2 = 0.0;
    for (UInt i = 0; i < D; ++i)
      column2 += jac[i * D + j] * jac[i * D + j];
    bound2 *= column2;
  }
  return det > 0.0 && bound2 > 0.0 && det * det > 1e-16 * bound2;
}

} // namespace

template <class VIEW>
void GridVRT::ScreenOrientation(const VIEW& view, UInt numElems,
                                std::vector<unsigned char>& suspect) const {
  // Shape-function derivatives at the reference midpoint per element type,
  // taken once on this thread. Only elements of the grid's dimension have a
  // signed Jacobian; pyramids use their own map and are always checked.
  std::vector<std::vector<double>> derivs(MAX_TYPE_CODE);
  std::vector<unsigned char> screened(MAX_TYPE_CODE, 0);
  FeTypeElemStore& store = LagrangeElemShapeMap::GetRefElemStore();
  // The walk for one element of each type stops once every type the grid
  // counted is met (mostly at the first element). A type it misses is not
  // screened, and its elements are all checked exactly.
  std::size_t typesToMeet = 0;
  for (const auto& [type, count] : numElemsOfType_)
    typesToMeet += count > 0 && type >= 0 && type < MAX_TYPE_CODE;
  Elem scratch;
  for (UInt i = 0; i < numElems && typesToMeet > 0; ++i) {
    const FEType type = view.Type(i);
    if (type < 0 || type >= MAX_TYPE_CODE || screened[type] != 0)
      continue;
    const auto counted = numElemsOfType_.find(type);
    if (counted != numElemsOfType_.end() && counted->second > 0)
      --typesToMeet;
    screened[type] = 2; // checked one by one
    if (!HasOrientation(type) || type == ET_PYRA5 || type == ET_PYRA13 || type == ET_PYRA14)
      continue;
    const ElemShape& shape = Elem::shapes.find(type)->second;
    if (shape.dim != dim_)
      continue;
    FeH1* fe = dynamic_cast<FeH1*>(store.GetElem(type));
    if (fe == nullptr)
      continue;
    Matrix<double> deriv;
    fe->GetLocDerivShFnc(deriv, LocPoint(shape.midPointCoord), view.Record(i, scratch), 1);
    if (deriv.GetNumRows() != shape.numNodes || deriv.GetNumCols() != dim_)
      continue;
    // Row by row in one array, for the loop below.
    for (UInt c = 0; c < shape.numNodes; ++c)
      for (UInt j = 0; j < dim_; ++j)
        derivs[type].push_back(deriv[c][j]);
    screened[type] = 1;
  }

  suspect.assign(numElems, 0);
  const std::ptrdiff_t n = numElems;
  const UInt d = dim_;
  const double* coords = coordValues_.data();
  const UInt numNodes = numNodes_;
  // Elements whose determinant is clearly positive are left out; the others
  // (negative, near zero, not a number, bad node numbers, types not
  // screened) are checked exactly by the caller, so rounding here decides
  // nothing.
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_ELEMS)
  for (std::ptrdiff_t e = 0; e < n; ++e) {
    const FEType type = view.Type(e);
    if (type < 0 || type >= MAX_TYPE_CODE)
      continue;
    if (screened[type] != 1) {
      suspect[e] = HasOrientation(type) && Elem::shapes.find(type)->second.dim == d;
      continue;
    }
    const std::vector<double>& deriv = derivs[type];
    const UInt* connect = view.Row(e);
    const UInt k = view.Size(e);
    if (std::size_t(k) * d != deriv.size()) {
      suspect[e] = 1;
      continue;
    }
    const bool positive =
        d == 3   ? ClearlyPositive<3>(connect, k, deriv.data(), coords, coordStride_, numNodes)
        : d == 2 ? ClearlyPositive<2>(connect, k, deriv.data(), coords, coordStride_, numNodes)
                 : ClearlyPositive<1>(connect, k, deriv.data(), coords, coordStride_, numNodes);
    suspect[e] = !positive;
  }
}

void GridVRT::ReorientElems(RegionIdType region) {
  correctElemConnTimer_->Start();
  // The timer stops whichever way the repair ends.
  struct StopTimer {
    Timer& timer;
    ~StopTimer() { timer.Stop(); }
  } stopTimer{*correctElemConnTimer_};

  // A parallel screening leaves out the elements that are clearly not
  // inverted; the exact check, the repair, its warnings and its failures
  // then run in element order over the others. The whole grid is screened
  // in place (from the flat arrays while it has no records), a region
  // through its list.
  std::vector<unsigned char> suspect;
  StdVector<Elem*> regionElems;
  if (region != NO_REGION)
    GetElems(regionElems, region);
  const UInt numElems = region == NO_REGION ? numElems_ : regionElems.GetSize();
  if (region == NO_REGION && !HasElemRecords())
    ScreenOrientation(MakeFlatView(), numElems, suspect);
  else
    ScreenOrientation(RecordView<Elem*>{region == NO_REGION ? elems_.begin() : regionElems.begin()},
                      numElems, suspect);
  // Only elements to check exactly need records.
  if (std::find(suspect.begin(), suspect.end(), 1) == suspect.end())
    return;
  MakeElemRecords();
  Elem* const* elems = region == NO_REGION ? elems_.begin() : regionElems.begin();

  std::set<UInt> corrected, uncorrected;
  std::shared_ptr<ElemShapeMap> map;
  Matrix<double> jac;
  // Reference midpoint of the type last met.
  LocPoint midPoint;
  FEType midPointType = ET_UNDEF;
  for (UInt i = 0; i < numElems; ++i) {
    if (!suspect[i])
      continue;
    Elem* elem = elems[i];
    if (!HasOrientation(elem->type))
      continue;
    if (!map)
      map = GetElemShapeMap(elem, false);
    if (elem->type != midPointType) {
      midPoint = LocPoint(Elem::shapes.find(elem->type)->second.midPointCoord);
      midPointType = elem->type;
    }
    if (!(MidPointDet(*map, elem, midPoint, jac) < 0.0))
      continue;

    bool fixed = false;
    try {
      elem->CorrectConnectivity(regionEnum_);
      fixed = true;
    } catch (const Exception&) {
      fixed = false;
    }
    if (fixed) {
      // A fixed swap that leaves the element inverted has not repaired it.
      if (MidPointDet(*map, elem, midPoint, jac) < 0.0)
        uncorrected.insert(elem->elemNum);
      else
        corrected.insert(elem->elemNum);
      continue;
    }
    RaiseWarning("Trying to correct connectivity by permutating array. This can be costly! "
                 "Recheck the mesh!");
    if (SearchOrientation(*map, elem, midPoint, jac))
      corrected.insert(elem->elemNum);
    else
      uncorrected.insert(elem->elemNum);
  }

  if (!corrected.empty() && corrected.size() <= 10)
    RaiseWarning("The following elements have a wrong orientation and were re-oriented:\n"
                 << ElemNumberList(corrected) << "\n\nPlease check your mesh!\n");
  else if (corrected.size() > 10)
    RaiseWarning("A total number of " << corrected.size()
                 << " elements had a wrong orientation and were reoriented.\n"
                 << " Usually this does not lead to further errors.");
  if (!uncorrected.empty())
    RaiseError("The following elements have a wrong orientation and could NOT be re-oriented:\n"
               << ElemNumberList(uncorrected) << "\n\nPlease check your mesh!\n");
}

bool GridVRT::SearchOrientation(ElemShapeMap& map, Elem* elem, const LocPoint& midPoint,
                                Matrix<double>& jac) {
  // The arrangements follow in lexicographic order of the node numbers,
  // starting with the connectivity as it is; the search stops after
  // MAX_ORIENTATION_ARRANGEMENTS of them, so that it cannot run away on
  // elements with many nodes. An element left inverted keeps its original
  // connectivity.
  StdVector<UInt>& connect = elem->connect;
  const StdVector<UInt> original(connect);
  for (UInt arrangement = 0; arrangement < MAX_ORIENTATION_ARRANGEMENTS; ++arrangement) {
    if (MidPointDet(map, elem, midPoint, jac) > 0.0)
      return true;
    if (!std::next_permutation(connect.begin(), connect.end()))
      return false;
  }
  for (UInt k = 0; k < connect.GetSize(); ++k)
    connect[k] = original[k];
  return false;
}

} // namespace Tessaron

// Repair of inverted elements: an element whose Jacobian determinant at its
// reference midpoint is negative gets its nodes rearranged.

#include <algorithm>
#include <set>
#include <sstream>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Types with more nodes than this get no search over node arrangements:
//! its cost grows with the factorial of the node count.
constexpr UInt maxNodesForSearch = 8;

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

void GridVRT::ReorientElems(RegionIdType region) {
  correctElemConnTimer_->Start();
  // The timer stops whichever way the repair ends.
  struct StopTimer {
    Timer& timer;
    ~StopTimer() { timer.Stop(); }
  } stopTimer{*correctElemConnTimer_};

  // The whole grid is checked in place; a region through its list.
  StdVector<Elem*> regionElems;
  if (region != NO_REGION)
    GetElems(regionElems, region);
  Elem* const* elems = region == NO_REGION ? elems_.begin() : regionElems.begin();
  const UInt numElems = region == NO_REGION ? numElems_ : regionElems.GetSize();

  std::set<UInt> corrected, uncorrected;
  std::shared_ptr<ElemShapeMap> map;
  Matrix<double> jac;
  // Reference midpoint of the type last met.
  LocPoint midPoint;
  FEType midPointType = ET_UNDEF;
  for (UInt i = 0; i < numElems; ++i) {
    Elem* elem = elems[i];
    // Types without a reference element (points, polygons, polyhedra) have
    // no Jacobian to test.
    auto shapeIt = Elem::shapes.find(elem->type);
    if (shapeIt == Elem::shapes.end() || elem->type == ET_POINT || elem->type == ET_UNDEF ||
        elem->type == ET_POLYGON || elem->type == ET_POLYHEDRON)
      continue;
    if (!map)
      map = GetElemShapeMap(elem, false);
    if (elem->type != midPointType) {
      midPoint = LocPoint(shapeIt->second.midPointCoord);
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
    if (elem->connect.GetSize() > maxNodesForSearch) {
      uncorrected.insert(elem->elemNum);
      continue;
    }
    RaiseWarning("Trying to correct connectivity by permutating array. This can be costly! "
                 "Recheck the mesh!");
    StdVector<UInt>& connect = elem->connect;
    while (true) {
      if (MidPointDet(*map, elem, midPoint, jac) > 0.0) {
        corrected.insert(elem->elemNum);
        break;
      }
      if (!std::next_permutation(connect.begin(), connect.end())) {
        uncorrected.insert(elem->elemNum);
        break;
      }
    }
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

} // namespace Tessaron

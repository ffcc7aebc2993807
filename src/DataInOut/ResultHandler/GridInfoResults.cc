// Per-element quality and orientation results of a completed grid, handed to
// a result handler as one static step. The grid calls this through the hook
// it offers (GridVRT::SetGridInfoCalculator): the results and the handler
// live above the mesh library.
#include "DataInOut/ResultHandler/GridInfoResults.hh"

#include <cmath>
#include <set>

#include "DataInOut/ResultHandler/ResultHandler.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/NcInterfaces/BaseNcInterface.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "Domain/Results/ResultInfo.hh"
#include "General/Exception.hh"
#include "MatVec/Matrix.hh"

namespace Tessaron {

namespace {

using ResultPtr = std::shared_ptr<Result<double>>;

//! One grid-information result: its descriptor and, for coordinate-system
//! directions, the system and the direction (from 0).
struct InfoResult {
  ResultPtr result;
  // Not owned. A non-null system is what sends Compute into its coordinate-system branch.
  const CoordSystem* system = nullptr;
  UInt direction = 0;
};

// Creates a result over one region's elements with its data sized and zeroed, so Compute can write
// by index. In 3D a vector result on 10 elements gets 30 entries, a scalar one 10.
ResultPtr MakeResult(GridVRT& grid, EntityList::ListType listType, const std::string& region,
                     const std::string& name, SolutionType type, bool vector, const std::string& unit) {
  auto info = std::make_shared<ResultInfo>();
  info->resultName = name;
  info->resultType = type;
  info->unit = unit;
  info->definedOn = ResultInfo::ELEMENT;
  info->entryType = vector ? ResultInfo::VECTOR : ResultInfo::SCALAR;
  if (vector) {
    static const char* const names[3] = {"x", "y", "z"};
    for (UInt d = 0; d < grid.GetDim(); ++d)
      info->dofNames.Push_back(names[d]);
  } else {
    // A scalar still has one dof, with an empty name, so the number of names equals the number of
    // values per element.
    info->dofNames.Push_back("");
  }
  auto result = std::make_shared<Result<double>>();
  result->resultInfo = info;
  result->entityList = grid.GetEntityList(listType, region);
  const UInt size = static_cast<const ElemList&>(*result->entityList).GetSize();
  result->data.Resize(size * (vector ? grid.GetDim() : 1));
  result->data.Init();
  return result;
}

// The downcast holds because MakeResult is called here with element and surface-element lists
// only.
const ElemList& ListOf(const InfoResult& r) { return static_cast<const ElemList&>(*r.result->entityList); }

//! Gradient direction of local coordinate k: row k of J⁻¹, normalised; a
//! single-column Jacobian gives the zero vector.
void LocalDirection(const Matrix<double>& jac, UInt k, UInt dim, double* out) {
  for (UInt i = 0; i < dim; ++i)
    out[i] = 0.0;
  // Only a square Jacobian can be inverted; otherwise the zeros written above are the answer.
  if (jac.GetNumCols() != dim || jac.GetNumRows() != dim)
    return;
  Matrix<double> inv;
  jac.Invert(inv);
  double length = 0.0;
  for (UInt i = 0; i < dim; ++i) {
    // For a Jacobian with diagonal 2 and 4, row 1 of the inverse is (0, 0.25), which normalises to
    // (0, 1).
    out[i] = inv[k][i];
    length += out[i] * out[i];
  }
  length = std::sqrt(length);
  if (length > 0.0)
    for (UInt i = 0; i < dim; ++i)
      out[i] /= length;
}

//! Fills one volume or surface result element by element.
void Compute(GridVRT& grid, const InfoResult& r) {
  const std::string& name = r.result->resultInfo->resultName;
  const SolutionType type = r.result->resultInfo->resultType;
  const UInt dim = grid.GetDim();
  const ElemList& list = ListOf(r);
  Vector<double>& data = r.result->data;
  // For other types the data keep the zeros from MakeResult, and the caller still hands the result
  // on.
  if (type != LOCAL_DIRECTION && type != JACOBIAN && type != ASPECT_RATIO && type != VOLUME) {
    RaiseWarning("Grid info '" << name << "is enabled, but calculation is not implemented.");
    return;
  }
  if (r.system) {
    // The system's unit vector of the direction in global components at the
    // element's mid point (the directions of a curvilinear system turn with
    // the point).
    Vector<double> global, mid, unit(dim, 0.0);
    // A unit vector in the system's own components, set once and turned into global components
    // anew for each element.
    unit[r.direction] = 1.0;
    for (UInt p = 0; p < list.GetSize(); ++p) {
      grid.GetElemShapeMap(list.GetElem(p), false)->CalcMidPoint(mid);
      r.system->Local2GlobalVector(global, unit, mid);
      for (UInt i = 0; i < dim; ++i)
        data[p * dim + i] = global[i];
    }
    return;
  }
  // The surface normal shares the type LOCAL_DIRECTION with xi, eta and zeta, so it is recognised
  // by name and tested before the type. Otherwise it would be treated as the third local
  // direction.
  const bool normal = name == "SurfaceNormal";
  const UInt localCoordinate = name == "xi" ? 0 : name == "eta" ? 1 : 2; // for xi, eta, zeta
  for (UInt p = 0; p < list.GetSize(); ++p) {
    const Elem* elem = list.GetElem(p);
    std::shared_ptr<ElemShapeMap> map = grid.GetElemShapeMap(elem, false);
    // The element's midpoint in local coordinates. The normal, the Jacobian determinant and the
    // local directions are sampled at this one point and stand for the whole element.
    const LocPoint mid(Elem::shapes[elem->type].midPointCoord);
    if (normal) {
      Vector<double> n;
      map->CalcNormal(n, mid);
      for (UInt i = 0; i < dim; ++i)
        data[p * dim + i] = n[i];
    } else if (type == JACOBIAN) {
      Matrix<double> jac;
      data[p] = map->CalcJ(jac, mid, false);
    } else if (type == ASPECT_RATIO) {
      double longest = 0.0, shortest = 0.0;
      map->CalcMaxMinEdgeLength(longest, shortest);
      // Equal edges give 1, and the ratio grows as the element is stretched: edges of 6 and 2 give
      // 3.
      data[p] = longest / shortest;
    } else if (type == VOLUME) {
      data[p] = map->CalcVolume(false);
    } else {
      Matrix<double> jac;
      map->CalcJacobian(jac, mid);
      // Passes the address of the element's first component, and the function writes dim values
      // from there.
      LocalDirection(jac, localCoordinate, dim, &data[p * dim]);
    }
  }
}

} // namespace

// Builds all results first, registers them, and then computes and hands them over within a single
// static step. The three lists keep the results alive until the step is finished.
void CalcGridInfoResults(GridVRT& grid, ResultHandler& handler,
                         const std::map<std::string, CoordSystem*>& systems) {
  const UInt dim = grid.GetDim();
  StdVector<InfoResult> volumes, directions, surfaces;
  StdVector<RegionIdType> volRegions, surfRegions;
  grid.GetVolRegionIds(volRegions);
  grid.GetSurfRegionIds(surfRegions);
  for (RegionIdType region : volRegions) {
    const std::string name = grid.GetRegionName(region);
    // Captures the current region's name by reference, so it is meant for use within this pass of
    // the loop.
    auto add = [&](StdVector<InfoResult>& to, const std::string& result, SolutionType type, bool vector,
                   const std::string& unit) {
      to.Push_back({MakeResult(grid, EntityList::ELEM_LIST, name, result, type, vector, unit)});
    };
    add(volumes, "Jacobian", JACOBIAN, false, "");
    add(volumes, "aspectRatio", ASPECT_RATIO, false, "");
    add(volumes, "xi", LOCAL_DIRECTION, true, "");
    add(volumes, "eta", LOCAL_DIRECTION, true, "");
    if (dim == 3) {
      add(volumes, "zeta", LOCAL_DIRECTION, true, "");
      add(volumes, "volume", VOLUME, false, "m^3");
    } else {
      // The type is VOLUME in 2D as well; only the name and unit say that the measure is an area.
      add(volumes, "area", VOLUME, false, "m^2");
    }
    for (const auto& [systemName, system] : systems)
      for (UInt d = 0; d < dim; ++d) {
        // Dof names are counted from 1 but the stored direction from 0, hence d + 1 here and plain
        // d below.
        add(directions, "CooSy-" + systemName + "-" + system->GetDofName(d + 1), LOCAL_DIRECTION, true, "");
        // Completes the entry that add has just appended, so these lines must directly follow that
        // call.
        directions[directions.GetSize() - 1].system = system;
        directions[directions.GetSize() - 1].direction = d;
      }
  }
  // Surface regions named like a non-conforming interface get no normals, though in 3D they still
  // get their area.
  std::set<std::string> interfaces;
  for (const auto& nc : grid.GetNcInterfaces())
    interfaces.insert(nc->GetName());
  for (RegionIdType region : surfRegions) {
    const std::string name = grid.GetRegionName(region);
    if (!interfaces.count(name))
      surfaces.Push_back({MakeResult(grid, EntityList::SURF_ELEM_LIST, name, "SurfaceNormal", LOCAL_DIRECTION,
                                     true, "")});
    if (dim == 3)
      surfaces.Push_back({MakeResult(grid, EntityList::SURF_ELEM_LIST, name, "area", VOLUME, false, "m^2")});
  }

  // Registered in the order: per volume region its quantities, then its
  // directions; then the surface results.
  const StdVector<std::string> defaultOutputs(1, std::string());
  auto registerAll = [&](const StdVector<InfoResult>& results) {
    for (const InfoResult& r : results)
      handler.RegisterResult(r.result, nullptr, 0, 0, 1, 1, defaultOutputs, "", true, false);
  };
  // Registration comes before the step is opened, so the handler knows every result by the time it
  // is updated.
  registerAll(volumes);
  registerAll(directions);
  registerAll(surfaces);

  handler.BeginMultiSequenceStep(0, BasePDEEnums::STATIC, 1);
  handler.BeginStep(0, 0.0);
  for (const StdVector<InfoResult>* results : {&volumes, &directions, &surfaces})
    for (const InfoResult& r : *results) {
      // Each result is filled just before it is passed on, so the handler receives finished
      // values.
      Compute(grid, r);
      handler.UpdateResult(r.result);
    }
  handler.FinishStep();
  handler.FinishMultiSequenceStep();
}

} // namespace Tessaron

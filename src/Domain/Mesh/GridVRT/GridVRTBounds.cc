// Bounding boxes, volumes, the hull of the bounding planes, regular grids
// and element midpoints of a GridVRT.

#include <cmath>

#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Stops a running timer whichever way the scope ends.
struct TimerScope {
  // The destructor also runs on an early return or when an exception unwinds the scope, so a
  // started timer is always stopped again.
  explicit TimerScope(Timer& t) : timer(t) { timer.Start(); }
  ~TimerScope() { timer.Stop(); }
  // Held by reference, so the timer has to outlive the scope object.
  Timer& timer;
};

//! The domain's "default" system; there is none without a domain.
const CoordSystem* DefaultSystem(const char* operation) {
  if (domain == nullptr)
    RaiseError(operation << ": no coordinate system was given and no domain exists to provide "
               "the coordinate system 'default'");
  return domain->GetCoordSystem("default");
}

// Right-handed product: x cross y, (1,0,0) and (0,1,0), gives (0,0,1). Both inputs need three
// entries, which is why points pass through Point3 first.
void Cross(const Vector<double>& a, const Vector<double>& b, double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

//! Coordinates with three entries (a zero third one in a plane grid).
Vector<double> Point3(const Vector<double>& p) {
  // Starting from zeros supplies the missing third entry; entries beyond the third are dropped.
  Vector<double> out(3, 0.0);
  for (UInt i = 0; i < p.GetSize() && i < 3; ++i)
    out[i] = p[i];
  return out;
}

} // namespace

// Element numbers are one-based, so 0 is rejected along with anything above numElems_, and the
// record is found at elemNum - 1.
void GridVRT::GetElemMidPoint(Vector<double>& midPoint, UInt elemNum, bool updatedGeo) {
  if (elemNum == 0 || elemNum > numElems_)
    RaiseError("GridVRT: There are only " << numElems_ << " elements in the grid. You asked for "
               "the midpoint of element number " << elemNum);
  // Has to come before elems_ is indexed, because the grid can hold its elements in flat arrays
  // without records.
  MakeElemRecords();
  Elem* elem = elems_[elemNum - 1];
  // Elements of no region have no region list to compute the midpoints for.
  if (elem->Extended() != nullptr && elem->regionId >= 0) {
    // Computes the midpoints of the whole region, after which this element's value is read back
    // from its extended data.
    ComputeElemMidPoints(elem->regionId, updatedGeo);
    midPoint = elem->Extended()->midPoint;
    return;
  }
  Vector<double> mid(3, 0.0);
  GetElemShapeMap(elem, updatedGeo)->CalcBarycenter(mid);
  midPoint = mid;
  // Guarantees three entries on this path, whatever size the vector has after CalcBarycenter.
  midPoint.Resize(3);
}

// Row i of the box holds the minimum (column 0) and maximum (column 1) of local coordinate i,
// taken over the nodes of the region's elements. A null coordSys selects the domain's default
// system.
void GridVRT::CalcRegionBoundingBox(RegionIdType region, Matrix<double>& box,
                                    const CoordSystem* coordSys) {
  if (coordSys == nullptr)
    coordSys = DefaultSystem("CalcRegionBoundingBox");
  box.Resize(dim_, 2);
  for (UInt i = 0; i < dim_; ++i) {
    // Inverted start values let the first node replace both bounds. A region without elements
    // keeps them, so a minimum above the maximum marks an empty box.
    box[i][0] = 1e33;
    box[i][1] = -1e33;
  }
  StdVector<Elem*> elems;
  GetElems(elems, region);
  Matrix<double> coords;
  Vector<double> global(dim_), local;
  for (const Elem* elem : elems) {
    GetNodeCoordMatrix(coords, elem->connect, false);
    for (UInt n = 0; n < coords.GetNumCols(); ++n) {
      for (UInt i = 0; i < dim_; ++i)
        global[i] = coords[i][n];
      // The conversion is done node by node before comparing, since the extremes in local
      // coordinates need not belong to the nodes that are extreme in global ones.
      coordSys->Global2LocalCoord(local, global);
      for (UInt i = 0; i < dim_ && i < local.GetSize(); ++i) {
        box[i][0] = std::min(box[i][0], local[i]);
        box[i][1] = std::max(box[i][1], local[i]);
      }
    }
  }
}

// Sums the element volumes; a region without elements gives 0. One shape map is created for the
// first element and rebound with SetElem for the rest, which saves a creation per element.
double GridVRT::CalcVolumeOfRegion(RegionIdType region, bool updatedGeo) {
  TimerScope scope(*calcVolumeTimer_);
  StdVector<Elem*> elems;
  GetElems(elems, region);
  double volume = 0.0;
  std::shared_ptr<ElemShapeMap> map;
  for (const Elem* elem : elems) {
    if (!map)
      map = GetElemShapeMap(elem, updatedGeo);
    else
      map->SetElem(elem, updatedGeo);
    volume += map->CalcVolume(false);
  }
  return volume;
}

double GridVRT::CalcVolumeOfEntityList(std::shared_ptr<EntityList> list, bool updatedGeo) {
  // The null test must stay first, because the type tests dereference the list. Other list types
  // are refused before the timer starts.
  if (!list || (list->GetType() != EntityList::ELEM_LIST &&
                list->GetType() != EntityList::SURF_ELEM_LIST))
    RaiseError("CalcVolumeOfEntityList only possible for element and surface element list");
  TimerScope scope(*calcVolumeTimer_);
  double volume = 0.0;
  std::shared_ptr<ElemShapeMap> map;
  for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
    const Elem* elem = it.GetElem();
    if (!map)
      map = GetElemShapeMap(elem, updatedGeo);
    else
      map->SetElem(elem, updatedGeo);
    volume += map->CalcVolume(true);
  }
  return volume;
}

// Only the regions in volRegionIds_ count; surface regions add nothing.
double GridVRT::CalcStructureVolume(bool updatedGeo) {
  double volume = 0.0;
  for (RegionIdType id : volRegionIds_)
    volume += CalcVolumeOfRegion(id, updatedGeo);
  return volume;
}

// Returns the volume (area in 2-D) enclosed by the bounding planes, which are taken from the named
// node lists. Negative and zero results are signals: -1.0 means too few planes or intersections to
// work with, 0.0 that the 3-D planes meet in fewer than four points.
double GridVRT::ComputeBoundingPlanes(bool updatedGeo) {
  const double structure = CalcStructureVolume(updatedGeo);
  const Matrix<double>& box = GetBoundingBox(nullptr, false);
  double boxVolume = 1.0;
  for (UInt i = 0; i < box.GetNumRows(); ++i)
    boxVolume *= box[i][1] - box[i][0];
  // When the elements fill their bounding box to a relative 1e-5, the hull is the structure itself
  // and no named nodes are needed. A structure of 0.5 in a box of 1.0 differs by 1.0 and goes on
  // to the planes.
  if (std::abs(structure - boxVolume) / structure < 1e-5)
    return structure;

  // Points of the bounding-plane lists: first, middle (3-D) and last entry.
  StdVector<UInt> planeLists;
  // Flat storage: entries 2k and 2k+1 belong to list k in 2-D, entries 3k to 3k+2 in 3-D. The
  // later index arithmetic relies on exactly this push order.
  StdVector<Vector<double>> points;
  Vector<double> coord;
  for (UInt k = 0; k < namedNodeNames_.GetSize(); ++k) {
    const StdVector<UInt>& nodes = namedNodes_[k];
    const UInt n = nodes.GetSize();
    // A line needs two nodes and a plane three, so shorter lists cannot define a boundary; the
    // test for 0 protects nodes[0].
    if (namedNodeNames_[k] == "center" || n < dim_ || n == 0)
      continue;
    planeLists.Push_back(k);
    GetNodeCoordinate(coord, nodes[0], false);
    points.Push_back(Point3(coord));
    if (dim_ != 2) {
      // First and last node alone fix only a line, so a third point is taken near position
      // sqrt(n). For a 3 by 3 plane listed row by row, n = 9 gives mid = 3, the end of the first
      // row, which lies off the diagonal from first to last. The clamp keeps mid within 1 to n.
      const UInt mid = std::min<UInt>(n, std::max<UInt>(1, static_cast<UInt>(std::lround(std::sqrt(double(n))))));
      GetNodeCoordinate(coord, nodes[mid - 1], false);
      points.Push_back(Point3(coord));
    }
    GetNodeCoordinate(coord, nodes[n - 1], false);
    points.Push_back(Point3(coord));
  }

  if (dim_ == 2) {
    if (points.GetSize() < 4)
      return -1.0;
    StdVector<Vector<double>> hits;
    const UInt lines = points.GetSize() / 2;
    for (UInt i = 0; i < lines; ++i)
      for (UInt j = i + 1; j < lines; ++j) {
        const Vector<double>& p = points[2 * i];
        const Vector<double>& q = points[2 * j];
        const double d1[2] = {points[2 * i + 1][0] - p[0], points[2 * i + 1][1] - p[1]};
        const double d2[2] = {points[2 * j + 1][0] - q[0], points[2 * j + 1][1] - q[1]};
        const double cross = d1[0] * d2[1] - d1[1] * d2[0];
        // Parallel lines, such as opposite sides of a rectangle, have no single intersection and
        // would divide by about zero below.
        if (std::abs(cross) <= 1e-10)
          continue;
        // p + t d1 = q + s d2
        const double t = ((q[0] - p[0]) * d2[1] - (q[1] - p[1]) * d2[0]) / cross;
        Vector<double> hit(3, 0.0);
        hit[0] = p[0] + t * d1[0];
        hit[1] = p[1] + t * d1[1];
        hits.Push_back(hit);
      }
    // The parallelogram needs three intersections.
    if (hits.GetSize() < 3)
      return -1.0;
    const double a[2] = {hits[1][0] - hits[0][0], hits[1][1] - hits[0][1]};
    const double b[2] = {hits[2][0] - hits[0][0], hits[2][1] - hits[0][1]};
    // Any three corners of a parallelogram span its full area this way, so it does not matter
    // which three were found first.
    return std::abs(a[0] * b[1] - a[1] * b[0]);
  }

  // Nine points are three planes, the fewest that can meet in a single point.
  if (points.GetSize() < 9)
    return -1.0;
  const UInt numPlanes = planeLists.GetSize();
  StdVector<Vector<double>> normals(numPlanes), bases(numPlanes);
  for (UInt k = 0; k < numPlanes; ++k) {
    const StdVector<UInt>& nodes = namedNodes_[planeLists[k]];
    const Vector<double> p0 = points[3 * k];
    Vector<double> p1 = points[3 * k + 1];
    const Vector<double> p2 = points[3 * k + 2];
    double n[3];
    UInt i = 2;
    // Tries middle points until the three points are clearly not collinear. The next candidate is
    // loaded before n is tested, so n always belongs to the previous p1, and a candidate loaded in
    // the successful pass goes unused.
    while (true) {
      Vector<double> a(3), b(3);
      for (UInt c = 0; c < 3; ++c) {
        a[c] = p1[c] - p0[c];
        b[c] = p2[c] - p0[c];
      }
      Cross(a, b, n);
      // The next candidate for the middle point, walking through the list.
      if (i < nodes.GetSize()) {
        GetNodeCoordinate(coord, nodes[i], false);
        p1 = Point3(coord);
      }
      ++i;
      if (Dot3(n, n) >= 1e-8)
        break;
      if (i + 1 >= nodes.GetSize())
        RaiseError("Could not calculate normal of bounding plane. The nodes of "
                   << namedNodeNames_[planeLists[k]]
                   << " seem to lie on a straight line and thus do not define a plane.");
    }
    // Normalising cannot divide by zero here, since the loop ends only with a squared length of at
    // least 1e-8.
    const double length = std::sqrt(Dot3(n, n));
    normals[k] = Vector<double>(3);
    for (UInt c = 0; c < 3; ++c)
      normals[k][c] = n[c] / length;
    bases[k] = p0;
  }

  StdVector<Vector<double>> hits;
  for (UInt a = 0; a < numPlanes; ++a)
    for (UInt b = a + 1; b < numPlanes; ++b)
      for (UInt c = b + 1; c < numPlanes; ++c) {
        double bc[3], ca[3], ab[3];
        Cross(normals[b], normals[c], bc);
        Cross(normals[c], normals[a], ca);
        Cross(normals[a], normals[b], ab);
        const double na[3] = {normals[a][0], normals[a][1], normals[a][2]};
        // The triple product is zero when two of the planes are parallel or all three run along a
        // common direction; such a triple has no single common point.
        const double e = Dot3(na, bc);
        if (e == 0.0)
          continue;
        auto planeOffset = [&](UInt k) {
          return normals[k][0] * bases[k][0] + normals[k][1] * bases[k][1] +
                 normals[k][2] * bases[k][2];
        };
        const double da = planeOffset(a), db = planeOffset(b), dc = planeOffset(c);
        Vector<double> hit(3);
        for (UInt k = 0; k < 3; ++k)
          hit[k] = (da * bc[k] + db * ca[k] + dc * ab[k]) / e;
        hits.Push_back(hit);
      }
  const UInt m = hits.GetSize();
  if (m < 4)
    return 0.0;
  // Volume of the parallelepiped with edges from the first hit to the second, the third and the
  // k-th; k is one-based.
  auto spanned = [&](UInt k) {
    double u[3], v[3], w[3];
    for (UInt c = 0; c < 3; ++c) {
      u[c] = hits[1][c] - hits[0][c];
      v[c] = hits[2][c] - hits[0][c];
      w[c] = hits[k - 1][c] - hits[0][c];
    }
    const double uv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
    return std::abs(Dot3(uv, w));
  };
  // The k-th corner may lie in the plane of the first three and span nothing, so other corners are
  // tried from the last one down. With a box's planes ordered by axis, hits 1 to 4 share one face,
  // while the eighth is the opposite corner and gives the full volume.
  for (UInt k = m; k >= 4; --k) {
    const double volume = spanned(k);
    if (volume >= 1e-10)
      return volume;
  }
  return spanned(4);
}

// A region is regular when its elements all have the box shape of the dimension and the same
// extent. Unknown region ids and empty regions give false.
bool GridVRT::CheckRegularRegion(RegionIdType region) {
  TimerScope scope(*checkRegularTimer_);
  if (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize())
    return false;
  const RegionData& data = regionData_[region];
  // A volume region's list is used in place (from the flat arrays while
  // the grid has no records); a surface region's is copied as volume
  // element pointers.
  if (data.type == 1 && data.listIndex >= 0 &&
      static_cast<UInt>(data.listIndex) < volRegionIds_.GetSize()) {
    // The visitor hands its result out through this variable, which stays false if no list is
    // visited.
    bool regular = false;
    VisitVolList(data.listIndex, [&](const auto& view, std::ptrdiff_t n) {
      regular = HasEqualBoxes(view, static_cast<UInt>(n), data.type);
    });
    return regular;
  }
  StdVector<Elem*> surfList;
  if (data.type == 2 && data.listIndex >= 0 &&
      static_cast<UInt>(data.listIndex) < surfRegionElems_.GetSize())
    for (SurfElem* elem : surfRegionElems_[data.listIndex])
      surfList.Push_back(elem);
  return HasEqualBoxes(RecordView<Elem*>{surfList.begin()}, surfList.GetSize(), data.type);
}

template <class VIEW>
bool GridVRT::HasEqualBoxes(const VIEW& elems, UInt numElems, int regionType) const {
  if (numElems == 0)
    return false;
  // The first element sets the shape and the extent that the others are compared with.
  const ShapeType shape = Elem::GetShapeType(elems.Type(0));
  if (dim_ == 2 && ((regionType == 1 && shape != ST_QUAD) || (regionType == 2 && shape != ST_LINE)))
    return false;
  if (dim_ == 3 && ((regionType == 1 && shape != ST_HEX) || (regionType == 2 && shape != ST_QUAD)))
    return false;
  // Shapes without a shape map have no extent to compare.
  if (shape == ST_UNDEF || shape == ST_POINT || shape == ST_POLYGON || shape == ST_POLYHEDRON)
    return false;

  // The shape map reads the element it is bound to: scratch records of the
  // flat arrays live through the walk.
  Elem firstScratch, scratch;
  auto map = GetElemShapeMap(elems.Record(0, firstScratch), false);
  Vector<double> first, extent;
  map->CalcExtent(first);
  double norm2 = 0.0;
  for (UInt i = 0; i < first.GetSize(); ++i)
    norm2 += first[i] * first[i];
  // Squared because diff is a squared distance, which avoids a root per element. A first extent of
  // (3, 4) has norm2 = 25, so others may deviate by a length of up to 5e-6.
  const double tol = 1e-12 * norm2; // (1e-6 |e0|)^2
  for (UInt k = 1; k < numElems; ++k) {
    if (Elem::GetShapeType(elems.Type(k)) != shape)
      return false;
    map->SetElem(elems.Record(k, scratch), false);
    map->CalcExtent(extent);
    double diff = 0.0;
    for (UInt i = 0; i < first.GetSize(); ++i)
      diff += (extent[i] - first[i]) * (extent[i] - first[i]);
    if (diff > tol)
      return false;
  }
  return true;
}

// Divides the grid's bounding box by the edge lengths of one element, which can stand for all only
// because the grid is regular. An irregular grid gives an empty list; otherwise there are three
// entries, the third being 1 in a plane grid.
StdVector<UInt> GridVRT::GetNumElemsPerDim() const {
  StdVector<UInt> counts;
  if (!IsRegular())
    return counts;
  counts.Resize(3, 0);
  if (volRegionIds_.GetSize() == 0 || VolListSize(0) == 0)
    RaisePlainError("no volume elements in grid found, maybe dimension mismatch with analysis");
  StdVector<double> h;
  Elem scratch;
  VisitVolList(0, [&](const auto& view, std::ptrdiff_t) {
    GetElemShapeMap(view.Record(0, scratch), false)->CalcBoxEdgeLengths(h);
  });
  // The bounding box is a cache of the grid, filled on first use.
  const Matrix<double>& box = const_cast<GridVRT*>(this)->GetBoundingBox(nullptr, false);
  const UInt computed = dim_ == 2 ? 2 : 3;
  for (UInt c = 0; c < 3; ++c) {
    if (c >= computed) {
      counts[c] = 1;
      continue;
    }
    if (c >= h.GetSize() || c >= box.GetNumRows())
      RaiseError("GetNumElemsPerDim: the grid has no extent along coordinate " << c + 1);
    // The cast below truncates, so the edge is shortened slightly to keep rounding from losing an
    // element: an extent of 1 with edge 0.1 gives about 10.0001 and thus 10, where 9.9999999 would
    // become 9.
    const double n = (box[c][1] - box[c][0]) / (h[c] * 0.99999);
    // A zero edge length yields infinity or NaN, and converting those, negative or too large
    // values to an unsigned integer is undefined, so they are rejected before the cast.
    if (!std::isfinite(n) || n < 0.0 || n > 4294967295.0)
      RaiseError("GetNumElemsPerDim: element edge length " << h[c] << " along coordinate "
                 << c + 1 << " does not divide the extent " << box[c][1] - box[c][0]);
    counts[c] = static_cast<UInt>(n);
  }
  return counts;
}

} // namespace Tessaron

/*
 * Turns each candidate pair of a primary and a secondary surface element into interface pieces,
 * appended to elemList, and adds the corner nodes they need to the grid. IntersectCandidates picks
 * one of three paths by intersectionMethod: lines and coaxial rectangles run serially, while
 * polygons run in parallel and take locks around the grid, the list of new nodes and the element
 * list. Element lists, candidate pairs, projection and tolerances are only read here, so they must
 * be up to date before the call. The number of each added node goes into newNodes. The centroid,
 * distance, segment and point-in-polygon functions at the end work on coordinates alone and never
 * touch the grid.
 */
#include <cmath>
#include <exception>
#include <limits>

#include "Domain/ElemMapping/ElemShape.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/ElementTypes.hh"
#include "General/Exception.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

namespace {

using Polygon = StdVector<Vector<double>>;

// This and the helpers below read entries 0 to 2 without a size check, so 2D points must go
// through Coord3 first.
double Dot3(const Vector<double>& a, const Vector<double>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Sub3(const Vector<double>& a, const Vector<double>& b, Vector<double>& c) {
  c.Resize(3);
  for (UInt d = 0; d < 3; ++d)
    c[d] = a[d] - b[d];
}

// c must be a different vector from a and b, because c[0] is written before a[0] and b[0] are
// read.
void Cross3(const Vector<double>& a, const Vector<double>& b, Vector<double>& c) {
  c.Resize(3);
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Norm3(const Vector<double>& a) { return std::sqrt(Dot3(a, a)); }

double Distance3(const Vector<double>& a, const Vector<double>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

// Extends the point to three entries so that 2D and 3D grids can share the same geometry helpers.
void MortarInterface::Coord3(UInt node, Vector<double>& coord) const {
  grid->GetNodeCoordinate(coord, node, isMoving);
  coord.Resize(3);
}

// With neither projection on, p stays as it is. The loop runs over the size of the offset, which
// may be smaller than the three entries of p.
void MortarInterface::PlacePrimaryPoint(Vector<double>& p) const {
  if (mutualProjection) {
    for (UInt d = 0; d < projectionOffset.GetSize(); ++d)
      p[d] -= projectionOffset[d];
  } else if (cakePieceProjection) {
    const double c = std::cos(rotationAngle), s = std::sin(rotationAngle);
    // Both differences are taken before p is overwritten, since each new coordinate needs both old
    // ones. With an angle of 90 degrees and zero centre and offset, (1, 0) goes to (0, 1); the
    // third entry is left alone.
    const double x = p[0] - rotationCentre[0], y = p[1] - rotationCentre[1];
    p[0] = c * x - s * y + rotationCentre[0] - projectionOffset[0];
    p[1] = s * x + c * y + rotationCentre[1] - projectionOffset[1];
  }
}

// The serial methods pass locked = false; the polygon method must pass true because its threads
// add nodes to the same grid.
UInt MortarInterface::NewNode(const Vector<double>& coord, NodeList& newNodes, bool locked) {
  UInt number = 0;
  if (locked)
    omp_set_lock(&lockNodes);
  try {
    grid->AddNode(coord, number);
  } catch (...) {
    // An OpenMP lock is not released by stack unwinding, so without this the other threads would
    // wait for it forever.
    if (locked)
      omp_unset_lock(&lockNodes);
    throw;
  }
  if (locked)
    omp_unset_lock(&lockNodes);
  // No lock is needed here: in the parallel path each thread hands in its own list.
  newNodes.Push_back(number);
  return number;
}

void MortarInterface::IntersectCandidates(NodeList& newNodes) {
  switch (intersectionMethod) {
  case METHOD_LINES:
    for (const auto& [j, k] : candidatePairs)
      IntersectLines(primaryElems[j], secondaryElems[k], newNodes);
    return;
  case METHOD_COAXIAL:
    for (const auto& [j, k] : candidatePairs)
      IntersectCoaxialRectangles(primaryElems[j], secondaryElems[k], newNodes);
    return;
  case METHOD_POLYGONS: break;
  default: RaiseError("Unknown intersection algorithm '" << intersectionMethod << "'.");
  }
  // The parallel loop below counts with an int, so a larger list would overflow the index.
  if (candidatePairs.size() > std::size_t(std::numeric_limits<int>::max()))
    RaiseError("MortarInterface: the number of intersection candidates in the grid exceeds the "
               "integer limits!");
  const int numPairs = static_cast<int>(candidatePairs.size());
  // An exception must not leave the parallel region: the first is kept and
  // raised after it, the other threads stop taking pairs.
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
#pragma omp parallel num_threads(numThreads)
  {
    // The node list and the three polygon buffers belong to one thread and are reused from pair to
    // pair, which saves allocations.
    NodeList threadNodes;
    Polygon P, S, poly;
#pragma omp for schedule(static)
    for (int i = 0; i < numPairs; ++i) {
      // An OpenMP loop cannot be left with break, so the remaining iterations are skipped one by
      // one.
      if (failed.load())
        continue;
      try {
        const auto& [j, k] = candidatePairs[std::size_t(i)];
        PolygonOnPolygon(primaryElems[j], secondaryElems[k], threadNodes, P, S, poly);
      } catch (...) {
#pragma omp critical(MortarIntersectionFailure)
        if (!failure)
          failure = std::current_exception();
        failed = true;
      }
    }
    // Runs after a failure too, so newNodes also holds the nodes made before the exception and the
    // caller can still find them. Threads arrive in no fixed order, hence the order of newNodes
    // can differ between runs.
    omp_set_lock(&lockNewNodes);
    for (UInt node : threadNodes)
      newNodes.Push_back(node);
    omp_unset_lock(&lockNewNodes);
  }
  if (failure)
    std::rethrow_exception(failure);
}

// Works in the direction of the primary line: the secondary ends become parameters along it, 0 at
// P0 and 1 at P1, and the overlap with [0, 1] is the piece. Returns false, adding nothing, when
// there is no usable overlap.
bool MortarInterface::IntersectLines(SurfElem* primary, SurfElem* secondary, NodeList& newNodes) {
  Vector<double> P0, P1, S0, S1;
  Coord3(primary->connect[0], P0);
  Coord3(primary->connect[1], P1);
  Coord3(secondary->connect[0], S0);
  Coord3(secondary->connect[1], S1);
  // These flags record that an end no longer sits at its grid node. Such an end needs a new node,
  // while an unmoved one reuses the primary's own.
  bool movedStart = false, movedEnd = false;
  if (mutualProjection || cakePieceProjection) {
    PlacePrimaryPoint(P0);
    PlacePrimaryPoint(P1);
    movedStart = movedEnd = true;
  }
  if (!isCoplanar) {
    std::shared_ptr<ElemShapeMap> map = grid->GetElemShapeMap(secondary, isMoving);
    Vector<double> n;
    map->CalcNormal(n, LocPoint(Elem::shapes.at(secondary->type).midPointCoord));
    n.Resize(3);
    Vector<double> diff;
    const double ltot = Distance3(P1, P0) + Distance3(S1, S0);
    Sub3(P0, S0, diff);
    // Signed distance of the primary end from the secondary line, measured along the normal n at
    // the middle of the secondary element. Subtracting d0 * n drops the point onto that line.
    const double d0 = Dot3(n, diff);
    Sub3(P1, S0, diff);
    const double d1 = Dot3(n, diff);
    // A primary line whose middle is farther from the secondary line than
    // half their mean length lies across the interface (the far side of a
    // closed ring), not on it.
    if (std::abs(d0) > ltot || std::abs(0.5 * (d0 + d1)) > 0.25 * ltot)
      return false;
    // Ends within tolAbs stay where they are, which keeps the existing grid node in use instead of
    // adding a near duplicate.
    if (std::abs(d0) > tolAbs) {
      for (UInt d = 0; d < 3; ++d)
        P0[d] -= d0 * n[d];
      movedStart = true;
    }
    if (std::abs(d1) > tolAbs) {
      for (UInt d = 0; d < 3; ++d)
        P1[d] -= d1 * n[d];
      movedEnd = true;
    }
  }
  Vector<double> u;
  Sub3(P1, P0, u);
  const double L = Norm3(u);
  // A primary line at right angles to the secondary one shrinks to a point when projected. The
  // test for zero guards the division by L even when tolAbs is not positive.
  if (L < tolAbs || L == 0.0)
    return false;
  for (UInt d = 0; d < 3; ++d)
    u[d] /= L;
  Vector<double> diff;
  Sub3(S0, P0, diff);
  // With P0 at 0, P1 at 2, S0 at 3 and S1 at 1, t0 is 1.5 and t1 is 0.5. The piece then runs from
  // 0.5 to 1, from the node of S1 to the primary's end.
  const double t0 = Dot3(diff, u) / L;
  Sub3(S1, P0, diff);
  const double t1 = Dot3(diff, u) / L;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  // The secondary line may run against the primary one, so its nodes are sorted by parameter
  // together with lo and hi.
  const UInt sLo = t0 <= t1 ? secondary->connect[0] : secondary->connect[1];
  const UInt sHi = t0 <= t1 ? secondary->connect[1] : secondary->connect[0];
  // Lines that merely touch at an end give no piece, even if minRelSideLength is zero.
  if (lo >= 1.0 || hi <= 0.0)
    return false;
  // The overlap is measured as a share of the primary length, after projection.
  if (std::min(hi, 1.0) - std::max(lo, 0.0) < minRelSideLength)
    return false;

  auto piece = std::make_shared<MortarNcSurfElem>();
  piece->type = ET_LINE2;
  piece->connect.Resize(2);
  // Each end of the piece is the inner one of the two candidates; on a tie at 0 or 1 the primary
  // end wins.
  piece->connect[0] = lo <= 0.0 ? (movedStart ? NewNode(P0, newNodes, false) : primary->connect[0]) : sLo;
  piece->connect[1] = hi >= 1.0 ? (movedEnd ? NewNode(P1, newNodes, false) : primary->connect[1]) : sHi;
  if (!isCoplanar) {
    auto projected = std::make_shared<SurfElem>();
    projected->type = ET_LINE2;
    projected->connect.Resize(2);
    projected->connect[0] = movedStart ? NewNode(P0, newNodes, false) : primary->connect[0];
    projected->connect[1] = movedEnd ? NewNode(P1, newNodes, false) : primary->connect[1];
    piece->projectedPrimary = projected;
  }
  piece->primaryElem = primary;
  piece->secondaryElem = secondary;
  // The offset is a pointer into this interface, so pieces must not be used after it is gone, and
  // they see later changes of the offset. The angle is stored by value.
  piece->offset = (mutualProjection || cakePieceProjection) ? &projectionOffset : nullptr;
  piece->rotationAngle = rotationAngle;
  piece->rotationCentre = rotationCentre;
  elemList->AddNcSurfElement(piece);
  return true;
}

// Expects rectangles whose sides are parallel to each other. The secondary is expressed in the
// frame of the primary, where the primary covers [0, 1] x [0, 1], and the overlap of the two boxes
// is the piece. Distance along the primary's normal does not enter.
bool MortarInterface::IntersectCoaxialRectangles(SurfElem* primary, SurfElem* secondary,
                                                 NodeList& newNodes) {
  if (primary->type != ET_QUAD4 || secondary->type != ET_QUAD4)
    return false;
  Vector<double> P0, P1, P3, S0, S1, S2;
  Coord3(primary->connect[0], P0);
  Coord3(primary->connect[1], P1);
  Coord3(primary->connect[3], P3);
  Coord3(secondary->connect[0], S0);
  Coord3(secondary->connect[1], S1);
  Coord3(secondary->connect[2], S2);
  Vector<double> e1, e2, w, diff;
  Sub3(P1, P0, e1);
  Sub3(P3, P0, e2);
  const double H = Norm3(e1), J = Norm3(e2);
  if (H == 0.0 || J == 0.0)
    return false;
  for (UInt d = 0; d < 3; ++d) {
    e1[d] /= H;
    e2[d] /= J;
  }
  auto local = [&](const Vector<double>& X, double& xi, double& eta) {
    Sub3(X, P0, diff);
    xi = Dot3(diff, e1) / H;
    eta = Dot3(diff, e2) / J;
  };
  double xi0, eta0, xi2, eta2;
  local(S0, xi0, eta0);
  local(S2, xi2, eta2);
  Sub3(S1, S0, w);
  const double Lw = Norm3(w);
  // True when the first secondary edge runs along e2 rather than e1, that is, its part along e1 is
  // under a tenth of the shorter length. It decides which extent corners belong to secondary nodes
  // 1 and 3.
  const bool across = std::abs(Dot3(e1, w)) < std::min(Lw, H) / 10.0;
  const double xiLo = std::min(xi0, xi2), xiHi = std::max(xi0, xi2);
  const double etaLo = std::min(eta0, eta2), etaHi = std::max(eta0, eta2);
  // Sharing only an edge or a corner does not count as overlap.
  if (xiLo >= 1.0 || xiHi <= 0.0 || etaLo >= 1.0 || etaHi <= 0.0)
    return false;
  // Secondary node at a corner (xi, eta) of its extent.
  struct Corner {
    double xi, eta;
    UInt node;
  };
  const Corner sCorners[4] = {{xi0, eta0, secondary->connect[0]},
                              {across ? xi0 : xi2, across ? eta2 : eta0, secondary->connect[1]},
                              {xi2, eta2, secondary->connect[2]},
                              {across ? xi2 : xi0, across ? eta0 : eta2, secondary->connect[3]}};
  const double xs[2] = {std::max(xiLo, 0.0), std::min(xiHi, 1.0)};
  const double es[2] = {std::max(etaLo, 0.0), std::min(etaHi, 1.0)};
  // A clipped side of the piece lies on the primary's border, an unclipped one on the secondary's.
  // Take xi from 0.5 to 1.5 and eta from -0.25 to 0.75: the piece uses primary node 1 and one
  // secondary node, and gets new nodes at (0.5, 0) and (1, 0.75).
  const bool xiClipped[2] = {xiLo <= 0.0, xiHi >= 1.0};
  const bool etaClipped[2] = {etaLo <= 0.0, etaHi >= 1.0};
  // Walks the corners in the same sense as the primary's nodes 0 to 3, so the piece keeps its
  // orientation.
  const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const UInt primaryAt[2][2] = {{primary->connect[0], primary->connect[3]},
                                {primary->connect[1], primary->connect[2]}};
  auto piece = std::make_shared<MortarNcSurfElem>();
  piece->type = ET_QUAD4;
  piece->connect.Resize(4);
  for (UInt c = 0; c < 4; ++c) {
    const int ix = order[c][0], ie = order[c][1];
    const bool onX = xiClipped[ix], onE = etaClipped[ie];
    if (onX && onE) {
      piece->connect[c] = primaryAt[ix][ie];
      continue;
    }
    if (!onX && !onE) {
      // The exact comparison below works because xiLo to etaHi are unchanged copies of the values
      // stored in sCorners.
      const double xi = ix == 0 ? xiLo : xiHi, eta = ie == 0 ? etaLo : etaHi;
      for (const Corner& s : sCorners)
        if (s.xi == xi && s.eta == eta)
          piece->connect[c] = s.node;
      if (piece->connect[c] != 0)
        continue;
    }
    // Only corners where one border crosses the other should get here. The point is built from the
    // primary's edges and thus lies in its plane.
    Vector<double> X(3, 0.0);
    for (UInt d = 0; d < 3; ++d)
      X[d] = P0[d] + xs[ix] * (P1[d] - P0[d]) + es[ie] * (P3[d] - P0[d]);
    piece->connect[c] = NewNode(X, newNodes, false);
  }
  piece->primaryElem = primary;
  piece->secondaryElem = secondary;
  elemList->AddNcSurfElement(piece);
  return true;
}

// Only corner nodes are read, so quadratic elements count as straight-sided.
void MortarInterface::GetCorners(const SurfElem* elem, Polygon& corners) {
  UInt n = 0;
  switch (elem->type) {
  case ET_TRIA3: case ET_TRIA6: n = 3; break;
  case ET_QUAD4: case ET_QUAD8: case ET_QUAD9: n = 4; break;
  default:
    RaiseError("First argument to PolygonOnPolygon may not be of type '"
               << FETypeEnum.ToString(elem->type) << "!");
  }
  corners.Resize(n);
  // Other threads may be adding nodes to the grid at this moment, so reading takes the same lock
  // as NewNode.
  omp_set_lock(&lockNodes);
  try {
    for (UInt c = 0; c < n; ++c)
      Coord3(elem->connect[c], corners[c]);
  } catch (...) {
    omp_unset_lock(&lockNodes);
    throw;
  }
  omp_unset_lock(&lockNodes);
}

// Sums the cross products of a fan of triangles from corner 0, which works in any plane. A unit
// square gives (0, 0, 2) and so area 1; fewer than three corners give 0.
double MortarInterface::PolygonArea(const Polygon& poly) {
  Vector<double> sum(3, 0.0), a, b, c;
  for (UInt i = 1; i + 1 < poly.GetSize(); ++i) {
    Sub3(poly[i], poly[0], a);
    Sub3(poly[i + 1], poly[0], b);
    Cross3(a, b, c);
    for (UInt d = 0; d < 3; ++d)
      sum[d] += c[d];
  }
  return 0.5 * Norm3(sum);
}

bool MortarInterface::PolygonOnPolygon(SurfElem* primary, SurfElem* secondary, NodeList& newNodes,
                                       Polygon& P, Polygon& S, Polygon& poly) {
  GetCorners(primary, P);
  GetCorners(secondary, S);
  if (mutualProjection)
    for (Vector<double>& p : P)
      PlacePrimaryPoint(p);
  // Degenerate elements have no plane to clip in: skipped, never NaN nodes.
  if (PolygonArea(P) <= 0.0 || PolygonArea(S) <= 0.0 || !std::isfinite(PolygonArea(P) + PolygonArea(S))) {
    RaiseWarning("ncInterface '" << name << "': the pair of primary element " << primary->elemNum
                 << " and secondary element " << secondary->elemNum
                 << " is degenerate (zero area) and is skipped");
    return false;
  }
  if (!ClipPolygons(P, S, poly))
    return false;
  StdVector<std::shared_ptr<MortarNcSurfElem>> pieces;
  Triangulate(poly, newNodes, pieces);
  std::shared_ptr<SurfElem> projected;
  // Must follow ClipPolygons, which may move the corners in P onto the secondary's plane; these
  // moved corners become the nodes.
  if (!isCoplanar) {
    projected = std::make_shared<SurfElem>();
    projected->type = primary->type;
    projected->connect.Resize(P.GetSize());
    for (UInt c = 0; c < P.GetSize(); ++c)
      projected->connect[c] = NewNode(P[c], newNodes, true);
  }
  for (const auto& piece : pieces) {
    piece->primaryElem = primary;
    piece->secondaryElem = secondary;
    piece->projectedPrimary = projected;
    piece->offset = mutualProjection ? &projectionOffset : nullptr;
    // elemList is shared by all threads, so appending is done one thread at a time.
    omp_set_lock(&lockElems);
    elemList->AddNcSurfElement(piece);
    omp_unset_lock(&lockElems);
  }
  return true;
}

// Three or four corners become a single element. More corners become a fan around the centroid:
// five give six nodes and five triangles. The polygon must be convex for the centroid to lie
// inside.
void MortarInterface::Triangulate(const Polygon& poly, NodeList& newNodes,
                                  StdVector<std::shared_ptr<MortarNcSurfElem>>& elems) {
  const UInt n = poly.GetSize();
  if (n < 3)
    RaiseError("Cannot triangulate less then 3 nodes.");
  auto make = [&](FEType type, std::initializer_list<UInt> nodes) {
    auto piece = std::make_shared<MortarNcSurfElem>();
    piece->type = type;
    piece->connect = StdVector<UInt>(nodes.begin(), nodes.end());
    elems.Push_back(piece);
  };
  if (n == 3 || n == 4) {
    UInt nodes[4];
    for (UInt c = 0; c < n; ++c)
      nodes[c] = NewNode(poly[c], newNodes, true);
    if (n == 3)
      make(ET_TRIA3, {nodes[0], nodes[1], nodes[2]});
    else
      make(ET_QUAD4, {nodes[0], nodes[1], nodes[2], nodes[3]});
    return;
  }
  Vector<double> centre;
  GetCentroid(poly, centre);
  const UInt mid = NewNode(centre, newNodes, true);
  const UInt first = NewNode(poly[0], newNodes, true);
  UInt previous = first;
  for (UInt k = 1; k < n; ++k) {
    const UInt current = NewNode(poly[k], newNodes, true);
    make(ET_TRIA3, {previous, current, mid});
    previous = current;
  }
  // Closes the fan from the last corner back to the first, reusing the node of corner 0.
  make(ET_TRIA3, {previous, first, mid});
}

// The mean of the corners, not the centre of area: an extra corner on one side pulls it there. An
// empty polygon gives the origin.
void MortarInterface::GetCentroid(const Polygon& poly, Vector<double>& centre) {
  centre.Resize(3);
  centre.Init();
  for (const Vector<double>& p : poly)
    for (UInt d = 0; d < 3; ++d)
      centre[d] += p[d];
  if (poly.GetSize() > 0)
    for (UInt d = 0; d < 3; ++d)
      centre[d] /= double(poly.GetSize());
}

// Radius of the smallest sphere around centre that holds all corners; 0 for an empty polygon.
double MortarInterface::GetMaxDistance(const Polygon& poly, const Vector<double>& centre) {
  double result = 0.0;
  for (const Vector<double>& p : poly) {
    double sum = 0.0;
    for (UInt d = 0; d < centre.GetSize(); ++d)
      sum += (p[d] - centre[d]) * (p[d] - centre[d]);
    result = std::max(result, std::sqrt(sum));
  }
  return result;
}

// Lengths are compared with tolAbs and the parameters s and t with tolRel. Codes 4 and 5 mean that
// a0 or a1 lies on b, 6 and 7 that b0 or b1 lies on a, 8 that the starts coincide and 3 a proper
// crossing. Code 2 means that b is hit beyond a1.
int MortarInterface::IntersectSegments(const Vector<double>& a0, const Vector<double>& a1,
                                       const Vector<double>& b0, const Vector<double>& b1,
                                       Vector<double>& point) const {
  const double eps = tolAbs, K = tolRel;
  Vector<double> d1, d2, c, r;
  Sub3(a1, a0, d1);
  Sub3(b1, b0, d2);
  Cross3(d1, d2, c);
  point.Resize(3);
  if (Norm3(c) < 1e-12) {
    Sub3(b1, a0, r);
    Cross3(d1, r, c);
    // Parallel but not on one line, so they cannot meet.
    if (Norm3(c) >= 1e-12)
      return 0;
    // The first digit names the end of a, the second the end of b. A point lies on a segment when
    // its distances to both ends add up to the length, which the tests below use.
    const double a00 = Distance3(b0, a0), a01 = Distance3(b1, a0);
    const double a10 = Distance3(b0, a1), a11 = Distance3(b1, a1);
    const double f = Norm3(d1), h = Norm3(d2);
    if (std::abs(a01 + a00 - h) < eps) {
      point = a0;
      if (a00 < eps)
        return 8;
      const bool q = std::abs(a10 + a00 - f) < eps;
      if (a01 >= eps)
        return q ? 9 : 4;
      if (q) {
        point = b0;
        return 6;
      }
      return 7;
    }
    if (std::abs(a11 + a10 - h) < eps) {
      point = a1;
      return 5;
    }
    if (std::abs(a10 + a00 - f) < eps) {
      point = b0;
      return 6;
    }
    if (std::abs(a11 + a01 - f) < eps) {
      point = b1;
      return 7;
    }
    // The segments share a line but do not meet, and b lies beyond a1. The end of b nearer to a0
    // is returned.
    if (a00 > a10) {
      point = a00 <= a01 ? b0 : b1;
      return 1;
    }
    return 0;
  }
  // a0 + s d1 = b0 + t d2, t from the first coordinate plane that is not
  // degenerate, s from the first coordinate along which a moves.
  Sub3(b0, a0, r);
  static const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  double t = 0.0;
  bool found = false;
  // For a from (0, 0, 0) to (2, 0, 0) and b from (1, -1, 0) to (1, 1, 0), the first plane gives
  // det = -4 and t = 0.5, then s = 0.5, so the code is 3. The coordinate left out is not checked,
  // so the segments should lie in one plane.
  for (const auto& plane : planes) {
    const int i = plane[0], j = plane[1];
    const double det = d2[i] * d1[j] - d1[i] * d2[j];
    if (std::abs(det) > eps) {
      t = (d1[i] * r[j] - d1[j] * r[i]) / det;
      found = true;
      break;
    }
  }
  if (!found)
    return 0;
  double s = 0.0;
  found = false;
  for (UInt k = 0; k < 3; ++k)
    if (std::abs(d1[k]) > eps) {
      s = (r[k] + t * d2[k]) / d1[k];
      found = true;
      break;
    }
  if (!found)
    return 0;
  for (UInt k = 0; k < 3; ++k)
    point[k] = b0[k] + t * d2[k];
  // The order of these tests matters: the range of t is checked before s >= 1 + K, so code 2
  // guarantees that b itself is hit, and a crossing at both a1 and b1 reports 5, not 7.
  if (s <= -K)
    return 0;
  if (t <= -K || t >= 1.0 + K)
    return 1;
  if (s >= 1.0 + K)
    return 2;
  if (std::abs(s - 1.0) < K)
    return 5;
  if (std::abs(t - 1.0) < K)
    return 7;
  if (std::abs(t) < K)
    return std::abs(s) < K ? 8 : 6;
  if (std::abs(s) < K)
    return 4;
  return 3;
}

// Follows the segment from the centre to x and asks on which side of x it meets an edge. The
// centre must lie inside the polygon.
bool MortarInterface::IsPointInPolygon(const Vector<double>& x, const Polygon& poly,
                                       const Vector<double>& centre) const {
  // A segment this short has no reliable direction for the edge tests.
  if (Distance3(x, centre) < tolAbs)
    return true;
  Vector<double> point;
  const UInt n = poly.GetSize();
  for (UInt k = 0; k < n; ++k) {
    switch (IntersectSegments(centre, x, poly[k], poly[(k + 1) % n], point)) {
    // The edge is met at x or only beyond it, so x is inside, border included. In the square from
    // (0, 0) to (2, 2), x = (1.5, 1) meets the right edge at s = 2, while x = (3, 1) crosses it at
    // s = 0.5 and is outside.
    case 2: case 5: return true;
    case 3: case 6: case 7: case 8: case 9: return false;
    default: break;
    }
  }
  return false;
}

} // namespace Tessaron

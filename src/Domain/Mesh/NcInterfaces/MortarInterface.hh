#ifndef TESSARON_DOMAIN_MESH_NCINTERFACES_MORTARINTERFACE_HH
#define TESSARON_DOMAIN_MESH_NCINTERFACES_MORTARINTERFACE_HH

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/NcInterfaces/BaseNcInterface.hh"
#include "MatVec/Vector.hh"
#include "Utils/mathParser/DomainParser.hh"

namespace Tessaron {

class CoefFunction;
class CoordSystem;
class MathParser;
class ParamNode;

//! One piece of a mortar interface: it lies inside exactly one primary and
//! one secondary surface element. Its nodes are grid nodes.
struct MortarNcSurfElem : public NcSurfElem {
  SurfElem* primaryElem = nullptr;
  SurfElem* secondaryElem = nullptr;
  //! The primary element with its corners where the intersection placed
  //! them (non-coplanar interfaces only); shared by the pieces of one pair.
  std::shared_ptr<SurfElem> projectedPrimary;
  //! The interface's projection offset when a projection is on, else null.
  const Vector<double>* offset = nullptr;
  Vector<double> rotationCentre;
  double rotationAngle = 0.0;
};

//! Mortar interface: intersects the surface elements of a primary and a
//! secondary region and keeps the pieces in its element list and, when
//! asked, as a surface region of the grid.
//!
//! Sources: MortarInterface.cc (parameters and set-up), MortarMotion.cc
//! (moving and rotating sides), MortarIntersection.cc and MortarClipping.cc
//! (the line, coaxial-rectangle and polygon methods), MortarCandidates.cc
//! (the box pre-filter of candidate pairs).
class MortarInterface : public BaseNcInterface {
public:
  //! Values of intersectionMethod.
  enum IntersectionMethod { METHOD_UNSET = 0, METHOD_LINES = 1, METHOD_COAXIAL = 2, METHOD_POLYGONS = 3 };

  //! Reads the interface from its ncInterface node and computes the first
  //! intersection.
  MortarInterface(Grid* grid, std::shared_ptr<ParamNode> param);
  ~MortarInterface() override;

  bool IsMoving() const override { return isMoving; }
  void ResetIntersection() override;
  void ComputeIntersection() override;

  RegionIdType GetPrimaryRegion() const { return primaryRegion; }
  RegionIdType GetSecondaryRegion() const { return secondaryRegion; }
  RegionIdType GetIntersectionRegion() const { return intersectionRegion; }
  int GetIntersectionMethod() const { return intersectionMethod; }
  bool IsCoplanar() const { return isCoplanar; }
  const Vector<double>& GetProjectionOffset() const { return projectionOffset; }
  double GetRotationAngle() const { return rotationAngle; }
  const Vector<double>& GetRotationCentre() const { return rotationCentre; }
  UInt GetNumCandidatePairs() const { return static_cast<UInt>(candidatePairs.size()); }

  //! Off: every primary x secondary pair is a candidate, as a reference for
  //! the box pre-filter (tests and benchmarks). Process-wide, default on.
  static void SetBoxPreFilter(bool on) { boxPreFilter = on; }

  //! The ALE velocity of a rotating interface with ALESystem "yes" (null
  //! otherwise), a vector function in the components of its coordinate system.
  std::shared_ptr<CoefFunction> GetAleVelocity() const { return aleVelocity; }
  //! Coefficient functions live above the mesh library: their library
  //! registers how a vector function is made from expressions, here.
  using AleVelocityFactory = std::shared_ptr<CoefFunction> (*)(MathParser* parser,
                                                                const StdVector<std::string>& expressions,
                                                                CoordSystem* coordSys);
  static void SetAleVelocityFactory(AleVelocityFactory factory) { aleVelocityFactory = factory; }

  // Geometry kernels, public for their tests: points have three entries.
  //! Segment code (0 … 9) of segment a0-a1 against b0-b1 and the point.
  int IntersectSegments(const Vector<double>& a0, const Vector<double>& a1, const Vector<double>& b0,
                        const Vector<double>& b1, Vector<double>& point) const;
  //! Whether x lies inside the convex polygon with the given centre.
  bool IsPointInPolygon(const Vector<double>& x, const StdVector<Vector<double>>& poly,
                        const Vector<double>& centre) const;
  //! Intersection polygon of two convex polygons: P, projected onto the
  //! plane of S when the interface is curved, clipped by the edges of S, in
  //! the order of P; corners closer than tolAbs are one. True when it has
  //! at least three corners.
  bool ClipPolygons(StdVector<Vector<double>>& P, const StdVector<Vector<double>>& S,
                    StdVector<Vector<double>>& result) const;
  static void GetCentroid(const StdVector<Vector<double>>& poly, Vector<double>& centre);
  static double GetMaxDistance(const StdVector<Vector<double>>& poly, const Vector<double>& centre);

private:
  using NodeList = StdVector<UInt>;

  // set-up (MortarInterface.cc)
  void SetRegions(std::shared_ptr<ParamNode> param);
  void ForceCoordinates(std::shared_ptr<ParamNode> param);
  void ReadTolerances(std::shared_ptr<ParamNode> param);
  void SetProjection(std::shared_ptr<ParamNode> param);
  void SetCakePieceProjection();
  // motion (MortarMotion.cc)
  void SetMotion(std::shared_ptr<ParamNode> param);
  void SetRotation(std::shared_ptr<ParamNode> motion);
  //! aleVelocity from the rotation speed and the cylindrical system.
  void SetAleVelocity(double rpm);
  void SetDisplacements(std::shared_ptr<ParamNode> motion);
  void SetOffsetExpressions(const StdVector<std::string>& expressions);
  void ReadConnectedRegions(std::shared_ptr<ParamNode> motion);
  //! Sets the offsets of the moving nodes for the current time, once per reset.
  void UpdateMovingNodes();
  void CheckPlanarity();
  void SetIntersectionMethod(std::shared_ptr<ParamNode> param);
  void CheckElemTypes3D(const StdVector<SurfElem*>& elems);
  void CheckElemTypes2D(const StdVector<SurfElem*>& elems);
  //! Quadratic sides are intersected through their corners only.
  void WarnQuadratic() const;
  void StoreIntegrationGrid();
  //! The region StoreIntegrationGrid makes on this run; empty when none.
  std::string IntersectionRegionName() const;
  //! Takes a failed run's pieces and grid nodes away again.
  void DiscardNewNodes(const std::string& nodeListName, const StdVector<UInt>& newNodes);
  //! Box of the region's nodes without offsets (rows: coordinates; columns min, max).
  void RegionBox(RegionIdType region, double box[3][2]) const;

  // candidates (MortarCandidates.cc)
  //! candidatePairs: the pairs whose boxes, placed as the method places the
  //! elements, overlap; j-major like the full list.
  void CollectCandidatePairs();
  //! Box of an element as the method sees it (sphere box for polygons).
  void CandidateBox(const SurfElem* elem, bool primary, double widen, double box[6]) const;

  // intersection (MortarIntersection.cc)
  void IntersectCandidates(NodeList& newNodes);
  bool IntersectLines(SurfElem* primary, SurfElem* secondary, NodeList& newNodes);
  bool IntersectCoaxialRectangles(SurfElem* primary, SurfElem* secondary, NodeList& newNodes);
  bool PolygonOnPolygon(SurfElem* primary, SurfElem* secondary, NodeList& newNodes,
                        StdVector<Vector<double>>& P, StdVector<Vector<double>>& S,
                        StdVector<Vector<double>>& poly);
  void GetCorners(const SurfElem* elem, StdVector<Vector<double>>& corners);
  //! Appends the pieces of one intersection polygon to elems.
  void Triangulate(const StdVector<Vector<double>>& poly, NodeList& newNodes,
                   StdVector<std::shared_ptr<MortarNcSurfElem>>& elems);
  //! A new grid node (taken under lockNodes when locked); number appended.
  UInt NewNode(const Vector<double>& coord, NodeList& newNodes, bool locked);
  //! Coordinates of a node with three entries.
  void Coord3(UInt node, Vector<double>& coord) const;
  //! Maps a primary point as the projection asks (offset, rotation).
  void PlacePrimaryPoint(Vector<double>& p) const;
  //! Area of a planar polygon (three entries per corner).
  static double PolygonArea(const StdVector<Vector<double>>& poly);

  RegionIdType primaryRegion = -1;
  RegionIdType secondaryRegion = -1;
  RegionIdType primaryVolRegion = -1;
  RegionIdType secondaryVolRegion = -1;
  RegionIdType movingRegion = -1;
  RegionIdType intersectionRegion = -1;
  UInt updateCounter = 0;
  StdVector<RegionIdType> connectedRegions;
  std::vector<std::pair<UInt, UInt>> candidatePairs;
  StdVector<UInt> movingNodes;
  StdVector<Vector<double>> movingNodesLocal;
  StdVector<Vector<double>> movingNodesGlobal;
  StdVector<SurfElem*> primaryElems;
  StdVector<SurfElem*> secondaryElems;
  std::string coordSysId;
  CoordSystem* coordSys = nullptr;
  MathParser* parser = nullptr;
  //! Whether parser still exists when the offset handles are given back.
  ParserLifetime parserLife;
  std::shared_ptr<CoefFunction> aleVelocity;
  UInt offsetHandles[3] = {0, 0, 0};
  int intersectionMethod = METHOD_UNSET;
  double tolAbs = -1.0;
  double tolRel = -1.0;
  double coincidenceRadius = 0.0;
  double minRelSideLength = 0.0;
  double tolBbox = 0.0;
  Vector<double> projectionOffset;
  double rotationAngle = 0.0;
  Vector<double> rotationCentre;
  bool isCoplanar = false;
  bool aleSystem = false;
  bool isMoving = false;
  bool storeIntegrationGrid = true;
  bool geometryWarnings = true;
  bool resetDone = false;
  bool mutualProjection = false;
  bool cakePieceProjection = false;
  bool passiveGeomUpdate = false;
  omp_lock_t lockNodes;
  omp_lock_t lockNewNodes;
  omp_lock_t lockElems;

  static std::atomic<bool> boxPreFilter;
  static std::atomic<AleVelocityFactory> aleVelocityFactory;
};

} // namespace Tessaron

#endif

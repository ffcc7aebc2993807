/*
 * Sets up a mortar interface from its parameters and keeps its intersection elements up to date.
 * The constructor reads the settings, tests the geometry, chooses the intersection method and runs
 * the first ComputeIntersection. For a moving interface, each later update takes ResetIntersection
 * and then ComputeIntersection, which collects candidate pairs, intersects them and, if asked,
 * copies the pieces into a grid region. The flags isMoving and resetDone decide whether a run does
 * anything, and updateCounter numbers the stored regions. A run that fails takes back its pieces
 * and new nodes.
 */
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"

#include <cmath>
#include <iostream>
#include <limits>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

// Shared by all interfaces of the process; when false, CollectCandidatePairs lists every pair.
std::atomic<bool> MortarInterface::boxPreFilter{true};
std::atomic<MortarInterface::AleVelocityFactory> MortarInterface::aleVelocityFactory{nullptr};

MortarInterface::MortarInterface(Grid* g, std::shared_ptr<ParamNode> param) : BaseNcInterface(g) {
  elemList = std::make_shared<NcSurfElemList>(grid);
  omp_init_lock(&lockNodes);
  omp_init_lock(&lockNewNodes);
  omp_init_lock(&lockElems);
  try {
    param->GetValue("name", name);
    elemList->SetName(name);
    std::cout << "\nAssigning non-conforming interface '" << name << "'." << std::endl;
    // The order of these calls matters. Forcing coordinates needs the regions and must come before
    // anything that measures the sides; the cake-piece projection needs tolRel; the choice of
    // method needs the result of CheckPlanarity; and the element checks need the method.
    SetRegions(param);
    ForceCoordinates(param);
    param->GetValue("storeIntegrationGrid", storeIntegrationGrid, ParamNode::PASS);
    param->GetValue("geometryWarnings", geometryWarnings, ParamNode::PASS);
    ReadTolerances(param);
    SetProjection(param);
    SetMotion(param);
    CheckPlanarity();
    SetIntersectionMethod(param);
    if (geometryWarnings) {
      if (grid->GetDim() == 3) {
        CheckElemTypes3D(primaryElems);
        CheckElemTypes3D(secondaryElems);
      } else if (grid->GetDim() == 2) {
        CheckElemTypes2D(primaryElems);
        CheckElemTypes2D(secondaryElems);
      } else {
        RaiseError("Invalid Grid Dimension!!");
      }
    }
    ComputeIntersection();
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the handles and locks obtained
    // so far are given back here.
    if (parser != nullptr)
      for (UInt handle : offsetHandles)
        if (handle != 0)
          parser->ReleaseHandle(handle);
    omp_destroy_lock(&lockNodes);
    omp_destroy_lock(&lockNewNodes);
    omp_destroy_lock(&lockElems);
    throw;
  }
}

MortarInterface::~MortarInterface() {
  // The handles die with the domain's parser when the domain went first.
  if (parserLife.ParserAlive())
    for (UInt handle : offsetHandles)
      if (handle != 0)
        parser->ReleaseHandle(handle);
  omp_destroy_lock(&lockNodes);
  omp_destroy_lock(&lockNewNodes);
  omp_destroy_lock(&lockElems);
}

void MortarInterface::SetRegions(std::shared_ptr<ParamNode> param) {
  std::string primaryName, secondaryName;
  param->GetValue("primarySide", primaryName);
  param->GetValue("secondarySide", secondaryName);
  const Enum<RegionIdType> regions = grid->GetRegionEnum();
  primaryRegion = regions.Parse(primaryName, -1);
  if (primaryRegion == -1)
    RaiseError("Cannot find primary region of ncInterface: '" << name << "'.");
  secondaryRegion = regions.Parse(secondaryName, -1);
  if (secondaryRegion == -1)
    RaiseError("Cannot find secondary region of ncInterface '" << name << "'.");
  grid->GetSurfElems(primaryElems, primaryRegion);
  grid->GetSurfElems(secondaryElems, secondaryRegion);
  if (primaryElems.GetSize() == 0)
    RaiseError("There are no surface elements in the primary region of ncInterface '" << name << "'.");
  if (secondaryElems.GetSize() == 0)
    RaiseError("There are no surface elements in the secondary region of ncInterface '" << name
               << "'.");
  // The volume regions come from the neighbours that grid completion found.
  if (primaryElems[0]->volElems[0] == nullptr)
    RaiseError("The first surface element of the primary region of ncInterface '"
               << name << "' has no neighbouring volume element");
  if (secondaryElems[0]->volElems[0] == nullptr)
    RaiseError("The first surface element of the secondary region of ncInterface '"
               << name << "' has no neighbouring volume element");
  // The first element speaks for its whole side; the neighbours of the others are not consulted.
  primaryVolRegion = primaryElems[0]->volElems[0]->regionId;
  secondaryVolRegion = secondaryElems[0]->volElems[0]->regionId;
}

// Overwrites the given coordinates of the nodes on both sides in the grid itself, so the change
// reaches every element that uses these nodes. With forceZValue set to 0, a node at (1, 2, 1e-7)
// moves to (1, 2, 0). In 2-D a forced z value is ignored.
void MortarInterface::ForceCoordinates(std::shared_ptr<ParamNode> param) {
  std::string forced[3];
  param->GetValue("forceXValue", forced[0]);
  param->GetValue("forceYValue", forced[1]);
  param->GetValue("forceZValue", forced[2]);
  if (forced[0].empty() && forced[1].empty() && forced[2].empty())
    return;
  static const char* const keys[3] = {"forceXValue", "forceYValue", "forceZValue"};
  double values[3] = {0.0, 0.0, 0.0};
  const UInt axes = grid->GetDim() == 3 ? 3 : 2;
  for (UInt d = 0; d < 3; ++d)
    if (!forced[d].empty())
      param->GetValue(keys[d], values[d], ParamNode::PASS);
  Vector<double> coord;
  for (RegionIdType region : {primaryRegion, secondaryRegion}) {
    StdVector<UInt> nodes;
    grid->GetNodesByRegion(nodes, region);
    for (UInt node : nodes) {
      grid->GetNodeCoordinate(coord, node, false);
      for (UInt d = 0; d < axes && d < coord.GetSize(); ++d)
        if (!forced[d].empty())
          coord[d] = values[d];
      grid->SetNodeCoordinate(node, coord);
    }
  }
}

// Only tolAbs and tolRel are checked. The test is a negated comparison so that NaN is refused
// along with zero and negative values.
void MortarInterface::ReadTolerances(std::shared_ptr<ParamNode> param) {
  param->GetValue("tolAbs", tolAbs);
  param->GetValue("tolRel", tolRel);
  // They decide which points are the same: zero would make no two points
  // the same and every near-touching pair a sliver of round-off.
  for (const auto& [key, value] : {std::pair<const char*, double>{"tolAbs", tolAbs}, {"tolRel", tolRel}})
    if (!(value > 0.0) || !std::isfinite(value))
      RaiseError("ncInterface '" << name << "': " << key << " must be a positive number, not " << value);
  param->GetValue("minRelSideLength", minRelSideLength);
  param->GetValue("coincidenceRadius", coincidenceRadius);
  param->GetValue("tolBbox", tolBbox);
}

// Axes beyond the grid dimension keep the inverted start values 1e33 and -1e33, so callers may
// read only the first GetDim() rows. A region without nodes leaves all rows that way.
void MortarInterface::RegionBox(RegionIdType region, double box[3][2]) const {
  for (UInt d = 0; d < 3; ++d) {
    box[d][0] = 1e33;
    box[d][1] = -1e33;
  }
  StdVector<UInt> nodes;
  grid->GetNodesByRegion(nodes, region);
  Vector<double> coord;
  for (UInt node : nodes) {
    grid->GetNodeCoordinate(coord, node, false);
    for (UInt d = 0; d < grid->GetDim() && d < coord.GetSize(); ++d) {
      box[d][0] = std::min(box[d][0], coord[d]);
      box[d][1] = std::max(box[d][1], coord[d]);
    }
  }
}

void MortarInterface::SetProjection(std::shared_ptr<ParamNode> param) {
  param->GetValue("mutualProjection", mutualProjection, ParamNode::PASS);
  param->GetValue("cakePieceProjection", cakePieceProjection, ParamNode::PASS);
  if (mutualProjection && cakePieceProjection)
    RaiseError("Both mutual and cake-piece projection methods are specified. Only one of them can "
               "be used at a time.");
  if (mutualProjection) {
    double P[3][2], S[3][2];
    RegionBox(primaryRegion, P);
    RegionBox(secondaryRegion, S);
    // The offset leads from the middle of the secondary box to that of the primary one: with the
    // primary side at 0 to 2 and the secondary at 4 to 6 it is 0.5 * (2 - 10) = -4.
    projectionOffset.Resize(grid->GetDim());
    for (UInt i = 0; i < grid->GetDim(); ++i)
      projectionOffset[i] = 0.5 * (P[i][0] + P[i][1] - S[i][0] - S[i][1]);
  } else if (cakePieceProjection) {
    SetCakePieceProjection();
  } else {
    projectionOffset.Resize(0);
  }
}

namespace {

std::ostream& WriteBox(std::ostream& out, const double box[3][2]) {
  Matrix<double> m(2, 2);
  for (UInt i = 0; i < 2; ++i)
    for (UInt j = 0; j < 2; ++j)
      m[i][j] = box[i][j];
  return out << m;
}

//! Widens the box so that it contains the point.
void ExtendBox(double box[3][2], const Vector<double>& point) {
  for (UInt d = 0; d < 2; ++d) {
    box[d][0] = std::min(box[d][0], point[d]);
    box[d][1] = std::max(box[d][1], point[d]);
  }
}

bool InWidenedBox(const double box[3][2], const Vector<double>& point, double widen) {
  for (UInt d = 0; d < 2; ++d)
    if (point[d] < box[d][0] - widen || point[d] > box[d][1] + widen)
      return false;
  return true;
}

} // namespace

void MortarInterface::SetCakePieceProjection() {
  if (grid->GetDim() != 2)
    RaiseError("Rotated mutual projection is only supported for 2D grids");
  double P[3][2], S[3][2];
  RegionBox(primaryRegion, P);
  RegionBox(secondaryRegion, S);
  // One length tolerance for the whole method, scaled by the longest box edge: a tolRel of 1e-3
  // and an edge of 2 give 2e-3.
  const double o = tolRel * std::max({std::abs(P[0][0] - P[0][1]), std::abs(P[1][0] - P[1][1]),
                                      std::abs(S[0][0] - S[0][1]), std::abs(S[1][0] - S[1][1])});
  // The separation test is not symmetric in the two sides: the sides are
  // refused only when it fails in both orders, so either may be primary.
  auto separated = [o](const double A[3][2], const double B[3][2]) {
    return A[0][0] > B[0][1] + o || B[1][0] - o > A[1][1];
  };
  if (separated(P, S) && separated(S, P))
    RaiseError("No intersecting bounding boxes found for cake-piece projection!");
  if (std::abs(P[0][0] - S[0][0]) < o && std::abs(P[0][1] - S[0][1]) < o &&
      std::abs(P[1][0] - S[1][0]) < o && std::abs(P[1][1] - S[1][1]) < o)
    RaiseError("Bounding boxes for cake-piece projection entirely overlap. Intersection is not "
               "unique!");
  // A rotation keeps lengths, and the box diagonal of a straight side is its length.
  const double diagP = std::hypot(P[0][1] - P[0][0], P[1][1] - P[1][0]);
  const double diagS = std::hypot(S[0][1] - S[0][0], S[1][1] - S[1][0]);
  if (std::abs(diagP - diagS) > o)
    RaiseError("Rotated mutual projection is only supported for lines of equal lengths");

  // The lines through the two lowest-numbered nodes of each side meet in the
  // rotation centre.
  Vector<double> A[2], B[2];
  for (int side = 0; side < 2; ++side) {
    StdVector<UInt> nodes;
    grid->GetNodesByRegion(nodes, side == 0 ? primaryRegion : secondaryRegion);
    if (nodes.GetSize() < 2)
      RaiseError("Cake-piece projection of ncInterface '" << name << "' needs two nodes on each side");
    Vector<double>* line = side == 0 ? A : B;
    grid->GetNodeCoordinate(line[0], nodes[0], false);
    grid->GetNodeCoordinate(line[1], nodes[1], false);
    if (std::hypot(line[1][0] - line[0][0], line[1][1] - line[0][1]) <= o)
      RaiseError("Cake-piece projection of ncInterface '"
                 << name << "': the two lowest-numbered nodes of the "
                 << (side == 0 ? "primary" : "secondary") << " side coincide");
  }
  // The primary side is vertical within the tolerance, the secondary only when exactly so. The
  // refusal below guarantees that the secondary slope has a usable denominator whenever the
  // primary side is vertical.
  const bool primaryVertical = std::abs(A[1][0] - A[0][0]) <= o;
  const bool secondaryVertical = B[1][0] == B[0][0];
  if (primaryVertical && std::abs(B[1][0] - B[0][0]) <= o)
    RaiseError("Cake-piece projection of ncInterface '" << name
               << "': both sides are vertical lines, their intersection is not defined");
  Vector<double> I(2, 0.0);
  if (!primaryVertical && !secondaryVertical) {
    const double mA = (A[1][1] - A[0][1]) / (A[1][0] - A[0][0]);
    const double mB = (B[1][1] - B[0][1]) / (B[1][0] - B[0][0]);
    if (mA == mB)
      RaiseError("Cake-piece projection of ncInterface '" << name
                 << "': the two sides are parallel, their intersection is not defined");
    const double cA = A[0][1] - mA * A[0][0], cB = B[0][1] - mB * B[0][0];
    // The lines y = x and y = 2 - x have mA = 1, cA = 0, mB = -1 and cB = 2, and so meet at x = 2
    // / 2 = 1, y = 1.
    I[0] = (cB - cA) / (mA - mB);
    I[1] = mA * I[0] + cA;
  } else if (primaryVertical) {
    // For a vertical primary side the mean of its two x values serves as the x of the meeting
    // point, and the secondary line supplies the y.
    I[0] = 0.5 * (A[0][0] + A[1][0]);
    const double mB = (B[1][1] - B[0][1]) / (B[1][0] - B[0][0]);
    I[1] = B[0][1] + mB * (I[0] - B[0][0]);
  } else {
    if (std::abs(B[1][0] - B[0][0]) > o)
      RaiseError("Unexpected case.");
    I[0] = 0.5 * (B[0][0] + B[1][0]);
    const double mA = (A[1][1] - A[0][1]) / (A[1][0] - A[0][0]);
    I[1] = A[0][1] + mA * (I[0] - A[0][0]);
  }
  // A centre outside a side's box widens that box to hold it.
  auto holdCentre = [&](double box[3][2], const char* side) {
    if (InWidenedBox(box, I, o))
      return;
    std::ostringstream text;
    WriteBox(text, box);
    RaiseWarning("Intersection point :" << I << "\nfor cake-piece projection is not in bounding box "
                 "of " << side << " surface:\n" << text.str()
                 << "\nThe bounding box will be extended to include the intersection point.");
    ExtendBox(box, I);
  };
  holdCentre(P, "primary");
  holdCentre(S, "secondary");
  // Arm vectors from the centre to the far corner of each box.
  double a[2], b[2];
  for (UInt d = 0; d < 2; ++d) {
    a[d] = P[d][0] - I[d];
    // When the centre sits on the lower bound, the arm goes to the upper one. A centre (0, 0) and
    // a box from (0, 0) to (3, 2) give the arm (3, 2).
    if (std::abs(a[d]) < o)
      a[d] = P[d][1] - I[d];
    b[d] = S[d][0] - I[d];
    if (std::abs(b[d]) < o)
      b[d] = S[d][1] - I[d];
  }
  const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
  if (la <= o || lb <= o)
    RaiseError("Cake-piece projection of ncInterface '" << name
               << "': an arm from the rotation centre has length zero, the rotation angle is not "
                  "defined");
  // Round-off can lift the quotient just above 1, for which acos would return NaN.
  const double cosine = std::clamp((a[0] * b[0] + a[1] * b[1]) / (lb * la), -1.0, 1.0);
  rotationAngle = std::acos(cosine);
  // The cross product supplies the sign that acos lacks: positive when the turn from the primary
  // arm to the secondary arm is counter-clockwise. Arms (1, 0) and (0, 1) give +pi/2, swapped they
  // give -pi/2.
  if (a[0] * b[1] - a[1] * b[0] < 0)
    rotationAngle = -rotationAngle;
  rotationCentre.Resize(2);
  projectionOffset.Resize(2);
  for (UInt d = 0; d < 2; ++d) {
    // This is the middle of the primary box, not the meeting point I. The offset is formed from
    // the box middles as in the mutual projection.
    rotationCentre[d] = 0.5 * (P[d][0] + P[d][1]);
    projectionOffset[d] = 0.5 * (P[d][0] + P[d][1] - S[d][0] - S[d][1]);
  }
}

void MortarInterface::CheckPlanarity() {
  const bool p = grid->IsPlanar(primaryElems);
  const bool s = grid->IsPlanar(secondaryElems);
  if (p && s) {
    // Two planar sides can still be parallel planes at a distance or meet at an angle, so the
    // elements of both are tested together.
    StdVector<SurfElem*> both = primaryElems;
    for (SurfElem* elem : secondaryElems)
      both.Push_back(elem);
    isCoplanar = grid->IsPlanar(both);
  }
  if (isCoplanar)
    return;
  // Two planar sides in different planes are expected with mutual projection and cause no warning
  // there. Two curved sides cause none either.
  if (p && s && !mutualProjection)
    RaiseWarning("Non-conforming interface '" << name << "' is assumed to be curved even as the two "
                 "planar surfaces that are not coplanar!\nThis might lead to errors!");
  else if (p != s)
    RaiseWarning("Non-conforming interface '" << name << "' is assumed to be curved even though \n"
                 << "isPrimaryPlanar=" << (p ? 1 : 0) << " and isSecondaryPlanar=" << (s ? 1 : 0)
                 << "!\nThis might lead to errors!");
}

void MortarInterface::SetIntersectionMethod(std::shared_ptr<ParamNode> param) {
  std::string value;
  param->GetValue("intersectionMethod", value, ParamNode::PASS);
  if (grid->GetDim() == 2) {
    // In 2-D there is no choice: a given method is reported and dropped.
    intersectionMethod = METHOD_LINES;
    if (!value.empty())
      RaiseWarning("ncInterface '" << name << "': intersection algorithm '" << value
                   << "' is ignored in a 2D simulation and always set to line intersectoins.");
    return;
  }
  // Any other value, an empty or unknown one included, selects the polygon method.
  if (value == "coaxi") {
    RaiseWarning("You provided the intersection method 'coaxi' for the non-conforming interface '"
                 << name << "'.\nThis is currently untested!\nPlease consider adding a testcase to "
                 "the testsuite.\n");
    if (!isCoplanar)
      RaiseError("Only coplanar interfaces are supported with coaxial rectangle algorithm.");
    intersectionMethod = METHOD_COAXIAL;
  } else {
    intersectionMethod = METHOD_POLYGONS;
  }
}

// An unexpected type only warns here, while CheckElemTypes2D raises an error. Quadratic types are
// counted so that a side warns once and not for each element.
void MortarInterface::CheckElemTypes3D(const StdVector<SurfElem*>& elems) {
  UInt quadratic = 0, quads = 0;
  for (const SurfElem* elem : elems) {
    switch (elem->type) {
    case ET_TRIA3: break;
    case ET_TRIA6: case ET_QUAD8: case ET_QUAD9: ++quadratic; break;
    case ET_QUAD4: ++quads; break;
    default:
      RaiseWarning("Found unexpected element type " << static_cast<int>(elem->type)
                   << " in non-conforming interface '" << name << "'.");
    }
  }
  if (quadratic > 0)
    WarnQuadratic();
  // Six-node, eight-node and nine-node elements are not in quads, so a single one of them, or a
  // triangle, is enough for the warning.
  if (intersectionMethod == METHOD_COAXIAL && quads < elems.GetSize())
    RaiseWarning("Only linear quadrilaterals can be intersected with coaxial rectangle algorithm!");
}

void MortarInterface::WarnQuadratic() const {
  RaiseWarning("You provided a surface with quadratic element type for the non-conforming "
               "interface '" << name << "'.\nDorvane will treat them as linear for computing "
               "intersection elements!");
}

void MortarInterface::CheckElemTypes2D(const StdVector<SurfElem*>& elems) {
  UInt quadratic = 0;
  for (const SurfElem* elem : elems) {
    if (elem->type == ET_LINE3)
      ++quadratic;
    else if (elem->type != ET_LINE2)
      RaiseError("Found unexpected element type " << static_cast<int>(elem->type)
                 << " in non-conforming interface '" << name << "'.");
  }
  if (quadratic > 0)
    WarnQuadratic();
}

void MortarInterface::ComputeIntersection() {
  // Nothing moved since the last run (a moving interface moves once per
  // reset): recomputing would only append the same pieces again.
  if (elemList->GetSize() != 0 && !resetDone)
    return;
  // A fixed interface passes only with an empty list and no reset pending; a moving one passes
  // with an empty list or after a reset.
  if (!isMoving && !(elemList->GetSize() == 0 && !resetDone))
    return;
  const std::string nodeListName = name + "_nodes";
  // Names are checked before the grid gets anything: a refused interface
  // leaves it as it was.
  for (const std::string& taken : {IntersectionRegionName(), nodeListName})
    if (!taken.empty() && grid->IsNameDefined(taken))
      RaiseError("Entities with name " << taken << " are already defined");
  UpdateMovingNodes();
  // Cleared before the work starts: a failure leaves an empty list and a false flag, and with
  // these a later call passes both tests above and tries again.
  resetDone = false;
  CollectCandidatePairs();
  NodeList newNodes;
  try {
    IntersectCandidates(newNodes);
    // The new nodes get a named list so that ResetIntersection can find and delete them before the
    // next run.
    if (newNodes.GetSize() > 0)
      grid->AddNamedNodes(nodeListName, newNodes);
    if (elemList->GetSize() == 0)
      RaiseError("No intersection elements were computed for non-conforming interface '"
                 << name << "'. Please check your mesh file. Different precision of interface "
                    "neighbors?");
    (void)formContexts; // the forms that integrate over interfaces register here
    StoreIntegrationGrid();
  } catch (...) {
    // This also covers a failure in StoreIntegrationGrid, when the pieces are complete and the
    // nodes already have their list.
    DiscardNewNodes(nodeListName, newNodes);
    throw;
  }
  // Counted only after success, so a repeated run uses the same region name as the failed one.
  ++updateCounter;
}

void MortarInterface::DiscardNewNodes(const std::string& nodeListName, const NodeList& newNodes) {
  elemList->Clear(true);
  if (newNodes.GetSize() == 0)
    return;
  // The new nodes are the grid's last ones: deleting their list removes them.
  try {
    // The failure may have come before the nodes were named. They are named now, because the grid
    // deletes them through their list.
    if (!grid->IsNameDefined(nodeListName))
      grid->AddNamedNodes(nodeListName, newNodes);
    grid->DeleteNamedNodes(nodeListName);
  } catch (...) {
    // The first failure is the one to report.
  }
}

// An empty name means that nothing is to be stored: storing is off, or a fixed interface has
// already had its run. A moving interface "gap" at count 3 gives "gap_t3". ComputeIntersection
// checks this name before StoreIntegrationGrid uses it, so updateCounter must not change in
// between.
std::string MortarInterface::IntersectionRegionName() const {
  if (!storeIntegrationGrid || (!isMoving && updateCounter > 0))
    return std::string();
  return isMoving ? name + "_t" + std::to_string(updateCounter) : name;
}

void MortarInterface::StoreIntegrationGrid() {
  const std::string regionName = IntersectionRegionName();
  if (regionName.empty())
    return;
  intersectionRegion = grid->AddRegion(regionName, 2);
  StdVector<SurfElem*> copies;
  copies.Reserve(elemList->GetSize());
  for (UInt i = 0; i < elemList->GetSize(); ++i) {
    const NcSurfElem* piece = elemList->GetNcSurfElem(i);
    auto* copy = new SurfElem();
    copy->type = piece->type;
    copy->connect = piece->connect;
    // The copy owns its own extension record, so grid and list never free one twice.
    if (const ElemExtendedInfo* from = piece->Extended()) {
      ElemExtendedInfo& to = copy->ExtendedForUpdate();
      to.edges = from->edges;
      to.faces = from->faces;
      to.faceFlags = from->faceFlags;
      to.midPoint = from->midPoint;
    }
    // The neighbouring volume elements are shared by pointer with the piece, not copied.
    copy->volElems[0] = piece->volElems[0];
    copy->volElems[1] = piece->volElems[1];
    copies.Push_back(copy);
  }
  StdVector<UInt> numbers;
  try {
    grid->AddSurfElems(intersectionRegion, copies, numbers);
  } catch (...) {
    // Copies that already have an element number are left to the grid; only those still at 0 are
    // deleted here.
    for (SurfElem* copy : copies)
      if (copy->elemNum == 0)
        delete copy;
    throw;
  }
  grid->EnterRegionElemDims(regionName, copies);
}

// A fixed interface that has its elements is left untouched. Otherwise the pieces go first, then
// the stored copies, and last the nodes that both may be connected to.
void MortarInterface::ResetIntersection() {
  if (!isMoving && elemList->GetSize() != 0)
    return;
  elemList->Clear(true);
  if (intersectionRegion >= 0 && storeIntegrationGrid)
    grid->DeleteElemsOfRegion(intersectionRegion);
  const std::string nodeListName = name + "_nodes";
  StdVector<std::string> names;
  // The list exists only if the last run made new nodes, so it is looked up before it is deleted.
  grid->GetListNodeNames(names);
  for (const std::string& listed : names)
    if (listed == nodeListName) {
      grid->DeleteNamedNodes(nodeListName);
      break;
    }
  // Set even when there was nothing to delete; it lets the next ComputeIntersection of a moving
  // interface run.
  resetDone = true;
}

} // namespace Tessaron

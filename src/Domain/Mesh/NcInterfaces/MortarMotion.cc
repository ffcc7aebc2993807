/*
 * Puts one side of a non-conforming mesh interface in motion, using offset expressions for the
 * axes of a coordinate system. SetMotion has to run first: it picks the moving side, goes through
 * SetRotation or SetDisplacements to SetOffsetExpressions, and stores the rest positions of the
 * moving nodes in global and local coordinates. UpdateMovingNodes then evaluates the expressions,
 * adds the offsets to the local rest positions and hands the resulting global displacements to the
 * grid. Both share isMoving; while it is false, no node is displaced.
 */
#include <cstdio>
#include <limits>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"

#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "General/Exception.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

namespace {

//! The domain a motion needs for its coordinate system and parser.
Domain& MotionDomain(const std::string& name, const char* what) {
  if (domain == nullptr)
    RaiseError("ncInterface '" << name << "': " << what << " needs a domain, and none exists");
  return *domain;
}

//! A number as the offset expressions write it: 15 digits after the point.
std::string Scientific(double value) {
  // The longest finite result, such as -1.797693134862316e+308, takes 23 characters and the
  // terminator, so it fits.
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

} // namespace

// With neither a rotation nor a generalMotion node the interface stays at rest; if both are given,
// rotation wins and generalMotion is not read.
void MortarInterface::SetMotion(std::shared_ptr<ParamNode> param) {
  std::shared_ptr<ParamNode> motion = param->Get("rotation", ParamNode::PASS);
  const bool rotating = motion != nullptr;
  if (!motion)
    motion = param->Get("generalMotion", ParamNode::PASS);
  if (motion) {
    motion->GetValue("coordSysId", coordSysId);
    coordSys = MotionDomain(name, "a moving interface").GetCoordSystem(coordSysId);
    std::string side;
    motion->Get("movingSide", ParamNode::INSERT);
    motion->GetValue("movingSide", side, ParamNode::PASS);
    if (side == "primary")
      movingRegion = primaryVolRegion;
    else if (side == "secondary")
      movingRegion = secondaryVolRegion;
    else
      RaiseError("ncInterface '" << name << "': movingSide must be 'primary' or 'secondary', not '"
                 << side << "'");
    std::string ale;
    motion->GetValue("ALESystem", ale);
    // Exactly "yes" switches the option on; any other text counts as off.
    aleSystem = ale == "yes";
    if (aleSystem && !rotating) {
      RaiseWarning("You activated the ALESystem in a non-rotational domain. This is not supported "
                   "yet.ALESystem will be deactivated!");
      aleSystem = false;
    }
  }
  std::string passive;
  param->GetValue("passiveGeomUpdate", passive);
  passiveGeomUpdate = passive == "yes";
  if (passiveGeomUpdate) {
    if (!motion)
      RaiseError("You must specify which side is moved when passiveGeomUpdate is activated!");
    RaiseWarning("You activated passiveGeomUpdate. Mortar interface will not move actively but "
                 "will be updated at every timestep. The specified motion will be ignored!");
    // Set before the expressions are read, so that constant ones still pass the stationary check
    // below and the node lists get filled. UpdateMovingNodes returns early for passive interfaces.
    isMoving = true;
  }
  if (!motion)
    return;
  if (rotating)
    SetRotation(motion);
  else
    SetDisplacements(motion);
  if (!isMoving) {
    RaiseWarning("You supplied constant expressions for displacements for moving ncInterface '"
                 << name << "'. The interface is assumed stationary.");
    return;
  }
  grid->GetNodesByRegion(movingNodes, movingRegion);
  ReadConnectedRegions(motion);
  // The connected regions must be in movingNodes by now, since the zero vector needs dim entries
  // for each moving node.
  grid->SetNodeOffsets(movingNodes, Vector<double>(coordSys->GetDim() * movingNodes.GetSize(), 0.0));
  const int n = static_cast<int>(movingNodes.GetSize());
  movingNodesGlobal.Resize(movingNodes.GetSize());
  movingNodesLocal.Resize(movingNodes.GetSize());
#pragma omp parallel for num_threads(numThreads) schedule(static)
  for (int i = 0; i < n; ++i) {
    // These rest positions are the reference for all later displacements.
    grid->GetNodeCoordinate(movingNodesGlobal[i], movingNodes[i], false);
    coordSys->Global2LocalCoord(movingNodesLocal[i], movingNodesGlobal[i]);
  }
}

void MortarInterface::SetRotation(std::shared_ptr<ParamNode> motion) {
  // The angle has to be the second component because the rotation is written to expressions[1],
  // the zero-based slot of the same component.
  if (coordSys->GetDim() < 2 || coordSys->GetDofName(2) != "phi")
    RaiseError("For a rotating ncInterface the coordinate system must be either polar (in 2D) of "
               "cylindrical (3D).");
  double rpm = 0.0;
  motion->GetValue("rpm", rpm);
  StdVector<std::string> expressions(coordSys->GetDim(), std::string());
  // One revolution per minute is 360 / 60 = 6 degrees per second, so 50 rpm becomes
  // "3.000000000000000e+02*t". The other components stay empty and get no offset.
  expressions[1] = Scientific(6.0 * rpm) + "*t";
  SetOffsetExpressions(expressions);
  // Comes after SetOffsetExpressions, which sets the parser that the velocity function is built
  // with.
  if (aleSystem)
    SetAleVelocity(rpm);
}

void MortarInterface::SetAleVelocity(double rpm) {
  const auto* cylindric = dynamic_cast<const CylindricCoordSystem*>(coordSys);
  // Loaded once, so the pointer tested below is the one that is called.
  AleVelocityFactory factory = aleVelocityFactory.load();
  if (!cylindric || !factory)
    RaiseError("ncInterface '" << name << "': the ALE velocity of a rotating interface needs "
               << (cylindric ? "the coefficient-function library, which this program does not use"
                             : "a polar or cylindrical coordinate system"));
  // -2 pi w times the distance from the axis, in the first two local
  // directions; a 2-D (polar) system has no third coordinate terms.
  const Vector<double>& o = cylindric->GetOrigin();
  const Matrix<double>& R = cylindric->GetRotationMatrix();
  const UInt dim = coordSys->GetDim();
  static const char* const axes[3] = {"x", "y", "z"};
  // Builds the text of one squared local coordinate: the point minus the origin, multiplied by the
  // given row of the rotation matrix. Rows 0 and 1 together give the squared distance from the
  // axis.
  auto localComponent = [&](UInt row) {
    std::string text = "(";
    for (UInt d = 0; d < dim; ++d)
      text += std::string(d > 0 ? "+" : "") + "(" + axes[d] + "-" + Scientific(o[d]) + ")*" +
              Scientific(R[row][d]);
    return text + ")^2";
  };
  StdVector<std::string> velocity(dim, std::string("0.0"));
  // Dividing by 60 turns rpm into revolutions per second. At 600 rpm and distance 0.1 the value is
  // -2 * pi * 10 * 0.1, about -6.28, in the angular component; the others stay "0.0".
  velocity[1] = "-2*pi*" + Scientific(rpm / 60.0) + "*sqrt(" + localComponent(0) + " + " +
                localComponent(1) + " )";
  aleVelocity = factory(parser, velocity, coordSys);
}

void MortarInterface::SetDisplacements(std::shared_ptr<ParamNode> motion) {
  // The presence of displace3 alone decides between two and three expressions, so a 3-D coordinate
  // system without it fails the dimension check below.
  StdVector<std::string> expressions(motion->Has("displace3") ? 3 : 2, std::string());
  motion->GetValue("displace1", expressions[0]);
  motion->GetValue("displace2", expressions[1]);
  if (expressions.GetSize() == 3)
    motion->GetValue("displace3", expressions[2]);
  if (expressions.GetSize() != coordSys->GetDim())
    RaiseError("You specified " << expressions.GetSize() << " displace expressions for a moving "
               "interface, for a " << coordSys->GetDim() << " dimensional problem.\nYou must "
               "provide exactly as many math parser expressions as there are dimensions in the "
               "coordinate system.");
  SetOffsetExpressions(expressions);
}

void MortarInterface::SetOffsetExpressions(const StdVector<std::string>& expressions) {
  parser = MotionDomain(name, "a moving interface").GetMathParser();
  parserLife = ParserLifetime(parser);
  for (UInt i = 0; i < 3; ++i) {
    // Handle 0 marks an axis without an expression; UpdateMovingNodes takes its offset as zero.
    offsetHandles[i] = 0;
    if (i >= coordSys->GetDim() || i >= expressions.GetSize() || expressions[i].empty())
      continue;
    offsetHandles[i] = parser->GetNewHandle(true);
    parser->SetExpr(offsetHandles[i], expressions[i]);
    // One expression that uses t is enough to set the interface moving. A constant one keeps its
    // handle, so beside a moving axis its value is still added at each update.
    if (parser->IsVariableUsed(offsetHandles[i], "t"))
      isMoving = true;
    else
      RaiseWarning("Offset expression '" << expressions[i]
                   << "' is not time dependent. Motion remains deactivated.");
  }
}

// Region names are separated by white space; an empty setting adds nothing. A node shared with a
// region already listed is appended again, which is harmless to the result because both entries
// have the same rest position and so get the same displacement.
void MortarInterface::ReadConnectedRegions(std::shared_ptr<ParamNode> motion) {
  std::string names;
  motion->GetValue("connectedRegions", names, ParamNode::PASS);
  std::istringstream pieces(names);
  std::string regionName;
  while (pieces >> regionName)
    connectedRegions.Push_back(grid->GetRegionId(regionName, false));
  for (RegionIdType region : connectedRegions) {
    StdVector<UInt> nodes;
    grid->GetNodesByRegion(nodes, region);
    for (UInt node : nodes)
      movingNodes.Push_back(node);
  }
}

// Does nothing until resetDone is set, and leaves that flag as it is. Displacements are measured
// from the rest positions, so repeated calls at the same time give the same result instead of
// adding up.
void MortarInterface::UpdateMovingNodes() {
  if (!isMoving || passiveGeomUpdate || !resetDone)
    return;
  // Guards the cast below: the loops count with a signed int.
  if (movingNodes.GetSize() > UInt(std::numeric_limits<int>::max()))
    RaiseError("MortarInterface: the number of nodes in the grid exceeds the integer limits!");
  const int n = static_cast<int>(movingNodes.GetSize());
  const UInt dim = coordSys->GetDim();
  Vector<double> displacement(dim * movingNodes.GetSize(), 0.0);
  double offsets[3] = {0.0, 0.0, 0.0};
  // The offsets are the same for all nodes, so the parser is evaluated once per axis, outside the
  // parallel loop.
  for (UInt j = 0; j < dim; ++j)
    offsets[j] = offsetHandles[j] != 0 ? parser->Eval(offsetHandles[j]) : 0.0;
  // In the default system the offsets are used directly as global displacements. Entries are
  // grouped by node: in 2-D, the second component of node index 3 is at 3 * 2 + 1 = 7.
  if (coordSysId == "default") {
    for (int i = 0; i < n; ++i)
      for (UInt j = 0; j < dim; ++j)
        displacement[i * dim + j] = offsets[j];
  } else {
#pragma omp parallel for num_threads(numThreads) schedule(static)
    for (int i = 0; i < n; ++i) {
      // A local offset gives each node its own global displacement. In an unrotated polar system
      // at the origin, a node at radius 2 and angle 0 turned by 90 degrees goes from (2, 0) to (0,
      // 2), a displacement of (-2, 2).
      Vector<double> local = movingNodesLocal[i], global;
      for (UInt j = 0; j < dim && j < local.GetSize(); ++j)
        local[j] += offsets[j];
      coordSys->Local2GlobalCoord(global, local);
      for (UInt j = 0; j < dim; ++j)
        displacement[i * dim + j] = global[j] - movingNodesGlobal[i][j];
    }
  }
  grid->SetNodeOffsets(movingNodes, displacement);
}

} // namespace Tessaron

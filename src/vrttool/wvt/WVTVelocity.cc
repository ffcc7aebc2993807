// The acoustic velocity of a mode given as an acoustic potential: minus the
// gradient of the potential, interpolated on the nodes of its grid.
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunctionBOp.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BaseBOperator.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "vrttool/ParseXmlOrJson.hh"
#include "vrttool/wvt/WVT.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

//! The space of the velocity: nodal Lagrange elements of the grid's order.
const char* const velocitySpaceInfo = "{\"infoNode\":{\n"
                                      "\"h1Nodal\":{\"regionList\":{\"default\":{\"order\":\"\"}}}}}\n";

// Called once for the element-wise gradient and once for the nodal function, so both carry the
// same component names, unit and vector shape and differ only in definedOn.
std::shared_ptr<ResultInfo> VelocityInfo(const StdVector<std::string>& dofNames,
                                         ResultInfo::EntityUnknownType definedOn) {
  auto info = std::make_shared<ResultInfo>();
  info->resultType = ACOU_VELOCITY;
  info->resultName = SolutionTypeEnum.ToString(ACOU_VELOCITY);
  info->dofNames = dofNames;
  info->unit = GetSolutionTypeUnit(ACOU_VELOCITY);
  info->entryType = ResultInfo::VECTOR;
  info->definedOn = definedOn;
  return info;
}

} // namespace

void WVT::CreateVelocityFunction(std::shared_ptr<BaseFeFunction> in,
                                 std::shared_ptr<BaseBOperator> op,
                                 std::shared_ptr<FeFunction<Complex>>& out) {
  // The factor -1 makes the coefficient yield the negated result of op on the potential: a
  // gradient of (2, 0, -1) becomes (-2, 0, 1).
  const auto coef = std::make_shared<CoefFunctionBOp<Complex>>(
      in, VelocityInfo(dofNames, ResultInfo::ELEMENT), Complex(-1.0, 0.0));
  const std::set<int> regions = in->GetRegions();
  for (int region : regions)
    coef->AddBOp(op.get(), region, "");

  // A second info object, separate from the coefficient's, because it is tied to the new function
  // further down.
  const std::shared_ptr<ResultInfo> nodeInfo = VelocityInfo(dofNames, ResultInfo::NODE);
  auto spaceNode = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::AUTO);
  spaceNode->SetName("feSpaceNode");
  const std::shared_ptr<ParamNode> infoNode = ParseXmlOrJson(velocitySpaceInfo, "infoNode");
  const std::shared_ptr<FeSpace> space =
      FeSpace::CreateInstance(spaceNode, infoNode, FeSpace::SPACE_H1, in->GetGrid(), false);
  // The space description holds just a default entry, so that one is read instead of entries per
  // region.
  space->ReadDefaultRegion();

  auto velocity = std::make_shared<FeFunction<Complex>>(mathParser.get());
  // From here the caller's pointer refers to the new function, even if a later step throws; the
  // function it held before is released by this scope on return.
  out.swap(velocity);
  out->SetGrid(in->GetGrid());
  out->SetFeSpace(space);
  space->SetFeFunction(out);
  out->SetResultInfo(nodeInfo);
  nodeInfo->feFunction = out;
  const BaseFeFunction::EntityLists lists = in->GetEntityLists();
  // Taking the entity lists of the potential keeps the velocity defined on the same entities as
  // its source.
  for (const std::shared_ptr<EntityList>& list : lists)
    out->AddEntityList(list);
  out->SetExternalData(coef, lists);
  out->SetFctId(-999);
  // Order matters: the space is finalised before the function that uses it, and the external data
  // set above is applied only once both are ready.
  space->Finalize();
  out->Finalize();
  out->ApplyExternalData();
}

} // namespace Tessaron

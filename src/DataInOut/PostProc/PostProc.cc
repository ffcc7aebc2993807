/*
 * Holds the groundwork shared by results that are derived from other results. BuildOutput stores
 * the input, asks DetermineOutputList which entities the output lives on, copies the input's
 * descriptor under a new name and gets a real or complex container from NewResultOfEntryType.
 * InputFunction reads the stored input, so inputResult must be set before it is called. The keys
 * common to the methods are read separately by ReadCommonKeys.
 */
#include "DataInOut/PostProc/PostProc.hh"

#include <complex>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "General/Exception.hh"
#include "Utils/TextHelpers.hh"

namespace Tessaron {

PostProc::PostProc(Grid* grid) : grid(grid) {}

PostProc::~PostProc() = default;

std::shared_ptr<BaseResult> NewResultOfEntryType(MatrixEntryType type) {
  if (type == DOUBLE)
    return std::make_shared<Result<double>>();
  // Any entry type other than DOUBLE gets a complex container, so code that casts the result must
  // test for DOUBLE in the same way.
  return std::make_shared<Result<std::complex<double>>>();
}

void PostProc::DetermineOutputList(std::shared_ptr<EntityList>& outList,
                                   ResultInfo::EntityUnknownType& outDefinedOn,
                                   const std::shared_ptr<EntityList>& inList,
                                   ResultInfo::EntityUnknownType inDefinedOn, ReductionType red) {
  if (red != SPACE) {
    outList = inList;
    outDefinedOn = inDefinedOn;
    return;
  }
  // Set on the object rather than returned; a later call with another reduction does not clear it.
  historyResult = true;
  const EntityList::ListType type = inList->GetType();
  const bool reducible = type == EntityList::NODE_LIST || type == EntityList::ELEM_LIST ||
                         type == EntityList::SURF_ELEM_LIST;
  if (!reducible || inList->GetDefineType() != EntityList::REGION)
    RaiseError("Not yet implemented");
  outDefinedOn = ResultInfo::REGION;
  outList = grid->GetEntityList(EntityList::REGION_LIST, inList->GetName());
}

void PostProc::BuildOutput(const std::shared_ptr<BaseResult>& input,
                           const std::string& nameSuffix) {
  inputResult = input;
  // A copy, because the name and defined-on type change below while the input's own descriptor
  // must keep its values.
  auto info = std::make_shared<ResultInfo>(*input->resultInfo);
  std::shared_ptr<EntityList> list;
  DetermineOutputList(list, info->definedOn, input->entityList, input->resultInfo->definedOn,
                      reduction);
  info->resultName += nameSuffix;
  outputResult = NewResultOfEntryType(input->GetEntryType());
  outputResult->resultInfo = info;
  outputResult->entityList = list;
}

// All names are checked before out is touched. For "plane" with names y, x and expressions a, b
// the result is b, a. For "3d" with names x, z there are only two slots, z has index 2, and the
// call is refused. out must not be the same vector as exprs, which is still read while the slots
// are written.
void PostProc::OrderByCoordinate(const std::string& geometryType, const char* axiMessage,
                                 const StdVector<std::string>& names,
                                 const StdVector<std::string>& exprs, StdVector<std::string>& out,
                                 const std::string& refusal) {
  StdVector<std::string> coords;
  if (geometryType == "3d")
    coords = StdVector<std::string>{"x", "y", "z"};
  else if (geometryType == "plane")
    coords = StdVector<std::string>{"x", "y"};
  else if (geometryType == "axi")
    RaiseError(axiMessage);
  const UInt n = exprs.GetSize();
  for (UInt j = 0; j < names.GetSize(); ++j)
    if (coords.Find(names[j], true) >= n)
      RaiseError(refusal << ": its dof '" << names[j] << "' is not one of the first " << n
                         << " coordinate names");
  out.Resize(n);
  for (UInt i = 0; i < coords.GetSize() && i < n; ++i)
    for (UInt j = 0; j < names.GetSize(); ++j)
      if (names[j] == coords[i])
        out[i] = exprs[j];
}

std::shared_ptr<BaseFeFunction> PostProc::InputFunction(const char* purpose) const {
  // Only a finite-element function knows the PDE that computes it; results
  // read from files link to none, so their coefficients cannot be taken.
  const ResultInfo& info = *inputResult->resultInfo;
  // The descriptor holds a weak link, so the locked pointer is returned to keep the function alive
  // while the caller uses it.
  std::shared_ptr<BaseFeFunction> function = info.feFunction.lock();
  if (!function)
    RaiseError("Cannot " << purpose << " result '" << info.resultName
               << "': it is carried by no finite-element function of a PDE");
  if (function->GetPDE() == nullptr)
    RaiseError("Cannot " << purpose << " result '" << info.resultName
               << "': its finite-element function belongs to no PDE");
  return function;
}

void PostProc::ReadCommonKeys(const std::shared_ptr<ParamNode>& method) {
  method->GetValue("postProcId", postProcId, ParamNode::MUST_EXIST);
  method->GetValue("writeResult", writeResult, ParamNode::MUST_EXIST);
  std::string ids;
  method->GetValue("outputIds", ids, ParamNode::MUST_EXIST);
  SplitString(ids, outputIds, ',');
}

} // namespace Tessaron

// The post-processing factory: one object per method element of a section.
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/PostProc/PostProc.hh"
#include "DataInOut/PostProc/PostProcFunc.hh"
#include "DataInOut/PostProc/PostProcL2Norm.hh"
#include "DataInOut/PostProc/PostProcReduce.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Only the exact text "space" selects SPACE; every other text gives STEPS. The key itself must be
// present.
PostProc::ReductionType ReadReduction(const std::shared_ptr<ParamNode>& method) {
  std::string reduction;
  method->GetValue("reduction", reduction, ParamNode::MUST_EXIST);
  return reduction == "space" ? PostProc::SPACE : PostProc::STEPS;
}

// Picks the class by the element's name and returns the object with its own keys already read; the
// common keys are left to GeneratePostProcs. An unknown name raises an error, which is why no
// return follows it.
std::shared_ptr<PostProc> MakeMethod(const std::shared_ptr<ParamNode>& method, Grid* grid) {
  const std::string& name = method->GetName();
  if (name == "sum")
    return std::make_shared<PostProcSum>(grid, ReadReduction(method));
  if (name == "max")
    return std::make_shared<PostProcMax>(grid, ReadReduction(method));
  if (name == "function") {
    auto func = std::make_shared<PostProcFunc>(grid);
    func->ReadKeys(method);
    return func;
  }
  if (name == "L2Norm") {
    auto norm = std::make_shared<PostProcL2Norm>(grid);
    norm->ReadKeys(method);
    return norm;
  }
  if (name == "limit") {
    auto limit = std::make_shared<PostProcLimit>(grid);
    // Both limits are optional: a setter is called only when its key is present, so an absent
    // limit keeps whatever PostProcLimit starts with.
    if (method->Has("lowerLimit"))
      limit->SetLowerLimit(method->Get("lowerLimit")->As<double>());
    if (method->Has("upperLimit"))
      limit->SetUpperLimit(method->Get("upperLimit")->As<double>());
    return limit;
  }
  RaiseError("Postprocessing method with name '" << name << "' is not known.");
}

} // namespace

void GeneratePostProcs(const std::shared_ptr<ParamNode>& section, Grid* grid,
                       StdVector<std::shared_ptr<PostProc>>& out) {
  // A copy: reading keys may insert children into the section.
  const ParamNode::List children = section->GetChildren();
  for (const auto& method : children) {
    if (method->GetName() == "id")
      continue;
    std::shared_ptr<PostProc> proc = MakeMethod(method, grid);
    // Read before the append, so a method whose common keys fail never reaches out, while the ones
    // before it stay there.
    proc->ReadCommonKeys(method);
    out.Push_back(proc);
  }
}

} // namespace Tessaron

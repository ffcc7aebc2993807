// The one way to create a space: the polynomial kind comes from the
// polynomial entries that the function's regions reference, the class from
// the space type and that kind.
#include <algorithm>
#include <vector>

#include "FeBasis/FeSpace/FeSpace.hh"
#include "FeBasis/FeSpace/FeSpaceConst.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "FeBasis/FeSpace/FeSpaceL2Nodal.hh"

namespace Tessaron {

namespace {

//! The polynomial kind of the entries of fePolynomialList that the function
//! references: Lagrange when there is no list or no referenced entry.
FeSpace::PolyType ReferencedPolyType(ParamNode& paramNode) {
  // Lookups with PASS hand back null for a missing element, which the tests below rely on. Without
  // a polynomial list the region lists are never searched, so their absence raises only when a
  // polynomial list exists.
  std::shared_ptr<ParamNode> polyList = paramNode.GetRoot()->Get("fePolynomialList", ParamNode::PASS);
  if (!polyList)
    return FeSpace::POLY_LAGRANGE;
  std::shared_ptr<ParamNode> regionList = paramNode.Get("regionList", ParamNode::PASS);
  if (!regionList)
    regionList = paramNode.Get("surfRegionList", ParamNode::PASS);
  if (!regionList)
    RaiseError("Could not find <regionList> or <surfaceRegionList> element");

  // ids collects the entries seen so far, so a repeated id raises even if no region refers to it;
  // referenced keeps only the entries in use, in list order.
  std::vector<std::string> ids;
  std::vector<std::shared_ptr<ParamNode>> referenced;
  const ParamNode::List& entries = polyList->GetChildren();
  for (UInt i = 0; i < entries.GetSize(); ++i) {
    const std::string id = entries[i]->Get("id")->As<std::string>();
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
      RaiseError("Polynomial ID '" << id << "' defined multiple times");
    ids.push_back(id);
    const bool used = regionList->HasByVal("region", "polyId", id) || regionList->HasByVal("surfRegion", "polyId", id) ||
                      paramNode.HasByVal("velPolyId", id) || paramNode.HasByVal("presPolyId", id);
    if (used && std::find(referenced.begin(), referenced.end(), entries[i]) == referenced.end())
      referenced.push_back(entries[i]);
  }
  if (referenced.empty())
    return FeSpace::POLY_LAGRANGE;
  // An entry's element name is its polynomial kind. The first referenced entry sets the kind and
  // the others must match it: two Legendre entries with different ids pass, a Lagrange and a
  // Legendre entry raise. Unreferenced entries are not compared.
  const FeSpace::PolyType kind = PolyTypeEnum.Parse(referenced[0]->GetName());
  for (std::size_t i = 1; i < referenced.size(); ++i) {
    const FeSpace::PolyType other = PolyTypeEnum.Parse(referenced[i]->GetName());
    if (other != kind)
      RaiseError("Can not mix '" << PolyTypeEnum.ToString(kind) << "' and '" << PolyTypeEnum.ToString(other)
                 << "' spaces in one PDE.");
  }
  return kind;
}

} // namespace

// The kind is worked out before the switch, so duplicate ids or mixed kinds raise for every space
// type, even one that then ignores the kind.
std::shared_ptr<FeSpace> FeSpace::CreateInstance(std::shared_ptr<ParamNode> paramNode,
                                                 std::shared_ptr<ParamNode> infoNode, SpaceType type, Grid* grid,
                                                 bool hasElems) {
  if (!paramNode)
    RaiseError("FeSpace::CreateInstance: the space needs a parameter node");
  const PolyType kind = ReferencedPolyType(*paramNode);
  switch (type) {
  case SPACE_UNDEF:
    RaiseError("Can not create unknown function space");
  case SPACE_CONSTANT:
    return std::make_shared<FeSpaceConst>(paramNode, infoNode, grid, hasElems);
  case SPACE_H1:
    if (kind == POLY_LAGRANGE)
      return std::make_shared<FeSpaceH1Nodal>(paramNode, infoNode, grid);
    return std::make_shared<FeSpaceH1Hi>(paramNode, infoNode, grid);
  case SPACE_HCURL:
    return std::make_shared<FeSpaceHCurlHi>(paramNode, infoNode, grid);
  case SPACE_HDIV:
  case SPACE_L2:
    // The class built in this branch is nodal, so another kind is refused rather than quietly
    // replaced by Lagrange.
    if (kind != POLY_LAGRANGE)
      RaiseError("Higher order L2 space not defined yet");
    return std::make_shared<FeSpaceL2Nodal>(paramNode, infoNode, grid);
  default:
    // A type with no case above yields null instead of an error, so callers have to test for it.
    return nullptr;
  }
}

} // namespace Tessaron

/*
 * Resolves the iterator's current position to an entity by asking the list it was made from.
 * Element access branches on the list type, while node, region and name access test whether the
 * matching list pointer was set; a request that the list kind cannot answer raises an error.
 * Positions are not compared with the size here, so callers check IsEnd first.
 */
#include "Domain/Mesh/EntityIterator.hh"

#include <string>

#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NameList.hh"
#include "Domain/Mesh/NcSurfElemList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Accepts the same three kinds as GetElem, so a true result means GetElem will not reject the
// type.
bool EntityIterator::IsElemIterator() const {
  return type_ == EntityListEnums::ELEM_LIST || type_ == EntityListEnums::SURF_ELEM_LIST ||
         type_ == EntityListEnums::NC_ELEM_LIST;
}

Elem* EntityIterator::GetElem() const {
  switch (type_) {
  case EntityListEnums::ELEM_LIST:
    return elemList_->GetElem(pos_);
  case EntityListEnums::SURF_ELEM_LIST:
    return surfElemList_->GetSurfElem(pos_);
  case EntityListEnums::NC_ELEM_LIST:
    return ncSurfElemList_->GetNcSurfElem(pos_);
  default:
    RaiseError("type " << static_cast<int>(type_) << " not implemented");
  }
}

UInt EntityIterator::GetElemNum() const {
  // Reads the stored number directly and so skips the grid lookup that GetElem would make.
  if (type_ == EntityListEnums::ELEM_LIST)
    return elemList_->GetElemNums()[pos_];
  return GetElem()->elemNum;
}

SurfElem* EntityIterator::GetSurfElem() const {
  switch (type_) {
  case EntityListEnums::SURF_ELEM_LIST:
    return surfElemList_->GetSurfElem(pos_);
  case EntityListEnums::NC_ELEM_LIST:
    return ncSurfElemList_->GetNcSurfElem(pos_);
  default:
    RaiseError("type " << static_cast<int>(type_) << " not implemented for GetSurfElem");
  }
}

UInt EntityIterator::GetNode() const {
  if (!nodeList_)
    RaiseError("type " << static_cast<int>(type_) << " not implemented for GetNode");
  return nodeList_->GetNodes()[pos_];
}

int EntityIterator::GetRegion() const {
  if (!regionList_)
    RaiseError("type " << static_cast<int>(type_) << " not implemented for GetRegion");
  return regionList_->GetRegions()[pos_];
}

const std::string& EntityIterator::GetName() const {
  if (!nameList_)
    RaiseError("type " << static_cast<int>(type_) << " not implemented for GetName");
  return nameList_->GetNames()[pos_];
}

std::string EntityIterator::GetIdString() const {
  switch (type_) {
  case EntityListEnums::ELEM_LIST:
  case EntityListEnums::SURF_ELEM_LIST:
  case EntityListEnums::NC_ELEM_LIST:
    return std::to_string(GetElemNum());
  case EntityListEnums::NODE_LIST:
    return std::to_string(GetNode());
  case EntityListEnums::REGION_LIST:
    return grid_->GetRegionName(GetRegion());
  // Gives the name of the list, not of the entry, so the id does not change with the position.
  case EntityListEnums::NAME_LIST:
    return nameList_->GetName();
  default:
    RaiseError("Not implemented");
  }
}

} // namespace Tessaron

/*
 * Defines the two entity-list tables empty and fills them at run time, so lookups before
 * InitEntityListEnums find no names.
 */
#include "General/EntityListTypes.hh"

namespace Tessaron {

Enum<EntityListEnums::ListType> EntityListTypeEnum;
Enum<EntityListEnums::DefineType> EntityListDefineTypeEnum;

void InitEntityListEnums() {
  EntityListTypeEnum.SetDescription("EntityList::ListType");
  EntityListTypeEnum.Add(EntityListEnums::ELEM_LIST, "elemList", true);
  // The check is off for this value because it would reject the second name. The name added first
  // is the one printed: ToString(SURF_ELEM_LIST) gives "surfElemList", while "surfRegion" also
  // parses to 2.
  EntityListTypeEnum.Add(EntityListEnums::SURF_ELEM_LIST, "surfElemList", false);
  EntityListTypeEnum.Add(EntityListEnums::SURF_ELEM_LIST, "surfRegion", false);
  EntityListTypeEnum.Add(EntityListEnums::NC_ELEM_LIST, "ncElemList", true);
  EntityListTypeEnum.Add(EntityListEnums::NODE_LIST, "nodeList", true);
  EntityListTypeEnum.Add(EntityListEnums::NAME_LIST, "nameList", true);
  EntityListTypeEnum.Add(EntityListEnums::REGION_LIST, "regionList", false);
  EntityListTypeEnum.Add(EntityListEnums::REGION_LIST, "region", false);
  EntityListTypeEnum.Add(EntityListEnums::NUMBER_LIST, "numberList", true);
  EntityListTypeEnum.Add(EntityListEnums::COIL_LIST, "coilList", true);

  EntityListDefineTypeEnum.SetDescription("EntityList::DefineType");
  EntityListDefineTypeEnum.Add(EntityListEnums::NO_TYPE, "no_type", true);
  // "region" does not clash with the list kind of that name, as each table checks only its own
  // entries.
  EntityListDefineTypeEnum.Add(EntityListEnums::REGION, "region", true);
  EntityListDefineTypeEnum.Add(EntityListEnums::NAMED_NODES, "named_nodes", true);
  EntityListDefineTypeEnum.Add(EntityListEnums::NAMED_ELEMS, "named_elems", true);
}

} // namespace Tessaron

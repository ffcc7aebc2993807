#ifndef TESSARON_GENERAL_ENTITYLISTTYPES_HH
#define TESSARON_GENERAL_ENTITYLISTTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of the entity lists of the mesh: the kind of a list and how it
//! was defined. The tables are created empty before main runs and filled once
//! by InitEntityListEnums (through SetToolEnums).
//!
//! Enumerators are the table names in upper case with underscores at word
//! breaks; enumerations at namespace level whose names would clash carry a
//! short prefix. Every enumeration has `int` as its underlying type, so a value
//! read from a file can be held (and reported as unknown) without undefined
//! behaviour. The comment after each enumerator shows its name in the table.
//!
//! Enumerations that belong to a class of a later subsystem live in a holder
//! struct named after that class with the ending "Enums" (for example
//! `BaseFEEnums`). The class inherits its holder, so `BaseFE::EntityType` and
//! `BaseFE::VERTEX` both name the same thing as `BaseFEEnums::EntityType` and
//! `BaseFEEnums::VERTEX`; the name tables are declared on the holder's types.

namespace Tessaron {

//! Enumerations of the entity lists `EntityList`.
struct EntityListEnums {
  enum ListType : int {
    ELEM_LIST = 1,      // "elemList"
    SURF_ELEM_LIST = 2, // "surfElemList", "surfRegion"
    NC_ELEM_LIST = 3,   // "ncElemList"
    NODE_LIST = 4,      // "nodeList"
    REGION_LIST = 5,    // "regionList", "region"
    COIL_LIST = 6,      // "coilList"
    NUMBER_LIST = 7,    // "numberList"
    NAME_LIST = 8,      // "nameList"
  };

  enum DefineType : int {
    NO_TYPE = 0,     // "no_type"
    REGION = 1,      // "region"
    NAMED_NODES = 2, // "named_nodes"
    NAMED_ELEMS = 3, // "named_elems"
  };
};

extern Enum<EntityListEnums::ListType> EntityListTypeEnum; // "EntityList::ListType"
extern Enum<EntityListEnums::DefineType> EntityListDefineTypeEnum; // "EntityList::DefineType"

//! Fills both tables; "surfRegion" and "region" are further names of
//! SURF_ELEM_LIST and REGION_LIST. A second call raises the clash error.
void InitEntityListEnums();

} // namespace Tessaron

#endif

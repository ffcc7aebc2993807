#ifndef TESSARON_GENERAL_ELEMENTTYPES_HH
#define TESSARON_GENERAL_ELEMENTTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of element types, reference shapes, geometric mappings, the
//! entities that carry shape functions, integration methods and
//! non-conforming interfaces. The tables are filled before main runs.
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

enum FEType : int {
  ET_UNDEF = 0,       // "UNDEF"
  ET_POINT = 1,       // "POINT"
  ET_LINE2 = 2,       // "LINE2"
  ET_LINE3 = 3,       // "LINE3"
  ET_TRIA3 = 4,       // "TRIA3"
  ET_TRIA6 = 5,       // "TRIA6"
  ET_QUAD4 = 6,       // "QUAD4"
  ET_QUAD8 = 7,       // "QUAD8"
  ET_QUAD9 = 8,       // "QUAD9"
  ET_TET4 = 9,        // "TET4"
  ET_TET10 = 10,      // "TET10"
  ET_HEXA8 = 11,      // "HEXA8"
  ET_HEXA20 = 12,     // "HEXA20"
  ET_HEXA27 = 13,     // "HEXA27"
  ET_PYRA5 = 14,      // "PYRA5"
  ET_PYRA13 = 15,     // "PYRA13"
  ET_WEDGE6 = 16,     // "WEDGE6"
  ET_WEDGE15 = 17,    // "WEDGE15"
  ET_WEDGE18 = 18,    // "WEDGE18"
  ET_PYRA14 = 19,     // "PYRA14"
  ET_POLYGON = 20,    // "POLYGON"
  ET_POLYHEDRON = 21, // "POLYHEDRON"
};

enum ShapeType : int {
  ST_UNDEF = 0,       // "UNDEF"
  ST_POINT = 1,       // "POINT"
  ST_LINE = 2,        // "LINE"
  ST_TRIA = 3,        // "TRIA"
  ST_QUAD = 4,        // "QUAD"
  ST_TET = 5,         // "TET"
  ST_HEX = 6,         // "HEX"
  ST_PYRA = 7,        // "PYRA"
  ST_WEDGE = 8,       // "WEDGE"
  ST_POLYGON = 9,     // "POLYGON"
  ST_POLYHEDRON = 10, // "POLYHEDRON"
};

enum ShapeMapType : int {
  NO_TYPE = 0,          // "NO_TYPE"
  LAGRANGE = 1,         // "LAGRANGE"
  LAGRANGE_BLENDED = 2, // "LAGRANGE_BLENDED"
  ANALYTICAL = 3,       // "ANALYTICAL"
};

enum NcFormulationType : int {
  NC_NONE = 0,    // "none"
  NC_MORTAR = 1,  // "Mortar"
  NC_NITSCHE = 2, // "Nitsche"
};

enum LagrangeMultiplierType : int {
  LM_STANDARD = 0,     // "standard"
  LM_DUAL_DISCONT = 1, // "dualDiscont"
  LM_DUAL_CUBIC = 2,   // "dualCubic"
};

//! Enumerations of the reference finite element `BaseFE`.
struct BaseFEEnums {
  enum EntityType : int {
    ALL = 0,      // "ALL"
    VERTEX = 1,   // "VERTEX"
    NODE = 2,     // "NODE"
    EDGE = 3,     // "EDGE"
    FACE = 4,     // "FACE"
    INTERIOR = 5, // "INTERIOR"
  };
};

//! Enumerations of the integration rules `IntScheme`.
struct IntSchemeEnums {
  enum IntegMethod : int {
    UNDEFINED = 0, // "Undefined"
    GAUSS = 1,     // "Gauss"
    GAUSS_ECO = 2, // "GaussEco"
    LOBATTO = 3,   // "Lobatto"
    CHEBYSHEV = 4, // "Chebyshev"
  };
};

extern Enum<FEType> FETypeEnum; // "Finite Element Types"
extern Enum<ShapeType> ShapeTypeEnum; // "Finite Element Shape Types"
extern Enum<ShapeMapType> ShapeMapTypeEnum; // "Finite Element Shape Mapping Types"
extern Enum<BaseFEEnums::EntityType> EntityTypeEnum; // "Finite Element Entity Types"
extern Enum<IntSchemeEnums::IntegMethod> IntegMethodEnum; // "Types of integration methods"
extern Enum<NcFormulationType> NcFormulationTypeEnum; // "Type of non-conforming formulation used"
extern Enum<LagrangeMultiplierType> LagrangeMultiplierTypeEnum; // "Type of ansatz functions for Lagrange Multiplier"

} // namespace Tessaron

#endif

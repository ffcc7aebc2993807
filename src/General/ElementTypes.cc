/*
 * Builds the seven name tables for elements, shapes, mappings, entities, integration methods and
 * non-conforming interfaces during static initialisation. Each constant list pairs an enumerator
 * with its name, and MakeEnum adds the rows one by one with the uniqueness check on. A value or
 * name repeated within one list therefore raises an error before main, where nothing can catch it
 * and the program terminates. Static initialisers in other source files must not count on these
 * tables, since the order between files is not fixed.
 */
#include "General/ElementTypes.hh"

#include "General/EnumTables.hh"

namespace Tessaron {

namespace {

// Row order has no effect on lookups, because the table sorts by value: HEXA8 stands second here
// but is stored as 11, after TET10 (10).
const std::pair<FEType, const char*> FETypeRows[] = {
  {ET_UNDEF, "UNDEF"},
  {ET_HEXA8, "HEXA8"},
  {ET_POINT, "POINT"},
  {ET_HEXA20, "HEXA20"},
  {ET_LINE2, "LINE2"},
  {ET_HEXA27, "HEXA27"},
  {ET_LINE3, "LINE3"},
  {ET_PYRA5, "PYRA5"},
  {ET_TRIA3, "TRIA3"},
  {ET_PYRA13, "PYRA13"},
  {ET_TRIA6, "TRIA6"},
  {ET_WEDGE6, "WEDGE6"},
  {ET_QUAD4, "QUAD4"},
  {ET_WEDGE15, "WEDGE15"},
  {ET_QUAD8, "QUAD8"},
  {ET_WEDGE18, "WEDGE18"},
  {ET_QUAD9, "QUAD9"},
  {ET_PYRA14, "PYRA14"},
  {ET_TET4, "TET4"},
  {ET_POLYGON, "POLYGON"},
  {ET_TET10, "TET10"},
  {ET_POLYHEDRON, "POLYHEDRON"},
};

// Names need to be unique only within one table: "POLYGON" parses to 9 here and to 20 through
// FETypeEnum.
const std::pair<ShapeType, const char*> ShapeTypeRows[] = {
  {ST_UNDEF, "UNDEF"},
  {ST_POINT, "POINT"},
  {ST_LINE, "LINE"},
  {ST_TRIA, "TRIA"},
  {ST_QUAD, "QUAD"},
  {ST_TET, "TET"},
  {ST_HEX, "HEX"},
  {ST_PYRA, "PYRA"},
  {ST_WEDGE, "WEDGE"},
  {ST_POLYGON, "POLYGON"},
  {ST_POLYHEDRON, "POLYHEDRON"},
};

const std::pair<ShapeMapType, const char*> ShapeMapTypeRows[] = {
  {NO_TYPE, "NO_TYPE"},
  {LAGRANGE, "LAGRANGE"},
  {LAGRANGE_BLENDED, "LAGRANGE_BLENDED"},
  {ANALYTICAL, "ANALYTICAL"},
};

const std::pair<BaseFEEnums::EntityType, const char*> EntityTypeRows[] = {
  {BaseFEEnums::ALL, "ALL"},
  {BaseFEEnums::VERTEX, "VERTEX"},
  {BaseFEEnums::NODE, "NODE"},
  {BaseFEEnums::EDGE, "EDGE"},
  {BaseFEEnums::FACE, "FACE"},
  {BaseFEEnums::INTERIOR, "INTERIOR"},
};

// Names are matched exactly, so "Gauss" parses to 1 while "GAUSS" raises an error unless the
// caller passes a fallback.
const std::pair<IntSchemeEnums::IntegMethod, const char*> IntegMethodRows[] = {
  {IntSchemeEnums::UNDEFINED, "Undefined"},
  {IntSchemeEnums::GAUSS, "Gauss"},
  {IntSchemeEnums::GAUSS_ECO, "GaussEco"},
  {IntSchemeEnums::LOBATTO, "Lobatto"},
  {IntSchemeEnums::CHEBYSHEV, "Chebyshev"},
};

const std::pair<NcFormulationType, const char*> NcFormulationTypeRows[] = {
  {NC_NONE, "none"},
  {NC_MORTAR, "Mortar"},
  {NC_NITSCHE, "Nitsche"},
};

const std::pair<LagrangeMultiplierType, const char*> LagrangeMultiplierTypeRows[] = {
  {LM_STANDARD, "standard"},
  {LM_DUAL_DISCONT, "dualDiscont"},
  {LM_DUAL_CUBIC, "dualCubic"},
};

} // namespace

Enum<FEType> FETypeEnum = MakeEnum("Finite Element Types", FETypeRows);
Enum<ShapeType> ShapeTypeEnum = MakeEnum("Finite Element Shape Types", ShapeTypeRows);
Enum<ShapeMapType> ShapeMapTypeEnum = MakeEnum("Finite Element Shape Mapping Types", ShapeMapTypeRows);
Enum<BaseFEEnums::EntityType> EntityTypeEnum = MakeEnum("Finite Element Entity Types", EntityTypeRows);
Enum<IntSchemeEnums::IntegMethod> IntegMethodEnum = MakeEnum("Types of integration methods", IntegMethodRows);
Enum<NcFormulationType> NcFormulationTypeEnum = MakeEnum("Type of non-conforming formulation used", NcFormulationTypeRows);
Enum<LagrangeMultiplierType> LagrangeMultiplierTypeEnum = MakeEnum("Type of ansatz functions for Lagrange Multiplier", LagrangeMultiplierTypeRows);

} // namespace Tessaron

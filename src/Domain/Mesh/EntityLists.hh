#ifndef TESSARON_DOMAIN_MESH_ENTITYLISTS_HH
#define TESSARON_DOMAIN_MESH_ENTITYLISTS_HH

// Every kind of entity list with its iterator, for code that handles several.
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/NameList.hh"
#include "Domain/Mesh/NcSurfElemList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "Domain/Mesh/SurfElemList.hh"

#endif

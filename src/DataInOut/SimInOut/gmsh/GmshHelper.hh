#ifndef TESSARON_DATAINOUT_SIMINOUT_GMSH_GMSHHELPER_HH
#define TESSARON_DATAINOUT_SIMINOUT_GMSH_GMSHHELPER_HH

#include <map>

#include <boost/bimap.hpp>

#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Gmsh position of a node in a .msh element record (left, 0-based) and the
//! program's local node index (right, 0-based), one to one.
using GmshNodeMap = boost::bimap<UInt, UInt>;

//! Per element type the node-order correspondence between Gmsh records and
//! the program's connectivities; filled by InitNodeMaps.
extern std::map<FEType, GmshNodeMap> gmshNodeMaps;

//! Element type and node count of a Gmsh element type (1 to 19).
void GetFETypeFromGmsh(UInt gmshType, FEType& type, UInt& numNodes);

//! Gmsh element type and node count of an element type.
void GetGmshFromFEType(FEType type, UInt& gmshType, UInt& numNodes);

//! Fills gmshNodeMaps; further calls change nothing.
void InitNodeMaps();

} // namespace Tessaron

#endif

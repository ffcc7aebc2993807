#ifndef TESSARON_UTILS_MATHPARSER_COORDSYSTEM_HH
#define TESSARON_UTILS_MATHPARSER_COORDSYSTEM_HH

// The expression parser uses the coordinate systems of the domain; it calls
// only their virtual operations, which are defined in the header.
#include "Domain/CoordinateSystems/CoordSystem.hh"

#endif

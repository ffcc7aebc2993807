#ifndef TESSARON_VRTTOOL_LIMITS_HH
#define TESSARON_VRTTOOL_LIMITS_HH

#include <ostream>
#include <string>

namespace Tessaron {

//! Node and element limits of the comparison modes' reference grids: above
//! the soft limits a warning is raised, above the hard limits the run fails.
constexpr unsigned int SOFT_NODE_LIMIT = 800;
constexpr unsigned int HARD_NODE_LIMIT = 1000;
constexpr unsigned int SOFT_ELEM_LIMIT = 1000;
constexpr unsigned int HARD_ELEM_LIMIT = 6000;

//! Writes the four limits, one per line between two empty lines; the value
//! "cmake" writes them as CMake SET commands.
void PrintLimits(const std::string& value, std::ostream& out);

} // namespace Tessaron

#endif

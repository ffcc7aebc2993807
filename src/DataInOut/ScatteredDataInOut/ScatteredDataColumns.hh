#ifndef TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATACOLUMNS_HH
#define TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATACOLUMNS_HH

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "Utils/StdVector.hh"

namespace Tessaron {

class ParamNode;

//! Component index (0 x, 1 y, 2 z) to 0-based file column.
using ColumnMap = std::map<UInt, UInt>;

//! The columns of a reader element's `coordinates` comps; a dof given twice
//! is refused, dofs other than x, y and z have no effect, and coordinates
//! that map none of x, y and z are refused.
void ReadCoordinateColumns(ParamNode& reader, const std::string& readerId, ColumnMap& columns);

//! The columns of every `quantity` (one entry per quantity, possibly
//! empty). With singleCompIsFirst a quantity of one comp maps that comp's
//! column to component 0 whatever its dof. The mapped components must be
//! x; x and y; or x, y and z (readerId names the reader in the refusal).
void ReadQuantityColumns(ParamNode& reader, const std::string& readerId, bool singleCompIsFirst,
                         std::map<std::string, ColumnMap>& columns);

//! One past the largest column of the coordinates and of the quantities
//! named in `ids` (0 when none is referenced).
std::size_t ColumnsNeeded(const ColumnMap& coordinates,
                          const std::map<std::string, ColumnMap>& quantities,
                          const std::set<std::string>& ids);

} // namespace Tessaron

#endif

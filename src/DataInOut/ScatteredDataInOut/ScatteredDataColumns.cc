/*
 * Turns the `comp` entries of a reader element into maps from component index to file column, and
 * works out how many fields a line needs to serve those maps. Coordinates and quantities share one
 * comp parser, which only reports a repeated dof, so each caller words its own error. The
 * resulting maps go to ColumnsNeeded, whose count lets a line be checked for length before its
 * fields are indexed by column.
 */
#include "DataInOut/ScatteredDataInOut/ScatteredDataColumns.hh"

#include <algorithm>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Reads the comps of one list into columns; returns false for a dof seen
//! before in the list.
bool ReadComps(ParamNode& parent, ColumnMap& columns, std::string& duplicate) {
  std::set<std::string> seen;
  for (const std::shared_ptr<ParamNode>& comp : parent.GetList("comp")) {
    std::string dof;
    UInt col = 0;
    comp->GetValue("dof", dof, ParamNode::MUST_EXIST);
    // Names that map to nothing are recorded too, so a repeated unknown dof is refused just like a
    // repeated x.
    if (!seen.insert(dof).second) {
      duplicate = dof;
      return false;
    }
    // Read before the dof is examined, so a comp with a dof other than x, y or z must still have a
    // `col`.
    comp->GetValue("col", col, ParamNode::MUST_EXIST);
    if (dof == "x" || dof == "y" || dof == "z")
      columns[static_cast<UInt>(dof[0] - 'x')] = col;
  }
  return true;
}

} // namespace

void ReadCoordinateColumns(ParamNode& reader, const std::string& readerId, ColumnMap& columns) {
  std::string duplicate;
  if (!ReadComps(*reader.Get("coordinates", ParamNode::MUST_EXIST), columns, duplicate))
    RaiseError("Dof '" << duplicate << "' specified multiple times for coordinates of scattered "
                          "data reader id '"
                       << readerId << "'.");
  // Without a column every point would lie at the origin.
  if (columns.empty())
    RaiseError("The coordinates of scattered data reader id '"
               << readerId << "' map none of x, y and z (comps with dof \"x\", \"y\" or \"z\"): "
               << "they must map at least one of them (a coordinate without a column is 0)");
}

void ReadQuantityColumns(ParamNode& reader, const std::string& readerId, bool singleCompIsFirst,
                         std::map<std::string, ColumnMap>& columns) {
  for (const std::shared_ptr<ParamNode>& quantity : reader.GetList("quantity")) {
    std::string id;
    quantity->GetValue("id", id, ParamNode::MUST_EXIST);
    ColumnMap& map = columns[id];
    const ParamNode::List comps = quantity->GetList("comp");
    // The checks below are passed over: component 0 alone is already a leading range. A lone comp
    // with dof "y" and col 3 gives {0: 3}.
    if (singleCompIsFirst && comps.GetSize() == 1) {
      comps[0]->GetValue("col", map[0], ParamNode::MUST_EXIST);
      continue;
    }
    std::string duplicate;
    if (!ReadComps(*quantity, map, duplicate))
      RaiseError("Dof '" << duplicate << "' specified multiple times for scattered data quantity id '"
                         << id << "'.");
    // Components address a vector of the mapped size, so they must be the
    // leading ones; a quantity of none would be a flow of 0.
    if (map.empty())
      RaiseError("Scattered data quantity id '" << id << "' of reader id '" << readerId
                                                << "' maps none of the components x, y and z "
                                                   "(comps with dof \"x\", \"y\" or \"z\"); "
                                                   "only x; x and y; or x, y and z can be "
                                                   "mapped");
    // The keys are sorted and unique, so they are the leading ones exactly when the largest plus
    // one equals the size: x and y give 2 and 2, while x and z give 3 against 2 and are refused.
    if (map.rbegin()->first + 1 != map.size()) {
      std::string mapped;
      for (const auto& [component, col] : map)
        mapped += std::string(mapped.empty() ? "" : ", ") + static_cast<char>('x' + component);
      RaiseError("Scattered data quantity id '" << id << "' maps the components " << mapped
                                                << "; only x; x and y; or x, y and z can be "
                                                   "mapped");
    }
  }
}

std::size_t ColumnsNeeded(const ColumnMap& coordinates,
                          const std::map<std::string, ColumnMap>& quantities,
                          const std::set<std::string>& ids) {
  std::size_t needed = 0;
  const auto add = [&needed](const ColumnMap& map) {
    // Columns 0 and 5 need 6 fields. The cast comes before the addition, so the sum is not formed
    // in UInt.
    for (const auto& [component, col] : map)
      needed = std::max(needed, std::size_t(col) + 1);
  };
  add(coordinates);
  for (const std::string& id : ids) {
    // An id without a map adds nothing to the count.
    auto it = quantities.find(id);
    if (it != quantities.end())
      add(it->second);
  }
  return needed;
}

} // namespace Tessaron

/*
 * Loads points and quantity values from one comma-separated file, where each data line yields one
 * point and one entry per requested quantity. Read takes the parameters first, empties the tables
 * and then converts line by line, with the column maps deciding which field fills which component.
 */
#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSV.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataFile.hh"
#include "General/Exception.hh"

namespace Tessaron {

ScatteredDataReaderCSV::ScatteredDataReaderCSV(std::shared_ptr<ParamNode> node)
    : ScatteredDataReader(std::move(node)) {}

ScatteredDataReaderCSV::~ScatteredDataReaderCSV() = default;

void ScatteredDataReaderCSV::ReadParams() {
  std::string id;
  paramNode->GetValue("fileName", fileName, ParamNode::MUST_EXIST);
  paramNode->GetValue("id", id, ParamNode::MUST_EXIST);
  ReadCoordinateColumns(*paramNode, id, coordColumns);
  // With false a lone comp keeps its dof, so a quantity with only a y comp is refused.
  ReadQuantityColumns(*paramNode, id, false, quantityColumns);
}

void ScatteredDataReaderCSV::Read() {
  // Parameters are not even parsed while nothing is requested.
  if (requestedQuantities.empty())
    return;
  ReadParams();
  ScatteredDataFile file("Scattered data file", fileName);
  if (!file.Open())
    RaiseError("Scattered data file '" << fileName << "' could not be opened!");
  ++dataVersion;
  coordinates.clear();
  for (const std::string& q : requestedQuantities) {
    values[q].clear();
    imagValues[q].clear();
  }
  const std::size_t needed = ColumnsNeeded(coordColumns, quantityColumns, requestedQuantities);
  // Shared by all lines: a coordinate without a column keeps this 0 for every point.
  std::vector<double> point(3, 0.0);
  // Follows the order of the set, so index i here matches the count kept in the storing loop
  // below.
  std::vector<const ColumnMap*> requested;
  for (const std::string& q : requestedQuantities)
    requested.push_back(&quantityColumns[q]);
  std::vector<std::vector<double>> row(requested.size());
  while (file.NextLine()) {
    if (file.LineNumber() <= headerLines)
      continue;
    file.SplitDataLine(needed);
    // The whole line is converted before anything is stored, so a refused
    // line leaves points and values of equal length.
    for (const auto& [k, c] : coordColumns)
      point[k] = file.LeadingNumber(c);
    for (std::size_t i = 0; i < requested.size(); ++i) {
      row[i].assign(requested[i]->size(), 0.0);
      for (const auto& [k, c] : *requested[i])
        row[i][k] = file.LeadingNumber(c);
    }
    coordinates.push_back(point);
    std::size_t i = 0;
    for (const std::string& q : requestedQuantities) {
      imagValues[q].emplace_back(row[i].size(), 0.0);
      values[q].push_back(row[i++]);
    }
  }
}

} // namespace Tessaron

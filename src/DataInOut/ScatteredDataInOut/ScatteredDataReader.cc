/*
 * Keeps the registry of scattered data readers and finds the reader behind a quantity id.
 * CreateReaders has to run first; consumers then request quantities, ReadData lets the readers
 * load what was requested, and GetData copies the tables out. Requests, tables and version counter
 * belong to the single reader, while the two lookup maps are static and shared by the whole
 * process.
 */
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSV.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSVT.hh"
#include "General/Exception.hh"

namespace Tessaron {

std::map<std::string, std::shared_ptr<ScatteredDataReader>> ScatteredDataReader::readers;
std::map<std::string, std::string> ScatteredDataReader::quantityReaders;

namespace {

std::string StringOf(ParamNode& node, const char* name) {
  std::string value;
  node.GetValue(name, value, ParamNode::MUST_EXIST);
  return value;
}

} // namespace

ScatteredDataReader::ScatteredDataReader(std::shared_ptr<ParamNode> node)
    : paramNode(std::move(node)) {}

ScatteredDataReader::~ScatteredDataReader() = default;

void ScatteredDataReader::CreateReaders(std::shared_ptr<ParamNode> scatteredData) {
  if (!readers.empty())
    return;
  if (!scatteredData)
    RaiseError("No scatteredData element to create the scattered data readers from");
  const ParamNode::List& children = scatteredData->GetChildren();
  // One set serves the quantities of all readers: consumers name a quantity without its reader, so
  // the same id under two readers would be ambiguous.
  std::set<std::string> readerIds, quantityIds;
  for (const std::shared_ptr<ParamNode>& child : children) {
    const std::string id = StringOf(*child, "id");
    if (!readerIds.insert(id).second)
      RaiseError("Id '" << id << "' for scattered data readers is not unique!");
    for (const std::shared_ptr<ParamNode>& quantity : child->GetList("quantity")) {
      const std::string qid = StringOf(*quantity, "id");
      if (!quantityIds.insert(qid).second)
        RaiseError("Quantity id '" << qid << "' for scattered data is not unique!");
    }
  }
  for (const std::shared_ptr<ParamNode>& child : children) {
    const std::string id = StringOf(*child, "id");
    // The value is dropped; the call only makes a missing fileName fail here instead of at the
    // first reading.
    StringOf(*child, "fileName");
    std::shared_ptr<ScatteredDataReader> reader;
    if (child->GetName() == "csv") {
      auto csv = std::make_shared<ScatteredDataReaderCSV>(child);
      csv->SetHeaderLines(1);
      reader = csv;
    } else if (child->GetName() == "csvt") {
      auto csvt = std::make_shared<ScatteredDataReaderCSVT>(child);
      // With 0 the very first line of the organization file is taken as the name of the geometry
      // file.
      csvt->SetHeaderLines(0);
      reader = csvt;
    } else {
      RaiseError("Unknown type '" << child->GetName() << "' for scattered data file!");
    }
    readers[id] = reader;
    for (const std::shared_ptr<ParamNode>& quantity : child->GetList("quantity"))
      quantityReaders[StringOf(*quantity, "id")] = id;
  }
}

ScatteredDataReader& ScatteredDataReader::ProviderOf(const std::string& quantityId) {
  if (readers.empty())
    RaiseError("Readers for scattered data have not been created yet.");
  auto it = quantityReaders.find(quantityId);
  if (it == quantityReaders.end())
    RaiseError("Desired quantity '" << quantityId
                                    << "' is not available through any of the readers for "
                                       "scattered data.");
  // at() finds the reader because CreateReaders enters a reader before the quantities that point
  // to it.
  return *readers.at(it->second);
}

void ScatteredDataReader::RequestQuantity(const std::string& quantityId) {
  // Requests form a set, so repeating one changes nothing; a new one takes effect when the reader
  // next loads.
  ProviderOf(quantityId).requestedQuantities.insert(quantityId);
}

void ScatteredDataReader::ReadData(bool updateOnly) {
  // With updateOnly the csv readers, whose staticData stays 1, are passed over, while the csvt
  // readers, which set it to 0, are asked to read.
  for (const auto& [id, reader] : readers)
    if (!updateOnly || reader->staticData == 0)
      reader->Read();
}

void ScatteredDataReader::GetData(const std::string& quantityId, Table& coords, Table& vals) {
  ScatteredDataReader& reader = ProviderOf(quantityId);
  coords = reader.coordinates;
  // operator[] adds an empty table for a quantity that has not been read, so the caller gets no
  // values rather than an error.
  vals = reader.values[quantityId];
}

unsigned long ScatteredDataReader::GetDataVersion(const std::string& quantityId) {
  return ProviderOf(quantityId).dataVersion;
}

} // namespace Tessaron

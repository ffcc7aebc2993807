/*
 * Builds the name tables for result values, entity kinds and evaluator inputs, and a second table
 * that maps entity kinds to HDF5 group names. The first four come from row arrays through
 * MakeEnum. The HDF5 table is created empty and filled by a function, because some of its names
 * serve two kinds and each entry needs its own flag. A constant at the end of the file triggers
 * that filling during static initialisation.
 */
#include "General/ResultTypes.hh"

#include "General/EnumTables.hh"

namespace Tessaron {

namespace {

// The first four names and values equal those of CoefDimType; STRING (4) exists only here.
const std::pair<ResultInfoEnums::EntryType, const char*> EntryTypeRows[] = {
  {ResultInfoEnums::NO_DIM, "NO_DIM"},
  {ResultInfoEnums::SCALAR, "SCALAR"},
  {ResultInfoEnums::VECTOR, "VECTOR"},
  {ResultInfoEnums::TENSOR, "TENSOR"},
  {ResultInfoEnums::STRING, "STRING"},
};

// Every kind has its own name here, unlike in the HDF5 table below.
const std::pair<ResultInfoEnums::EntityUnknownType, const char*> EntityUnknownTypeRows[] = {
  {ResultInfoEnums::NODE, "NODE"},
  {ResultInfoEnums::EDGE, "EDGE"},
  {ResultInfoEnums::FACE, "FACE"},
  {ResultInfoEnums::ELEMENT, "ELEMENT"},
  {ResultInfoEnums::SURF_ELEM, "SURF_ELEM"},
  {ResultInfoEnums::REGION, "REGION"},
  {ResultInfoEnums::REGION_AVERAGE, "REGION_AVERAGE"},
  {ResultInfoEnums::SURF_REGION, "SURF_REGION"},
  {ResultInfoEnums::NODELIST, "NODELIST"},
  {ResultInfoEnums::COIL, "COIL"},
  {ResultInfoEnums::FREE, "FREE"},
};

const std::pair<WVTEnums::FileType, const char*> FileTypeRows[] = {
  {WVTEnums::PRIMARY_MODE, "primary mode"},
  {WVTEnums::SECONDARY_MODE, "secondary mode"},
  {WVTEnums::MEAN_FLOW, "mean flow"},
  {WVTEnums::EVALUATION_GRID, "evaluation grid"},
  {WVTEnums::OUTPUT, "output"},
};

// The whole phrase is the name, blanks included.
const std::pair<WVTEnums::MeanFlowType, const char*> MeanFlowTypeRows[] = {
  {WVTEnums::MEAN_FLOW_ON_GRID, "mean flow data on grid points"},
  {WVTEnums::MEAN_FLOW_ANALYTIC, "mean flow data given as analytic expression with respect to grid"},
  {WVTEnums::MEAN_FLOW_ON_POINT_CLOUD, "mean flow data on point cloud"},
};

} // namespace

Enum<ResultInfoEnums::EntryType> EntryTypeEnum = MakeEnum("Entry type of Results", EntryTypeRows);
Enum<ResultInfoEnums::EntityUnknownType> EntityUnknownTypeEnum = MakeEnum("Entry type of Results", EntityUnknownTypeRows);
Enum<WVTEnums::FileType> WvtFileTypeEnum = MakeEnum("WVT file types", FileTypeRows);
Enum<WVTEnums::MeanFlowType> WvtMeanFlowTypeEnum = MakeEnum("WVT mean flow data types", MeanFlowTypeRows);

// Must stay above the constant that fills it, since objects in one translation unit are
// initialised in order of definition.
Enum<EntityUnknownType> HDF5EntityGroupEnum;

void InitHDF5EntityGroupNames() {
  HDF5EntityGroupEnum.SetDescription("HDF5 entity group names");
  HDF5EntityGroupEnum.Add(ResultInfoEnums::NODE, "Nodes", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::EDGE, "Edges", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::FACE, "Faces", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::ELEMENT, "Elements", true);
  // Shares "Elements" with ELEMENT and passes false, so the text "Elements" parses to ELEMENT (3),
  // not SURF_ELEM (4).
  HDF5EntityGroupEnum.Add(ResultInfoEnums::SURF_ELEM, "Elements", false);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::REGION, "Regions", true);
  // Same pattern: "Regions" parses to REGION (5), so REGION_AVERAGE (6) does not survive a round
  // trip through its name.
  HDF5EntityGroupEnum.Add(ResultInfoEnums::REGION_AVERAGE, "Regions", false);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::SURF_REGION, "ElementGroup", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::NODELIST, "NodeGroup", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::COIL, "Coils", true);
  HDF5EntityGroupEnum.Add(ResultInfoEnums::FREE, "Unknowns", true);
}

namespace {
// Filled right after the table is created (same translation unit, so the
// table is constructed first).
const bool hdf5GroupNamesFilled = (InitHDF5EntityGroupNames(), true);
} // namespace

} // namespace Tessaron

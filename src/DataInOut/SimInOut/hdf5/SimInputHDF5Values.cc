// The mesh of the HDF5 simulation-file reader for a comparison of result
// values: node and element counts, regions with their nodes and named node
// groups. Coordinates and connectivity are read in blocks and checked, but
// not kept, so the comparison holds only what it compares.

#include <cmath>
#include <exception>

#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/Mesh/ValueGrid.hh"
#include "General/Exception.hh"

namespace Tessaron {

bool SimInputHDF5::ReadMeshValues(ValueGrid& grid) {
  CheckOpen("Reading the mesh");
  // Renumbered nodes, generated region nodes and other coordinate systems
  // are the full grid's.
  if (genRegionNodes_ || coordSysId_ != "default" || grid.GetNumNodes() > 0 ||
      grid.GetNumRegions() > 0)
    return false;
  try {
    if (FillValueGrid(grid))
      return true;
  } catch (const std::exception&) {
    // The full read raises what went wrong, with its own message.
  }
  mi = nullptr;
  return false;
}

bool SimInputHDF5::FillValueGrid(ValueGrid& grid) {
  mi = &grid;
  HDF5Handle mesh(OpenGroup(rootGroup_, "Mesh"));
  if (!entityNamesRead_)
    ReadEntityNames();
  SelectEntities();
  if (!linearizeEntities_.empty())
    return false;
  for (const std::string& name : elemGroupNames_)
    if (readEntities_.count(name))
      return false;
  const UInt dim = grid.GetDim();
  if (dim != 2 && dim != 3)
    return false;

  // Nodes: counted and their coordinates checked finite; a plane grid takes
  // only nodes at z = 0 (within 1e-15), as the full grid does.
  HDF5Handle nodes(OpenGroup(mesh, "Nodes"));
  bool plane = true;
  UInt numNodes = 0;
  ReadRowBlocks<double>(nodes, "Coordinates", 3, [&](UInt first, UInt rows, const double* xyz) {
    RequireFiniteCoordinates(xyz, rows, first + 1, nodes);
    numNodes += rows;
    if (dim == 2)
      for (UInt k = 0; k < rows; ++k)
        plane = plane && std::abs(xyz[std::size_t(k) * 3 + 2]) <= 1e-15;
  });
  if (!plane)
    return false;
  numFileNodes_ = numNodes;
  coordRows_ = numNodes;
  grid.AddNodes(numNodes);

  // Elements: types, then the regions' element and node lists.
  UInt numElems = 0;
  ReadAttribute(mesh, "Elements", "NumElems", numElems);
  HDF5Handle elemsGroup(OpenGroup(mesh, "Elements"));
  if (GetNumberOfElements(elemsGroup, "Types") != numElems)
    return false;
  StdVector<int> types;
  ReadDataSet(elemsGroup, "Types", types);
  const StdVector<UInt> dims = GetDims(elemsGroup, "Connectivity");
  if (dims.GetSize() != 2 || dims[0] != numElems)
    return false;
  const UInt width = dims[1];

  StdVector<RegionIdType> elemRegion(numElems, Grid::NO_REGION);
  HDF5Handle regions(OpenGroup(mesh, "Regions"));
  for (const std::string& name : regionNames_) {
    if (!readEntities_.count(name))
      continue;
    HDF5Handle group(OpenGroup(regions, name));
    const RegionIdType id = grid.RegisterRegion(name, false);
    StdVector<UInt> elems, fileNodes;
    ReadRegionLists(group, name, id, numElems, elemRegion, elems, fileNodes);
    StoreNodePositions(name, fileNodes, fileNodes);
  }
  grid.SetElems(types, std::move(elemRegion));

  // Connectivity: every row checked, its nodes marked for its region.
  ReadRowBlocks<unsigned>(elemsGroup, "Connectivity", width,
                          [&](UInt first, UInt rows, const unsigned* connect) {
                            grid.MarkElemNodes(first + 1, rows, connect, width);
                          });
  ReadNamedGroups(mesh);
  fileCoords_ = std::vector<double>();
  return true;
}

} // namespace Tessaron

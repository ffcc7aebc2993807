// Database, user data and node history of the HDF5 simulation-file reader.

#include <iostream>

#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! First entry of a string array; an empty array is refused.
std::string FirstString(hid_t group, const std::string& name) {
  // FirstString takes entry 0 and ignores further entries. The size test comes first because
  // indexing an empty array would read past its end.
  StdVector<std::string> texts;
  ReadStringArray(group, name, texts);
  if (texts.GetSize() == 0)
    RaisePlainError(name << " holds no text" << DescribeLocation(group));
  return texts[0];
}

} // namespace

// The main group is a raw id held in mainGroup_, so an earlier one is closed before the next is
// opened. Setting the member to -1 in between matters if OpenGroup throws: CloseDataBase then
// finds nothing to close instead of a stale id.
void SimInputHDF5::OpenDataBase() {
  CheckOpen("Opening the database");
  if (mainGroup_ > 0) {
    H5Gclose(mainGroup_);
    mainGroup_ = -1;
  }
  mainGroup_ = OpenGroup(rootGroup_, "DataBase");
}

// Needs a preceding OpenDataBase, since InputFiles is looked up below mainGroup_. The group stays
// open afterwards, until CloseDataBase.
void SimInputHDF5::GetParameterFile(std::string& content) {
  CheckOpen("Reading the parameter file");
  if (mainGroup_ < 1)
    RaisePlainError("cannot open hdf5 group 'InputFiles': the database of '"
                    << fileName << "' is not open");
  HDF5Handle inputs(OpenGroup(mainGroup_, "InputFiles"));
  content = FirstString(inputs, "ParameterFile");
}

// Does nothing when no group is open, so a repeated call is harmless.
void SimInputHDF5::CloseDataBase() {
  if (mainGroup_ > 0) {
    H5Gclose(mainGroup_);
    mainGroup_ = -1;
  }
}

// Works from the root group, so it neither needs nor changes the group opened by OpenDataBase.
void SimInputHDF5::GetUserData(const std::string& name, std::string& content) {
  CheckOpen("Reading user data");
  HDF5Handle userData(OpenGroup(rootGroup_, "UserData"));
  content = FirstString(userData, name);
}

void SimInputHDF5::GetNodeHistory(const std::string& nodeName, const std::string& resultName,
                                  StdVector<std::complex<double>>& value) {
  CheckOpen("Reading a node history");
  if (!LinkExists(rootGroup_, "Mesh/Groups/" + nodeName))
    RaiseError("Named node '" << nodeName << "' not found in HDF5 file!");
  StdVector<UInt> nodes;
  {
    HDF5Handle groups(OpenGroup(rootGroup_, "Mesh/Groups"));
    HDF5Handle group(OpenGroup(groups, nodeName));
    ReadDataSet(group, "Nodes", nodes);
    if (nodes.GetSize() == 0)
      RaisePlainError("The named node group '" << nodeName << "' holds no node (Nodes)"
                                               << DescribeLocation(group));
  }
  for (UInt n : nodes)
    std::cout << "Node numbers for " << nodeName << ": " << n << std::endl;
  // Only the first node of the group is evaluated; the others are just printed above. The number
  // comes from the file's own Nodes dataset.
  const UInt node = nodes[0];

  // A history group is named after the node number, so node 17 is looked up under ".../Nodes/17".
  const std::string path =
      "Results/History/MultiStep_1/" + resultName + "/Nodes/" + std::to_string(node);
  // The history is preferred because it can be read without a mesh. Both parts must be present and
  // hold a value, as entry 0 of each makes up the result.
  if (LinkExists(rootGroup_, path)) {
    HDF5Handle entity(OpenGroup(rootGroup_, path));
    StdVector<double> re, im;
    ReadDataSet(entity, "Real", re);
    ReadDataSet(entity, "Imag", im);
    if (re.GetSize() == 0 || im.GetSize() == 0)
      RaisePlainError("The history of node " << node << " holds no value (Real, Imag)"
                                             << DescribeLocation(entity));
    value.Resize(1);
    value[0] = {re[0], im[0]};
  } else {
    // The fallback goes through GetResultEntities and GetResult, which both require the mesh to
    // have been read.
    CheckMesh("Reading a node history from the mesh results");
    StdVector<std::shared_ptr<ResultInfo>> infos;
    GetResultTypes(1, infos, false);
    std::shared_ptr<ResultInfo> info;
    for (const auto& candidate : infos)
      if (candidate->resultName == resultName) {
        info = candidate;
        break;
      }
    if (!info)
      RaisePlainError("Result '" << resultName << "' has no history of node " << node
                                 << " and is no mesh result of multi-sequence step 1 in '"
                                 << fileName << "'");
    StdVector<std::shared_ptr<EntityList>> lists;
    GetResultEntities(1, info, lists, false);
    std::shared_ptr<EntityList> found;
    UInt pos = 0;
    // Lists are searched in the order of EntityNames and the first one holding the node wins, so a
    // node shared by two regions is evaluated in the earlier one.
    for (const auto& list : lists) {
      std::cout << "Searching for node " << node << " in list " << list->GetName() << std::endl;
      const auto* nodeList = dynamic_cast<const NodeList*>(list.get());
      if (!nodeList)
        RaisePlainError("Result '" << resultName << "' is stored on '" << list->GetName()
                                   << "', which is no node list (file '" << fileName << "')");
      const StdVector<UInt>& listNodes = nodeList->GetNodes();
      // The test of found ends the loop at the first match and keeps pos at that index.
      for (UInt p = 0; p < listNodes.GetSize() && !found; ++p)
        if (listNodes[p] == node) {
          std::cout << "Found node!" << std::endl;
          found = list;
          pos = p;
        }
      if (found)
        break;
    }
    if (!found)
      RaisePlainError("Node " << node << " of the named node group '" << nodeName
                              << "' is in no entity list of result '" << resultName
                              << "' (file '" << fileName << "')");
    // The container is complex, so GetResult reads Imag as well as Real for it.
    auto res = std::make_shared<Result<std::complex<double>>>();
    res->resultInfo = info;
    res->entityList = found;
    GetResult(1, 1, res, false);
    value.Resize(1);
    // Values lie node by node with all degrees of freedom together: position 4 with 3 degrees of
    // freedom starts at entry 12.
    value[0] = res->data[pos * info->dofNames.GetSize()];
  }
  std::cout << "Complex result " << value[0] << std::endl;
}

} // namespace Tessaron

// The wvt evaluator: its name tables, arguments, run frame and the file of
// integration points.
#include "vrttool/wvt/WVT.hh"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInput.hh"
#include "DataInOut/SimOutput.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"
#include "Utils/mathParser/MathParser.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/Modes.hh"
#include "vrttool/modes/OutputGuard.hh"
#include "vrttool/wvt/WvtOutputs.hh"
#include "vrttool/wvt/WvtSetup.hh"

namespace Tessaron {

namespace {

//! The placeholder of the points line: "POINTS" and blanks, 80 characters.
constexpr int pointsLineWidth = 80;

std::string Text(const std::shared_ptr<ParamNode>& node, const std::string& path) {
  return node->Get(path, ParamNode::MUST_EXIST)->As<std::string>();
}

//! The fileName of the hdf5 entry of formats whose id is id.
std::string FileOfId(const std::shared_ptr<ParamNode>& formats, const std::string& id) {
  return Text(formats->GetByVal("hdf5", "id", id, ParamNode::MUST_EXIST), "fileName");
}

} // namespace

WVT::WVT(const std::shared_ptr<ParamNode>& optionsRoot, const std::shared_ptr<ParamNode>& infoRoot)
    : options(optionsRoot), info(infoRoot) {}

WVT::~WVT() {
  try {
    CloseIntPointFile();
  } catch (...) {
    // A destructor never throws; the warning hook is the only report.
  }
}

void WVT::ReadArguments() {
  const std::shared_ptr<ParamNode> wvt = options->Get("wvt", ParamNode::MUST_EXIST);
  const std::shared_ptr<ParamNode> formats = options->Get("fileFormats", ParamNode::MUST_EXIST);
  const std::shared_ptr<ParamNode> input = formats->Get("input", ParamNode::MUST_EXIST);
  const std::shared_ptr<ParamNode> output = formats->Get("output", ParamNode::MUST_EXIST);

  const std::string primaryType = Text(wvt, "primaryMode/type");
  if (primaryType != "grid")
    RaiseError("Primary mode type '" << primaryType << "' cannot be handled yet!");
  const std::string primaryId = Text(wvt, "primaryMode/grid/id");
  primaryFile = FileOfId(input, primaryId);
  std::cout << "Primary mode file: " << primaryFile << std::endl;
  readers[PRIMARY_MODE] = GetInputReader(primaryFile, options, info);

  const std::string secondaryType = Text(wvt, "secondaryMode/type");
  if (secondaryType != "grid")
    RaiseError("Secondary mode type '" << secondaryType << "' cannot be handled yet!");
  secondaryFile = FileOfId(input, Text(wvt, "secondaryMode/grid/id"));
  std::cout << "Secondary mode file: " << secondaryFile << std::endl;
  readers[SECONDARY_MODE] = GetInputReader(secondaryFile, options, info);

  const std::string flowType = Text(wvt, "meanFlow/type");
  if (flowType == "grid") {
    meanFlowFile = FileOfId(input, Text(wvt, "meanFlow/grid/id"));
    std::cout << "Mean flow file: " << meanFlowFile << std::endl;
    meanFlowType = MEAN_FLOW_ON_GRID;
  } else if (flowType == "scatteredData") {
    meanFlowFile.clear();
    meanFlowType = MEAN_FLOW_ON_POINT_CLOUD;
  } else if (flowType == "analytical") {
    meanFlowFile.clear();
    meanFlowType = MEAN_FLOW_ANALYTIC;
  } else {
    RaiseError("Mean flow type '" << flowType << "' cannot be handled yet!");
  }

  const std::string evalId = wvt->Has("evaluationGrid") ? Text(wvt, "evaluationGrid/id") : primaryId;
  evalGridFile = FileOfId(input, evalId);
  std::cout << "Evaluation grid file: " << evalGridFile << std::endl;

  if (wvt->Has("output/gridResults")) {
    gridResultsFile = FileOfId(output, Text(wvt, "output/gridResults/id"));
    writeGridResults = true;
    std::cout << "Output file for grid results: " << gridResultsFile << std::endl;
  }

  if (wvt->Has("integOrder"))
    integOrder = wvt->Get("integOrder", ParamNode::MUST_EXIST)->As<UInt>();
  if (wvt->Has("intPointsFile")) {
    const std::string name = Text(wvt, "intPointsFile");
    if (!name.empty())
      intPointFileName = name;
    writeIntPoints = true;
  }
  if (wvt->Has("sensorNodeName"))
    sensorNodeName = Text(wvt, "sensorNodeName");
  wvt->GetValue("nodalResults", nodalResults, ParamNode::PASS);
}

void WVT::RefuseOutputsOverInputs() const {
  std::vector<RunFile> inputs = {{"primary mode file", primaryFile},
                                 {"secondary mode file", secondaryFile},
                                 {"evaluation grid file", evalGridFile}};
  if (meanFlowType == MEAN_FLOW_ON_GRID)
    inputs.push_back({"mean flow file", meanFlowFile});
  if (writeGridResults)
    RefuseWriterOverInputs(
        [this](const std::string& name) { return GetOutputWriter(name, options, info); },
        {"grid results file", gridResultsFile}, inputs);
  if (writeIntPoints)
    RefuseOutputOverInputs({"integration point file", intPointFileName}, inputs);
}

void WVT::Run() {
  wvtNode = options->Get("wvt", ParamNode::MUST_EXIST);
  ReadArguments();
  RefuseOutputsOverInputs();
  OpenIntPointFile();
  std::cout << "Integration order: " << integOrder << std::endl;
  std::cout << "Sensor node name (cf. P in Fig. 3 " << wvtReferenceTag
            << "): " << sensorNodeName << std::endl;
  mathParser = std::make_shared<MathParser>();

  Setup setup;
  SetUp(setup);
  IntegrateSteps(setup);
  FinishGridResults(setup);
  CheckIntPointFile();
  // The grids go before the readers and the writer that point into them.
  setup.ReleaseGrids();
}

// ---- integration-point file ---------------------------------------------------

void WVT::OpenIntPointFile() {
  if (!writeIntPoints)
    return;
  std::cout << "Opening integration point output file '" << intPointFileName << "'.."
            << std::endl;
  // Written beside its name and moved onto it when closed: a file whose
  // writing failed (a full disk) is never left under the name.
  intPointTemp = OpenTemporaryBeside(intPointFileName, intPointStream);
  if (intPointTemp.empty())
    RaiseError("Cannot create the integration point file '" << intPointFileName << "'");
  intPointStream << "# vtk DataFile Version 2.0\n"
                 << "Integration points from Dorvane for STAR-CCM+ Arbitrary Probe\n"
                 << "ASCII\n"
                 << "DATASET POLYDATA\n";
  pointsHeaderPos = static_cast<int>(intPointStream.tellp());
  numIntPoints = 0;
  intPointStream << std::left << std::setw(pointsLineWidth) << "POINTS" << std::right << "\n";
  intPointStream << std::fixed << std::setprecision(12);
}

void WVT::WriteIntPoint(const double* coords) {
  intPointStream << coords[0] << " " << coords[1] << " " << coords[2] << "\n";
  ++numIntPoints;
}

void WVT::CheckIntPointFile() {
  if (writeIntPoints && !intPointStream.flush())
    RaiseError("Could not write the integration point file '" << intPointFileName << "'");
}

void WVT::CloseIntPointFile() {
  if (!writeIntPoints || !intPointStream.is_open())
    return;
  std::cout << "Number of integration points written: " << numIntPoints << std::endl;
  std::cout << "Closing integration point file '" << intPointFileName << "'.." << std::endl;
  std::ostringstream line;
  line << "POINTS " << numIntPoints << " float";
  intPointStream.seekp(pointsHeaderPos);
  intPointStream << line.str();
  intPointStream.close();
  const std::string written = intPointTemp;
  intPointTemp.clear();
  if (!intPointStream) {
    RemoveTemporary(written);
    RaiseWarning("The integration point file '" << intPointFileName
                                                << "' could not be completed");
    return;
  }
  try {
    MoveIntoPlace(written, intPointFileName);
  } catch (const Exception& e) {
    RaiseWarning("The integration point file '" << intPointFileName
                                                << "' could not be completed: " << e.GetMsg());
  }
}

// ---- the mode's entry -----------------------------------------------------------

void RunWvt(const std::shared_ptr<ParamNode>& options, const std::shared_ptr<ParamNode>& info) {
  WVT wvt(options, info);
  wvt.Run();
}

} // namespace Tessaron

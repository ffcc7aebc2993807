// The wvt evaluator: its name tables, arguments, run frame and the file of
// integration points.
#include "vrttool/wvt/WVT.hh"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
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
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/OutputGuard.hh"
#include "vrttool/wvt/WvtIntegrals.hh"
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

//! The reader elements of a scattered-data mean flow (the children of
//! meanFlow/fileFormats/scatteredData, where its function finds them).
ParamNode::List ScatteredFlowReaders(const std::shared_ptr<ParamNode>& wvt) {
  const std::string path = "meanFlow/fileFormats/scatteredData";
  ParamNode::List readers;
  if (wvt->Has(path))
    for (const std::shared_ptr<ParamNode>& child :
         wvt->Get(path, ParamNode::MUST_EXIST)->GetChildren())
      if (child->GetType() != ParamNode::ATTRIBUTE)
        readers.Push_back(child);
  return readers;
}

//! The files the scattered-data readers read.
std::vector<std::string> ScatteredFlowFiles(const std::shared_ptr<ParamNode>& wvt) {
  std::vector<std::string> files;
  for (const std::shared_ptr<ParamNode>& reader : ScatteredFlowReaders(wvt))
    if (reader->Has("fileName"))
      files.push_back(Text(reader, "fileName"));
  return files;
}

//! The quantity element that meanFlow/scatteredData/quantityId names; null
//! when there is none (the function refuses that when it is made).
std::shared_ptr<ParamNode> ScatteredFlowQuantity(const std::shared_ptr<ParamNode>& wvt) {
  if (!wvt->Has("meanFlow/scatteredData/quantityId"))
    return nullptr;
  const std::string id = Text(wvt, "meanFlow/scatteredData/quantityId");
  for (const std::shared_ptr<ParamNode>& reader : ScatteredFlowReaders(wvt))
    for (const std::shared_ptr<ParamNode>& quantity : reader->GetList("quantity"))
      if (quantity->Has("id") && Text(quantity, "id") == id)
        return quantity;
  return nullptr;
}

} // namespace

WVT::WVT(const std::shared_ptr<ParamNode>& optionsRoot, const std::shared_ptr<ParamNode>& infoRoot)
    : options(optionsRoot), info(infoRoot) {}

WVT::~WVT() { DiscardIntPointFile(); }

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

void WVT::RefuseNonFiniteSettings() const {
  std::vector<std::string> paths = {"u_p/real", "u_p/imag", "v_p/real", "v_p/imag"};
  if (meanFlowType == MEAN_FLOW_ANALYTIC)
    paths.push_back("meanFlow/analytical/meanVel");
  for (const std::string& path : paths)
    if (wvtNode->Has(path) && !std::isfinite(NumberOr(wvtNode, path, 0.0)))
      RaiseError("The wvt setting " << path << " = '" << Text(wvtNode, path)
                                    << "' is not a finite number");
  // The weights and the factor of the scattered-data interpolation.
  if (meanFlowType == MEAN_FLOW_ON_POINT_CLOUD)
    if (const std::shared_ptr<ParamNode> quantity = ScatteredFlowQuantity(wvtNode))
      for (const char* name : {"p", "factor"})
        if (quantity->Has(name) && !std::isfinite(NumberOr(quantity, name, 0.0)))
          RaiseError("The setting " << name << " = '" << Text(quantity, name)
                                    << "' of the scattered data quantity '"
                                    << Text(quantity, "id") << "' is not a finite number");
}

void WVT::RefuseOutputsOverInputs() const {
  std::vector<RunFile> inputs = {{"primary mode file", primaryFile},
                                 {"secondary mode file", secondaryFile},
                                 {"evaluation grid file", evalGridFile}};
  if (meanFlowType == MEAN_FLOW_ON_GRID)
    inputs.push_back({"mean flow file", meanFlowFile});
  std::vector<RunFile> outputs = {{"wvt result table", wvtCsvFile}, {"MATLAB file", wvtMatFile}};
  if (meanFlowType == MEAN_FLOW_ON_POINT_CLOUD) {
    for (const std::string& file : ScatteredFlowFiles(wvtNode))
      inputs.push_back({"scattered data file", file});
    const std::shared_ptr<ParamNode> quantity = ScatteredFlowQuantity(wvtNode);
    if (quantity && quantity->Has("dump/fileName"))
      outputs.push_back({"scattered data dump file", Text(quantity, "dump/fileName")});
  }
  if (writeIntPoints)
    outputs.push_back({"integration point file", intPointFileName});
  // A writer of its own learns the path (its folder and extension) and its
  // step files: the run's writer is made later, when the grid it takes has
  // been read.
  const std::shared_ptr<SimOutput> gridWriter =
      writeGridResults ? GetOutputWriter(gridResultsFile, options, info) : nullptr;
  if (gridWriter)
    outputs.push_back({"grid results file", WrittenFile(*gridWriter, gridResultsFile)});
  // The program writes it after the run, ended well or not: another output
  // of that name is the one refused.
  if (!RunInformationFile().empty())
    outputs.insert(outputs.begin(), {"run-information file", RunInformationFile()});
  // A folder of an output's name would refuse the rename at the end, after
  // the whole run: refused now, before anything is written.
  for (const RunFile& output : outputs) {
    std::error_code ec;
    if (std::filesystem::is_directory(output.name, ec))
      RaiseError("The " << output.role << " '" << output.name
                        << "' is a folder: the run could not put its output there");
  }
  RefuseOutputsOverRunFiles(outputs, WithExternalStepFiles(inputs));
  // The grid-results writer's external step files, too, stay off the inputs.
  if (gridWriter)
    RefuseWriterOverInputs(*gridWriter, {"grid results file", gridResultsFile}, inputs);
}

void WVT::Run() {
  wvtNode = options->Get("wvt", ParamNode::MUST_EXIST);
  ReadArguments();
  RefuseNonFiniteSettings();
  RefuseOutputsOverInputs();
  OpenIntPointFile();
  std::cout << "Integration order: " << integOrder << std::endl;
  std::cout << "Sensor node name (cf. P in Fig. 3 " << wvtReferenceTag
            << "): " << sensorNodeName << std::endl;
  mathParser = std::make_shared<MathParser>();

  Setup setup;
  SetUp(setup);
  IntegrateSteps(setup);
  FinishIntPointFile();
  PutOutputsInPlace(setup);
  // The grids go before the readers and the writer that point into them.
  setup.ReleaseGrids();
}

// ---- integration-point file ---------------------------------------------------

void WVT::OpenIntPointFile() {
  if (!writeIntPoints)
    return;
  std::cout << "Opening integration point output file '" << intPointFileName << "'.."
            << std::endl;
  // Written beside its name and moved onto it at the end of a run that ends
  // well: a failed or refused run leaves an earlier file as it was.
  intPointTemp = OpenTemporaryBeside(intPointFileName, intPointStream);
  if (intPointTemp.empty()) {
    const int error = errno;
    RaiseError("Cannot create the integration point file '" << intPointFileName
                                                             << "': " << std::strerror(error));
  }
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

void WVT::FinishIntPointFile() {
  if (!writeIntPoints || !intPointStream.is_open())
    return;
  std::cout << "Number of integration points written: " << numIntPoints << std::endl;
  std::cout << "Closing integration point file '" << intPointFileName << "'.." << std::endl;
  std::ostringstream line;
  line << "POINTS " << numIntPoints << " float";
  intPointStream.seekp(pointsHeaderPos);
  intPointStream << line.str();
  intPointStream.close();
  if (!intPointStream)
    RaiseError("Could not write the integration point file '" << intPointFileName << "'");
}

void WVT::PutIntPointFileInPlace() {
  if (intPointTemp.empty())
    return;
  const std::string written = intPointTemp;
  intPointTemp.clear();
  MoveIntoPlace(written, intPointFileName);
}

void WVT::PutOutputsInPlace(Setup& setup) {
  {
    // The grid-results file with its step files, the points file, the table
    // and the MATLAB file take their names as one set: one check of every
    // name, one lock, and a failed rename puts back the whole earlier set.
    // An interrupt before the renames ends the run (its temporaries go).
    OutputSet outputs;
    FinishGridResults(setup);
    PutIntPointFileInPlace();
    summaryFiles.PutInPlace();
    outputs.PutInPlace();
  }
  // Only once every output has its name.
  if (setup.writer)
    std::cout << "\nOutput successfully written to "
              << WrittenFile(*setup.writer, gridResultsFile) << std::endl;
}

void WVT::DiscardIntPointFile() noexcept {
  if (intPointStream.is_open())
    intPointStream.close();
  RemoveTemporary(intPointTemp);
  intPointTemp.clear();
}

// ---- the mode's entry -----------------------------------------------------------

void RunWvt(const std::shared_ptr<ParamNode>& options, const std::shared_ptr<ParamNode>& info) {
  WVT wvt(options, info);
  wvt.Run();
}

} // namespace Tessaron

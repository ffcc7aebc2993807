// Input inspection and set-up of a wvt run: the readers and meshes, the
// simulation parameters and materials the primary file carries, the
// mean-flow source, the sequence steps, the regions and their output results.
#include <cmath>
#include <iostream>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/CoefFunction/CoefFunctionScatteredData.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/wvt/WvtSetup.hh"

namespace Tessaron {

// The index k links this table with outputIsVector, with region.outputs and with the values that
// AddWvtPoint returns. A new output or a change of order has to be made in all of them together.
const SolutionType WVT::Setup::outputTypes[NUM_OUTPUTS] = {
    FLUID_MECH_WVT,  MEAN_FLUID_MECH_VELOCITY, FLUID_MECH_WVT_DENSITY, FLUID_MECH_WVT_PHI,
    FLUID_MECH_WVT_DENSITY_PHI, FLUID_MECH_WVT_U1, FLUID_MECH_WVT_U2, FLUID_MECH_WVT_F};
// True means numDofs values per entry, false means one. Index 2 and index 4, the two densities,
// are scalars; the other six are vectors. ResetOutputs, AddContribution and ScaleEntry take their
// stride from here.
const bool WVT::Setup::outputIsVector[NUM_OUTPUTS] = {true, true, false, true,
                                                      false, true, true, true};

namespace {

// The path must exist. A missing entry ends in an error from the parameter tree and not in an
// empty text.
std::string Text(const std::shared_ptr<ParamNode>& node, const std::string& path) {
  return node->Get(path, ParamNode::MUST_EXIST)->As<std::string>();
}

//! The name of an entry of a list of names or of a map keyed by names.
const std::string& ToName(const std::string& name) { return name; }
template <class V>
const std::string& ToName(const std::pair<const std::string, V>& entry) { return entry.first; }

//! The element children of a node (attributes are children too).
ParamNode::List Elements(const std::shared_ptr<ParamNode>& node) {
  // Without this filter an attribute of a list would be taken for a region or surface, and its
  // name would be looked up.
  ParamNode::List elements;
  for (const std::shared_ptr<ParamNode>& child : node->GetChildren())
    if (child->GetType() != ParamNode::ATTRIBUTE)
      elements.Push_back(child);
  return elements;
}

//! Prints the surfaces of a coupling (or boundary) list and appends their
//! names: "<label> <element name>: <name>".
void CollectSurfaces(const std::shared_ptr<ParamNode>& list, const char* label,
                     StdVector<std::string>& names) {
  for (const std::shared_ptr<ParamNode>& child : Elements(list)) {
    const std::string name = Text(child, "name");
    std::cout << label << " " << child->GetName() << ": " << name << std::endl;
    names.Push_back(name);
  }
}

//! The flow PDE of a sequence step that couples it directly to the mechanic
//! one through the coupling node named coupling; prints the coupling type.
std::shared_ptr<ParamNode> CoupledPde(const std::shared_ptr<ParamNode>& step, const char* pde,
                                      const char* coupling) {
  // The PDE alone is not enough: without the matching node under couplingList/direct the run is
  // refused, since no coupling surfaces could be read.
  if (!step->Has(std::string("couplingList/direct/") + coupling))
    RaiseError("There exist mechanic and " << pde << " PDEs in the "
               << "first multi-sequence step,\nbut no coupling node."
               << "This case is not yet handled by WVT.");
  std::cout << "Coupling type: " << coupling << std::endl;
  return step->Get(std::string("pdeList/") + pde, ParamNode::MUST_EXIST);
}

// Looks at sequence step 1. A file without a step of that number counts as not harmonic.
bool IsHarmonic(const std::map<UInt, BasePDEEnums::AnalysisType>& analysis) {
  const auto first = analysis.find(1);
  return first != analysis.end() && first->second == BasePDEEnums::HARMONIC;
}

//! The profile setting parsed and evaluated on its own, with the variables
//! of the flow function, once before the steps: a refusal names the setting
//! and the user's text, and a position in it counts in that text, not in
//! the vector the flow function is made of.
void CheckProfile(MathParser& parser, const std::string& profile) {
  // The handle is released on both ways out. In the failing case this must happen before
  // RaiseError, because nothing after it is reached.
  const MathParser::Handle h = parser.GetNewHandle(true);
  try {
    parser.SetExpr(h, profile);
    // The value is thrown away, as only a failure to parse or evaluate counts here. Whether the
    // profile is finite where it is used is tested later by RefuseNonFiniteProfile.
    parser.Eval(h);
  } catch (const Exception& e) {
    parser.ReleaseHandle(h);
    RaiseError("The wvt setting meanFlow/analytical/profile = '"
               << profile << "' is no expression of x, y and z: " << e.GetMsg());
  }
  parser.ReleaseHandle(h);
}

} // namespace

// The order of the calls matters. The primary grid gives dim, which the other grids are read with.
// The parameters name the materials, the densities select the regions, and the writer must exist
// before SelectResults registers outputs with it. The checks for finite values come last, when
// regions, steps and mean flow are known.
void WVT::SetUp(Setup& setup) {
  for (const auto& [key, reader] : readers) {
    std::string message;
    if (!PrintReaderInfo(WvtFileTypeEnum.ToString(static_cast<FileType>(key)), reader, message))
      RaiseError(message);
  }

  ModeIO io;
  io.options = options;
  io.info = info;
  // The primary mesh is read with 0 in place of a dimension, as dim is not known yet. The later
  // meshes are read with the dim found here.
  setup.primaryGrid = ReadGrid(*readers.at(PRIMARY_MODE), 0, io);
  dim = readers.at(PRIMARY_MODE)->GetDim();
  if (dim != 2 && dim != 3)
    RaiseError("The primary mode file '" << primaryFile << "' holds a mesh of dimension " << dim
                                         << "; wvt evaluates two- and three-dimensional meshes");

  // Takes names until there are dim of them: x and y for a 2D mesh, x, y and z for a 3D one.
  // numDofs therefore equals dim, which the gradient storage in IntegrateElements relies on.
  dofNames.Clear();
  for (const char* name : {"x", "y", "z"})
    if (dofNames.GetSize() < dim)
      dofNames.Push_back(name);
  numDofs = dofNames.GetSize();

  ReadParameters(setup);
  ReadMaterials(setup);

  setup.secondaryGrid = ReadGrid(*readers.at(SECONDARY_MODE), dim, io);
  PrepareMeanFlow(setup, io);

  // The writer stays empty when no grid results are wanted, and the code that uses it tests for
  // that.
  if (writeGridResults) {
    setup.writer = GetOutputWriter(gridResultsFile, options, info);
    setup.writer->Init(setup.primaryGrid.get(), false);
  }

  CheckSequenceSteps(setup);
  SelectResults(setup);
  ReadSensorDisplacements(setup);
  // Every number the step loop computes from is finite: a NaN would end
  // the run with 0 and write nan into its files.
  RefuseNonFiniteFieldValues(setup);
  RefuseNonFiniteProfile(setup);

  // Opened after all outputs are registered, and closed by FinishGridResults. The entries for step
  // 1 exist because CheckSequenceSteps has found that step in the file.
  if (setup.writer)
    setup.writer->BeginMultiSequenceStep(1, setup.primaryAnalysis.at(1),
                                         setup.primaryLastSteps.at(1));
}

// Wraps the read so that a failure tells the user which stored files wvt needs and from where.
// Both ways through the handler end in an error, so the function returns only a tree that was
// read.
std::shared_ptr<ParamNode> WVT::ReadStoredXml(const std::string& name) const {
  try {
    return ReadXmlFromDatabase(readers.at(PRIMARY_MODE), name);
  } catch (const Exception& e) {
    std::ostringstream message;
    message << e.GetMsg() << " The wvt mode reads UserData/ParameterFile (the simulation's "
            << "PDEs, their regions and the regions' materials) and UserData/MaterialFile (the "
            << "materials' densities) from the primary mode file '" << primaryFile << "'";
    // An underlying cause is passed on, so the new message does not hide where the failure began.
    if (e.GetCause())
      RaiseErrorWithCause(*e.GetCause(), message.str());
    RaiseError(message.str());
  }
}

// Works out from the stored simulation parameters which PDE describes the flow, whether the sensor
// is coupled directly, which surfaces belong to it and which material each fluid region has.
// Combinations that wvt cannot evaluate are refused here, before any result is read.
void WVT::ReadParameters(Setup& setup) {
  setup.params = ReadStoredXml("ParameterFile");
  const ParamNode::List steps = setup.params->GetList("sequenceStep");
  // A single sequence step is taken whatever its index says. With two or more, the one with index
  // 1 is picked.
  setup.sequenceStep = steps.GetSize() < 2
                           ? setup.params->Get("sequenceStep", ParamNode::MUST_EXIST)
                           : setup.params->GetByVal("sequenceStep", "index", 1, ParamNode::MUST_EXIST);
  const std::shared_ptr<ParamNode>& step = setup.sequenceStep;
  setup.hasMechanic = step->Has("pdeList/mechanic");
  setup.hasFluidMech = step->Has("pdeList/fluidMech");
  setup.hasAcoustic = step->Has("pdeList/acoustic");
  setup.hasCouplingList = step->Has("couplingList");

  if (setup.hasCouplingList) {
    std::cout << "We have a <couplingList> tag." << std::endl;
    if (setup.hasMechanic) {
      // The two branches are not exclusive. If both PDEs are present, the acoustic one is read
      // second and remains as flowPde, while the surfaces of both couplings are collected.
      if (setup.hasFluidMech) {
        setup.flowPde = CoupledPde(step, "fluidMech", "fluidMechDirect");
        directCoupled = true;
        CollectSurfaces(step->Get("couplingList/direct/fluidMechDirect/surfRegionList",
                                  ParamNode::MUST_EXIST),
                        "Coupling", setup.surfaceNames);
      }
      if (setup.hasAcoustic) {
        setup.flowPde = CoupledPde(step, "acoustic", "acouMechDirect");
        directCoupled = true;
        if (!setup.flowPde->Has("formulation"))
          RaiseError("The acoustic PDE does not have a formulation "
                     << "attribute!\nWVT requires acouPotential "
                     << "formulation at the moment.");
        // The formulation attribute alone does not ensure that the potential was saved. This
        // lookup requires acouPotential among the stored nodal results, because SelectResults
        // searches for exactly that quantity.
        try {
          setup.flowPde->Get("storeResults", ParamNode::MUST_EXIST)
              ->GetByVal("nodeResult", "type", "acouPotential", ParamNode::MUST_EXIST);
        } catch (const Exception& e) {
          RaiseErrorWithCause(e, "No nodal result 'acouPotential' "
                                     << "available in HDF5 file!");
        }
        CollectSurfaces(step->Get("couplingList/direct/acouMechDirect/surfRegionList",
                                  ParamNode::MUST_EXIST),
                        "Coupling", setup.surfaceNames);
      }
      // GetNodeHistory is called on the HDF5 reader type, so any other reader for the primary file
      // is refused in a directly coupled run.
      const auto hdf5 = std::dynamic_pointer_cast<SimInputHDF5>(readers.at(PRIMARY_MODE));
      if (!hdf5)
        RaiseError("The sensor displacement of a directly coupled run is read from an HDF5 "
                   << "file; '" << primaryFile << "' is not one");
      StdVector<std::complex<double>> values;
      hdf5->GetNodeHistory(sensorNodeName, "mechDisplacement", values);
      if (values.GetSize() == 0)
        RaiseError("The primary mode file '" << primaryFile << "' gives no mechDisplacement at"
                                             << " the sensor node '" << sensorNodeName << "'");
      if (!std::isfinite(values[0].real()) || !std::isfinite(values[0].imag()))
        RaiseError("The primary mode file '" << primaryFile << "' gives a mechDisplacement of "
                                             << values[0] << " at the sensor node '"
                                             << sensorNodeName << "': not a finite number");
      // Entry 0 is the fallback for every step without a displacement of its own.
      // ReadSensorDisplacements later adds entries under the step numbers, and
      // UpdateSensorVelocity looks for those first.
      sensorValues.clear();
      sensorValues[0] = values[0];
    }
  } else {
    if (setup.hasMechanic)
      RaiseError("There exists a mechanic PDE in the first "
                 << "multi-sequencestep.\n"
                 << "This case is not yet handled by WVT.");
    // Without a coupling the surfaces come from the velocity boundary conditions of the flow PDE.
    // A PDE without bcsAndLoads simply contributes none.
    if (setup.hasFluidMech) {
      setup.flowPde = step->Get("pdeList/fluidMech", ParamNode::MUST_EXIST);
      if (setup.flowPde->Has("bcsAndLoads"))
        for (const std::shared_ptr<ParamNode>& velocity :
             setup.flowPde->Get("bcsAndLoads", ParamNode::MUST_EXIST)->GetList("velocity")) {
          const std::string name = Text(velocity, "name");
          std::cout << "Volume " << velocity->GetName() << ": " << name << std::endl;
          setup.surfaceNames.Push_back(name);
        }
    }
  }
  std::cout << "Direct coupled: " << (directCoupled ? 1 : 0) << std::endl;
  // Reached, for example, by a coupling list without a mechanic PDE, or by an acoustic PDE without
  // a coupling list.
  if (!setup.flowPde)
    RaiseError("The first multi-sequence step of the parameters of '"
               << primaryFile << "' has no flow PDE to evaluate: neither a fluidMech PDE nor "
               << "an acoustic PDE coupled directly to a mechanic one");
  // Since flowPde is set at this point, an acoustic PDE beside a coupling list means the direct
  // coupling handled above. The flag makes SelectResults look for potentials and IntegrateRegion
  // turn them into velocities.
  setup.acousticPotential = setup.hasCouplingList && setup.hasAcoustic;
  setup.modeResultType = setup.acousticPotential ? ACOU_POTENTIAL : FLUID_MECH_VELOCITY;

  // A missing regionList gives an empty list here, and the first fluid region is then refused
  // below for having no material.
  const ParamNode::List domainRegions =
      setup.params->Has("domain/regionList")
          ? Elements(setup.params->Get("domain/regionList", ParamNode::MUST_EXIST))
          : ParamNode::List();
  for (const std::shared_ptr<ParamNode>& region :
       Elements(setup.flowPde->Get("regionList", ParamNode::MUST_EXIST))) {
    const std::string name = Text(region, "name");
    std::cout << "Volume " << region->GetName() << ": " << name << std::endl;
    // Regions and materials are joined by name. If a name occurs twice in the domain list, the
    // later entry wins.
    for (const std::shared_ptr<ParamNode>& entry : domainRegions)
      if (entry->Has("name") && Text(entry, "name") == name)
        setup.regionMaterials[name] = Text(entry, "material");
    // Without a material the region would have no density and silently
    // drop out of the evaluation.
    if (!setup.regionMaterials.count(name))
      RaiseError("The fluid region '" << name << "' has no material in domain/regionList of "
                                      << "the parameters of '" << primaryFile << "'");
  }
}

// Fills the densities and viscosities per region, so ReadParameters must have set regionMaterials
// before. The names in densities decide later which regions are integrated.
void WVT::ReadMaterials(Setup& setup) {
  const std::shared_ptr<ParamNode> materials = ReadStoredXml("MaterialFile");
  for (const auto& [region, material] : setup.regionMaterials) {
    const std::shared_ptr<ParamNode> flow =
        materials->GetByVal("material", "name", material, ParamNode::MUST_EXIST)
            ->Get("flow", ParamNode::MUST_EXIST);
    // Text such as nan may convert to a double without an error, so the result is tested here
    // while material and region are still known for the message.
    const auto number = [&](const char* name) {
      const double value = flow->Get(name, ParamNode::MUST_EXIST)->As<double>();
      if (!std::isfinite(value))
        RaiseError("The " << name << " of material '" << material << "' (region '" << region
                          << "') in UserData/MaterialFile of the primary mode file '"
                          << primaryFile << "' is not a finite number: " << value);
      return value;
    };
    const double density = number("density");
    // The dynamic viscosity is used if the material has one. Otherwise it follows from the
    // kinematic one: 1e-6 times a density of 1000 gives 1e-3. In that case a missing kinematic
    // viscosity is an error.
    const double viscosity = flow->Has("dynamicViscosity")
                                 ? number("dynamicViscosity")
                                 : number("kinematicViscosity") * density;
    std::cout << "Density for region " << region << ": " << density << std::endl;
    std::cout << "Dynamic Viscosity for region " << region << ": " << viscosity << std::endl;
    setup.densities[region] = density;
    setup.viscosities[region] = viscosity;
  }
}

// Sets up the source of the mean flow and, for two of the three kinds, the reader and grid behind
// it. meanFlowGrid does not own its grid: it points to the primary grid or to the one held by
// ownMeanFlowGrid.
void WVT::PrepareMeanFlow(Setup& setup, const ModeIO& io) {
  switch (meanFlowType) {
  case MEAN_FLOW_ANALYTIC: {
    // Only a profile that is present is tested here. A missing one is refused by MakeProfileFlow
    // later in the set-up.
    if (wvtNode->Has("meanFlow/analytical/profile"))
      CheckProfile(*mathParser, Text(wvtNode, "meanFlow/analytical/profile"));
    // On the primary file the flow is evaluated on the primary grid itself:
    // its reader has read that mesh already.
    if (evalGridFile == primaryFile) {
      readers[MEAN_FLOW] = readers.at(PRIMARY_MODE);
      setup.meanFlowGrid = setup.primaryGrid.get();
    } else {
      readers[MEAN_FLOW] = GetInputReader(evalGridFile, options, info);
      setup.ownMeanFlowGrid = ReadGrid(*readers.at(MEAN_FLOW), dim, io);
      setup.meanFlowGrid = setup.ownMeanFlowGrid.get();
    }
    std::cout << "Reading " << WvtMeanFlowTypeEnum.ToString(MEAN_FLOW_ANALYTIC) << " from '"
              << meanFlowFile << "'" << "..." << std::endl;
    break;
  }
  case MEAN_FLOW_ON_POINT_CLOUD:
    // This kind adds neither a mean-flow reader nor a grid. That is why SelectResults and
    // IntegrateRegion test the kind or the grid before they use either.
    scatteredMeanFlow = std::make_shared<CoefFunctionScatteredData<double, 3>>(
        wvtNode->Get("meanFlow/scatteredData", ParamNode::MUST_EXIST));
    break;
  case MEAN_FLOW_ON_GRID:
    // The grid has to match the primary one element by element. CheckElementPartners tests this in
    // IntegrateRegion, not here.
    readers[MEAN_FLOW] = GetInputReader(meanFlowFile, options, info);
    setup.ownMeanFlowGrid = ReadGrid(*readers.at(MEAN_FLOW), dim, io);
    setup.meanFlowGrid = setup.ownMeanFlowGrid.get();
    break;
  }
}

void WVT::CheckSequenceSteps(Setup& setup) {
  SimInput& primary = *readers.at(PRIMARY_MODE);
  SimInput& secondary = *readers.at(SECONDARY_MODE);
  primary.GetNumMultiSequenceSteps(setup.primaryAnalysis, setup.primaryLastSteps, false);
  std::cout << "\nFound " << setup.primaryAnalysis.size() << " sequence step(s) in '"
            << primary.GetFileName() << "'\n";
  secondary.GetNumMultiSequenceSteps(setup.secondaryAnalysis, setup.secondaryLastSteps, false);
  std::cout << "\nFound " << setup.secondaryAnalysis.size() << " sequence step(s) in '"
            << secondary.GetFileName() << "'\n";
  // These three end the run with exit code 1 and no run information; the
  // unwinding still closes every file.
  if (setup.primaryAnalysis.size() != setup.secondaryAnalysis.size()) {
    std::cout << "'" << primary.GetFileName() << "' and '" << secondary.GetFileName()
              << "' have different number of sequence steps!\n";
    ExitTool(1);
  }
  if (setup.primaryAnalysis.size() != 1) {
    std::cout << "WVT input files should have only one sequence step!\n";
    ExitTool(1);
  }
  if (!IsHarmonic(setup.primaryAnalysis) || !IsHarmonic(setup.secondaryAnalysis)) {
    std::cout << "WVT is only available for harmonic analyses!\n";
    ExitTool(1);
  }
}

// Finds the mode result in both files, checks that their steps agree, and builds the list of fluid
// regions and surfaces with their outputs. It relies on modeResultType, densities and surfaceNames
// from the parameter and material input.
void WVT::SelectResults(Setup& setup) {
  std::cout << " Computing WVT for sequence step " << 1 << std::endl
            << "-------------------------------------\n\n";
  StdVector<std::shared_ptr<ResultInfo>> primaryList, secondaryList, meanFlowList;
  readers.at(PRIMARY_MODE)->GetResultTypes(1, primaryList, false);
  readers.at(SECONDARY_MODE)->GetResultTypes(1, secondaryList, false);
  if (meanFlowType != MEAN_FLOW_ON_POINT_CLOUD)
    readers.at(MEAN_FLOW)->GetResultTypes(1, meanFlowList, false);

  if (meanFlowType == MEAN_FLOW_ON_GRID) {
    bool found = false;
    // The first match in the order of the file is taken, whichever of the two velocity types it
    // is.
    for (const auto& candidate : meanFlowList)
      if (candidate->resultType == MEAN_FLUID_MECH_VELOCITY ||
          candidate->resultType == FLUID_MECH_VELOCITY) {
        setup.meanFlowResultType = candidate->resultType;
        found = true;
        break;
      }
    if (!found)
      RaiseError("The mean flow file '" << meanFlowFile << "' holds neither "
                                        << SolutionTypeEnum.ToString(MEAN_FLUID_MECH_VELOCITY)
                                        << " nor " << SolutionTypeEnum.ToString(FLUID_MECH_VELOCITY)
                                        << " in sequence step 1");
  }

  if (primaryList.GetSize() > 0)
    std::cout << "Computing WVT from the following results:\n";
  for (UInt g = 0; g < primaryList.GetSize(); ++g) {
    const std::shared_ptr<ResultInfo>& info = primaryList[g];
    // Results of another type are passed over, but they still count for the position g that pairs
    // the two files.
    if (info->resultType != setup.modeResultType)
      continue;
    std::cout << "\t" << info->resultName << "\n";
    // The partner is the secondary result at the same position; pairing by
    // position is only sound when it is the same quantity.
    if (g >= secondaryList.GetSize() || secondaryList[g]->resultType != info->resultType) {
      std::ostringstream found;
      if (g < secondaryList.GetSize())
        found << "holds " << secondaryList[g]->resultName;
      else
        found << "is empty: the file has " << secondaryList.GetSize() << " results";
      RaiseError("The secondary mode file '"
                 << secondaryFile << "' has no result " << info->resultName << " at position "
                 << g + 1 << " of sequence step 1, as the primary mode file '" << primaryFile
                 << "' has: the results of the two mode files are paired by their position in "
                 << "sequence step 1, not by name, and position " << g + 1 << " of '"
                 << secondaryFile << "' " << found.str());
    }
    std::map<UInt, double> primarySteps, secondarySteps;
    readers.at(PRIMARY_MODE)->GetStepValues(1, info, primarySteps, false);
    readers.at(SECONDARY_MODE)->GetStepValues(1, secondaryList[g], secondarySteps, false);
    // Both maps are sorted by step number, so one walk side by side compares them. Primary steps
    // 1, 2, 3 against secondary steps 1, 3 fail at step 2, where the iterator already stands at 3.
    auto s = secondarySteps.begin();
    for (const auto& [step, value] : primarySteps) {
      if (s == secondarySteps.end() || s->first != step)
        RaiseError("Encountered different result steps for result " << info->resultName);
      // The difference is measured against the primary value. For 100 Hz, a partner of 100.005 Hz
      // gives 5e-5 and passes, while 100.02 Hz gives 2e-4 and is refused.
      const double relative = std::abs(value - s->second) / std::abs(value);
      if (relative > 1e-4)
        RaiseError("Time / Frequency values of step " << step << " differ by " << 100 * relative
                   << " %:\n" << "\treference value: " << value << " Hz\n\tcompared value:  "
                   << s->second << " Hz" << std::endl);
      ++s;
    }
    setup.primaryInfo = info;
    setup.primarySteps = primarySteps;

    StdVector<std::shared_ptr<EntityList>> lists;
    readers.at(PRIMARY_MODE)->GetResultEntities(1, info, lists, false);
    // The names are kept for the message of RefuseNothingToIntegrate, which shows them next to the
    // fluid regions.
    for (const std::shared_ptr<EntityList>& list : lists)
      setup.resultListNames.insert(list->GetName());
    // Marks where the entries of this result begin, so the call at the end defines outputs for the
    // new entries and not again for older ones.
    const UInt firstNew = static_cast<UInt>(setup.regions.size());
    // A fluid region becomes an entry only if the result is stored on it. One without a list is
    // left out here, and RefuseNothingToIntegrate steps in when none remains.
    for (const auto& [name, density] : setup.densities) {
      std::cout << "region: " << name << " density: " << density << std::endl;
      for (const std::shared_ptr<EntityList>& list : lists)
        if (list->GetName() == name) {
          Setup::Region region;
          region.name = name;
          region.list = list;
          setup.regions.push_back(region);
        }
    }
    const Enum<RegionIdType> regionEnum = setup.primaryGrid->GetRegionEnum();
    // Surfaces get their list from the primary grid by name, not from the lists of the result.
    // They are entered after the fluid regions, so the marking below reaches a fluid region of the
    // same name; AddSurfaceFields then writes the pair once.
    for (const std::string& name : setup.surfaceNames) {
      auto list = std::make_shared<ElemList>(setup.primaryGrid.get());
      list->SetRegion(regionEnum.Parse(name));
      Setup::Region region;
      region.name = name;
      region.surface = true;
      region.list = list;
      setup.regions.push_back(region);
      // A name listed as a fluid region before counts as a surface now.
      for (Setup::Region& earlier : setup.regions)
        if (earlier.name == name)
          earlier.surface = true;
    }
    for (UInt entry = firstNew; entry < setup.regions.size(); ++entry)
      DefineRegionResults(setup, entry);
  }
  if (!setup.primaryInfo)
    RaiseError("The primary mode file '" << primaryFile << "' holds no result "
                                         << SolutionTypeEnum.ToString(setup.modeResultType)
                                         << " in sequence step 1");
  RefuseNothingToIntegrate(setup);
}

// One fluid region is enough to go on. The error is also reached when every fluid region has been
// marked as a surface by name.
void WVT::RefuseNothingToIntegrate(const Setup& setup) const {
  for (const Setup::Region& region : setup.regions)
    if (!region.surface)
      return;
  // Without a fluid region the run would end with 0 and write no summary.
  const auto listed = [](const auto& names) {
    std::string text;
    for (const auto& name : names)
      text += (text.empty() ? "" : ", ") + ToName(name);
    return text.empty() ? std::string("none") : text;
  };
  RaiseError("No fluid region to integrate: the fluid regions of the parameters of '"
             << primaryFile << "' (" << listed(setup.densities) << ") are none of the regions "
             << "that result " << setup.primaryInfo->resultName << " of '" << primaryFile
             << "' is stored on (" << listed(setup.resultListNames) << ")");
}

namespace {

//! The position of node in the first node list of lists that holds it;
//! false when none does.
bool FindNode(const StdVector<std::shared_ptr<EntityList>>& lists, UInt node,
              std::shared_ptr<EntityList>& found, UInt& pos) {
  // Lists that are not node lists are skipped. The position counts within the list found, which is
  // also the order of the values of a result stored on that list.
  for (const std::shared_ptr<EntityList>& list : lists)
    if (const auto* nodes = dynamic_cast<const NodeList*>(list.get()))
      for (UInt p = 0; p < nodes->GetNodes().GetSize(); ++p)
        if (nodes->GetNodes()[p] == node) {
          found = list;
          pos = p;
          return true;
        }
  return false;
}

} // namespace

// Refines the single displacement from ReadParameters into one per step. When the node group is
// empty or no matching result holds the node, nothing is added and entry 0 serves all steps.
void WVT::ReadSensorDisplacements(Setup& setup) {
  if (!directCoupled)
    return;
  SimInput& reader = *readers.at(PRIMARY_MODE);
  StdVector<UInt> group;
  setup.primaryGrid->GetNodesByName(group, sensorNodeName);
  if (group.GetSize() == 0)
    return;
  // As the node history read at set-up: the history of mechDisplacement at
  // the group's first node, else its mesh results; the first component.
  for (const bool history : {true, false}) {
    StdVector<std::shared_ptr<ResultInfo>> infos;
    reader.GetResultTypes(1, infos, history);
    for (const std::shared_ptr<ResultInfo>& info : infos) {
      if (info->resultName != "mechDisplacement")
        continue;
      StdVector<std::shared_ptr<EntityList>> lists;
      reader.GetResultEntities(1, info, lists, history);
      std::shared_ptr<EntityList> list;
      UInt pos = 0;
      if (!FindNode(lists, group[0], list, pos))
        continue;
      std::map<UInt, double> steps;
      reader.GetStepValues(1, info, steps, history);
      // Each step of the loop gets an entry or the run ends: SensorDisplacementAt refuses a step
      // for which it has no value.
      for (const auto& [step, freq] : setup.LoopSteps())
        sensorValues[step] = SensorDisplacementAt(reader, info, list, pos, steps, step, freq,
                                                  history);
      return;
    }
  }
}

std::complex<double> WVT::SensorDisplacementAt(SimInput& reader,
                                               const std::shared_ptr<ResultInfo>& info,
                                               const std::shared_ptr<EntityList>& list, UInt pos,
                                               const std::map<UInt, double>& steps, UInt step,
                                               double freq, bool history) const {
  // A result of one step gives every step's displacement.
  UInt stored = step;
  // A result with several steps has to contain the one asked for. With steps 1 to 5 stored, step 6
  // is refused; with a single stored step, its displacement is used for step 6 as well.
  if (!steps.count(step)) {
    if (steps.size() != 1)
      RaiseError("The primary mode file '" << primaryFile << "' gives no mechDisplacement at "
                                           << "the sensor node '" << sensorNodeName
                                           << "' at step " << step << " (" << freq << " Hz)");
    stored = steps.begin()->first;
  }
  auto result = std::make_shared<Setup::ComplexResult>();
  result->resultInfo = info;
  result->entityList = list;
  reader.GetResult(1, stored, result, history);
  // The values lie node by node, so the first component of the node at position 4 is value 12 for
  // three dofs. The lower bound of 1 keeps the positions apart when the result names no dofs.
  const std::complex<double> value =
      result->data[pos * std::max<UInt>(1, info->dofNames.GetSize())];
  if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
    RaiseError("The primary mode file '" << primaryFile << "' gives a mechDisplacement of "
                                         << value << " at the sensor node '" << sensorNodeName
                                         << "' at step " << step << ": not a finite number");
  return value;
}

// Prepares an entry of setup.regions for the step loop: the lists of its elements and nodes, and
// one result object per output. These objects are reused at every step, with ResetOutputs clearing
// their data in place.
void WVT::DefineRegionResults(Setup& setup, UInt entry) {
  Setup::Region& region = setup.regions[entry];
  std::cout << "Defining results for region " << region.name << "..." << std::endl;
  region.primary = std::make_shared<Setup::ComplexResult>();
  region.primary->resultInfo = setup.primaryInfo;
  region.primary->entityList = region.list;
  region.secondary = std::make_shared<Setup::ComplexResult>();
  region.secondary->resultInfo = setup.primaryInfo;
  region.secondary->entityList = region.list;

  const RegionIdType id = setup.primaryGrid->GetRegionId(region.name, false);
  // Both lists are taken from the primary grid by region. Their order fixes which entry of the
  // output data belongs to which element or node, so the loops and the results have to use these
  // same lists.
  region.elems = std::make_shared<ElemList>(setup.primaryGrid.get());
  region.elems->SetRegion(id);
  region.nodes = std::make_shared<NodeList>(setup.primaryGrid.get());
  region.nodes->SetRegion(id);

  for (int k = 0; k < Setup::NUM_OUTPUTS; ++k) {
    auto info = std::make_shared<ResultInfo>();
    info->resultType = Setup::outputTypes[k];
    info->resultName = SolutionTypeEnum.ToString(Setup::outputTypes[k]);
    if (Setup::outputIsVector[k])
      info->dofNames = dofNames;
    else
      info->dofNames.Push_back("");
    info->unit = GetSolutionTypeUnit(Setup::outputTypes[k]);
    info->entryType = Setup::outputIsVector[k] ? ResultInfo::VECTOR : ResultInfo::SCALAR;
    // The setting nodalResults chooses here between nodes and elements. ResetOutputs and
    // IntegrateElements follow the same flag, so it must not change once the results are defined.
    info->definedOn = nodalResults ? ResultInfo::NODE : ResultInfo::ELEMENT;
    auto result = std::make_shared<Setup::ComplexResult>();
    result->resultInfo = info;
    // The writer checks the values against the list: nodal fields live on
    // the region's nodes, element fields on its elements.
    if (nodalResults)
      result->entityList = region.nodes;
    else
      result->entityList = region.elems;
    region.outputs[k] = result;
    // Registration happens during set-up, before SetUp opens the sequence step, and passes the
    // number of primary steps. SelectResults must therefore have filled primarySteps already.
    if (setup.writer)
      setup.writer->RegisterResult(result, 1, 1, static_cast<UInt>(setup.primarySteps.size()),
                                   false);
  }
  // AddSurfaceFields tests this flag before it touches the outputs.
  region.defined = true;
}

} // namespace Tessaron

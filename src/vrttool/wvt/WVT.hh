#ifndef TESSARON_VRTTOOL_WVT_WVT_HH
#define TESSARON_VRTTOOL_WVT_WVT_HH

#include <complex>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "General/ResultTypes.hh"
#include "General/SolutionType.hh"
#include "Utils/StdVector.hh"
#include "vrttool/wvt/WvtOutputs.hh"

namespace Tessaron {

class BaseBOperator;
class BaseFeFunction;
class BaseResult;
class CoefFunction;
class DefaultCoordSystem;
class EntityList;
class GridVRT;
class MathParser;
struct ModeIO;
class ParamNode;
struct ResultInfo;
class SimInput;
class SimOutput;
struct LocPointMapped;
struct WvtPointContribution;
struct WvtRegionStep;
template <class T>
class FeFunction;
template <class T>
class Vector;

//! The evaluator of the tool's mode wvt: from the lateral (primary) mode,
//! the Coriolis (secondary) mode and the mean flow of a harmonic simulation
//! it integrates, per frequency step and fluid region, the weight vector
//! W = -2 rho (grad u1)^T u2 against the mean flow and derives u'_P, the
//! phase difference, the fluid volume, the flow rate and the mean velocity.
//! main constructs it, calls Run once and destroys it.
//! The reader map is keyed by the file roles 0, 1 and 2 of WVTEnums.
class WVT : public WVTEnums {
public:
  //! Keeps references to the caller's trees, which must outlive the object.
  WVT(const std::shared_ptr<ParamNode>& options, const std::shared_ptr<ParamNode>& info);
  //! Removes the temporary of an integration-point file that the run did
  //! not finish: a failed run leaves an earlier file as it was.
  ~WVT();

  WVT(const WVT&) = delete;
  WVT& operator=(const WVT&) = delete;

  //! The whole mode: arguments, inputs, integration, summaries and files.
  void Run();

  //! Reads the argument tree "wvt" of the options, prints the file lines
  //! and opens the primary and secondary readers.
  void ReadArguments();
  //! Refuses a number of the arguments that is not finite (NaN or
  //! infinite): every result divided by it or scaled with it would be one.
  void RefuseNonFiniteSettings() const;
  //! Refuses, before anything is written, an output (grid results, point
  //! file, scattered-data dump, result table, MATLAB file, run-information
  //! file) that is one of the files the run reads or another of its
  //! outputs, or whose name is a folder, which it could not take.
  void RefuseOutputsOverInputs() const;

  //! The integration-point file: opened after the arguments are read into a
  //! temporary beside its name, written point by point, completed with the
  //! point count and moved onto its name only at the end of a run that ends
  //! well; a failed run removes the temporary and keeps an earlier file.
  void OpenIntPointFile();
  //! One point line (three coordinates); counted.
  void WriteIntPoint(const double* coords);
  //! Completes the temporary with the point count; raises when a write
  //! to it failed.
  void FinishIntPointFile();
  //! Moves the completed point file onto its name.
  void PutIntPointFileInPlace();
  //! Removes the temporary of a run that did not end well.
  void DiscardIntPointFile() noexcept;

  //! A new complex function holding minus op applied to the potential in
  //! (the acoustic velocity on the nodes of in's grid), swapped into out.
  void CreateVelocityFunction(std::shared_ptr<BaseFeFunction> in, std::shared_ptr<BaseBOperator> op,
                              std::shared_ptr<FeFunction<std::complex<double>>>& out);

  // Read-only views for the tests and the integration.
  UInt GetDim() const { return dim; }
  const StdVector<std::string>& GetDofNames() const { return dofNames; }
  const std::string& GetPrimaryFile() const { return primaryFile; }
  const std::string& GetSecondaryFile() const { return secondaryFile; }
  const std::string& GetMeanFlowFile() const { return meanFlowFile; }
  const std::string& GetEvalGridFile() const { return evalGridFile; }
  const std::string& GetGridResultsFile() const { return gridResultsFile; }
  bool WritesGridResults() const { return writeGridResults; }
  const std::string& GetSensorNodeName() const { return sensorNodeName; }
  UInt GetIntegOrder() const { return integOrder; }
  bool HasNodalResults() const { return nodalResults; }
  MeanFlowType GetMeanFlowType() const { return meanFlowType; }
  bool WritesIntPoints() const { return writeIntPoints; }
  const std::string& GetIntPointFileName() const { return intPointFileName; }
  int GetNumIntPoints() const { return numIntPoints; }

  //! What the set-up of a run finds and builds (vrttool/wvt/WvtSetup.hh).
  struct Setup;

private:

  //! Input inspection and set-up: readers, meshes, parameters, materials,
  //! mean-flow source, sequence steps, regions and output results.
  void SetUp(Setup& setup);
  void ReadParameters(Setup& setup);
  void ReadMaterials(Setup& setup);
  void PrepareMeanFlow(Setup& setup, const ModeIO& io);
  void CheckSequenceSteps(Setup& setup);
  void SelectResults(Setup& setup);
  void DefineRegionResults(Setup& setup, UInt entry);
  //! Refuses a run none of whose fluid regions holds the mode results: it
  //! would integrate nothing and write no summary.
  void RefuseNothingToIntegrate(const Setup& setup) const;
  //! Sizes the output fields of region entry for its nodes or elements,
  //! all 0.
  void ResetOutputs(Setup& setup, UInt entry) const;
  //! A surface's output fields at a step: 0, as it is not integrated, so
  //! that the grid-results file holds every list its results name.
  void AddSurfaceFields(Setup& setup, UInt entry);
  //! The loop over the frequency steps and regions with the integration,
  //! then the grid-results file.
  void IntegrateSteps(Setup& setup);
  void IntegrateRegion(Setup& setup, UInt entry, UInt step, double freq);
  //! The element loop of one region at one step.
  void IntegrateElements(Setup& setup, WvtRegionStep& work);
  //! u1 and u2 replaced by the analytic fields the arguments give (u1/x, u2/x).
  void ReplaceByArguments(Setup& setup, WvtRegionStep& work);
  //! Every field has at least the grid's dimension of components.
  void CheckComponents(const WvtRegionStep& work) const;
  //! Prints the region's totals, finishes its fields, writes the table and
  //! the MATLAB file and hands the fields to the grid-results writer.
  void SummariseRegion(Setup& setup, WvtRegionStep& work);
  void FinishGridResults(Setup& setup);
  //! At the end of a run that ended well: the grid-results file, the point
  //! file, the table and the MATLAB file take their names, as one set that
  //! an interrupt does not cut.
  void PutOutputsInPlace(Setup& setup);
  //! v_P for a step (as the arguments or the coupling give it).
  void UpdateSensorVelocity(UInt step, double omega);
  //! The sensor displacement u_P of every step the loop treats, from the
  //! primary file of a directly coupled run.
  void ReadSensorDisplacements(Setup& setup);
  //! u_P at one step: the first component at position pos of list in the
  //! result info (history or mesh result) of the steps given; a result of
  //! one step stands for every step.
  std::complex<double> SensorDisplacementAt(SimInput& reader,
                                            const std::shared_ptr<ResultInfo>& info,
                                            const std::shared_ptr<EntityList>& list, UInt pos,
                                            const std::map<UInt, double>& steps, UInt step,
                                            double freq, bool history) const;
  //! One of the XML files the primary file stores (ParameterFile,
  //! MaterialFile); a file without it is refused naming it.
  std::shared_ptr<ParamNode> ReadStoredXml(const std::string& name) const;
  //! Refuses, before the step loop writes anything, a mode or mean-flow
  //! value that is not finite in any step and region the loop reads.
  void RefuseNonFiniteFieldValues(Setup& setup) const;
  //! Refuses an analytical profile that is not finite at an element
  //! midpoint where the loop evaluates it.
  void RefuseNonFiniteProfile(Setup& setup);
  //! The analytical flow (0, 0, profile) in the primary grid's Cartesian
  //! system; null without a profile.
  std::shared_ptr<CoefFunction> MakeProfileFlow(Setup& setup,
                                                std::unique_ptr<DefaultCoordSystem>& cs) const;

  const std::shared_ptr<ParamNode>& options;
  const std::shared_ptr<ParamNode>& info;
  UInt dim = 0;
  UInt numDofs = 0;
  StdVector<std::string> dofNames;
  std::shared_ptr<MathParser> mathParser;
  std::string evalGridFile;
  std::string primaryFile;
  std::string secondaryFile;
  std::string meanFlowFile;
  std::string gridResultsFile;
  bool writeGridResults = false;
  std::string sensorNodeName = "s_1";
  UInt integOrder = 1;
  bool directCoupled = false;
  //! u_P per step: the displacement of the sensor node read from a directly
  //! coupled primary file (key 0: the first value, for every step).
  std::map<UInt, std::complex<double>> sensorValues;
  //! v_P, recomputed for every step and region.
  std::complex<double> sensorVelocity = 1.0;
  std::map<int, std::shared_ptr<SimInput>> readers;
  bool nodalResults = true;
  MeanFlowType meanFlowType = MEAN_FLOW_ON_GRID;
  std::shared_ptr<CoefFunction> scatteredMeanFlow;
  std::ofstream intPointStream;
  bool writeIntPoints = false;
  std::string intPointFileName = "intpoints.vtk";
  //! The file the points are written into until a run that ends well moves
  //! it onto its name.
  std::string intPointTemp;
  int pointsHeaderPos = 0;
  //! The table and the MATLAB file of the last summary, put in place at
  //! the end of a run that ends well.
  WvtSummaryFiles summaryFiles;
  int numIntPoints = 0;
  //! The argument tree, taken at the start of Run.
  std::shared_ptr<ParamNode> wvtNode;
};

} // namespace Tessaron

#endif

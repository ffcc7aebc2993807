#ifndef TESSARON_VRTTOOL_WVT_WVTSETUP_HH
#define TESSARON_VRTTOOL_WVT_WVTSETUP_HH

#include <array>
#include <complex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataInOut/SimInput.hh"
#include "DataInOut/SimOutput.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Results/Result.hh"
#include "vrttool/wvt/WVT.hh"

namespace Tessaron {

//! What the set-up of a wvt run finds and builds, and the integration uses.
struct WVT::Setup {
  using ComplexResult = Result<std::complex<double>>;

  //! The eight output fields of a region, in the order they are registered
  //! with the grid-results writer and added to it.
  enum Output : int { WVT_VEC = 0, MEAN_FLOW, WVT_DENSITY, WVT_PHI, WVT_DENSITY_PHI, U1, U2, F,
                      NUM_OUTPUTS };
  static const SolutionType outputTypes[NUM_OUTPUTS];
  //! Whether the output holds one vector of the components per entry.
  static const bool outputIsVector[NUM_OUTPUTS];

  //! One entry of the region list: a fluid region (integrated) or a
  //! coupling surface (only given output results).
  struct Region {
    std::string name;
    bool surface = false;
    std::shared_ptr<EntityList> list;
    std::shared_ptr<BaseResult> primary;
    std::shared_ptr<BaseResult> secondary;
    //! The region's elements; its nodes (nodal results).
    std::shared_ptr<ElemList> elems;
    std::shared_ptr<NodeList> nodes;
    std::array<std::shared_ptr<ComplexResult>, NUM_OUTPUTS> outputs;
    bool defined = false;
  };

  std::unique_ptr<GridVRT> primaryGrid;
  std::unique_ptr<GridVRT> secondaryGrid;
  //! The mesh of the mean flow (kinds grid and analytical): its own grid,
  //! or the primary grid when the flow is evaluated on the primary file.
  std::unique_ptr<GridVRT> ownMeanFlowGrid;
  GridVRT* meanFlowGrid = nullptr;

  //! The first sequence step of the primary file's parameters and its flow
  //! PDE (fluidMech or acoustic).
  std::shared_ptr<ParamNode> params;
  std::shared_ptr<ParamNode> sequenceStep;
  std::shared_ptr<ParamNode> flowPde;
  bool hasCouplingList = false;
  bool hasMechanic = false;
  bool hasFluidMech = false;
  bool hasAcoustic = false;
  //! The primary results are acoustic potentials (turned into velocities).
  bool acousticPotential = false;

  StdVector<std::string> surfaceNames;
  std::map<std::string, std::string> regionMaterials;
  std::map<std::string, double> densities;
  std::map<std::string, double> viscosities;

  std::map<UInt, BasePDEEnums::AnalysisType> primaryAnalysis, secondaryAnalysis;
  std::map<UInt, UInt> primaryLastSteps, secondaryLastSteps;

  SolutionType modeResultType = FLUID_MECH_VELOCITY;
  SolutionType meanFlowResultType = MEAN_FLUID_MECH_VELOCITY;
  //! The selected primary result and its steps (step number -> frequency).
  std::shared_ptr<ResultInfo> primaryInfo;
  std::map<UInt, double> primarySteps;
  //! The lists the selected primary result is stored on.
  std::set<std::string> resultListNames;

  std::vector<Region> regions;
  std::shared_ptr<SimOutput> writer;

  //! The steps the step loop treats (step number -> frequency): those the
  //! file lists from 1 up to its last step number, never every number up
  //! to one read from the file.
  std::map<UInt, double> LoopSteps() const {
    std::map<UInt, double> steps;
    const UInt lastStep = primaryLastSteps.at(1);
    for (const auto& [step, freq] : primarySteps)
      if (step != 0 && step <= lastStep)
        steps.emplace(step, freq);
    return steps;
  }

  //! The grids, before the readers and the writer that point into them.
  void ReleaseGrids() {
    regions.clear();
    writer.reset();
    meanFlowGrid = nullptr;
    ownMeanFlowGrid.reset();
    secondaryGrid.reset();
    primaryGrid.reset();
  }
};

} // namespace Tessaron

#endif

/*
 * Replaces the values of a mesh result by their mean and writes them to a new file with the grid
 * read from the input. The mean runs over the entries of one result on one entity list at one
 * step, not over time, and fills every entry, so sizes stay the same. For each sequence step, the
 * results are first registered with the writer, then read, averaged and added step by step.
 * Unsupported requests end the run through ExitTool.
 */
#include <ostream>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/modes/FileModes.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/OutputGuard.hh"

namespace Tessaron {

namespace {

//! Complex results have no meaningful mean of their values: harmonic ones
//! as well as eigenmodes and every other non-real analysis.
void RefuseComplex(BasePDEEnums::AnalysisType type, const ModeIO& io) {
  if (IsRealAnalysis(type))
    return;
  if (type == BasePDEEnums::HARMONIC)
    *io.err << "Averaging over harmonic results does not make sense\n";
  else
    *io.err << "Averaging over complex results (analysis type '" << AnalysisName(type)
            << "') does not make sense\n";
  ExitTool(1);
}

} // namespace

void AverageFile(const ModeIO& io, const std::string& inFile, const std::string& outFile) {
  std::ostream& out = *io.out;
  std::string freeCoord;
  if (io.options && io.options->Has("freeCoord"))
    freeCoord = io.options->Get("freeCoord", ParamNode::MUST_EXIST)->As<std::string>();
  if (!freeCoord.empty()) {
    *io.err << "selection of region not implemented!\n";
    ExitTool(1);
  }

  const std::shared_ptr<SimInput> reader = io.makeReader(inFile);
  RefuseWriterOverInputs(io.makeWriter, {"output file", outFile}, {{"input file", inFile}});
  if (!reader->Supports(SimInput::RESULTS)) {
    *io.err << "input file is only capable of handling mesh, not results!\n";
    ExitTool(1);
  }
  std::unique_ptr<GridVRT> grid = ReadGrid(*reader, 0, io);
  std::shared_ptr<SimOutput> writer = io.makeWriter(outFile);
  writer->Init(grid.get(), false);

  AnalysisMap analysis;
  LastStepMap lastSteps;
  reader->GetNumMultiSequenceSteps(analysis, lastSteps, false);
  out << "\nFound " << analysis.size() << " sequence step(s)\n";

  for (const auto& [m, last] : lastSteps) {
    const auto type = analysis.count(m) ? analysis.at(m) : BasePDEEnums::UNDEFINED;
    out << " averaging step " << m << std::endl << "-------------------------\n\n";
    StdVector<std::shared_ptr<ResultInfo>> infos;
    reader->GetResultTypes(m, infos, false);
    if (infos.GetSize() > 0)
      out << "Performing average on the following results:\n";

    // Keyed by the address of the ResultInfo, which infos keeps alive for this pass. jointSteps is
    // the union over the results; insert keeps the first value of a step number, so step 2 listed
    // at 0.1 and later at 0.2 begins at 0.1.
    std::map<const ResultInfo*, StepValueMap> stepMaps;
    StepValueMap jointSteps;
    std::vector<std::shared_ptr<Result<double>>> inputs, outputs;
    for (UInt r = 0; r < infos.GetSize(); ++r) {
      out << "\t" << infos[r]->resultName << "\n\n";
      StepValueMap& steps = stepMaps[infos[r].get()];
      reader->GetStepValues(m, infos[r], steps, false);
      jointSteps.insert(steps.begin(), steps.end());
      StdVector<std::shared_ptr<EntityList>> lists;
      reader->GetResultEntities(m, infos[r], lists, false);
      for (UInt l = 0; l < lists.GetSize(); ++l) {
        // Checked per entity list, so a sequence step without results is not refused for its type.
        RefuseComplex(type, io);
        // Input and output share description and entity list but hold their own data; the same
        // index pairs them below.
        for (auto* list : {&inputs, &outputs}) {
          auto result = std::make_shared<Result<double>>();
          result->resultInfo = infos[r];
          result->entityList = lists[l];
          list->push_back(result);
        }
        writer->RegisterResult(outputs.back(), 1, 1, static_cast<UInt>(steps.size()), false);
      }
    }

    writer->BeginMultiSequenceStep(m, type, last);
    for (const auto& [k, value] : jointSteps) {
      if (k == 0 || k > last)
        continue;
      writer->BeginStep(k, value);
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Results may list different steps; one that lacks step k is neither read nor added there.
        if (!stepMaps[inputs[i]->resultInfo.get()].count(k))
          continue;
        reader->GetResult(m, k, inputs[i], false);
        const Vector<double>& values = inputs[i]->data;
        const UInt n = values.GetSize();
        double sum = 0.0;
        for (UInt j = 0; j < n; ++j)
          sum += values[j];
        // Values 1, 2 and 6 become 3, 3 and 3. With n = 0 the loop does not run, so nothing is
        // divided by zero.
        outputs[i]->data.Resize(n);
        for (UInt j = 0; j < n; ++j)
          outputs[i]->data[j] = sum / n;
        writer->AddResult(outputs[i]);
      }
      writer->FinishStep();
    }
    writer->FinishMultiSequenceStep();
  }

  writer->Finalize();
  out << "\nOutput successfully written to " << WrittenFile(*writer, outFile) << std::endl;
  // The writer got a bare pointer to the grid, so it is released first, and only after WrittenFile
  // has used it.
  writer.reset();
  grid.reset();
}

} // namespace Tessaron

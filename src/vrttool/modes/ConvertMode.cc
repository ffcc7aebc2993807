#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <vector>

#include "General/Exception.hh"
#include "vrttool/modes/FileModes.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/OutputGuard.hh"

namespace Tessaron {

namespace {

//! Names the history results of the input in a warning: convert carries
//! mesh results only.
void WarnAboutHistory(SimInput& reader, const std::string& inFile) {
  AnalysisMap analysis;
  LastStepMap lastSteps;
  reader.GetNumMultiSequenceSteps(analysis, lastSteps, true);
  std::ostringstream names;
  UInt count = 0;
  for (const auto& entry : analysis) {
    StdVector<std::shared_ptr<ResultInfo>> infos;
    reader.GetResultTypes(entry.first, infos, true);
    for (UInt i = 0; i < infos.GetSize(); ++i, ++count)
      names << (count > 0 ? ", '" : "'") << infos[i]->resultName << "' (sequence step "
            << entry.first << ")";
  }
  if (count > 0)
    RaiseWarning("The history results " << names.str() << " of '" << inFile
                                        << "' are not converted.");
}

//! Creates the folders of an output file.
void CreateFolders(const std::string& outFile) {
  const std::filesystem::path folder = std::filesystem::path(outFile).parent_path();
  if (folder.empty())
    return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    RaiseError("Cannot create the folder '" << folder.string() << "' of the output file '"
                                            << outFile << "': " << ec.message());
}

} // namespace

void ConvertFile(const ModeIO& io, const std::string& inFile, const std::string& outFile) {
  std::ostream& out = *io.out;
  const std::shared_ptr<SimInput> reader = io.makeReader(inFile);
  RefuseWriterOverInputs(io.makeWriter, {"output file", outFile}, {{"input file", inFile}});
  std::unique_ptr<GridVRT> grid = ReadGrid(*reader, 0, io);
  std::shared_ptr<SimOutput> writer = io.makeWriter(outFile);
  // The folders of the file the writer will write (which may lie below a
  // folder of its own), before it opens it.
  CreateFolders(WrittenFile(*writer, outFile));

  AnalysisMap analysis;
  LastStepMap lastSteps;
  reader->GetNumMultiSequenceSteps(analysis, lastSteps, false);
  out << "\nFound " << analysis.size() << " sequence step(s)\n";
  if (reader->Supports(SimInput::RESULTS))
    WarnAboutHistory(*reader, inFile);

  UInt failures = 0;
  if (analysis.empty()) {
    *io.err << "Printing only grid\n";
    writer->Init(grid.get(), true);
  } else {
    writer->Init(grid.get(), false);
    for (const auto& [m, last] : lastSteps) {
      const auto type = analysis.count(m) ? analysis.at(m) : BasePDEEnums::UNDEFINED;
      const bool real = IsRealAnalysis(type);
      out << "\n----------------------------\n" << " Converting sequence step " << m
          << std::endl << "----------------------------\n\n";
      StdVector<std::shared_ptr<ResultInfo>> infos;
      reader->GetResultTypes(m, infos, false);
      if (infos.GetSize() > 0)
        out << "Converting the following results:\n";

      std::map<const ResultInfo*, StepValueMap> stepMaps;
      StepValueMap jointSteps;
      std::vector<std::shared_ptr<BaseResult>> results;
      for (UInt r = 0; r < infos.GetSize(); ++r) {
        out << "\t" << infos[r]->resultName << std::endl;
        StepValueMap& steps = stepMaps[infos[r].get()];
        reader->GetStepValues(m, infos[r], steps, false);
        jointSteps.insert(steps.begin(), steps.end());
        StdVector<std::shared_ptr<EntityList>> lists;
        reader->GetResultEntities(m, infos[r], lists, false);
        for (UInt l = 0; l < lists.GetSize(); ++l) {
          results.push_back(MakeResult(real, infos[r], lists[l]));
          writer->RegisterResult(results.back(), 1, 1, static_cast<UInt>(steps.size()), false);
        }
      }

      // Every listed step is converted, in order, also one that LastStepNum
      // does not reach (dropping it would lose data silently); the last step
      // given to the writer covers them all. The loop runs over the listed
      // steps, not over every number up to a last step read from the file.
      const UInt lastListed = jointSteps.empty() ? 0 : jointSteps.rbegin()->first;
      writer->BeginMultiSequenceStep(m, type, std::max(last, lastListed));
      for (const auto& [k, value] : jointSteps) {
        writer->BeginStep(k, value);
        for (const std::shared_ptr<BaseResult>& result : results) {
          if (!stepMaps[result->resultInfo.get()].count(k))
            continue;
          // A result that cannot be read is skipped and counted; a write
          // that fails fails the whole output.
          try {
            reader->GetResult(m, k, result, false);
          } catch (const Exception& e) {
            *io.err << "\nResult '" << result->resultInfo->resultName << "' in MsStep" << m
                    << ", step " << k << " could not be converted:\n\n"
                    << e.what() << std::endl;
            ++failures;
            continue;
          }
          writer->AddResult(result);
        }
        writer->FinishStep();
      }
      writer->FinishMultiSequenceStep();
    }
  }

  writer->Finalize();
  const std::string written = WrittenFile(*writer, outFile);
  writer.reset();
  grid.reset();
  // Results that were skipped make the conversion incomplete: not a success.
  if (failures > 0)
    RaiseError(failures << " result(s) could not be converted; the other results of '" << inFile
                        << "' were written to " << written);
  out << "\nOutput successfully written to " << written << std::endl;
}

} // namespace Tessaron

// Results of a reader fetched by type and region, with their descriptors
// and entity lists cached per key.
#include <complex>

#include "DataInOut/SimInput.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Hands out the result of one type on one region at one step. The first request for a combination
// of sequence step, type and region builds an empty prototype from the reader's own lookups: the
// descriptor by type, the entity list by region name, the value type by the kind of analysis.
// Every request then clones the prototype and lets GetResult fill the clone, so the step number is
// no part of the cache key.
std::shared_ptr<BaseResult> SimInput::FetchResult(UInt sequenceStep, UInt stepNum,
                                                  SolutionType resultType,
                                                  const std::string& region) {
  const ResultKey key(sequenceStep, static_cast<int>(resultType), region);
  // For a new key operator[] inserts an empty pointer, which is why a failed build has to erase
  // the entry again. The reference points into the cache and is dead after that erase.
  std::shared_ptr<BaseResult>& proto = resultCache[key];
  if (!proto) {
    try {
      StdVector<std::shared_ptr<ResultInfo>> infos;
      GetResultTypes(sequenceStep, infos, false);
      std::shared_ptr<ResultInfo> info;
      for (const auto& candidate : infos) {
        if (candidate->resultType != resultType)
          continue;
        // The scan goes on after the first match so that a second descriptor of the same type is
        // refused rather than ignored.
        if (info)
          RaiseError("A result of type '" << SolutionTypeEnum.ToString(resultType)
                     << "' was already found in sequence Step " << sequenceStep);
        info = candidate;
      }
      if (!info)
        RaiseError("Result was not found in file '" << fileName << "'");

      StdVector<std::shared_ptr<EntityList>> lists;
      GetResultEntities(sequenceStep, info, lists, false);
      std::shared_ptr<EntityList> list;
      for (const auto& candidate : lists)
        if (candidate->GetName() == region)
          list = candidate; // the last of several with the name
      if (!list)
        RaiseError("No entitylist found for result '" << static_cast<int>(resultType)
                   << "' on region '" << region << "'");

      std::map<UInt, AnalysisType> analysis;
      std::map<UInt, UInt> numSteps;
      GetNumMultiSequenceSteps(analysis, numSteps, false);
      auto type = analysis.find(sequenceStep);
      // A sequence step that is missing from the map counts as real.
      const bool isComplex =
          type != analysis.end() &&
          (type->second == BasePDEEnums::HARMONIC || type->second == BasePDEEnums::EIGEN_FREQUENCY);
      std::shared_ptr<BaseResult> made;
      if (isComplex)
        made = std::make_shared<Result<std::complex<double>>>();
      else
        made = std::make_shared<Result<double>>();
      made->resultInfo = info;
      made->entityList = list;
      proto = made;
    } catch (...) {
      // Only a prototype whose lookups all succeeded is kept.
      resultCache.erase(key);
      throw;
    }
  }
  // GetResult gets the clone, not the cached object: requests for steps 2 and 3 share one
  // prototype but receive two containers.
  std::shared_ptr<BaseResult> result = proto->Clone();
  GetResult(sequenceStep, stepNum, result, false);
  return result;
}

} // namespace Tessaron

// The check of a wvt run's field values before its step loop: every mode
// and mean-flow value the loop will read is finite, so that a NaN or an
// infinity in a file is refused naming it instead of being integrated into
// nan results that end the run with 0.
#include <cmath>
#include <complex>
#include <iostream>
#include <set>

#include "General/Exception.hh"
#include "vrttool/wvt/WvtSetup.hh"

namespace Tessaron {

namespace {

bool IsFinite(double value) { return std::isfinite(value); }
bool IsFinite(const std::complex<double>& value) {
  return std::isfinite(value.real()) && std::isfinite(value.imag());
}

//! What a file is to the run, for the messages.
struct FieldSource {
  const char* role;
  const std::string& file;
  SimInput& reader;
};

//! Position of the first value that is not finite; size when all are.
template <class T>
UInt FirstNonFinite(const Vector<T>& values) {
  for (UInt i = 0; i < values.GetSize(); ++i)
    if (!IsFinite(values[i]))
      return i;
  return values.GetSize();
}

//! Refuses the first value of one step's result on one region that is not
//! finite, naming the file, the result, the step and the entity.
template <class T>
void RefuseNonFinite(const FieldSource& source, const BaseResult& result, UInt step, double freq,
                     const std::string& region) {
  const auto* typed = dynamic_cast<const Result<T>*>(&result);
  if (!typed)
    return;
  const UInt at = FirstNonFinite(typed->data);
  if (at == typed->data.GetSize())
    return;
  const UInt width = std::max<UInt>(1, result.resultInfo->dofNames.GetSize());
  EntityIterator it = result.entityList->GetIterator();
  it += at / width;
  const char* kind = it.GetType() == EntityListEnums::NODE_LIST ? "node" : "element";
  RaiseError("The " << source.role << " '" << source.file
                    << "' holds a value that is not a finite number in result "
                    << result.resultInfo->resultName << " at step " << step << " (" << freq
                    << " Hz): " << typed->data[at] << " at " << kind << " "
                    << (it.IsEnd() ? std::string("?") : it.GetIdString()) << " of region '"
                    << region << "'");
}

void RefuseNonFiniteStep(const FieldSource& source, SolutionType type, UInt step, double freq,
                         const std::string& region) {
  const std::shared_ptr<BaseResult> result = source.reader.FetchResult(1, step, type, region);
  RefuseNonFinite<double>(source, *result, step, freq, region);
  RefuseNonFinite<std::complex<double>>(source, *result, step, freq, region);
}

} // namespace

void WVT::RefuseNonFiniteFieldValues(Setup& setup) const {
  std::set<std::string> volumes;
  for (const Setup::Region& region : setup.regions)
    if (!region.surface)
      volumes.insert(region.name);
  // The loop reads nothing without a region to integrate.
  if (volumes.empty())
    return;
  std::set<std::string> fluidRegions;
  for (const auto& entry : setup.densities)
    fluidRegions.insert(entry.first);

  const FieldSource primary{"primary mode file", primaryFile, *readers.at(PRIMARY_MODE)};
  const FieldSource secondary{"secondary mode file", secondaryFile, *readers.at(SECONDARY_MODE)};
  // The steps and regions of the loop, as the loop reads them.
  for (const auto& [step, freq] : setup.LoopSteps()) {
    for (const std::string& region : fluidRegions) {
      RefuseNonFiniteStep(primary, setup.modeResultType, step, freq, region);
      RefuseNonFiniteStep(secondary, setup.modeResultType, step, freq, region);
    }
    if (meanFlowType == MEAN_FLOW_ON_GRID) {
      const FieldSource flow{"mean flow file", meanFlowFile, *readers.at(MEAN_FLOW)};
      for (const std::string& region : volumes)
        RefuseNonFiniteStep(flow, setup.meanFlowResultType, step, freq, region);
    }
  }
}

} // namespace Tessaron

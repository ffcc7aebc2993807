/*
 * Fills rows of the build report and classifies them by the text of their flag. Giving a row a
 * version also enables it, whichever SetVersion overload is used.
 */
#include "DataInOut/ParamHandling/BuildFeature.hh"

namespace Tessaron {

// enabled keeps its default of false, and version stays empty until SetVersion is called.
BuildFeature::BuildFeature(const std::string& name, const std::string& buildFlag, int licence)
    : name(name), buildFlag(buildFlag), licence(licence) {}

BuildFeature::BuildFeature(const std::string& name, const std::string& buildFlag,
                           const std::string& version, int licence, const std::string& note,
                           const std::string& details)
    : name(name), buildFlag(buildFlag), version(version), details(details), note(note),
      enabled(true), licence(licence) {}

void BuildFeature::SetVersion(const std::string& text) {
  version = text;
  enabled = true;
}

void BuildFeature::SetVersion(int major, int minor, int patch) {
  std::string text = std::to_string(major);
  // For example, (5, 1, -1) becomes "5.1".
  if (minor >= 0)
    text += "." + std::to_string(minor);
  if (patch >= 0)
    text += "." + std::to_string(patch);
  SetVersion(text);
}

bool BuildFeature::IsBuildOption() const {
  // A target flag counts as an option too, so BUILD_TESTING satisfies both tests.
  return buildFlag.find("USE_") != std::string::npos || IsBuildTarget();
}

bool BuildFeature::IsBuildTarget() const { return buildFlag.find("BUILD_") != std::string::npos; }

} // namespace Tessaron

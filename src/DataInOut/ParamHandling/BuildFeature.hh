#ifndef TESSARON_PARAMHANDLING_BUILDFEATURE_HH
#define TESSARON_PARAMHANDLING_BUILDFEATURE_HH

#include <string>

namespace Tessaron {

//! One row of the build report: a library or component of the build, the
//! build option that switches it, its version and its licence class.
class BuildFeature {
public:
  //! Licence classes with a meaning in the report.
  enum { LICENCE_COMMERCIAL = 4, LICENCE_CLOSED = 5, LICENCE_GPL = 8 };

  BuildFeature() = default;
  //! A row of a feature this build does not contain (not enabled).
  BuildFeature(const std::string& name, const std::string& buildFlag, int licence);
  //! An enabled row.
  BuildFeature(const std::string& name, const std::string& buildFlag, const std::string& version,
               int licence, const std::string& note, const std::string& details);

  //! Sets the version and enables the row.
  void SetVersion(const std::string& version);
  //! "major[.minor[.patch]]"; negative parts are left out. Enables the row.
  void SetVersion(int major, int minor, int patch);

  //! The flag contains "USE_" or "BUILD_".
  bool IsBuildOption() const;
  //! The flag contains "BUILD_" (such rows are never printed).
  bool IsBuildTarget() const;

  std::string name;
  std::string buildFlag;
  std::string version;
  std::string details;
  std::string note;
  bool enabled = false;
  int licence = 0;
};

} // namespace Tessaron

#endif

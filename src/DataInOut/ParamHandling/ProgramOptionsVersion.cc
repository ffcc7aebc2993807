// The version and build report of ProgramOptions.

#include <filesystem>
#include <iomanip>

#include "DataInOut/ParamHandling/BuildConfig.hh"
#include "DataInOut/ParamHandling/BuildFeatureList.hh"
#include "DataInOut/ParamHandling/GitInfo.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/ConsoleColor.hh"

namespace Tessaron {

namespace {

// Width of the label column, including the colon and blank: "VRT_NAME: " has 10 characters and
// gets 16 blanks. A longer label is not cut but pushes its value to the right.
const int reportWidth = 26;

const char* YesNo(bool value) { return value ? "YES" : "NO"; }

//! Restores the colour switch also when the report is left by an exception.
class ColorSwitch {
public:
  // The initializer saves the global switch before the body overwrites it.
  explicit ColorSwitch(bool colors) : saved_(consoleColors) { consoleColors = colors; }
  ~ColorSwitch() { consoleColors = saved_; }
  // A copy would write the saved value back a second time, at the end of its own life.
  ColorSwitch(const ColorSwitch&) = delete;
  ColorSwitch& operator=(const ColorSwitch&) = delete;

private:
  bool saved_;
};

} // namespace

void ProgramOptions::PrintVersionLine(std::ostream& out, int width, const std::string& label,
                                      const std::string& value, const std::string& extra1,
                                      const std::string& extra2, const std::string& extra3) {
  // Label and colon are joined first because setw pads only the next item written. The colour code
  // follows the label, so it does not use up the padding. A value GNU with the extra 12 reads
  // "GNU, 12".
  out << std::left << std::setw(width) << (label + ": ") << ColorBrightBlue << value;
  for (const std::string* extra : {&extra1, &extra2, &extra3})
    if (!extra->empty())
      out << ", " << *extra;
  out << ColorReset << "\n";
}

void ProgramOptions::PrintVersionLine(std::ostream& out, int width, const std::string& label,
                                      int value) {
  PrintVersionLine(out, width, label, std::to_string(value));
}

void ProgramOptions::PrintVersion(std::ostream& out, bool colors) {
  const BuildFeatureList features;
  // Must be a named object: it holds the colour setting until the method returns, while an unnamed
  // temporary would restore the old one at once.
  const ColorSwitch colorSwitch(colors);

  PrintVersionLine(out, reportWidth, "VRT_VERSION", VRT_VERSION);
  PrintVersionLine(out, reportWidth, "VRT_NAME", VRT_NAME);
  // The report also works without program options; then only the compiled schema path can be
  // shown, under a shorter label.
  if (programOptions) {
    // Tidies the path as text, without looking at the disk: /a/./b/../c becomes /a/c.
    const std::filesystem::path exe =
        std::filesystem::absolute(programOptions->GetExecutablePath()).lexically_normal();
    PrintVersionLine(out, reportWidth, "executable", exe.string());
    PrintVersionLine(out, reportWidth, "xml schema", programOptions->GetXmlSchemaDir().string());
    PrintVersionLine(out, reportWidth, "compiled XMLSCHEMA", VRT_XMLSCHEMA);
  } else {
    PrintVersionLine(out, reportWidth, "XMLSCHEMA", VRT_XMLSCHEMA);
  }
  PrintVersionLine(out, reportWidth, "VRT_BUILD_HOST", VRT_BUILD_HOST);
  PrintVersionLine(out, reportWidth, "VRT_BUILD_DISTRO", VRT_BUILD_DISTRO);
  PrintVersionLine(out, reportWidth, "VRT_GIT_BRANCH", VRT_GIT_BRANCH);
  PrintVersionLine(out, reportWidth, "VRT_GIT_COMMIT", VRT_GIT_COMMIT);
  out << "\n";

  PrintVersionLine(out, reportWidth, "CMAKE_BUILD_TYPE", VRT_BUILD_TYPE);
  PrintVersionLine(out, reportWidth, "CMAKE_C_COMPILER", VRT_C_COMPILER_ID, VRT_C_COMPILER_VERSION);
  PrintVersionLine(out, reportWidth, "CMAKE_CXX_COMPILER", VRT_CXX_COMPILER_ID, VRT_CXX_COMPILER_VERSION);
  PrintVersionLine(out, reportWidth, "VRT_DISTRO", VRT_DISTRO_NAME, VRT_DISTRO_VERSION);
  PrintVersionLine(out, reportWidth, "VRT_ARCH", VRT_ARCH);
  PrintVersionLine(out, reportWidth, "COMPILE_FLAGS", VRT_COMPILE_FLAGS);
  PrintVersionLine(out, reportWidth, "LINK_FLAGS", VRT_LINK_FLAGS);
  out << "\n";

  // The first licence answer takes the place of the value and the other three are extras, so all
  // four share one line.
  PrintVersionLine(out, reportWidth, "external licenses",
                   std::string("distributable=") + YesNo(features.IsDistributable()),
                   std::string("commercial=") +
                       YesNo(features.HasEnabledLicence(BuildFeature::LICENCE_COMMERCIAL)),
                   std::string("closed=") +
                       YesNo(features.HasEnabledLicence(BuildFeature::LICENCE_CLOSED)),
                   std::string("gpl=") + YesNo(features.HasEnabledLicence(BuildFeature::LICENCE_GPL)));
  out << "\n";

  // First pass over the features: build options that are not build targets. The value is printed
  // even when empty, hence the replacement text for a missing version.
  for (const BuildFeature& row : features) {
    if (!row.IsBuildOption() || row.IsBuildTarget())
      continue;
    if (!row.enabled)
      PrintVersionLine(out, reportWidth, row.buildFlag, "NO");
    else
      PrintVersionLine(out, reportWidth, row.buildFlag,
                       row.version.empty() ? "unknown version" : row.version, row.details,
                       row.note);
  }
  out << "\n";

  // Second pass: the rows that are no build options. They are listed without testing enabled, and
  // YES stands in for a missing version.
  for (const BuildFeature& row : features)
    if (!row.IsBuildOption())
      PrintVersionLine(out, reportWidth, row.name, row.version.empty() ? "YES" : row.version,
                       row.details, row.note, row.buildFlag);
  out << "\n";

  // The casts make the narrowing from size_t to the int overload explicit.
  PrintVersionLine(out, reportWidth, "sizeof(int)", static_cast<int>(sizeof(int)));
  PrintVersionLine(out, reportWidth, "sizeof(long)", static_cast<int>(sizeof(long)));
  PrintVersionLine(out, reportWidth, "sizeof(size_t)", static_cast<int>(sizeof(size_t)));
  PrintVersionLine(out, reportWidth, "sizeof(void*)", static_cast<int>(sizeof(void*)));
}

} // namespace Tessaron

/*
 * Gives each standard section name its single definition, so users of the constants share one
 * spelling.
 */
#include "General/InfoSections.hh"

namespace Tessaron {

const std::string infoSectionHeader = "header";
const std::string infoSectionProcess = "process";
const std::string infoSectionSummary = "summary";
const std::string infoSectionWarning = "warning";
const std::string infoSectionError = "error";

} // namespace Tessaron

#ifndef TESSARON_GENERAL_INFOSECTIONS_HH
#define TESSARON_GENERAL_INFOSECTIONS_HH

#include <string>

//! Names of the standard sections of the run-information tree.

namespace Tessaron {

extern const std::string infoSectionHeader;  //!< "header"
extern const std::string infoSectionProcess; //!< "process"
extern const std::string infoSectionSummary; //!< "summary"
//! "warning": a value set on a node of this name is printed as a warning.
extern const std::string infoSectionWarning;
extern const std::string infoSectionError;   //!< "error": a caught error of the tool

} // namespace Tessaron

#endif

#ifndef TESSARON_VRTTOOL_TOOLGLOBALS_HH
#define TESSARON_VRTTOOL_TOOLGLOBALS_HH

#include <memory>

namespace Tessaron {

class ParamNode;

//! The tool's options tree (command line and configuration file), created by
//! main and filled by ParamsInit.
extern std::shared_ptr<ParamNode> toolOptions;

//! The run-information tree "vrtInfo"; empty until main has printed the
//! banner and read the mode and the file arguments.
extern std::shared_ptr<ParamNode> toolInfo;

} // namespace Tessaron

#endif

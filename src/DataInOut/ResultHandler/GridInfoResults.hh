#ifndef TESSARON_DATAINOUT_RESULTHANDLER_GRIDINFORESULTS_HH
#define TESSARON_DATAINOUT_RESULTHANDLER_GRIDINFORESULTS_HH

#include <map>
#include <string>

namespace Tessaron {

class CoordSystem;
class GridVRT;
class ResultHandler;

//! The body of GridVRT::CalcGridInfo: registers the grid-information results
//! of every region with the handler and writes them as one static step.
void CalcGridInfoResults(GridVRT& grid, ResultHandler& handler,
                         const std::map<std::string, CoordSystem*>& systems);

} // namespace Tessaron

#endif

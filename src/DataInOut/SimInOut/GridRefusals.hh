#ifndef TESSARON_DATAINOUT_SIMINOUT_GRIDREFUSALS_HH
#define TESSARON_DATAINOUT_SIMINOUT_GRIDREFUSALS_HH

#include <string>
#include <utility>

#include "General/Exception.hh"

namespace Tessaron {

//! Runs grid operations of a mesh reader. A refusal of the grid (a z
//! coordinate other than 0 in a 2-D grid, say) is raised again with
//! "<format> file '<fileName>': " in front, so the user learns which file
//! holds the offending entity; the grid's own text is kept whole.
template <class Call>
void NameFileInGridRefusals(const char* format, const std::string& fileName, Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const Exception& e) {
    RaiseError(format << " file '" << fileName << "': " << e.GetMsg());
  }
}

} // namespace Tessaron

#endif

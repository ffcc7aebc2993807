#ifndef TESSARON_TESTS_GMSH_GMSHTESTSUPPORT_HH
#define TESSARON_TESTS_GMSH_GMSHTESTSUPPORT_HH

#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"

namespace Tessaron::Test {

//! Reads a .msh file into a new grid of the reader's dimension; the grid is
//! completed with FinishInit when `finish` is set.
std::unique_ptr<GridVRT> ReadGmsh(const std::string& file,
                                  std::shared_ptr<ParamNode> param = nullptr,
                                  bool finish = true);

//! Writes nodes, elements (type, region name, connectivity) and named lists
//! of the grid as JSON.
void DumpGrid(const Grid& grid, const std::string& file);

//! Checks every element against its reference shape: the nodes must be the
//! image of the reference node coordinates under one affine map (fitted to
//! the vertices), and volume elements must keep orientation (positive
//! Jacobian). Returns the problems found, empty when none.
std::string CheckAffineElements(const Grid& grid);

//! One region element of the reader's settings.
struct RegionSetting {
  std::string name;
  int physicalEntity = 0;
  bool linearize = false;
};

//! Settings node "gmsh" of the reader; scaleFac and coordSysId only when given.
std::shared_ptr<ParamNode> ReaderSettings(const std::vector<RegionSetting>& regions,
                                          const std::string& scaleFac = "",
                                          const std::string& coordSysId = "");

//! Path of a helper script of these tests.
std::string GmshScript(const std::string& name);

class TempDir;
//! A new temporary folder that the helper script `name` fills (it gets the
//! folder as its argument); a failing script fails the calling test.
TempDir* FolderMadeByScript(const std::string& name);

} // namespace Tessaron::Test

#endif

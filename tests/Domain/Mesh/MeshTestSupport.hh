/*
 * Builds small hand-made grids for the mesh tests and records the warnings raised meanwhile.
 * MakeGrid runs the start-up step, then registers regions, sets nodes and sets elements in that
 * order, and returns the grid without calling FinishInit, which is left to the caller.
 * WarningRecorder occupies the one warning handler set on Exception, so it has to be created
 * before the calls it watches and outlive them.
 */
#ifndef TESSARON_TESTS_DOMAIN_MESH_MESHTESTSUPPORT_HH
#define TESSARON_TESTS_DOMAIN_MESH_MESHTESTSUPPORT_HH

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {

//! Warnings raised while the object lives, in order.
class WarningRecorder {
public:
  WarningRecorder() {
    // The handler keeps a pointer to this object, so a recorder must stay where it was built and
    // not be copied or moved.
    Exception::SetWarningHandler([this](Exception& ex) { messages.push_back(ex.GetMsg()); });
  }
  // Sets no handler instead of restoring an earlier one, so recorders should not be nested.
  ~WarningRecorder() { Exception::SetWarningHandler(nullptr); }
  std::vector<std::string> messages;
};

//! A grid filled as a reader fills it: regions, then nodes, then elements.
struct ElemSpec {
  FEType type;
  RegionIdType region;
  std::vector<UInt> connect;
};

template <class GRID = GridVRT>
std::unique_ptr<GRID> MakeGrid(UInt dim, const std::vector<std::string>& regions,
                               const std::vector<std::vector<double>>& coords,
                               const std::vector<ElemSpec>& elems,
                               std::shared_ptr<ParamNode> info = nullptr,
                               std::shared_ptr<ParamNode> param = nullptr) {
  InitStartupTables();
  auto grid = std::make_unique<GRID>(dim, param, info, "default");
  for (const std::string& name : regions)
    grid->RegisterRegion(name, false);
  grid->AddNodes(static_cast<UInt>(coords.size()));
  for (UInt i = 0; i < coords.size(); ++i) {
    // Points given with two coordinates keep z = 0.
    Vector<double> c(3, 0.0);
    for (UInt d = 0; d < coords[i].size(); ++d)
      c[d] = coords[i][d];
    // Node and element numbers start at 1, while the vectors start at 0.
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(static_cast<UInt>(elems.size()));
  for (UInt i = 0; i < elems.size(); ++i)
    grid->SetElemData(i + 1, elems[i].type, elems[i].region,
                      StdVector<UInt>(elems[i].connect.begin(), elems[i].connect.end()));
  return grid;
}

inline std::vector<UInt> ToStd(const StdVector<UInt>& v) { return std::vector<UInt>(v.begin(), v.end()); }

inline std::vector<UInt> ElemNums(const StdVector<const Elem*>& elems) {
  std::vector<UInt> nums;
  for (const Elem* elem : elems)
    nums.push_back(elem->elemNum);
  return nums;
}

} // namespace Tessaron::Test

#endif

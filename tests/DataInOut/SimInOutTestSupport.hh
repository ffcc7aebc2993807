#ifndef TESSARON_TESTS_DATAINOUT_SIMINOUTTESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_SIMINOUTTESTSUPPORT_HH

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {

//! A finished 2-D grid: four nodes in a row, three LINE2 elements, element 1
//! in region "left", elements 2 and 3 in "right", the named node list
//! "even" = {2, 4}.
inline std::unique_ptr<GridVRT> MakeLineGrid() {
  InitStartupTables();
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  const RegionIdType left = grid->RegisterRegion("left", false);
  const RegionIdType right = grid->RegisterRegion("right", false);
  grid->AddNodes(4);
  for (UInt i = 0; i < 4; ++i) {
    Vector<double> c(3, 0.0);
    c[0] = i;
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(3);
  grid->SetElemData(1, ET_LINE2, left, StdVector<UInt>{1, 2});
  grid->SetElemData(2, ET_LINE2, right, StdVector<UInt>{2, 3});
  grid->SetElemData(3, ET_LINE2, right, StdVector<UInt>{3, 4});
  grid->AddNamedNodes("even", StdVector<UInt>{2, 4});
  grid->FinishInit();
  return grid;
}

} // namespace Tessaron::Test

#endif

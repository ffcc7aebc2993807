#ifndef TESSARON_TESTS_FEELEMENTS_ELEMENTFACTORY_HH
#define TESSARON_TESTS_FEELEMENTS_ELEMENTFACTORY_HH

#include <memory>
#include <vector>

#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"
#include "FeBasis/Elements/H1/FeH1LagrangePyra.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeWedge.hh"

namespace Tessaron::Test {

//! The 18 explicit Lagrange elements in the order of their element types.
inline std::vector<std::unique_ptr<FeH1LagrangeExpl>> AllLagrangeElements() {
  std::vector<std::unique_ptr<FeH1LagrangeExpl>> v;
  v.emplace_back(new FeH1LagrangeLine1);
  v.emplace_back(new FeH1LagrangeLine2);
  v.emplace_back(new FeH1LagrangeTria1);
  v.emplace_back(new FeH1LagrangeTria2);
  v.emplace_back(new FeH1LagrangeQuad1);
  v.emplace_back(new FeH1LagrangeQuad2);
  v.emplace_back(new FeH1LagrangeQuad9);
  v.emplace_back(new FeH1LagrangeTet1);
  v.emplace_back(new FeH1LagrangeTet2);
  v.emplace_back(new FeH1LagrangeHex1);
  v.emplace_back(new FeH1LagrangeHex2);
  v.emplace_back(new FeH1LagrangeHex27);
  v.emplace_back(new FeH1LagrangePyra1);
  v.emplace_back(new FeH1LagrangePyra2);
  v.emplace_back(new FeH1LagrangeWedge1);
  v.emplace_back(new FeH1LagrangeWedge2);
  v.emplace_back(new FeH1LagrangeWedge18);
  v.emplace_back(new FeH1LagrangePyra14);
  return v;
}

} // namespace Tessaron::Test

#endif

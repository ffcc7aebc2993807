#ifndef TESSARON_TESTS_FEBASIS_FESPACE_H1FIXTURES_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_H1FIXTURES_HH

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"
#include "SpaceFixtures.hh"

namespace Tessaron::Test {

//! A Lagrange H1 space from the factory on the tool's lone parameter node,
//! its default region read.
inline std::shared_ptr<FeSpaceH1Nodal> MakeH1Space(Grid& grid) {
  auto param = std::make_shared<ParamNode>(ParamNode::INSERT);
  param->SetName("feSpaceNode");
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  auto space = std::dynamic_pointer_cast<FeSpaceH1Nodal>(
      FeSpace::CreateInstance(param, info, FeSpace::SPACE_H1, &grid, false));
  if (!space)
    RaiseError("the factory gave no Lagrange H1 space");
  space->ReadDefaultRegion();
  return space;
}

//! An ApproxOrder of isotropic order p; mapType 2 serendipity, 3 tensor.
inline ApproxOrder IsoOrder(UInt dim, UInt p, int mapType) {
  ApproxOrder a(dim);
  a.SetIsoOrder(p);
  a.mapType = mapType;
  return a;
}

//! A node list of the given nodes, in their order.
inline std::shared_ptr<NodeList> Nodes(Grid& grid, std::initializer_list<UInt> nodes) {
  auto list = std::make_shared<NodeList>(&grid);
  StdVector<UInt> n;
  for (UInt k : nodes)
    n.Push_back(k);
  list->SetNodes(n);
  return list;
}

inline StdVector<std::string> Strings(std::initializer_list<const char*> items) {
  StdVector<std::string> out;
  for (const char* s : items)
    out.Push_back(s);
  return out;
}

//! Finalises the space and the function.
template <class T>
void FinalizeAll(FeSpace& space, FeFunction<T>& fn) {
  space.Finalize();
  fn.Finalize();
}

} // namespace Tessaron::Test

#endif

// The space factory's rows for the hierarchical, edge-element, L2 and
// constant spaces.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "FeBasis/FeSpace/FeSpaceConst.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "FeBasis/FeSpace/FeSpaceL2Nodal.hh"
#include "HiSpaceFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! The space's parameter node below a root whose fePolynomialList holds one
//! entry of the kind (none for an empty kind) that region a references.
std::shared_ptr<ParamNode> SpaceParams(const std::string& kind) {
  const std::string polys = kind.empty() ? "" : "<fePolynomialList><" + kind + " id=\"p\"/></fePolynomialList>";
  const std::string regions = kind.empty() ? "" : "<regionList><region name=\"a\" polyId=\"p\"/></regionList>";
  // The tree lives as long as its root: the roots are kept for the test.
  static std::vector<std::shared_ptr<ParamNode>> roots;
  roots.push_back(Xerces::ParseString("<simulation>" + polys + "<pde>" + regions + "</pde></simulation>"));
  return roots.back()->Get("pde");
}

TEST(FeSpaceFactory, RowsOfTheFurtherSpaces) {
  auto grid = TwoHexes();
  struct Case {
    FeSpace::SpaceType type;
    const char* kind;
    const std::type_info* cls;
  };
  for (const Case& c : {Case{FeSpace::SPACE_H1, "", &typeid(FeSpaceH1Nodal)},
                        Case{FeSpace::SPACE_H1, "Legendre", &typeid(FeSpaceH1Hi)},
                        Case{FeSpace::SPACE_HCURL, "Legendre", &typeid(FeSpaceHCurlHi)},
                        Case{FeSpace::SPACE_L2, "Lagrange", &typeid(FeSpaceL2Nodal)},
                        Case{FeSpace::SPACE_CONSTANT, "", &typeid(FeSpaceConst)}}) {
    auto space = FeSpace::CreateInstance(SpaceParams(c.kind), std::make_shared<ParamNode>(ParamNode::INSERT), c.type,
                                         grid.get(), true);
    ASSERT_TRUE(space) << c.kind;
    EXPECT_EQ(typeid(*space), *c.cls) << SpaceTypeEnum.ToString(c.type) << " " << c.kind;
  }
  EXPECT_EQ(MessageOf([&] {
              FeSpace::CreateInstance(SpaceParams("Legendre"), std::make_shared<ParamNode>(ParamNode::INSERT),
                                      FeSpace::SPACE_L2, grid.get());
            }),
            "Higher order L2 space not defined yet");
  // The factory's flag reaches the constant space.
  auto constant = FeSpace::CreateInstance(SpaceParams(""), std::make_shared<ParamNode>(ParamNode::INSERT),
                                          FeSpace::SPACE_CONSTANT, grid.get(), false);
  StdVector<int> eqns;
  EXPECT_EQ(MessageOf([&] { constant->GetElemEqns(eqns, grid->GetElem(1)); }), "This space does not have elements.");
  EXPECT_EQ(FeSpace::CreateInstance(SpaceParams(""), std::make_shared<ParamNode>(ParamNode::INSERT),
                                    FeSpace::SpaceType(6), grid.get()),
            nullptr);
}

} // namespace
} // namespace Tessaron::Test

/*
 * Spaces are built through FeSpace::CreateInstance from small XML parameter trees, and each result
 * is checked by its class or by the text of the error raised. Create parses one body, picks the
 * node handed to the factory and folds both possible endings into an Outcome, so a table row needs
 * just a body, a space type and the expected message. The last test goes without Create and looks
 * at the state of a freshly made H1 space.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "H1Fixtures.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! The space the factory makes for the type from the "pde" node of a
//! parameter tree, or the message it raises.
struct Outcome {
  // Stays empty both when the factory raises and when it returns null; error tells the two apart.
  std::shared_ptr<FeSpace> space;
  std::string error;
};

Outcome Create(const std::string& body, FeSpace::SpaceType type, Grid& grid) {
  // The tree lives as long as its root, so root has to stay in scope until the factory has
  // returned.
  std::shared_ptr<ParamNode> root = Xerces::ParseString("<simulation>" + body + "</simulation>");
  std::shared_ptr<ParamNode> pde = root->Get("pde", ParamNode::PASS);
  if (!pde)
    pde = root;
  Outcome out;
  // The text is "<no exception>" when the lambda runs through, so error is filled in either case.
  out.error = MessageOf([&] {
    out.space = FeSpace::CreateInstance(pde, std::make_shared<ParamNode>(ParamNode::INSERT), type, &grid, true);
  });
  return out;
}

} // namespace

// Which class or which refusal every combination of polynomial entries and
// space type gives.
TEST(FeSpaceFactory, KindAndTypeTable) {
  auto grid = QuadGrid(1, 1);
  // Declaring both kinds is harmless by itself: the "no reference" row carries this list and still
  // gets a Lagrange space. The kind is decided by the polyId references.
  const std::string lagrange = "<fePolynomialList><Lagrange id='lin'><gridOrder/></Lagrange>"
                               "<Legendre id='leg'><isoOrder>2</isoOrder></Legendre></fePolynomialList>";
  struct Case {
    const char* label;
    std::string body;
    FeSpace::SpaceType type;
    const char* error; // empty: a Lagrange H1 space
  };
  // Some rows fix the order of the checks. "mix before type" asks for SPACE_UNDEF, which alone
  // gives "Can not create unknown function space", yet expects the mixing message, so the kinds
  // are compared first. The repeated id is refused although no region refers to it.
  const Case cases[] = {
      {"no list", "<pde/>", FeSpace::SPACE_H1, ""},
      {"no reference", lagrange + "<pde><regionList><region name='domain'/></regionList></pde>", FeSpace::SPACE_H1, ""},
      {"Lagrange region", lagrange + "<pde><regionList><region name='domain' polyId='lin'/></regionList></pde>",
       FeSpace::SPACE_H1, ""},
      {"surface region only",
       lagrange + "<pde><surfRegionList><surfRegion name='s' polyId='lin'/></surfRegionList></pde>",
       FeSpace::SPACE_H1, ""},
      {"no region lists", lagrange + "<pde/>", FeSpace::SPACE_H1,
       "Could not find <regionList> or <surfaceRegionList> element"},
      {"repeated id unreferenced",
       "<fePolynomialList><Lagrange id='a'><gridOrder/></Lagrange><Legendre id='a'><isoOrder>2</isoOrder></Legendre>"
       "</fePolynomialList><pde><regionList/></pde>",
       FeSpace::SPACE_H1, "Polynomial ID 'a' defined multiple times"},
      {"mixed kinds",
       lagrange + "<pde><regionList><region name='domain' polyId='lin'/><region name='b' polyId='leg'/></regionList></pde>",
       FeSpace::SPACE_H1, "Can not mix 'Lagrange' and 'Legendre' spaces in one PDE."},
      {"mix before type", lagrange + "<pde velPolyId='lin' presPolyId='leg'><regionList/></pde>",
       FeSpace::SPACE_UNDEF, "Can not mix 'Lagrange' and 'Legendre' spaces in one PDE."},
      {"undef", "<pde/>", FeSpace::SPACE_UNDEF, "Can not create unknown function space"},
      {"L2 Legendre", lagrange + "<pde><regionList><region name='domain' polyId='leg'/></regionList></pde>",
       FeSpace::SPACE_L2, "Higher order L2 space not defined yet"},
      {"HDiv Legendre", lagrange + "<pde><regionList><region name='domain' polyId='leg'/></regionList></pde>",
       FeSpace::SPACE_HDIV, "Higher order L2 space not defined yet"},
  };
  for (const Case& c : cases) {
    const Outcome out = Create(c.body, c.type, *grid);
    // Tests the first character, so the empty string marks a row that must succeed.
    if (*c.error) {
      EXPECT_EQ(out.error, c.error) << c.label;
      continue;
    }
    EXPECT_EQ(out.error, "<no exception>") << c.label;
    EXPECT_TRUE(std::dynamic_pointer_cast<FeSpaceH1Nodal>(out.space)) << c.label;
    // Stops the test here on a null space, since the next lines dereference it.
    ASSERT_TRUE(out.space) << c.label;
    EXPECT_EQ(out.space->GetSpaceType(), FeSpace::SPACE_H1) << c.label;
    EXPECT_EQ(out.space->GetPolyType(), FeSpace::POLY_LAGRANGE) << c.label;
  }
  // A type beyond the table gives no space and no error.
  for (int type : {6, -1}) {
    const Outcome out = Create("<pde/>", static_cast<FeSpace::SpaceType>(type), *grid);
    EXPECT_EQ(out.error, "<no exception>") << type;
    EXPECT_FALSE(out.space) << type;
  }
  // An entry whose element name is no polynomial kind.
  const Outcome unknown =
      Create("<fePolynomialList><Spline id='s'/></fePolynomialList><pde><regionList><region polyId='s'/></regionList>"
             "</pde>",
             FeSpace::SPACE_H1, *grid);
  // rfind with position 0 is a prefix test; whatever follows the key in the message is left open.
  EXPECT_EQ(unknown.error.rfind("There is no enum key 'Spline'", 0), 0u) << unknown.error;
}

// The space reports below its own child of the info node.
TEST(FeSpaceFactory, LagrangeSpaceReportsBelowItsChild) {
  auto grid = QuadGrid(1, 1);
  auto space = MakeH1Space(*grid);
  EXPECT_EQ(space->GetInfoNode()->GetName(), "h1Nodal");
  EXPECT_FALSE(space->IsHierarchical());
  // Nothing is linked or finalized in this test, so no equation has been numbered yet.
  EXPECT_EQ(space->GetNumEqns(), 0u);
}

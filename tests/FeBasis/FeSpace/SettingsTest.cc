/*
 * Feeds small XML trees to the settings readers of a finite element space and checks what they
 * store or which error they raise. Helpers build a grid of one element, parse an XML body under a
 * common root and flatten an order matrix into text, so that the tables can state what they expect
 * as literals. The two table-driven tests make a fresh tree and space per row, call one reader,
 * and compare either the error text or the output arguments. The last test fills one space step by
 * step, lists first and default region after, and then looks at its stored state.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "TestSpace.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

using SettingsSpace = Test::TestSpace;

//! A finished grid of one element of the type.
std::unique_ptr<GridVRT> OneElementGrid(UInt dim, FEType type, UInt numNodes) {
  // Called with each grid, so no test depends on another one having set up the tables before.
  Test::InitStartupTables();
  auto grid = std::make_unique<GridVRT>(dim, nullptr, nullptr, "default");
  const RegionIdType region = grid->RegisterRegion("domain", false);
  grid->AddNodes(numNodes);
  // The nodes lie on one straight line, in 2-D at (0, 1), (0.1, 1.1), (0.2, 1.2) and so on. The
  // element therefore has a type, an order and a dimension but no usable shape, which is enough
  // for reading settings and unfit for anything that integrates or maps coordinates.
  for (UInt i = 0; i < numNodes; ++i) {
    Vector<double> c(3, 0.0);
    for (UInt d = 0; d < dim; ++d)
      c[d] = 0.1 * i + d;
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(1);
  // Element and node numbers count from 1 while this vector is indexed from 0, hence i + 1.
  StdVector<UInt> connect(numNodes);
  for (UInt i = 0; i < numNodes; ++i)
    connect[i] = i + 1;
  grid->SetElemData(1, type, region, connect);
  grid->FinishInit();
  return grid;
}

// The returned node stands for the simulation element itself, so callers fetch the lists in the
// body directly from it.
std::shared_ptr<ParamNode> Xml(const std::string& body) {
  return Xerces::ParseString("<simulation>" + body + "</simulation>");
}

// Blanks separate columns and semicolons separate rows. In the orders tested here a row is a
// direction and a column a dof: dof1 '1 4' with dof2 '3 2' gives "1 3;4 2".
std::string Rows(const Matrix<UInt>& m) {
  std::string s;
  for (UInt r = 0; r < m.GetNumRows(); ++r) {
    s += r ? ";" : "";
    for (UInt c = 0; c < m.GetNumCols(); ++c)
      s += (c ? " " : "") + std::to_string(m[r][c]);
  }
  return s;
}

} // namespace

// Each polynomial entry gives its record or the exact error.
TEST(FeSpaceSettings, PolynomialEntries) {
  // The table below keeps plain pointers to the three grids, so they must live until the loop has
  // ended.
  auto linear2D = OneElementGrid(2, ET_QUAD4, 4);
  auto quadratic2D = OneElementGrid(2, ET_QUAD9, 9);
  // Used by the overflow row alone. Order 1625 means 1626 functions per direction, and 1626^3 =
  // 4298942376 no longer fits 32 bits, whereas order 1624 would give 1625^3 = 4291015625, which
  // does.
  auto grid3D = OneElementGrid(3, ET_HEXA8, 8);
  struct Case {
    const char* what;
    Grid* grid;
    FeSpace::PolyType poly;
    const char* entry;
    // mapping kind, iso order, map type, aniso rows, max per dir, max order; or the error
    int kind;
    // Compared for isotropic rows alone; the anisotropic rows put 0 here as a filler.
    UInt iso;
    int mapType;
    // Text in this field selects the anisotropic checks in the loop; without it the order must be
    // isotropic and equal to iso.
    const char* rows;
    // The largest order over the dofs for each direction: the matrix "1 3;4 2" gives {3, 4}, and
    // maxOrder is the larger of these, 4.
    std::vector<UInt> maxPerDir;
    UInt maxOrder;
    // When set, the read must fail with exactly this message, and the other expected values of the
    // row are not looked at.
    const char* error;
  };
  // The rows also fix how surplus input is treated. On a 2-D grid the third number of dof2 '3 2 9'
  // is dropped, and an empty dof2 ends the reading, so a dof3 behind it has no effect. Too few
  // numbers are an error, as is a sign, even a plus.
  const std::vector<Case> cases = {
      {"grid order wins over isoOrder", quadratic2D.get(), FeSpace::POLY_LAGRANGE,
       "<Lagrange id='a'><gridOrder/><isoOrder>5</isoOrder></Lagrange>", 0, 2, 1, "", {}, 0, nullptr},
      {"grid order on a linear grid", linear2D.get(), FeSpace::POLY_LAGRANGE,
       "<Lagrange id='a'><gridOrder/></Lagrange>", 0, 1, 1, "", {}, 0, nullptr},
      {"serendipity in a Lagrange space", linear2D.get(), FeSpace::POLY_LAGRANGE,
       "<Lagrange id='a'><isoOrder serendipity='yes'>2</isoOrder></Lagrange>", 1, 2, 2, "", {}, 0, nullptr},
      {"serendipity ignored by a hierarchical space", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='a'><isoOrder serendipity='yes'>2</isoOrder></Legendre>", 1, 2, 3, "", {}, 0, nullptr},
      {"dof1 '2 3' on a 2-D grid", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='a'><anIsoOrder><dof1>2  3</dof1></anIsoOrder></Legendre>", 1, 0, 3, "2;3", {2, 3}, 3,
       nullptr},
      {"empty dof2: dof1 only", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='a'><anIsoOrder><dof1>1 4</dof1><dof2></dof2><dof3>7 7</dof3></anIsoOrder></Legendre>", 1, 0,
       3, "1;4", {1, 4}, 4, nullptr},
      {"two dofs", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='a'><anIsoOrder><dof1>1 4</dof1><dof2>3 2 9</dof2></anIsoOrder></Legendre>", 1, 0, 3,
       "1 3;4 2", {3, 4}, 4, nullptr},
      {"missing token", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='b'><anIsoOrder><dof1>2</dof1></anIsoOrder></Legendre>", 0, 0, 0, "", {}, 0,
       "Polynomial entry 'b': dof1 of anIsoOrder holds '2', but the grid needs 2 orders"},
      {"signed token", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='b'><anIsoOrder><dof1>2 +3</dof1></anIsoOrder></Legendre>", 0, 0, 0, "", {}, 0,
       "Polynomial entry 'b': the order '+3' in dof1 of anIsoOrder is no unsigned decimal number"},
      {"token without digits", linear2D.get(), FeSpace::POLY_LEGENDRE,
       "<Legendre id='b'><anIsoOrder><dof1>x 3</dof1></anIsoOrder></Legendre>", 0, 0, 0, "", {}, 0,
       "Polynomial entry 'b': the order 'x' in dof1 of anIsoOrder is no unsigned decimal number"},
      {"negative isoOrder", linear2D.get(), FeSpace::POLY_LAGRANGE,
       "<Lagrange id='c'><isoOrder>-1</isoOrder></Lagrange>", 0, 0, 0, "", {}, 0,
       "Polynomial entry 'c': isoOrder '-1' is no non-negative integer"},
      {"count beyond 32 bits", grid3D.get(), FeSpace::POLY_LAGRANGE,
       "<Lagrange id='c'><isoOrder>1625</isoOrder></Lagrange>", 0, 0, 0, "", {}, 0,
       "Polynomial entry 'c': isoOrder 1625 gives more than 4294967295 functions per element in 3 dimensions"},
      {"no order at all", linear2D.get(), FeSpace::POLY_LAGRANGE, "<Lagrange id='d'/>", 0, 0, 0, "", {}, 0,
       "Could not find definition of polynomial order"},
  };
  for (const Case& c : cases) {
    auto root = Xml(std::string("<fePolynomialList>") + c.entry + "</fePolynomialList>");
    SettingsSpace space(root, root, c.grid, c.poly);
    auto entry = root->Get("fePolynomialList", ParamNode::MUST_EXIST)->GetChildren()[0];
    // No row expects -1, so a reader that leaves the kind untouched fails the comparison below.
    int kind = -1;
    ApproxOrder approx(c.grid->GetDim());
    if (c.error) {
      EXPECT_EQ(MessageOf([&] { space.ReadPolynomial(entry, kind, approx); }), c.error) << c.what;
      continue;
    }
    space.ReadPolynomial(entry, kind, approx);
    EXPECT_EQ(kind, c.kind) << c.what;
    EXPECT_EQ(approx.GetMapType(), c.mapType) << c.what;
    if (*c.rows) {
      EXPECT_FALSE(approx.IsIsotropic()) << c.what;
      EXPECT_EQ(Rows(approx.GetAnisoOrder()), c.rows) << c.what;
      // Copied into a std::vector because the expected value is one, which lets the two be
      // compared in a single step.
      EXPECT_EQ(std::vector<UInt>(approx.maxOrderPerDir.begin(), approx.maxOrderPerDir.end()), c.maxPerDir)
          << c.what;
      EXPECT_EQ(approx.maxOrder, c.maxOrder) << c.what;
    } else {
      EXPECT_TRUE(approx.IsIsotropic()) << c.what;
      EXPECT_EQ(approx.GetIsoOrder(), c.iso) << c.what;
      EXPECT_EQ(approx.ToString(), std::to_string(c.iso)) << c.what;
    }
  }
}

TEST(FeSpaceSettings, IntegrationSchemes) {
  auto grid = OneElementGrid(2, ET_QUAD4, 4);
  struct Case {
    const char* scheme;
    IntScheme::IntegMethod method;
    FeSpace::IntegOrderMode mode;
    UInt order;
    const char* error;
  };
  // Method and mode are both matched with their exact case, but a mismatch ends differently: the
  // mode 'RELATIVE' is read as ABSOLUTE without complaint, while the method 'gauss' raises an
  // error. The word 'Undefined' is refused as well, although the enumeration has such a value.
  const std::vector<Case> cases = {
      {"<method>Lobatto</method><mode>relative</mode><order>2</order>", IntScheme::LOBATTO, FeSpace::RELATIVE, 2,
       nullptr},
      {"<method>Gauss</method><mode>RELATIVE</mode><order>3</order>", IntScheme::GAUSS, FeSpace::ABSOLUTE, 3,
       nullptr},
      {"<method>gauss</method><mode>absolute</mode><order>3</order>", IntScheme::UNDEFINED, FeSpace::ABSOLUTE, 0,
       "got undefined integration. This will lead to errors! Input string: gauss"},
      {"<method>Undefined</method><mode>absolute</mode><order>3</order>", IntScheme::UNDEFINED,
       FeSpace::ABSOLUTE, 0, "got undefined integration. This will lead to errors! Input string: Undefined"},
  };
  for (const Case& c : cases) {
    auto root = Xml(std::string("<integrationSchemeList><scheme id='s'>") + c.scheme +
                    "</scheme></integrationSchemeList>");
    SettingsSpace space(root, root, grid.get(), FeSpace::POLY_LAGRANGE);
    auto scheme = root->Get("integrationSchemeList", ParamNode::MUST_EXIST)->Get("scheme", ParamNode::MUST_EXIST);
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    // Starts as the opposite of what the 'RELATIVE' row expects, so that row passes only if the
    // reader writes ABSOLUTE itself.
    FeSpace::IntegOrderMode mode = FeSpace::RELATIVE;
    if (c.error) {
      EXPECT_EQ(MessageOf([&] { space.ReadIntegScheme(scheme, method, order, mode); }), c.error) << c.scheme;
      continue;
    }
    space.ReadIntegScheme(scheme, method, order, mode);
    EXPECT_EQ(method, c.method) << c.scheme;
    EXPECT_EQ(mode, c.mode) << c.scheme;
    EXPECT_TRUE(order.IsSet() && order.IsIsotropic()) << c.scheme;
    EXPECT_EQ(order.GetOrder(2), c.order) << c.scheme;
  }
}

// The lists are read from the root of the tree, only entries of the space's
// kind; a repeated id is refused and what was stored before stays.
TEST(FeSpaceSettings, ListsAndDefaultRegion) {
  auto grid = OneElementGrid(2, ET_QUAD4, 4);
  // Both polynomial entries share the id 'p' on purpose: they differ in kind, so a Lagrange space
  // must take the second without seeing a duplicate.
  auto root = Xml(
      "<fePolynomialList><Legendre id='p'><isoOrder>2</isoOrder></Legendre>"
      "<Lagrange id='p'><isoOrder>3</isoOrder></Lagrange></fePolynomialList>"
      "<integrationSchemeList><scheme id='s1'/><scheme id='s2'/></integrationSchemeList>"
      "<domain><h1Nodal><regionList><default/></regionList></h1Nodal></domain>");
  // The space sits on the domain node, a sibling of the two lists, so the readers have to go up to
  // the root to find them.
  auto spaceNode = root->Get("domain", ParamNode::MUST_EXIST);
  auto info = spaceNode->Get("h1Nodal", ParamNode::MUST_EXIST);
  SettingsSpace space(spaceNode, info, grid.get(), FeSpace::POLY_LAGRANGE);
  space.ReadPolynomialList();
  space.ReadIntegSchemeList();
  ASSERT_EQ(space.GetPolynomials().size(), 1u);
  EXPECT_EQ(space.GetPolynomials().at("p")->GetName(), "Lagrange");
  EXPECT_EQ(space.GetIntegSchemes().size(), 2u);

  space.ReadDefaultRegion();
  // Must stop the test on failure, since the next lines index both entries. The one default
  // element is expected twice, as the same node.
  ASSERT_EQ(space.defaultNodes.size(), 2u);
  EXPECT_EQ(space.defaultNodes[0]->GetName(), "default");
  EXPECT_EQ(space.defaultNodes[1], space.defaultNodes[0]);
  EXPECT_EQ(space.GetIntegRegions().at(-2), std::set<RegionIdType>{-2});

  // No numbering step has run on this space, so the counts are zero, yet the four boundary
  // condition keys must already exist.
  EXPECT_EQ(space.GetNumEqns(), 0u);
  EXPECT_EQ(space.GetNumFreeEqns(), 0u);
  const std::map<int, UInt> counts{{0, 0}, {-2, 0}, {-3, 0}, {-4, 0}};
  EXPECT_EQ(space.GetBcTypeCounts(), counts);
  EXPECT_EQ(space.GetIntScheme(), grid->GetIntScheme());

  // The repeated 's' comes last, after 's' and 't' have been stored, which is why two schemes
  // remain after the error.
  auto twice = Xml("<integrationSchemeList><scheme id='s'/><scheme id='t'/><scheme id='s'/>"
                   "</integrationSchemeList>");
  SettingsSpace repeated(twice, twice, grid.get(), FeSpace::POLY_LAGRANGE);
  EXPECT_EQ(MessageOf([&] { repeated.ReadIntegSchemeList(); }),
            "Found multiple IntegrationSchemes with the same id in XML.\nIm confused and going to exit...");
  EXPECT_EQ(repeated.GetIntegSchemes().size(), 2u);
}

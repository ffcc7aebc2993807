/*
 * Checks how a finite element space reads its polynomial and integration settings when they arrive
 * as JSON instead of XML. Each case wraps a JSON text into a parameter tree, builds a small test
 * space on it and lets the space read one entry. The outcome, be it the record read or the message
 * of the exception, is flattened into one string and compared with the expected text. Accepted and
 * refused settings can thus stand in the same table.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "SpaceFixtures.hh"
#include "support/ErrorMessage.hh"
#include "vrttool/ParseXmlOrJson.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! What reading the first polynomial entry gives: the record or the error.
std::string PolynomialOutcome(std::shared_ptr<ParamNode> root, Grid& grid, FeSpace::PolyType poly) {
  TestSpace space(root, root, &grid, poly, 1);
  auto entry = root->Get("fePolynomialList", ParamNode::MUST_EXIST)->GetChildren()[0];
  int kind = -1;
  ApproxOrder approx(grid.GetDim());
  const std::string error = MessageOf([&] { space.ReadPolynomial(entry, kind, approx); });
  if (error != "<no exception>")
    return "error: " + error;
  // The kind and the map type are printed as plain numbers, so the expected strings depend on the
  // values of the enumerators. Anisotropic orders come out as a matrix, such as [[2] [3]],
  // isotropic ones as a single number.
  return "kind " + std::to_string(kind) + " map " + std::to_string(approx.GetMapType()) + " orders " +
         (approx.IsIsotropic() ? approx.ToString() : approx.GetAnisoOrder().ToString(ToStringFormat(2), " "));
}

std::string SchemeOutcome(std::shared_ptr<ParamNode> root, Grid& grid) {
  TestSpace space(root, root, &grid, FeSpace::POLY_LAGRANGE, 1);
  auto scheme = root->Get("integrationSchemeList", ParamNode::MUST_EXIST)->Get("scheme", ParamNode::MUST_EXIST);
  IntScheme::IntegMethod method = IntScheme::UNDEFINED;
  IntegOrder order;
  FeSpace::IntegOrderMode mode = FeSpace::RELATIVE;
  const std::string error = MessageOf([&] { space.ReadIntegScheme(scheme, method, order, mode); });
  if (error != "<no exception>")
    return "error: " + error;
  return IntegMethodEnum.ToString(method) + " " + IntegOrderModeEnum.ToString(mode) + " " +
         std::to_string(order.GetOrder(0));
}

//! The tree of a JSON text below a root member "simulation".
std::shared_ptr<ParamNode> Json(const char* members) {
  // The callers look up their lists directly on the returned node, so it stands for the simulation
  // member itself and not for a node above it.
  return ParseXmlOrJson(std::string("{\"simulation\": ") + members + "}", "test");
}

} // namespace

// The same settings given as JSON give the record or the exact error of
// the parameter entries, read through the tool's JSON road.
TEST(FeSpaceJsonSettings, PolynomialAndSchemeEntries) {
  auto grid = QuadGrid(1, 1);
  struct Case {
    const char* what;
    FeSpace::PolyType poly;
    const char* json;
    const char* expected;
  };
  // The first row shows that gridOrder wins: isoOrder 5 is ignored and order 1 results. The keys
  // <xmlattr> and <xmltext> carry the attributes and the text of an element that has both. In the
  // anisotropic rows dof1 needs one order per grid direction, so '2 3' fits the 2-D grid and '2'
  // is refused.
  const std::vector<Case> polynomials = {
      {"gridOrder with isoOrder", FeSpace::POLY_LAGRANGE,
       R"({"fePolynomialList": {"Lagrange": {"id": "a", "gridOrder": "", "isoOrder": "5"}}})",
       "kind 0 map 1 orders 1"},
      {"serendipity in a Lagrange space", FeSpace::POLY_LAGRANGE,
       R"({"fePolynomialList": {"Lagrange": {"id": "a",
           "isoOrder": {"<xmlattr>": {"serendipity": "yes"}, "<xmltext>": "2"}}}})",
       "kind 1 map 2 orders 2"},
      {"serendipity in a hierarchical space", FeSpace::POLY_LEGENDRE,
       R"({"fePolynomialList": {"Legendre": {"id": "a",
           "isoOrder": {"<xmlattr>": {"serendipity": "yes"}, "<xmltext>": "2"}}}})",
       "kind 1 map 3 orders 2"},
      {"dof1 '2 3' on a 2-D grid", FeSpace::POLY_LEGENDRE,
       R"({"fePolynomialList": {"Legendre": {"id": "a", "anIsoOrder": {"dof1": "2 3"}}}})",
       "kind 1 map 3 orders [[2] [3]]"},
      {"missing token", FeSpace::POLY_LEGENDRE,
       R"({"fePolynomialList": {"Legendre": {"id": "b", "anIsoOrder": {"dof1": "2"}}}})",
       "error: Polynomial entry 'b': dof1 of anIsoOrder holds '2', but the grid needs 2 orders"},
      {"negative isoOrder", FeSpace::POLY_LAGRANGE,
       R"({"fePolynomialList": {"Lagrange": {"id": "c", "isoOrder": "-1"}}})",
       "error: Polynomial entry 'c': isoOrder '-1' is no non-negative integer"},
  };
  for (const Case& c : polynomials)
    EXPECT_EQ(PolynomialOutcome(Json(c.json), *grid, c.poly), c.expected) << c.what;

  // The poly column has no effect here, since SchemeOutcome fixes its space to Lagrange. Spelling
  // counts: 'gauss' is refused, and 'RELATIVE' is read as absolute although the mode starts out as
  // RELATIVE, so the reader does set it.
  const std::vector<Case> schemes = {
      {"gauss", FeSpace::POLY_LAGRANGE,
       R"({"integrationSchemeList": {"scheme": {"id": "s", "method": "gauss", "mode": "absolute", "order": "3"}}})",
       "error: got undefined integration. This will lead to errors! Input string: gauss"},
      {"RELATIVE", FeSpace::POLY_LAGRANGE,
       R"({"integrationSchemeList": {"scheme": {"id": "s", "method": "Gauss", "mode": "RELATIVE", "order": "3"}}})",
       "Gauss absolute 3"},
      {"relative", FeSpace::POLY_LAGRANGE,
       R"({"integrationSchemeList": {"scheme": {"id": "s", "method": "Lobatto", "mode": "relative", "order": "2"}}})",
       "Lobatto relative 2"},
  };
  for (const Case& c : schemes)
    EXPECT_EQ(SchemeOutcome(Json(c.json), *grid), c.expected) << c.what;
}

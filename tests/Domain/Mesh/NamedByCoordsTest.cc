/*
 * Checks that node and element sets, named in XML and defined by region, bounds, conditions,
 * points or samples, select the right numbers on a mesh. DomainGrid builds a mesh whose parameters
 * hold the definitions, FinishInit resolves them or raises the error, and Named reads a set back
 * for comparison. One test compares with results computed by a Python script, one pairs faulty
 * definitions with their messages and adds odd but accepted ones, and the last covers a definition
 * that asks for a simulation domain.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "MeshTestSupport.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using nlohmann::json;

//! A grid of the test's mesh with the definitions as the child "domain" of
//! its parameters, inside a simulation domain that knows "default".
struct DomainGrid {
  // The constructor stops short of FinishInit, where the definitions are evaluated. By then
  // "default" and "tilt" are registered, and a test can wrap the call to catch its error.
  DomainGrid(UInt dim, const std::vector<std::vector<double>>& nodes, const std::vector<ElemSpec>& elems,
             const std::string& definitions, const std::vector<std::string>& regions = {"square"})
      : dom(nullptr) {
    grid = MakeGrid(dim, regions, nodes, elems, nullptr,
                    Xerces::ParseString("<sim><domain>" + definitions + "</domain></sim>"));
    dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
    // The condition "y lt tilt" of n_tilt reads this variable, so it selects nodes with y below
    // 0.3.
    dom.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "tilt", 0.3);
  }
  Domain dom;
  std::unique_ptr<GridVRT> grid;
};

// Sorting makes the comparison independent of the order in which the grid returns the numbers.
// Duplicates are kept, so a number entered twice still makes a test fail.
std::vector<UInt> Named(const GridVRT& grid, const std::string& name, bool nodes) {
  StdVector<UInt> numbers;
  if (nodes)
    grid.GetNodesByName(numbers, name);
  else
    grid.GetElemNumsByName(numbers, name);
  std::vector<UInt> sorted(numbers.begin(), numbers.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

const char* const kDefinitions = R"xml(
<nodeList>
  <nodes name="n_bounds"><bounds coordSysId="default" eps="1e-6"><range comp="x" min="0" max="0.5"/></bounds></nodes>
  <nodes name="n_fixed"><bounds coordSysId="default" eps="1e-6">
    <range comp="y" min="0" max="0.5"/><fixed comp="x" value="2*0.5"/></bounds></nodes>
  <nodes name="n_gt"><test coordSysId="default"><condition>x gt 0.5</condition></test></nodes>
  <nodes name="n_tilt"><test coordSysId="default"><condition>y lt tilt</condition></test></nodes>
  <nodes name="n_coord"><coord coordSysId="default" x="0.25" y="0.6"/></nodes>
  <nodes name="n_curve"><expression coordSysId="default">
    <sample comp="u" start="0" stop="1.5" inc="0.1"/>
    <eval comp="x" value="0.5+0.3*cos(u)"/><eval comp="y" value="0.5+0.3*sin(u)"/></expression></nodes>
  <nodes name="n_line"><list coordSysId="default">
    <freeCoord comp="x" start="0" stop="1" inc="0.05"/><fixedCoord comp="y" value="0.5"/></list></nodes>
  <nodes name="n_region"><allNodesInRegion regName="square"/></nodes>
  <nodes name="n_other" gridId="other"><bounds coordSysId="default"><range comp="x" min="0" max="1"/></bounds></nodes>
</nodeList>
<elemList>
  <elems name="e_bounds"><bounds coordSysId="default" eps="1e-6">
    <range comp="x" min="0" max="9"/><range comp="x" min="0.2" max="0.4"/><range comp="y" min="0.2" max="0.4"/></bounds></elems>
  <elems name="e_test"><test coordSysId="default"><condition>x gt y</condition></test></elems>
  <elems name="e_coord"><coord coordSysId="default" x="0.7" y="0.2" zz="0"/></elems>
  <elems name="e_surface" gridId="default"><list coordSysId="default">
    <freeCoord comp="x" start="0.1" stop="0.3" inc="0.1"/><freeCoord comp="y" start="0.6" stop="0.8" inc="0.1"/></list></elems>
</elemList>)xml";

TEST(NamedByCoords, SelectionsEqualNumpyMasksAndCKDTree) {
  TempDir dir;
  std::string output;
  // The script writes both the mesh and the expected numbers, so a failure has to end the test
  // before the file is read. Its error output is merged into the text shown.
  ASSERT_EQ(RunCommand(Python() + " '" + std::string(VRT_MESH_TEST_DIR) +
                           "/named_coords_reference.py' '" + dir.File("ref.json") + "' 2>&1",
                       &output),
            0)
      << output;
  const json ref = json::parse(ReadFile(dir.File("ref.json")));
  std::vector<ElemSpec> elems;
  // The node numbers go into the elements unchanged, so the script has to count nodes from 1 as
  // the grid does.
  for (const auto& tri : ref["tris"])
    elems.push_back({ET_TRIA3, 0, tri.get<std::vector<UInt>>()});
  DomainGrid setup(2, ref["nodes"].get<std::vector<std::vector<double>>>(), elems, kDefinitions);
  setup.grid->FinishInit();

  // Only names listed in the reference are compared; a definition added above needs an expected
  // entry there to be tested.
  for (const auto& [name, numbers] : ref["expected"].items()) {
    const bool nodes = name[0] == 'n';
    EXPECT_EQ(Named(*setup.grid, name, nodes), numbers.get<std::vector<UInt>>()) << name;
  }
  StdVector<std::string> names;
  setup.grid->GetListNodeNames(names);
  // The definition of n_other carries the gridId of a different grid, so this grid has to pass
  // over it without even registering the name.
  EXPECT_EQ(std::find(names.begin(), names.end(), "n_other"), names.end());
}

TEST(NamedByCoords, DefinitionErrors) {
  // Two triangles of the unit square.
  const std::vector<std::vector<double>> nodes = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Node numbers start at 1, so the corner (1, 1) is node 3 and (0, 1) is node 4.
  const std::vector<ElemSpec> elems = {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 3, 4}}};
  const std::string bounds = R"(<bounds coordSysId="default"><range comp="x" min="0" max="1"/></bounds>)";
  struct Case {
    std::string definitions;
    std::string message;
  };
  // Some cases break two rules at once, which fixes the order of the checks. A list with only x
  // lacks a component on this 2D mesh, yet a stop below start or an increment of 0 is reported
  // first.
  const Case cases[] = {
      {R"(<nodeList><n name="bad"><bounds coordSysId="default"><range comp="x" min="0" max="1"/>
          <fixed comp="x" value="1"/></bounds></n></nodeList>)",
       "don't use the same component twice in the bounds definition for 'bad'"},
      {"<nodeList><n name=\"bad\">" + bounds +
           R"(<test coordSysId="default"><condition>x gt 0</condition></test></n></nodeList>)",
       "has element 'test' and 'bounds' concurrently."},
      {R"(<nodeList><n name="bad"><coord coordSysId="default" x="0.5" xx="1"/></n></nodeList>)",
       "Unable to create 'coord' bad'."},
      {R"(<nodeList><n name="bad"><list coordSysId="default"><freeCoord comp="x" start="0" stop="1" inc="0.5"/>
          </list></n></nodeList>)",
       "The definition of 'bad' needs as much components as the mesh dimension."},
      {R"(<nodeList><n name="bad"><expression coordSysId="default"><sample comp="u" start="0" stop="1" inc="1"/>
          <sample comp="x" start="0" stop="1" inc="1"/><sample comp="y" start="0" stop="1" inc="1"/>
          <sample comp="u" start="0" stop="1" inc="1"/></expression></n></nodeList>)",
       "Can have at most three 'samples' for 'bad'."},
      {R"(<nodeList><n name="bad"><list coordSysId="default"><freeCoord comp="x" start="0" stop="1" inc="0.5"/>
          <fixedCoord comp="x" value="1"/></list></n></nodeList>)",
       "Component 'x' is defined multiple times in the definition of 'bad'."},
      {R"(<nodeList><n name="bad"><list coordSysId="default"><freeCoord comp="x" start="1" stop="0" inc="0.5"/>
          </list></n></nodeList>)",
       "Stop value has to be larger than start value for 'bad'."},
      {R"(<nodeList><n name="bad"><list coordSysId="default"><freeCoord comp="x" start="0" stop="1" inc="0"/>
          </list></n></nodeList>)",
       "Increment has to be positive for 'bad'."},
      {R"(<nodeList><n name="bad"><allNodesInRegion regName="nope"/></n></nodeList>)",
       "There is no enum key 'nope' for 'Grid::region'"},
      {R"(<nodeList><n name="bad"><coord coordSysId="polar" x="1"/></n></nodeList>)",
       "A coordinate system with name 'polar' is not registered!"},
      // The region's nodes take the name; the element list cannot have it.
      {"<elemList><e name=\"bad\"><allNodesInRegion regName=\"square\"/>" + bounds + "</e></elemList>",
       "Entities with name bad are already defined"},
  };
  for (const Case& c : cases) {
    // Each case needs its own grid, because FinishInit fails partway through the definitions.
    DomainGrid setup(2, nodes, elems, c.definitions);
    const std::string message = ErrorOf([&] { setup.grid->FinishInit(); });
    // Only the beginning has to match, so a message may go on with further detail. If no error is
    // raised, the empty or different text fails against the expected message.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.definitions;
  }

  // Accepted: a misspelt component of value 0, a last sample short of stop.
  DomainGrid accepted(2, nodes, elems, R"(<nodeList>
      <n name="zero"><coord coordSysId="default" x="0.9" y="0.8" xx="0"/></n>
      <n name="short"><list coordSysId="default"><freeCoord comp="x" start="0" stop="0.7" inc="0.6"/>
        <fixedCoord comp="y" value="0"/></list></n>
      <n name="both">)" + bounds + R"(<coord coordSysId="default" x="0.1" y="0.9"/></n></nodeList>)");
  accepted.grid->FinishInit();
  // The point (0.9, 0.8) is about 0.22 away from node 3 at (1, 1), which is its nearest node.
  EXPECT_EQ(Named(*accepted.grid, "zero", true), std::vector<UInt>{3});
  // Samples fall at x = 0 and 0.6, as the next one, 1.2, would pass the stop of 0.7. The nearest
  // nodes are 1 at (0, 0) and 2 at (1, 0).
  EXPECT_EQ(Named(*accepted.grid, "short", true), (std::vector<UInt>{1, 2}));
  // The bounds alone would take all four nodes, so the result shows that the point decides when
  // both are given: (0.1, 0.9) is nearest to node 4.
  EXPECT_EQ(Named(*accepted.grid, "both", true), std::vector<UInt>{4});
}

TEST(NamedByCoords, WithoutDomainADefinitionNamesWhatItNeeds) {
  // The order of the two definitions matters: "region" needs nothing but the mesh and is resolved
  // before "near" stops FinishInit.
  auto grid = MakeGrid(2, {"square"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}}, nullptr,
                       Xerces::ParseString(R"(<sim><domain><nodeList>
                         <n name="region"><allNodesInRegion regName="square"/></n>
                         <n name="near"><coord coordSysId="default" x="1"/></n>
                       </nodeList></domain></sim>)"));
  EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }),
            "The definition of 'near' selects entities by 'coord', which needs a simulation domain "
            "with its coordinate systems and expression parser");
  // The definitions before the failing one stay.
  EXPECT_EQ(Named(*grid, "region", true), (std::vector<UInt>{1, 2, 3}));
}

} // namespace
} // namespace Tessaron::Test

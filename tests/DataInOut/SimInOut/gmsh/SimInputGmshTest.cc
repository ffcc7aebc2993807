// The Gmsh reader on small hand-written files: sections of both versions,
// physical names and the regions and lists they give, settings, binary files
// in both byte orders, and refusals of bad input.
#include <bit>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "GmshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using tt::ErrorOf;

// Gives each test its own temporary folder and reads meshes from strings. Tests of a refusal
// mostly build the reader themselves, so that they can stop after InitModule, while tests of the
// resulting grid go through Read.
class SimInputGmshTest : public ::testing::Test {
protected:
  // Needed for the tests that construct SimInputGmsh directly; ReadGmsh does the same setup by
  // itself.
  void SetUp() override { tt::InitStartupTables(); }

  // Returns the full path, which the tests need to build the expected messages. Loops over cases
  // pass the same name again and replace the previous content.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string file = dir_.File(name);
    tt::WriteFile(file, content);
    return file;
  }
  // The grid is left uncompleted, so the tests see what the reader delivered. Tests that care
  // about completion call FinishInit themselves.
  std::unique_ptr<GridVRT> Read(const std::string& content,
                                std::shared_ptr<ParamNode> param = nullptr) {
    return tt::ReadGmsh(Write("mesh.msh", content), param, false);
  }
  // The dimension is known after InitModule, so no grid is needed to ask for it.
  UInt DimOf(const std::string& content) {
    SimInputGmsh reader(Write("dim.msh", content), nullptr, nullptr);
    reader.InitModule();
    return reader.GetDim();
  }

  tt::TempDir dir_;
};

// Copies into a standard vector, which can be compared with a braced list and is printed by gtest
// on failure. Node numbers in the result are the grid's, which start at 1, not those of the file.
std::vector<UInt> Connect(const Grid& grid, UInt elem) {
  const StdVector<UInt>& c = grid.GetElem(elem)->connect;
  return std::vector<UInt>(c.begin(), c.end());
}

std::vector<double> Coord(const Grid& grid, UInt node) {
  Vector<double> c;
  grid.GetNodeCoordinate3D(c, node, false);
  return {c[0], c[1], c[2]};
}

std::vector<std::string> Names(const StdVector<std::string>& names) {
  return std::vector<std::string>(names.begin(), names.end());
}

std::vector<UInt> NodesByName(const Grid& grid, const std::string& name) {
  StdVector<UInt> nodes;
  grid.GetNodesByName(nodes, name);
  return std::vector<UInt>(nodes.begin(), nodes.end());
}

// Nodes of a unit tetrahedron and one more point; Gmsh numbers with gaps.
const char* const nodesV2 = "$Nodes\n5\n10 0 0 0\n20 1 0 0\n30 0 1 0\n40 0 0 1\n50 1 1 1\n$EndNodes\n";

// A version 1 record is number, type, physical group, elementary group, node count, nodes. So "2 4
// 2 1 4 2 5 3 4" is a tetrahedron of group 2 with 4 nodes. The last record is a point (type 15)
// and gives no element, which leaves 2 of 3 records.
TEST_F(SimInputGmshTest, VersionOneNamesRegionsAfterPhysicalNumbers) {
  auto grid = Read("$NOD\n5\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 1 1 1\n$ENDNOD\n"
                   "$ELM\n3\n1 4 1 1 4 1 2 3 4\n2 4 2 1 4 2 5 3 4\n3 15 2 9 1 5\n$ENDELM\n");
  StdVector<std::string> regions;
  grid->GetRegionNames(regions);
  EXPECT_EQ(Names(regions), (std::vector<std::string>{"physical_entity_1", "physical_entity_2"}));
  ASSERT_EQ(grid->GetNumElems(), 2u);
  EXPECT_EQ(grid->GetElem(1)->type, ET_TET4);
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(2)->regionId), "physical_entity_2");
  // Gmsh and the program number tetrahedron vertices alike.
  EXPECT_EQ(Connect(*grid, 1), (std::vector<UInt>{1, 2, 3, 4}));
  EXPECT_EQ(Connect(*grid, 2), (std::vector<UInt>{2, 5, 3, 4}));
  EXPECT_EQ(Coord(*grid, 5), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(grid->GetNumNodes(), 5u);
}

// The dimension of a named group decides what it becomes in this three-dimensional mesh: volume
// and surface groups turn into regions, the line group into an element list and the point group
// into a node list. The line elements still need a region and share GmshNamedElems.
TEST_F(SimInputGmshTest, PhysicalNamesGiveRegionsAndNamedLists) {
  auto grid = Read(std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n"
                               "$PhysicalNames\n4\n3 1 \"solid\"\n2 2 \"Inlet Pipe\"\n"
                               "1 3 \"edge\"\n0 4 \"tip\"\n$EndPhysicalNames\n") +
                   nodesV2 +
                   "$Elements\n5\n1 4 2 1 1 10 20 30 40\n2 2 2 2 2 10 20 30\n"
                   "3 1 2 3 3 10 20\n4 1 2 3 3 20 30\n5 15 2 4 4 40\n$EndElements\n");
  StdVector<std::string> names;
  grid->GetRegionNames(names);
  // A quoted name keeps its first word only.
  EXPECT_EQ(Names(names), (std::vector<std::string>{"solid", "Inlet", "GmshNamedElems"}));
  grid->GetListElemNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"edge"}));
  // The two line records become elements 3 and 4, behind the tetrahedron and the triangle, and the
  // list holds those grid numbers.
  StdVector<UInt> elems;
  grid->GetElemNumsByName(elems, "edge");
  EXPECT_EQ(std::vector<UInt>(elems.begin(), elems.end()), (std::vector<UInt>{3, 4}));
  grid->GetListNodeNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"tip"}));
  // The point record refers to file node 40. The used nodes 10, 20, 30, 40 are numbered 1 to 4 in
  // the grid, so the list holds 4.
  EXPECT_EQ(NodesByName(*grid, "tip"), (std::vector<UInt>{4}));
  // Points never become elements; node 50 is used by nothing.
  EXPECT_EQ(grid->GetNumElems(), 4u);
  EXPECT_EQ(grid->GetNumNodes(), 4u);
  EXPECT_EQ(Coord(*grid, 4), (std::vector<double>{0, 0, 1}));
  // Completion must also accept a grid with named lists; an exception here would fail the test.
  grid->FinishInit();
}

// The same line element gives two answers. Without names the mesh has the dimension of its
// elements, 1; once a group of dimension 1 is named, the dimension is 2, one above the group.
TEST_F(SimInputGmshTest, DimensionComesFromElementsAndNames) {
  const std::string format = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";
  const std::string lines = std::string(nodesV2) + "$Elements\n1\n1 1 2 5 5 10 20\n$EndElements\n";
  EXPECT_EQ(DimOf(format + lines), 1u);
  EXPECT_EQ(DimOf(format + "$PhysicalNames\n1\n1 5 \"wire\"\n$EndPhysicalNames\n" + lines), 2u);
  // In two dimensions a named group of lines is a region.
  auto grid = Read(format + "$PhysicalNames\n1\n1 5 \"wire\"\n$EndPhysicalNames\n" + lines);
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(1)->regionId), "wire");
}

// Physical group 9 has no name while group 1 has one, so the second tetrahedron is dropped. Its
// node 50 must go as well, or the grid would hold a node that no element uses.
TEST_F(SimInputGmshTest, UnnamedGroupsAreSkippedOnceAnyGroupIsNamed) {
  auto grid = Read(std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
                   "$PhysicalNames\n1\n3 1 \"solid\"\n$EndPhysicalNames\n"
                   "$Elements\n2\n1 4 2 1 1 10 20 30 40\n2 4 2 9 1 20 50 30 40\n$EndElements\n");
  ASSERT_EQ(grid->GetNumElems(), 1u);
  EXPECT_EQ(grid->GetNumNodes(), 4u); // node 50 only serves the skipped element
  EXPECT_EQ(grid->GetNumRegions(), 1u);
}

// Settings pick groups by name first and by number second. The configured 1 for "solid" must lose
// against the file's 7; otherwise the tetrahedron would be missing.
TEST_F(SimInputGmshTest, ConfiguredRegionsSelectByName) {
  const std::string mesh =
      std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
      "$PhysicalNames\n2\n3 7 \"solid\"\n3 8 \"other\"\n$EndPhysicalNames\n"
      "$Elements\n3\n1 4 2 7 1 10 20 30 40\n2 4 2 8 1 20 50 30 40\n3 2 2 3 1 10 20 30\n"
      "$EndElements\n";
  // "solid" is taken with the file's number 7; "other" is not configured;
  // "skin" is not in the file and keeps its configured number 3.
  auto grid = Read(mesh, tt::ReaderSettings({{"solid", 1, false}, {"skin", 3, false}}));
  StdVector<std::string> names;
  grid->GetRegionNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"skin", "solid"}));
  ASSERT_EQ(grid->GetNumElems(), 2u);
  // The triangle is the last record of the file and yet becomes element 1: the expected order
  // follows the physical numbers, 3 before 7, and neither the file nor the settings.
  EXPECT_EQ(grid->GetElem(1)->type, ET_TRIA3);
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(1)->regionId), "skin");
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(2)->regionId), "solid");
}

// Two tetrahedra in physical groups 1 and 2, a triangle in group 3.
std::string TwoGroups(const std::string& names) {
  // The names section is passed in ready-made, so one mesh serves with shared, different or no
  // names. An empty string leaves all three groups unnamed.
  return std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + names + nodesV2 +
         "$Elements\n3\n1 4 2 1 1 10 20 30 40\n2 4 2 2 2 20 50 30 40\n3 2 2 3 3 10 20 30\n"
         "$EndElements\n";
}

// One entry per element, in the order of the grid's numbers, so the result shows both which
// elements were read and where each went.
std::vector<std::string> RegionsOfElems(const Grid& grid) {
  std::vector<std::string> regions;
  for (UInt e = 1; e <= grid.GetNumElems(); ++e)
    regions.push_back(grid.GetRegionName(grid.GetElem(e)->regionId));
  return regions;
}

// Several groups of one name share its region, whether every group is read
// or the settings list the name; every listed region is read.
TEST_F(SimInputGmshTest, GroupsAndSettingsOfOneNameShareTheRegion) {
  const std::string sameName =
      TwoGroups("$PhysicalNames\n3\n3 1 \"left\"\n3 2 \"left\"\n2 3 \"skin\"\n$EndPhysicalNames\n");
  const std::string twoNames =
      TwoGroups("$PhysicalNames\n2\n3 1 \"left\"\n3 2 \"right\"\n$EndPhysicalNames\n");
  // Without names in the file the settings can match by number only, which the last two cases
  // below use.
  const std::string unnamed = TwoGroups("");
  struct Case {
    const char* what;
    std::string content;
    std::vector<tt::RegionSetting> settings;
    std::vector<std::string> regions; // of the elements, in order
  };
  // Braces with a name alone leave physicalEntity at 0. That works where the file lists the name,
  // as in the second and third case, because the file's number is then used. The cases on the
  // unnamed mesh have to give 1 and 2 themselves, and the triangle of group 3 is left out there.
  const std::vector<Case> cases = {
      {"one name for two groups", sameName, {}, {"left", "left", "skin"}},
      {"one name for two groups, configured", sameName, {{"left"}}, {"left", "left"}},
      {"two regions without physicalEntity", twoNames, {{"left"}, {"right"}}, {"left", "right"}},
      {"two regions by number", unnamed, {{"left", 1}, {"right", 2}}, {"left", "right"}},
      {"two settings of one name", unnamed, {{"left", 1}, {"left", 2}}, {"left", "left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer means no settings at all, and then each group of the file is read.
    auto grid = Read(c.content, c.settings.empty() ? nullptr : tt::ReaderSettings(c.settings));
    EXPECT_EQ(RegionsOfElems(*grid), c.regions);
    // Regions fed by several groups must also survive completion of the grid.
    grid->FinishInit();
  }
}

// Refusals once the groups are selected: settings that would replace each
// other, and one region asked to take a number of two dimensions.
TEST_F(SimInputGmshTest, SelectionsThatCannotBeMadeAreRefused) {
  // A triangle and a tetrahedron, both with physical number 1.
  const std::string sharedNumber = std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") +
                                   nodesV2 +
                                   "$Elements\n2\n1 4 2 1 1 10 20 30 40\n2 2 2 1 1 10 20 30\n"
                                   "$EndElements\n";
  struct Case {
    const char* what;
    std::string content;
    std::vector<tt::RegionSetting> settings;
    std::string message; // after "Gmsh file '<f>'" or "... settings for '<f>'"
  };
  // In the first case both regions fall back to the default number 0, so they would replace each
  // other. In the other two, number 1 belongs to a triangle and a tetrahedron at once. The file
  // gives no name that would tell the dimensions apart, so the clash appears with a made-up region
  // name and with a configured one.
  const std::vector<Case> cases = {
      {"two regions the file does not name", TwoGroups(""), {{"left"}, {"right"}},
       "': the regions 'left' and 'right' would both be physical number 0 (the physicalEntity "
       "of a region whose name the file does not list, 0 when not given); give each region "
       "the physicalEntity of its group"},
      {"a made-up name over two dimensions", sharedNumber, {},
       "': physical number 1 is used by elements of dimension 2 and of dimension 3, which the "
       "region 'physical_entity_1' cannot both take"},
      {"a configured number over two dimensions", sharedNumber, {{"body", 1}},
       "': physical number 1 is used by elements of dimension 2 and of dimension 3, which the "
       "region 'body' cannot both take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("select.msh", c.content);
    // ReadGmsh runs InitModule and ReadMesh in turn, so the refusal is caught in whichever of them
    // it arises.
    const std::string msg = ErrorOf([&] {
      tt::ReadGmsh(file, c.settings.empty() ? nullptr : tt::ReaderSettings(c.settings), false);
    });
    // Looks for the quoted path followed by the message, which fits both openings, the one naming
    // the file and the one naming its settings.
    EXPECT_NE(msg.find("'" + file + c.message), std::string::npos) << msg;
  }
}

// Reads one 10-node tetrahedron twice, with linearize off and on. The file nodes are numbered 1 to
// 10 without gaps, so grid numbers equal file numbers and the connectivity can be compared
// directly.
TEST_F(SimInputGmshTest, LinearizedRegionDropsMidNodes) {
  std::string nodes = "$Nodes\n10\n";
  // The first four rows are the vertices, the other six the edge midpoints in Gmsh's order. Zero,
  // one half and one survive to_string, which writes six decimals, without loss.
  const double xyz[10][3] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},   {0, 0, 1},
                             {0.5, 0, 0},   {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5},
                             {0, 0.5, 0.5}, {0.5, 0, 0.5}};
  for (int i = 0; i < 10; ++i)
    nodes += std::to_string(i + 1) + " " + std::to_string(xyz[i][0]) + " " +
             std::to_string(xyz[i][1]) + " " + std::to_string(xyz[i][2]) + "\n";
  nodes += "$EndNodes\n";
  const std::string mesh = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n" + nodes +
                           "$Elements\n1\n1 11 2 4 1 1 2 3 4 5 6 7 8 9 10\n$EndElements\n";
  auto quadratic = Read(mesh, tt::ReaderSettings({{"body", 4, false}}));
  EXPECT_EQ(quadratic->GetElem(1)->type, ET_TET10);
  // Gmsh lists the edge nodes (2,3) and (1,3) the other way round.
  EXPECT_EQ(Connect(*quadratic, 1), (std::vector<UInt>{1, 2, 3, 4, 5, 6, 7, 8, 10, 9}));
  // Confirms the reordering by geometry: with 9 and 10 left in Gmsh's order, two midpoints would
  // sit on the wrong edges.
  EXPECT_EQ(tt::CheckAffineElements(*quadratic), "");
  auto linear = Read(mesh, tt::ReaderSettings({{"body", 4, true}}));
  EXPECT_EQ(linear->GetElem(1)->type, ET_TET4);
  // The six edge midpoints are used by no element once the type is ET_TET4, so 10 nodes shrink to
  // 4.
  EXPECT_EQ(linear->GetNumNodes(), 4u);
}

// One 14-node pyramid is read next to a 20-node and then a 27-node hexahedron. The first lacks
// face and centre nodes, so the pyramid gives up its own extra node and becomes ET_PYRA13; beside
// the second it stays ET_PYRA14.
TEST_F(SimInputGmshTest, PyramidsWithCentreNodeKeepItOnlyBesideCompleteTypes) {
  std::string nodes = "$Nodes\n27\n";
  // The nodes lie in a row on the x axis, so the elements have no volume. That is enough here, as
  // only the element types are looked at and the grid isn't completed.
  for (int i = 1; i <= 27; ++i)
    nodes += std::to_string(i) + " " + std::to_string(i) + " 0 0\n";
  nodes += "$EndNodes\n";
  std::string pyra = "1 14 2 1 1";
  for (int i = 1; i <= 14; ++i)
    pyra += " " + std::to_string(i);
  std::string hexa20 = "2 17 2 1 1", hexa27 = "2 12 2 1 1";
  for (int i = 1; i <= 20; ++i)
    hexa20 += " " + std::to_string(i);
  for (int i = 1; i <= 27; ++i)
    hexa27 += " " + std::to_string(i);
  const auto types = [&](const std::string& other) {
    auto grid = Read("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n" + nodes + "$Elements\n2\n" + pyra +
                     "\n" + other + "\n$EndElements\n");
    // Both records belong to physical group 1, so they keep the order of the file: the pyramid is
    // element 1, the hexahedron element 2.
    return std::make_pair(grid->GetElem(1)->type, grid->GetElem(2)->type);
  };
  EXPECT_EQ(types(hexa20), std::make_pair(ET_PYRA13, ET_HEXA20));
  EXPECT_EQ(types(hexa27), std::make_pair(ET_PYRA14, ET_HEXA27));
}

// The tetrahedron uses file nodes 10, 20, 30 and 50 and not 40, so grid node 4 is the point (1, 1,
// 1), which shows the scaling in all three directions.
TEST_F(SimInputGmshTest, ScaleFactorAndCoordinateSystem) {
  const std::string mesh = std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
                           "$Elements\n1\n1 4 2 1 1 10 20 30 50\n$EndElements\n";
  auto scaled = Read(mesh, tt::ReaderSettings({}, "0.001"));
  EXPECT_EQ(Coord(*scaled, 4), (std::vector<double>{0.001, 0.001, 0.001}));
  // Naming the coordinate system "default" is accepted and leaves the coordinates as they are;
  // another name is refused below.
  auto plain = Read(mesh, tt::ReaderSettings({}, "1.0", "default"));
  EXPECT_EQ(Coord(*plain, 4), (std::vector<double>{1, 1, 1}));
  const std::string file = Write("cs.msh", mesh);
  EXPECT_NE(ErrorOf([&] { tt::ReadGmsh(file, tt::ReaderSettings({}, "", "cylinder")); })
                .find("the coordinate system 'cylinder' is not available"),
            std::string::npos);
  // A finite factor whose product with a coordinate overflows.
  const std::string far = Write(
      "far.msh", std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") +
                     "$Nodes\n5\n10 0 0 0\n20 3 0 0\n30 0 1 0\n40 0 0 1\n50 1 1 1\n$EndNodes\n"
                     "$Elements\n1\n1 4 2 1 1 10 20 30 50\n$EndElements\n");
  // 1e308 is itself a valid double, but 3 times it exceeds the largest one, about 1.8e308. Node 20
  // is the first whose scaled coordinate fails, and the message gives the coordinate as it was
  // before scaling.
  EXPECT_NE(ErrorOf([&] { tt::ReadGmsh(far, tt::ReaderSettings({}, "1e308")); })
                .find("The setting scaleFac 1e+308 of the Gmsh reader of '" + far +
                      "' overflows: node 20 has the coordinate 3 (x), which scaled is not a "
                      "finite number"),
            std::string::npos);
}

// ---- binary files ---------------------------------------------------------

//! MSH 2.2 binary with the given byte order: two tetrahedra and a triangle.
std::string BinaryMesh(bool bigEndian, std::int32_t check = 1, bool lineEnds = true) {
  // Bytes are reversed only where the wanted order differs from the machine's, so the result is
  // the same file on either kind of host. On a little-endian machine BinaryMesh(false) copies
  // straight and BinaryMesh(true) swaps.
  const bool swap = bigEndian != (std::endian::native == std::endian::big);
  std::string s = "$MeshFormat\n2.2 1 8\n";
  // Appends a number as raw bytes, as many as its type has: 4 for the 32-bit integers, 8 for the
  // doubles. The argument's type therefore fixes the layout, which is why the callers spell out
  // std::int32_t.
  const auto put = [&](auto v) {
    char b[sizeof(v)];
    std::memcpy(b, &v, sizeof(v));
    if (swap)
      std::reverse(b, b + sizeof(v));
    s.append(b, sizeof(v));
  };
  // The reader tells the byte order from this integer. Written as 1, it reads as 16777216 in the
  // opposite order; another value, such as 2, lets a test provoke the refusal.
  put(check);
  // With lineEnds off, the closing keyword follows the binary data directly, with no line feed in
  // between; both forms have to be read.
  s += lineEnds ? "\n$EndMeshFormat\n" : "$EndMeshFormat\n";
  s += "$PhysicalNames\n2\n3 1 \"vol\"\n2 2 \"face\"\n$EndPhysicalNames\n";
  s += "$Nodes\n5\n";
  const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.25, 1, -0.5}};
  for (std::int32_t i = 0; i < 5; ++i) {
    // File numbers run from 7 to 11, so numbers taken over unchanged would show up in the
    // connectivity. A record takes 4 + 3 * 8 = 28 bytes, 140 for all five.
    put(std::int32_t(i + 7));
    for (double x : xyz[i])
      put(x);
  }
  s += lineEnds ? "\n$EndNodes\n" : "$EndNodes\n";
  // The count 3 covers both blocks. The first starts with 4, 2, 2 for two tetrahedra with two tags
  // each; its records take 1 + 2 + 4 = 7 integers, so the block has 3 + 14 = 17.
  s += "$Elements\n3\n";
  // Blocks: Gmsh type, record count, tag count; records: number, tags, nodes.
  for (std::int32_t v : {4, 2, 2, 1, 1, 1, 7, 8, 9, 10, 2, 1, 1, 8, 11, 9, 10})
    put(v);
  // A block of one triangle with two tags: element 3 of physical group 2, which is named "face",
  // and elementary group 5, on nodes 7, 8 and 9.
  for (std::int32_t v : {2, 1, 2, 3, 2, 5, 7, 8, 9})
    put(v);
  s += lineEnds ? "\n$EndElements\n" : "$EndElements\n";
  return s;
}

// The two files differ in byte order and also in the line feeds after the data, so the equal dumps
// cover both. The dumps could agree on a shared mistake, hence the checks on the second grid by
// value.
TEST_F(SimInputGmshTest, BinaryFilesReadAlikeInEitherByteOrder) {
  auto little = Read(BinaryMesh(false));
  const std::string littleDump = dir_.File("little.json");
  tt::DumpGrid(*little, littleDump);
  auto big = Read(BinaryMesh(true, 1, false));
  const std::string bigDump = dir_.File("big.json");
  tt::DumpGrid(*big, bigDump);
  EXPECT_EQ(tt::ReadFile(bigDump), tt::ReadFile(littleDump));
  ASSERT_EQ(big->GetNumElems(), 3u);
  // File nodes 8, 11, 9, 10 have the grid numbers 2, 5, 3, 4, as numbering starts at 7 without
  // gaps.
  EXPECT_EQ(Connect(*big, 2), (std::vector<UInt>{2, 5, 3, 4}));
  EXPECT_EQ(big->GetRegionName(big->GetElem(3)->regionId), "face");
  EXPECT_EQ(Coord(*big, 5), (std::vector<double>{1.25, 1, -0.5}));
}

// ---- refused input --------------------------------------------------------

TEST_F(SimInputGmshTest, MissingFileIsNamed) {
  const std::string file = dir_.File("none.msh");
  SimInputGmsh reader(file, nullptr, nullptr);
  // The constructor accepts a path that doesn't exist; the refusal comes from InitModule.
  EXPECT_EQ(ErrorOf([&] { reader.InitModule(); }), "Input file does not exist:\n" + file + "\n");
}

// Accepted are version 1 exactly and the range from 2 up to below 3. The list therefore holds
// values close to the borders, 1.99 and 3, and "22", which must not pass for 2.2.
TEST_F(SimInputGmshTest, VersionsOtherThanOneAndTwoAreRefused) {
  for (const char* version : {"3", "3.0", "4.1", "22", "0", "0.5", "1.5", "1.99"}) {
    SimInputGmsh reader(Write("v.msh", std::string("$MeshFormat\n") + version +
                                           " 0 8\n$EndMeshFormat\n"),
                        nullptr, nullptr);
    // The message prints the parsed number, not the text of the file, so "3.0" is expected as 3.
    // Sending the value through a stream gives the same form.
    std::ostringstream v;
    v << std::stod(version);
    EXPECT_EQ(ErrorOf([&] { reader.InitModule(); }),
              "Gmsh file '" + dir_.File("v.msh") + "', line 2: Gmsh input files with version " +
                  v.str() +
                  " are not supported at this time!\nThe Gmsh reader currently supports up "
                  "to version 2.");
  }
  for (const char* version : {"2", "2.9"}) {
    auto grid = Read(std::string("$MeshFormat\n") + version + " 0 8\n$EndMeshFormat\n" +
                     nodesV2 + "$Elements\n1\n1 4 2 1 1 10 20 30 40\n$EndElements\n");
    EXPECT_EQ(grid->GetNumElems(), 1u);
  }
  // A format section that states version 1.0 may precede the older $NOD and $ELM sections, whose
  // records carry a node count in place of a tag count.
  auto one = Read("$MeshFormat\n1.0 0 8\n$EndMeshFormat\n$NOD\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n"
                  "4 0 0 1\n$ENDNOD\n$ELM\n1\n1 4 1 1 4 1 2 3 4\n$ENDELM\n");
  EXPECT_EQ(one->GetNumElems(), 1u);
}

// Each ASCII element record is one line; blank lines between records and
// carriage returns before the line feeds are read as before.
TEST_F(SimInputGmshTest, RecordsOnTheirOwnLinesAreRead) {
  auto grid = Read(std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
                   "$Elements\r\n2\r\n1 4 2 1 1 10 20 30 40 \r\n\n  2 4 1 1 20 50 30 40\r\n"
                   "$EndElements\r\n");
  ASSERT_EQ(grid->GetNumElems(), 2u);
  // The second record has a single tag, so its nodes start one place earlier than in the first.
  // Had the reader assumed two tags, 20 would have been taken for a tag.
  EXPECT_EQ(Connect(*grid, 2), (std::vector<UInt>{2, 5, 3, 4}));
}

// Each case spoils one thing and expects InitModule to name the file, mostly with the line and the
// fault. Binary cases are made by overwriting bytes of a good file at known offsets, so that the
// fault lies in the chosen field alone.
TEST_F(SimInputGmshTest, BadInputNamesFileLineAndFault) {
  const std::string head = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";
  const std::string elems = "$Elements\n1\n1 4 2 1 1 10 20 30 40\n$EndElements\n";
  // Built little-endian whatever the machine, so the bytes patched in below can be written out in
  // little-endian order.
  std::string bigHeader = BinaryMesh(false);
  struct Case {
    const char* what;
    std::string content;
    std::string message; // after "Gmsh file '<f>', "
  };
  // Longer than the 255 characters that a line may have where a keyword is expected.
  const std::string longLine(300, 'x');
  // The text "$Nodes\n5\n" takes 9 of the 30 characters kept, which leaves 21 bytes of data where
  // five records of 28 bytes need 140. Both numbers appear in the expected message.
  const std::string truncatedBinary = bigHeader.substr(0, bigHeader.find("$Nodes\n5\n") + 30);
  std::string zeroBlock = bigHeader;
  // "$Elements\n3\n" is 12 characters long and the block starts with its element type in 4 bytes,
  // so offset 16 is the record count. The explicit length 4 is needed because a plain C string
  // would end at the first zero byte.
  zeroBlock.replace(zeroBlock.find("$Elements\n3\n") + 16, 4, std::string("\0\0\0\0", 4));
  std::string hugeBlock = bigHeader;
  // The bytes ff ff ff 0f are 0x0fffffff, that is 268435455, in little-endian order. The reader
  // has to compare this with the 3 records announced before trusting it.
  hugeBlock.replace(hugeBlock.find("$Elements\n3\n") + 16, 4, std::string("\xff\xff\xff\x0f", 4));
  std::string badCheck = BinaryMesh(false, 2);
  std::string negativeType = bigHeader;
  // Offset 12 is the element type, directly behind the count line. The bytes fd ff ff ff are -3 as
  // a signed integer, and the message must show it signed.
  negativeType.replace(negativeType.find("$Elements\n3\n") + 12, 4,
                       std::string("\xfd\xff\xff\xff", 4));
  const std::vector<Case> cases = {
      {"truncated node section", head + "$Nodes\n2\n1 0 0 0\n2 1 0",
       "line 7: file ends where z coordinate is expected"},
      {"truncated element section", head + nodesV2 + "$Elements\n1\n1 4 2 1 1 10 20",
       "line 14: file ends where node number of an element is expected"},
      {"missing node", head + nodesV2 + "$Elements\n1\n1 4 2 1 1 10 20 30 99\n$EndElements\n",
       "line 14: element 1 refers to node 99, which no node section defines"},
      {"elements before any node", head + elems,
       "line 6: element 1 refers to node 10, which no node section defines"},
      {"garbage coordinate", head + "$Nodes\n1\n1 0 1,5 0\n$EndNodes\n",
       "line 6: malformed y coordinate '1,5'"},
      {"garbage node number", head + nodesV2 + "$Elements\n1\n1 4 2 1 1 10 2x 30 40\n$EndElements\n",
       "line 14: malformed node number of an element '2x'"},
      {"coordinate not finite", head + "$Nodes\n1\n1 0 nan 0\n$EndNodes\n",
       "line 6: malformed y coordinate 'nan'"},
      {"count larger than the records", head + nodesV2 + "$Elements\n2\n1 4 2 1 1 10 20 30 40\n$EndElements\n",
       "line 15: malformed element number '$EndElements'"},
      {"count smaller than the records", head + nodesV2 + "$Elements\n1\n1 4 2 1 1 10 20 30 40\n2 4 2 1 1 10 20 30 40\n$EndElements\n",
       "line 15: expected '$EndElements' but found '2 4 2 1 1 10 20 30 40'"},
      {"negative physical entity", head + nodesV2 + "$Elements\n1\n1 4 2 -1 1 10 20 30 40\n$EndElements\n",
       "line 14: element 1 has the negative physical entity -1"},
      {"version 1 node count", std::string("$NOD\n1\n1 0 0 0\n$ENDNOD\n$ELM\n1\n1 4 1 1 3 1 1 1 1\n$ENDELM\n"),
       "line 7: element 1 of Gmsh type 4 lists 3 nodes instead of 4"},
      {"over-long line", head + longLine + "\n", "line 4: line longer than 255 characters"},
      {"unclosed section", head + "$Comments\nsome text\n", "line 4: section '$Comments' has no '$EndComments'"},
      {"missing format end", "$MeshFormat\n2.2 0 8\n$Nodes\n", "line 3: expected '$EndMeshFormat' but found '$Nodes'"},
      {"file type", "$MeshFormat\n2.2 2 8\n$EndMeshFormat\n", "line 2: file type 2 is neither 0 (ASCII) nor 1 (binary)"},
      {"too few physical names", head + "$PhysicalNames\n2\n3 1 \"a\"\n$EndPhysicalNames\n",
       "line 7: malformed dimension of a physical name '$EndPhysicalNames'"},
      {"physical name without name", head + "$PhysicalNames\n1\n3 1\n$EndPhysicalNames\n",
       "line 6: physical name is missing"},
      {"binary nodes beyond the data", truncatedBinary, "node records need 140 bytes but only 21 are left"},
      {"binary block of no records", zeroBlock, "element block of 0 records where 3 of 3 remain"},
      {"binary block beyond the count", hugeBlock, "element block of 268435455 records where 3 of 3 remain"},
      {"binary element type -3", negativeType, "Gmsh element type -3 not supported!"},
      {"element type 0", head + nodesV2 + "$Elements\n1\n1 0 2 1 1 10\n$EndElements\n",
       "line 14: Gmsh element type 0 not supported!"},
      {"element type 999", head + nodesV2 + "$Elements\n1\n1 999 2 1 1 10\n$EndElements\n",
       "line 14: Gmsh element type 999 not supported!"},
      {"element count beyond the records", head + nodesV2 + "$Elements\n4294967295\n1 4 2 1 1 10 20 30 40\n$EndElements\n",
       "line 15: malformed element number '$EndElements'"},
      {"version 4.1", "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n",
       "line 2: Gmsh input files with version 4.1 are not supported"},
      {"version beyond every integer", "$MeshFormat\n3e69 0 8\n$EndMeshFormat\n",
       "line 2: Gmsh input files with version 3e+69 are not supported"},
      {"empty file", "", "holds no nodes"},
      {"only the format", head, "holds no nodes"},
      {"nodes without elements", head + nodesV2, "holds no elements"},
      {"no keyword line", std::string(5000, '\0'), "does not begin with a '$' keyword line"},
      {"a number more on an element line", head + nodesV2 + "$Elements\n2\n1 4 2 1 1 10 20 30 40 4\n2 4 2 1 1 20 50 30 40\n$EndElements\n",
       "line 14: element 1 holds 10 numbers on its line, but Gmsh type 4 with 2 tags asks for 9"},
      {"a number less on an element line", head + nodesV2 + "$Elements\n2\n1 4 2 1 1 10 20 30\n2 4 2 1 1 20 50 30 40\n$EndElements\n",
       "line 14: element 1 ends after 8 numbers on its line, where Gmsh type 4 with 2 tags asks for 9"},
      {"a record broken after its tag count", head + nodesV2 + "$Elements\n1\n1 4 1\n1 10 20 30 40\n$EndElements\n",
       "line 14: element 1 ends after 3 numbers on its line, where Gmsh type 4 with 1 tag asks for 8"},
      {"a record broken after its type", head + nodesV2 + "$Elements\n1\n1 4\n2 1 1 10 20 30 40\n$EndElements\n",
       "line 14: element 1 ends after 2 numbers on its line, where tag count is expected"},
      {"a record on the count line", head + nodesV2 + "$Elements\n1 1 4 2 1 1 10 20 30 40\n$EndElements\n",
       "line 13: unexpected text after the element count"},
      {"a number more on a version 1 line", std::string("$NOD\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n$ENDNOD\n$ELM\n1\n1 4 1 1 4 1 2 3 4 4\n$ENDELM\n"),
       "line 10: element 1 holds 10 numbers on its line, but Gmsh type 4 in version 1 asks for 9"},
      {"version 2 records without a format section", std::string(nodesV2) + "$Elements\n1\n1 5 2 1 1 10 20 30 40 10 20 30 40\n$EndElements\n",
       "line 11: element 1: its fifth number, 1, is read as the node count of a version 1 record, "
       "but Gmsh type 5 has 8 nodes; the file has no '$MeshFormat' section, which a version 2 "
       "file must begin with"},
      {"one group named twice", head + "$PhysicalNames\n2\n3 1 \"a\"\n3 1 \"b\"\n$EndPhysicalNames\n",
       "line 7: physical number 1 of dimension 3 is named 'b' here and 'a' on line 6"},
      {"a name and a longer one of the same first word", head + "$PhysicalNames\n2\n3 1 \"left\"\n3 2 \"left part\"\n$EndPhysicalNames\n",
       "line 7: the physical names 'left' (line 6) and 'left part' would both be read as 'left', since a name keeps its first word only"},
      {"binary check integer", badCheck, "line 3: the binary check integer is 2, neither 1 nor 1 in the other byte order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("bad.msh", c.content);
    SimInputGmsh reader(file, nullptr, nullptr);
    const std::string msg = ErrorOf([&] { reader.InitModule(); });
    const std::string prefix = "Gmsh file '" + file + "' ";
    // Compares up to the closing quote only, leaving out the final blank of prefix, because the
    // text goes on with a comma, a colon or a blank depending on the fault.
    EXPECT_EQ(msg.substr(0, prefix.size() - 1), prefix.substr(0, prefix.size() - 1)) << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

// A second section of a kind appends to the first: a node number defined
// again takes its last coordinates, element records of all sections count.
TEST_F(SimInputGmshTest, SectionsOfOneKindAppend) {
  auto grid = Read(std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
                   "$Nodes\n2\n10 0 0 -1\n60 2 2 2\n$EndNodes\n"
                   "$Elements\n1\n1 4 2 1 1 10 20 30 40\n$EndElements\n"
                   "$Elements\n1\n2 4 2 1 1 20 60 30 40\n$EndElements\n");
  // Two element sections with one record each must give two elements; a section replacing the
  // former one would leave 1.
  ASSERT_EQ(grid->GetNumElems(), 2u);
  EXPECT_EQ(Connect(*grid, 1), (std::vector<UInt>{1, 2, 3, 4}));
  // Node 50 is unused and gets no number, so the used nodes 10, 20, 30, 40, 60 become 1 to 5, and
  // the new node 60 appears here as 5.
  EXPECT_EQ(Connect(*grid, 2), (std::vector<UInt>{2, 5, 3, 4}));
  // Node 10 was (0, 0, 0) in the first section; the later definition counts, and it remains grid
  // node 1.
  EXPECT_EQ(Coord(*grid, 1), (std::vector<double>{0, 0, -1}));
  EXPECT_EQ(Coord(*grid, 5), (std::vector<double>{2, 2, 2}));
}

// A file whose records give no element of the mesh is refused in ReadMesh,
// where the selection of the records is known.
TEST_F(SimInputGmshTest, MeshesWithoutElementsAreRefused) {
  const std::string head = std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2;
  struct Case {
    const char* what;
    std::string content;
    std::shared_ptr<ParamNode> param;
    std::string message;
  };
  // Three ways to end with nothing: points don't become elements, group 9 has no name beside a
  // named one, and the configured number 3 belongs to no record. The message counts the records of
  // the file, so two points give 2.
  const std::vector<Case> cases = {
      {"points only", head + "$Elements\n2\n1 15 2 1 1 10\n2 15 2 1 1 20\n$EndElements\n",
       nullptr, "none of its 2 element records becomes an element of the mesh"},
      {"unnamed groups beside a name",
       head + "$PhysicalNames\n1\n3 1 \"solid\"\n$EndPhysicalNames\n"
              "$Elements\n1\n1 4 2 9 1 10 20 30 40\n$EndElements\n",
       nullptr, "none of its 1 element records becomes an element of the mesh"},
      {"configured region the file lacks",
       head + "$Elements\n1\n1 4 2 1 1 10 20 30 40\n$EndElements\n",
       tt::ReaderSettings({{"skin", 3, false}}),
       "none of its 1 element records becomes an element of the mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("empty.msh", c.content);
    const std::string msg = ErrorOf([&] { tt::ReadGmsh(file, c.param, false); });
    // Requires the message at the very front, so the file is named once and first.
    EXPECT_EQ(msg.rfind("Gmsh file '" + file + "': " + c.message, 0), 0u) << msg;
  }
}

TEST_F(SimInputGmshTest, RefusalsOfTheGridNameTheFile) {
  // Triangles make a 2-D mesh, which holds no z coordinate.
  const std::string file =
      Write("plane.msh", std::string("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") + nodesV2 +
                             "$Elements\n1\n1 2 2 1 1 10 20 40\n$EndElements\n");
  // The triangle includes node 40 at (0, 0, 1), while surface elements alone make the mesh
  // two-dimensional. The grid refuses the z coordinate, and its own message must arrive behind the
  // name of the file.
  const std::string msg = ErrorOf([&] { tt::ReadGmsh(file, nullptr, false); });
  EXPECT_EQ(msg.rfind("Gmsh file '" + file + "': GridVRT: Dimension of grid is 2D.", 0), 0u) << msg;
}

TEST_F(SimInputGmshTest, UnknownElementTypeIsRefused) {
  const std::string file =
      Write("type.msh", std::string(nodesV2) + "$Elements\n1\n1 31 2 1 1 10 20\n$EndElements\n");
  SimInputGmsh reader(file, nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] { reader.InitModule(); })
                .rfind("Gmsh file '" + file + "', line 11: Gmsh element type 31 not supported!\n", 0),
            0u);
}

TEST_F(SimInputGmshTest, OtherSectionsAreSkippedEvenWithBinaryData) {
  // Starts from a complete binary mesh, so the unread sections come after the elements and the
  // reader must get past them to the end of the file.
  std::string data = BinaryMesh(false);
  // A binary node-data block whose bytes hold line feeds and '$' signs.
  data += "$NodeData\n1\n\"u\"\n1\n0\n3\n0\n1\n1\n";
  // Twelve bytes, a 4-byte integer and 8 bytes in place of a double, with the length given because
  // of the zero bytes. Among them is a line holding just '$', which must not be taken for a
  // keyword.
  data += std::string("\x01\x00\x00\x00\n$\n\n\n\n\n\n\n", 12) + "\n$EndNodeData\n";
  // A line of 400 characters inside a skipped section is allowed, although one of 300 is refused
  // where a keyword is expected.
  data += "$Comments\n" + std::string(400, 'c') + "\n$EndComments\n";
  auto grid = Read(data);
  // The three elements of the binary mesh must come through unchanged in number.
  EXPECT_EQ(grid->GetNumElems(), 3u);
}

} // namespace
} // namespace Tessaron

namespace Tessaron {
namespace {

// A folder, a named pipe and a device are refused before they are opened:
// a pipe would block, /dev/zero would fill the memory.
TEST(SimInputGmshPaths, NoRegularFileIsRefusedWithoutOpeningIt) {
  tt::TempDir dir;
  // Each entry pairs a path with the words that describe its kind, and those words appear in the
  // expected message.
  for (const auto& [path, kind] : tt::MakeNonRegularPaths(dir, ".msh")) {
    // Constructing the reader must succeed for these paths; the refusal is expected from
    // InitModule.
    SimInputGmsh reader(path, nullptr, nullptr);
    EXPECT_EQ(ErrorOf([&] { reader.InitModule(); }),
              "Gmsh file '" + path + "' " + kind +
                  ", not a regular file; only regular files are read");
  }
}

} // namespace
} // namespace Tessaron

// The ANSYS reader on small files: the scan report, element types from ET
// and KEYOPT lines, collapsed elements, node numbering, long lines,
// components and selections, and the surface elements of the three modes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CdbTestSupport.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "MatVec/Vector.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Copies the connectivity into a std::vector, so that a test can compare it with a literal list,
// order included.
std::vector<UInt> Connect(const Grid& grid, UInt elem) {
  const StdVector<UInt>& c = grid.GetElem(elem)->connect;
  return std::vector<UInt>(c.GetPointer(), c.GetPointer() + c.GetSize());
}

std::vector<std::string> Names(const StdVector<std::string>& names) {
  return std::vector<std::string>(names.GetPointer(), names.GetPointer() + names.GetSize());
}

// The counts must come out right against lines that could mislead the scan: the two blocks between
// the contact start and end comments are not counted, lower-case esel is, and "Nblock," is not
// taken for a node block. The one N command is the "N,R5.3,LOC" line that closes the NBLOCK.
TEST(CdbScan, ReportsBlocksCommandsAndSkippedBlocks) {
  const std::string text = "/COM,test\n" + TwoBricks() +
                           "/wb,contact,start\nNBLOCK,6,SOLID,1,1\nEBLOCK,19,SOLID,1,1\n"
                           "/wb,contact,end\n" +
                           CmBlock("LEFT", "NODE", {1, -4}) +
                           "ESEL,S,MAT,,1\nesel,a,mat,,2\nCM,BOTH,ELEM\n"
                           "/com, Pressure Using Surface Effect Elements\n"
                           "Nblock,not a keyword\nKEYOPT,1,2,0\n";
  std::string out;
  const auto grid = ReadCdbText(text, {}, &out);
  // 29 is the length of the closing line with its newline. If that line were missing, npos + 29
  // would wrap to 28 and the comparison below would fail on a short piece of the output.
  const std::string scan = out.substr(0, out.find("Finished scanning input file\n") + 29);
  EXPECT_EQ(scan,
            "Initial scan of input file\n"
            "Ignoring block '/wb,contact,start' starting in line 23...\n"
            "Continuing scan after '/wb,contact,end' in line 26...\n"
            "\n"
            "Number of node blocks found 1\n"
            "Number of element blocks found 1\n"
            "Number of cm blocks found 1\n"
            "Number of N commands found 1\n"
            "Number of ESEL commands found 2\n"
            "Number of CM commands found 1\n"
            "Number of ET commands found 1\n"
            "Number of Pressure Surface groups found 1\n"
            "Finished scanning input file\n");
  // Both selections of the window make up BOTH; LEFT's face is a surface region.
  StdVector<std::string> regions;
  grid->GetRegionNames(regions);
  EXPECT_EQ(Names(regions), (std::vector<std::string>{"BOTH", "LEFT"}));
  // The two bricks and the one face made from LEFT.
  EXPECT_EQ(grid->GetNumElems(), 3u);
}

TEST(CdbScan, LongLinesArePieces) {
  // The scan sees a line of 600 characters as two, the second beginning
  // at character 512, so a command there counts.
  std::string longLine = "!" + std::string(510, 'x') + "ET,1,185";
  // 511 characters come before ET, so the command starts at the 512th character; the filler brings
  // the line to 600.
  longLine += std::string(600 - longLine.size(), 'y');
  // The ET line of TwoBricks is cut off here. The count of 1 and the HEXA8 type below can
  // therefore come only from the command inside the long line.
  const std::string text = longLine + "\n" +
                           TwoBricks().substr(std::string("ET,1,185\n").size()) +
                           CmBlock("ALL", "ELEM", {1, -2});
  std::string out;
  const auto grid = ReadCdbText(text, {}, &out);
  EXPECT_NE(out.find("Number of ET commands found 1\n"), std::string::npos) << out;
  EXPECT_EQ(grid->GetElem(1)->type, ET_HEXA8);
}

// One element under one set of ET and KEYOPT lines. A non-empty error means that the read must
// fail with a message holding this text; ET_UNDEF without an error means that the element is
// skipped; otherwise type, and connect if given, describe element 1 of the grid.
struct TypeCase {
  std::string name;
  std::string etLines;
  std::vector<unsigned> nodes;
  std::map<std::string, std::string> options;
  FEType type;
  std::vector<UInt> connect; // grid nodes of element 1 when given
  std::string error;
};

TEST(CdbElemTypes, EtAndKeyoptLinesAndCollapsedElements) {
  const std::vector<unsigned> n4 = {1, 2, 3, 4}, n8 = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<unsigned> n10 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<unsigned> n20 = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // A 20-node brick collapsed to a 10-node tetrahedron: corners I,J,K,K,L,L,L,L,
  // midsides M,N,K,O,L,L,L,L,P,Q,R,R.
  const std::vector<unsigned> tet10As186 = {1, 2, 3, 3, 4, 4, 4, 4, 5, 6, 3, 7,
                                            4, 4, 4, 4, 8, 9, 10, 10};
  const std::vector<TypeCase> cases = {
      {"185", "ET,1,185\n", n8, {}, ET_HEXA8, {}, ""},
      {"name with digits", "ET,1,SOLID187\n", n10, {}, ET_TET10, {}, ""},
      {"later ET wins", "ET,1,187\nET,1,185\n", n8, {}, ET_HEXA8, {}, ""},
      {"leading zero is decimal", "ET,1,0185\n", n8, {}, ET_HEXA8, {}, ""},
      {"154 without KEYOPT", "ET,1,154\n", n8, {}, ET_QUAD8, {}, ""},
      {"154 key option 4 = 1", "ET,1,154\nKEYOPT,1,4,1\n", n4, {}, ET_QUAD4, {}, ""},
      {"first KEYOPT of the type decides", "ET,1,154\nKEYOPT,1,2,1\nKEYOPT,1,4,1\n", n8, {},
       ET_QUAD8, {}, ""},
      {"200 by KEYOPT", "ET,1,200\nKEYOPT,1,1,6\n", n4, {}, ET_QUAD4, {}, ""},
      {"200 by ET field", "ET,1,200,6\n", n4, {}, ET_QUAD4, {}, ""},
      {"200 without subtype", "ET,1,200\n", n4, {}, ET_UNDEF, {},
       "line 1: ANSYS element type is 200 no subtype could be determined!"},
      {"200 without subtype, not strict", "ET,1,200\n", n4, {{"strict", "no"}}, ET_UNDEF, {}, ""},
      {"200 key option above 11", "ET,1,200,12\n", n4, {}, ET_UNDEF, {},
       "line 1: key option 1 of element 200 is 12"},
      {"invalid element", "ET,1,300\n", n8, {{"strict", "no"}}, ET_UNDEF, {},
       "line 1: Error: invalid ANSYS element type encountered in .cdb/.inp interface: 300"},
      {"no element number", "ET,1\n", n8, {}, ET_UNDEF, {},
       "line 1: ET command without an element number"},
      {"element name without digits", "ET,1,SOLID\n", n8, {}, ET_UNDEF, {},
       "line 1: ET command without an element number"},
      {"type number 0", "ET,0,185\n", n8, {}, ET_UNDEF, {},
       "line 1: ANSYS element type pointer or type is 0."},
      {"triangle option of an 8-node quadrilateral", "ET,1,183\n", {1, 2, 3, 4, 5, 6}, {},
       ET_TRIA6, {1, 2, 3, 4, 5, 6}, ""},
      {"brick record of 4 nodes", "ET,1,185\n", n4, {}, ET_UNDEF, {},
       "line 27: element 1 gives 4 nodes in its node count field (field 9), but its type 1 "
       "(ANSYS element 185) takes 8 nodes"},
      {"tetrahedron record under a brick type", "ET,1,185\n", n10, {}, ET_UNDEF, {},
       "takes 8 nodes"},
      {"brick record under a tetrahedron type", "ET,1,187\n", n8, {}, ET_UNDEF, {},
       "(ANSYS element 187) takes 10 nodes"},
      {"quadrilateral of 5 nodes", "ET,1,183\n", {1, 2, 3, 4, 5}, {}, ET_UNDEF, {},
       "(ANSYS element 183) takes 8 or 6 nodes"},
      {"collapsed brick", "ET,1,185\n", {1, 2, 3, 3, 4, 4, 4, 4}, {}, ET_TET4, {1, 2, 3, 4}, ""},
      {"collapsed brick kept", "ET,1,185\n", {1, 2, 3, 3, 4, 4, 4, 4}, {{"degenerate", "yes"}},
       ET_HEXA8, {1, 2, 3, 3, 4, 4, 4, 4}, ""},
      {"collapsed brick to wedge", "ET,1,185\n", {1, 2, 3, 3, 4, 5, 6, 6}, {}, ET_WEDGE6,
       {1, 2, 3, 4, 5, 6}, ""},
      {"collapsed 20-node brick", "ET,1,186\n", tet10As186, {}, ET_TET10,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
      {"tetrahedron as degenerate brick", "ET,1,187\n", n10, {{"degenerate", "yes"}}, ET_HEXA20,
       {1, 2, 3, 3, 4, 4, 4, 4, 5, 6, 3, 7, 4, 4, 4, 4, 8, 9, 10, 10}, ""},
  };
  std::vector<std::vector<double>> coords;
  // Node i + 1 lies at (i % 5, i / 5, 0), so node 8 is at (2, 1, 0). The bricks are flat, which
  // does not matter here: the cases look at types and connectivity, not at shape.
  for (unsigned i = 0; i < 20; ++i)
    coords.push_back({double(i % 5), double(i / 5), 0.0});
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The component ALL is needed because an element in no group is left out of the mesh.
    const std::string text = c.etLines + NBlock(coords) +
                             EBlock({SolidRecord(1, 1, 1, c.nodes)}) + CmBlock("ALL", "ELEM", {1});
    if (!c.error.empty()) {
      const std::string msg = ErrorOf([&] { ReadCdbText(text, c.options); });
      EXPECT_NE(msg.find("CDB file '"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.error), std::string::npos) << msg;
      continue;
    }
    if (c.type == ET_UNDEF) {
      // Beside a brick of a type with counterpart (a mesh of no element at
      // all is refused), the element is skipped.
      const std::vector<unsigned> n8 = {1, 2, 3, 4, 5, 6, 7, 8};
      // The brick needs a type number of its own, 9, since type 1 is the one without counterpart.
      // It is element 2 in the file and becomes element 1 of the grid once the other is skipped.
      const auto grid = ReadCdbText(c.etLines + "ET,9,185\n" + NBlock(coords) +
                                        EBlock({SolidRecord(1, 1, 1, c.nodes),
                                                SolidRecord(2, 9, 1, n8)}) +
                                        CmBlock("ALL", "ELEM", {1, -2}),
                                    c.options);
      ASSERT_EQ(grid->GetNumElems(), 1u) << "an element without counterpart is skipped";
      EXPECT_EQ(grid->GetElem(1)->type, ET_HEXA8);
      continue;
    }
    const auto grid = ReadCdbText(text, c.options);
    ASSERT_EQ(grid->GetNumElems(), 1u);
    EXPECT_EQ(grid->GetElem(1)->type, c.type);
    if (!c.connect.empty()) {
      EXPECT_EQ(Connect(*grid, 1), c.connect);
    }
  }
}

// Each read here is of one quadrilateral whose last node is repeated, so it collapses to a
// triangle. What changes is how the nodes are numbered and spread over blocks.
TEST(CdbNodes, NumberingAcrossBlocksAndGaps) {
  const std::vector<std::vector<double>> one = {{0, 0, 0}}, two = {{1, 0, 0}, {2, 0, 0}};
  const std::string elem = EBlock({SolidRecord(1, 1, 1, {1, 2, 3, 3})}) + CmBlock("A", "ELEM", {1});
  // Node numbers 1 | 2, 3 in two blocks are one consecutive numbering.
  auto grid = ReadCdbText("ET,1,182\n" + NBlock(one) + NBlock(two, 2) + elem);
  EXPECT_EQ(grid->GetNumNodes(), 3u);
  EXPECT_EQ(grid->GetElem(1)->type, ET_TRIA3);
  // 1, 2, 4: refused when strict, read with the gap report otherwise.
  const std::string gappy = "ET,1,182\n" + NBlock(one) + NBlock({{1, 0, 0}}, 2) +
                            NBlock({{2, 0, 0}}, 4) +
                            EBlock({SolidRecord(1, 1, 1, {1, 2, 4, 4})}) + CmBlock("A", "ELEM", {1});
  const std::string strict = ErrorOf([&] { ReadCdbText(gappy); });
  EXPECT_NE(strict.find("line 12: Nodes seem to be not consecutive! Node number 4 in file does not "
                      "match internal node number 3.\nPlease check your model!"),
            std::string::npos)
      << strict;
  // The gap report goes to stderr, which ReadCdbText does not capture, so the test collects it
  // itself.
  testing::internal::CaptureStderr();
  grid = ReadCdbText(gappy, {{"strict", "false"}});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Node array written by ANSYS seems to have gaps!\nmaxNodeNum 4\nnumNodes 3\n"),
            std::string::npos)
      << err;
  // The connectivity is renumbered along with the nodes: 1, 2, 4, 4 in the file gives 1, 2, 3 in
  // the grid.
  EXPECT_EQ(Connect(*grid, 1), (std::vector<UInt>{1, 2, 3}));
}

// One way of writing node 5 of the cube. An empty nLine selects the NBLOCK form and blockValues;
// otherwise blockValues is not used.
struct NodeFormCase {
  std::string name;
  std::string nLine;                 // node 5 as an N command, or empty:
  std::vector<double> blockValues;   // node 5 in an NBLOCK (x, y, z, angles)
  std::vector<double> coord;         // where node 5 ends up
  std::string warning;               // the one warning, if any
};

TEST(CdbNodes, NodeFormsAndRotationAngles) {
  const std::vector<std::vector<double>> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const std::vector<NodeFormCase> cases = {
      {"short form", "N,5,0.5,0.25,2", {}, {0.5, 0.25, 2}, ""},
      {"short form with zero angles", "N,5,0.5,0.25,2,0,0,0", {}, {0.5, 0.25, 2}, ""},
      {"short form, two zero angles", "N,5,1,5,0,0", {}, {1, 5, 0}, ""},
      {"blank fields keep their places", "N,5,,,2", {}, {0, 0, 2}, ""},
      {"node record form", "N,R5.3,LOC,5,0,0,0.5,0.25,2", {}, {0.5, 0.25, 2}, ""},
      // Rotation turns a node's own coordinate system, not where it lies.
      {"rotated about z", "N,5,1.0,1.0,0.0,30.0", {}, {1, 1, 0},
       "line 6: node 5 is rotated (THXY, THYZ, THZX = 30, 0, 0): the nodes are read at their "
       "coordinates, their rotated coordinate systems are not kept"},
      {"rotated about y", "N,5,0,0,1,0,0,-45", {}, {0, 0, 1},
       "node 5 is rotated (THXY, THYZ, THZX = 0, 0, -45): the nodes"},
      {"block with zero angles", "", {0.5, 0.25, 2, 0, 0, 0}, {0.5, 0.25, 2}, ""},
      {"block rotated about x", "", {0, 0, 1, 0, 90, 0}, {0, 0, 1},
       "line 8: node 5 is rotated (THXY, THYZ, THZX = 0, 90, 0): the nodes"},
  };
  for (const NodeFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string nodes;
    if (c.nLine.empty()) {
      std::vector<std::vector<double>> coords = cube;
      // With six values this row alone carries rotation angles; the other rows end after z.
      coords[4] = c.blockValues;
      nodes = NBlock(coords);
    } else {
      for (unsigned i = 0; i < cube.size(); ++i)
        nodes += i == 4 ? c.nLine + "\n"
                        : "N," + std::to_string(i + 1) + "," + std::to_string(cube[i][0]) + "," +
                              std::to_string(cube[i][1]) + "," + std::to_string(cube[i][2]) + "\n";
    }
    // The element comes from TYPE, MAT and EN commands instead of an EBLOCK, and it needs no
    // component: the cases without a warning text demand that the read gives no warning at all, so
    // not the one about elements outside every group either.
    const std::string text = "ET,1,185\n" + nodes + "TYPE,1\nMAT,1\nEN,1,1,2,3,4,5,6,7,8\n";
    std::unique_ptr<GridVRT> grid;
    const auto warnings = WarningsOf([&] { grid = ReadCdbText(text); });
    Vector<double> coord;
    grid->GetNodeCoordinate3D(coord, 5, false);
    // Exact comparison works because the expected coordinates, such as 0.25, have exact binary
    // values.
    EXPECT_EQ((std::vector<double>{coord[0], coord[1], coord[2]}), c.coord);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings.size() << " warnings";
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
  }
}

// Nodes 6, 7 and 8 carry an angle. The warning names the first and counts the other two, so a
// model with many rotated nodes gives one message and not one per node.
TEST(CdbNodes, RotatedNodesGiveOneWarning) {
  std::string nodes;
  // x changes fastest, then y, then z, so the way around the bottom face is 1, 2, 4, 3, the order
  // used in the EN command.
  for (unsigned i = 0; i < 8; ++i)
    nodes += "N," + std::to_string(i + 1) + "," + std::to_string(i % 2) + "," +
             std::to_string(i / 2 % 2) + "," + std::to_string(i / 4) + (i >= 5 ? ",0,15\n" : "\n");
  const auto warnings =
      WarningsOf([&] { ReadCdbText("ET,1,185\n" + nodes + "TYPE,1\nMAT,1\nEN,1,1,2,4,3,5,6,8,7\n"); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("node 6 is rotated (THXY, THYZ, THZX = 0, 15, 0) and 2 more nodes are "
                             "rotated: the nodes are read at their coordinates"),
            std::string::npos)
      << warnings[0];
}

// Element 3 uses type 7 while only type 1 is defined. Reading is strict when the option is not
// given, so the first read must fail.
TEST(CdbElements, TypeNumberWithoutEtLineIsRefusedWhenStrict) {
  std::vector<std::vector<double>> coords;
  for (unsigned i = 0; i < 12; ++i)
    coords.push_back({double(i % 2), double(i / 2 % 2), double(i / 4)});
  const std::string head = "ET,1,185\n" + NBlock(coords) + "TYPE,1\nMAT,1\nEN,1,1,2,4,3,5,6,8,7\n";
  const std::string text = head + "TYPE,7\nMAT,2\nEN,3,5,6,8,7,9,10,12,11\n";
  const std::string line = std::to_string(std::count(head.begin(), head.end(), '\n') + 3);
  const std::string msg = ErrorOf([&] { ReadCdbText(text); });
  EXPECT_NE(msg.find("', line " + line + ": element 3 has the type number 7, which no ET "
                     "command defines"),
            std::string::npos)
      << msg;
  // Not strict: left out with a warning, the rest is read.
  std::unique_ptr<GridVRT> grid;
  const auto warnings = WarningsOf([&] { grid = ReadCdbText(text, {{"strict", "no"}}); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("element 3 has the type number 7, which no ET command defines; such "
                             "elements are left out"),
            std::string::npos)
      << warnings[0];
  EXPECT_EQ(grid->GetNumElems(), 1u);
}

// The component ONE holds element 1 alone, so element 2 is in no group. That costs a warning as
// long as some element remains; an empty mesh is an error.
TEST(CdbElements, ElementsOutsideEveryGroupAreLeftOutWithAWarning) {
  std::unique_ptr<GridVRT> grid;
  const auto warnings =
      WarningsOf([&] { grid = ReadCdbText(TwoBricks() + CmBlock("ONE", "ELEM", {1})); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 of the 2 elements (the first is element 2) belong to no region or "
                             "element group and are left out of the mesh"),
            std::string::npos)
      << warnings[0];
  EXPECT_EQ(grid->GetNumElems(), 1u);
  // All of them outside: no mesh at all, refused.
  const std::string msg = ErrorOf([&] { ReadCdbText(TwoBricks()); });
  EXPECT_NE(msg.find("none of its 2 elements belongs to a region or element group"),
            std::string::npos)
      << msg;
}

TEST(CdbGroups, ComponentsAndSelections) {
  const std::string base = TwoBricks();
  // Ranges of a component; the kind "element" (lower case) is not a kind.
  auto grid = ReadCdbText(base + CmBlock("ALL", "ELEM", {1, -2}) +
                          CmBlock("RANGE", "NODE", {1, -3, 12}) +
                          CmBlock("IGNORED", "element", {1}));
  // A negative entry ends a range that began with the entry before it: 1, -3, 12 stands for 1, 2,
  // 3, 12. No brick face has all its corners among these nodes, and RANGE stays a node group.
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "RANGE");
  EXPECT_EQ(std::vector<UInt>(nodes.GetPointer(), nodes.GetPointer() + nodes.GetSize()),
            (std::vector<UInt>{1, 2, 3, 12}));
  StdVector<std::string> names;
  grid->GetRegionNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"ALL"}));

  // Overlapping S and A selections list each element once; an increment
  // steps through the range.
  grid = ReadCdbText(base + "ESEL,S,MAT,,1\nESEL,A,ELEM,,1,2\nCM,BOTH,ELEM\n"
                            "NSEL,S,NODE,,9,12,3\nCM,ENDS,NODE\n");
  // ESEL,S picks element 1 by its material and ESEL,A adds 1 and 2 by number, so element 1 is hit
  // twice. NSEL goes from 9 to 12 in steps of 3 and gives just the two ends.
  grid->GetRegionNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"BOTH"}));
  grid->GetNodesByName(nodes, "ENDS");
  EXPECT_EQ(std::vector<UInt>(nodes.GetPointer(), nodes.GetPointer() + nodes.GetSize()),
            (std::vector<UInt>{9, 12}));
  // A second selection of element 1 would give it a second region.
  const std::string clash = ErrorOf([&] {
    ReadCdbText(base + "ESEL,S,MAT,,1\nCM,ONE,ELEM\nESEL,S,ELEM,,1\nCM,AGAIN,ELEM\n");
  });
  EXPECT_NE(clash.find("line 25: Element nr. 1 is contained in more than one region. This affects "
                       "region AGAIN and region ONE"),
            std::string::npos)
      << clash;
}

// The nine-field record holds element 3 of type 2, three more numbers and the nodes 1, 2, 4, 3.
// LOADFACE lists 1 to 4, so the match goes by the set of nodes and not by their order.
TEST(CdbGroups, WorkbenchPressureSurfacesAndSurfaceLoads) {
  // Surface effect elements after the pressure comment are named after the
  // node group that has exactly their nodes; that group is consumed.
  const std::string text =
      TwoBricks() + "ET,2,154\nKEYOPT,2,4,1\n/com, Pressure Using Surface Effect Elements\n"
                    "EBLOCK,10,,1,1\n(9i9)\n"
                    "        3        2        1        1        0        1        2        4        3\n"
                    "       -1\n/com, Construct Weak Springs\n" +
      CmBlock("BOTH", "ELEM", {1, -2}) + CmBlock("LOADFACE", "NODE", {1, -4}) +
      "SFE,ALL,1,PRES,,%X%\n";
  std::string out;
  const auto grid = ReadCdbText(text, {}, &out);
  EXPECT_NE(out.find("Found 1 elements for eblock\nNode group LOADFACE (grp. no. 0) has been found\n"),
            std::string::npos)
      << out;
  ASSERT_EQ(grid->GetNumElems(), 3u);
  EXPECT_EQ(grid->GetElem(3)->type, ET_QUAD4);
  // The region of the element is surfElems; the name LOADFACE is found in the element list alone.
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(3)->regionId), "surfElems");
  StdVector<std::string> names;
  grid->GetListElemNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"LOADFACE"}));
  grid->GetListNodeNames(names);
  EXPECT_EQ(names.GetSize(), 0u);
  // SFE,ALL names no element: the line is passed over.
  EXPECT_EQ(out.find("Case encountered"), std::string::npos) << out;
}

// Reads the same two bricks under the three settings of surfElemsMode; leaving the option out
// gives mode 1.
TEST(CdbSurfaces, FacesOfTheModes) {
  const std::string text = TwoBricks() + CmBlock("BOTH", "ELEM", {1, -2}) +
                           CmBlock("LEFT", "NODE", {1, -4});
  std::string out;
  // Mode 1: the face in LEFT becomes a surface region of one QUAD4.
  auto grid = ReadCdbText(text, {}, &out);
  // Two bricks have 12 faces and share one, which is counted once.
  EXPECT_NE(out.find("Overall number of faces generated: 11\n"), std::string::npos) << out;
  ASSERT_EQ(grid->GetNumElems(), 3u);
  EXPECT_EQ(grid->GetElem(3)->type, ET_QUAD4);
  // The order 2, 1, 3, 4 makes the normal of the face point to -x, out of the brick.
  EXPECT_EQ(Connect(*grid, 3), (std::vector<UInt>{2, 1, 3, 4}));
  EXPECT_EQ(grid->GetRegionName(grid->GetElem(3)->regionId), "LEFT");
  StdVector<std::string> names;
  grid->GetListNodeNames(names);
  EXPECT_EQ(names.GetSize(), 0u) << "the node group is consumed";

  // Mode 0: the same element without region, in a named element list.
  grid = ReadCdbText(text, {{"surfElemsMode", "nodeCmpToNamedElems"}});
  ASSERT_EQ(grid->GetNumElems(), 3u);
  // -1 is the region id of an element that belongs to no region.
  EXPECT_EQ(grid->GetElem(3)->regionId, -1);
  grid->GetListElemNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"LEFT"}));

  // Mode 2: no faces; LEFT stays a node list.
  grid = ReadCdbText(text, {{"surfElemsMode", "surfBCsToNamedElems"}}, &out);
  // Each read that is given out replaces its content, so this is the text of the mode 2 read and
  // not that of mode 1.
  EXPECT_EQ(out.find("Overall number of faces generated"), std::string::npos) << out;
  EXPECT_EQ(grid->GetNumElems(), 2u);
  grid->GetListNodeNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"LEFT"}));
}

} // namespace
} // namespace Tessaron::Test

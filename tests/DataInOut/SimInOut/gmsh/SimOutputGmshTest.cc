// The Gmsh writer: file layout in ASCII and binary, physical groups, node
// orders, result blocks and step numbering, checked byte for byte and by
// opening the files in gmsh.
#include <complex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/gmsh/SimOutputGmsh.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Results/Result.hh"
#include "GmshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using tt::ErrorOf;

//! Two tetrahedra in "solid", a triangle in "skin", the named element list
//! "pair" (both tetrahedra) and the named node list "ends" (nodes 1 and 5).
std::unique_ptr<GridVRT> MakeGrid() {
  // Grid contents and the expected texts below depend on each other: a node, element, region or
  // named list changed here changes asciiMesh, the result blocks and the byte offsets in the
  // binary test.
  tt::InitStartupTables();
  auto grid = std::make_unique<GridVRT>(3, nullptr, nullptr, "default");
  const RegionIdType solid = grid->RegisterRegion("solid", false);
  const RegionIdType skin = grid->RegisterRegion("skin", false);
  // Node 5 has an x with seven digits, so the ASCII file shows the rounding to six: 0.1234567 is
  // written as 0.123457.
  const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1234567, 0.5, 2}};
  grid->AddNodes(5);
  // Nodes count from 1 and the array from 0, hence i + 1 when the coordinate is set.
  for (UInt i = 0; i < 5; ++i) {
    Vector<double> c(3, 0.0);
    for (UInt d = 0; d < 3; ++d)
      c[d] = xyz[i][d];
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(3);
  // The second tetrahedron shares face 2, 3, 4 with the first, and the triangle lies on face 1, 2,
  // 3 of the first, so the three elements use just five nodes.
  grid->SetElemData(1, ET_TET4, solid, StdVector<UInt>{1, 2, 3, 4});
  grid->SetElemData(2, ET_TET4, solid, StdVector<UInt>{2, 3, 4, 5});
  grid->SetElemData(3, ET_TRIA3, skin, StdVector<UInt>{1, 2, 3});
  // Both lists refer to entities that exist already. The writer repeats them as extra elements: 3
  // grid elements + 2 copies for "pair" + 2 points for "ends" give the 7 in asciiMesh.
  grid->AddNamedElems("pair", StdVector<UInt>{1, 2});
  grid->AddNamedNodes("ends", StdVector<UInt>{1, 5});
  grid->FinishInit();
  return grid;
}

// An element line holds number, Gmsh type, tag count, tags and nodes: "6 15 3 4 4 0 1" is element
// 6, a point (type 15) with the three tags 4 4 0, on node 1. The first tag is the number from
// $PhysicalNames, here 4 for "ends". Lines run by rising dimension, not by number. Grid elements
// keep 1 to 3, the copies for "pair" get 4 and 5, the points 6 and 7. Each element line ends in a
// blank before the newline.
const char* const asciiMesh = "$MeshFormat\n2.1 0 8\n$EndMeshFormat\n"
                              "$PhysicalNames\n4\n3 1 \"solid\"\n2 2 \"skin\"\n3 3 \"pair\"\n"
                              "0 4 \"ends\"\n$EndPhysicalNames\n"
                              "$Nodes\n5\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 0.123457 0.5 2\n"
                              "$EndNodes\n"
                              "$Elements\n7\n"
                              "6 15 3 4 4 0 1 \n7 15 3 4 4 0 5 \n"
                              "3 2 3 2 2 0 1 2 3 \n"
                              "1 4 3 1 1 0 1 2 3 4 \n2 4 3 1 1 0 2 3 4 5 \n"
                              "4 4 3 3 3 0 1 2 3 4 \n5 4 3 3 3 0 2 3 4 5 \n"
                              "$EndElements\n";

// GoogleTest builds a new fixture for each test, so the folder and the grid are not shared between
// tests. Within one test, writers with the same name and directory write to the same file.
class SimOutputGmshTest : public ::testing::Test {
protected:
  void SetUp() override { grid_ = MakeGrid(); }

  //! Settings with the directory in the test folder; empty values are left out.
  std::shared_ptr<ParamNode> Settings(const std::string& binary, const std::string& endianness,
                                      const std::string& directory = "out") {
    // A setting left out has no node at all, so the writer has to fall back on its own default;
    // tests that pass "" for the endianness rely on this.
    auto node = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
    node->SetName("gmsh");
    node->Get("directory", ParamNode::APPEND)->SetValue(dir_.File(directory), false);
    if (!binary.empty())
      node->Get("binaryFormat", ParamNode::APPEND)->SetValue(binary, false);
    if (!endianness.empty())
      node->Get("endianness", ParamNode::APPEND)->SetValue(endianness, false);
    return node;
  }
  // Reads below "out" only, the default directory of Settings(). Tests that choose another
  // directory read their file themselves.
  std::string Output(const std::string& name = "mesh") {
    return tt::ReadFile(dir_.File("out/" + name + ".msh"));
  }
  // Values lie node by node, three per node: with 1 to 15, node 2 gets 4, 5 and 6. The node list
  // names all five nodes, so callers must pass 15 values.
  std::shared_ptr<BaseResult> NodeVector(const std::vector<double>& values) {
    auto info = std::make_shared<ResultInfo>();
    info->resultName = "mechDisplacement";
    // The unit becomes part of the view title, "mechDisplacement (m)". The element result below
    // sets no unit, and its title has no brackets.
    info->unit = "m";
    info->dofNames = StdVector<std::string>{"x", "y", "z"};
    info->definedOn = ResultInfo::NODE;
    auto list = std::make_shared<NodeList>(grid_.get());
    list->SetNodes(StdVector<UInt>{1, 2, 3, 4, 5});
    auto result = std::make_shared<Result<double>>();
    result->resultInfo = info;
    result->entityList = list;
    result->data.Resize(static_cast<UInt>(values.size()));
    for (UInt i = 0; i < values.size(); ++i)
      result->data[i] = values[i];
    return result;
  }
  // Takes one value per element of "solid", hence two. The format decides which pair of views the
  // writer makes: "-amp" and "-phase", or "-real" and "-imag".
  std::shared_ptr<BaseResult> ElemComplex(const std::vector<std::complex<double>>& values,
                                          ComplexFormat format) {
    auto info = std::make_shared<ResultInfo>();
    info->resultName = "acouPressure";
    info->dofNames = StdVector<std::string>{"p"};
    info->definedOn = ResultInfo::ELEMENT;
    info->complexFormat = format;
    auto list = std::make_shared<ElemList>(grid_.get());
    // The triangle in "skin" is left out on purpose of the value list: the expected blocks still
    // have a row for element 3, filled with 0.
    list->SetRegion(grid_->GetRegionId("solid", false));
    auto result = std::make_shared<Result<std::complex<double>>>();
    result->resultInfo = info;
    result->entityList = list;
    result->data.Resize(static_cast<UInt>(values.size()));
    for (UInt i = 0; i < values.size(); ++i)
      result->data[i] = values[i];
    return result;
  }

  tt::TempDir dir_;
  // Result lists get a raw pointer to this grid, so it has to stay alive as long as they are used.
  std::unique_ptr<GridVRT> grid_;
};

TEST_F(SimOutputGmshTest, AsciiMeshLayout) {
  // The byte order is set although the file is text: it must make no difference to the ASCII
  // output.
  SimOutputGmsh writer("mesh", Settings("no", "big"), nullptr, false);
  EXPECT_EQ(writer.GetFormatName(), "gmsh");
  EXPECT_EQ(writer.GetCapabilities(), (std::set<int>{1, 2}));
  // With true, Init and Finalize alone give a complete mesh file. Tests that write results pass
  // false and open a sequence step first.
  writer.Init(grid_.get(), true);
  writer.Finalize();
  // Tetrahedra keep their node order: Gmsh numbers the vertices alike.
  EXPECT_EQ(Output(), asciiMesh);
}

TEST_F(SimOutputGmshTest, BinaryByteOrders) {
  struct Case {
    const char* endianness;
    bool big;
  };
  // Neither "native" nor the unknown word "middle" is refused; both are expected to give the low
  // byte first.
  for (const Case& c : {Case{"big", true}, Case{"little", false}, Case{"native", false},
                        Case{"middle", false}}) {
    SCOPED_TRACE(c.endianness);
    {
      // All four cases write out/mesh.msh, so the writer must replace the file of the case before.
      // Were it to append, the "little" case would still find the "big" header in front.
      SimOutputGmsh writer("mesh", Settings("yes", c.endianness), nullptr, false);
      writer.Init(grid_.get(), true);
      writer.Finalize();
    }
    const std::string out = Output();
    // The length is given because the bytes contain zeros: built from the bare literal, the
    // big-endian string would end at once and be empty.
    const std::string one = c.big ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4);
    // 39 characters are 12 for "$MeshFormat", 8 for the version line, 4 for the binary one and 15
    // for "$EndMeshFormat", newlines included. No newline follows the four bytes.
    EXPECT_EQ(out.substr(0, 39), "$MeshFormat\n2.1 1 8\n" + one + "$EndMeshFormat\n");
    // The 9 skips "$Nodes\n5\n". A node record then takes 28 bytes: a 4-byte number and three
    // 8-byte doubles. Node 2 thus starts at nodes + 28, and its x four bytes later.
    const std::size_t nodes = out.find("$Nodes\n5\n") + 9;
    EXPECT_EQ(out.substr(nodes, 4), one);
    // Node 2 is (1, 0, 0): number 2, then the double 1.0.
    const std::string x = out.substr(nodes + 28 + 4, 8);
    // 1.0 as an IEEE double is 3ff0000000000000 in hex, so only two of its eight bytes are not
    // zero and a swapped order shows at once.
    EXPECT_EQ(x, c.big ? std::string("\x3f\xf0\0\0\0\0\0\0", 8)
                       : std::string("\0\0\0\0\0\0\xf0\x3f", 8));
    // The binary file reads back into the same grid.
    std::unique_ptr<GridVRT> back = tt::ReadGmsh(dir_.File("out/mesh.msh"));
    tt::DumpGrid(*back, dir_.File("back.json"));
    tt::DumpGrid(*grid_, dir_.File("grid.json"));
    // The named list "pair" of volume elements comes back as a region of its
    // own, so its two tetrahedra are read a second time.
    EXPECT_EQ(back->GetNumElems(), 5u);
    // Just the first 200 characters are compared, as the grids are not equal in full: three
    // elements were written, five come back.
    EXPECT_EQ(tt::ReadFile(dir_.File("back.json")).substr(0, 200),
              tt::ReadFile(dir_.File("grid.json")).substr(0, 200));
  }
}

TEST_F(SimOutputGmshTest, NodeVectorAndComplexElementResults) {
  SimOutputGmsh writer("mesh", Settings("no", ""), nullptr, false);
  writer.Init(grid_.get(), false);
  writer.BeginMultiSequenceStep(1, BasePDEEnums::HARMONIC, 1);
  writer.BeginStep(1, 50.0);
  // Added before the pressure, yet expected after it in the file: results are held until
  // FinishStep, which writes them sorted by name.
  writer.AddResult(NodeVector({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // -2 has amplitude 2 and phase 180, i has amplitude 1 and phase 90, so the phase is in degrees.
  writer.AddResult(ElemComplex({{-2, 0}, {0, 1}}, AMPLITUDE_PHASE));
  writer.FinishStep();
  writer.BeginStep(2, 60.0);
  writer.AddResult(ElemComplex({{-2, 0}, {0.5, -0.25}}, REAL_IMAG));
  writer.FinishStep();
  writer.FinishMultiSequenceStep();
  writer.Finalize();
  // Cuts off the mesh, which has to stand in front of the results exactly as in asciiMesh; substr
  // throws if the file is shorter than that.
  const std::string data = Output().substr(std::string(asciiMesh).size());
  // After the quoted title come one real tag, the step value 50, and three integer tags: step
  // index, components and rows. Step 1 has index 0, step 2 index 1. Element blocks have 3 rows, so
  // the copies 4 to 7 get no values. Further components of a node stand on lines of their own,
  // after a blank.
  EXPECT_EQ(data,
            // results in name order: acouPressure before mechDisplacement
            "$ElementData\n1\n\"acouPressure-amp\"\n1\n50\n3\n0\n1\n3\n1 2\n2 1\n3 0\n"
            "$EndElementData\n"
            "$ElementData\n1\n\"acouPressure-phase\"\n1\n50\n3\n0\n1\n3\n1 180\n2 90\n3 0\n"
            "$EndElementData\n"
            "$NodeData\n1\n\"mechDisplacement (m)\"\n1\n50\n3\n0\n3\n5\n"
            "1 1\n 2\n 3\n2 4\n 5\n 6\n3 7\n 8\n 9\n4 10\n 11\n 12\n5 13\n 14\n 15\n"
            "$EndNodeData\n"
            "$ElementData\n1\n\"acouPressure-real\"\n1\n60\n3\n1\n1\n3\n1 -2\n2 0.5\n3 0\n"
            "$EndElementData\n"
            "$ElementData\n1\n\"acouPressure-imag\"\n1\n60\n3\n1\n1\n3\n1 0\n2 -0.25\n3 0\n"
            "$EndElementData\n");
}

//! The time-step index of every data block in the file, in file order.
std::vector<int> StepIndices(const std::string& text) {
  std::vector<int> indices;
  // The search text cannot match "$EndNodeData", since there the dollar sign is followed by "End".
  for (std::size_t at = text.find("$NodeData\n"); at != std::string::npos;
       at = text.find("$NodeData\n", at + 1)) {
    std::istringstream in(text.substr(at));
    std::string line;
    for (int i = 0; i < 7; ++i)
      std::getline(in, line);
    // An index wrapped around to 4294967295 does not fit an int, so std::stoi throws and the test
    // fails.
    indices.push_back(std::stoi(line));
  }
  return indices;
}

TEST_F(SimOutputGmshTest, StepIndicesContinueOverSequenceStepsOfTimeAnalyses) {
  struct Case {
    BasePDEEnums::AnalysisType type;
    std::vector<UInt> firstSteps;
    std::vector<int> indices;
  };
  const std::vector<double> zeros(15, 0.0);
  // The second sequence step runs steps 1 and 2 in each case. After three transient steps these
  // get indices 3 and 4; harmonic and static ones start again at 0.
  for (const Case& c : {Case{BasePDEEnums::TRANSIENT, {1, 2, 3}, {0, 1, 2, 3, 4}},
                        Case{BasePDEEnums::HARMONIC, {1, 2, 3}, {0, 1, 2, 0, 1}},
                        // A step numbered 0 is index 0, not the unsigned wrap-around.
                        Case{BasePDEEnums::STATIC, {0}, {0, 0, 1}}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    {
      SimOutputGmsh writer("mesh", Settings("no", ""), nullptr, false);
      writer.Init(grid_.get(), false);
      writer.BeginMultiSequenceStep(1, c.type, 3);
      for (UInt s : c.firstSteps) {
        writer.BeginStep(s, s * 0.5);
        // The values don't matter here, only the block headers are read.
        writer.AddResult(NodeVector(zeros));
        writer.FinishStep();
      }
      writer.FinishMultiSequenceStep();
      writer.BeginMultiSequenceStep(2, c.type, 2);
      for (UInt s : {1u, 2u}) {
        writer.BeginStep(s, s * 0.5);
        writer.AddResult(NodeVector(zeros));
        writer.FinishStep();
      }
      writer.FinishMultiSequenceStep();
      writer.Finalize();
    }
    EXPECT_EQ(StepIndices(Output()), c.indices);
  }
}

// The step value is a text line in every file: ASCII files give it six
// significant digits, binary files every digit of the double, so that gmsh
// reads the step values back exactly.
TEST_F(SimOutputGmshTest, BinaryFilesKeepTheStepValuesExact) {
  struct Case {
    const char* binary;
    const char* endianness;
    std::vector<std::string> tags; // the real tags written
    std::string gmshReads;         // the step values gmsh must read
  };
  const std::vector<double> zeros(15, 0.0);
  // In binary files 0.123456789 is expected as it stands, not padded to 17 digits as
  // 0.12345678899999999.
  for (const Case& c :
       {Case{"no", "", {"0.123457", "1234.57", "0.333333"}, "0.123457 1234.57 0.333333"},
        // 1/3 needs all 17 digits to come back as the same double.
        Case{"yes", "big", {"0.123456789", "1234.56789", "0.33333333333333331"},
             "0.123456789 1234.56789 0.33333333333333331"},
        Case{"yes", "little", {"0.123456789", "1234.56789", "0.33333333333333331"},
             "0.123456789 1234.56789 0.33333333333333331"}}) {
    // Each case gets a file of its own, such as steps_yesbig.msh.
    const std::string name = std::string("steps_") + c.binary + c.endianness;
    SCOPED_TRACE(name);
    {
      SimOutputGmsh writer(name, Settings(c.binary, c.endianness), nullptr, false);
      writer.Init(grid_.get(), false);
      writer.BeginMultiSequenceStep(1, BasePDEEnums::TRANSIENT, 3);
      const double values[] = {0.123456789, 1234.56789, 1.0 / 3.0};
      for (UInt step = 1; step <= 3; ++step) {
        writer.BeginStep(step, values[step - 1]);
        writer.AddResult(NodeVector(zeros));
        writer.FinishStep();
      }
      writer.FinishMultiSequenceStep();
      writer.Finalize();
    }
    const std::string out = Output(name);
    std::vector<std::string> tags;
    // Title and real tag count stand right before the step value, so the text after this head up
    // to the next newline is the tag. This works in binary files too, where these lines stay text.
    const std::string head = "\"mechDisplacement (m)\"\n1\n";
    for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
      const std::size_t begin = at + head.size();
      tags.push_back(out.substr(begin, out.find('\n', begin) - begin));
    }
    EXPECT_EQ(tags, c.tags);
    std::string log;
    // The expected values become separate arguments of the script. Its error output is joined to
    // the log, which is printed if the exit code is not 0.
    EXPECT_EQ(tt::RunCommand(tt::Python() + " " + tt::GmshScript("check_step_values.py") + " " +
                                 dir_.File("out/" + name + ".msh") + " " + c.gmshReads + " 2>&1",
                             &log),
              0)
        << log;
  }
}

TEST_F(SimOutputGmshTest, RestartedRunsAreWarnedAbout) {
  std::vector<std::string> warnings;
  // The warning must come from the constructor, as neither writer is initialised. Only the first
  // is marked as restarted, so exactly one message is expected.
  Exception::SetWarningHandler([&](Exception& w) { warnings.push_back(w.GetMsg()); });
  { SimOutputGmsh writer("mesh", Settings("no", ""), nullptr, true); }
  { SimOutputGmsh writer("mesh", Settings("no", ""), nullptr, false); }
  // The handler refers to the local vector, so it has to be removed before the test ends; a later
  // warning would otherwise write to a dead object.
  Exception::SetWarningHandler(nullptr);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "The GMSH-Writer is currently not adapted to write restarted results "
                          "correctly, thus the results of the previous run get overwritten."}));
}

// Every value a yes/no setting takes picks the format; what it does not
// take is refused, naming the setting, before any folder is made.
TEST_F(SimOutputGmshTest, BinaryFormatIsAYesNoSetting) {
  struct Case {
    const char* value;
    const char* formatLine; // "" for a refusal
  };
  // The match is exact: "YES" fails on its case, " yes" on its leading blank, and 2 is no boolean
  // although 0 and 1 are.
  for (const Case& c : {Case{"yes", "2.1 1 8"}, Case{"true", "2.1 1 8"}, Case{"1", "2.1 1 8"},
                        Case{"on", "2.1 1 8"}, Case{"enable", "2.1 1 8"},
                        Case{"no", "2.1 0 8"}, Case{"false", "2.1 0 8"}, Case{"0", "2.1 0 8"},
                        Case{"off", "2.1 0 8"}, Case{"none", "2.1 0 8"}, Case{"YES", ""},
                        Case{"maybe", ""}, Case{"2", ""}, Case{" yes", ""}}) {
    SCOPED_TRACE(c.value);
    // A folder per value keeps the check for a missing folder independent of the cases that ran
    // before.
    const std::string folder = std::string("out_") + c.value;
    if (*c.formatLine == '\0') {
      // Only the constructor runs here, so the setting has to be checked there and not as late as
      // Init.
      EXPECT_EQ(ErrorOf([&] {
                  SimOutputGmsh writer("mesh", Settings(c.value, "", folder), nullptr, false);
                }),
                std::string("Cannot convert node 'binaryFormat' with value '") + c.value +
                    "' to boolean");
      EXPECT_FALSE(std::filesystem::exists(dir_.File(folder)));
      continue;
    }
    {
      SimOutputGmsh writer("mesh", Settings(c.value, "", folder), nullptr, false);
      writer.Init(grid_.get(), true);
      writer.Finalize();
    }
    const std::string out = tt::ReadFile(dir_.File(folder + "/mesh.msh"));
    EXPECT_EQ(out.substr(0, 20), std::string("$MeshFormat\n") + c.formatLine + "\n");
  }
}

TEST_F(SimOutputGmshTest, OutputFolderIsMadeWithItsParents) {
  {
    // None of the three levels exists beforehand, so making just the last one would fail.
    SimOutputGmsh writer("mesh", Settings("no", "", "g/h/i"), nullptr, false);
    writer.Init(grid_.get(), true);
    writer.Finalize();
  }
  EXPECT_EQ(tt::ReadFile(dir_.File("g/h/i/mesh.msh")), asciiMesh);
}

TEST_F(SimOutputGmshTest, Refusals) {
  // A folder that cannot be made (below a file) is refused, named, when the
  // file is opened (a writer made only to learn its name makes no folder).
  tt::WriteFile(dir_.File("plain"), "a file\n");
  const std::string belowFile = ErrorOf([&] {
    SimOutputGmsh writer("mesh", Settings("no", "", "plain/sub/dir"), nullptr, false);
    writer.Init(grid_.get(), true);
  });
  // Only the path is looked for in the message; the rest of its wording is left open.
  EXPECT_NE(belowFile.find("plain/sub/dir"), std::string::npos) << belowFile;

  // Results before the file was opened.
  SimOutputGmsh early("early", Settings("no", ""), nullptr, false);
  early.Init(grid_.get(), false);
  // BeginMultiSequenceStep is skipped, so no file is open. BeginStep and AddResult must still
  // pass, as they stand outside ErrorOf; the error is due in FinishStep, where the results are
  // written.
  early.BeginStep(1, 0.0);
  early.AddResult(NodeVector(std::vector<double>(15, 0.0)));
  EXPECT_EQ(ErrorOf([&] { early.FinishStep(); }),
            "Gmsh output early.msh: result 'mechDisplacement' cannot be written, since no file "
            "is open");
}

TEST_F(SimOutputGmshTest, GmshOpensResultFilesInBothFormats) {
  std::vector<double> u(15);
  // Runs from -0.35 to 1.05, so the values have both signs and no two are alike.
  for (UInt i = 0; i < 15; ++i)
    u[i] = 0.1 * i - 0.35;
  // Both files hold the same mesh and results, and the script gets them together in one call.
  for (const char* binary : {"no", "yes"}) {
    SimOutputGmsh writer(std::string("res_") + binary, Settings(binary, "big"), nullptr, false);
    writer.Init(grid_.get(), false);
    writer.BeginMultiSequenceStep(1, BasePDEEnums::HARMONIC, 1);
    // The first step written has number 3, so the files also cover a run that does not begin at
    // step 1.
    writer.BeginStep(3, 125.0);
    writer.AddResult(NodeVector(u));
    writer.AddResult(ElemComplex({{3, 4}, {-1, -1}}, AMPLITUDE_PHASE));
    writer.FinishStep();
    writer.FinishMultiSequenceStep();
    writer.Finalize();
  }
  std::string out;
  EXPECT_EQ(tt::RunCommand(tt::Python() + " " + tt::GmshScript("check_written_views.py") + " " +
                               dir_.File("out/res_no.msh") + " " + dir_.File("out/res_yes.msh") +
                               " 2>&1",
                           &out),
            0)
      << out;
}

} // namespace
} // namespace Tessaron

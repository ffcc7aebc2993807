// The grid's report in the run-information tree, written as XML and read
// back by xml.etree against the gmsh mesh it came from.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "GeometryReference.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

TEST(GridInfo, ReportAndDumpOfAGmshMeshParseAndMatchNumpy) {
  TempDir dir;
  const ReferenceMesh reference = MakeReferenceMesh(dir, "square 0.4", ET_QUAD4);
  const std::string& mesh = reference.file;
  const std::vector<std::vector<double>>& coords = reference.coords;
  const std::vector<ElemSpec>& elems = reference.elems;

  // Group names that would break the XML if written as they are.
  const nlohmann::json groups = {
      {"nodes", {{"tip \"1\" <a&b>", {3}}, {"edge", {1, 2}}}},
      {"elements", {{"left&<x>", {1, 2}}, {"q\"", {2}}}},
  };
  // Domain and grid get the same tree, so the grid's report and the dump written below land in one
  // XML document.
  auto root = std::make_shared<ParamNode>(ParamNode::INSERT);
  root->SetName("vrtInfo");
  Domain dom(root);
  auto grid = MakeGrid(2, {"plate"}, coords, elems, root);
  auto numbers = [](const nlohmann::json& list) {
    const std::vector<UInt> v = list.get<std::vector<UInt>>();
    return StdVector<UInt>(v.begin(), v.end());
  };
  for (const auto& [name, members] : groups["nodes"].items())
    grid->AddNamedNodes(name, numbers(members));
  for (const auto& [name, members] : groups["elements"].items())
    grid->AddNamedElems(name, numbers(members));
  // Whatever FinishInit prints is captured and dropped to keep the test output readable. Each
  // CaptureStdout needs its GetCapturedStdout before the next capture starts.
  testing::internal::CaptureStdout();
  grid->FinishInit();
  testing::internal::GetCapturedStdout();
  grid->WriteGridToInfo(root->Get("dump", ParamNode::INSERT));

  const std::string xml = dir.File("info.xml");
  {
    // The enclosing block ends the stream's life, which flushes the file. Without it the script
    // could read an XML file whose tail is still in the buffer.
    std::ofstream out(xml);
    root->WriteXml(out);
  }
  std::ofstream(dir.File("groups.json")) << groups.dump();
  std::string output;
  // The script has to exit with 0 and print nothing but "ok". Its error stream is folded into the
  // output, so a failing run shows its traceback in the test message.
  EXPECT_EQ(RunCommand(Python() + " " VRT_MESH_TEST_DIR "/check_grid_info.py " + xml + " " + mesh + " " +
                           dir.File("groups.json") + " 2>&1",
                       &output),
            0)
      << output;
  EXPECT_EQ(output, "ok\n");
}

TEST(GridInfo, TwoGridsAppendTwoEntriesAndShareTheRegionList) {
  auto root = std::make_shared<ParamNode>(ParamNode::INSERT);
  Domain dom(root);
  for (const std::string id : {"a", "b"}) {
    InitStartupTables();
    // The grid is destroyed at the end of each pass while the tree lives on, so the entries
    // counted after the loop do not depend on a living grid.
    auto grid = MakeGrid(2, {"r" + id}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}}, root);
    testing::internal::CaptureStdout();
    grid->FinishInit();
    testing::internal::GetCapturedStdout();
  }
  auto info = root->Get("header/domain", ParamNode::MUST_EXIST);
  EXPECT_EQ(info->Get("grids", ParamNode::MUST_EXIST)->GetList("grid").GetSize(), 2u);
  const auto regions = info->Get("regions", ParamNode::MUST_EXIST)->GetList("region");
  // Both regions have id 0 in their own grid, yet the second must be appended after the first and
  // not replace it.
  ASSERT_EQ(regions.GetSize(), 2u);
  EXPECT_EQ(regions[0]->Get("name", ParamNode::MUST_EXIST)->As<std::string>(), "ra");
  EXPECT_EQ(regions[1]->Get("name", ParamNode::MUST_EXIST)->As<std::string>(), "rb");
}

} // namespace
} // namespace Tessaron::Test

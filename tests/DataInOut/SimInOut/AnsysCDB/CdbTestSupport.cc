/*
 * Builds small ANSYS input files as text and runs the reader on them. The builders return strings
 * that each end in a newline, so a test can join them in file order, and TwoBricks is put together
 * from them in this way. ReadCdbText writes the joined text to a temporary file, turns the option
 * map into a parameter node with CdbSettings and hands back the mesh, or passes the reader's
 * exception on to the test.
 */
#include "CdbTestSupport.hh"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

std::shared_ptr<ParamNode> CdbSettings(const std::map<std::string, std::string>& options) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName("cdb");
  for (const auto& [name, value] : options) {
    auto child = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
    child->SetName(name);
    child->SetValue(value);
    node->AddChild(child);
  }
  return node;
}

std::unique_ptr<GridVRT> ReadCdbText(const std::string& text,
                                     const std::map<std::string, std::string>& options,
                                     std::string* out) {
  InitStartupTables();
  TempDir dir;
  const std::string file = dir.File("model.cdb");
  WriteFile(file, text);
  SimInputCDB reader(file, CdbSettings(options), nullptr);
  testing::internal::CaptureStdout();
  std::unique_ptr<GridVRT> grid;
  try {
    reader.InitModule();
    grid = std::make_unique<GridVRT>(reader.GetDim() == 2 ? 2 : 3, nullptr, nullptr, "default");
    reader.ReadMesh(grid.get());
  } catch (...) {
    // The capture has to end on this path too: googletest allows one stdout capture at a time, so
    // a test that expects an error could not read a second file afterwards.
    const std::string captured = testing::internal::GetCapturedStdout();
    if (out)
      *out = captured;
    throw;
  }
  const std::string captured = testing::internal::GetCapturedStdout();
  if (out)
    *out = captured;
  return grid;
}

std::string NBlock(const std::vector<std::vector<double>>& coords, unsigned first) {
  std::ostringstream s;
  s << "NBLOCK,6,SOLID," << coords.size() << "," << coords.size() << "\n(3i9,6e21.13e3)\n";
  char line[256];
  for (std::size_t i = 0; i < coords.size(); ++i) {
    // The integers take 27 characters and each value 21, so a node with three coordinates and
    // three angles needs 153 of the 256.
    int n = std::snprintf(line, sizeof line, "%9u%9d%9d", first + static_cast<unsigned>(i), 0, 0);
    for (double v : coords[i])
      n += std::snprintf(line + n, sizeof line - n, "%21.13E", v);
    s << line << "\n";
  }
  s << "N,R5.3,LOC,       -1,\n";
  return s.str();
}

std::string SolidRecord(unsigned number, unsigned type, unsigned material,
                        const std::vector<unsigned>& nodes) {
  std::ostringstream s;
  char field[16];
  const auto put = [&](unsigned v) {
    std::snprintf(field, sizeof field, "%9u", v);
    s << field;
  };
  // Eleven fields come before the nodes; the ninth is the node count and the eleventh the element
  // number.
  for (unsigned v : {material, type, 1u, 1u, 0u, 0u, 0u, 0u, static_cast<unsigned>(nodes.size()),
                     0u, number})
    put(v);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Eight nodes fill the first line up to 19 fields and later lines hold 19 nodes each, so a
    // 20-node brick is split into 8 and 12.
    if (i == 8 || (i > 8 && (i - 8) % 19 == 0))
      s << "\n";
    put(nodes[i]);
  }
  s << "\n";
  return s.str();
}

std::string EBlock(const std::vector<std::string>& records) {
  std::string s = "EBLOCK,19,SOLID," + std::to_string(records.size()) + "," +
                  std::to_string(records.size()) + "\n(19i9)\n";
  for (const std::string& r : records)
    s += r;
  return s + "       -1\n";
}

std::string CmBlock(const std::string& name, const std::string& kind, const std::vector<int>& entries) {
  std::ostringstream s;
  s << "CMBLOCK," << name << "," << kind << "," << entries.size() << "  ! users component\n(8i10)\n";
  char field[16];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::snprintf(field, sizeof field, "%10d", entries[i]);
    s << field << ((i + 1) % 8 == 0 || i + 1 == entries.size() ? "\n" : "");
  }
  return s.str();
}

std::string TwoBricks() {
  std::vector<std::vector<double>> c;
  for (double x : {0.0, 1.0, 2.0})
    for (double z : {0.0, 1.0})
      for (double y : {0.0, 1.0})
        c.push_back({x, y, z});
  // Nodes by x: x = 0 gives 1-4, x = 1 gives 5-8, x = 2 gives 9-12; within
  // a plane (y, z) = (0,0), (1,0), (0,1), (1,1).
  return "ET,1,185\n" + NBlock(c) +
         EBlock({SolidRecord(1, 1, 1, {1, 5, 6, 2, 3, 7, 8, 4}),
                 SolidRecord(2, 1, 2, {5, 9, 10, 6, 7, 11, 12, 8})});
}

} // namespace Tessaron::Test

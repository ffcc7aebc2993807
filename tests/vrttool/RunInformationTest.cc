/*
 * Checks how the run-information file is named and written by calling InfoFileName and
 * WriteRunInformation directly, without starting the program. Both writing tests hand over the
 * small tree from InfoTree and work in a temporary folder of their own. One reads the result back
 * through python's XML parser, the other provokes failures and looks at the error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "ToolRunner.hh"
#include "vrttool/ToolMain.hh"

namespace Tessaron::Test {
namespace {

std::shared_ptr<ParamNode> InfoTree() {
  auto root = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  root->SetName("vrtInfo");
  const auto summary = root->Get("summary", ParamNode::INSERT);
  summary->SetType(ParamNode::ELEMENT);
  // The characters <, > and & come back unchanged only if the writer escapes them.
  summary->SetValue(std::string("3 results <converted> & written"));
  return root;
}

TEST(RunInformation, FileNames) {
  // "dir/" has nothing behind its last slash and so gives the same name as an empty file.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"convert", "data/ref.h5", "convert_ref.h5.info.xml"},
      {"convert", "ref.h5", "convert_ref.h5.info.xml"},
      {"convert", "", "convert_.info.xml"},
      {"convert", "dir/", "convert_.info.xml"},
      {"a/b", "/x/y.vrt", "a_b_y.vrt.info.xml"},
  };
  for (const auto& [mode, file1, expected] : cases)
    EXPECT_EQ(InfoFileName(mode, file1), expected);
}

TEST(RunInformation, WrittenAsXml) {
  TempDir temp;
  const std::string file = temp.File("convert_a.h5.info.xml");
  // Any remainder of this text would make the file ill-formed, and XmlChildText would return
  // python's error instead.
  WriteFile(file, "stale content of an earlier run");
  WriteRunInformation(InfoTree(), file);
  // The tree writer sets element text off by a blank.
  std::string text = XmlChildText(file, "summary");
  text.erase(0, text.find_first_not_of(' '));
  EXPECT_EQ(text, "3 results <converted> & written");
}

TEST(RunInformation, AFileThatCannotBeWrittenIsAnErrorWithItsReason) {
  TempDir temp;
  // 8 + 240 + 9 = 257 characters, above the 255 bytes that Linux file systems commonly allow for
  // one name.
  const std::string tooLong = temp.File("convert_" + std::string(240, 'n') + ".info.xml");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {temp.File("missing/folder/x.info.xml"), "No such file or directory"},
      {temp.Path().string(), "Is a directory"},
      {tooLong, "File name too long"},
  };
  for (const auto& [file, reason] : cases) {
    try {
      WriteRunInformation(InfoTree(), file);
      ADD_FAILURE() << file;
    } catch (const Exception& e) {
      const std::string prefix = "Could not write the run-information file '" + file + "': ";
      EXPECT_EQ(e.GetMsg().rfind(prefix, 0), 0u) << e.GetMsg();
      EXPECT_NE(e.GetMsg().find(reason), std::string::npos) << e.GetMsg();
      // The reason is said once.
      EXPECT_EQ(e.GetMsg().find(reason), e.GetMsg().rfind(reason)) << e.GetMsg();
    }
  }
  // Nothing is left beside the names.
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

} // namespace
} // namespace Tessaron::Test

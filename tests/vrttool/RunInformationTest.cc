#include <gtest/gtest.h>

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
  summary->SetValue(std::string("3 results <converted> & written"));
  return root;
}

TEST(RunInformation, FileNames) {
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
  WriteFile(file, "stale content of an earlier run");
  WriteRunInformation(InfoTree(), file);
  // The tree writer sets element text off by a blank.
  std::string text = XmlChildText(file, "summary");
  text.erase(0, text.find_first_not_of(' '));
  EXPECT_EQ(text, "3 results <converted> & written");
}

TEST(RunInformation, AFileThatCannotBeWrittenIsAnError) {
  TempDir temp;
  for (const std::string& file : {temp.File("missing/folder/x.info.xml"), temp.Path().string()}) {
    try {
      WriteRunInformation(InfoTree(), file);
      ADD_FAILURE() << file;
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg(), "Could not write the run-information file '" + file + "'");
    }
  }
}

} // namespace
} // namespace Tessaron::Test

/*
 * Tests the region that a grid builds from a gzip-compressed pattern file. Strip makes an
 * unfinished grid of seven elements whose parameters name the pattern file, and FinishInit then
 * reads that file and moves the flagged elements into the new region. The fixture writes the
 * pattern files into its own temporary folder. Both the resulting regions and the refusal messages
 * are checked.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// The strip of GridNamedTest.cc: four triangles of "strip" (elements 1-4)
// and the lines 5, 6 of "bottom" and 7 of "right".
std::unique_ptr<GridVRT> Strip(std::shared_ptr<ParamNode> param) {
  // FinishInit is left to the tests, because that is the call which reads the pattern and may
  // fail.
  InitStartupTables();
  auto grid = std::make_unique<GridVRT>(2, param, nullptr, "default");
  for (const char* name : {"strip", "bottom", "right"})
    grid->RegisterRegion(name, false);
  grid->AddNodes(6);
  // The second entry is the region number, which follows the order of registration above: 0 strip,
  // 1 bottom, 2 right. Element numbers start at 1, hence the i + 1 below.
  const std::vector<ElemSpec> elems = {{ET_TRIA3, 0, {1, 2, 4}}, {ET_TRIA3, 0, {2, 5, 4}},
                                       {ET_TRIA3, 0, {2, 3, 5}}, {ET_TRIA3, 0, {3, 6, 5}},
                                       {ET_LINE2, 1, {1, 2}},    {ET_LINE2, 1, {2, 3}},
                                       {ET_LINE2, 2, {3, 6}}};
  grid->AddElems(static_cast<UInt>(elems.size()));
  for (UInt i = 0; i < elems.size(); ++i)
    grid->SetElemData(i + 1, elems[i].type, elems[i].region,
                      StdVector<UInt>(elems[i].connect.begin(), elems[i].connect.end()));
  return grid;
}

std::shared_ptr<ParamNode> Params(const std::string& domainXml) {
  return Xerces::ParseString("<vrttoolConfig><domain>" + domainXml + "</domain></vrttoolConfig>");
}

class DesignRegion : public ::testing::Test {
protected:
  //! Writes a gzip-compressed pattern file; returns its path.
  std::string WritePattern(const std::string& sets) {
    // Every call uses the same path, and gzip replaces the plain file by the .gz, with -f
    // overwriting an earlier one. A grid must therefore have read its pattern before the next one
    // is written.
    const std::string xml = dir_.File("pattern.xml");
    WriteFile(xml, "<?xml version='1.0'?>\n<pattern>" + sets + "</pattern>\n");
    EXPECT_EQ(RunCommand("gzip -n -f '" + xml + "'"), 0);
    return xml + ".gz";
  }

  std::shared_ptr<ParamNode> DesignParams(const std::string& file) {
    return Params("<regionList><region name='strip'/><region name='design' pattern='" + file +
                  "'/></regionList>");
  }

  // Numbers the designs from 1 in the order given. Since std::to_string writes six decimals, 0.99
  // arrives as 0.990000 and is not rounded up to 1.
  static std::string Set(const std::vector<double>& designs) {
    std::string text = "<set>";
    for (UInt i = 0; i < designs.size(); ++i)
      text += "<element nr='" + std::to_string(i + 1) + "' design='" + std::to_string(designs[i]) +
              "'/>";
    return text + "</set>";
  }

  TempDir dir_;
};

TEST_F(DesignRegion, FlaggedElementsOfTheLastSetFormTheRegion) {
  // The first set would flag everything; only the last counts. Element 2
  // (design 1.0) and the line 6 are flagged, 0.99 is not enough.
  const std::string file = WritePattern(Set({1, 1, 1, 1, 1, 1, 1}) +
                                        Set({0.99, 1.0, 0.0, 0.5, 0.0, 2.0, 0.0}));
  auto grid = Strip(DesignParams(file));
  EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }),
            "Elements with different dimensions have been encountered in region 'design'!\n"
            "The error occurred while examining element 6.\nPlease check your mesh file!");

  const std::string one = WritePattern(Set({0.99, 1.0, 0.0, 0.5, 0.0, 0.0, 0.0}));
  auto ok = Strip(DesignParams(one));
  ok->FinishInit();
  const RegionIdType design = ok->GetRegionId("design", false);
  EXPECT_EQ(design, 3);
  StdVector<UInt> nums;
  ok->GetElemNumsByRegion(nums, design);
  EXPECT_EQ(ToStd(nums), (std::vector<UInt>{2}));
  ok->GetElemNumsByRegion(nums, 0);
  EXPECT_EQ(ToStd(nums), (std::vector<UInt>{1, 3, 4}));
}

TEST_F(DesignRegion, BadPatternFilesAreRefusedWithTheFileName) {
  struct Case {
    const char* what;
    std::string sets;
    std::string message; // "<file>" stands for the file name
  };
  // The number cases need seven entries, or the count check would answer first. Taking substr(5)
  // cuts the leading "<set>" from a set of six, so the hand-written element in front makes it
  // seven.
  const std::vector<Case> cases = {
      {"no set", "", "There are no design sets in the pattern file <file>"},
      {"too few elements", Set({1, 1}),
       "There are 2 elements in pattern file <file> but 7 in the mesh."},
      {"element number 0",
       "<set><element nr='0' design='1'/>" + Set({1, 1, 1, 1, 1, 1}).substr(5),
       "Element number 0 in pattern file <file> is outside the element numbers 1 to 7 of the mesh."},
      {"element number 8",
       "<set><element nr='8' design='1'/>" + Set({1, 1, 1, 1, 1, 1}).substr(5),
       "Element number 8 in pattern file <file> is outside the element numbers 1 to 7 of the mesh."},
  };
  for (const Case& c : cases) {
    const std::string file = WritePattern(c.sets);
    auto grid = Strip(DesignParams(file));
    std::string expected = c.message;
    expected.replace(expected.find("<file>"), 6, file);
    EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }), expected) << c.what;
  }
  // The second pattern attribute alone is the error, so neither of the two named files has to
  // exist.
  auto twice = Strip(Params("<regionList><region name='a' pattern='x.xml'/>"
                            "<region name='b' pattern='y.xml'/></regionList>"));
  EXPECT_EQ(ErrorOf([&] { twice->FinishInit(); }),
            "Only a single region with pattern attribute allowed");
}

} // namespace
} // namespace Tessaron::Test

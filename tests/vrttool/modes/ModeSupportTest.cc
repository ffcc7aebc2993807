/*
 * Checks the pairing of two files' data: when two step values count as different, and which result
 * under test belongs to a reference result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vrttool/modes/ModeSupport.hh"

namespace Tessaron {
namespace {

TEST(ModeSupport, StepValuesDifferRelativeToTheFileUnderTest) {
  const double nan = std::nan("");
  struct Case {
    double test, ref;
    bool differ;
  };
  // The pairs put the limit between 1e-4 and 2e-4 of the value: 1.0 against 1.0001 still agrees,
  // against 1.0002 it does not. A zero leaves no slack, so 1e-300 differs, and NaN differs even
  // from NaN.
  const Case cases[] = {
      {1.0, 1.00005, false}, {1.0, 1.0002, true}, {1.0002, 1.0, true}, {1.0, 1.0001, false},
      {0.0, 0.0, false},     {0.0, 1e-300, true}, {nan, nan, true},    {1.0, nan, true},
      {nan, 1.0, true},      {-5.0, -5.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepValuesDiffer(c.test, c.ref), c.differ) << c.test << " vs " << c.ref;
}

TEST(ModeSupport, PartnerByResultTypeOrByName) {
  auto make = [](int type, const std::string& name) {
    auto info = std::make_shared<ResultInfo>();
    info->resultType = static_cast<SolutionType>(type);
    info->resultName = name;
    return info;
  };
  StdVector<std::shared_ptr<ResultInfo>> tests;
  tests.Push_back(make(0, "a"));
  tests.Push_back(make(7, "renamed"));
  tests.Push_back(make(0, "b"));
  EXPECT_EQ(FindPartner(*make(7, "original"), tests, "t.vrt"), tests[1]);
  // Type 0 is shared with "a", which comes first, so here the name has to decide.
  EXPECT_EQ(FindPartner(*make(0, "b"), tests, "t.vrt"), tests[2]);
  try {
    FindPartner(*make(0, "c"), tests, "t.vrt");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "Result 'c' is missing in file 't.vrt'.");
  }
}

} // namespace
} // namespace Tessaron

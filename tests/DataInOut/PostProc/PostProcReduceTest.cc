// Sums, maxima and limits over space and steps, real and complex, with
// their output names and definitions, and the factory's order and errors.
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/PostProc/PostProcTestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using Complex = std::complex<double>;
// Fit for input values only: RunCase compares with EXPECT_EQ, and an expected NaN would fail even
// against NaN.
const double nan = std::numeric_limits<double>::quiet_NaN();

// One row drives one method object through all its steps, and the expected values describe the
// output after the last step. Values are stored as complex in every row; real rows use just the
// real parts.
struct ReduceCase {
  const char* label;
  const char* method; // the method element with its keys
  bool complex;
  // One name per component. Values of a vector are interleaved by node, so with x and y the list
  // 1, 10, 2, 20 means (1, 10) at the first node and (2, 20) at the second.
  std::vector<std::string> dofs;
  //! Input values of each step (real parts, imaginary parts for complex).
  std::vector<std::vector<Complex>> steps;
  std::vector<Complex> expected;
  const char* outName;
  ResultInfo::EntityUnknownType outOn;
  EntityList::ListType outList;
};

const ResultInfo::EntityUnknownType ON_NODE = ResultInfo::NODE;
const ResultInfo::EntityUnknownType ON_REGION = ResultInfo::REGION;
const EntityList::ListType NODES = EntityList::NODE_LIST;
const EntityList::ListType REGIONS = EntityList::REGION_LIST;

// Some rows fix behaviour that is easy to change by accident. The space maximum starts from 0, so
// -5, -2, -7 give 0. In the step maximum, 1, NaN, 5 ends at 5. Complex values compare by
// magnitude: 3+4i and -5i both have 5, and the later one stays. The lower limit acts before the
// upper: with 2 and 1, the value -1 is raised to 2 and then cut to 1. A limited complex value
// becomes real, so 3+4i under the limit 2 turns into 2.
const ReduceCase kCases[] = {
    {"space sum", "<sum reduction='space'/>", false, {""}, {{1, 2, 3}}, {6},
     "u-sum", ON_REGION, REGIONS},
    {"space sum of a vector", "<sum reduction='space'/>", false, {"x", "y"},
     {{1, 10, 2, 20, 3, 30}}, {6, 60}, "u-sum", ON_REGION, REGIONS},
    {"space max of negatives is 0", "<max reduction='space'/>", false, {""},
     {{-5, -2, -7}}, {0}, "u-max", ON_REGION, REGIONS},
    {"step sum", "<sum reduction='steps'/>", false, {""}, {{1, 2, 3}, {10, 20, 30}},
     {11, 22, 33}, "u-sum", ON_NODE, NODES},
    {"'Space' is a step reduction", "<sum reduction='Space'/>", false, {""},
     {{1, 2, 3}, {1, 2, 3}}, {2, 4, 6}, "u-sum", ON_NODE, NODES},
    {"step max takes NaN, a later number replaces it", "<max reduction='steps'/>", false, {""},
     {{1, 2, 3}, {nan, 1, 4}, {5, 1, 2}}, {5, 2, 4}, "u-max", ON_NODE, NODES},
    {"complex step max: equal magnitude takes the later", "<max reduction='steps'/>", true,
     {""}, {{{3, 4}, {1, 0}, {0, 0}}, {{0, -5}, {0, 0}, {0, 2}}}, {{0, -5}, {1, 0}, {0, 2}},
     "u-max", ON_NODE, NODES},
    {"complex space sum", "<sum reduction='space'/>", true, {""},
     {{{1, 1}, {2, -3}, {0, 0.5}}}, {{3, -1.5}}, "u-sum", ON_REGION, REGIONS},
    {"limits 0 and 1", "<limit><lowerLimit>0</lowerLimit><upperLimit>1</upperLimit></limit>",
     false, {""}, {{-1, 0.5, 2}}, {0, 0.5, 1}, "u-limit", ON_NODE, NODES},
    {"lower above upper ends at upper",
     "<limit><lowerLimit>2</lowerLimit><upperLimit>1</upperLimit></limit>", false, {""},
     {{-1, 0.5, 7}}, {1, 1, 1}, "u-limit", ON_NODE, NODES},
    {"no limits copies", "<limit/>", false, {""}, {{-1, 0.5, 7}}, {-1, 0.5, 7}, "u-limit",
     ON_NODE, NODES},
    {"complex upper limit loses the phase", "<limit><upperLimit>2</upperLimit></limit>", true,
     {""}, {{{3, 4}, {1, 1}, {0, -0.5}}}, {{2, 0}, {1, 1}, {0, -0.5}}, "u-limit", ON_NODE,
     NODES},
    {"complex lower limit", "<limit><lowerLimit>1</lowerLimit></limit>", true, {""},
     {{{3, 4}, {0.1, 0.1}, {0, -0.5}}}, {{3, 4}, {1, 0}, {1, 0}}, "u-limit", ON_NODE, NODES},
};

std::string Section(const char* method) {
  // Every method carries the common keys; they are read after the method's own.
  std::string m = method;
  // The two output ids are counted at the end of RunCase, so a change here must be carried over
  // there.
  const std::string keys =
      "<postProcId></postProcId><writeResult>yes</writeResult><outputIds>a,b</outputIds>";
  // Only a "/>" at the very end marks a self-closed method; one belonging to a nested child would
  // not count.
  const std::size_t close = m.find("/>");
  if (close != std::string::npos && close == m.size() - 2) {
    // The tag name ends at the first blank or slash. Both "<sum reduction='space'/>" and
    // "<limit/>" work: the first gives sum, the second limit, and the element is then reopened
    // around the common keys.
    const std::string tag = m.substr(1, m.find_first_of(" /") - 1);
    m = m.substr(0, close) + ">" + keys + "</" + tag + ">";
  } else {
    // The last "</" belongs to the method element itself, so the keys land behind its own
    // children, for example after the closing lowerLimit.
    const std::size_t end = m.rfind("</");
    m = m.substr(0, end) + keys + m.substr(end);
  }
  return "<postProc><id>p</id>" + m + "</postProc>";
}

template <class T>
std::vector<T> AsEntries(const std::vector<Complex>& values) {
  std::vector<T> out;
  for (const Complex& v : values) {
    // The choice must be made at compile time, because appending a complex number to a vector of
    // doubles would not compile in the real instantiation.
    if constexpr (std::is_same_v<T, double>)
      out.push_back(v.real());
    else
      out.push_back(v);
  }
  return out;
}

template <class T>
void RunCase(tt::PostProcGrid& fx, const ReduceCase& c) {
  SCOPED_TRACE(c.label);
  auto input = fx.MakeResult<T>("u", EntityList::NODE_LIST, "tri", c.dofs,
                                AsEntries<T>(c.steps[0]));
  auto procs = fx.Generate(Section(c.method));
  ASSERT_EQ(procs.GetSize(), 1u);
  PostProc& p = *procs[0];
  p.SetInputResult(input);
  // The first step's values are written again before the first Apply, so each step is applied
  // exactly once. Applying outside this loop would add to the step reductions.
  for (const auto& step : c.steps) {
    tt::PostProcGrid::SetValues(*input, AsEntries<T>(step));
    p.Apply();
  }
  const BaseResult& out = *p.GetOutputResult();
  EXPECT_EQ(out.resultInfo->resultName, c.outName);
  EXPECT_EQ(out.resultInfo->definedOn, c.outOn);
  EXPECT_EQ(out.entityList->GetType(), c.outList);
  EXPECT_EQ(out.entityList->GetName(), "tri");
  EXPECT_EQ(p.IsHistoryResult(), c.outOn == ON_REGION);
  EXPECT_EQ(out.GetEntryType(), c.complex ? COMPLEX : DOUBLE);
  const std::vector<T> got = tt::ValuesOf<T>(out);
  const std::vector<T> want = AsEntries<T>(c.expected);
  // Stops the case on a size mismatch, since the loop below indexes both vectors by the length of
  // one.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << "entry " << i;
  StdVector<std::string> ids;
  p.GetOutputIds(ids);
  EXPECT_EQ(ids.GetSize(), 2u);
}

TEST(PostProcReduce, CasesRealAndComplex) {
  tt::PostProcGrid fx;
  // The grid is shared by all rows, but each row generates its own method object, so no
  // accumulated step values leak into the next one.
  for (const ReduceCase& c : kCases) {
    if (c.complex)
      RunCase<Complex>(fx, c);
    else
      RunCase<double>(fx, c);
  }
}

// After two steps the sum is 2 at each of the four entries. With six values the old sum no longer
// fits and is dropped entirely: the output is the new input itself, not 3, 4, 5, 6 in the first
// four entries.
TEST(PostProcReduce, StepSumRestartsWhenTheInputGrows) {
  tt::PostProcGrid fx;
  auto input = fx.MakeResult<double>("u", EntityList::NODE_LIST, "quad", {""}, {1, 1, 1, 1});
  auto procs = fx.Generate(Section("<sum reduction='steps'/>"));
  procs[0]->SetInputResult(input);
  procs[0]->Apply();
  procs[0]->Apply();
  EXPECT_EQ(tt::ValuesOf<double>(*procs[0]->GetOutputResult()),
            (std::vector<double>{2, 2, 2, 2}));
  tt::PostProcGrid::SetValues(*input, std::vector<double>{1, 2, 3, 4, 5, 6});
  procs[0]->Apply();
  EXPECT_EQ(tt::ValuesOf<double>(*procs[0]->GetOutputResult()),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Methods come back in document order. The reduction is given as a child element here and as an
// attribute in the table above, and both forms are read.
TEST(PostProcFactory, OrderKeysAndErrors) {
  tt::PostProcGrid fx;
  auto procs = fx.Generate(
      "<postProc><id>p</id>"
      "<sum><reduction>space</reduction><postProcId>next</postProcId>"
      "<writeResult>no</writeResult><outputIds></outputIds></sum>"
      "<max><reduction>steps</reduction><postProcId></postProcId>"
      "<writeResult>yes</writeResult><outputIds>h5</outputIds></max>"
      "<limit><postProcId></postProcId><writeResult>yes</writeResult>"
      "<outputIds>a, b</outputIds></limit></postProc>");
  ASSERT_EQ(procs.GetSize(), 3u);
  EXPECT_EQ(procs[0]->GetName(), "sum");
  EXPECT_EQ(procs[0]->GetReductionType(), PostProc::SPACE);
  EXPECT_EQ(procs[0]->GetPostProcId(), "next");
  EXPECT_FALSE(procs[0]->GetWriteResult());
  StdVector<std::string> ids;
  procs[0]->GetOutputIds(ids);
  // An empty outputIds element yields one empty id, not an empty list.
  ASSERT_EQ(ids.GetSize(), 1u);
  EXPECT_EQ(ids[0], "");
  EXPECT_EQ(procs[1]->GetName(), "max");
  EXPECT_EQ(procs[1]->GetReductionType(), PostProc::STEPS);
  EXPECT_EQ(procs[2]->GetName(), "limit");
  EXPECT_EQ(procs[2]->GetReductionType(), PostProc::NONE);
  procs[2]->GetOutputIds(ids);
  // The list already held one id from the first call. A size of 2 shows that GetOutputIds replaces
  // the content instead of appending, and the next check that the blank after the comma is
  // removed.
  ASSERT_EQ(ids.GetSize(), 2u);
  EXPECT_EQ(ids[1], "b");

  EXPECT_EQ(fx.Generate("<postProc><id>p</id></postProc>").GetSize(), 0u);
  // Method names are case-sensitive, so Sum is not taken for sum.
  EXPECT_EQ(tt::ErrorOf([&] { fx.Generate("<postProc><id>p</id><Sum/></postProc>"); }),
            "Postprocessing method with name 'Sum' is not known.");
  EXPECT_EQ(tt::ErrorOf([&] {
              fx.Generate("<postProc><sum><reduction>space</reduction></sum></postProc>");
            }),
            "element 'sum' has no child 'postProcId'");
}

// The list type alone does not decide. The node list pair is refused although the table above
// reduces the node list tri, the element list both is refused while quad passes, and a list of
// type REGION_LIST is refused as well.
TEST(PostProcReduce, SpaceReductionNeedsARegionList) {
  tt::PostProcGrid fx;
  struct Input {
    EntityList::ListType type;
    const char* name;
    bool refused;
  };
  const Input inputs[] = {{EntityList::NODE_LIST, "pair", true},
                          {EntityList::ELEM_LIST, "both", true},
                          {EntityList::REGION_LIST, "tri", true},
                          {EntityList::ELEM_LIST, "quad", false}};
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.name);
    // No values are supplied, as the decision already falls when the input is set, before any
    // Apply.
    auto input = fx.MakeResult<double>("u", in.type, in.name, {""}, {});
    auto procs = fx.Generate(Section("<max reduction='space'/>"));
    if (in.refused)
      EXPECT_EQ(tt::ErrorOf([&] { procs[0]->SetInputResult(input); }), "Not yet implemented");
    else
      EXPECT_NO_THROW(procs[0]->SetInputResult(input));
  }
}

} // namespace
} // namespace Tessaron

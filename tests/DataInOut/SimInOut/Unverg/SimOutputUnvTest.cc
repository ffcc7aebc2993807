// The universal-file writer on small grids: element layouts, flavours and
// labels, complex values, record 6 and step numbering.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <complex>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Results/Result.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using tt::ErrorOf;

std::unique_ptr<GridVRT> MakeGrid(UInt dim, const std::vector<std::vector<double>>& coords,
                                  const std::vector<std::pair<FEType, std::vector<UInt>>>& elems,
                                  const std::string& regionName = "solid") {
  tt::InitStartupTables();
  auto grid = std::make_unique<GridVRT>(dim, nullptr, nullptr, "default");
  const RegionIdType region = grid->RegisterRegion(regionName, false);
  grid->AddNodes(static_cast<UInt>(coords.size()));
  for (UInt i = 0; i < coords.size(); ++i) {
    Vector<double> c(3, 0.0);
    for (UInt d = 0; d < 3; ++d)
      c[d] = coords[i][d];
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(static_cast<UInt>(elems.size()));
  for (UInt e = 0; e < elems.size(); ++e)
    grid->SetElemData(e + 1, elems[e].first, region,
                      StdVector<UInt>(elems[e].second.begin(), elems[e].second.end()));
  grid->FinishInit();
  return grid;
}

//! A unit square of QUAD9 in the plane z = 0 (nodes 1-9).
std::unique_ptr<GridVRT> Quad9Grid() {
  return MakeGrid(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0},
                      {0.5, 1, 0}, {0, 0.5, 0}, {0.5, 0.5, 0}},
                  {{ET_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
}

//! A unit square of QUAD4 in the plane z = 0.
std::unique_ptr<GridVRT> Quad4Grid(const std::string& regionName = "solid") {
  return MakeGrid(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{ET_QUAD4, {1, 2, 3, 4}}},
                  regionName);
}

class SimOutputUnvTest : public ::testing::Test {
protected:
  std::shared_ptr<ParamNode> Settings(const std::string& flavor) {
    auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
    node->SetName("unv");
    const auto add = [&](const char* name, const std::string& value) {
      auto child = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
      child->SetName(name);
      child->SetValue(value);
      node->AddChild(child);
    };
    if (!flavor.empty())
      add("flavor", flavor);
    add("directory", dir_.File(flavor == "ZUVA" ? "zuva" : "out"));
    return node;
  }
  template <class T>
  std::shared_ptr<BaseResult> NodeResult(Grid* grid, int type, const std::string& name,
                                         UInt numDofs, const std::vector<T>& values,
                                         ComplexFormat format = AMPLITUDE_PHASE) {
    auto info = std::make_shared<ResultInfo>();
    info->resultType = static_cast<SolutionType>(type);
    info->resultName = name;
    for (UInt j = 0; j < numDofs; ++j)
      info->dofNames.Push_back("c" + std::to_string(j));
    info->definedOn = ResultInfo::NODE;
    info->complexFormat = format;
    auto list = std::make_shared<NodeList>(grid);
    const UInt n = static_cast<UInt>(values.size()) / numDofs;
    StdVector<UInt> nodes;
    for (UInt k = 1; k <= n; ++k)
      nodes.Push_back(k);
    list->SetNodes(nodes);
    auto result = std::make_shared<Result<T>>();
    result->resultInfo = info;
    result->entityList = list;
    result->data.Resize(static_cast<UInt>(values.size()));
    for (UInt i = 0; i < values.size(); ++i)
      result->data[i] = values[i];
    return result;
  }
  //! Writes the grid and one step with the results; returns the file's text.
  std::string Write(Grid* grid, const std::string& flavor,
                    const std::vector<std::shared_ptr<BaseResult>>& results,
                    const std::string& name = "out") {
    SimOutputUnv writer(name, Settings(flavor), nullptr, false);
    writer.Init(grid, false);
    writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 1);
    writer.BeginStep(1, 1.0);
    for (const auto& r : results)
      writer.AddResult(r);
    writer.FinishStep();
    writer.FinishMultiSequenceStep();
    writer.Finalize();
    return tt::ReadFile(writer.GetFilePath());
  }
  //! The lines of the first dataset of that number.
  static std::vector<std::string> Dataset(const std::string& text, int number) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    char head[16];
    std::snprintf(head, sizeof head, "%6d", number);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "    -1" && lines[i + 1] == head) {
        std::vector<std::string> out;
        for (std::size_t j = i + 2; j < lines.size() && lines[j] != "    -1"; ++j)
          out.push_back(lines[j]);
        return out;
      }
    return {};
  }

  tt::TempDir dir_;
};

TEST_F(SimOutputUnvTest, ElementLayoutsAndHeader) {
  // A pyramid is written as a brick whose top face collapses to the apex.
  auto grid = MakeGrid(3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
                       {{ET_PYRA5, {1, 2, 3, 4, 5}}});
  const std::string longName(90, 'n');
  const std::string text = Write(grid.get(), "", {}, longName);
  EXPECT_EQ(Dataset(text, 2412),
            (std::vector<std::string>{"         1       115         1         1         1         8",
                                      "         1         2         3         4         5         5         5         5"}));
  EXPECT_EQ(Dataset(text, 151).at(0), std::string(80, 'n'));
  // A name with folders gets them below the output folder.
  Write(grid.get(), "", {}, "sub/dir/named");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("out/sub/dir/named.unv")));
  // The square of QUAD9 keeps its eight outer nodes.
  auto quad9 = Quad9Grid();
  EXPECT_EQ(Dataset(Write(quad9.get(), "", {}), 2412),
            (std::vector<std::string>{"         1        95         1         1         1         8",
                                      "         1         5         2         6         3         7         4         8"}));
}

TEST_F(SimOutputUnvTest, FlavoursLabelsAndTwoComponentVectors) {
  auto grid = Quad4Grid();
  const std::vector<double> xy = {1.0, 2.0};
  // Standard flavour: x and y on the x/y axes of the nodes.
  std::string text = Write(grid.get(), "zuva", {NodeResult(grid.get(), 2, "disp", 2, xy)});
  std::vector<std::string> d = Dataset(text, 55);
  ASSERT_GE(d.size(), 10u);
  EXPECT_EQ(d[0], " U");
  EXPECT_EQ(d[5], "         1         4         2         0         2         3");
  EXPECT_EQ(d[9], "  1.000000E+00  2.000000E+00  0.000000E+00");
  // ZUVA flavour: nodes lie at (0, x, y), so the vector takes the second
  // and third places.
  text = Write(grid.get(), "ZUVA", {NodeResult(grid.get(), 2, "disp", 2, xy)});
  EXPECT_EQ(Dataset(text, 781).at(3), "   0.0000000000000000E+00   1.0000000000000000E+00   0.0000000000000000E+00");
  d = Dataset(text, 55);
  ASSERT_GE(d.size(), 10u);
  EXPECT_EQ(d[0], " displacement step     1 time   1.000000E+00");
  EXPECT_EQ(d[1], "");
  EXPECT_EQ(d[9], "0.000000E+00  1.000000E+00  2.000000E+00");
  // Elements of nine nodes have no ZUVA descriptor.
  auto quad9 = Quad9Grid();
  EXPECT_EQ(ErrorOf([&] { Write(quad9.get(), "ZUVA", {}); }),
            "Please, put element type according to unverg-format for this number of nodes per "
            "element");
  // Labels: ZUVA omits forces and unknown types, the standard flavour
  // writes them; some types are refused.
  const std::vector<double> one = {1.0};
  text = Write(grid.get(), "ZUVA", {NodeResult(grid.get(), 44, "force", 1, one),
                                    NodeResult(grid.get(), 999, "other", 1, one)});
  EXPECT_TRUE(Dataset(text, 55).empty());
  text = Write(grid.get(), "", {NodeResult(grid.get(), 999, "other", 1, one)});
  EXPECT_EQ(Dataset(text, 55).at(0), " UNK");
  // Types without a UNV layout are refused in both flavours, naming the
  // result, its type and the file, and no file is left under the name.
  struct Refused {
    int type;
    const char* typeName;
    const char* flavor;
    const char* file;
  };
  for (const Refused& r : {Refused{14, "mechStrain", "", "out/strain.unv"},
                           Refused{14, "mechStrain", "ZUVA", "zuva/strain.unverg"},
                           Refused{64, "elecFluxDensity", "", "out/strain.unv"},
                           Refused{266, "magEnergy", "ZUVA", "zuva/strain.unverg"}}) {
    SCOPED_TRACE(r.typeName);
    SCOPED_TRACE(r.flavor);
    EXPECT_EQ(ErrorOf([&] {
                Write(grid.get(), r.flavor, {NodeResult(grid.get(), r.type, "strain", 1, one)},
                      "strain");
              }),
              std::string("Not implemented: the result 'strain' (result type ") + r.typeName +
                  ") cannot be written to the UNV file '" + dir_.File(r.file) +
                  "': UNV output cannot take that result type");
    EXPECT_FALSE(std::filesystem::exists(dir_.File(r.file)));
    std::string zuva, standard;
    EXPECT_EQ(ErrorOf([&] { SimOutputUnv::GetUnvResultLabels(r.type, zuva, standard); }),
              "Not implemented");
  }
  // Four components: record 6 declares four values of unknown kind.
  text = Write(grid.get(), "", {NodeResult(grid.get(), 2, "disp", 4, std::vector<double>{1, 2, 3, 4})});
  d = Dataset(text, 55);
  EXPECT_EQ(d.at(5), "         1         4         0         0         2         4");
  EXPECT_EQ(d.at(9), "  1.000000E+00  2.000000E+00  3.000000E+00  4.000000E+00");
}

TEST_F(SimOutputUnvTest, ComplexValuesAsAmplitudePhaseAndRealImaginary) {
  auto grid = Quad9Grid();
  const std::vector<std::complex<double>> v = {{-5.0, 0.0}, {0.0, 1.0}, {3.0, 0.0}};
  std::string text = Write(grid.get(), "", {NodeResult(grid.get(), 102, "p", 1, v)});
  // Amplitude dataset first, then the phase in degrees.
  const std::size_t phase = text.find(" APRES_PH");
  ASSERT_NE(phase, std::string::npos);
  const std::string amp = text.substr(text.find(" APRES_AM"), phase - text.find(" APRES_AM"));
  EXPECT_NE(amp.find("         1         5         1         0         2         1\n         2         1        -1         1\n"),
            std::string::npos)
      << amp;
  EXPECT_NE(amp.find("         1\n  5.000000E+00\n         2\n  1.000000E+00\n         3\n  3.000000E+00\n"),
            std::string::npos)
      << amp;
  EXPECT_NE(text.find("         1\n  1.800000E+02\n         2\n  9.000000E+01\n         3\n  0.000000E+00\n",
                      phase),
            std::string::npos);
  text = Write(grid.get(), "", {NodeResult(grid.get(), 102, "p", 1, v, REAL_IMAG)});
  EXPECT_NE(text.find(" APRES_RE"), std::string::npos);
  EXPECT_NE(text.find("         2         1       -12         1"), std::string::npos);
}

TEST_F(SimOutputUnvTest, StepsNumberOnAcrossSequenceSteps) {
  auto grid = Quad9Grid();
  SimOutputUnv writer("steps", Settings(""), nullptr, false);
  writer.Init(grid.get(), false);
  const std::vector<double> one = {1.0};
  for (UInt m = 1; m <= 2; ++m) {
    writer.BeginMultiSequenceStep(m, m == 1 ? BasePDEEnums::STATIC : BasePDEEnums::HARMONIC, 2);
    for (UInt k = 1; k <= 2; ++k) {
      writer.BeginStep(k, 0.5 * k);
      writer.AddResult(NodeResult(grid.get(), 289, "temp", 1, one));
      writer.FinishStep();
    }
    writer.FinishMultiSequenceStep();
  }
  writer.Finalize();
  const std::string text = tt::ReadFile(writer.GetFilePath());
  for (int step = 1; step <= 4; ++step) {
    char rec7[64];
    std::snprintf(rec7, sizeof rec7, "%10d%10d%10d%10d\n", 2, 1, 1, step);
    EXPECT_NE(text.find(rec7), std::string::npos) << step;
  }
}

// Group names are records of their own: a name that would break its record
// or read as the delimiter would forge datasets; it is refused, naming the
// name and the file, and nothing is left under the output name.
TEST_F(SimOutputUnvTest, NamesThatWouldNotStayOneRecordAreRefused) {
  struct Case {
    const char* label;
    std::string region, nodeList, elemList;
    std::string expected; // empty: written
  };
  const std::string broken = "holds a line break or another control character";
  const std::string delimiter = "it would read as the dataset delimiter -1";
  const Case cases[] = {
      {"forged dataset", "a\n    -1\n    -1\n  2411\nforged", "n", "e", broken},
      {"delimiter region", "    -1", "n", "e", delimiter},
      {"bare delimiter", "-1", "n", "e", delimiter},
      {"delimiter and text", "  -1 rest", "n", "e", delimiter},
      {"carriage return", "solid", "a\rb", "e", broken},
      {"nul byte", "solid", "n", std::string("a\0b", 3), broken},
      {"form feed", "solid\f", "n", "e", broken},
      {"tab and blanks", "\tsolid  part", "-10", "-1x", ""},
      {"non-ASCII", "r\xC3\xA9gion", "n", "e", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto grid = Quad4Grid(c.region);
    grid->AddNamedNodes(c.nodeList, StdVector<UInt>{1, 2});
    grid->AddNamedElems(c.elemList, StdVector<UInt>{1});
    const std::string path = dir_.File("out/named.unv");
    std::filesystem::remove(path);
    if (c.expected.empty()) {
      const std::vector<std::string> groups = Dataset(Write(grid.get(), "", {}, "named"), 2467);
      ASSERT_EQ(groups.size(), 9u);
      EXPECT_EQ(groups[1], c.region);
      EXPECT_EQ(groups[4], c.elemList);
      EXPECT_EQ(groups[7], c.nodeList);
      continue;
    }
    const std::string message = ErrorOf([&] { Write(grid.get(), "", {}, "named"); });
    EXPECT_NE(message.find("cannot be written into the UNV file " + path), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The model name of the header is a record too.
  auto grid = Quad4Grid();
  EXPECT_NE(ErrorOf([&] { Write(grid.get(), "", {}, "-1"); })
                .find("The model name '-1' cannot be written"),
            std::string::npos);
}

// A conversion that fails half way (an element type the flavour has no
// record for, a write the file system refuses) leaves no file and no
// temporary behind, and an older file of the name as it was.
TEST_F(SimOutputUnvTest, FailedWritesLeaveTheOldFileOrNone) {
  auto quad9 = Quad9Grid();
  auto quad4 = Quad4Grid();
  const std::string path = dir_.File("zuva/out.unverg");
  EXPECT_NE(ErrorOf([&] { Write(quad9.get(), "ZUVA", {}); }), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("zuva")));

  const std::string old = Write(quad4.get(), "ZUVA", {});
  EXPECT_NE(ErrorOf([&] { Write(quad9.get(), "ZUVA", {}); }), "");
  EXPECT_EQ(tt::ReadFile(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("zuva")),
                          std::filesystem::directory_iterator()),
            1);

  // A file size limit makes the writes fail as on a full disk.
  const std::string standard = Write(quad4.get(), "", {});
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 600;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string message = ErrorOf([&] { Write(quad4.get(), "", {}); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(message,
            "Could not write the UNV file " + dir_.File("out/out.unv") + ": File too large");
  EXPECT_EQ(tt::ReadFile(dir_.File("out/out.unv")), standard);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("out")),
                          std::filesystem::directory_iterator()),
            1);
}

//! n x n QUAD4 squares of side 1 / n in the plane z = 0.
std::unique_ptr<GridVRT> SquareGrid(UInt n) {
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j <= n; ++j)
    for (UInt i = 0; i <= n; ++i)
      coords.push_back({double(i) / n, double(j) / n, 0.0});
  std::vector<std::pair<FEType, std::vector<UInt>>> elems;
  for (UInt j = 0; j < n; ++j)
    for (UInt i = 0; i < n; ++i) {
      const UInt n0 = j * (n + 1) + i + 1;
      elems.push_back({ET_QUAD4, {n0, n0 + 1, n0 + n + 2, n0 + n + 1}});
    }
  return MakeGrid(2, coords, elems);
}

// Writers of one name at the same time, each with a grid of its own size:
// each completes, and the name holds one whole file of one of them, never
// datasets of several.
TEST_F(SimOutputUnvTest, ConcurrentWritersLeaveOneWholeFile) {
  const std::vector<UInt> sizes = {120, 110, 100, 90};
  std::vector<std::unique_ptr<GridVRT>> grids;
  for (UInt n : sizes)
    grids.push_back(SquareGrid(n));
  std::vector<std::thread> writers;
  std::vector<std::string> errors(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i)
    writers.emplace_back([&, i] {
      try {
        Write(grids[i].get(), "", {});
      } catch (const Exception& e) {
        errors[i] = e.GetMsg();
      }
    });
  for (std::thread& t : writers)
    t.join();
  for (std::size_t i = 0; i < sizes.size(); ++i)
    EXPECT_EQ(errors[i], "") << i;
  const std::string text = tt::ReadFile(dir_.File("out/out.unv"));
  std::vector<std::string> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    ASSERT_EQ(text.compare(at, 7, "    -1\n"), 0) << "no dataset at byte " << at;
    at += 7;
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    numbers.push_back(text.substr(at, end - at));
    at = text.find("\n    -1\n", end);
    ASSERT_NE(at, std::string::npos);
    at += 8;
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"   151", "   164", "  2411", "  2412", "  2467"}));
  // Nodes, elements and the region's group of one and the same grid.
  const std::size_t nodeLines = Dataset(text, 2411).size();
  const auto n = std::find_if(sizes.begin(), sizes.end(),
                              [&](UInt k) { return nodeLines == 2 * (k + 1) * (k + 1); });
  ASSERT_NE(n, sizes.end()) << nodeLines << " node lines";
  EXPECT_EQ(Dataset(text, 2412).size(), 2 * *n * *n);
  EXPECT_EQ(Dataset(text, 2467).size(), 2 + (*n * *n + 1) / 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("out")),
                          std::filesystem::directory_iterator()),
            1);
}

} // namespace
} // namespace Tessaron

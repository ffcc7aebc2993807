// The scattered-data function over CSV and CSVT readers. The reader registry
// lives for the whole process, so every scenario runs in a child process.
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionScatteredData.hh"

namespace Tessaron::Test {
namespace {

using namespace ScatteredParams;
using Scattered3 = CoefFunctionScatteredData<double, 3>;
using Attrs = std::vector<std::pair<std::string, std::string>>;

//! One hexahedron [0, size]^3 (or square [0, size]^2 with dim 2): its
//! linear map turns local coordinates into global ones.
std::unique_ptr<GridVRT> Box(double size, UInt dim = 3) {
  std::vector<std::vector<double>> coords;
  // The loops run i fastest, so the corner (i, j, k) gets the node number 1 + i + 2j + 4k.
  // Numbered this way, nodes 3 and 4 lie across from each other in a zigzag, which is why the
  // connectivity below lists 1, 2, 4, 3 and 5, 6, 8, 7: each face has to be walked round its edge.
  if (dim == 3) {
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
          coords.push_back({i * size, j * size, k * size});
    auto grid = MakeGrid(3, {"box"}, coords, {{ET_HEXA8, 0, {1, 2, 4, 3, 5, 6, 8, 7}}});
    grid->FinishInit();
    return grid;
  }
  // These corners already go round the square, so the connectivity is simply 1 to 4.
  coords = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  auto grid = MakeGrid(2, {"box"}, coords, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  return grid;
}

//! The mapped point of the box at the global point g.
LocPointMapped At(const Grid& box, double size, const std::vector<double>& g) {
  // The number of local coordinates follows g, so a query for the square must have two entries and
  // one for the hexahedron three.
  Vector<double> local(static_cast<UInt>(g.size()));
  // Inverts the linear map from the reference range [-1, 1] to [0, size]: g = 1 in a box of size 4
  // gives 2 * 1 / 4 - 1 = -0.5. The function under test sees the point mapped back from this, so a
  // size that is no power of two may shift it by a rounding error.
  for (UInt d = 0; d < local.GetSize(); ++d)
    local[d] = 2.0 * g[d] / size - 1.0;
  return MappedPoint(box, 1, local);
}

//! The parameters of one function: a root with fileFormats/scatteredData
//! holding a CSV reader of the quantity "flow" (columns x y z vx vy vz),
//! and the function's own node naming it.
struct FunctionSetup {
  Node root, param, quantity;
};

//! The quantity "flow" with the options and children.
Node Flow(Attrs options, const std::vector<Node>& children) {
  // The options are taken by value, so the id is added to a copy and the caller's list can be used
  // again.
  options.emplace_back("id", "flow");
  return El("quantity", options, children);
}

//! The function's node next to fileFormats/scatteredData with the readers.
Node FunctionNode(const std::vector<Node>& readers, Node* second = nullptr) {
  // Both function nodes name the same quantity id, so two functions built from them share one
  // quantity of one reader.
  Node param = El("scatteredData", {{"quantityId", "flow"}});
  std::vector<Node> children{El("fileFormats", {}, {Scattered(readers)}), param};
  // The second node is stored for the caller and put into the tree in the same step; without the
  // pointer the tree holds one function node only.
  if (second)
    children.push_back(*second = El("scatteredData", {{"quantityId", "flow"}}));
  // The root holds the tree: the nodes keep only weak links to their parents.
  static std::vector<Node> roots;
  // Entries are added and not removed, so the parents of the returned node stay reachable after
  // this function has returned, for as long as the process runs.
  roots.push_back(El("meanFlowRoot", {}, children));
  return param;
}

// Builds the tree of one CSV reader whose columns 0 to 2 are the coordinates and, by default,
// columns 3 to 5 the values. Children in extra, such as a dump or a bounding box, are placed after
// the components inside the quantity. Passing fewer components leaves the remaining ones unmapped.
FunctionSetup CsvSetup(const std::string& file, const Attrs& options, const std::vector<Node>& extra = {},
               std::vector<Node> comps = {Comp("x", "3"), Comp("y", "4"), Comp("z", "5")}) {
  comps.insert(comps.end(), extra.begin(), extra.end());
  FunctionSetup s;
  s.quantity = Flow(options, comps);
  s.param = FunctionNode(
      {CsvReader("cloud", file, {s.quantity}, {Comp("x", "0"), Comp("y", "1"), Comp("z", "2")})});
  // The function's node is a direct child of the root, so its parent is the root itself.
  s.root = s.param->GetParent();
  return s;
}

//! A CSV file of data points "x,y,z,vx,vy,vz" with one header line.
std::string CloudFile(const TempDir& dir, const std::vector<std::vector<double>>& rows,
                      const std::string& name = "cloud.csv") {
  std::ostringstream text;
  // 17 significant digits let each double survive the way through the text unchanged, which the
  // tight tolerances of the tests rely on. With no rows the file holds just its header line.
  text.precision(17);
  text << "x,y,z,vx,vy,vz\n";
  for (const auto& r : rows) {
    for (UInt i = 0; i < r.size(); ++i)
      text << (i ? "," : "") << r[i];
    text << "\n";
  }
  WriteFile(dir.File(name), text.str());
  return dir.File(name);
}

// Goes through a mapped point as a simulation would, so the function derives the global
// coordinates itself instead of receiving g.
Vector<double> Eval(Scattered3& f, const Grid& box, double size, const std::vector<double>& g) {
  Vector<double> out;
  f.GetVector(out, At(box, size, g));
  return out;
}

// The tolerance is absolute for small expected values and relative for large ones: tol * (1 +
// |expected|). A tol of 0 demands equality. The size is asserted first because a shorter expected
// list would otherwise be read past its end.
void ExpectVector(const Vector<double>& v, const std::vector<double>& expected, double tol,
                  const std::string& what) {
  ASSERT_EQ(v.GetSize(), expected.size()) << what;
  for (UInt c = 0; c < v.GetSize(); ++c)
    EXPECT_NEAR(v[c], expected[c], tol * (1 + std::abs(expected[c]))) << what << " component " << c;
}

class ScatteredDataFunction : public ::testing::Test {
protected:
  void SetUp() override { InitStartupTables(); }
  TempDir dir_;
};

const Attrs NANOFLANN = {{"knnLib", "nanoflann"}};

// Puts the knnLib setting in front of the case's own options. Without it an evaluation is refused,
// as the Refusals test shows, so each scenario that expects values needs it.
Attrs With(Attrs attrs) {
  attrs.insert(attrs.begin(), NANOFLANN.begin(), NANOFLANN.end());
  return attrs;
}

TEST_F(ScatteredDataFunction, WorkedExampleNamesAndTexts) {
  // Neighbours at distances 1 and 2 with x components 1 and 0.
  const std::string file = CloudFile(dir_, {{0, 0, 0, 1, 5, 0}, {3, 0, 0, 0, 5, 0}});
  InChild([&] {
    auto box = Box(4);
    const FunctionSetup s = CsvSetup(file, NANOFLANN);
    Scattered3 f(s.param);
    EXPECT_EQ(f.GetName(), "CoefFunctionScatteredData");
    EXPECT_EQ(f.ToString(), "CoefFunctionScatteredData<double, 3>");
    EXPECT_EQ(f.GetDimType(), CoefFunction::VECTOR);
    const Vector<double> v = Eval(f, *box, 4, {1, 0, 0});
    // The weights are ((r - d) / (r d))^2 with r = 2.02, which is 1.01 times the larger distance
    // 2. For d = 1 that is (1.02 / 2.02)^2, about 0.25498, and for d = 2 it is (0.02 / 4.04)^2,
    // about 0.0000245. Since the x values are 1 and 0, the blend is w1 / (w1 + w2), about
    // 0.999904.
    const double w1 = std::pow(1.02 / 2.02, 2), w2 = std::pow(0.02 / 4.04, 2);
    EXPECT_NEAR(v[0], w1 / (w1 + w2), 1e-15);
    EXPECT_NEAR(v[0], 0.999904, 5e-7);
    // Both points have the y value 5, so the weights cancel whatever they are.
    EXPECT_NEAR(v[1], 5.0, 1e-14);
    // The function is a vector until a derivative operation makes it a scalar, so asking for a
    // scalar here must be refused.
    double d = 0;
    EXPECT_EQ(ErrorOf([&] { f.GetScalar(d, At(*box, 4, {1, 0, 0})); }),
              "CoefFunctionScatteredData supports only vector valued input data");
  });
}

TEST_F(ScatteredDataFunction, RandomCloudEqualsScipyKdTree) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0), val(-1.0, 1.0);
  std::vector<std::vector<double>> rows;
  std::ostringstream data;
  data.precision(17);
  for (int i = 0; i < 10000; ++i) {
    // The entries of a braced list are evaluated from left to right, so the fixed seed gives the
    // same cloud in each run with the same standard library.
    rows.push_back({unit(gen), unit(gen), unit(gen), val(gen), val(gen), val(gen)});
    for (double x : rows.back())
      data << x << " ";
    data << "\n";
  }
  const std::string file = CloudFile(dir_, rows);
  WriteFile(dir_.File("data.txt"), data.str());
  auto box = Box(1);
  StdVector<LocPointMapped> queries;
  std::ostringstream text;
  text.precision(17);
  for (int q = 0; q < 1000; ++q) {
    queries.Push_back(At(*box, 1, {unit(gen), unit(gen), unit(gen)}));
    Vector<double> g;
    // The reference gets the coordinates the mapping yields, not the ones drawn, so both sides
    // search from the same point even where the mapping rounds.
    queries[q].GetGlobalCoord(g);
    text << g[0] << " " << g[1] << " " << g[2] << "\n";
  }
  WriteFile(dir_.File("queries.txt"), text.str());
  // The trailing 20 and 2 agree with what the function uses when nothing is set: 20 neighbours, as
  // the overflow message further down shows, and the exponent 2 of the worked example.
  const std::vector<double> expected = Numbers(RunScript(
      "scattered_reference.py", dir_.File("data.txt") + " " + dir_.File("queries.txt") + " 20 2"));
  // Three components for each of 1000 queries. Checked before the child starts, because the loops
  // there index this list without a bound of their own.
  ASSERT_EQ(expected.size(), 3000u);
  InChild([&] {
    const FunctionSetup s = CsvSetup(file, NANOFLANN);
    Scattered3 f(s.param);
    Vector<double> v;
    for (UInt q = 0; q < 1000; ++q) {
      f.GetVector(v, queries[q]);
      for (UInt c = 0; c < 3; ++c)
        ASSERT_NEAR(v[c], expected[3 * q + c], 1e-12) << q << " " << c;
    }
    // Eight threads at once give the serial answers.
    std::vector<double> parallel(3000);
#pragma omp parallel for num_threads(8) schedule(dynamic, 7)
    // Query q writes only the entries 3q to 3q + 2, so the threads share the result list without a
    // lock. The serial loop has already made the function load its data, so this exercises
    // concurrent searches and not a concurrent first load. The comparison waits until the region
    // has ended.
    for (int q = 0; q < 1000; ++q) {
      Vector<double> w;
      f.GetVector(w, queries[q]);
      for (UInt c = 0; c < 3; ++c)
        parallel[3 * q + c] = w[c];
    }
    for (UInt i = 0; i < 3000; ++i)
      ASSERT_NEAR(parallel[i], expected[i], 1e-12) << i;
  });
}

// Data on the x axis; each case sets options and queries one point.
TEST_F(ScatteredDataFunction, OptionsTable) {
  // The points lie at x = 0, 1, 3 and 7 and carry 1, 2, 4 and 8, with the other two components 10
  // and 100 times that, so a result reveals which point it came from.
  const std::string file = CloudFile(
      dir_, {{0, 0, 0, 1, 10, 100}, {1, 0, 0, 2, 20, 200}, {3, 0, 0, 4, 40, 400}, {7, 0, 0, 8, 80, 800}});
  struct Case {
    const char* what;
    Attrs options;
    std::vector<double> query;
    std::vector<double> expected;
  };
  // For the query (0.9, 0.2, 0) the point x = 1 is nearest, at about 0.224, and asking for 0
  // neighbours acts like asking for 1. The query -0.5 lies exactly 0.5 from the origin: the radius
  // 0.5 excludes it and a slightly larger one includes it. At x = 6 the nearest value 8 is doubled
  // to 16. At x = 0.5 two equal distances give the mean (1 + 2) / 2 = 1.5.
  const std::vector<Case> cases = {
      {"nearest-neighbor", {{"interpolAlgo", "nearest-neighbor"}}, {0.9, 0.2, 0}, {2, 20, 200}},
      {"numNeighbors 0", {{"numNeighbors", "0"}}, {0.9, 0.2, 0}, {2, 20, 200}},
      {"numNeighbors 1", {{"numNeighbors", "1"}}, {2.9, 0, 0.1}, {4, 40, 400}},
      {"on a data point", {}, {3, 0, 0}, {4, 40, 400}},
      {"at the radius gives zero",
       {{"interpolAlgo", "nearest-neighbor"}, {"searchRadius", "0.5"}}, {-0.5, 0, 0}, {0, 0, 0}},
      {"inside the radius",
       {{"interpolAlgo", "nearest-neighbor"}, {"searchRadius", "0.5000001"}}, {-0.5, 0, 0}, {1, 10, 100}},
      {"factor 2", {{"numNeighbors", "1"}, {"factor", "2"}}, {6, 0, 0}, {16, 160, 1600}},
      {"other algorithm text blends", {{"interpolAlgo", "nearest"}, {"numNeighbors", "2"}},
       {0.5, 0, 0}, {1.5, 15, 150}},
  };
  // A box of a power-of-two size maps these queries exactly.
  auto box = Box(16);
  for (const Case& c : cases)
    InChild([&] {
      // The setup is built inside the child, so the reader named "cloud" is registered afresh for
      // each case.
      const FunctionSetup s = CsvSetup(file, With(c.options));
      Scattered3 f(s.param);
      ExpectVector(Eval(f, *box, 16, c.query), c.expected, 1e-14, c.what);
    });
}

TEST_F(ScatteredDataFunction, MoreNeighboursThanPointsEqualsAllPoints) {
  const std::string file = CloudFile(
      dir_, {{0, 0, 0, 1, 10, 100}, {1, 0, 0, 2, 20, 200}, {3, 0, 0, 4, 40, 400}, {7, 0, 0, 8, 80, 800}});
  auto box = Box(10);
  InChild([&] {
    // The cloud has four points, so a request for 50 must be cut down to those four and must not
    // blend in empty results. The query lies at the distances √5, √2, √2 and √26 from them, so all
    // four take part.
    const FunctionSetup s = CsvSetup(file, With({{"numNeighbors", "50"}}));
    Scattered3 many(s.param);
    const Vector<double> a = Eval(many, *box, 10, {2, 1, 0});
    const FunctionSetup t = CsvSetup(file, With({{"numNeighbors", "4"}}));
    Scattered3 four(t.param);
    const Vector<double> b = Eval(four, *box, 10, {2, 1, 0});
    // Equality without a tolerance: the same points blended in the same way have to give the same
    // bits.
    for (UInt c = 0; c < 3; ++c)
      EXPECT_EQ(a[c], b[c]);
    // A blend with positive weights lies strictly between the smallest and the largest value, here
    // 1 and 8.
    EXPECT_GT(a[0], 1.0);
    EXPECT_LT(a[0], 8.0);
  });
}

TEST_F(ScatteredDataFunction, DumpIsByteExactAndFollowsFactorAndBox) {
  const std::string file = CloudFile(dir_, {{0, 0, 0, 0.1, 1e-5, 1234567},
                                            {1, 0, 0, 2, -3.25, 0},
                                            {3, 0, 0.5, 4, 1.0 / 3, 7},
                                            {7, 0, 0, 8, 80, 800}});
  const std::string dump = dir_.File("dump.csv");
  auto box = Box(10);
  InChild([&] {
    // The factor is applied before the dump is written, so the file shows the scaled values: 0.1
    // becomes 0.2 and 1/3 becomes 0.666667.
    const FunctionSetup s = CsvSetup(file, With({{"factor", "2"}, {"interpolAlgo", "nearest-neighbor"}}),
                             {El("dump", {{"fileName", dump}})});
    Scattered3 f(s.param);
    // The interpolation works on full doubles, so 2 * 1234567 comes back as 2469134, although the
    // dump prints six significant digits and shows 2.46913e+06.
    ExpectVector(Eval(f, *box, 10, {0.1, 0, 0}), {0.2, 2e-5, 2469134}, 1e-15, "factor 2");
    EXPECT_EQ(ReadFile(dump), "x,y,z,flow:0,flow:1,flow:2\n"
                              "0,0,0,0.2,2e-05,2.46913e+06\n"
                              "1,0,0,4,-6.5,0\n"
                              "3,0,0.5,8,0.666667,14\n"
                              "7,0,0,16,160,1600\n");
  });
  InChild([&] {
    // Points on the faces of the box stay; the query's nearest point left.
    const FunctionSetup s = CsvSetup(
        file, With({{"interpolAlgo", "nearest-neighbor"}}),
        {El("dump", {{"fileName", dump}}),
         El("bbox", {{"xmin", "1"}, {"xmax", "3"}, {"ymin", "0"}, {"ymax", "0"}, {"zmin", "0"}, {"zmax", "0.5"}})});
    Scattered3 f(s.param);
    // The box spans x from 1 to 3 and z from 0 to 0.5, which drops the points at x = 0 and x = 7.
    // The query at the origin therefore takes the value at x = 1, and the dump lists only the two
    // points left. It also replaces the longer dump that the first child wrote to the same name.
    ExpectVector(Eval(f, *box, 10, {0, 0, 0}), {2, -3.25, 0}, 1e-15, "bbox");
    EXPECT_EQ(ReadFile(dump), "x,y,z,flow:0,flow:1,flow:2\n1,0,0,2,-3.25,0\n3,0,0.5,4,0.333333,7\n");
  });
  // The dump is written beside its name and renamed onto it: no temporary
  // stays in its folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
        << entry.path();
}

TEST_F(ScatteredDataFunction, Refusals) {
  const std::string file = CloudFile(dir_, {{0, 0, 0, 1, 2, 3}, {1, 0, 0, 2, 4, 6}});
  const std::string empty = CloudFile(dir_, {}, "empty.csv");
  const std::string dump = dir_.File("dump.csv");
  auto box = Box(10);
  InChild([&] {
    // Without knnLib every load writes the dump, then fails.
    const FunctionSetup s = CsvSetup(file, {}, {El("dump", {{"fileName", dump}})});
    Scattered3 f(s.param);
    // Two rounds, with the dump deleted before each: its return in the second round proves that a
    // failed load is repeated on the next evaluation and not remembered as done.
    for (int i = 0; i < 2; ++i) {
      std::remove(dump.c_str());
      EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0, 0, 0}); }),
                "CGAL not supported! Compile with USE_CGAL=ON. The scattered data quantity "
                "'flow' of the csv reader 'cloud' (file '" + file + "') has no knnLib setting, "
                "whose default needs CGAL: set knnLib to 'nanoflann' on the quantity to "
                "interpolate it with nanoflann");
      EXPECT_EQ(ReadFile(dump), "x,y,z,flow:0,flow:1,flow:2\n0,0,0,1,2,3\n1,0,0,2,4,6\n");
    }
  });
  // An explicit "cgal" is refused as well, with a text that names the setting instead of its
  // absence, so a user can tell the two cases apart.
  InChild([&] {
    const FunctionSetup s = CsvSetup(file, {{"knnLib", "cgal"}});
    Scattered3 f(s.param);
    EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0, 0, 0}); }),
              "CGAL not supported! Compile with USE_CGAL=ON. The scattered data quantity 'flow' "
              "of the csv reader 'cloud' (file '" + file + "') has knnLib 'cgal', which needs "
              "CGAL: set knnLib to 'nanoflann' on the quantity to interpolate it with nanoflann");
  });
  // A file of only its header (one with CR-only line ends is one line).
  for (const std::string& text : {std::string(), std::string("x,y,z,u,v,w\r0,0,0,1,2,3\r")}) {
    // In the text with CR-only line ends the numbers that look like a data row belong to the
    // header line, so no row is left to read.
    WriteFile(empty, text);
    InChild([&] {
      const FunctionSetup s = CsvSetup(empty, NANOFLANN);
      Scattered3 f(s.param);
      EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0, 0, 0}); }),
                "Scattered data quantity 'flow' of the csv reader 'cloud' (file '" + empty +
                    "') holds no data point");
    });
  }
  // The file has points at x = 0 and 1 but the box starts at x = 5. The message adds "inside its
  // bounding box", which separates this case from a file without data.
  InChild([&] {
    const FunctionSetup s = CsvSetup(
        file, NANOFLANN,
        {El("bbox", {{"xmin", "5"}, {"xmax", "6"}, {"ymin", "0"}, {"ymax", "0"}, {"zmin", "0"}, {"zmax", "0"}})});
    Scattered3 f(s.param);
    EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0, 0, 0}); }),
              "Scattered data quantity 'flow' of the csv reader 'cloud' (file '" + file +
                  "') holds no data point inside its bounding box");
  });
  // The folder of the dump does not exist. The evaluation fails even though the data and the
  // library setting would allow the interpolation, and the system's reason ends the message.
  InChild([&] {
    const FunctionSetup s = CsvSetup(file, NANOFLANN, {El("dump", {{"fileName", dir_.File("no/such/dump.csv")}})});
    Scattered3 f(s.param);
    EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0, 0, 0}); }),
              "Could not open scattered data dump file '" + dir_.File("no/such/dump.csv") +
                  "'. No such file or directory");
  });
}

// Finite data and settings whose arithmetic overflows are refused naming
// the quantity, its reader and file and what overflowed: a factor whose
// product with a value is infinite (at the load, before a dump shows it),
// and weights ((r - d) / (r d))^p that overflow in the blend; p = 2 on the
// same cloud blends the constant flow exactly.
TEST_F(ScatteredDataFunction, OverflowingFactorsAndWeightsAreRefused) {
  // A flat 20 by 20 lattice with the spacing 0.01 and the constant flow (2, 0, 0), so a correct
  // blend gives 2 at any query.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      rows.push_back({0.01 * i, 0.01 * j, 0.0, 2.0, 0.0, 0.0});
  const std::string file = CloudFile(dir_, rows);
  const std::string reader = "The scattered data quantity 'flow' of the csv reader 'cloud' (file '" +
                             file + "') overflows at ";
  auto box = Box(10);
  // 2 * 1e308 exceeds the largest double, about 1.8e308. For the exponent, the nearest lattice
  // point (0.05, 0.05, 0) is about 0.0055 away, which makes its weight base roughly 140, and
  // 140^200 is near 1e429.
  const struct {
    Attrs options;
    std::string overflow;
  } refusals[] = {
      {With({{"factor", "1e308"}}),
       "the data point (0, 0, 0): its value 2 times its factor 1e+308 is not a finite number"},
      {With({{"p", "200"}}), "(0.0537, 0.0461, 0.001): the blend of its 20 nearest data points "
                             "with the weights ((r - d) / (r d))^200 is not a finite number"},
  };
  for (const auto& r : refusals)
    InChild([&] {
      const FunctionSetup s = CsvSetup(file, r.options);
      Scattered3 f(s.param);
      // Both cases evaluate the same query, yet the factor's message names the data point (0, 0,
      // 0), the first row: that check runs while loading, the one on the weights while blending.
      EXPECT_EQ(ErrorOf([&] { Eval(f, *box, 10, {0.0537, 0.0461, 0.001}); }),
                reader + r.overflow);
    });
  InChild([&] {
    const FunctionSetup s = CsvSetup(file, With({{"p", "2"}}));
    Scattered3 f(s.param);
    ExpectVector(Eval(f, *box, 10, {0.0537, 0.0461, 0.001}), {2.0, 0.0, 0.0}, 1e-14, "p = 2");
  });
}

TEST_F(ScatteredDataFunction, CoincidentNeighboursAndShortValues) {
  // Three points at the query, one far: the nearest value, not 0/0. The
  // quantity maps x and y only: z counts 0.
  const std::string file = CloudFile(
      dir_, {{1, 1, 1, 5, 6, 9}, {1, 1, 1, 5, 6, 9}, {1, 1, 1, 5, 6, 9}, {4, 4, 4, 0, 0, 0}});
  // A box of a power-of-two size maps the query exactly onto the points.
  auto box = Box(16);
  InChild([&] {
    // All three neighbours have the distance 0, so r would be 0 too and the weight formula would
    // divide zero by zero.
    const FunctionSetup s = CsvSetup(file, With({{"numNeighbors", "3"}}));
    Scattered3 f(s.param);
    ExpectVector(Eval(f, *box, 16, {1, 1, 1}), {5, 6, 9}, 0, "coincident");
  });
  InChild([&] {
    // The file holds 9 in the third value column, but with two components mapped the result still
    // has three entries and the last is 0. The query's z lies off the points, which does no harm:
    // a single neighbour's value is taken unweighted.
    const FunctionSetup s = CsvSetup(file, With({{"numNeighbors", "1"}}), {}, {Comp("x", "3"), Comp("y", "4")});
    Scattered3 f(s.param);
    ExpectVector(Eval(f, *box, 16, {1, 1, 1.2}), {5, 6, 0}, 0, "two components");
  });
}

TEST_F(ScatteredDataFunction, CsvtStepChangeGivesTheNewValues) {
  // The geometry has two columns only, so the points lie in the plane z = 0, as the dump below
  // confirms.
  WriteFile(dir_.File("geometry.csv"), "0,0\n1,0\n0,2\n");
  const std::string org = dir_.File("steps.csv");
  // The organising file names the geometry on its first line and then one value file with its time
  // on each further line.
  WriteFile(org, dir_.File("geometry.csv") + "\n" + dir_.File("s0.csv") + ",0\n" +
                     dir_.File("s1.csv") + ",0.1\n");
  WriteFile(dir_.File("s0.csv"), "1,2\n3,4\n5,6\n");
  // The second step holds ten times the values of the first, so a stale result is easy to tell
  // from a fresh one.
  WriteFile(dir_.File("s1.csv"), "10,20\n30,40\n50,60\n");
  const std::string dump = dir_.File("dump.csv");
  auto box = Box(10);
  InChild([&] {
    Analysis analysis(BasePDEEnums::TRANSIENT);
    Node q = Flow(With({{"numNeighbors", "1"}}),
                  {Comp("x", "0"), Comp("y", "1"), El("dump", {{"fileName", dump}})});
    Node other;
    // One reader and one quantity serve both functions, which lets the test check that each
    // notices a new step by itself.
    Node param = FunctionNode({CsvtReader("steps", org, {q})}, &other);
    // The step is set before the first evaluation, because the evaluation loads the values that
    // belong to the current step.
    analysis.MoveTo(1, 0.0);
    Scattered3 f(param), g(other);
    // The point (1, 0) is nearest, so the second row (3, 4) is expected; the next query is nearest
    // to (0, 2) and gets the third row (5, 6). The third component is not mapped and stays 0.
    ExpectVector(Eval(f, *box, 10, {0.9, 0.1, 0}), {3, 4, 0}, 0, "step 1");
    ExpectVector(Eval(f, *box, 10, {0.1, 1.9, 0}), {5, 6, 0}, 0, "step 1, same data");
    ExpectVector(Eval(g, *box, 10, {0.1, 1.9, 0}), {5, 6, 0}, 0, "second function, step 1");
    // Only the analysis moves on; nothing is called on f or g, so their next evaluation has to
    // detect the change.
    analysis.MoveTo(2, 0.1);
    ExpectVector(Eval(f, *box, 10, {0.9, 0.1, 0}), {30, 40, 0}, 0, "step 2");
    // The dump was written again for the new step. Its value columns follow the two mapped
    // components, while the coordinates still fill three columns.
    EXPECT_EQ(ReadFile(dump), "x,y,z,flow:0,flow:1\n0,0,0,10,20\n1,0,0,30,40\n0,2,0,50,60\n");
    // The second function on the reader sees the new values too, though
    // the reader read them for the first.
    ExpectVector(Eval(g, *box, 10, {0.1, 1.9, 0}), {50, 60, 0}, 0, "second function");
  });
}

TEST_F(ScatteredDataFunction, DivergenceIn3DAnd2D) {
  // Data points at the finite-difference offsets around the query point,
  // with a linear field: the stencil is exact.
  const double size = 1e4, c = 5000;
  std::vector<std::vector<double>> rows3, rows2;
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      // The lattice is centred on the middle of the box, where the local coordinate is 2 * 5000 /
      // 10000 - 1 = 0 and the mapping is exact.
      const double x = c + i, y = c + j;
      rows2.push_back({x, y, 0, 2 * x, 3 * y, 0});
      for (int k = -2; k <= 2; ++k) {
        const double z = c + k;
        // The field (2x, 3y, -z) has the divergence 2 + 3 - 1 = 4; the flat cloud with (2x, 3y, 0)
        // has 5.
        rows3.push_back({x, y, z, 2 * x, 3 * y, -z});
      }
    }
  const std::string file3 = CloudFile(dir_, rows3, "cloud3.csv");
  const std::string file2 = CloudFile(dir_, rows2, "cloud2.csv");
  InChild([&] {
    // The log has to exist before the derivative is set, because the warning is issued by that
    // call and not by the evaluation.
    WarningLog warnings;
    auto box = Box(size);
    const FunctionSetup s = CsvSetup(file3, NANOFLANN);
    Scattered3 f(s.param);
    // Switches the function from vector to scalar, which is also why a second call further down is
    // refused.
    f.SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE);
    EXPECT_EQ(f.GetDimType(), CoefFunction::SCALAR);
    ASSERT_EQ(warnings.Messages().size(), 1u);
    EXPECT_EQ(warnings.Messages()[0], "Scattered Data Interpolation is currently very sensitive "
                                      "when it comes to divergences! Use with special care!");
    double d = 0;
    f.GetScalar(d, At(*box, size, {c, c, c}));
    // The tolerance is loose compared with the other tests because the stencil subtracts values
    // near 10000 to get differences of a few units.
    EXPECT_NEAR(d, 4.0, 1e-6);
    EXPECT_EQ(f.GetDimType(), CoefFunction::SCALAR);
    EXPECT_EQ(ErrorOf([&] { f.SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE); }),
              "CoefFunctionScatteredData: VECTOR_DIVERGENCE is not a valid operator for scalar "
              "coefFunction");
  });
  InChild([&] {
    WarningLog warnings;
    auto square = Box(size, 2);
    const FunctionSetup s = CsvSetup(file2, NANOFLANN);
    Scattered3 f(s.param);
    // A two-dimensional point is searched with z = 0.
    ExpectVector(Eval(f, *square, size, {c + 1, c - 2}), {2 * (c + 1), 3 * (c - 2), 0}, 1e-15, "2-D");
    f.SetDerivativeOperation(CoefFunction::VECTOR_DIVERGENCE);
    double d = 0;
    // The element is two-dimensional, so the expected sum has the x and y parts only: 2 + 3 = 5.
    f.GetScalar(d, At(*square, size, {c, c}));
    EXPECT_NEAR(d, 5.0, 1e-6) << "two directions for a two-dimensional element";
  });
}

} // namespace
} // namespace Tessaron::Test

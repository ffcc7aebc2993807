// 10^5 queries (k = 20) of CoefFunctionScatteredData<double, 3> through
// GetVector on clouds of 10^4, 10^5 and 10^6 random points, against scipy's
// cKDTree.query(workers=1) plus numpy's weighting on the same cloud and
// queries, in one run. Prints one "key: value" line per figure (best of
// three; the first load, which reads the file and builds the tree, is not
// timed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunctionScatteredData.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataTestSupport.hh"
#include "support/StartupTables.hh"

using namespace Tessaron;

namespace {

// Also the divisor for the time per query: a best time of 0.5 s gives 1e6 * 0.5 / 100000 = 5
// microseconds.
constexpr UInt numQueries = 100'000;
constexpr int repetitions = 3;
const std::vector<UInt> sizes = {10'000, 100'000, 1'000'000};

using namespace Test::ScatteredParams;

//! A CSV reader "cloudN" of the file with the quantity "flowN".
Node Reader(UInt n, const std::string& file) {
  // The size makes the ids unique, such as "cloud10000" and "flow10000". The quantityId built in
  // main has to match the latter. The column numbers 0 to 5 follow the order in which main writes
  // the CSV file.
  const std::string id = std::to_string(n);
  return El("csv", {{"id", "cloud" + id}, {"fileName", file}},
            {El("coordinates", {}, {Comp("x", "0"), Comp("y", "1"), Comp("z", "2")}),
             El("quantity", {{"id", "flow" + id}, {"knnLib", "nanoflann"}, {"numNeighbors", "20"}},
                {Comp("x", "3"), Comp("y", "4"), Comp("z", "5")})});
}

// Writes the bare memory of the elements without a header, so the reading side must know the type
// and the number of columns. The temporary stream closes at the end of the statement, so the file
// is complete before another process opens it.
template <class T> void WriteRaw(const std::string& path, const std::vector<T>& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * sizeof(T)));
}

} // namespace

int main() {
  try {
    Test::InitStartupTables();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vrt_scattered_bench";
    std::filesystem::create_directories(dir);
    // The fixed seed makes the random sequence repeatable. Clouds and queries draw from the same
    // generator in turn, so changing a size also changes the later clouds and the query points.
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0), val(-1.0, 1.0);

    // The clouds: a CSV file for the reader, the same doubles for scipy.
    std::vector<Node> readers;
    for (UInt n : sizes) {
      const std::string csv = (dir / ("cloud" + std::to_string(n) + ".csv")).string();
      // Six doubles per point, position first and then the vector value: 10000 points take 60000
      // entries. Point i starts at entry 6 * i.
      std::vector<double> raw(6 * std::size_t(n));
      std::FILE* out = std::fopen(csv.c_str(), "w");
      if (!out)
        throw std::runtime_error("cannot write " + csv);
      std::fputs("x,y,z,vx,vy,vz\n", out);
      for (UInt i = 0; i < n; ++i) {
        // Positions lie in [0, 1), the same cube the queries are taken from, and the values in
        // [-1, 1).
        for (UInt c = 0; c < 6; ++c)
          raw[6 * i + c] = c < 3 ? unit(gen) : val(gen);
        // Seventeen digits let the text be read back as the same doubles that go into the raw
        // file, so both sides work on equal data.
        std::fprintf(out, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", raw[6 * i], raw[6 * i + 1],
                     raw[6 * i + 2], raw[6 * i + 3], raw[6 * i + 4], raw[6 * i + 5]);
      }
      // Closing flushes the text, which must be complete before the reader loads the file.
      std::fclose(out);
      WriteRaw((dir / ("cloud" + std::to_string(n) + ".f64")).string(), raw);
      readers.push_back(Reader(n, csv));
    }
    // Each node is kept twice: in children, as part of the tree, and in params, where its index
    // matches the one in sizes so that the timing loop can pick it.
    std::vector<Node> params;
    std::vector<Node> children{El("fileFormats", {}, {El("scatteredData", {}, readers)})};
    for (UInt n : sizes) {
      params.push_back(El("scatteredData", {{"quantityId", "flow" + std::to_string(n)}}));
      children.push_back(params.back());
    }
    // Joins the readers and the scatteredData nodes into one tree. It is not named again but stays
    // in scope until the loop over the clouds is done.
    const Node root = El("root", {}, children);

    // The unit cube as one hexahedron; the queries are mapped points in it.
    auto grid = std::make_shared<GridVRT>(3, nullptr, nullptr, "default");
    grid->RegisterRegion("cube", false);
    grid->AddNodes(8);
    // The corners are numbered with x fastest, then y, then z: i = 1, j = 0, k = 1 is node 6.
    for (UInt k = 0, node = 1; k < 2; ++k)
      for (UInt j = 0; j < 2; ++j)
        for (UInt i = 0; i < 2; ++i, ++node) {
          Vector<double> c(3);
          c[0] = i, c[1] = j, c[2] = k;
          grid->SetNodeCoordinate(node, c);
        }
    grid->AddElems(1);
    // The element goes around each face rather than row by row, hence 4 before 3 and 8 before 7:
    // nodes 1, 2, 4, 3 are (0,0), (1,0), (1,1), (0,1) at z = 0.
    grid->SetElemData(1, ET_HEXA8, 0, StdVector<UInt>{1, 2, 4, 3, 5, 6, 8, 7});
    grid->FinishInit();
    std::vector<LocPointMapped> queries(numQueries);
    std::vector<double> queryCoords;
    for (LocPointMapped& lpm : queries) {
      Vector<double> local(3), g;
      // Local coordinates run from -1 to 1, so a draw of 0.75 becomes 0.5.
      for (UInt d = 0; d < 3; ++d)
        local[d] = 2.0 * unit(gen) - 1.0;
      lpm.Set(LocPoint(local), grid->GetElemShapeMap(grid->GetElem(1), false), 0.0);
      // The mapped global position is stored for scipy, so both sides query the same points.
      lpm.GetGlobalCoord(g);
      queryCoords.insert(queryCoords.end(), {g[0], g[1], g[2]});
    }
    // One query file serves all clouds, so it is written once before the loop.
    const std::string queryFile = (dir / "queries.f64").string();
    WriteRaw(queryFile, queryCoords);

    int rc = 0;
    for (UInt s = 0; s < sizes.size(); ++s) {
      const std::string label = std::to_string(sizes[s]);
      // A new function for each cloud, so each pass needs its own untimed first call before the
      // clock starts.
      CoefFunctionScatteredData<double, 3> f(params[s]);
      Vector<double> v;
      f.GetVector(v, queries[0]);
      // Query q fills entries 3q to 3q + 2, so q = 2 fills 6 to 8. The allocation is outside the
      // timing, but copying the three components is inside it.
      std::vector<double> results(3 * std::size_t(numQueries));
      double best = 1e300;
      for (int r = 0; r < repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (UInt q = 0; q < numQueries; ++q) {
          f.GetVector(v, queries[q]);
          results[3 * q] = v[0], results[3 * q + 1] = v[1], results[3 * q + 2] = v[2];
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      std::cout << "points: " << sizes[s] << "\n"
                << "coef_s_" << label << ": " << best << "\n"
                << "coef_us_per_query_" << label << ": " << 1e6 * best / numQueries << std::endl;
      // The same file is overwritten for each cloud. This works because std::system waits for the
      // script to end before the next pass begins.
      const std::string resultFile = (dir / "results.f64").string();
      WriteRaw(resultFile, results);
      // The arguments are, in order, the cloud, the queries, the number of points, the best time
      // in seconds and the results. The script takes them by position, so the order must match
      // what it reads.
      const std::string command = std::string(VRT_PYTHON) + " " + VRT_BENCH_DIR + "/scipy_reference.py " +
                                  (dir / ("cloud" + label + ".f64")).string() + " " + queryFile + " " +
                                  label + " " + std::to_string(best) + " " + resultFile;
      // The script writes to the same standard output, so the lines above must be out first to
      // keep their order.
      std::cout.flush();
      // A failing reference run is remembered in the exit status, but the remaining sizes are
      // still measured.
      if (std::system(command.c_str()) != 0)
        rc = 1;
    }
    // Done only after the last script has ended, since the scripts read their input from this
    // directory.
    std::filesystem::remove_all(dir);
    return rc;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}

// Reads a text .mesh into a grid, or a CSV point cloud through the
// scattered-data registry, the given number of times and prints the best
// wall-clock seconds and the counts as key: value lines.
//   bench_text_formats mesh FILE.mesh [repeats]
//   bench_text_formats csv FILE.csv [repeats]   (columns x, y, z, u, v, w)
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"
#include "DataInOut/SimInOut/mesh/SimInputMESH.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock is monotonic, so an adjustment of the system time during a run cannot distort
// the difference.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Attributes become child nodes of the element, in list order: Node("comp", {{"dof", "x"}, {"col",
// "0"}}) gives a comp element with two attribute children, the number held as text.
std::shared_ptr<ParamNode> Node(const std::string& name,
                                std::initializer_list<std::pair<const char*, std::string>> attrs) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName(name);
  for (const auto& [key, value] : attrs) {
    auto attr = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
    attr->SetName(key);
    attr->SetValue(value);
    node->AddChild(attr);
  }
  return node;
}

void TimeMesh(const char* file, int repeats) {
  // Start values above any real timing, so the first run always replaces them.
  double best = 1e300, bestCpu = 1e300;
  UInt nodes = 0, elems = 0;
  for (int r = 0; r < repeats; ++r) {
    // Both clocks start before the reader is constructed, so its construction, InitModule and the
    // grid's construction count along with ReadMesh. The destructors run after the times are taken
    // and stay out.
    const Clock::time_point t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    SimInputMESH reader(file, nullptr, nullptr);
    reader.InitModule();
    GridVRT grid(reader.GetDim(), nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    best = std::min(best, Seconds(t0));
    // The two minima are taken independently and may come from different runs. CPU time sums over
    // the threads of the process, so it can exceed the wall time.
    bestCpu = std::min(bestCpu, double(std::clock() - c0) / CLOCKS_PER_SEC);
    nodes = grid.GetNumNodes();
    elems = grid.GetNumElems();
  }
  std::printf("mesh_read_s: %.6f\nmesh_read_cpu_s: %.6f\nnodes: %u\nelems: %u\n", best, bestCpu,
              nodes, elems);
}

void TimeCsv(const char* file, int repeats) {
  auto csv = Node("csv", {{"id", "bench"}, {"fileName", file}});
  auto coords = Node("coordinates", {});
  auto quantity = Node("quantity", {{"id", "w"}});
  const char* dofs[3] = {"x", "y", "z"};
  for (int c = 0; c < 3; ++c) {
    coords->AddChild(Node("comp", {{"dof", dofs[c]}, {"col", std::to_string(c)}}));
    // Coordinates use columns 0 to 2 and the quantity columns 3 to 5: for c = 1, dof y is column 1
    // of the point and column 4 of the value.
    quantity->AddChild(Node("comp", {{"dof", dofs[c]}, {"col", std::to_string(c + 3)}}));
  }
  csv->AddChild(coords);
  csv->AddChild(quantity);
  auto scattered = Node("scatteredData", {});
  scattered->AddChild(csv);
  // The registry is static state, so it is set up once, outside the timed loop. The name requested
  // must equal the id given to the quantity element above.
  ScatteredDataReader::CreateReaders(scattered);
  ScatteredDataReader::RequestQuantity("w");
  double best = 1e300, bestCpu = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const Clock::time_point t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    ScatteredDataReader::ReadData(false);
    best = std::min(best, Seconds(t0));
    bestCpu = std::min(bestCpu, double(std::clock() - c0) / CLOCKS_PER_SEC);
  }
  ScatteredDataReader::Table points, values;
  ScatteredDataReader::GetData("w", points, values);
  double sum = 0.0;
  for (const auto& v : values)
    sum += v[0] + v[1] + v[2];
  // 17 significant digits reproduce a double exactly, so sums of two runs can be compared as text.
  std::printf("csv_read_s: %.6f\ncsv_read_cpu_s: %.6f\npoints: %zu\nvalue_sum: %.17g\n", best,
              bestCpu, points.size(), sum);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s mesh|csv FILE [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  SetToolEnums();
  Elem::InitShapes();
  try {
    if (std::string(argv[1]) == "mesh")
      TimeMesh(argv[2], repeats);
    else
      TimeCsv(argv[2], repeats);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

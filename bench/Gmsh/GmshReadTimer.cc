// Reads a .msh file with the Gmsh reader into a grid, the given number of
// times, and prints the best wall-clock seconds of the file scan
// (InitModule) and of the transfer into the grid (ReadMesh), and the counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.msh [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  SetToolEnums();
  Elem::InitShapes();
  double bestScan = 1e300, bestGrid = 1e300;
  UInt nodes = 0, elems = 0;
  try {
    for (int r = 0; r < repeats; ++r) {
      const Clock::time_point t0 = Clock::now();
      SimInputGmsh reader(argv[1], nullptr, nullptr);
      reader.InitModule();
      const Clock::time_point t1 = Clock::now();
      GridVRT grid(reader.GetDim() == 3 ? 3 : 2, nullptr, nullptr, "default");
      reader.ReadMesh(&grid);
      const Clock::time_point t2 = Clock::now();
      bestScan = std::min(bestScan, std::chrono::duration<double>(t1 - t0).count());
      bestGrid = std::min(bestGrid, std::chrono::duration<double>(t2 - t1).count());
      nodes = grid.GetNumNodes();
      elems = grid.GetNumElems();
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("{\"scan\": %.6f, \"grid\": %.6f, \"nodes\": %u, \"elems\": %u}\n", bestScan,
              bestGrid, nodes, elems);
  return 0;
}

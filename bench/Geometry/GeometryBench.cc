// Grid completion of a large tetrahedral mesh, timed. run_bench.py makes the
// mesh with gmsh, times the numpy reference on the same mesh and calls this
// program with the raw arrays:
//   bench_Geometry nodes.f64 tets.i32 tris.i32
// (node coordinates n x 3, tetrahedra m x 4 and boundary triangles k x 3,
// node numbers from 1). Prints the fill and completion times in seconds and
// the number of boundary triangles with exactly one volume neighbour.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "support/RawFiles.hh"

using namespace Tessaron;
using Tessaron::Bench::ReadRaw;
using Tessaron::Bench::Seconds;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: bench_Geometry nodes.f64 tets.i32 tris.i32\n";
    return 2;
  }
  try {
    SetToolEnums();
    Elem::InitShapes();
    const auto nodes = ReadRaw<double>(argv[1]);
    const auto tets = ReadRaw<std::int32_t>(argv[2]);
    const auto tris = ReadRaw<std::int32_t>(argv[3]);

    auto start = std::chrono::steady_clock::now();
    GridVRT grid(3, nullptr, nullptr, "default");
    grid.RegisterRegion("volume", false);
    grid.RegisterRegion("boundary", false);
    const UInt numNodes = static_cast<UInt>(nodes.size() / 3);
    grid.AddNodes(numNodes);
    Vector<double> c(3);
    for (UInt i = 0; i < numNodes; ++i) {
      c[0] = nodes[3 * i];
      c[1] = nodes[3 * i + 1];
      c[2] = nodes[3 * i + 2];
      grid.SetNodeCoordinate(i + 1, c);
    }
    const UInt numTets = static_cast<UInt>(tets.size() / 4), numTris = static_cast<UInt>(tris.size() / 3);
    grid.AddElems(numTets + numTris);
    StdVector<UInt> connect(4);
    for (UInt e = 0; e < numTets; ++e) {
      for (UInt k = 0; k < 4; ++k)
        connect[k] = static_cast<UInt>(tets[4 * e + k]);
      grid.SetElemData(e + 1, ET_TET4, 0, connect);
    }
    connect.Resize(3);
    for (UInt e = 0; e < numTris; ++e) {
      for (UInt k = 0; k < 3; ++k)
        connect[k] = static_cast<UInt>(tris[3 * e + k]);
      grid.SetElemData(numTets + e + 1, ET_TRIA3, 1, connect);
    }
    const double fill = Seconds(start);

    start = std::chrono::steady_clock::now();
    grid.FinishInit();
    const double finish = Seconds(start);

    StdVector<SurfElem*> surf;
    grid.GetSurfElems(surf, 1);
    UInt oneNeighbour = 0;
    for (const SurfElem* s : surf)
      oneNeighbour += s->volElems[0] != nullptr && s->volElems[1] == nullptr;
    std::cout << "fill " << fill << "\nfinishInit " << finish << "\nboundary " << oneNeighbour
              << "\n";
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

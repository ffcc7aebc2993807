// Mesh searches on a large tetrahedral mesh, timed. run_bench.py makes the
// meshes with gmsh, times the scipy and numpy references in the same run
// and calls this program with raw arrays:
//   bench_MeshSearch search nodes.f64 tets.i32 points.f64 out.i32
//     element search and nearest-node queries at the points; writes per
//     point the element found (0: none) and the nearest node
//   bench_MeshSearch topology nodes.f64 tets.i32
//     edge and face numbering
// (nodes n x 3, tetrahedra m x 4 with node numbers from 1, points p x 3).
// Prints one "key: value" line per figure, times in seconds.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "support/RawFiles.hh"
#include "support/RawGrid.hh"

using namespace Tessaron;
using Tessaron::Bench::ReadRaw;
using Tessaron::Bench::Seconds;

namespace {

void Search(GridVRT& grid, const char* pointsFile, const char* outFile) {
  const auto raw = ReadRaw<double>(pointsFile);
  StdVector<Vector<double>> points(static_cast<UInt>(raw.size() / 3));
  for (UInt i = 0; i < points.GetSize(); ++i) {
    points[i] = Vector<double>(3, 0.0);
    for (UInt d = 0; d < 3; ++d)
      points[i][d] = raw[3 * i + d];
  }
  StdVector<LocPoint> locs;
  StdVector<const Elem*> elems;
  auto start = std::chrono::steady_clock::now();
  grid.GetElemsAtGlobalCoords(points, locs, elems, {}, 0.001, 0.01, false, false);
  std::cout << "elem_search_s: " << Seconds(start) << "\n";
  // Again with the cached boxes.
  start = std::chrono::steady_clock::now();
  grid.GetElemsAtGlobalCoords(points, locs, elems, {}, 0.001, 0.01, false, false);
  std::cout << "elem_search_cached_s: " << Seconds(start) << "\n";

  start = std::chrono::steady_clock::now();
  grid.InitKDTrees(true);
  std::cout << "node_tree_build_s: " << Seconds(start) << "\n";
  std::vector<std::int32_t> out(2 * points.GetSize());
  start = std::chrono::steady_clock::now();
  for (UInt i = 0; i < points.GetSize(); ++i)
    out[2 * i + 1] = static_cast<std::int32_t>(grid.SearchKDTree(true, points[i], 1e-9));
  std::cout << "nearest_node_query_s: " << Seconds(start) << "\n";
  for (UInt i = 0; i < points.GetSize(); ++i)
    out[2 * i] = elems[i] ? static_cast<std::int32_t>(elems[i]->elemNum) : 0;
  std::ofstream(outFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * 4));
}

void Topology(GridVRT& grid) {
  const auto start = std::chrono::steady_clock::now();
  grid.MapEdges();
  grid.MapFaces();
  std::cout << "map_edges_faces_s: " << Seconds(start) << "\n";
  std::cout << "edges: " << grid.GetNumEdges() << "\nfaces: " << grid.GetNumFaces() << "\n";
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "search" && argc == 6) || (mode == "topology" && argc == 4))) {
    std::cerr << "usage: bench_MeshSearch search nodes.f64 tets.i32 points.f64 out.i32\n"
                 "       bench_MeshSearch topology nodes.f64 tets.i32\n";
    return 2;
  }
  try {
    SetToolEnums();
    Elem::InitShapes();
    auto start = std::chrono::steady_clock::now();
    auto grid = Tessaron::Bench::MakeRawGrid(argv[2], argv[3], ET_TET4, 4);
    std::cout << "grid_fill_s: " << Seconds(start) << "\n";
    if (mode == "search")
      Search(*grid, argv[4], argv[5]);
    else
      Topology(*grid);
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

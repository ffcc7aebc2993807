#ifndef TESSARON_BENCH_SUPPORT_RAWGRID_HH
#define TESSARON_BENCH_SUPPORT_RAWGRID_HH

// A finished grid (three-dimensional unless told) of one region "volume" and
// one element type from the raw node coordinates (x, y, z per node) and
// 1-based connectivities that the benchmark scripts write.

#include <cstdint>
#include <memory>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "support/RawFiles.hh"

namespace Tessaron::Bench {

inline std::unique_ptr<GridVRT> MakeRawGrid(const char* nodesFile, const char* elemsFile, FEType type,
                                            UInt nodesPerElem, UInt dim = 3) {
  const auto nodes = ReadRaw<double>(nodesFile);
  const auto elems = ReadRaw<std::int32_t>(elemsFile);
  auto grid = std::make_unique<GridVRT>(dim, nullptr, nullptr, "default");
  grid->RegisterRegion("volume", false);
  const UInt numNodes = static_cast<UInt>(nodes.size() / 3);
  grid->AddNodes(numNodes);
  Vector<double> c(3);
  for (UInt i = 0; i < numNodes; ++i) {
    for (UInt d = 0; d < 3; ++d)
      c[d] = nodes[3 * i + d];
    grid->SetNodeCoordinate(i + 1, c);
  }
  const UInt numElems = static_cast<UInt>(elems.size() / nodesPerElem);
  grid->AddElems(numElems);
  StdVector<UInt> connect(nodesPerElem);
  for (UInt e = 0; e < numElems; ++e) {
    for (UInt k = 0; k < nodesPerElem; ++k)
      connect[k] = static_cast<UInt>(elems[std::size_t(nodesPerElem) * e + k]);
    grid->SetElemData(e + 1, type, 0, connect);
  }
  grid->FinishInit();
  return grid;
}

} // namespace Tessaron::Bench

#endif

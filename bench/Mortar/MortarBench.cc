// Mortar intersection of two triangulated unit squares (n1 x n1 and n2 x n2
// cells, each split along alternating diagonals) that meet at z = 0, as the
// tops of two wedge blocks. Prints `key: value` lines: the pieces, the pairs
// of positive area, their area sum and the seconds of the interface's set-up
// and intersection on one thread and on all threads. run_bench.py runs shapely on the same
// triangles in the same run.
//
// usage: bench_Mortar [n1 [n2]]   (defaults 200 and 199)
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <vector>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "Domain/Mesh/NcSurfElemList.hh"
#include "General/Environment.hh"

using namespace Tessaron;

namespace {

// Counter-clockwise triangles of the n x n square cells, node numbers from base + 1.
void Triangles(UInt n, UInt base, std::vector<std::vector<UInt>>& cells) {
  for (UInt j = 0; j < n; ++j)
    for (UInt i = 0; i < n; ++i) {
      const UInt q[4] = {base + j * (n + 1) + i + 1, base + j * (n + 1) + i + 2,
                         base + (j + 1) * (n + 1) + i + 2, base + (j + 1) * (n + 1) + i + 1};
      if ((i + j) % 2 == 0) {
        cells.push_back({q[0], q[1], q[2]});
        cells.push_back({q[0], q[2], q[3]});
      } else {
        cells.push_back({q[0], q[1], q[3]});
        cells.push_back({q[1], q[2], q[3]});
      }
    }
}

// Two wedge blocks below and above z = 0; regions 0 lower, 1 upper, 2 primary
// (the lower block's top), 3 secondary (the upper block's bottom).
std::unique_ptr<GridVRT> Blocks(UInt n1, UInt n2, std::shared_ptr<ParamNode> param) {
  auto grid = std::make_unique<GridVRT>(3, param, nullptr, "default");
  for (const char* name : {"lower", "upper", "primary", "secondary"})
    grid->RegisterRegion(name, false);
  struct Block {
    UInt n;
    double z0;
    RegionIdType vol, surf;
  };
  const Block blocks[2] = {{n1, -1.0, 0, 2}, {n2, 0.0, 1, 3}};
  UInt numNodes = 0;
  for (const Block& b : blocks)
    numNodes += 2 * (b.n + 1) * (b.n + 1);
  grid->AddNodes(numNodes);
  std::vector<std::pair<FEType, std::pair<RegionIdType, std::vector<UInt>>>> elems;
  UInt base = 0;
  Vector<double> c(3);
  for (const Block& b : blocks) {
    const UInt layer = (b.n + 1) * (b.n + 1);
    for (UInt l = 0; l < 2; ++l)
      for (UInt j = 0; j <= b.n; ++j)
        for (UInt i = 0; i <= b.n; ++i) {
          c[0] = double(i) / b.n, c[1] = double(j) / b.n, c[2] = b.z0 + l;
          grid->SetNodeCoordinate(base + l * layer + j * (b.n + 1) + i + 1, c);
        }
    std::vector<std::vector<UInt>> cells;
    Triangles(b.n, base, cells);
    const UInt top = b.z0 < 0 ? layer : 0; // the layer at z = 0
    for (const auto& cell : cells) {
      elems.push_back({ET_WEDGE6, {b.vol, {cell[0], cell[1], cell[2], cell[0] + layer, cell[1] + layer,
                                           cell[2] + layer}}});
      elems.push_back({ET_TRIA3, {b.surf, {cell[0] + top, cell[1] + top, cell[2] + top}}});
    }
    base += 2 * layer;
  }
  grid->AddElems(UInt(elems.size()));
  for (UInt e = 0; e < elems.size(); ++e)
    grid->SetElemData(e + 1, elems[e].first, elems[e].second.first,
                      StdVector<UInt>(elems[e].second.second.begin(), elems[e].second.second.end()));
  grid->FinishInit();
  return grid;
}

// A fresh grid whose interface (set-up and intersection) is built on the
// given number of threads; seconds gets the time of that step.
std::unique_ptr<GridVRT> Intersected(UInt n1, UInt n2, std::shared_ptr<ParamNode> param, int threads,
                                     double& seconds) {
  std::cout.setstate(std::ios::failbit); // the completion's report lines
  auto grid = Blocks(n1, n2, param);
  omp_set_num_threads(threads);
  const auto t0 = std::chrono::steady_clock::now();
  grid->ReadNcInterfaces();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout.clear();
  return grid;
}

} // namespace

int main(int argc, char** argv) {
  const UInt n1 = argc > 1 ? UInt(std::atoi(argv[1])) : 200;
  const UInt n2 = argc > 2 ? UInt(std::atoi(argv[2])) : 199;
  SetToolEnums();
  Elem::InitShapes();
  auto param = Xerces::ParseString(
      "<sim><domain><ncInterfaceList><ncInterface><name>iface</name><primarySide>primary</primarySide>"
      "<secondarySide>secondary</secondarySide><forceXValue></forceXValue><forceYValue></forceYValue>"
      "<forceZValue></forceZValue><tolAbs>1e-10</tolAbs><tolRel>1e-8</tolRel>"
      "<minRelSideLength>1e-8</minRelSideLength><coincidenceRadius>0</coincidenceRadius>"
      "<tolBbox>0</tolBbox><passiveGeomUpdate>no</passiveGeomUpdate></ncInterface>"
      "</ncInterfaceList></domain></sim>");
  const int all = omp_get_max_threads();
  double many = 0.0, one = 0.0;
  Intersected(n1, n2, param, all, many);
  auto grid = Intersected(n1, n2, param, 1, one);
  auto& iface = dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]);

  // Area per (primary, secondary) pair from the pieces' corners.
  std::map<std::pair<UInt, UInt>, double> pairs;
  auto list = iface.GetElemList();
  double sum = 0.0;
  for (UInt i = 0; i < list->GetSize(); ++i) {
    auto* piece = dynamic_cast<MortarNcSurfElem*>(list->GetNcSurfElem(i));
    double area = 0.0;
    const UInt k = piece->connect.GetSize();
    for (UInt a = 0; a < k; ++a) {
      Vector<double> p, q;
      grid->GetNodeCoordinate(p, piece->connect[a], false);
      grid->GetNodeCoordinate(q, piece->connect[(a + 1) % k], false);
      area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
    }
    pairs[{piece->primaryElem->elemNum, piece->secondaryElem->elemNum}] += std::abs(area);
    sum += std::abs(area);
  }
  UInt positive = 0;
  for (const auto& entry : pairs)
    positive += entry.second > 1e-12 ? 1 : 0;
  std::cout << std::setprecision(15) << "primary_triangles: " << 2 * n1 * n1 << "\n"
            << "secondary_triangles: " << 2 * n2 * n2 << "\n"
            << "pieces: " << list->GetSize() << "\n"
            << "pairs: " << positive << "\n"
            << "area_sum: " << sum << "\n"
            << "seconds_1_thread: " << one << "\n"
            << "threads: " << all << "\n"
            << "seconds_all_threads: " << many << "\n";
  return 0;
}

// Equation numbering of a second-order Lagrange space on hexahedra, timed
// step by step: edge and face numbering of the grid, the carriers of the
// vertices, edges, faces and interiors (AssignNodes), and the two numbering
// phases. Prints one "key: value" line per figure; run_bench.py times numpy
// on the same mesh in the same run.
//
// usage: bench_FeSpace nodes.f64 hexes.i32 [eqns.i32]
// With a third file, the equations of every element (27 per element, in
// the element's carrier order) are written there for the script's check.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>

#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "General/Environment.hh"
#include "support/RawFiles.hh"
#include "support/RawGrid.hh"
#include "support/ScalarFunction.hh"

using namespace Tessaron;
using Tessaron::Bench::ReadRaw;
using Tessaron::Bench::Seconds;

namespace {

//! A space with one element for every grid element, numbered with virtual nodes.
class BenchSpace : public FeSpace {
public:
  BenchSpace(Grid* grid, BaseFE* fe)
      : FeSpace(std::make_shared<ParamNode>(), std::make_shared<ParamNode>(ParamNode::INSERT), grid), fe_(fe) {
    spaceType = SPACE_H1;
    polyType = POLY_LAGRANGE;
    useVirtualNodes = 1;
  }
  BaseFE* GetFe(UInt) override { return fe_; }
  BaseFE* GetFe(const EntityIterator&, IntScheme::IntegMethod&, IntegOrder&) override { return fe_; }
  BaseFE* GetFe(const EntityIterator&) override { return fe_; }
  void SetRegionMapping(RegionIdType, int, const ApproxOrder&, std::shared_ptr<ParamNode>) override {}
  void SetDefaultIntegration(std::shared_ptr<ParamNode>) override {}
  void SetDefaultApproximation(std::shared_ptr<ParamNode>) override {}
  void SetSpectralRegions() override {}
  void Finalize() override {}
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                         std::shared_ptr<BaseFeFunction>, std::map<int, std::complex<double>>&, bool,
                         const std::set<UInt>&, bool) override {}
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                         std::shared_ptr<BaseFeFunction>, std::map<int, double>&, bool, const std::set<UInt>&,
                         bool) override {}
  bool HasSameApprox(std::shared_ptr<EntityList>, std::shared_ptr<FeSpace>) override { return false; }

private:
  BaseFE* fe_;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: bench_FeSpace nodes.f64 hexes.i32 [eqns.i32]\n";
    return 2;
  }
  try {
    SetToolEnums();
    Elem::InitShapes();
    auto start = std::chrono::steady_clock::now();
    auto grid = Tessaron::Bench::MakeRawGrid(argv[1], argv[2], ET_HEXA8, 8);
    std::cout << "grid_fill_s: " << Seconds(start) << "\n";

    FeH1LagrangeHexVar fe;
    fe.SetOrder(2);
    auto space = std::make_shared<BenchSpace>(grid.get(), &fe);
    auto list = std::make_shared<ElemList>(grid.get());
    list->SetRegion(0);
    auto fn = Tessaron::Bench::MakeScalarFunction(space, grid.get(), list);

    start = std::chrono::steady_clock::now();
    grid->MapEdges();
    grid->MapFaces();
    std::cout << "map_edges_faces_s: " << Seconds(start) << "\n";
    start = std::chrono::steady_clock::now();
    space->AssignNodes();
    std::cout << "assign_nodes_s: " << Seconds(start) << "\n";
    start = std::chrono::steady_clock::now();
    space->MarkDirichletDofs();
    space->MapNodalEqns(1);
    space->MapNodalEqns(2);
    std::cout << "numbering_phases_s: " << Seconds(start) << "\n";
    std::cout << "equations: " << space->GetNumEqns() << "\n";

    if (argc == 4) {
      std::vector<std::int32_t> out;
      out.reserve(std::size_t(27) * grid->GetNumElems());
      StdVector<int> eqns;
      for (UInt e = 1; e <= grid->GetNumElems(); ++e) {
        space->GetElemEqns(eqns, grid->GetElem(e));
        out.insert(out.end(), eqns.begin(), eqns.end());
      }
      std::ofstream(argv[3], std::ios::binary)
          .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * 4));
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

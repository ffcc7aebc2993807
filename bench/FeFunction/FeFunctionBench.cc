// Values of a three-dof Lagrange function at the 8 Gauss points of every
// element of a first-order hexahedral grid (FeFunction<double>::GetVector),
// timed; the mapping of the points is timed on its own so that the
// evaluation's share can be given. Prints one "key: value" line per figure;
// run_bench.py times numpy's gather and einsum with the same shape values
// in the same run and compares the values.
//
// usage: bench_FeFunction nodes.f64 hexes.i32 coefs.f64 shape.f64 values.f64
// coefs.f64 holds three values per node (node-major); shape.f64 receives
// the 8 x 8 shape values (point-major) the evaluation uses, values.f64 the
// values per element, point and dof.
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"
#include "General/Environment.hh"
#include "support/RawFiles.hh"
#include "support/RawGrid.hh"

using namespace Tessaron;
using Tessaron::Bench::ReadRaw;
using Tessaron::Bench::Seconds;

namespace {
template <class T>
void WriteRaw(const char* path, const std::vector<T>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(T)));
}
} // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: bench_FeFunction nodes.f64 hexes.i32 coefs.f64 shape.f64 values.f64\n";
    return 2;
  }
  try {
    SetToolEnums();
    Elem::InitShapes();
    auto grid = Tessaron::Bench::MakeRawGrid(argv[1], argv[2], ET_HEXA8, 8);
    auto param = std::make_shared<ParamNode>(ParamNode::INSERT);
    param->SetName("feSpaceNode");
    auto space = FeSpace::CreateInstance(param, std::make_shared<ParamNode>(ParamNode::INSERT), FeSpace::SPACE_H1,
                                         grid.get());
    space->ReadDefaultRegion();
    auto fn = std::make_shared<FeFunction<double>>(nullptr);
    fn->SetGrid(grid.get());
    fn->SetFeSpace(space);
    space->SetFeFunction(fn);
    auto info = std::make_shared<ResultInfo>();
    info->entryType = ResultInfo::VECTOR;
    for (const char* name : {"x", "y", "z"})
      info->dofNames.Push_back(name);
    fn->SetResultInfo(info);
    auto list = std::make_shared<ElemList>(grid.get());
    list->SetRegion(0);
    fn->AddEntityList(list);
    fn->SetFctId(0);
    space->Finalize();
    fn->Finalize();

    const std::vector<double> coefs = ReadRaw<double>(argv[3]);
    Vector<double>& sol = *fn->GetSingleVector();
    for (const auto& [node, eqns] : space->GetCarrierEqns())
      for (UInt d = 0; d < 3; ++d)
        sol[eqns[d] - 1] = coefs[3 * std::size_t(node - 1) + d];

    StdVector<LocPoint> points;
    StdVector<double> weights;
    grid->GetIntScheme()->GetIntPoints(Elem::GetShapeType(ET_HEXA8), IntScheme::GAUSS, IntegOrder(2), points,
                                       weights);
    const UInt numPoints = points.GetSize();
    std::vector<double> shape;
    FeH1* fe = dynamic_cast<FeH1*>(space->GetFe(1));
    for (UInt q = 0; q < numPoints; ++q) {
      Vector<double> n;
      fe->CalcShFnc(n, points[q].coords, grid->GetElem(1));
      for (UInt i = 0; i < n.GetSize(); ++i)
        shape.push_back(n[i]);
    }
    WriteRaw(argv[4], shape);

    const UInt numElems = grid->GetNumElems();
    LocPointMapped lp;
    // The mapping of the points alone.
    auto start = std::chrono::steady_clock::now();
    for (UInt e = 1; e <= numElems; ++e) {
      std::shared_ptr<ElemShapeMap> map = grid->GetElemShapeMap(grid->GetElem(e), false);
      for (UInt q = 0; q < numPoints; ++q)
        lp.Set(points[q], map, weights[q]);
    }
    const double mapping = Seconds(start);

    std::vector<double> values(std::size_t(numElems) * numPoints * 3);
    Vector<double> v;
    start = std::chrono::steady_clock::now();
    for (UInt e = 1; e <= numElems; ++e) {
      std::shared_ptr<ElemShapeMap> map = grid->GetElemShapeMap(grid->GetElem(e), false);
      for (UInt q = 0; q < numPoints; ++q) {
        lp.Set(points[q], map, weights[q]);
        fn->GetVector(v, lp);
        for (UInt d = 0; d < 3; ++d)
          values[(std::size_t(e - 1) * numPoints + q) * 3 + d] = v[d];
      }
    }
    const double total = Seconds(start);
    WriteRaw(argv[5], values);
    std::cout << "elements: " << numElems << "\n";
    std::cout << "points: " << std::size_t(numElems) * numPoints << "\n";
    std::cout << "mapping_s: " << mapping << "\n";
    std::cout << "mapping_and_getvector_s: " << total << "\n";
    std::cout << "getvector_s: " << total - mapping << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

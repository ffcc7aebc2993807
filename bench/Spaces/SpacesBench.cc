// Two services of the hierarchical spaces, timed for run_bench.py, which
// times numpy/scipy on the same data in the same run. One "key: value" line
// per figure.
//
// usage: bench_Spaces thin nodes.f64 hexes.i32 ratio faces.i32 groups.i32
//   The thin-element face groups of an HCurl space on the HEXA8 mesh of the
//   raw files (FindThinElementGroups with the threshold ratio). Writes the
//   grid's face numbers of every element (6 per element) and the groups
//   (each as its size followed by its face numbers) for the script's check.
//
// usage: bench_Spaces project n p outdir
//   The Dirichlet-value projection of sin(3x) cos(2y) + x y onto the bottom
//   face of the unit square in n x n hexahedra of one layer (QUAD4 surface
//   elements), hierarchical H1 space of order p: the first call (system
//   built, factorised and solved) and a reuse call (right-hand side and
//   solve). Writes the projection matrix (row pointers, columns, values and
//   whether only the upper triangle is stored), its right-hand side and our
//   solution as raw files into outdir.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/SurfElemList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "General/Environment.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/SparseVELAXMatrix.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "support/RawFiles.hh"
#include "support/RawGrid.hh"
#include "support/ScalarFunction.hh"

using namespace Tessaron;
using Tessaron::Bench::Seconds;

namespace {

template <class T>
void WriteRaw(const std::string& path, const T* data, std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count * sizeof(T)));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

template <class T>
void WriteRaw(const std::string& path, const std::vector<T>& data) {
  WriteRaw(path, data.data(), data.size());
}

int Thin(char** argv) {
  auto start = std::chrono::steady_clock::now();
  std::shared_ptr<GridVRT> grid = Tessaron::Bench::MakeRawGrid(argv[2], argv[3], ET_HEXA8, 8);
  std::cout << "grid_fill_s: " << Seconds(start) << "\n";
  start = std::chrono::steady_clock::now();
  auto space = std::make_shared<FeSpaceHCurlHi>(std::make_shared<ParamNode>(),
                                                std::make_shared<ParamNode>(ParamNode::INSERT), grid.get());
  std::cout << "map_edges_faces_s: " << Seconds(start) << "\n";
  space->SetThinElements(std::atof(argv[4]));

  start = std::chrono::steady_clock::now();
  StdVector<StdVector<UInt>> groups;
  space->FindThinElementGroups(groups);
  std::cout << "thin_groups_s: " << Seconds(start) << "\n";
  UInt grouped = 0;
  for (const StdVector<UInt>& group : groups)
    grouped += group.GetSize();
  std::cout << "groups: " << groups.GetSize() << "\n";
  std::cout << "grouped_faces: " << grouped << "\n";

  std::vector<std::int32_t> faces;
  faces.reserve(std::size_t(6) * grid->GetNumElems());
  for (UInt e = 1; e <= grid->GetNumElems(); ++e)
    for (UInt f = 0; f < 6; ++f)
      faces.push_back(static_cast<std::int32_t>(grid->GetElem(e)->Extended()->faces[f]));
  WriteRaw(argv[5], faces);
  std::vector<std::int32_t> flat;
  flat.reserve(groups.GetSize() + grouped);
  for (const StdVector<UInt>& group : groups) {
    flat.push_back(static_cast<std::int32_t>(group.GetSize()));
    flat.insert(flat.end(), group.begin(), group.end());
  }
  WriteRaw(argv[6], flat);
  return 0;
}

//! The unit square in n x n hexahedra of height 1 / n (region volume) with
//! its bottom face as QUAD4 elements (region inlet).
std::shared_ptr<GridVRT> BottomPlate(UInt n) {
  auto grid = std::make_shared<GridVRT>(3, nullptr, nullptr, "default");
  grid->RegisterRegion("volume", false);
  grid->RegisterRegion("inlet", false);
  const UInt layer = (n + 1) * (n + 1);
  grid->AddNodes(2 * layer);
  Vector<double> c(3);
  for (UInt k = 0; k < 2; ++k)
    for (UInt j = 0; j <= n; ++j)
      for (UInt i = 0; i <= n; ++i) {
        c[0] = double(i) / n;
        c[1] = double(j) / n;
        c[2] = double(k) / n;
        grid->SetNodeCoordinate(1 + i + (n + 1) * j + layer * k, c);
      }
  grid->AddElems(2 * n * n);
  UInt elem = 0;
  for (UInt j = 0; j < n; ++j)
    for (UInt i = 0; i < n; ++i) {
      const UInt a = 1 + i + (n + 1) * j, b = a + 1, d = a + n + 1, e = d + 1;
      grid->SetElemData(++elem, ET_HEXA8, 0, StdVector<UInt>{a, b, e, d, a + layer, b + layer, e + layer, d + layer});
      grid->SetElemData(n * n + elem, ET_QUAD4, 1, StdVector<UInt>{a, b, e, d});
    }
  grid->FinishInit();
  return grid;
}

int Project(char** argv) {
  const UInt n = static_cast<UInt>(std::atoi(argv[2]));
  const UInt p = static_cast<UInt>(std::atoi(argv[3]));
  const std::string dir = argv[4];
  BaseDriver driver;
  Domain dom(std::make_shared<ParamNode>(ParamNode::INSERT));
  dom.SetDriver(&driver);
  std::shared_ptr<GridVRT> grid = BottomPlate(n);
  dom.AddGrid("default", grid);
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));

  auto space = std::make_shared<FeSpaceH1Hi>(std::make_shared<ParamNode>(),
                                             std::make_shared<ParamNode>(ParamNode::INSERT), grid.get());
  space->ReadDefaultRegion();
  ApproxOrder approx(3);
  approx.SetIsoOrder(p);
  space->SetRegionMapping(0, 1, approx, space->GetInfoNode()->Get("regionList")->Get("volume"));
  auto volume = std::make_shared<ElemList>(grid.get());
  volume->SetRegion(0);
  auto fn = Tessaron::Bench::MakeScalarFunction(space, grid.get(), volume);
  fn->SetFctId(0);
  space->Finalize();
  auto inlet = std::make_shared<SurfElemList>(grid.get());
  inlet->SetRegion(1);
  auto coef = CoefFunction::GenerateScalar(dom.GetMathParser(), REAL_PART, "sin(3*x)*cos(2*y)+x*y", "0");

  std::map<int, double> vals;
  auto start = std::chrono::steady_clock::now();
  space->MapCoefFctToSpace({inlet}, coef, fn, vals, true, {0}, false);
  std::cout << "first_call_s: " << Seconds(start) << "\n";
  start = std::chrono::steady_clock::now();
  space->MapCoefFctToSpace({inlet}, coef, fn, vals, true, {0}, false);
  std::cout << "reuse_call_s: " << Seconds(start) << "\n";

  const FeSpaceHi::MapContext& ctx = *space->GetMapContexts().begin()->second;
  const auto* mat = dynamic_cast<const SparseVELAXMatrix<double>*>(ctx.algSys_->GetSysMat()->GetPointer(0, 0));
  const auto* rhs = dynamic_cast<const Vector<double>*>(ctx.algSys_->GetRHS()->GetBlock(0));
  const auto* sol = dynamic_cast<const Vector<double>*>(ctx.sol_->GetBlock(0));
  if (mat == nullptr || mat->GetRowPointer() == nullptr || rhs == nullptr || sol == nullptr)
    throw std::runtime_error("the projection system is not a compressed-row system of doubles");
  const UInt rows = mat->GetNumRows();
  std::cout << "unknowns: " << rows << "\n";
  std::cout << "nnz: " << mat->GetNnz() << "\n";
  std::cout << "upper_triangle: " << (mat->GetStorageType() == SPARSE_SYM ? 1 : 0) << "\n";
  WriteRaw(dir + "/rowptr.u32", mat->GetRowPointer(), rows + 1);
  // GetNnz counts both triangles of a symmetric matrix; the arrays hold
  // what the row pointers say.
  const UInt stored = mat->GetRowPointer()[rows];
  WriteRaw(dir + "/cols.u32", mat->GetColPointer(), stored);
  WriteRaw(dir + "/vals.f64", mat->GetDataPointer(), stored);
  std::vector<double> b(rhs->GetSize()), x(sol->GetSize());
  for (UInt i = 0; i < b.size(); ++i)
    b[i] = (*rhs)[i];
  for (UInt i = 0; i < x.size(); ++i)
    x[i] = (*sol)[i];
  WriteRaw(dir + "/rhs.f64", b);
  WriteRaw(dir + "/sol.f64", x);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "thin" && argc == 7) || (mode == "project" && argc == 5))) {
    std::cerr << "usage: bench_Spaces thin nodes.f64 hexes.i32 ratio faces.i32 groups.i32\n"
                 "       bench_Spaces project n p outdir\n";
    return 2;
  }
  try {
    SetToolEnums();
    Elem::InitShapes();
    return mode == "thin" ? Thin(argv) : Project(argv);
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}

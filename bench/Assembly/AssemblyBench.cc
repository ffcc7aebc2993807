// Poisson stiffness through the assembly driver on a large mesh: the graph
// set-up of the driver, the graph finalisation, the creation of the matrix
// and the matrix assembly (element matrices of the gradient form and their
// scatter). The reference (numpy element matrices and scipy's COO to CSR)
// runs in run_bench.py in the same run.
// Usage: bench_Assembly DIR TYPE THREADS, where DIR holds nodes.f64 (x, y, z
// per node) and elems.i32 (1-based nodes per element), TYPE is tria3, tria6
// or tet4 and THREADS the program's thread count. Prints key: value lines.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/ElemList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/Assembly/Assemble.hh"
#include "Forms/Assembly/BiLinFormContext.hh"
#include "Forms/BBInt.hh"
#include "Forms/GradientOperator.hh"
#include "General/Environment.hh"
#include "MatVec/SBM_Matrix.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "support/RawGrid.hh"
#include "support/ScalarFunction.hh"

namespace {

using namespace Tessaron;

std::shared_ptr<ParamNode> Node(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  return node;
}

BiLinearForm* Laplace(UInt dim, std::shared_ptr<CoefFunction> one) {
  if (dim == 2)
    return new BBInt<double, double>(new GradientOperator<FeH1, 2, 1, double>(), one, 1.0, false);
  return new BBInt<double, double>(new GradientOperator<FeH1, 3, 1, double>(), one, 1.0, false);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_Assembly DIR tria3|tria6|tet4 THREADS\n");
    return 1;
  }
  try {
    const std::string dir = argv[1], kind = argv[2];
    numThreads = UInt(std::stoul(argv[3]));
    SetToolEnums();
    Elem::InitShapes();
    const FEType type = kind == "tria3" ? ET_TRIA3 : kind == "tria6" ? ET_TRIA6 : ET_TET4;
    const UInt perElem = type == ET_TRIA3 ? 3 : type == ET_TRIA6 ? 6 : 4;
    const UInt dim = type == ET_TET4 ? 3 : 2;
    Domain dom(Node("info"));
    auto grid = Bench::MakeRawGrid((dir + "/nodes.f64").c_str(), (dir + "/elems.i32").c_str(), type, perElem, dim);

    auto spaceParam = Node("feSpaceNode");
    auto space = FeSpace::CreateInstance(spaceParam, Node("spaceInfo"), FeSpace::SPACE_H1, grid.get(), false);
    space->ReadDefaultRegion();
    auto list = std::make_shared<ElemList>(grid.get());
    list->SetRegion(grid->GetRegionId("volume", false));
    auto fn = Bench::MakeScalarFunction(space, grid.get(), list);
    fn->SetFctId(0);
    space->Finalize();
    fn->Finalize();
    const UInt n = space->GetNumEqns();

    auto param = Node("pde");
    auto standard = param->Get("solutionStrategy")->Get("standard");
    standard->Get("matrix/storage")->SetValue(std::string("sparseNonSym"));
    standard->Get("matrix/reordering")->SetValue(std::string("noReordering"));
    param->Get("solverList")->Get("cg")->Get("id")->SetValue(std::string("default"));
    auto sysInfo = Node("info");
    AlgebraicSys sys(param, sysInfo, false, false);
    sys.Init(1, false);
    sys.RegisterFct("u");
    sys.SetFctNumEqns(0, n, n);
    std::set<int> all;
    for (UInt e = 1; e <= n; ++e)
      all.insert(int(e));
    sys.DefineSBMBlock({{0, all}}, false);
    sys.FinishRegistration();
    Assemble driver(&sys, BasePDEEnums::STATIC, dom.GetMathParser(), sysInfo);
    auto* ctx = new BiLinFormContext(
        Laplace(dim, CoefFunction::GenerateScalar(dom.GetMathParser(), REAL_PART, "1", "0")), STIFFNESS);
    ctx->SetEntities(list, list);
    ctx->SetFeFunctions(fn, fn);
    driver.AddBiLinearForm(ctx);

    const auto t0 = std::chrono::steady_clock::now();
    driver.SetupMatrixGraph(0, 0);
    const double graph = Bench::Seconds(t0);
    const auto t1 = std::chrono::steady_clock::now();
    sys.FinaliseGraphs();
    const double finalise = Bench::Seconds(t1);
    const auto t2 = std::chrono::steady_clock::now();
    sys.CreateLinSys();
    sys.InitMatrix(NO_FE_MATRIX);
    const double create = Bench::Seconds(t2);
    const auto t3 = std::chrono::steady_clock::now();
    driver.AssembleMatrices(false);
    const double assemble = Bench::Seconds(t3);

    const StdMatrix& a = *sys.GetMatrix(SYSTEM)->GetPointer(0, 0);
    double diag = 0.0;
    for (UInt r = 0; r < a.GetNumRows(); ++r) {
      Double d;
      a.GetDiagEntry(r, d);
      diag += d;
    }
    std::printf("threads: %u\nelements: %u\nunknowns: %u\nnnz: %u\ndiag_sum: %.12e\n", numThreads,
                grid->GetNumElems(), n, a.GetNnz(), diag);
    std::printf("graph_s: %.4f\nfinalise_s: %.4f\ncreate_s: %.4f\nassemble_s: %.4f\ntotal_s: %.4f\n", graph, finalise,
                create, assemble, graph + finalise + create + assemble);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// The L2-norm post-processing over a tetrahedral mesh read from raw arrays
// (run_l2_bench.py writes them and times numpy on the same rule). Prints the
// best of three Apply times, the norm, the reference tetrahedron and the
// Gauss rule as "key: value" lines.
//
// Usage: bench_L2Norm COORDS.f64 TETS.u32 ORDER
// COORDS holds 3 doubles per node, TETS 4 one-based node numbers per element.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "DataInOut/PostProc/PostProcL2Norm.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/ElemShape.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "support/StartupTables.hh"

using namespace Tessaron;

namespace {

template <class T>
std::vector<T> ReadRaw(const std::string& file) {
  // Opening at the end lets tellg return the file size in bytes: 24 bytes make three doubles. The
  // seekg back to 0 is then needed before reading.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in)
    throw std::runtime_error("cannot open " + file);
  const std::streamsize bytes = in.tellg();
  std::vector<T> data(static_cast<std::size_t>(bytes) / sizeof(T));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), bytes);
  return data;
}

//! CPU time of the calling thread (the loop runs on one thread).
double ThreadCpuSeconds() {
  // Only differences of two readings are of use. Seconds and nanoseconds are joined into one
  // number: 2 s and 500000000 ns give 2.5.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

} // namespace

int main(int argc, char** argv) {
  // A wrong argument count ends with status 2, whereas an exception during the run ends with
  // status 1.
  if (argc != 4) {
    std::cerr << "Usage: bench_L2Norm COORDS.f64 TETS.u32 ORDER\n";
    return 2;
  }
  try {
    Test::InitStartupTables();
    const std::vector<double> xyz = ReadRaw<double>(argv[1]);
    const std::vector<std::uint32_t> tets = ReadRaw<std::uint32_t>(argv[2]);
    // stoi throws on text that does not start with a number, which the handler at the end turns
    // into status 1.
    const int order = std::stoi(argv[3]);
    // Three coordinates make a node and four node numbers an element, so 12 doubles and 4 integers
    // describe a single tetrahedron.
    const UInt numNodes = static_cast<UInt>(xyz.size() / 3);
    const UInt numElems = static_cast<UInt>(tets.size() / 4);

    auto grid = std::make_shared<GridVRT>(3, nullptr, nullptr, "default");
    // The only region of the grid. The elements below are assigned to region 0, and the node list
    // is later fetched by this name.
    grid->RegisterRegion("body", false);
    grid->AddNodes(numNodes);
    grid->SetNodeCoordinates(1, numNodes, xyz.data());
    grid->AddElems(numElems);
    // Element numbers start at 1 while the array starts at 0: e = 2 sets element 3 from entries 8
    // to 11. The node numbers are already one-based and go in unchanged.
    for (UInt e = 0; e < numElems; ++e)
      grid->SetElemData(e + 1, ET_TET4, 0,
                        StdVector<UInt>{tets[4 * e], tets[4 * e + 1], tets[4 * e + 2],
                                        tets[4 * e + 3]});
    // Comes after all nodes and elements are set and before the grid is handed to the domain.
    grid->FinishInit();
    Domain dom(std::make_shared<ParamNode>());
    dom.AddGrid("default", grid);
    dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));

    // No equation is solved here. The PDE object only carries the geometry type and an analytic
    // field, x*y, registered as the displacement.
    BasePDE pde;
    pde.SetParamNode(std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT));
    pde.GetParamNode()->Get("domain/geometryType")->SetValue(std::string("3d"));
    pde.SetFieldCoefFct(CoefFunction::GenerateVector(dom.GetMathParser(), REAL_PART, {"x*y"}, {}),
                        MECH_DISPLACEMENT);

    // The single L2Norm element in the XML becomes procs[0]. Its order comes from the command
    // line, and its real function z belongs to the one dof, named u.
    StdVector<std::shared_ptr<PostProc>> procs;
    GeneratePostProcs(
        Xerces::ParseString("<postProc><L2Norm><resultName>r</resultName><integrationOrder>" +
                            std::to_string(order) +
                            "</integrationOrder><mode>absolute</mode><computeSolutionSteps>all"
                            "</computeSolutionSteps><dof><name>u</name><realFunc>z</realFunc>"
                            "<imagFunc>0</imagFunc></dof><postProcId></postProcId><writeResult>"
                            "yes</writeResult><outputIds></outputIds></L2Norm></postProc>"),
        grid.get(), procs);
    // The cast is unchecked and relies on the XML above holding an L2Norm element as its first
    // entry.
    auto norm = std::static_pointer_cast<PostProcL2Norm>(procs[0]);
    // Describes the input as one scalar per node. Its single dof has an empty name, and the result
    // name u is the dof name used in the XML.
    auto info = std::make_shared<ResultInfo>();
    info->resultName = "u";
    info->resultType = MECH_DISPLACEMENT;
    info->entryType = ResultInfo::SCALAR;
    info->definedOn = ResultInfo::NODE;
    info->dofNames.Push_back("");
    auto input = std::make_shared<Result<double>>();
    input->resultInfo = info;
    input->entityList = grid->GetEntityList(EntityList::NODE_LIST, "body");
    // Only the library's own Exception is ignored here; other exception types go on to the outer
    // handler.
    try {
      norm->SetInputResult(input);
    } catch (const Exception&) {
      // No finite-element function: the solution is given directly below.
    }
    // Gives the norm its field from pde, so it has to precede the first Apply.
    norm->SetSolution(pde, 3, 1);

    // Wall time, and the thread's CPU time, which a loaded machine disturbs less.
    double best = 1e300, bestCpu = 1e300;
    // The two minima are kept apart and may come from different runs: wall times 0.9, 0.8, 0.85
    // with CPU times 0.70, 0.75, 0.72 report 0.8 and 0.70. The start value 1e300 is larger than a
    // real time, so the first run replaces it.
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      // The CPU clock is read after the wall clock at the start and before it at the end, so the
      // CPU interval lies inside the wall interval.
      const double cpuStart = ThreadCpuSeconds();
      norm->Apply();
      bestCpu = std::min(bestCpu, ThreadCpuSeconds() - cpuStart);
      const double s =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, s);
    }
    char value[40];
    // Seventeen significant digits are enough to read back the identical double. Such a number
    // takes at most 24 characters, so it fits the buffer.
    std::snprintf(value, sizeof(value), "%.17g",
                  static_cast<Result<double>&>(*norm->GetOutputResult()).data[0]);
    std::cout << "elements: " << numElems << "\nl2norm_s: " << best << "\nl2norm_cpu_s: " << bestCpu
              << "\nvalue: " << value
              << "\n";

    // The corners are printed in the order of the local node numbers, so a reader can match them
    // to the four columns of TETS.
    const ElemShape& shape = Elem::GetShapeByShapeType(Elem::GetShapeType(ET_TET4));
    for (UInt k = 0; k < 4; ++k)
      std::cout << "ref_node: " << shape.nodeCoords[k][0] << " " << shape.nodeCoords[k][1] << " "
                << shape.nodeCoords[k][2] << "\n";
    StdVector<LocPoint> points;
    StdVector<double> weights;
    IntegOrder integOrder;
    // The same order as in the XML above, so the printed rule belongs to the order the norm was
    // asked for.
    integOrder.SetIsoOrder(static_cast<UInt>(order));
    grid->GetIntScheme()->GetIntPoints(Elem::GetShapeType(ET_TET4), IntScheme::GAUSS,
                                       integOrder, points, weights);
    for (UInt q = 0; q < points.GetSize(); ++q) {
      // Four numbers of up to 24 characters, three blanks and the label need 105 characters, so a
      // line fits.
      char line[160];
      std::snprintf(line, sizeof(line), "rule: %.17g %.17g %.17g %.17g", points[q].coords[0],
                    points[q].coords[1], points[q].coords[2], weights[q]);
      std::cout << line << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

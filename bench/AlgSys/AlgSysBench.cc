// A million P1 tetrahedra through the algebraic system: element couplings
// into the graphs (AddElementToGraph), graph finalisation without and with
// METIS, creation of the matrices and the scatter of precomputed element
// matrices (SetElementMatrix). The reference (scipy's COO to CSR of the same
// triplets) runs in run_bench.py in the same run.
// Usage: bench_AlgSys DIR, where DIR holds size.i64 (nodes, tetrahedra),
// tets.i32 (0-based nodes, 4 per tetrahedron) and emat.f64 (16 values per
// tetrahedron). Prints key: value lines.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Environment.hh"
#include "MatVec/SBM_Matrix.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace {

using namespace Tessaron;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

template <class T>
std::vector<T> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  const std::streamsize bytes = in.tellg();
  std::vector<T> data(std::size_t(bytes) / sizeof(T));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size() * sizeof(T)));
  return data;
}

std::shared_ptr<ParamNode> Node(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  return node;
}

struct Mesh {
  UInt numNodes = 0, numTets = 0;
  std::vector<int> tets;
  std::vector<double> emat;
};

//! One system over all nodes, every equation free, up to its graphs.
std::unique_ptr<AlgebraicSys> Registered(const Mesh& m, const std::string& reordering,
                                         std::vector<StdVector<int>>& eqns, double& graphSeconds) {
  auto param = Node("pde");
  auto standard = param->Get("solutionStrategy")->Get("standard");
  standard->Get("matrix/storage")->SetValue(std::string("sparseNonSym"));
  standard->Get("matrix/reordering")->SetValue(reordering);
  param->Get("solverList")->Get("cg")->Get("id")->SetValue(std::string("default"));
  auto sys = std::make_unique<AlgebraicSys>(param, Node("info"), false, false);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, m.numNodes, m.numNodes);
  std::set<int> all;
  for (UInt e = 1; e <= m.numNodes; ++e)
    all.insert(int(e));
  sys->DefineSBMBlock({{0, all}}, false);
  sys->FinishRegistration();
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  eqns.assign(m.numTets, StdVector<int>(4));
  for (UInt t = 0; t < m.numTets; ++t)
    for (UInt k = 0; k < 4; ++k)
      eqns[t][k] = m.tets[4 * t + k] + 1;
  const auto t0 = Clock::now();
  for (UInt t = 0; t < m.numTets; ++t)
    sys->AddElementToGraph(0, eqns[t], 0, eqns[t], SYSTEM, true);
  graphSeconds = Seconds(t0, Clock::now());
  return sys;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_AlgSys DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  SetToolEnums();
  Mesh m;
  const auto size = ReadFile<long long>(dir + "/size.i64");
  m.numNodes = UInt(size.at(0));
  m.numTets = UInt(size.at(1));
  m.tets = ReadFile<int>(dir + "/tets.i32");
  m.emat = ReadFile<double>(dir + "/emat.f64");
  if (m.tets.size() != 4u * m.numTets || m.emat.size() != 16u * m.numTets) {
    std::fprintf(stderr, "the files do not hold %u tetrahedra\n", m.numTets);
    return 1;
  }

  // Best of three whole runs for every step, as the load of a shared
  // machine changes from run to run.
  std::vector<StdVector<int>> eqns;
  double best[5] = {1e300, 1e300, 1e300, 1e300, 1e300};
  UInt nnz = 0;
  // Summed in extended precision, so that the order of the sum does not
  // show against the reference's exactly rounded sum.
  long double sum = 0.0;
  for (int rep = 0; rep < 3; ++rep) {
    double graphs = 0.0;
    auto sys = Registered(m, "noReordering", eqns, graphs);
    const auto t0 = Clock::now();
    sys->FinaliseGraphs();
    const auto t1 = Clock::now();
    sys->CreateLinSys();
    sys->InitMatrix(NO_FE_MATRIX);
    const auto t2 = Clock::now();
    Matrix<Double> e(4, 4);
    for (UInt t = 0; t < m.numTets; ++t) {
      for (UInt k = 0; k < 16; ++k)
        e(k / 4, k % 4) = m.emat[16 * t + k];
      sys->SetElementMatrix(SYSTEM, e, 0, eqns[t], 0, eqns[t], false, false, true);
    }
    const auto t3 = Clock::now();
    const double times[5] = {graphs, Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3),
                             graphs + Seconds(t0, t3)};
    for (int k = 0; k < 5; ++k)
      best[k] = std::min(best[k], times[k]);
    const StdMatrix& a = *sys->GetMatrix(SYSTEM)->GetPointer(0, 0);
    nnz = a.GetNnz();
    sum = 0.0;
    for (UInt r = 0; r < a.GetNumRows(); ++r) {
      Double d;
      a.GetDiagEntry(r, d);
      sum += d;
    }
  }
  std::printf("tetrahedra: %u\nunknowns: %u\nnnz: %u\ndiag_sum: %.12e\n", m.numTets, m.numNodes,
              nnz, double(sum));
  std::printf("add_element_to_graph_s: %.4f\nfinalise_graphs_s: %.4f\ncreate_lin_sys_s: %.4f\n"
              "set_element_matrix_s: %.4f\ntotal_s: %.4f\n",
              best[0], best[1], best[2], best[3], best[4]);

  double metisGraphs = 0.0;
  auto metis = Registered(m, "Metis", eqns, metisGraphs);
  const auto start = Clock::now();
  metis->FinaliseGraphs();
  std::printf("finalise_graphs_metis_s: %.4f\n", Seconds(start, Clock::now()));
  return 0;
}

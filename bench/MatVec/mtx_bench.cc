// mtx_bench A.mtx [b.mtx] [--storage crs|scrs] [--reorder none|Metis|Sloan] [--reps N]
//           [--perm-out FILE] [--solver FILE [--x-out x.mtx] [--info info.xml]
//            [--aux B.mtx] [--kind K] [--edges FILE]]
//           [--eigen FILE [--mass M.mtx [--damping C.mtx]] [--nev N] [--shift S] [--info info.xml]]
//
// Loads a MatrixMarket coordinate matrix into a CRS_Matrix or SCRS_Matrix
// (pattern through a BaseGraph, values through AddToMatrixEntry, duplicates
// summed), multiplies it with b (read with Vector::Import) or with a vector
// of ones, and prints one `key: value` line per figure:
//   rows, nnz (GetNnz: both triangles for SCRS), storage, ms_per_spmv, GBps
//   (bytes of the arrays read and written per product), norm2_Ab, band (the
//   larger of lower and upper band after the reordering), profile (sum over
//   rows of the distance from the first entry to the diagonal, plus rows).
// Reordering renumbers rows and columns (and b) alike, so norm2_Ab does not
// change with it.
//
// With --solver, FILE holds a solverList and a precondList element in the
// suite's XML solver section (optionally inside one enclosing element); the
// solver and preconditioner with id "default" are built through the
// factories and solve A x = b (b from b.mtx, else A times a vector of ones)
// from x = 0. The lines are then rows, nnz, storage, threads, solver,
// precond, iterations, final_norm, true_relres (||b - A x|| / ||b|| of the
// returned x), setup_s (factories and set-ups) and solve_s. --x-out writes x
// as MatrixMarket, --info the information tree as XML. Direct solvers add
// fill_factor (the fillFactor of their set-up report).
//
// --perm-out FILE writes the numbering the matrix was loaded with, so that
// an outside solver can factorise in the same order: the row count on the
// first line, then for every new index 0, 1, ... the 0-based index of that
// row in A.mtx, one per line.
//
// A multigrid preconditioner (MG) is set up with an auxiliary matrix: B.mtx
// (real, every diagonal stored) or, without --aux, a copy of A; both are
// handed over with the diagonal first in every row. --kind gives the problem
// kind (0 scalar nodal, the default; 1 several unknowns per node; 2 edge
// elements). For kind 2 FILE lists every edge (one per row of A) as a line
// of its two node numbers, counted from 1 like the rows of B.
//
// With --eigen, FILE holds an eigenSolverList element (and the solverList
// and precondList an eigensolver may ask for) in the same form; the
// eigensolver with id "default" is built through the factory and set up for
// A x = l x, with --mass for A x = l M x, with --damping as well for
// (l^2 M + l C + A) x = 0 (M and C stored like A). It asks for the N
// eigenvalues (default 20) nearest the shift S (default 0). The lines are
// then rows, nnz, storage, threads, eigensolver, problem, num_eigenvalues,
// eigenvalue_k (real and imaginary part), residual_k (the norm of the
// residual of mode k over the sum of the norms of its terms, e.g.
// ||A x - l M x|| / (||A x|| + |l| ||M x||)), max_residual, setup_s and
// solve_s.
//
// Errors end the run with exit code 1 and "mtx_bench: error: " and the
// message on the standard error; warnings go there too, as
// "mtx_bench: warning: " with the message and its source file and line.

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/SparseCounts.hh"
#include "MatrixMarketFile.hh"
#include "VELAX/Graph/BaseGraph.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "VELAX/solver/generatesolver.hh"

using namespace Tessaron;

namespace {

struct Options {
  std::string matrix;
  std::string rhs;
  std::string storage; // empty: by the file's symmetry
  ReorderingType reorder = NO_REORDERING;
  int reps = 20;
  std::string permOut;
  std::string solver;
  std::string xOut;
  std::string info;
  std::string aux;
  int kind = 0;
  std::string edges;
  std::string eigen;
  std::string mass;
  std::string damping;
  UInt nev = 20;
  double shift = 0.0;
};

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "mtx_bench: " << why << "\n"
            << "usage: mtx_bench A.mtx [b.mtx] [--storage crs|scrs] [--reorder none|Metis|Sloan] [--reps N]\n"
            << "                 [--perm-out FILE] [--solver FILE [--x-out x.mtx] [--info info.xml]\n"
            << "                  [--aux B.mtx] [--kind 0|1|2] [--edges FILE]]\n"
            << "                 [--eigen FILE [--mass M.mtx [--damping C.mtx]] [--nev N] [--shift S]\n"
            << "                  [--info info.xml]]\n";
  std::exit(2);
}

//! text as a whole number from 1 to max; else the usage error why.
long Count(const std::string& text, long max, const std::string& why) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 1 || n > max)
    Usage(why);
  return n;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc)
        Usage(arg + " needs a value");
      return argv[++k];
    };
    if (arg == "--storage") {
      o.storage = value();
      if (o.storage != "crs" && o.storage != "scrs")
        Usage("unknown storage '" + o.storage + "'");
    } else if (arg == "--reorder") {
      const std::string r = value();
      if (r == "none")
        o.reorder = NO_REORDERING;
      else if (r == "Metis")
        o.reorder = METIS;
      else if (r == "Sloan")
        o.reorder = SLOAN;
      else
        Usage("unknown reordering '" + r + "'");
    } else if (arg == "--reps") {
      o.reps = int(Count(value(), 1000000, "--reps takes a count from 1 to 1000000"));
    } else if (arg == "--perm-out") {
      o.permOut = value();
    } else if (arg == "--solver") {
      o.solver = value();
    } else if (arg == "--x-out") {
      o.xOut = value();
    } else if (arg == "--info") {
      o.info = value();
    } else if (arg == "--aux") {
      o.aux = value();
    } else if (arg == "--kind") {
      const std::string k = value();
      if (k != "0" && k != "1" && k != "2")
        Usage("--kind takes 0, 1 or 2");
      o.kind = k[0] - '0';
    } else if (arg == "--edges") {
      o.edges = value();
    } else if (arg == "--eigen") {
      o.eigen = value();
    } else if (arg == "--mass") {
      o.mass = value();
    } else if (arg == "--damping") {
      o.damping = value();
    } else if (arg == "--nev") {
      o.nev = UInt(Count(value(), 100000, "--nev takes a count from 1 to 100000"));
    } else if (arg == "--shift") {
      const std::string r = value();
      char* end = nullptr;
      o.shift = std::strtod(r.c_str(), &end);
      if (r.empty() || *end != '\0' || !std::isfinite(o.shift))
        Usage("--shift takes a finite number");
    } else if (!arg.empty() && arg[0] == '-') {
      Usage("unknown option '" + arg + "'");
    } else if (o.matrix.empty()) {
      o.matrix = arg;
    } else if (o.rhs.empty()) {
      o.rhs = arg;
    } else {
      Usage("too many files");
    }
  }
  if (o.matrix.empty())
    Usage("no matrix file");
  if (!o.eigen.empty() && (!o.solver.empty() || !o.rhs.empty() || o.reorder != NO_REORDERING))
    Usage("--eigen goes without b.mtx, --solver and --reorder");
  if (o.eigen.empty() && (!o.mass.empty() || !o.damping.empty()))
    Usage("--mass and --damping need --eigen");
  if (!o.damping.empty() && o.mass.empty())
    Usage("--damping needs --mass");
  if (o.solver.empty() && o.eigen.empty() && !o.info.empty())
    Usage("--info needs --solver or --eigen");
  if (o.solver.empty() && (!o.xOut.empty() || !o.aux.empty() || !o.edges.empty()))
    Usage("--x-out, --aux and --edges need --solver");
  if ((o.kind == 2) != !o.edges.empty())
    Usage("--edges goes with --kind 2");
  if ((!o.aux.empty() || !o.edges.empty()) && o.reorder != NO_REORDERING)
    Usage("--aux and --edges number the unknowns as the files do: no --reorder");
  return o;
}

//! The pattern of the file (both triangles of a symmetric one, with every
//! diagonal), finalised with the reordering; perm receives the numbering.
std::unique_ptr<BaseGraph> BuildGraph(const MatrixMarketEntries& m, ReorderingType type, Permutation& perm) {
  const std::uint64_t perRow = m.row.size() / m.rows;
  auto graph = std::make_unique<BaseGraph>(m.rows, m.cols, UInt(std::min<std::uint64_t>(2 * perRow + 2, 1024)));
  std::vector<UInt> r(1), c(1);
  for (std::size_t k = 0; k < m.row.size(); ++k) {
    r[0] = m.row[k];
    c[0] = m.col[k];
    graph->AddCouplings(r, c);
    if (m.symmetric)
      graph->AddCouplings(c, r);
  }
  if (m.symmetric)
    for (UInt i = 0; i < m.rows; ++i) {
      r[0] = i;
      graph->AddCouplings(r, r);
    }
  if (type != NO_REORDERING && m.rows != m.cols)
    RaiseError("a " << m.rows << " x " << m.cols << " matrix cannot be reordered");
  if (m.rows == m.cols) {
    graph->FinaliseAssembly(type, false, &perm, nullptr);
  } else {
    Permutation cols(m.cols);
    perm.Resize(m.rows);
    for (UInt i = 0; i < m.rows; ++i)
      perm[i] = i + 1;
    for (UInt j = 0; j < m.cols; ++j)
      cols[j] = j + 1;
    graph->FinaliseAssembly(NO_REORDERING, true, &perm, &cols);
  }
  return graph;
}

template <class T>
T EntryValue(const MatrixMarketEntries& m, std::size_t k) {
  if constexpr (IsComplexV<T>)
    return T(m.real[k], m.imag[k]);
  else
    return m.real[k];
}

template <class T, class M>
void Fill(M& matrix, const MatrixMarketEntries& m, const Permutation& perm, bool scrs) {
  const bool square = m.rows == m.cols;
  for (std::size_t k = 0; k < m.row.size(); ++k) {
    const UInt i = perm[m.row[k]] - 1;
    const UInt j = square ? perm[m.col[k]] - 1 : m.col[k];
    const T v = EntryValue<T>(m, k);
    if (scrs) {
      matrix.AddToMatrixEntry(std::min(i, j), std::max(i, j), v);
    } else {
      matrix.AddToMatrixEntry(i, j, v);
      if (m.symmetric && i != j)
        matrix.AddToMatrixEntry(j, i, v);
    }
  }
}

std::uint64_t Profile(const BaseGraph& g) {
  std::uint64_t sum = g.GetNumRows();
  for (UInt i = 0; i < g.GetNumRows(); ++i) {
    const UInt lo = g.GetRowPointer()[i];
    if (lo < g.GetRowPointer()[i + 1] && g.GetColPointer()[lo] < i)
      sum += i - g.GetColPointer()[lo];
  }
  return sum;
}

//! The new-to-file numbering as text: the count, then one 0-based file
//! index per new index.
void WritePermutation(const std::string& file, const MatrixMarketEntries& m, const Permutation& perm) {
  if (m.rows != m.cols)
    RaiseError(file << ": a " << m.rows << " x " << m.cols << " matrix has no symmetric permutation to write");
  std::vector<UInt> fileIndex(m.rows);
  for (UInt old = 0; old < m.rows; ++old)
    fileIndex[perm[old] - 1] = old;
  std::ofstream out(file);
  out << m.rows << "\n";
  for (UInt k = 0; k < m.rows; ++k)
    out << fileIndex[k] << "\n";
  out.close();
  if (!out)
    RaiseError("Cannot write the permutation file '" << file << "'");
}

//! The solver section: the file's content inside one root element, so that
//! the sibling lists of the suite's solver section form one document. Each
//! of the required lists must be there; a missing other list is empty.
std::shared_ptr<ParamNode> ReadSolverSection(const std::string& file,
                                             std::initializer_list<const char*> required) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    RaiseError("Cannot open file '" << file << "' for reading!");
  constexpr std::streamoff maxBytes = 16 << 20;
  std::ostringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  if (std::streamoff(content.size()) > maxBytes)
    RaiseError(file << ": a solver section larger than 16 MB is refused");
  if (content.compare(0, 5, "<?xml") == 0) {
    const std::size_t end = content.find("?>");
    if (end == std::string::npos)
      RaiseError(file << ": the XML declaration is not closed");
    content.erase(0, end + 2);
  }
  auto root = Xerces::ParseString("<solverSection>" + content + "</solverSection>");
  if (root->GetNumChildren() == 1 && !root->Has(*required.begin()))
    root = root->GetOnlyChild();
  for (const char* list : required)
    if (!root->Has(list))
      RaiseError(file << ": no " << list << " element");
  for (const char* list : {"eigenSolverList", "solverList", "precondList"})
    root->Get(list, ParamNode::INSERT);
  return root;
}

//! The edges of FILE: two node numbers per line, each from 1 to numNodes.
StdVector<StdVector<UInt>> ReadEdges(const std::string& file, UInt numNodes) {
  std::ifstream in(file);
  if (!in)
    RaiseError("Cannot open file '" << file << "' for reading!");
  StdVector<StdVector<UInt>> edges;
  std::string line;
  for (UInt lineNo = 1; std::getline(in, line); ++lineNo) {
    std::istringstream words(line);
    long long a = 0, b = 0;
    std::string rest;
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    if (!(words >> a >> b) || (words >> rest) || a < 1 || b < 1 || a > numNodes || b > numNodes)
      RaiseError(file << ", line " << lineNo << ": expected two node numbers from 1 to " << numNodes);
    edges.Push_back(StdVector<UInt>{UInt(a), UInt(b)});
  }
  return edges;
}

//! The real auxiliary matrix of the multigrid, diagonal first in every row.
std::unique_ptr<CRS_Matrix<Double>> AuxiliaryMatrix(const Options& o, const StdMatrix& A) {
  std::unique_ptr<CRS_Matrix<Double>> aux;
  if (o.aux.empty()) {
    const auto* real = dynamic_cast<const CRS_Matrix<Double>*>(&A);
    if (real == nullptr)
      RaiseError("MG: without --aux the system matrix itself is the auxiliary matrix, so it must be "
                 "real and stored as crs");
    aux = std::make_unique<CRS_Matrix<Double>>(*real);
  } else {
    const MatrixMarketEntries m = ReadMatrixMarket(o.aux);
    if (m.isComplex || m.rows != m.cols)
      RaiseError(o.aux << ": the auxiliary matrix must be real and square");
    Permutation perm;
    std::unique_ptr<BaseGraph> graph = BuildGraph(m, NO_REORDERING, perm);
    aux = std::make_unique<CRS_Matrix<Double>>(m.rows, m.cols, graph->GetNnz());
    aux->SetSparsityPattern(*graph);
    Fill<Double>(*aux, m, perm, false);
  }
  aux->ConvertToSubFormat(LEX_DIAG_FIRST);
  return aux;
}

//! SetupAux of the multigrid preconditioner with the options' auxiliary
//! data; returns the auxiliary matrix, which must outlive the preconditioner.
template <class T>
std::unique_ptr<CRS_Matrix<Double>> SetupMultigrid(const Options& o, SparseVELAXMatrix<T>& A, BasePrecond& precond) {
  std::unique_ptr<CRS_Matrix<Double>> aux = AuxiliaryMatrix(o, A);
  StdVector<StdVector<UInt>> edges;
  StdVector<UInt> nodes;
  if (o.kind == 2) {
    edges = ReadEdges(o.edges, aux->GetNumRows());
    nodes.Resize(aux->GetNumRows());
    for (UInt i = 0; i < nodes.GetSize(); ++i)
      nodes[i] = i + 1;
    // The edge variant takes the system matrix with the diagonal first.
    if (auto* crs = dynamic_cast<CRS_Matrix<T>*>(&A))
      crs->ConvertToSubFormat(LEX_DIAG_FIRST);
  }
  precond.SetupAux(A, *aux, o.kind, edges, nodes);
  return aux;
}

//! The root of the information tree the factories write into.
std::shared_ptr<ParamNode> InfoRoot() {
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  info->SetName("mtx_bench");
  return info;
}

//! A standard strategy with no settings: every id is "default".
std::shared_ptr<SolStrategy> DefaultStrategy() {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName("standard");
  return std::make_shared<SolStrategyStd>(node);
}

template <class T>
int RunSolver(const Options& o, const MatrixMarketEntries& m, SparseVELAXMatrix<T>& A, const Vector<T>& b,
              const Permutation& perm) {
  using Clock = std::chrono::steady_clock;
  auto section = ReadSolverSection(o.solver, {"solverList", "precondList"});
  auto info = InfoRoot();
  auto strategy = DefaultStrategy();
  const auto t0 = Clock::now();
  std::unique_ptr<CRS_Matrix<Double>> aux;
  std::unique_ptr<BaseSolver> solver(GenerateSolver(A, strategy, section->Get("solverList"), info->Get("solver")));
  std::unique_ptr<BasePrecond> precond(
      GeneratePrecondObject(A, strategy->GetPrecondId(), section->Get("precondList"), info->Get("precond")));
  if (precond->GetPrecondType() == PRECOND_MG)
    aux = SetupMultigrid(o, A, *precond);
  else
    precond->Setup(A);
  solver->Setup(A);
  solver->SetPrecond(precond.get());
  const auto t1 = Clock::now();
  Vector<T> x(A.GetNumCols());
  solver->Solve(A, b, x);
  const auto t2 = Clock::now();
  Vector<T> r(A.GetNumRows());
  A.CompRes(r, x, b);
  const std::string kind = SolverTypeEnum.ToString(solver->GetSolverType());
  auto report = info->Get("solver/" + kind + "/process/solver", ParamNode::PASS);
  if (report) {
    const auto list = info->Get("solver/" + kind + "/process")->GetList("solver");
    report = list[list.GetSize() - 1];
  }
  auto has = [&](const char* key) { return report && report->Has(key); };
  const char* iterKey = has("numGlobalIter") ? "numGlobalIter" : "numIter";
  std::cout << std::setprecision(17);
  std::cout << "rows: " << m.rows << "\n";
  std::cout << "nnz: " << A.GetNnz() << "\n";
  std::cout << "storage: " << (A.GetStorageType() == SPARSE_SYM ? "scrs" : "crs") << "\n";
  std::cout << "threads: " << omp_get_max_threads() << "\n";
  std::cout << "solver: " << kind << "\n";
  std::cout << "precond: " << PrecondTypeEnum.ToString(precond->GetPrecondType()) << "\n";
  std::cout << "iterations: " << (has(iterKey) ? report->Get(iterKey)->As<int>() : -1) << "\n";
  std::cout << "final_norm: " << (has("finalNorm") ? report->Get("finalNorm")->As<double>() : -1.0) << "\n";
  std::cout << "converged: " << (has("solutionIsOkay") && report->Get("solutionIsOkay")->As<bool>()) << "\n";
  std::cout << "true_relres: " << r.NormL2() / b.NormL2() << "\n";
  if (const auto* mg = dynamic_cast<const MGPrecond<T>*>(precond.get())) {
    int levels = 0;
    for (const HierarchyLevel<T>* l = mg->GetAMG()->GetFinest(); l; l = l->GetNext())
      ++levels;
    const HierarchyLevel<T>& finest = *mg->GetAMG()->GetFinest();
    std::cout << "levels: " << levels << "\n";
    std::cout << "operator_complexity: " << finest.SumNnz() / finest.GetSystemMatrix()->GetNnz() << "\n";
  }
  std::cout << "setup_s: " << std::chrono::duration<double>(t1 - t0).count() << "\n";
  std::cout << "solve_s: " << std::chrono::duration<double>(t2 - t1).count() << "\n";
  auto setup = info->Get("solver/" + kind + "/process/setup", ParamNode::PASS);
  if (setup && setup->Has("fillFactor"))
    std::cout << "fill_factor: " << setup->Get("fillFactor")->As<double>() << "\n";
  if (!o.xOut.empty()) {
    const std::string suffix = ".mtx";
    if (o.xOut.size() <= suffix.size() || o.xOut.compare(o.xOut.size() - suffix.size(), suffix.size(), suffix) != 0)
      RaiseError(o.xOut << ": the solution file name must end in .mtx");
    // Back to the file's numbering when the matrix was reordered.
    Vector<T> original(x.GetSize());
    for (UInt j = 0; j < x.GetSize(); ++j)
      original[j] = m.rows == m.cols ? x[perm[j] - 1] : x[j];
    original.Export(o.xOut.substr(0, o.xOut.size() - suffix.size()), MATRIX_MARKET);
  }
  if (!o.info.empty())
    info->ToFile(o.info, true);
  return 0;
}

//! The matrix of file (entries m) as SCRS or CRS, in the numbering of the
//! graph built with the reordering; perm and graph receive both.
template <class T>
std::unique_ptr<SparseVELAXMatrix<T>> LoadMatrix(const std::string& file, const MatrixMarketEntries& m, bool scrs,
                                                 ReorderingType reorder, Permutation& perm,
                                                 std::unique_ptr<BaseGraph>& graph) {
  if (scrs && !m.symmetric)
    RaiseError(file << ": scrs storage needs a symmetric file");
  graph = BuildGraph(m, reorder, perm);
  if (scrs) {
    auto s = std::make_unique<SCRS_Matrix<T>>(m.rows, m.cols, graph->GetNnz());
    s->SetSparsityPattern(*graph);
    Fill<T>(*s, m, perm, true);
    return s;
  }
  auto c = std::make_unique<CRS_Matrix<T>>(m.rows, m.cols, graph->GetNnz());
  c->SetSparsityPattern(*graph);
  Fill<T>(*c, m, perm, false);
  return c;
}

//! A further matrix of the eigenproblem of A: square, of A's size and number
//! field, stored like A.
template <class T>
std::unique_ptr<SparseVELAXMatrix<T>> LoadPencilMatrix(const std::string& file, const MatrixMarketEntries& a,
                                                       bool scrs) {
  const MatrixMarketEntries m = ReadMatrixMarket(file);
  if (m.rows != a.rows || m.cols != a.cols)
    RaiseError(file << ": a " << m.rows << " x " << m.cols << " matrix, but A is " << a.rows << " x " << a.cols);
  if (m.isComplex != a.isComplex)
    RaiseError(file << ": the matrices of one eigenproblem must all be real or all complex");
  Permutation perm;
  std::unique_ptr<BaseGraph> graph;
  return LoadMatrix<T>(file, m, scrs, NO_REORDERING, perm, graph);
}

//! A x for a complex x (a real A multiplies both parts).
template <class T>
Vector<Complex> Times(const SparseVELAXMatrix<T>& A, const Vector<Complex>& x) {
  const UInt n = A.GetNumRows();
  Vector<Complex> y(n);
  if constexpr (IsComplexV<T>) {
    A.Mult(x, y);
  } else {
    Vector<Double> re(x.GetSize()), im(x.GetSize()), yr(n), yi(n);
    for (UInt i = 0; i < x.GetSize(); ++i) {
      re[i] = x[i].real();
      im[i] = x[i].imag();
    }
    A.Mult(re, yr);
    A.Mult(im, yi);
    for (UInt i = 0; i < n; ++i)
      y[i] = Complex(yr[i], yi[i]);
  }
  return y;
}

//! ||sum_k c_k T_k x|| / sum_k |c_k| ||T_k x|| over the terms (c_k, T_k x).
double RelativeResidual(const std::vector<std::pair<Complex, Vector<Complex>>>& terms) {
  const UInt n = terms.front().second.GetSize();
  double res = 0, scale = 0;
  for (UInt i = 0; i < n; ++i) {
    Complex r = 0;
    for (const auto& [c, y] : terms)
      r += c * y[i];
    res += std::norm(r);
  }
  for (const auto& [c, y] : terms)
    scale += std::abs(c) * y.NormL2();
  return scale > 0 ? std::sqrt(res) / scale : std::sqrt(res);
}

template <class T>
int RunEigenSolver(const Options& o, const MatrixMarketEntries& m, SparseVELAXMatrix<T>& A, bool scrs) {
  using Clock = std::chrono::steady_clock;
  if (m.rows != m.cols)
    RaiseError(o.matrix << ": an eigenproblem needs a square matrix, not " << m.rows << " x " << m.cols);
  auto section = ReadSolverSection(o.eigen, {"eigenSolverList"});
  std::unique_ptr<SparseVELAXMatrix<T>> M, C;
  if (!o.mass.empty())
    M = LoadPencilMatrix<T>(o.mass, m, scrs);
  if (!o.damping.empty())
    C = LoadPencilMatrix<T>(o.damping, m, scrs);
  auto info = InfoRoot();
  auto strategy = DefaultStrategy();
  const auto t0 = Clock::now();
  std::unique_ptr<BaseEigenSolver> solver(GenerateEigenSolver(strategy, section->Get("eigenSolverList"),
                                                              section->Get("solverList"),
                                                              section->Get("precondList"), info->Get("eigenSolver"), ""));
  if (C)
    solver->SetupQuadratic(A, *C, *M);
  else if (M)
    solver->SetupGeneralized(A, *M, false);
  else
    solver->SetupStandard(A, false);
  const auto t1 = Clock::now();
  // A real symmetric linear problem has real eigenvalues; all others complex ones.
  const bool realValues = !C && solver->GetProblemType() == 1;
  Vector<Double> realVals, realErrs;
  Vector<Complex> complexVals, complexErrs;
  if (realValues)
    solver->CalcEigenValues(realVals, realErrs, o.nev, o.shift);
  else
    solver->CalcEigenValues(complexVals, complexErrs, o.nev, o.shift);
  const auto t2 = Clock::now();
  const UInt count = realValues ? realVals.GetSize() : complexVals.GetSize();
  std::cout << std::setprecision(17);
  std::cout << "rows: " << m.rows << "\n";
  std::cout << "nnz: " << A.GetNnz() << "\n";
  std::cout << "storage: " << (scrs ? "scrs" : "crs") << "\n";
  std::cout << "threads: " << omp_get_max_threads() << "\n";
  std::cout << "eigensolver: " << EigenSolverTypeEnum.ToString(solver->factoryType) << "\n";
  std::cout << "problem: " << (C ? "quadratic" : M ? "generalised" : "standard") << "\n";
  std::cout << "num_eigenvalues: " << count << "\n";
  double maxResidual = 0;
  for (UInt k = 0; k < count; ++k) {
    const Complex l = realValues ? Complex(realVals[k]) : complexVals[k];
    Vector<Complex> mode;
    solver->GetEigenMode(k, mode);
    // A quadratic mode holds x and l x; the residual takes x.
    if (mode.GetSize() < m.rows)
      RaiseError("the mode of eigenvalue " << k << " has " << mode.GetSize() << " entries, but A has "
                                           << m.rows << " rows");
    Vector<Complex> x(m.rows);
    for (UInt i = 0; i < m.rows; ++i)
      x[i] = mode[i];
    std::vector<std::pair<Complex, Vector<Complex>>> terms;
    terms.emplace_back(Complex(1), Times(A, x));
    if (C) {
      terms.emplace_back(l, Times(*C, x));
      terms.emplace_back(l * l, Times(*M, x));
    } else {
      terms.emplace_back(-l, M ? Times(*M, x) : x);
    }
    const double residual = RelativeResidual(terms);
    maxResidual = std::max(maxResidual, residual);
    std::cout << "eigenvalue_" << k << ": " << l.real() << " " << l.imag() << "\n";
    std::cout << "residual_" << k << ": " << residual << "\n";
  }
  std::cout << "max_residual: " << maxResidual << "\n";
  std::cout << "setup_s: " << std::chrono::duration<double>(t1 - t0).count() << "\n";
  std::cout << "solve_s: " << std::chrono::duration<double>(t2 - t1).count() << "\n";
  if (!o.info.empty())
    info->ToFile(o.info, true);
  return 0;
}

template <class T>
int Run(const Options& o, const MatrixMarketEntries& m) {
  const bool scrs = o.storage == "scrs" || (o.storage.empty() && m.symmetric);
  Permutation perm;
  std::unique_ptr<BaseGraph> graph;
  std::unique_ptr<SparseVELAXMatrix<T>> a = LoadMatrix<T>(o.matrix, m, scrs, o.reorder, perm, graph);
  if (!o.permOut.empty())
    WritePermutation(o.permOut, m, perm);
  if (!o.eigen.empty())
    return RunEigenSolver<T>(o, m, *a, scrs);
  Vector<T> x(m.cols, T(1.0));
  if (!o.rhs.empty()) {
    const std::string suffix = ".mtx";
    if (o.rhs.size() <= suffix.size() || o.rhs.compare(o.rhs.size() - suffix.size(), suffix.size(), suffix) != 0)
      RaiseError(o.rhs << ": the vector file name must end in .mtx");
    Vector<T> b(m.cols);
    b.Import(o.rhs.substr(0, o.rhs.size() - suffix.size()), true);
    for (UInt j = 0; j < m.cols; ++j)
      x[m.rows == m.cols ? perm[j] - 1 : j] = b[j];
  }
  Vector<T> y(m.rows);
  if (!o.solver.empty()) {
    if (o.rhs.empty())
      a->Mult(x, y);
    else
      y = x;
    return RunSolver<T>(o, m, *a, y, perm);
  }
  a->Mult(x, y);
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < o.reps; ++r)
    a->Mult(x, y);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / o.reps;
  const double stored = scrs ? static_cast<SCRS_Matrix<T>&>(*a).GetNumStoredEntries() : a->GetNnz();
  const double bytes = stored * (sizeof(T) + sizeof(UInt)) + (m.rows + 1.0) * sizeof(UInt) +
                       double(m.cols) * sizeof(T) + (scrs ? 2.0 : 1.0) * m.rows * sizeof(T);
  std::cout << std::setprecision(17);
  std::cout << "rows: " << m.rows << "\n";
  std::cout << "nnz: " << a->GetNnz() << "\n";
  std::cout << "storage: " << (scrs ? "scrs" : "crs") << "\n";
  std::cout << "threads: " << omp_get_max_threads() << "\n";
  std::cout << "ms_per_spmv: " << ms << "\n";
  std::cout << "GBps: " << bytes / (ms * 1e6) << "\n";
  std::cout << "norm2_Ab: " << y.NormL2() << "\n";
  if (m.rows == m.cols) {
    UInt lower = 0, upper = 0, mean = 0;
    graph->GetBandWith(lower, upper, mean);
    std::cout << "band: " << std::max(lower, upper) << "\n";
    std::cout << "profile: " << Profile(*graph) << "\n";
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  // Warnings of the solvers and factorisations go to the standard error,
  // beside the figures on the standard output.
  Exception::SetWarningHandler([](Exception& e) {
    std::cerr << "mtx_bench: warning: " << e.GetMsg() << " (" << e.GetFile() << ", line " << e.GetLine()
              << ")" << std::endl;
  });
  try {
    const MatrixMarketEntries m = ReadMatrixMarket(o.matrix);
    return m.isComplex ? Run<Complex>(o, m) : Run<Double>(o, m);
  } catch (const Exception& e) {
    std::cerr << "mtx_bench: error: " << e.GetMsg() << std::endl;
    return 1;
  }
}

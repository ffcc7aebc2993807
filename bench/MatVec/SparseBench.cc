// Sparse kernels against their scipy counterparts (bench/MatVec/sparse_reference.py,
// run side by side by bench/MatVec/run_sparse_bench.py): CRS Mult of 3-D
// Laplacians at about 10^6 and 10^7 non-zeros, real and complex, on one and
// on all threads; SCRS Mult against CRS Mult of the full matrix; the graph
// of 10^6 P1 tetrahedra (couplings entered and finalised).

#include <benchmark/benchmark.h>
#include <omp.h>

#include <array>
#include <map>
#include <memory>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "StreamTriad.hh"
#include "VELAX/Graph/BaseGraph.hh"

using namespace Tessaron;

namespace {

//! 7-point Laplacian on an n^3 grid: 6 on the diagonal, -1 to each neighbour;
//! the upper triangle only when upperOnly.
void Laplacian(UInt n, bool upperOnly, std::vector<UInt>& rowPtr, std::vector<UInt>& col,
               std::vector<double>& val) {
  // The leading 0 plus one entry pushed after each row gives n^3 + 1 row pointers, where row r
  // occupies positions rowPtr[r] to rowPtr[r + 1] - 1.
  rowPtr.assign(1, 0);
  col.clear();
  val.clear();
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      for (UInt k = 0; k < n; ++k) {
        const long r = (long(i) * n + j) * n + k;
        // The candidates are listed by ascending column, so each row comes out sorted without a
        // sort. -1 marks a neighbour outside the grid. For n = 52 the offsets from r are 1, 52 and
        // 2704 on either side.
        const std::array<long, 7> nb = {i > 0 ? r - long(n) * n : -1, j > 0 ? r - long(n) : -1,
                                        k > 0 ? r - 1 : -1, r, k + 1 < n ? r + 1 : -1,
                                        j + 1 < n ? r + long(n) : -1, i + 1 < n ? r + long(n) * n : -1};
        for (long c : nb)
          if (c >= 0 && (!upperOnly || c >= r)) {
            col.push_back(UInt(c));
            val.push_back(c == r ? 6.0 : -1.0);
          }
        rowPtr.push_back(UInt(col.size()));
      }
}

// The full matrix has 7n^3 - 6n^2 non-zeros: 968032 for n = 52 and 9759232 for n = 112, close to
// the two targets used below.
UInt GridSize(long nnzTarget) { return nnzTarget > 2000000 ? 112 : 52; }

// Builds the matrix on the first request for n and keeps it until the program ends, since the
// library may call a benchmark function several times. The returned reference stays valid because
// the map holds pointers.
CRS_Matrix<Double>& RealLaplacian(UInt n) {
  static std::map<UInt, std::unique_ptr<CRS_Matrix<Double>>> cache;
  auto& m = cache[n];
  if (!m) {
    std::vector<UInt> rowPtr, col;
    std::vector<double> val;
    Laplacian(n, false, rowPtr, col, val);
    m = std::make_unique<CRS_Matrix<Double>>(n * n * n, n * n * n, UInt(col.size()), rowPtr.data(),
                                             col.data(), val.data());
  }
  return *m;
}

// Cached in the same way and derived from the real matrix, whose pattern it takes over. The
// diagonal becomes 6 + 3i and the neighbours -1 - 0.5i.
CRS_Matrix<Complex>& ComplexLaplacian(UInt n) {
  static std::map<UInt, std::unique_ptr<CRS_Matrix<Complex>>> cache;
  auto& m = cache[n];
  if (!m) {
    const CRS_Matrix<Double>& real = RealLaplacian(n);
    m = std::make_unique<CRS_Matrix<Complex>>(real.GetNumRows(), real.GetNumCols(), real.GetNnz());
    m->SetSparsityPattern(real);
    for (UInt k = 0; k < real.GetNnz(); ++k)
      m->GetDataPointer()[k] = Complex(real.GetDataPointer()[k], 0.5 * real.GetDataPointer()[k]);
  }
  return *m;
}

// Times a.Mult with the thread count from the second benchmark argument, 0 meaning all processors.
// The earlier OpenMP setting is restored afterwards so that it does not carry over to the next
// benchmark.
template <class T>
void RunMult(benchmark::State& state, const SparseVELAXMatrix<T>& a, double bytes) {
  const int threads = int(state.range(1));
  const int before = omp_get_max_threads();
  omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
  Vector<T> x(a.GetNumCols(), T(1.0)), y(a.GetNumRows());
  for (auto _ : state) {
    a.Mult(x, y);
    // This and the next call keep the compiler from dropping the product, whose result is not used
    // otherwise.
    benchmark::DoNotOptimize(y.GetPointer());
    benchmark::ClobberMemory();
  }
  omp_set_num_threads(before);
  state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes));
  state.counters["nnz"] = a.GetNnz();
}

// Estimates the bytes one product touches: a value and a 4-byte column index per non-zero, the
// 4-byte row pointers, and both vectors once. The real matrix for n = 52 gives 14428548 bytes.
template <class T>
double CrsBytes(const SparseVELAXMatrix<T>& a) {
  return a.GetNnz() * double(sizeof(T) + 4) + (a.GetNumRows() + 1.0) * 4 +
         double(a.GetNumCols() + a.GetNumRows()) * sizeof(T);
}

void BM_CrsMultReal(benchmark::State& state) {
  const CRS_Matrix<Double>& a = RealLaplacian(GridSize(state.range(0)));
  RunMult(state, a, CrsBytes(a));
}

void BM_CrsMultComplex(benchmark::State& state) {
  const CRS_Matrix<Complex>& a = ComplexLaplacian(GridSize(state.range(0)));
  RunMult(state, a, CrsBytes(a));
}

void BM_ScrsMultReal(benchmark::State& state) {
  static std::map<UInt, std::unique_ptr<SCRS_Matrix<Double>>> cache;
  const UInt n = GridSize(state.range(0));
  auto& m = cache[n];
  if (!m) {
    // Pattern through a graph of the full Laplacian, values of the upper triangle.
    const CRS_Matrix<Double>& full = RealLaplacian(n);
    BaseGraph graph(full.GetNumRows(), full.GetNumCols(), 8);
    std::vector<UInt> r(1);
    // Enters each row with the columns it holds in the full matrix, so the graph gets exactly the
    // couplings of the Laplacian.
    for (UInt i = 0; i < full.GetNumRows(); ++i) {
      r[0] = i;
      graph.AddCouplings(r, std::vector<UInt>(full.GetColPointer() + full.GetRowPointer()[i],
                                              full.GetColPointer() + full.GetRowPointer()[i + 1]));
    }
    Permutation perm;
    // Without reordering, the equation numbers stay equal to the row and column indices used to
    // fill in the values below.
    graph.FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
    m = std::make_unique<SCRS_Matrix<Double>>(full.GetNumRows(), full.GetNumCols(), graph.GetNnz());
    m->SetSparsityPattern(graph);
    for (UInt i = 0; i < full.GetNumRows(); ++i)
      for (UInt k = full.GetRowPointer()[i]; k < full.GetRowPointer()[i + 1]; ++k)
        m->AddToMatrixEntry(i, full.GetColPointer()[k], full.GetDataPointer()[k]);
  }
  // 12 bytes per stored entry are an 8-byte value and a 4-byte column index; unlike CrsBytes, this
  // counts the vectors with three doubles per row, not two.
  const double bytes = m->GetNumStoredEntries() * 12.0 + (m->GetNumRows() + 1.0) * 4 + m->GetNumRows() * 24.0;
  RunMult(state, *m, bytes);
}

//! Kuhn's six tetrahedra of each cell of a k^3 grid, nodes numbered (i, j, l) row-wise.
std::vector<std::array<UInt, 4>> Tetrahedra(UInt k) {
  // k cells in a row have k + 1 nodes.
  const UInt m = k + 1;
  auto node = [m](UInt i, UInt j, UInt l) { return (i * m + j) * m + l; };
  // The six orders in which the three axes can be stepped through; each one yields one
  // tetrahedron.
  const std::array<std::array<int, 3>, 6> orders = {{{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
  std::vector<std::array<UInt, 4>> tets;
  // The cast comes first so that the whole product is computed in std::size_t and not in UInt.
  tets.reserve(std::size_t(6) * k * k * k);
  for (UInt i = 0; i < k; ++i)
    for (UInt j = 0; j < k; ++j)
      for (UInt l = 0; l < k; ++l)
        for (const auto& order : orders) {
          std::array<UInt, 3> at = {i, j, l};
          std::array<UInt, 4> tet;
          tet[0] = node(at[0], at[1], at[2]);
          // Walks from the cell's lowest corner to the opposite one, one axis per step, and takes
          // each corner passed as a vertex. For k = 1 the order {1, 0, 2} gives nodes 0, 2, 6, 7;
          // all six tetrahedra share the diagonal from 0 to 7.
          for (int s = 0; s < 3; ++s) {
            ++at[order[s]];
            tet[s + 1] = node(at[0], at[1], at[2]);
          }
          tets.push_back(tet);
        }
  return tets;
}

void BM_GraphOfTetrahedra(benchmark::State& state) {
  const UInt k = 55; // 998250 tetrahedra
  // Static, so the element list is built once and outside the timed loop.
  static const std::vector<std::array<UInt, 4>> tets = Tetrahedra(k);
  const UInt nodes = (k + 1) * (k + 1) * (k + 1);
  UInt nnz = 0;
  for (auto _ : state) {
    // A new graph per iteration, so the time includes its construction and destruction as well as
    // entering and finalising the couplings.
    BaseGraph graph(nodes, nodes, 23);
    std::vector<UInt> eqns(4);
    for (const auto& tet : tets) {
      // Reuses the vector's storage, which avoids an allocation per element in the timed loop.
      eqns.assign(tet.begin(), tet.end());
      // Using the same list for rows and columns couples each of the four nodes with all four, 16
      // pairs per element. Neighbouring elements enter the pairs of their common nodes again.
      graph.AddCouplings(eqns, eqns);
    }
    Permutation perm;
    graph.FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
    nnz = graph.GetNnz();
    benchmark::DoNotOptimize(graph.GetColPointer());
  }
  state.counters["nnz"] = nnz;
  state.counters["elements"] = double(tets.size());
}

} // namespace

// Real time is used because the work may run on several OpenMP threads, and the CPU time of the
// main thread alone would not show its duration.
BENCHMARK(BM_StreamTriad)->Unit(benchmark::kMillisecond)->UseRealTime();
// Args: target non-zeros, threads (0: all).
BENCHMARK(BM_CrsMultReal)->Args({1000000, 1})->Args({1000000, 0})->Args({10000000, 1})->Args({10000000, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrsMultComplex)->Args({1000000, 1})->Args({1000000, 0})->Args({10000000, 1})->Args({10000000, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs on one thread only, so compare it with the single-threaded CRS cases of the same target
// size.
BENCHMARK(BM_ScrsMultReal)->Args({1000000, 1})->Args({10000000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is fixed at three iterations instead of being chosen by the library.
BENCHMARK(BM_GraphOfTetrahedra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();

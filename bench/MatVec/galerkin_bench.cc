// The multigrid's Galerkin product and the MatrixMarket export, timed for
// run_galerkin_bench.py, which runs scipy on the same matrices in the same
// run. Prints `key: value` lines.
// Usage: galerkin_bench <grid points per side> <export points per side> <export file>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MatVec/CRS_Matrix.hh"

using namespace Tessaron;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

//! The 7-point Laplacian on an n^3 grid (6 on the diagonal, -1 beside).
CRS_Matrix<Double> Laplacian(UInt n) {
  const UInt rows = n * n * n;
  StdVector<UInt> rowPtr(rows + 1), colInd;
  StdVector<Double> values;
  colInd.Reserve(7 * rows);
  values.Reserve(7 * rows);
  rowPtr[0] = 0;
  for (UInt z = 0; z < n; ++z)
    for (UInt y = 0; y < n; ++y)
      for (UInt x = 0; x < n; ++x) {
        const UInt i = (z * n + y) * n + x;
        const auto put = [&](UInt j, Double v) {
          colInd.Push_back(j);
          values.Push_back(v);
        };
        if (z > 0) put(i - n * n, -1);
        if (y > 0) put(i - n, -1);
        if (x > 0) put(i - 1, -1);
        put(i, 6);
        if (x + 1 < n) put(i + 1, -1);
        if (y + 1 < n) put(i + n, -1);
        if (z + 1 < n) put(i + n * n, -1);
        rowPtr[i + 1] = colInd.GetSize();
      }
  CRS_Matrix<Double> m(rows, rows, 0);
  m.SetFromCSR(rowPtr, colInd, values);
  return m;
}

//! Aggregation of 3 x 3 x 3 grid points into one coarse unknown.
CRS_Matrix<Double> Aggregation(UInt n) {
  const UInt c = (n + 2) / 3, rows = n * n * n;
  StdVector<UInt> rowPtr(rows + 1), colInd(rows);
  StdVector<Double> values(rows, 1.0);
  for (UInt i = 0; i <= rows; ++i)
    rowPtr[i] = i;
  for (UInt z = 0; z < n; ++z)
    for (UInt y = 0; y < n; ++y)
      for (UInt x = 0; x < n; ++x)
        colInd[(z * n + y) * n + x] = ((z / 3) * c + y / 3) * c + x / 3;
  CRS_Matrix<Double> p(rows, c * c * c, 0);
  p.SetFromCSR(rowPtr, colInd, values);
  return p;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: galerkin_bench <n> <export n> <export file>\n");
    return 2;
  }
  const UInt n = UInt(std::atoi(argv[1])), ne = UInt(std::atoi(argv[2]));
  try {
    const CRS_Matrix<Double> b = Laplacian(n);
    const CRS_Matrix<Double> p = Aggregation(n);
    std::printf("triple_rows: %u\ntriple_coarse_rows: %u\n", b.GetNumRows(), p.GetNumCols());
    double best = 1e30;
    UInt nnz = 0;
    for (int rep = 0; rep < 3; ++rep) {
      StdVector<UInt> rp, ci;
      StdVector<Double> v;
      CRS_Matrix<Double> unused(0, 0, 0);
      const auto start = std::chrono::steady_clock::now();
      unused.MultTriple_MKL(b, p, rp, ci, v, 1, false);
      best = std::min(best, Seconds(start));
      nnz = ci.GetSize();
    }
    std::printf("triple_nnz: %u\ntriple_s: %.4f\n", nnz, best);
    const CRS_Matrix<Double> e = Laplacian(ne);
    std::printf("export_nnz: %u\n", e.GetNnz());
    const auto start = std::chrono::steady_clock::now();
    e.ExportMatrixMarket(argv[3], "");
    std::printf("export_s: %.4f\n", Seconds(start));
  } catch (const Exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
  return 0;
}

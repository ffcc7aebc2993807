#ifndef TESSARON_TESTS_VELAX_BANDFIXTURES_HH
#define TESSARON_TESTS_VELAX_BANDFIXTURES_HH

// Band matrices for the LAPACK band tests: a dense description, its graph
// and its compressed-row and band forms.

#include <memory>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/Graph/BaseGraph.hh"
#include "VELAX/external/lapack/LapackGBMatrix.hh"

namespace Tessaron::Test {

//! A dense n x n matrix, row-major, with the pattern taken as every
//! position with r - c <= kl and c - r <= ku.
template <class T>
struct DenseBand {
  UInt n = 0;
  int kl = 0, ku = 0;
  std::vector<T> a;
  T& At(UInt r, UInt c) { return a[std::size_t(r) * n + c]; }
  bool InBand(UInt r, UInt c) const { return int(r) - int(c) <= kl && int(c) - int(r) <= ku; }
};

template <class T>
std::unique_ptr<BaseGraph> BandGraph(const DenseBand<T>& d) {
  auto g = std::make_unique<BaseGraph>(d.n, d.n, d.kl + d.ku + 1);
  for (UInt r = 0; r < d.n; ++r) {
    std::vector<UInt> cols;
    for (UInt c = 0; c < d.n; ++c)
      if (d.InBand(r, c))
        cols.push_back(c);
    g->AddCouplings({r}, cols);
  }
  Permutation perm;
  g->FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  return g;
}

//! The compressed-row matrix of the band pattern with the dense values.
template <class T>
std::unique_ptr<CRS_Matrix<T>> BandCrs(DenseBand<T>& d, const BaseGraph& g) {
  auto m = std::make_unique<CRS_Matrix<T>>(d.n, d.n, g.GetNnz());
  m->SetSparsityPattern(g);
  for (UInt r = 0; r < d.n; ++r)
    for (UInt c = 0; c < d.n; ++c)
      if (d.InBand(r, c))
        m->SetMatrixEntry(r, c, d.At(r, c), false);
  return m;
}

//! The band matrix (plain layout) of the dense values.
template <class T>
std::unique_ptr<LapackGBMatrix<T, T>> BandMatrix(DenseBand<T>& d) {
  auto g = BandGraph(d);
  auto crs = BandCrs(d, *g);
  auto m = std::make_unique<LapackGBMatrix<T, T>>(d.n, d.n);
  m->SetSparsityPattern(*g);
  m->SetValues(*crs);
  return m;
}

} // namespace Tessaron::Test

#endif

#ifndef TESSARON_TESTS_VELAX_BANDFIXTURES_HH
#define TESSARON_TESTS_VELAX_BANDFIXTURES_HH

// Band matrices for the LAPACK band tests: a dense description, its graph
// and its compressed-row and band forms.

#include <memory>
#include <random>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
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

template <class T>
T Random(std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  if constexpr (IsComplexV<T>)
    return T(u(gen), u(gen));
  else
    return u(gen);
}

//! Random band matrix with a strengthened diagonal; rows r % 7 == 2 times rowScale.
template <class T>
DenseBand<T> RandomBand(UInt n, int kl, int ku, double rowScale, std::mt19937& gen) {
  DenseBand<T> d{n, kl, ku, std::vector<T>(std::size_t(n) * n, T())};
  for (UInt r = 0; r < n; ++r)
    for (UInt c = 0; c < n; ++c)
      if (d.InBand(r, c))
        d.At(r, c) = (Random<T>(gen) + (r == c ? T(6.0) : T())) * (r % 7 == 2 ? rowScale : 1.0);
  return d;
}

//! A random positive definite band matrix: upper triangle random, the lower
//! its (conjugate) mirror, a dominant real diagonal.
template <class T>
DenseBand<T> RandomSpd(UInt n, int kd, std::mt19937& gen) {
  DenseBand<T> d{n, kd, kd, std::vector<T>(std::size_t(n) * n, T())};
  for (UInt r = 0; r < n; ++r)
    for (UInt c = r; c < n; ++c)
      if (d.InBand(r, c)) {
        d.At(r, c) = r == c ? T(2.0 * kd + 1.5 + std::abs(Random<T>(gen))) : Random<T>(gen);
        if constexpr (IsComplexV<T>)
          d.At(c, r) = std::conj(d.At(r, c));
        else
          d.At(c, r) = d.At(r, c);
      }
  return d;
}

//! The symmetric (real) or Hermitian (complex) matrix of d in symmetric
//! compressed rows; the values come from d's upper triangle.
template <class T>
std::unique_ptr<SCRS_Matrix<T>> BandScrs(DenseBand<T>& d) {
  auto g = BandGraph(d);
  auto m = std::make_unique<SCRS_Matrix<T>>(d.n, d.n, g->GetNnz());
  m->SetSparsityPattern(*g);
  for (UInt r = 0; r < d.n; ++r)
    for (UInt c = r; c < d.n; ++c)
      if (d.InBand(r, c))
        m->SetMatrixEntry(r, c, d.At(r, c), true);
  return m;
}

} // namespace Tessaron::Test

#endif

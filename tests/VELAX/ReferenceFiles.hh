#ifndef TESSARON_TESTS_VELAX_REFERENCEFILES_HH
#define TESSARON_TESTS_VELAX_REFERENCEFILES_HH

// The matrices and vectors that the solver reference scripts write.

#include <memory>
#include <string>

#include "MatrixMarketFile.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"

namespace Tessaron::Test {

//! A general-format MatrixMarket file as CRS (every diagonal stored) or,
//! from its upper triangle, as SCRS.
template <class T>
std::unique_ptr<SparseVELAXMatrix<T>> LoadMatrixFile(const std::string& file, bool scrs) {
  const MatrixMarketEntries m = ReadMatrixMarket(file);
  Entries entries;
  for (std::size_t k = 0; k < m.row.size(); ++k)
    if (!scrs || m.row[k] <= m.col[k])
      entries.push_back({m.row[k], m.col[k]});
  std::unique_ptr<SparseVELAXMatrix<T>> A;
  if (scrs) {
    Entries both;
    for (auto [r, c] : entries)
      if (r != c)
        both.push_back({r, c});
    A = ScrsOf<T>(m.rows, Symmetric(m.rows, both));
  } else {
    for (UInt i = 0; i < m.rows; ++i)
      entries.push_back({i, i});
    A = CrsOf<T>(m.rows, entries);
  }
  for (std::size_t k = 0; k < m.row.size(); ++k) {
    if (scrs && m.row[k] > m.col[k])
      continue;
    T v;
    if constexpr (IsComplexV<T>)
      v = T(m.real[k], m.imag[k]);
    else
      v = m.real[k];
    A->SetMatrixEntry(m.row[k], m.col[k], v, scrs);
  }
  return A;
}

//! A vector of little-endian float64 values (complex: pairs).
template <class T>
Vector<T> ReadVectorFile(const std::string& file) {
  Vector<T> v;
  if constexpr (IsComplexV<T>) {
    const auto data = ReadComplex(file);
    v.Resize(UInt(data.size()));
    for (UInt i = 0; i < v.GetSize(); ++i)
      v[i] = data[i];
  } else {
    const auto data = ReadDoubles(file);
    v.Resize(UInt(data.size()));
    for (UInt i = 0; i < v.GetSize(); ++i)
      v[i] = data[i];
  }
  return v;
}

} // namespace Tessaron::Test

#endif

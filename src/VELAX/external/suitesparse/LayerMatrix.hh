#ifndef TESSARON_VELAX_EXTERNAL_SUITESPARSE_LAYERMATRIX_HH
#define TESSARON_VELAX_EXTERNAL_SUITESPARSE_LAYERMATRIX_HH

#include <cstdint>
#include <vector>

namespace Tessaron::PardisoLayer {

//! Index type of the layer's copy and of the SuiteSparse routines it calls
//! (umfpack_dl_* / umfpack_zl_*, CHOLMOD's long interface): 64 bits, so the
//! copy and the factors may exceed 2^31 entries whatever the caller's
//! 32-bit arrays hold.
using Index = std::int64_t;

//! Which part of the caller's compressed rows the layer's copy holds.
enum class Half {
  FULL,     //!< the matrix as given
  UPPER,    //!< the upper triangle of a symmetric matrix, as given
  MIRRORED, //!< the full matrix of a symmetric one given by its upper triangle
};

//! The layer's own copy of the caller's matrix in compressed columns,
//! numbered from 0 with ascending rows in every column, as SuiteSparse takes
//! it. The pattern is built once; the values are gathered from the caller's
//! array through a position map, so a new factorisation of the same pattern
//! costs one pass over the values.
class LayerMatrix {
public:
  //! Builds the pattern from 1-based compressed rows. Returns 0, or -1 for
  //! an inconsistent pattern (row pointers, a column outside 1..n, a lower
  //! entry for a triangle, a repeated column).
  int Build(int n, const int* ia, const int* ja, Half half, bool complex, bool hermitian);
  //! Gathers the values: double, or interleaved complex; the mirrored half
  //! of a Hermitian matrix is conjugated and its diagonal made real.
  void Gather(const void* a);

  int Size() const { return n_; }
  //! Stored entries of the caller's arrays (ia[n] - 1).
  int SourceNnz() const { return sourceNnz_; }
  Index Nnz() const { return static_cast<Index>(rowInd_.size()); }
  bool IsComplex() const { return complex_; }
  Half GetHalf() const { return half_; }
  bool IsHermitian() const { return hermitian_; }
  Index* ColPtr() { return colPtr_.data(); }
  Index* RowInd() { return rowInd_.data(); }
  //! Values: one double per entry, two (re, im) for complex matrices.
  double* Values() { return values_.data(); }
  double MemoryBytes() const;

private:
  //! Sorts the columns whose rows are not ascending; false on a repeated row.
  bool SortColumns();

  enum Op : unsigned char { COPY = 0, CONJUGATE = 1, REAL_PART = 2 };

  int n_ = 0;
  int sourceNnz_ = 0;
  Half half_ = Half::FULL;
  bool complex_ = false;
  bool hermitian_ = false;
  std::vector<Index> colPtr_;
  std::vector<Index> rowInd_;
  std::vector<int> source_;
  //! Per entry how the value is taken; empty unless complex Hermitian.
  std::vector<unsigned char> op_;
  std::vector<double> values_;
};

} // namespace Tessaron::PardisoLayer

#endif

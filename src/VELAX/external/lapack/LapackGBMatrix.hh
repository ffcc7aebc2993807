#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKGBMATRIX_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKGBMATRIX_HH

#include <cstdio>
#include <vector>

#include "VELAX/external/lapack/LapackBaseMatrix.hh"

namespace Tessaron {

template <class T> class CRS_Matrix;

//! A square band matrix in LAPACK's general band layout, column-major with
//! leading dimension LDAB: entry (r, c), 0-based, lies at c * LDAB + off +
//! ku + r - c for max(0, c - ku) <= r <= min(n - 1, c + kl). The plain layout
//! (from a sparsity graph) has LDAB = kl + ku + 1 and off = 0; the factor
//! layout (five-argument constructor) has LDAB = 2 kl + ku + 1 and off = kl,
//! the first kl rows of every column being room for the fill-in of the
//! pivoting LU. T is the entry type of the interface and S the type of the
//! stored values; only S = T exists. Entry type F77REAL8 for double values,
//! F77COMPLEX16 for complex ones. No products and no entry-wise assembly:
//! values come in through SetValues from a compressed-row matrix.
template <class T, class S>
class LapackGBMatrix : public LapackBaseMatrix {
  static_assert(std::is_same_v<T, S>, "the band values are stored in the entry type");

public:
  using LapackBaseMatrix::Add;
  using LapackBaseMatrix::Scale;
  using LapackBaseMatrix::SetSparsityPattern;

  //! Sizes only; band and storage come with SetSparsityPattern.
  LapackGBMatrix(UInt nrows, UInt ncols);
  //! The factor layout with a zero array; entryType must be the one of T.
  LapackGBMatrix(UInt nrows, UInt ncols, int kl, int ku, MatrixEntryType entryType);
  LapackGBMatrix(const LapackGBMatrix&) = delete;
  LapackGBMatrix& operator=(const LapackGBMatrix&) = delete;

  // --- band and layout ------------------------------------------------------
  //! Plain layout with kl and ku of the graph, all values zero; once only.
  void SetSparsityPattern(const BaseGraph& graph) override;
  //! Copies the values of a matrix of this size whose entries all lie in the
  //! band; the band positions without an entry become zero.
  void SetValues(const CRS_Matrix<T>& source);
  bool HasStorage() const { return !values_.empty() || ldab_ > 0; }
  int GetLowerBandWidth() const { return kl_; }
  int GetUpperBandWidth() const { return ku_; }
  int GetLeadingDimension() const { return ldab_; }
  int GetRowOffset() const { return rowOffset_; }
  //! Position of (row, col), 0-based, in the value array; the entry must lie in the band.
  std::size_t Position(UInt row, UInt col) const {
    return std::size_t(col) * std::size_t(ldab_) + std::size_t(rowOffset_ + ku_) + row - col;
  }
  bool InBand(UInt row, UInt col) const {
    return (row <= col || row - col <= UInt(kl_)) && (col <= row || col - row <= UInt(ku_));
  }
  T* GetBandArray() { return values_.data(); }
  const T* GetBandArray() const { return values_.data(); }
  std::size_t GetNumPositions() const { return values_.size(); }

  // --- answers of the matrix interface -------------------------------------------
  void Init() override;
  Double GetMaxDiag() const override;
  MatrixStorageType GetStorageType() const override { return LAPACK_GB_MATRIX; }
  MatrixEntryType GetEntryType() const override { return entryType_; }
  Double GetMemoryUsage() const override { return double(values_.size()) * sizeof(T); }
  void GetDiagEntry(UInt row, Complex& value) const override;
  void GetDiagEntry(UInt row, Double& value) const override;
  //! this += factor * mat for a band matrix of the same size and layout.
  void Add(Double factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat) override;
  void Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
           const IndexSet& cols) override;
  void Add(Double factor, const StdMatrix& mat, const IndexSet& rows, const IndexSet& cols) override;
  void Scale(Double factor, const IndexSet& rows, const IndexSet& cols) override;
  void ExportMatrixMarket(const std::string& fileName, const std::string& comment) const override;
  //! The size line and the non-zero band entries, column by column.
  void WriteEntries(std::FILE* file) const;

private:
  //! Sets kl, ku and the layout and allocates a zero array.
  void Allocate(int kl, int ku, int rowOffset);
  void CheckRow(UInt row) const;

  std::vector<T> values_;
  int kl_ = 0;
  int ku_ = 0;
  int ldab_ = 0;
  int rowOffset_ = 0;
  MatrixEntryType entryType_;
};

extern template class LapackGBMatrix<Double, Double>;
extern template class LapackGBMatrix<Complex, Complex>;

} // namespace Tessaron

#endif

/*
 * Stores a square band matrix column by column in the layout LAPACK expects, and fills, adds and
 * exports it. Storage comes either from the constructor with band widths, which reserves spare
 * rows for a factorisation, or later from a graph through SetSparsityPattern, which reserves none.
 * Both ways meet in Allocate, which fixes the widths, row offset and leading dimension that later
 * entry access depends on. SetValues needs that storage to be in place, whereas GetMaxDiag and the
 * export also accept a matrix without it.
 */
#include "VELAX/external/lapack/LapackGBMatrix.hh"

#include <cmath>
#include <cstdint>
#include <iostream>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/Graph/BaseGraph.hh"

namespace Tessaron {

namespace {

constexpr const char* NON_SQUARE = "Request for a non-square LapackGBMatrix";

double Magnitude(double v) { return std::fabs(v); }
// std::hypot avoids squaring the parts directly: a part of 1e200 has a square beyond the range of
// double, although its magnitude is representable.
double Magnitude(const Complex& v) { return std::hypot(v.real(), v.imag()); }
// A negative zero counts as zero, while a NaN counts as nonzero and is therefore exported.
bool NonZero(double v) { return v != 0.0; }
bool NonZero(const Complex& v) { return v.real() != 0.0 || v.imag() != 0.0; }

// Sixteen digits after the point make 17 significant ones, enough to read the same double back.
void WriteEntry(std::FILE* file, UInt row, UInt col, double v) {
  std::fprintf(file, "%6d\t%6d\t% 22.16e\n", int(row), int(col), v);
}
void WriteEntry(std::FILE* file, UInt row, UInt col, const Complex& v) {
  std::fprintf(file, "%6d\t%6d\t% 22.16e\t% 22.16e\n", int(row), int(col), v.real(), v.imag());
}

} // namespace

// Leaves the matrix without a band; the entry type follows from T alone.
template <class T, class S>
LapackGBMatrix<T, S>::LapackGBMatrix(UInt nrows, UInt ncols)
    : LapackBaseMatrix(nrows, ncols), entryType_(IsComplexV<T> ? F77_COMPLEX16 : F77_REAL8) {
  if (nrows != ncols)
    RaiseError(NON_SQUARE);
}

template <class T, class S>
LapackGBMatrix<T, S>::LapackGBMatrix(UInt nrows, UInt ncols, int kl, int ku,
                                     MatrixEntryType entryType)
    : LapackGBMatrix(nrows, ncols) {
  if (entryType != entryType_)
    RaiseError("LapackGBMatrix: entry type " << int(entryType) << " does not match the stored values ("
               << int(entryType_) << ")");
  // Passing kl as the row offset reserves the fill-in rows that xGBTRF needs, which is why BandLU
  // creates its factor through this constructor.
  Allocate(kl, ku, kl);
}

template <class T, class S>
void LapackGBMatrix<T, S>::Allocate(int kl, int ku, int rowOffset) {
  if (kl < 0 || ku < 0)
    RaiseError("LapackGBMatrix: band widths " << kl << " and " << ku << " must not be negative");
  // Computed in 64 bits so that large widths cannot overflow before the check. Offset 1, kl = 1
  // and ku = 2 give 5 rows.
  const std::int64_t ldab = std::int64_t(rowOffset) + kl + ku + 1;
  // The row count is tested first, which also bounds the product that follows. With 5 rows,
  // 1000000000 columns would need 5000000000 positions, more than 32 bits can count, and are
  // refused.
  if (ldab > INT32_MAX || ldab * std::int64_t(ncols_) > std::int64_t(UINT32_MAX))
    RaiseError("LapackGBMatrix: a band of " << ldab << " rows and " << ncols_
               << " columns exceeds 32-bit positions");
  kl_ = kl;
  ku_ = ku;
  rowOffset_ = rowOffset;
  ldab_ = static_cast<int>(ldab);
  values_.assign(std::size_t(ldab) * ncols_, T());
}

// Works once per matrix: existing storage is refused rather than resized. Offset 0 leaves no
// fill-in rows, so such a band cannot be factorised in place.
template <class T, class S>
void LapackGBMatrix<T, S>::SetSparsityPattern(const BaseGraph& graph) {
  if (HasStorage())
    RaiseError("Matrix structure has already been defined!");
  if (graph.GetNumRows() != nrows_ || graph.GetNumCols() != ncols_)
    RaiseError("LapackGBMatrix: a graph of " << graph.GetNumRows() << " x " << graph.GetNumCols()
               << " does not fit a " << nrows_ << " x " << ncols_ << " matrix");
  UInt lower = 0, upper = 0, average = 0;
  // GetBandWith only computes and caches the widths of the finalised graph.
  const_cast<BaseGraph&>(graph).GetBandWith(lower, upper, average);
  Allocate(static_cast<int>(lower), static_cast<int>(upper), 0);
}

template <class T, class S>
void LapackGBMatrix<T, S>::SetValues(const CRS_Matrix<T>& source) {
  if (!HasStorage())
    RaiseError("LapackGBMatrix: the band has not been defined yet");
  if (source.GetNumRows() != nrows_ || source.GetNumCols() != ncols_)
    RaiseError("LapackGBMatrix: cannot take the values of a " << source.GetNumRows() << " x "
               << source.GetNumCols() << " matrix into a " << nrows_ << " x " << ncols_ << " one");
  const UInt* rowPtr = source.GetRowPointer();
  const UInt* colInd = source.GetColPointer();
  const T* data = source.GetDataPointer();
  // Checks every entry before the first write, so a source that does not fit leaves the present
  // values as they were.
  for (UInt r = 0; r < nrows_; ++r)
    for (UInt k = rowPtr[r]; k < rowPtr[r + 1]; ++k)
      if (!InBand(r, colInd[k]))
        RaiseError("LapackGBMatrix: entry (" << r << ", " << colInd[k]
                   << ") lies outside the band of lower width " << kl_ << " and upper width " << ku_);
  // Positions inside the band that the source does not store must become zero, not keep values
  // from an earlier call. Should the source hold a position twice, the later value wins; they are
  // not summed.
  Init();
  T* band = values_.data();
  for (UInt r = 0; r < nrows_; ++r)
    for (UInt k = rowPtr[r]; k < rowPtr[r + 1]; ++k)
      band[Position(r, colInd[k])] = data[k];
}

template <class T, class S>
void LapackGBMatrix<T, S>::Init() {
  std::fill(values_.begin(), values_.end(), T());
}

// Returns 0 without storage. A NaN on the diagonal does not show in the result, since std::max
// keeps its first argument when the comparison fails.
template <class T, class S>
Double LapackGBMatrix<T, S>::GetMaxDiag() const {
  if (values_.empty())
    return 0.0;
  Double m = 0.0;
  for (UInt i = 0; i < nrows_; ++i)
    m = std::max(m, Magnitude(values_[Position(i, i)]));
  return m;
}

template <class T, class S>
void LapackGBMatrix<T, S>::CheckRow(UInt row) const {
  if (values_.empty() || row >= nrows_)
    RaiseError("LapackGBMatrix: no diagonal entry of row " << row << " in a " << nrows_ << " x "
               << ncols_ << " band matrix" << (values_.empty() ? " without storage" : ""));
}

// Only the overload matching the stored type reads the band; the other passes the request to
// StdMatrix. The choice is made at compile time because the assignment need not compile for both
// types.
template <class T, class S>
void LapackGBMatrix<T, S>::GetDiagEntry(UInt row, Complex& value) const {
  if constexpr (IsComplexV<T>) {
    CheckRow(row);
    value = values_[Position(row, row)];
  } else {
    StdMatrix::GetDiagEntry(row, value);
  }
}

template <class T, class S>
void LapackGBMatrix<T, S>::GetDiagEntry(UInt row, Double& value) const {
  if constexpr (IsComplexV<T>) {
    StdMatrix::GetDiagEntry(row, value);
  } else {
    CheckRow(row);
    value = values_[Position(row, row)];
  }
}

template <class T, class S>
void LapackGBMatrix<T, S>::Add(Double factor, const StdMatrix& mat) {
  const auto* other = dynamic_cast<const LapackGBMatrix<T, S>*>(&mat);
  if (other == nullptr)
    RaiseError("LapackGBMatrix::Add: the other matrix is no band matrix of entry type "
               << int(entryType_));
  // The sum below runs over raw array positions, and these mean the same entry in both matrices
  // only if size, widths and row offset agree.
  if (other->nrows_ != nrows_ || other->kl_ != kl_ || other->ku_ != ku_ ||
      other->rowOffset_ != rowOffset_ || other->values_.size() != values_.size())
    RaiseError("LapackGBMatrix::Add: a " << other->nrows_ << " x " << other->ncols_ << " band (kl "
               << other->kl_ << ", ku " << other->ku_ << ", LDAB " << other->ldab_
               << ") cannot be added to a " << nrows_ << " x " << ncols_ << " band (kl " << kl_
               << ", ku " << ku_ << ", LDAB " << ldab_ << ")");
  T* v = values_.data();
  const T* w = other->values_.data();
  const std::size_t size = values_.size();
  // Covers the whole array, spare rows and unused corners included. With factor 2, an entry 1 and
  // an other entry 3 become 7.
  for (std::size_t p = 0; p < size; ++p)
    v[p] += factor * w[p];
}

template <class T, class S>
void LapackGBMatrix<T, S>::Add(const Complex&, const StdMatrix&) {
  if constexpr (IsComplexV<T>)
    RaiseError("Complex Add is not implemented for LapackGBMatrix.");
  else
    RaiseError("Complex Add is not implemented for VBR_Matrix.");
}

template <class T, class S>
void LapackGBMatrix<T, S>::Add(const Complex&, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Complex Add is not implemented for VBR_Matrix.");
}

template <class T, class S>
void LapackGBMatrix<T, S>::Add(Double, const StdMatrix&, const IndexSet&, const IndexSet&) {
  RaiseError("Not implemented");
}

template <class T, class S>
void LapackGBMatrix<T, S>::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("Implement me");
}

template <class T, class S>
void LapackGBMatrix<T, S>::ExportMatrixMarket(const std::string& fileName,
                                              const std::string& comment) const {
  std::FILE* file = std::fopen(fileName.c_str(), "w");
  if (file == nullptr)
    RaiseError("Cannot open file " << fileName << " for writing!");
  // printf halves the percent signs, so the file starts with the two that the format demands. The
  // word general promises that both triangles are written out.
  std::fprintf(file, "%%%%MatrixMarket matrix coordinate %s general\n",
               IsComplexV<T> ? "complex" : "real");
  // Only the start of the comment gets a percent sign, so the text should stay on one line.
  std::fprintf(file, "%%\n%% %s\n%%\n",
               comment.empty() ? "Matrix exported by Dorvane" : comment.c_str());
  WriteEntries(file);
  if (std::fclose(file) != 0)
    RaiseWarning("Could not close file " << fileName << " after writing!");
}

template <class T, class S>
void LapackGBMatrix<T, S>::WriteEntries(std::FILE* file) const {
  const UInt n = ncols_;
  // The size line must state the number of entries before the first of them, hence a separate
  // counting pass. Its loop bounds and zero test must stay the same as those of the writing pass.
  UInt count = 0;
  if (!values_.empty())
    for (UInt c = 0; c < n; ++c)
      for (UInt r = c > UInt(ku_) ? c - ku_ : 0; r < n && r <= c + UInt(kl_); ++r)
        count += NonZero(values_[Position(r, c)]) ? 1 : 0;
  std::fprintf(file, "%d\t%d\t%d\n", int(nrows_), int(ncols_), int(count));
  // Without storage the file still gets a valid size line with count 0.
  if (values_.empty())
    return;
  // The start row is chosen by comparison because c - ku_ would wrap around in unsigned
  // arithmetic. With n = 4, kl = 1 and ku = 2, column 1 starts at row 0 and column 3 covers rows 1
  // to 3.
  for (UInt c = 0; c < n; ++c)
    for (UInt r = c > UInt(ku_) ? c - ku_ : 0; r < n && r <= c + UInt(kl_); ++r) {
      const T& v = values_[Position(r, c)];
      if (NonZero(v))
        WriteEntry(file, r + 1, c + 1, v);
    }
}

// Only these two pairs, with T and S alike, are instantiated here.
template class LapackGBMatrix<Double, Double>;
template class LapackGBMatrix<Complex, Complex>;

} // namespace Tessaron

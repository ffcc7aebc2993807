#ifndef TESSARON_VELAX_UTILS_MATH_CROUTLU_HH
#define TESSARON_VELAX_UTILS_MATH_CROUTLU_HH

#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"
#include "VELAX/utils/math/SupernodalLU.hh"

namespace Tessaron {

//! Sparse LU of a square compressed-row matrix in Crout order, without
//! pivoting: step k yields row k of U and column k of L. L is unit lower
//! triangular, kept by columns without its diagonal; U is kept by rows, each
//! row starting with the reciprocal of its pivot, the other columns
//! ascending. Which computed entries stay is decided at every step by the
//! owner's DropEntries, so one code serves complete and incomplete factors.
//! With useLevels_ every entry also carries a fill level: entries of A have
//! level 0, an update from L(k, i) and U(i, j) gives level
//! lev(L(k, i)) + lev(U(i, j)) + 1, and the smallest candidate level wins.
//! Complex factors are plain (non-Hermitian) LU: nothing is conjugated.
//!
//! Bookkeeping: every earlier L column and U row keeps a cursor at its next
//! entry not yet passed and is linked into the list of that entry's row or
//! column, so step k visits only the columns and rows that touch it.
template <class T>
class CroutLU {
public:
  CroutLU() = default;
  virtual ~CroutLU() = default;
  CroutLU(const CroutLU&) = delete;
  CroutLU& operator=(const CroutLU&) = delete;

  //! Factorises A (rows of sub-format UNSORTED are first sorted in place
  //! into LEX). A zero, missing or non-finite pivot is an error naming the
  //! row; afterwards no factors are available.
  virtual void Factorise(CRS_Matrix<T>& A);
  //! The complete factorisation (nothing dropped, DropEntries not called)
  //! in dense blocks on the supernodes of the pattern of A + A^T: the
  //! factors of Factorise with a rule that keeps everything, in the same
  //! layout, to rounding; no levels. Same refusals as Factorise. The
  //! symbolic analysis is kept for the next call with the same pattern.
  void FactoriseComplete(CRS_Matrix<T>& A);
  //! The dropping rule, called once per step after row k (candidate columns
  //! zCols, ascending, the pivot k first) and column k (candidate rows
  //! wRows, ascending, all above k) were computed into the work row z and
  //! work column w. An override removes the dropped indices from the lists
  //! (keeping the order of the rest) and clears their positions: value 0
  //! and, with levels, level n + 1 in the level work. It keeps the pivot.
  virtual void DropEntries(UInt k, std::vector<T>& z, std::vector<UInt>& zCols, std::vector<T>& w,
                           std::vector<UInt>& wRows) = 0;

  //! x = (LU)^-1 y; x and y may be the same vector.
  void Solve(const Vector<T>& y, Vector<T>& x) const;
  //! Writes F = L + U - I (U with its true diagonal) as MatrixMarket.
  void ExportILUFactorisation(const std::string& fileName) const;
  //! Empties the factors and their levels; the dimension becomes 0.
  void ClearFactors();

  bool HasFactors() const { return factorsAvailable_; }
  UInt GetDimension() const { return dim_; }
  UInt GetNumLEntries() const { return UInt(lVal_.size()); }
  UInt GetNumUEntries() const { return UInt(uVal_.size()); }
  const std::vector<UInt>& GetLColPointers() const { return lColPtr_; }
  const std::vector<UInt>& GetLRowIndices() const { return lRowInd_; }
  const std::vector<T>& GetLValues() const { return lVal_; }
  const std::vector<UInt>& GetURowPointers() const { return uRowPtr_; }
  const std::vector<UInt>& GetUColIndices() const { return uColInd_; }
  //! U values; the first of every row is the reciprocal of its pivot.
  const std::vector<T>& GetUValues() const { return uVal_; }

protected:
  //! n of the matrix being or last factorised; level work uses n + 1 for
  //! "not reached".
  UInt dim_ = 0;
  UInt matrixEntries_ = 0;
  //! Sizes the initial reservations of Factorise only.
  int fillFactor_ = 5;
  std::vector<UInt> colLevelWork_;
  std::vector<UInt> rowLevelWork_;
  std::vector<UInt> uLevels_;
  std::vector<UInt> lLevels_;
  bool useLevels_ = false;
  bool factorsAvailable_ = false;
  std::vector<UInt> lColPtr_;
  std::vector<UInt> lRowInd_;
  std::vector<T> lVal_;
  std::vector<UInt> uRowPtr_;
  std::vector<UInt> uColInd_;
  std::vector<T> uVal_;

private:
  struct Work;
  //! The complete factorisation's analysis, kept between set-ups.
  SupernodalLU<T> complete_;
  void Reserve(UInt n, UInt nnz);
  //! Checks and prepares A for a factorisation; returns n.
  UInt StartFactorisation(CRS_Matrix<T>& A);
  //! Row k of U before dropping, into work.z; candidates into work.zCols.
  void ComputeRow(const CRS_Matrix<T>& A, UInt k, Work& work);
  //! Column k of L before dividing by the pivot, into work.w and work.wRows.
  void ComputeColumn(const CRS_Matrix<T>& A, UInt k, Work& work);
  void StoreRow(Work& work);
  void StoreColumn(UInt k, Work& work);
  //! Moves the cursors that stood on row or column k and links the new ones.
  void AdvanceCursors(UInt k, Work& work);
};

//! Writes the factors of lu to the file that the setting saveFacFile of xml
//! names (default "crout_fac.out"), when xml has that setting.
template <class T>
void ExportFactorsOnRequest(const CroutLU<T>& lu, const std::shared_ptr<ParamNode>& xml);

extern template class CroutLU<Double>;
extern template class CroutLU<Complex>;

} // namespace Tessaron

#endif

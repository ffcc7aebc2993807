#ifndef TESSARON_VELAX_UTILS_MATH_SUPERNODES_HH
#define TESSARON_VELAX_UTILS_MATH_SUPERNODES_HH

#include <cstddef>
#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! The pattern of the complete factor of a symmetric pattern without
//! pivoting: U = L^T by rows (positions R[j] .. R[j+1]-1 of col, columns
//! ascending, all above j) from the upper pattern (rp, ci; in every row the
//! diagonal first, then ascending columns). Column f of L is the pattern of
//! row f right of the diagonal joined with the columns of its children in
//! the elimination tree (those whose first entry is f) without that entry.
//! who names the caller in the error when the factor has more entries than
//! a 32-bit index counts.
void FactorPattern(UInt n, const UInt* rp, const UInt* ci, std::vector<UInt>& R, std::vector<UInt>& col,
                   const char* who);

//! c = alpha a b^T + beta c, column-major, a: m x k, b: n x k (BLAS gemm);
//! the plain transpose also for complex values.
void GemmNT(int m, int n, int k, Double alpha, const Double* a, int lda, const Double* b, int ldb, Double beta,
            Double* c, int ldc);
void GemmNT(int m, int n, int k, Complex alpha, const Complex* a, int lda, const Complex* b, int ldb, Complex beta,
            Complex* c, int ldc);

//! The lower part of a product subtracted from a block X (leading
//! dimension ldx): X(rel[i], rel[j]) -= sum_t A(i, t) B(j, t) for j < k and
//! j <= i < rows, A with rows rows and B with k rows, both inner columns
//! wide. rel null: rows and columns 0, 1, 2, ... Large products go through
//! BLAS in column strips (each from its diagonal down); the strips of a
//! scattered product are formed in work.
template <class T>
void SubtractLowerProduct(T* X, UInt ldx, const UInt* rel, UInt rows, UInt k, UInt inner, const T* A, UInt lda,
                          const T* B, UInt ldb, std::vector<T>& work);

//! The supernodes of a factor pattern of the layout above and the
//! bookkeeping of a left-looking factorisation over them.
//!
//! Consecutive columns whose structures nest exactly (column j holds j + 1
//! and below that exactly the structure of column j + 1) form a supernode:
//! a dense block of its rows times its columns, the rows being its own
//! columns and then the structure of its last column. A supernode is
//! updated by the earlier supernodes with rows in its columns, each from its
//! next unused row on; those wait in the list of the supernode that row
//! belongs to.
class Supernodes {
public:
  //! Finds the supernodes of the pattern of n columns.
  void Analyse(UInt n, const UInt* R, const UInt* col);
  UInt GetNumSupernodes() const { return UInt(superStart_.size()) - 1; }

protected:
  //! Row of position p of supernode s (positions 0 .. width - 1: its columns).
  UInt Row(UInt s, UInt p, const UInt* R, const UInt* col) const {
    const UInt f = superStart_[s];
    return p == 0 ? f : col[R[f] + p - 1];
  }
  UInt Width(UInt s) const { return superStart_[s + 1] - superStart_[s]; }
  //! Position in the block of d of its next row not yet used for updates.
  UInt NextRow(UInt d) const { return nextRow_[d]; }
  //! Empties every waiting list.
  void StartLists();
  //! Makes the rows of s addressable by their position in its block.
  void MapRows(UInt s, const UInt* R, const UInt* col);
  //! For d waiting in the list of s (after MapRows(s)): the positions in
  //! the block of s of d's rows from its next unused one on, into
  //! relative_; returns their number, k their number inside the columns of
  //! s (the first ones).
  UInt GatherRows(UInt s, UInt d, const UInt* R, const UInt* col, UInt& k);
  //! Moves the next unused row of d on by used rows and puts d in the list
  //! of the supernode of that row, when one is left.
  void Advance(UInt d, UInt used, const UInt* R, const UInt* col);
  //! Puts s, just factorised, in the list of its first row below its columns.
  void Enlist(UInt s, const UInt* R, const UInt* col);
  //! Calls update(d) for every supernode d in the list of s and empties it.
  template <class Update>
  void ForEachWaiting(UInt s, Update update) {
    for (UInt d = listHead_[s]; d != NONE;) {
      const UInt following = listNext_[d];
      update(d);
      d = following;
    }
    listHead_[s] = NONE;
  }

  static constexpr UInt NONE = 0xFFFFFFFFu;
  UInt n_ = 0;
  //! First column of every supernode, and n at the end.
  std::vector<UInt> superStart_;
  std::vector<UInt> superOf_;
  //! Rows of every supernode's block and its offset in the block arrays.
  std::vector<UInt> superRows_;
  std::vector<std::size_t> blockStart_;
  std::vector<UInt> localRow_;
  std::vector<UInt> relative_;

private:
  std::vector<UInt> nextRow_;
  std::vector<UInt> listHead_;
  std::vector<UInt> listNext_;
};

} // namespace Tessaron

#endif

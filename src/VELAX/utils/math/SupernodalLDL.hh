#ifndef TESSARON_VELAX_UTILS_MATH_SUPERNODALLDL_HH
#define TESSARON_VELAX_UTILS_MATH_SUPERNODALLDL_HH

#include <cstddef>
#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Numeric phase of a complete L D L^T without pivoting (complex: complex
//! symmetric, nothing conjugated) on a fixed factor pattern, in dense blocks.
//!
//! The pattern is the one of the LDL^T solvers: U = L^T by rows, row j of U
//! (positions R[j] .. R[j+1]-1, columns ascending) being column j of L.
//! Consecutive columns whose structures nest exactly (column j holds j + 1
//! and below that the structure of column j + 1) form a supernode: a dense
//! block of its rows times its columns, the rows being its own columns and
//! the structure of its last column. Every supernode is factorised
//! left-looking: the supernodes below it in the elimination tree subtract
//! their dense products (matrix products through BLAS when large enough),
//! then the block is factorised by column panels. The values land in the
//! pattern's own arrays, so the solve and the factor files see the layout
//! of the scalar algorithm; only the order of the floating-point sums
//! differs. No entry is added to the pattern.
template <class T>
class SupernodalLDL {
public:
  //! Finds the supernodes of the pattern of n columns.
  void Analyse(UInt n, const UInt* R, const UInt* col);

  //! Factorises the upper-stored matrix (rp, ci, av; the diagonal first in
  //! every row, then ascending columns) onto the pattern given to Analyse:
  //! v receives L at the pattern's positions, D the diagonal. A zero or
  //! non-finite pivot is an error naming who and the row; a pivot below
  //! 1e-14 of the largest diagonal entry of A warns once.
  void Factorise(const UInt* rp, const UInt* ci, const T* av, const UInt* R, const UInt* col, T* v, T* D,
                 const char* who);

  UInt GetNumSupernodes() const { return UInt(superStart_.size()) - 1; }

private:
  //! Row of position p of supernode s (position 0 .. width-1: its columns).
  UInt Row(UInt s, UInt p, const UInt* R, const UInt* col) const {
    const UInt f = superStart_[s];
    return p == 0 ? f : col[R[f] + p - 1];
  }
  void Update(UInt s, UInt d, const UInt* R, const UInt* col, const T* D);
  void FactoriseBlock(UInt s, T* D, Double largest, bool& warned, const char* who);

  UInt n_ = 0;
  //! First column of every supernode, and n at the end.
  std::vector<UInt> superStart_;
  std::vector<UInt> superOf_;
  //! Rows of every supernode's block and its offset in block_.
  std::vector<UInt> superRows_;
  std::vector<std::size_t> blockStart_;
  // Work of the numeric phase.
  std::vector<T> block_;
  std::vector<T> product_;
  std::vector<T> scaled_;
  std::vector<UInt> localRow_;
  std::vector<UInt> relative_;
  //! Per supernode: the position of its next row not yet used for updates,
  //! and the lists of the supernodes whose next row lies in a supernode.
  std::vector<UInt> nextRow_;
  std::vector<UInt> listHead_;
  std::vector<UInt> listNext_;
};

extern template class SupernodalLDL<Double>;
extern template class SupernodalLDL<Complex>;

} // namespace Tessaron

#endif

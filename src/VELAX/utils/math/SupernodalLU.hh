#ifndef TESSARON_VELAX_UTILS_MATH_SUPERNODALLU_HH
#define TESSARON_VELAX_UTILS_MATH_SUPERNODALLU_HH

#include <vector>

#include "VELAX/utils/math/ColumnIndex.hh"
#include "VELAX/utils/math/Supernodes.hh"

namespace Tessaron {

//! Complete LU without pivoting (complex: plain LU, nothing conjugated) of
//! a square compressed-row matrix, in dense blocks on the supernodes of the
//! symmetric pattern of A + A^T. Each supernode keeps two blocks of the
//! same shape: its columns of L (with the pivots on the diagonal) and its
//! rows of U, transposed. Left-looking like the LDL^T: the earlier
//! supernodes subtract their products (BLAS when large enough), then the
//! block is factorised by column panels. The factors come out in the
//! layout of the Crout factorisation: L by columns without its unit
//! diagonal, U by rows starting with the reciprocal of the pivot, indices
//! ascending, and only the entries that are not zero (the symmetric
//! pattern holds more than an unsymmetric matrix fills).
template <class T>
class SupernodalLU : public Supernodes {
public:
  struct Factors {
    std::vector<UInt>& lColPtr;
    std::vector<UInt>& lRowInd;
    std::vector<T>& lVal;
    std::vector<UInt>& uRowPtr;
    std::vector<UInt>& uColInd;
    std::vector<T>& uVal;
  };

  //! Factorises the n x n matrix (rp, ci, av; the columns of a row in any
  //! order, each at most once) into factors. A zero or non-finite pivot is an error naming who
  //! and the row, in the words of the Crout factorisation. The symbolic
  //! analysis (factor pattern, supernodes) of the last call serves again
  //! when rp and ci are the same arrays of numbers; any other pattern is
  //! analysed afresh.
  void Factorise(UInt n, const UInt* rp, const UInt* ci, const T* av, Factors factors, const char* who);

private:
  bool IsAnalysed(UInt n, const UInt* rp, const UInt* ci) const;
  void AnalysePattern(UInt n, const UInt* rp, const UInt* ci, const char* who);
  void Assemble(UInt s, const UInt* rp, const UInt* ci, const T* av);
  void Update(UInt s, UInt d);
  void FactoriseBlock(UInt s, const char* who);
  void Store(UInt s, Factors& factors) const;

  //! The pattern of the factor of A + A^T.
  std::vector<UInt> R_;
  std::vector<UInt> col_;
  //! The entries of A below the diagonal, by columns.
  ColumnIndex lower_;
  std::vector<T> lBlock_;
  std::vector<T> uBlock_;
  std::vector<T> product_;
  //! The pattern the analysis above was made for (empty: none).
  std::vector<UInt> analysedRowPtr_;
  std::vector<UInt> analysedColInd_;
};

extern template class SupernodalLU<Double>;
extern template class SupernodalLU<Complex>;

} // namespace Tessaron

#endif

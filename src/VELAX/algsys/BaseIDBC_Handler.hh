#ifndef TESSARON_VELAX_ALGSYS_BASEIDBC_HANDLER_HH
#define TESSARON_VELAX_ALGSYS_BASEIDBC_HANDLER_HH

#include <map>
#include <set>

#include "General/MatrixTypes.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

class SBM_Matrix;
class SBM_Vector;

//! Handling of inhomogeneous Dirichlet values of an algebraic system:
//! elimination (IDBC_Handler), penalty (IDBC_HandlerPenalty) or none
//! (IDBC_HandlerVoid). Rows named by SetIDBC and its kin are 1-based within
//! their SBM block, free equations first; the weight operations take a
//! 0-based free row and a 0-based Dirichlet position. Of each pair of
//! overloads the complex one comes first; a handler supports one entry type
//! and the other keeps the refusal of this class.
class BaseIDBC_Handler {
public:
  using ColIndices = std::map<UInt, std::set<UInt>>;

  virtual ~BaseIDBC_Handler() {}

  //! Adds factor x companion of every listed matrix type into the system's.
  virtual void BuildSystemMatrix(const std::map<FEMatrixType, Complex>& factors,
                                 ColIndices& colIndices) = 0;
  virtual void BuildSystemMatrix(const std::map<FEMatrixType, Double>& factors,
                                 ColIndices& colIndices) = 0;
  virtual void AdaptSystemMatrix(SBM_Matrix& sysMat) = 0;
  virtual void AddIDBCToRHS(SBM_Vector& rhs, bool deltaIDBC) = 0;
  //! The current values become the reference of the increments.
  virtual void UpdateOldIDBC() {}
  virtual void PrintIDBC() {}
  virtual void RemoveIDBCFromRHS(SBM_Vector& rhs, bool deltaIDBC) = 0;
  virtual void SetIDBC(UInt sbmBlock, UInt row, const Complex& value);
  virtual void SetIDBC(UInt sbmBlock, UInt row, const Double& value);
  virtual void GetIDBC(UInt sbmBlock, UInt row, Complex& value, bool deltaIDBC) const;
  virtual void GetIDBC(UInt sbmBlock, UInt row, Double& value, bool deltaIDBC) const;
  //! rhs += value x the companion column of one Dirichlet equation.
  virtual void AddFixedToFreeRHS(FEMatrixType matrixType, UInt sbmBlock, UInt row, SBM_Vector& rhs,
                                 const Complex& value);
  virtual void AddFixedToFreeRHS(FEMatrixType matrixType, UInt sbmBlock, UInt row, SBM_Vector& rhs,
                                 const Double& value);
  //! Collects values for one later FlushQueuedFixedToFreeRHS.
  virtual void QueueFixedToFreeRHS(UInt sbmBlock, UInt row, const Complex& value);
  virtual void QueueFixedToFreeRHS(UInt sbmBlock, UInt row, const Double& value);
  virtual void FlushQueuedFixedToFreeRHS(FEMatrixType, SBM_Vector&) {}
  virtual void AddWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, const Complex& value);
  virtual void AddWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, const Double& value);
  virtual void SetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, const Complex& value);
  virtual void SetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, const Double& value);
  virtual void GetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, Complex& value) const;
  virtual void GetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                                    UInt col, Double& value) const;
  virtual void InitMatrix(FEMatrixType matrixType) = 0;
  virtual void ResetIDBC() = 0;
  //! Places the Dirichlet values into a solution vector.
  virtual void SetIDBCInSol(SBM_Vector& sol, bool deltaIDBC) = 0;
  virtual void PrintIDBCVector() {}

protected:
  //! The refusal of an overload the handler does not support.
  [[noreturn]] static void Unsupported(const char* name, bool complexVersion);
};

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_ALGSYS_IDBC_HANDLERPENALTY_HH
#define TESSARON_VELAX_ALGSYS_IDBC_HANDLERPENALTY_HH

#include <memory>

#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"

namespace Tessaron {

//! The penalty of a Dirichlet row over the largest diagonal magnitude.
constexpr Double IDBC_PENALTY_FACTOR = 1e12;

//! Penalty handling: the Dirichlet rows stay in the system; their diagonal
//! becomes P = IDBC_PENALTY_FACTOR x the largest diagonal magnitude and
//! their right-hand side P x u_D, so that they solve to u ~ u_D.
template <class T>
class IDBC_HandlerPenalty : public BaseIDBC_Handler {
public:
  using BaseIDBC_Handler::GetIDBC;
  using BaseIDBC_Handler::SetIDBC;

  //! Entry b: the number of Dirichlet equations of SBM block b.
  explicit IDBC_HandlerPenalty(StdVector<UInt> blockNumFixed);
  ~IDBC_HandlerPenalty() override;

  void BuildSystemMatrix(const std::map<FEMatrixType, Complex>&, ColIndices&) override {}
  void BuildSystemMatrix(const std::map<FEMatrixType, Double>&, ColIndices&) override {}
  //! Sets the diagonal of every listed row to the penalty.
  void AdaptSystemMatrix(SBM_Matrix& sysMat) override;
  //! Sets the listed rows of rhs to penalty x value.
  void AddIDBCToRHS(SBM_Vector& rhs, bool deltaIDBC) override;
  void UpdateOldIDBC() override;
  void RemoveIDBCFromRHS(SBM_Vector&, bool) override {}
  void SetIDBC(UInt sbmBlock, UInt row, const T& value) override;
  void GetIDBC(UInt sbmBlock, UInt row, T& value, bool deltaIDBC) const override;
  void AddWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const T&) override {}
  void SetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const T&) override {}
  void GetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, T&) const override {}
  void InitMatrix(FEMatrixType) override {}
  void ResetIDBC() override;
  void SetIDBCInSol(SBM_Vector& sol, bool deltaIDBC) override;
  void PrintIDBCVector() override;

  Double GetPenaltyValue() const { return penaltyValue_; }
  //! The 1-based rows of a block in the order SetIDBC first named them.
  const StdVector<UInt>& GetFixedEqns(UInt sbmBlock) { return fixedEqns_[sbmBlock]; }

private:
  //! Value j of block b, minus the saved one with deltaIDBC.
  T ValueAt(UInt b, UInt j, bool deltaIDBC) const;

  std::map<UInt, StdVector<UInt>> fixedEqns_;
  std::map<UInt, std::map<UInt, UInt>> fixedPositions_;
  std::unique_ptr<SBM_Vector> idbcValues_;
  std::unique_ptr<SBM_Vector> oldIdbcValues_;
  Double penaltyValue_ = 0.0;
  MatrixEntryType entryType_;
  StdVector<UInt> blockNumFixed_;
};

extern template class IDBC_HandlerPenalty<Double>;
extern template class IDBC_HandlerPenalty<Complex>;

} // namespace Tessaron

#endif

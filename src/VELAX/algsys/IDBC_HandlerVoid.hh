#ifndef TESSARON_VELAX_ALGSYS_IDBC_HANDLERVOID_HH
#define TESSARON_VELAX_ALGSYS_IDBC_HANDLERVOID_HH

#include "VELAX/algsys/BaseIDBC_Handler.hh"

namespace Tessaron {

//! The handler of a system without Dirichlet values: accepts every call and
//! does nothing, but has no values to give (GetIDBC and the fixed-to-free
//! right-hand-side operations keep the base refusals).
class IDBC_HandlerVoid : public BaseIDBC_Handler {
public:
  void BuildSystemMatrix(const std::map<FEMatrixType, Complex>&, ColIndices&) override {}
  void BuildSystemMatrix(const std::map<FEMatrixType, Double>&, ColIndices&) override {}
  void AdaptSystemMatrix(SBM_Matrix&) override {}
  void AddIDBCToRHS(SBM_Vector&, bool) override {}
  void RemoveIDBCFromRHS(SBM_Vector&, bool) override {}
  void SetIDBC(UInt, UInt, const Complex&) override {}
  void SetIDBC(UInt, UInt, const Double&) override {}
  void AddWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Complex&) override {}
  void AddWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Double&) override {}
  void SetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Complex&) override {}
  void SetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Double&) override {}
  void GetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, Complex&) const override {}
  void GetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, Double&) const override {}
  void InitMatrix(FEMatrixType) override {}
  void ResetIDBC() override {}
  void SetIDBCInSol(SBM_Vector&, bool) override {}
  void PrintIDBCVector() override;
};

} // namespace Tessaron

#endif

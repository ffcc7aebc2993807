#ifndef TESSARON_VELAX_ALGSYS_IDBC_HANDLER_HH
#define TESSARON_VELAX_ALGSYS_IDBC_HANDLER_HH

#include <memory>
#include <vector>

#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"

namespace Tessaron {

class GraphManager;

//! Elimination of the Dirichlet equations. The couplings of free rows with
//! Dirichlet columns are collected per finite-element matrix type in a
//! companion block matrix whose block (i, j) has the pattern of the
//! Dirichlet graph (i, j); around a solve, rhs_free -= C_system u_D.
template <class T>
class IDBC_Handler : public BaseIDBC_Handler {
public:
  using BaseIDBC_Handler::AddFixedToFreeRHS;
  using BaseIDBC_Handler::AddWeightFixedToFree;
  using BaseIDBC_Handler::GetIDBC;
  using BaseIDBC_Handler::GetWeightFixedToFree;
  using BaseIDBC_Handler::QueueFixedToFreeRHS;
  using BaseIDBC_Handler::SetIDBC;
  using BaseIDBC_Handler::SetWeightFixedToFree;

  IDBC_Handler(const std::set<FEMatrixType>& usedFEMatrices, GraphManager* graphManager,
               UInt numBlocks);
  //! Multiharmonic form (complex only): 2N + 1 harmonic blocks, harmonic
  //! block j coupled with j to j + bandwidth - 1 and their mirrors.
  IDBC_Handler(const std::set<FEMatrixType>& usedFEMatrices, GraphManager* graphManager,
               UInt numBlocks, UInt numHarmonics, UInt bandwidth)
    requires IsComplexV<T>;
  ~IDBC_Handler() override;

  void BuildSystemMatrix(const std::map<FEMatrixType, Complex>& factors,
                         ColIndices& colIndices) override;
  void BuildSystemMatrix(const std::map<FEMatrixType, Double>& factors,
                         ColIndices& colIndices) override;
  void AdaptSystemMatrix(SBM_Matrix&) override {}
  void AddIDBCToRHS(SBM_Vector& rhs, bool deltaIDBC) override;
  void UpdateOldIDBC() override;
  void PrintIDBC() override;
  void RemoveIDBCFromRHS(SBM_Vector& rhs, bool deltaIDBC) override;
  void SetIDBC(UInt sbmBlock, UInt row, const T& value) override;
  void GetIDBC(UInt sbmBlock, UInt row, T& value, bool deltaIDBC) const override;
  void AddFixedToFreeRHS(FEMatrixType matrixType, UInt sbmBlock, UInt row, SBM_Vector& rhs,
                         const T& value) override;
  void QueueFixedToFreeRHS(UInt sbmBlock, UInt row, const T& value) override;
  void FlushQueuedFixedToFreeRHS(FEMatrixType matrixType, SBM_Vector& rhs) override;
  void AddWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                            UInt col, const T& value) override;
  void SetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                            UInt col, const T& value) override;
  void GetWeightFixedToFree(FEMatrixType matrixType, UInt rowBlock, UInt colBlock, UInt row,
                            UInt col, T& value) const override;
  void InitMatrix(FEMatrixType matrixType) override;
  void ResetIDBC() override;
  void SetIDBCInSol(SBM_Vector& sol, bool deltaIDBC) override;
  void PrintIDBCVector() override;

  //! The companion of a used matrix type.
  const SBM_Matrix& GetCompanion(FEMatrixType matrixType) const {
    return Companion(matrixType, "GetCompanion");
  }
  UInt GetNumFreeEqns(UInt block) const { return numFreeEqns_[block]; }
  UInt GetNumFixedEqns(UInt block) const { return numFixedEqns_[block]; }

private:
  using BlockPairs = std::vector<std::pair<UInt, UInt>>;
  //! The companions of every used type with blocks at the given pairs, and
  //! the value vectors.
  void CreateCompanions(const std::set<FEMatrixType>& usedFEMatrices, GraphManager* graphManager,
                        UInt numBlocks, const BlockPairs& pairs);
  SBM_Matrix& Companion(FEMatrixType matrixType, const char* op) const;
  //! Block (rowBlock, colBlock) of a companion; refuses a missing one.
  StdMatrix& CompanionBlock(FEMatrixType matrixType, UInt rowBlock, UInt colBlock,
                            const char* op) const;
  //! 0-based Dirichlet position of a 1-based row of a block.
  UInt Position(UInt sbmBlock, UInt row, const char* op) const;
  template <class F> void Build(const std::map<FEMatrixType, F>& factors, ColIndices& colIndices);

  std::set<FEMatrixType> usedFEMatrices_;
  std::map<FEMatrixType, std::unique_ptr<SBM_Matrix>> companionMatrices_;
  std::unique_ptr<SBM_Vector> queueVector_;
  std::unique_ptr<SBM_Vector> scratchVector_;
  std::unique_ptr<SBM_Vector> idbcValues_;
  std::unique_ptr<SBM_Vector> oldIdbcValues_;
  StdVector<UInt> numFixedEqns_;
  StdVector<UInt> numFreeEqns_;
  bool queuePending_ = false;
  bool addIDBCPossible_ = false;
  bool remIDBCPossible_ = false;
};

extern template class IDBC_Handler<Double>;
extern template class IDBC_Handler<Complex>;

} // namespace Tessaron

#endif

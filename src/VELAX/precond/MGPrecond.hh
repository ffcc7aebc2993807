#ifndef TESSARON_VELAX_PRECOND_MGPRECOND_HH
#define TESSARON_VELAX_PRECOND_MGPRECOND_HH

#include <memory>

#include "MatVec/StdMatrix.hh"
#include "VELAX/multigrid/amg.hh"
#include "VELAX/precond/BNPrecond.hh"

namespace Tessaron {

//! Algebraic multigrid as a preconditioner: one cycle per Apply. It is set
//! up only through SetupAux, with an auxiliary nodal matrix in
//! LEX_DIAG_FIRST layout; kind 0 is a scalar nodal problem, 1 a nodal one
//! with several unknowns per node, 2 an edge-element problem (edges as
//! node-number pairs, the node number of every auxiliary row). The
//! hierarchy borrows both matrices: they must stay unchanged until the next
//! SetupAux or the destruction.
template <class T>
class MGPrecond : public BNPrecond<MGPrecond<T>, StdMatrix, T> {
public:
  static constexpr bool HAS_TYPED_SETUP_AUX = true;

  MGPrecond(const BaseMatrix& matrix, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);
  ~MGPrecond() override;

  //! Refuses: this preconditioner needs an auxiliary matrix.
  void Setup(StdMatrix& sysMat);
  void SetupAux(StdMatrix& sysMat, StdMatrix& auxMat, int kind,
                const StdVector<StdVector<UInt>>& edges, const StdVector<UInt>& nodeNumbers);
  void Apply(const StdMatrix& matrix, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_MG; }

  const AMGSolver<T>* GetAMG() const { return amg.get(); }

private:
  BasePrecond::ParamPtr mgXml;
  BasePrecond::ParamPtr mgInfo;
  std::unique_ptr<AMGSolver<T>> amg;
};

extern template class MGPrecond<Double>;
extern template class MGPrecond<Complex>;

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_MULTIGRID_TRANSFER_HH
#define TESSARON_VELAX_MULTIGRID_TRANSFER_HH

#include <memory>

#include "MatVec/CRS_Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Topology;
class Agglomerate;

//! The grid-transfer matrices from one multigrid level to the next coarser
//! one: the interpolation P (nodal variant) or the restriction R (edge
//! variant), with their nodal counterparts. All real for both entry types.
class TransferOperator {
public:
  void Reset();

  //! The nodal interpolation from the splitting of topology: equal weights
  //! (interpolationType 0) for kind 0, its Kronecker product with the
  //! identity of the degrees of freedom per node for kind 1. False for a
  //! kind other than 0, 1 and 2.
  bool CreateOperators(const StdMatrix& sysMat, const CRS_Matrix<Double>& auxMat,
                       const Topology* topology, const Agglomerate* agglomerate,
                       int interpolationType, int kind);
  //! R_aux: row c holds a 1 for every member of coarse node c.
  bool CreateNodalRestriction(const CRS_Matrix<Double>& auxMat, const Agglomerate& agglomerate);
  //! R, coarse edges x fine edges, +1 or -1 by orientation, and the coarse
  //! edge list.
  bool CreateEdgeRestriction(const StdVector<StdVector<UInt>>& edges,
                             const StdVector<UInt>& nodeNumbers, const Agglomerate& agglomerate);
  //! The arrays of R A^T R^T for a complex A, from its real and imaginary parts.
  void GalerkinComplex(const CRS_Matrix<Complex>& A, StdVector<UInt>& rowPtr,
                       StdVector<UInt>& colInd, StdVector<Complex>& values) const;

  const CRS_Matrix<Double>* GetP() const { return P.get(); }
  const CRS_Matrix<Double>* GetR() const { return R.get(); }
  //! The nodal interpolation; for kind 0 the same matrix as P.
  const CRS_Matrix<Double>* GetPAux() const { return P_aux ? P_aux.get() : P.get(); }
  const CRS_Matrix<Double>* GetRAux() const { return R_aux.get(); }
  const StdVector<StdVector<UInt>>& GetCoarseEdges() const { return coarseEdges; }

private:
  StdVector<StdVector<UInt>> coarseEdges;
  std::unique_ptr<CRS_Matrix<Double>> P;
  std::unique_ptr<CRS_Matrix<Double>> R;
  std::unique_ptr<CRS_Matrix<Double>> P_aux;
  std::unique_ptr<CRS_Matrix<Double>> R_aux;
};

//! The compressed-row arrays of T^T B T (mode 1) or T B^T T^T (mode 2) as a
//! new square matrix with the given sub-format.
template <class T>
std::unique_ptr<CRS_Matrix<T>> SquareFromCSR(const StdVector<UInt>& rowPtr,
                                             const StdVector<UInt>& colInd,
                                             const StdVector<T>& values, CRS_SubFormat format);

//! The Galerkin product of B with T (mode as above) as a new square matrix.
std::unique_ptr<CRS_Matrix<Double>> GalerkinProduct(const CRS_Matrix<Double>& B,
                                                    const CRS_Matrix<Double>& T, int mode,
                                                    CRS_SubFormat format);

} // namespace Tessaron

#endif

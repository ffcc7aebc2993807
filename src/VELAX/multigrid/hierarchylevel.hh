#ifndef TESSARON_VELAX_MULTIGRID_HIERARCHYLEVEL_HH
#define TESSARON_VELAX_MULTIGRID_HIERARCHYLEVEL_HH

#include <iosfwd>
#include <memory>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"
#include "VELAX/multigrid/agglomerate.hh"
#include "VELAX/multigrid/smoother.hh"
#include "VELAX/multigrid/topology.hh"
#include "VELAX/multigrid/transfer.hh"
#include "VELAX/precond/AMGSettings.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! One level of the multigrid hierarchy: its system and auxiliary matrix,
//! smoother, transfer operators to the next coarser level and the vectors
//! of the coarse correction; the coarsest level holds a direct solver.
//! Level 0 borrows the caller's matrices, coarser levels own theirs.
template <class T>
class HierarchyLevel {
public:
  //! kind: 0 scalar nodal, 1 nodal with several unknowns per node, 2 edges.
  HierarchyLevel(int index, int kind);
  ~HierarchyLevel();
  HierarchyLevel(const HierarchyLevel&) = delete;
  HierarchyLevel& operator=(const HierarchyLevel&) = delete;

  //! The matrices of the level; owned when own is set.
  void SetMatrices(CRS_Matrix<T>* sys, CRS_Matrix<Double>* aux, bool own);
  //! Edge variant: the two node numbers of every edge (one per row of the
  //! system matrix) and the node number of every row of the auxiliary matrix.
  void SetEdges(const StdVector<StdVector<UInt>>& levelEdges, const StdVector<UInt>& levelNodes);

  //! Nodal coarsening from this level down, recursively; false when a
  //! matrix is missing or a level gets no transfer operators.
  bool Setup(const AMGSettings& settings, int badSteps);
  //! Edge coarsening from this level down, recursively.
  bool SetupEdge(const AMGSettings& settings, int badSteps);
  //! One cycle for r into z from z = 0: smoothing, coarse correction
  //! (cycles times on coarse levels), smoothing; the coarsest level solves
  //! directly.
  void Cycle(const Vector<T>& r, Vector<T>& z, int numPre, int numPost, int cycles);
  //! Releases everything the level owns, the coarser levels included.
  void Reset();
  //! The report of this level and all coarser ones.
  void Print(std::ostream& out) const;

  int GetIndex() const { return index; }
  const HierarchyLevel* GetNext() const { return next.get(); }
  const CRS_Matrix<T>* GetSystemMatrix() const { return sysMat; }
  const CRS_Matrix<Double>* GetAuxMatrix() const { return auxMat; }
  const TransferOperator* GetTransfer() const { return transfer.get(); }
  const BaseSolver* GetDirectSolver() const { return directSolver.get(); }
  //! Stored entries of this level and all coarser ones.
  double SumNnz() const;

private:
  bool SetupDirectSolver(const AMGSettings& settings);
  void CreateTopology(double alpha, double strongDiagRatio, double forceFineRatio);
  void CreateAgglomerate();
  bool CreateSmoother(const AMGSettings& settings);
  void AllocateVectors(UInt fineCount, UInt coarseCount, UInt dofsPerNode);
  //! The next level with its matrices (owned) and the settings' logging.
  HierarchyLevel& MakeNext(std::unique_ptr<CRS_Matrix<T>> sys,
                           std::unique_ptr<CRS_Matrix<Double>> aux);
  void ReleaseMatrices();
  //! P^T A P and P_aux^T B P_aux of the nodal variant; sets the restriction.
  //! True when the coarse auxiliary matrix is the coarse system matrix's
  //! diagonal-first copy.
  bool CoarseNodalMatrices(std::unique_ptr<CRS_Matrix<T>>& coarseSys,
                           std::unique_ptr<CRS_Matrix<Double>>& coarseAux);

  int index;
  CRS_Matrix<T>* sysMat = nullptr;
  CRS_Matrix<Double>* auxMat = nullptr;
  bool ownsMatrices = false;
  //! The auxiliary matrix is the system matrix's diagonal-first copy.
  bool auxCopiesSys = false;
  std::unique_ptr<Topology> topology;
  std::unique_ptr<TransferOperator> transfer;
  //! P^T of a nodal level, for a row-wise restriction in the cycle.
  std::unique_ptr<CRS_Matrix<Double>> restriction;
  //! The value every row of P shares (UniformRowWeights), or empty.
  std::vector<Double> pWeights;
  const Double* PWeights() const { return pWeights.empty() ? nullptr : pWeights.data(); }
  std::unique_ptr<Agglomerate> agglomerate;
  std::unique_ptr<Smoother<T>> smoother;
  std::unique_ptr<BaseSolver> directSolver;
  std::shared_ptr<ParamNode> directSolverInfo;
  Vector<T> residual;
  Vector<T> coarseRhs;
  Vector<T> coarseSol;
  std::unique_ptr<HierarchyLevel> next;
  bool logging = true;
  int kind;
  StdVector<StdVector<UInt>> edges;
  StdVector<UInt> nodeNumbers;
};

extern template class HierarchyLevel<Double>;
extern template class HierarchyLevel<Complex>;

} // namespace Tessaron

#endif

#ifndef TESSARON_VELAX_MULTIGRID_AMG_HH
#define TESSARON_VELAX_MULTIGRID_AMG_HH

#include <iosfwd>
#include <memory>

#include "VELAX/multigrid/hierarchylevel.hh"

namespace Tessaron {

//! The algebraic multigrid: builds the level hierarchy from a system and an
//! auxiliary matrix and runs one cycle per call. Settings are read from the
//! parameter node at every set-up and every cycle.
template <class T>
class AMGSolver {
public:
  AMGSolver(std::shared_ptr<ParamNode> xml, std::shared_ptr<ParamNode> info);
  ~AMGSolver();

  //! kind 2 coarsens by edges (edges, nodeNumbers), any other kind by
  //! nodes. The matrices stay the caller's and may change their
  //! sub-format. False when a matrix is missing or a level fails.
  bool Setup(CRS_Matrix<T>* sysMat, CRS_Matrix<Double>* auxMat, int kind,
             const StdVector<StdVector<UInt>>& edges, const StdVector<UInt>& nodeNumbers);
  //! z = one cycle for r; z is expected to be zero.
  void Cycle(const Vector<T>& r, Vector<T>& z);
  //! The report of every level, finest first.
  void Print(std::ostream& out) const;

  bool IsPrepared() const { return prepared; }
  const HierarchyLevel<T>* GetFinest() const { return finest.get(); }

private:
  std::shared_ptr<ParamNode> xml;
  std::shared_ptr<ParamNode> infoNode;
  std::unique_ptr<HierarchyLevel<T>> finest;
  bool prepared = false;
};

extern template class AMGSolver<Double>;
extern template class AMGSolver<Complex>;

} // namespace Tessaron

#endif

/*
 * Front end of the multigrid: Setup builds a fresh level 0 over the caller's matrices, which
 * recurses down to the direct solver, and Cycle hands a residual to that level. The prepared flag
 * ties the two together: it turns true only once the whole hierarchy stands, and without it Cycle
 * warns and leaves z as it was.
 */
#include "VELAX/multigrid/amg.hh"

#include <iostream>

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
AMGSolver<T>::AMGSolver(std::shared_ptr<ParamNode> xmlNode, std::shared_ptr<ParamNode> info)
    : xml(std::move(xmlNode)), infoNode(std::move(info)) {}

template <class T>
AMGSolver<T>::~AMGSolver() = default; // level 0 does not own the caller's matrices

template <class T>
bool AMGSolver<T>::Setup(CRS_Matrix<T>* sysMat, CRS_Matrix<Double>* auxMat, int kind,
                         const StdVector<StdVector<UInt>>& edges,
                         const StdVector<UInt>& nodeNumbers) {
  std::cout << "++ Performing Setup of AMG-preconditioner " << std::endl;
  finest.reset();
  prepared = false;
  finest = std::make_unique<HierarchyLevel<T>>(0, kind);
  finest->SetMatrices(sysMat, auxMat, false);
  if (kind == 2)
    finest->SetEdges(edges, nodeNumbers);
  AMGSettings settings;
  bool ok = false;
  // Any throw below empties finest before it travels on, so a half-built hierarchy never stays
  // behind.
  try {
    ReadSettings(settings, xml);
    ok = kind == 2 ? finest->SetupEdge(settings, 0) : finest->Setup(settings, 0);
  } catch (...) {
    finest.reset();
    throw;
  }
  if (!ok) {
    finest.reset();
    return false;
  }
  prepared = true;
  return true;
}

template <class T>
void AMGSolver<T>::Cycle(const Vector<T>& r, Vector<T>& z) {
  if (!prepared) {
    RaiseWarning("called AMGSolver::Cycle at a non prepared AMG");
    return;
  }
  // Only the sweep counts and cycleParam act here; coarsening and smoother settings were fixed in
  // the levels by Setup.
  AMGSettings settings;
  ReadSettings(settings, xml);
  finest->Cycle(r, z, settings.numPreSmooth, settings.numPostSmooth, settings.cycleParam);
}

template <class T>
void AMGSolver<T>::Print(std::ostream& out) const {
  if (finest)
    finest->Print(out);
}

template class AMGSolver<Double>;
template class AMGSolver<Complex>;

} // namespace Tessaron

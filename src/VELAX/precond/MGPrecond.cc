/*
 * SetupAux builds a multigrid hierarchy from the system matrix and an auxiliary matrix, and Apply
 * runs one cycle on it. The plain Setup refuses, because it has no auxiliary matrix to pass on.
 * Apply therefore depends on a preceding SetupAux.
 */
#include "VELAX/precond/MGPrecond.hh"

#include <iostream>

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
MGPrecond<T>::MGPrecond(const BaseMatrix&, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info)
    : mgXml(xml), mgInfo(info) {
  this->xml = xml;
  this->infoNode = PrecondInfoChild(info, "MG");
}

template <class T>
MGPrecond<T>::~MGPrecond() = default;

template <class T>
void MGPrecond<T>::Setup(StdMatrix&) {
  RaiseError("MGPrecond::Setup : wrong constructor was called!");
}

template <class T>
void MGPrecond<T>::SetupAux(StdMatrix& sysMat, StdMatrix& auxMat, int kind,
                            const StdVector<StdVector<UInt>>& edges,
                            const StdVector<UInt>& nodeNumbers) {
  // The hierarchy's topology assumes a square system; refuse any other
  // before anything is built.
  CheckPrecondMatrix("MG preconditioner", sysMat.GetNumRows(), sysMat);
  auto* sys = dynamic_cast<CRS_Matrix<T>*>(&sysMat);
  // The auxiliary matrix is real even when the system is complex. A pointer cast gives null for a
  // matrix of another type.
  auto* aux = dynamic_cast<CRS_Matrix<Double>*>(&auxMat);
  // Frees the old hierarchy first, so that two are not held in memory at once.
  amg.reset();
  amg = std::make_unique<AMGSolver<T>>(mgXml, mgInfo);
  if (!amg->Setup(sys, aux, kind, edges, nodeNumbers))
    RaiseError("could not set up the AMG preconditioner");
  std::cout << " --------------------------------------\n AMG solver:" << std::endl;
  amg->Print(std::cout);
  std::cout << " --------------------------------------\n" << std::flush;
}

template <class T>
void MGPrecond<T>::Apply(const StdMatrix&, const Vector<T>& r, Vector<T>& z) {
  if (!this->isSetup)
    RaiseError("AMG preconditioner used before setup");
  // The cycle starts from z = 0; r must be another vector, or it would be erased here.
  z.Init();
  if (!amg)
    RaiseError("AMG preconditioner used in undefined state. It is a bug that you could reach this line.");
  amg->Cycle(r, z);
}

template class MGPrecond<Double>;
template class MGPrecond<Complex>;

} // namespace Tessaron

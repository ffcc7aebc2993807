/*
 * Setup fixes tau_ and p_ from the settings before it starts the inherited factorisation, and
 * Apply refuses to solve until one has completed.
 */
#include "VELAX/precond/ILUTP_Precond.hh"

namespace Tessaron {

template <class T>
ILUTP_Precond<T>::ILUTP_Precond(BaseMatrix&, BasePrecond::ParamPtr xmlNode, BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "ilutp");
  this->fillFactor_ = 1;
}

template <class T>
void ILUTP_Precond<T>::Setup(CRS_Matrix<T>& A) {
  tau_ = this->Setting("tau", 0.01);
  const int aux = this->Setting("aux", -2);
  if (aux >= 0) {
    p_ = aux;
  } else {
    // A negative aux scales with the mean entries per column, in integer division: 50 entries in
    // 10 columns and aux = -2 give (5 - 1) * 2 = 8.
    const UInt perRow = A.GetNumCols() == 0 ? 0 : A.GetNnz() / A.GetNumCols();
    p_ = (int(perRow) - 1) * (-aux);
  }
  this->Factorise(A);
  // Set after Factorise returns, so a first Setup that raises leaves Apply refusing.
  factorised_ = true;
  ExportFactorsOnRequest<T>(*this, this->xml);
}

template <class T>
void ILUTP_Precond<T>::Apply(const CRS_Matrix<T>&, const Vector<T>& r, Vector<T>& z) {
  if (!factorised_)
    RaiseError("ILUTP_Precond::Apply: No factorisation available. " << "Call Setup() first!");
  this->Solve(r, z);
}

template <class T>
void ILUTP_Precond<T>::DropEntries(UInt, std::vector<T>&, std::vector<UInt>&, std::vector<T>&,
                                   std::vector<UInt>&) {
  RaiseError("ILUTP_Precond currently not operational");
}

template class ILUTP_Precond<Double>;
template class ILUTP_Precond<Complex>;

} // namespace Tessaron

/*
 * Turns a sparseSym matrix into an incomplete factor and applies it as a preconditioner. The
 * constructor picks one factoriser from the element name, and later Setup calls reuse that object.
 * Setup fills the four factor vectors and replaces D by its reciprocal; Apply and
 * ExportFactorisation then read these vectors without changing them. Setup therefore has to
 * succeed before Apply is of use.
 */
#include "VELAX/precond/ILDLPrecond/ildlprecond.hh"

#include "General/Exception.hh"
#include "General/MatrixTypes.hh"
#include "VELAX/precond/ILDLPrecond/ildlcnfactoriser.hh"
#include "VELAX/precond/ILDLPrecond/ildlkfactoriser.hh"
#include "VELAX/precond/ILDLPrecond/ildltpfactoriser.hh"
#include "VELAX/utils/math/LDLFactorFile.hh"

namespace Tessaron {

template <class T>
ILDLPrecond<T>::ILDLPrecond(const BaseMatrix&, BasePrecond::ParamPtr precondNode, BasePrecond::ParamPtr parentInfo) {
  // The element's name selects the variant below, so a null node has to be refused before it is
  // dereferenced.
  if (!precondNode)
    RaiseError("ILDLPrecond: the variant is read from the preconditioner's parameter element, and none was given");
  this->xml = precondNode;
  this->infoNode = PrecondInfoChild(parentInfo, "ildl");
  precondType_ = PrecondTypeEnum.Parse(precondNode->GetName());
  if (precondType_ != PRECOND_ILDL0 && precondType_ != PRECOND_ILDLK && precondType_ != PRECOND_ILDLTP &&
      precondType_ != PRECOND_ILDLCN)
    RaiseError("ILDLPrecond: The constructor detected an error in the "
               << "'ILDLPRECOND_subType' parameter! The value '" << PrecondTypeEnum.ToString(precondType_)
               << "' is not a valid variant.");
  this->xml->GetValue("logging", logging_, ParamNode::INSERT);
  // Comes last because the factoriser is chosen by precondType_ and receives xml and infoNode,
  // which must be set by now.
  GenerateFactoriserObject();
}

template <class T>
ILDLPrecond<T>::~ILDLPrecond() = default;

template <class T>
void ILDLPrecond<T>::GenerateFactoriserObject() {
  switch (precondType_) {
  case PRECOND_ILDL0:
    factoriser_ = std::make_unique<ILDL0Factoriser<T>>(this->xml, this->infoNode);
    return;
  case PRECOND_ILDLK:
    factoriser_ = std::make_unique<ILDLKFactoriser<T>>(this->xml, this->infoNode);
    return;
  case PRECOND_ILDLTP:
    factoriser_ = std::make_unique<ILDLTPFactoriser<T>>(this->xml, this->infoNode);
    return;
  case PRECOND_ILDLCN:
    factoriser_ = std::make_unique<ILDLCNFactoriser<T>>(this->xml, this->infoNode);
    return;
  // The constructor is the caller and admits just the four types above, so this branch guards
  // against a variant added there but not here.
  default:
    RaiseError("GenerateFactoriserObject: preconditioner type = '" << PrecondTypeEnum.ToString(precondType_)
               << "' is no valid variant of an " << "ILDL preconditioner (internal error: the constructor "
               << "should already have detected this!)");
  }
}

template <class T>
void ILDLPrecond<T>::Setup(BaseMatrix& sysMat) {
  // The storage type is a property of StdMatrix, so it is asked for when the structure is SPARSE;
  // other structures report NO_STORAGE_TYPE and fail the next check.
  const MatrixStorageType storage =
      sysMat.GetStructureType() == SPARSE ? dynamic_cast<const StdMatrix&>(sysMat).GetStorageType() : NO_STORAGE_TYPE;
  if (storage != SPARSE_SYM)
    RaiseError("ILDLPrecond::Setup: The ILDLPrecond requires the system "
               << "matrix to be an SCRS_Matrix, i.e. sparseSym. The system "
               << "matrix you supplied is a matrix in '" << MatrixStorageTypeEnum.ToString(storage) << "' format.");
  // A sparseSym matrix with another entry type than T makes this reference cast throw
  // std::bad_cast.
  const SCRS_Matrix<T>& A = dynamic_cast<const SCRS_Matrix<T>&>(sysMat);
  const UInt n = A.GetNumCols();
  // The dimension is pinned by a successful factorisation. After a failed one isFactorised_ is
  // false, and a matrix of another size is accepted.
  if (isFactorised_ && n != sysMatDim_)
    RaiseError("ILDLPrecond::Setup: newMatrixPattern = false, but "
               << "matrix dimension changed from " << sysMatDim_ << " to " << n);
  // Both flags are cleared first, so an error during the factorisation leaves the object marked as
  // not set up.
  isFactorised_ = false;
  this->isSetup = false;
  sysMatDim_ = n;
  factoriser_->Factorise(A, factorDiag_, factorRowPtr_, factorColInd_, factorValues_, true);
  isFactorised_ = true;
  // Factorise returns D itself, while the solve takes reciprocals: a pivot of 4 is stored as 0.25.
  // The elimination has already refused zero pivots, and the loop must run exactly once per
  // factorisation.
  for (T& d : factorDiag_)
    d = T(1.0) / d;
  if (this->xml->Has("saveFacFile")) {
    bool patternOnly = false;
    std::string file = "ildl_fac.out";
    this->xml->GetValue("savePatternOnly", patternOnly, ParamNode::INSERT);
    this->xml->GetValue("saveFacFile", file, ParamNode::INSERT);
    ExportFactorisation(file.c_str(), patternOnly);
  }
  this->isSetup = true;
}

template <class T>
void ILDLPrecond<T>::Apply(const SCRS_Matrix<T>&, const Vector<T>& r, Vector<T>& z) {
  // sysMatDim_ starts at 0, so before the first Setup any non-empty vector is refused here.
  if (r.GetSize() != sysMatDim_ || z.GetSize() != sysMatDim_)
    RaiseError("ILDLPrecond::Apply: The vectors have " << r.GetSize() << " and " << z.GetSize()
               << " entries, while the factorised matrix is " << sysMatDim_ << " x " << sysMatDim_);
  this->LDLSystemSolve<T>::Solve(factorColInd_.data(), factorRowPtr_.data(), factorValues_.data(),
                                 factorDiag_.data(), z, r, sysMatDim_);
}

template <class T>
void ILDLPrecond<T>::ExportFactorisation(const char* fileName, bool patternOnly) const {
  // The diagonal handed over is factorDiag_ as Setup left it, that is, inverted.
  WriteLDLFactorFile(fileName, "ILDLPrecond", patternOnly, sysMatDim_, factorRowPtr_.data(), factorColInd_.data(),
                     factorValues_.data(), factorDiag_.data());
}

template class ILDLPrecond<Double>;
template class ILDLPrecond<Complex>;

} // namespace Tessaron

#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONBOP_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONBOP_HH

#include <complex>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "Domain/CoefFunction/CoefFunctionFormBased.hh"
#include "Domain/Results/ResultInfo.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BaseBOperator.hh"
#include "General/SolutionType.hh"

namespace Tessaron {

//! A finite-element function seen through a differential operator: at a
//! mapped point of an element, factor · B u, with B the operator registered
//! for the element's region and u the function's coefficients on the
//! element; an element of a region without operator gives zeros. The value
//! has one component per dof name of the result descriptor. Built for
//! T = Complex only; the function must be an FeFunction<T>.
template <class T>
class CoefFunctionBOp : public CoefFunctionFormBased {
  static_assert(std::is_same_v<T, std::complex<double>>, "built for complex functions only");

public:
  //! Refuses a function that is not an FeFunction<T> (or has no space) and a
  //! missing result descriptor.
  CoefFunctionBOp(std::shared_ptr<BaseFeFunction> fct, std::shared_ptr<ResultInfo> info, const T& factor)
      : elemSol_(NumEvaluationSlots()), opMat_(NumEvaluationSlots()), factor_(factor) {
    feFct_ = std::dynamic_pointer_cast<FeFunction<T>>(fct);
    if (!feFct_)
      RaiseError("CoefFunctionBOp: the function must be a complex finite-element function, but "
                 << (fct ? "one of another type" : "none") << " was given");
    feSpace_ = feFct_->GetFeSpace();
    if (!feSpace_)
      RaiseError("CoefFunctionBOp: the finite-element function has no FE space");
    if (!info)
      RaiseError("CoefFunctionBOp: no result descriptor was given");
    resultInfo_ = std::move(info);
    isComplex_ = true;
    dimType_ = VECTOR;
  }

  std::string GetName() const override { return "CoefFunctionBOp"; }

  //! Registers a clone of op for region. Its result must have one component
  //! per dof name; a region takes one operator. name plays no part.
  void AddBOp(BaseBOperator* op, RegionIdType region, std::string name) {
    (void)name;
    if (resultInfo_->dofNames.GetSize() != op->GetDimDMat())
      RaiseError("Implementation error: All B-operators must have the same vector size");
    if (operators_.count(region) != 0)
      RaiseError("Implementation error: Multiply defined region. Only one integrator can be assigned to a region.");
    operators_[region].reset(op->Clone());
  }

  using CoefFunction::GetTensor;
  using CoefFunction::GetVector;
  using CoefFunction::GetScalar;
  void GetTensor(Matrix<Complex>&, const LocPointMapped&) override {
    RaiseError("CoefFunctionBOp<TYPE>::GetTensor not implemented");
  }
  void GetVector(Vector<Complex>& vec, const LocPointMapped& lp) override {
    Vector<T>& u = elemSol_.Mine();
    Matrix<T>& B = opMat_.Mine();
    const Elem* elem = ElemOfPoint(lp);
    if (elem == nullptr)
      RaiseError("CoefFunctionBOp: the mapped point lies on no element");
    feFct_->GetElemSolution(u, elem);
    BaseFE* fe = feSpace_->GetFe(elem->elemNum);
    if (fe == nullptr)
      RaiseError("CoefFunctionBOp: the FE space has no reference element for element " << elem->elemNum);
    const auto op = operators_.find(elem->regionId);
    if (op == operators_.end()) {
      vec.Resize(GetVecSize());
      vec.Init();
      return;
    }
    op->second->CalcOpMat(B, lp, fe);
    if (B.GetNumCols() != u.GetSize())
      RaiseError("CoefFunctionBOp: the operator matrix of element " << elem->elemNum << " has " << B.GetNumCols()
                 << " columns, but the function has " << u.GetSize() << " coefficients on the element");
    vec.Resize(B.GetNumRows());
    for (UInt i = 0; i < B.GetNumRows(); ++i) {
      T sum = T();
      for (UInt j = 0; j < B.GetNumCols(); ++j)
        sum += B[i][j] * u[j];
      vec[i] = sum * factor_;
    }
  }
  //! The first component of GetVector.
  void GetScalar(Complex& out, const LocPointMapped& lp) override {
    Vector<Complex> vec;
    GetVector(vec, lp);
    out = vec.GetSize() > 0 ? vec[0] : Complex();
  }
  UInt GetVecSize() const override { return resultInfo_->dofNames.GetSize(); }
  void GetTensorSize(UInt&, UInt&) const override {
    RaiseError("This class defined coefficients of vector type only.");
  }
  //! "CoefFunctionBOp", whether complex, and the function's result type.
  std::string ToString() const override {
    std::ostringstream out;
    auto info = feFct_->GetResultInfo();
    out << "CoefFunctionBOp\n"
        << "Complex: " << IsComplex() << "\n"
        << "\tFeFunction: " << (info ? SolutionTypeEnum.ToString(info->resultType) : std::string());
    return out.str();
  }

  //! The form copies as the base stores them, then the form's operator.
  void AddIntegrator(BaseBDBInt* form, RegionIdType region) override {
    CoefFunctionFormBased::AddIntegrator(form, region);
    AddBOp(form->GetBOp(), region, form->GetName());
  }
  void ClearIntegrators() override {
    CoefFunctionFormBased::ClearIntegrators();
    operators_.clear();
  }

private:
  std::map<RegionIdType, std::unique_ptr<BaseBOperator>> operators_;
  std::shared_ptr<FeFunction<T>> feFct_;
  std::shared_ptr<ResultInfo> resultInfo_;
  std::shared_ptr<FeSpace> feSpace_;
  ThreadLocalStorage<Vector<T>> elemSol_;
  ThreadLocalStorage<Matrix<T>> opMat_;
  T factor_;
};

} // namespace Tessaron

#endif

#ifndef TESSARON_FORMS_BUINTEGRATOR_HH
#define TESSARON_FORMS_BUINTEGRATOR_HH

#include <memory>
#include <string>
#include <type_traits>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "Forms/BaseBOperator.hh"
#include "Forms/LinearForm.hh"

namespace Tessaron {

//! The right-hand-side integrator factor · ∫ Bᵀ c dΩ of a coefficient c
//! tested with the operator B, element by element:
//!   elemVec = factor · Σ_k w_k det J_k Bᵀ(x_k) c(x_k),
//! with c taken once at the element's reference midpoint when
//! coefPerIntPoint is false, and divided by the element volume Σ_k w_k det J_k
//! (the factor not part of it) when SetNormalizeByVolume was called. A
//! scalar coefficient is one component; a vector one has its components
//! multiplied by the component factors (when set). The coefficient must
//! have one component per column of Bᵀ, and Bᵀ one row per unknown of the
//! element (n · dofs per node): both are checked. N plays no part.
template <class T, UInt N>
class BUIntegrator : public LinearForm {
  static constexpr bool isComplex = std::is_same_v<T, Complex>;

public:
  //! Takes ownership of bOp.
  BUIntegrator(BaseBOperator* bOp, const T& factor, std::shared_ptr<CoefFunction> coef, bool updatedGeo,
               bool coefPerIntPoint, bool realPartOfComplex, const std::string& tag)
      : LinearForm(updatedGeo), bOp_(bOp), factor_(factor), tag_(tag), coefPerIntPoint_(coefPerIntPoint),
        coef_(std::move(coef)) {
    name_ = "RhsBUIntegrator";
    realPartOfComplex_ = realPartOfComplex;
  }
  //! Keeps everything but the work buffers; the operator is cloned, the
  //! space, scheme and coefficient shared.
  BUIntegrator(const BUIntegrator& other)
      : LinearForm(other), bOp_(other.bOp_ ? other.bOp_->Clone() : nullptr), factor_(other.factor_),
        tag_(other.tag_), coefPerIntPoint_(other.coefPerIntPoint_), coef_(other.coef_), numDofs_(other.numDofs_) {}
  BUIntegrator* Clone() const override { return new BUIntegrator(*this); }

  using LinearForm::CalcElementVector;
  void CalcElementVector(Vector<T>& elemVec, const EntityIterator& ent) override { ElementVector(elemVec, ent); }

  bool IsComplex() const override { return isComplex; }
  //! Also takes the space's number of dofs per node.
  void SetFeSpace(std::shared_ptr<FeSpace> space) override {
    LinearForm::SetFeSpace(space);
    numDofs_ = feSpace_ ? feSpace_->GetNumDofs() : 0;
  }
  void PrepareAssembly() override {
    if (coef_)
      coef_->ModelNoOperation();
  }
  std::shared_ptr<CoefFunction> GetCoef() const { return coef_; }
  std::string GetTag() const { return tag_; }

  BaseBOperator* GetBOp() const { return bOp_.get(); }
  const T& GetFactor() const { return factor_; }
  bool EvaluatesPerIntPoint() const { return coefPerIntPoint_; }
  UInt GetNumDofs() const { return numDofs_; }

private:
  void ElementVector(Vector<T>& elemVec, const EntityIterator& ent) {
    if (!feSpace_ || !intScheme_)
      RaiseError(name_ << ": the element vector needs an FE space with integration rules, but none was set");
    if (!bOp_ || !coef_)
      RaiseError(name_ << ": the element vector needs a B-operator and a coefficient function");
    const Elem* elem = ent.GetElem();
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    BaseFE* fe = feSpace_->GetFe(ent, method, order);
    if (fe == nullptr)
      RaiseError(name_ << ": the FE space has no reference element for element " << elem->elemNum);
    const UInt size = fe->GetNumFncs() * numDofs_;
    auto shapeMap = ent.GetGrid()->GetElemShapeMap(elem, updatedGeo_);
    auto rule = intScheme_->FindIntPoints(Elem::GetShapeType(elem->type), method, order);
    const StdVector<LocPoint>& points = rule.first;
    const StdVector<double>& weights = rule.second;
    elemVec.Resize(size);
    elemVec.Init();

    LocPointMapped lp;
    if (!coefPerIntPoint_) {
      const ElemShape& shape = Elem::shapes.at(elem->type);
      lp.Set(LocPoint(shape.midPointCoord), shapeMap, shape.volume);
      EvaluateCoef(lp, elem);
    }
    double volume = 0.0;
    for (UInt k = 0; k < points.GetSize(); ++k) {
      lp.Set(points[k], shapeMap, weights[k]);
      const double m = lp.jacDet * weights[k];
      volume += m;
      const T s = m * factor_;
      bOp_->CalcOpMatTransposed(bt_, lp, fe);
      if (coefPerIntPoint_)
        EvaluateCoef(lp, elem);
      CheckSizes(elem, size);
      const UInt cols = bt_.GetNumCols();
      for (UInt i = 0; i < size; ++i) {
        const double* row = bt_[i];
        T sum = T();
        for (UInt j = 0; j < cols; ++j)
          sum += row[j] * coefValue_[j];
        elemVec[i] += sum * s;
      }
    }
    if (normalizeByVolume_) {
      if (volume == 0.0)
        RaiseError(name_ << ": element " << elem->elemNum << " has zero volume; its element vector cannot be "
                   "divided by it");
      for (UInt i = 0; i < size; ++i)
        elemVec[i] /= volume;
    }
  }

  //! The coefficient's components at lp into coefValue_.
  void EvaluateCoef(const LocPointMapped& lp, const Elem* elem) {
    if (coef_->GetDimType() == CoefFunction::SCALAR) {
      coefValue_.Resize(1);
      coef_->GetScalar(coefValue_[0], lp);
      return;
    }
    coef_->GetVector(coefValue_, lp);
    const UInt numFactors = componentFactors_.GetSize();
    if (numFactors > coefValue_.GetSize())
      RaiseError(name_ << ": " << numFactors << " component factors are set, but the coefficient function has "
                 << coefValue_.GetSize() << " components at element " << elem->elemNum);
    for (UInt i = 0; i < numFactors; ++i)
      coefValue_[i] *= componentFactors_[i];
  }

  //! Bᵀ must have one row per unknown and one column per coefficient component.
  void CheckSizes(const Elem* elem, UInt size) const {
    if (bt_.GetNumRows() != size)
      RaiseError(name_ << ": the transposed operator matrix has " << bt_.GetNumRows() << " rows, but element "
                 << elem->elemNum << " has " << size << " unknowns");
    if (bt_.GetNumCols() != coefValue_.GetSize())
      RaiseError(name_ << ": the coefficient function has " << coefValue_.GetSize() << " components, but the "
                 "transposed operator matrix has " << bt_.GetNumCols() << " columns (element " << elem->elemNum
                 << ")");
  }

  std::unique_ptr<BaseBOperator> bOp_;
  T factor_;
  std::string tag_;
  //! False: the coefficient is taken once at the element's midpoint.
  bool coefPerIntPoint_;
  std::shared_ptr<CoefFunction> coef_;
  UInt numDofs_ = 0;
  //! Work buffers of the element vector.
  Matrix<double> bt_;
  Vector<T> coefValue_;
};

} // namespace Tessaron

#endif

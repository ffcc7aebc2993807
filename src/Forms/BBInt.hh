#ifndef TESSARON_FORMS_BBINT_HH
#define TESSARON_FORMS_BBINT_HH

#include <memory>
#include <type_traits>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "Forms/BiLinearForm.hh"

namespace Tessaron {

//! The bilinear integrator factor · ∫ c Bᵀ B dΩ with a scalar coefficient c
//! (the mass integrator of projections with B the identity, the stiffness
//! with B the gradient). T is the entry type of the element matrix (double
//! or Complex); D the coefficient's, always double here.
//!
//! The element matrix is n·DOFS square in the operator's column numbering
//! (shape function major, component minor); Bᵀ is the plain transpose also
//! for T complex. The integration rule is fetched once per run of elements
//! of the same shape, method and order.
template <class T, class D>
class BBInt : public BaseBDBInt {
  static constexpr bool isComplex = std::is_same_v<T, Complex>;

public:
  //! Takes ownership of bOp (deleted with the form, also when refused); a
  //! coefficient that is not scalar is refused.
  BBInt(BaseBOperator* bOp, std::shared_ptr<CoefFunction> coef, const T& factor, bool updatedGeo)
      : BaseBDBInt(updatedGeo), bOp_(bOp), factor_(factor), coef_(std::move(coef)) {
    kind_ = 2;
    name_ = "BBInt";
    formFlag_ = true;
    if (!bOp_)
      RaiseError("BBInt: no B-operator was given");
    if (!coef_)
      RaiseError("BBInt: no coefficient function was given");
    if (coef_->GetDimType() != SCALAR)
      RaiseError("The BBInt-class only works with scalar-valued coefficient functions!");
  }
  //! Kind back to -1, no cached rule; a clone of the operator, the same
  //! factor and the same (shared) coefficient.
  BBInt(const BBInt& other)
      : BaseBDBInt(other), bOp_(other.bOp_->Clone()), kernel_(other.kernel_), factor_(other.factor_),
        coef_(other.coef_) {}
  BBInt* Clone() const override { return new BBInt(*this); }

  using BaseBDBInt::CalcElementMatrix;
  using BaseBDBInt::CalcKernel;
  void CalcElementMatrix(Matrix<T>& K, const EntityIterator& ent1, const EntityIterator&) override {
    ElementMatrix(K, ent1);
  }
  void CalcKernel(Matrix<T>& K, const LocPointMapped& lp) override {
    BaseFE* fe = FeAt(lp);
    const UInt size = fe->GetNumFncs() * bOp_->GetDimDof();
    K.Resize(size, size);
    K.Init();
    bOp_->CalcOpMat(kernel_, lp, fe);
    CheckColumns(kernel_.GetNumCols(), size);
    T value;
    coef_->GetScalar(value, lp);
    AddBtB(K, kernel_, value * factor_);
  }

  void ApplyElementMatrix(Vector<Complex>& out, const Vector<Complex>& in, const EntityIterator& ent1,
                          const EntityIterator&) override {
    Matrix<T> K;
    ElementMatrix(K, ent1);
    MultiplyInto(out, K, in);
  }
  void ApplyElementMatrix(Vector<double>& out, const Vector<double>& in, const EntityIterator& ent1,
                          const EntityIterator&) override {
    if constexpr (isComplex) {
      RefuseNotImplemented();
    } else {
      Matrix<double> K;
      ElementMatrix(K, ent1);
      MultiplyInto(out, K, in);
    }
  }
  void ApplyBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) override {
    bOp_->ApplyOp(out, lp, FeAt(lp), in);
  }
  void ApplyBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) override {
    if constexpr (isComplex)
      RefuseNotImplemented();
    else
      bOp_->ApplyOp(out, lp, FeAt(lp), in);
  }
  //! out = c · B in; for T real the real coefficient value is taken as c + 0i.
  void ApplyDBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) override {
    bOp_->ApplyOp(out, lp, FeAt(lp), in);
    T value;
    coef_->GetScalar(value, lp);
    const Complex c(value);
    for (UInt i = 0; i < out.GetSize(); ++i)
      out[i] = c * out[i];
  }
  void ApplyDBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) override {
    if constexpr (isComplex) {
      RefuseNotImplemented();
    } else {
      bOp_->ApplyOp(out, lp, FeAt(lp), in);
      double c;
      coef_->GetScalar(c, lp);
      for (UInt i = 0; i < out.GetSize(); ++i)
        out[i] = out[i] * c;
    }
  }
  void ApplyTransposedBOp(Vector<Complex>&, const Vector<Complex>&, const LocPointMapped&) override {
    RefuseNotImplemented();
  }
  void ApplyTransposedBOp(Vector<double>&, const Vector<double>&, const LocPointMapped&) override {
    RefuseNotImplemented();
  }
  void ApplyTransposedDBOp(Vector<Complex>&, const Vector<Complex>&, const LocPointMapped&) override {
    RefuseNotImplemented();
  }
  void ApplyTransposedDBOp(Vector<double>&, const Vector<double>&, const LocPointMapped&) override {
    RefuseNotImplemented();
  }

  void SetFeSpace(std::shared_ptr<FeSpace> space) override { StoreSpaces(space, colSpace_); }
  void SetFeSpace(std::shared_ptr<FeSpace> rowSpace, std::shared_ptr<FeSpace> colSpace) override {
    StoreSpaces(std::move(rowSpace), std::move(colSpace));
  }
  bool IsComplex() const override { return isComplex; }
  bool IsSolutionOrSpaceDependent() const override {
    return coef_->GetDependType() == SOLUTION || coef_->GetDependType() == SPACE;
  }
  CoefDependType GetCoefDependency() const override { return coef_->GetDependType(); }
  void SetBCoefFunctionOpB(std::shared_ptr<CoefFunction> coef) override { bOp_->SetCoef(std::move(coef)); }

  BaseBOperator* GetBOp() override { return bOp_.get(); }
  std::shared_ptr<CoefFunction> GetCoef() override { return coef_; }
  const T& GetFactor() const { return factor_; }

private:
  //! Steps of the element matrix: reference element and rule of the
  //! element's region, its mapping, then K += c·(det J·w)·factor · BᵀB per
  //! integration point.
  void ElementMatrix(Matrix<T>& K, const EntityIterator& ent1) {
    if (!rowSpace_ || !intScheme_)
      RaiseError("BBInt '" << name_ << "': the element matrix needs an FE space with integration rules, but none "
                 "was set");
    const Elem* elem = ent1.GetElem();
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    BaseFE* fe = rowSpace_->GetFe(ent1, method, order);
    if (fe == nullptr)
      RaiseError("BBInt '" << name_ << "': the FE space has no reference element for element " << elem->elemNum);
    const UInt size = fe->GetNumFncs() * bOp_->GetDimDof();
    auto shapeMap = ent1.GetGrid()->GetElemShapeMap(elem, updatedGeo_);
    intRule_.Update(*intScheme_, Elem::GetShapeType(elem->type), method, order);
    const StdVector<LocPoint>& points = *intRule_.points;
    const StdVector<double>& weights = *intRule_.weights;
    K.Resize(size, size);
    K.Init();
    LocPointMapped lp;
    Matrix<T> B;
    for (UInt i = 0; i < points.GetSize(); ++i) {
      lp.Set(points[i], shapeMap, weights[i]);
      bOp_->CalcOpMat(B, lp, fe);
      CheckColumns(B.GetNumCols(), size);
      T c;
      coef_->GetScalar(c, lp);
      const double t = lp.jacDet * weights[i];
      AddBtB(K, B, c * t * factor_);
    }
  }

  //! K += alpha · Bᵀ B (plain transpose), plain loops over the rows of B.
  static void AddBtB(Matrix<T>& K, const Matrix<T>& B, const T& alpha) {
    const UInt rows = B.GetNumRows(), n = B.GetNumCols();
    for (UInt i = 0; i < n; ++i) {
      T* Ki = K[i];
      for (UInt j = 0; j < n; ++j) {
        T sum = T();
        for (UInt r = 0; r < rows; ++r)
          sum += B[r][i] * B[r][j];
        Ki[j] += alpha * sum;
      }
    }
  }

  template <class V>
  void MultiplyInto(Vector<V>& out, const Matrix<T>& K, const Vector<V>& in) const {
    const UInt n = K.GetNumCols();
    if (in.GetSize() < n)
      RaiseError("BBInt '" << name_ << "': the input vector has " << in.GetSize() << " entries, but the element "
                 "matrix has " << n << " columns");
    out.Resize(K.GetNumRows());
    for (UInt i = 0; i < K.GetNumRows(); ++i) {
      V sum = V();
      for (UInt j = 0; j < n; ++j)
        sum += K[i][j] * in[j];
      out[i] = sum;
    }
  }

  //! The row space's reference element of the element the point lies on.
  BaseFE* FeAt(const LocPointMapped& lp) const {
    if (!rowSpace_)
      RaiseError("BBInt '" << name_ << "': the operation needs an FE space, but none was set");
    const Elem* elem = ElemOfPoint(lp);
    if (elem == nullptr)
      RaiseError("BBInt '" << name_ << "': the mapped point lies on no element");
    BaseFE* fe = rowSpace_->GetFe(elem->elemNum);
    if (fe == nullptr)
      RaiseError("BBInt '" << name_ << "': the FE space has no reference element for element " << elem->elemNum);
    return fe;
  }

  //! B must have one column per unknown of the element.
  void CheckColumns(UInt cols, UInt size) const {
    if (cols != size)
      RaiseError("BBInt '" << name_ << "': the operator matrix has " << cols << " columns, but the element has "
                 << size << " unknowns");
  }

  [[noreturn]] static void RefuseNotImplemented() { RaiseError("Not implemented"); }

  std::unique_ptr<BaseBOperator> bOp_;
  //! Work matrix of the kernel.
  Matrix<T> kernel_;
  T factor_;
  std::shared_ptr<CoefFunction> coef_;
};

} // namespace Tessaron

#endif

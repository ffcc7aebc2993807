#ifndef TESSARON_FORMS_BILINEARFORM_HH
#define TESSARON_FORMS_BILINEARFORM_HH

#include <complex>
#include <memory>
#include <string>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BaseBOperator.hh"
#include "Forms/VrtCopyable.hh"
#include "General/Exception.hh"
#include "MatVec/Matrix.hh"

namespace Tessaron {

class EntityIterator;

//! The integration rule an element-matrix computation used last, and the
//! key (shape, method, order) it was fetched for. The points and weights
//! live in the IntScheme, which keeps them valid while it lives.
struct IntRuleCache {
  const StdVector<LocPoint>* points = nullptr;
  const StdVector<double>* weights = nullptr;
  ShapeType shape = ST_UNDEF;
  IntScheme::IntegMethod method = IntScheme::GAUSS;
  IntegOrder order;

  //! Holds the rule of (shape, method, order) afterwards; asks the scheme
  //! only when nothing is held or the key differs (all three orders and both
  //! order flags). True when it asked.
  bool Update(IntScheme& scheme, ShapeType newShape, IntScheme::IntegMethod newMethod,
              const IntegOrder& newOrder) {
    if (points != nullptr && shape == newShape && method == newMethod && order == newOrder)
      return false;
    auto rule = scheme.FindIntPoints(newShape, newMethod, newOrder);
    points = &rule.first;
    weights = &rule.second;
    shape = newShape;
    method = newMethod;
    order = newOrder;
    return true;
  }
};

//! The interface of the element-matrix integrators. A form is used by one
//! thread at a time (it keeps work buffers and the rule cache); the
//! parallel assembly gives every thread its own Clone. A copy starts with
//! kind -1, no marker and no cached integration rule.
//!
//! What the assembly uses: Clone, CalcElementMatrix of the entry type that
//! IsComplex names, SetFeSpace, PrepareAssembly, the selection flag
//! (GetAssemblySelect), the two volume-neighbour flags, UsesUpdatedGeo,
//! IsSolutionOrSpaceDependent and the name.
class BiLinearForm : public VrtCopyable, public CoefFunctionEnums {
public:
  using Complex = std::complex<double>;

  explicit BiLinearForm(bool updatedGeo) : updatedGeo_(updatedGeo) {}
  BiLinearForm(const BiLinearForm& other)
      : name_(other.name_), formFlag_(other.formFlag_), updatedGeo_(other.updatedGeo_),
        assemblySelect_(other.assemblySelect_), rowSpace_(other.rowSpace_), colSpace_(other.colSpace_),
        intScheme_(other.intScheme_), rowUsesVolElem_(other.rowUsesVolElem_),
        colUsesVolElem_(other.colUsesVolElem_) {}
  BiLinearForm& operator=(const BiLinearForm&) = delete;
  ~BiLinearForm() override = default;
  BiLinearForm* Clone() const override = 0;

  //! The element matrix of the entity at ent1 (ent2: the second entity of
  //! the context, read by no form of this system). Only the form of the
  //! entry type that IsComplex names computes; the other refuses.
  virtual void CalcElementMatrix(Matrix<Complex>&, const EntityIterator&, const EntityIterator&) {
    RefuseMatrix();
  }
  virtual void CalcElementMatrix(Matrix<double>&, const EntityIterator&, const EntityIterator&) {
    RefuseMatrix();
  }
  virtual void SetFeSpace(std::shared_ptr<FeSpace> space) = 0;
  virtual void SetFeSpace(std::shared_ptr<FeSpace> rowSpace, std::shared_ptr<FeSpace> colSpace) = 0;
  virtual bool IsComplex() const = 0;
  virtual void PrepareAssembly() {}
  virtual bool IsSolutionOrSpaceDependent() const = 0;
  virtual CoefDependType GetCoefDependency() const { return CONSTANT; }
  virtual void SetBCoefFunctionOpB(std::shared_ptr<CoefFunction>) {
    RaiseError("Integrator::SetBCoefFunctionOpB not available in base class!");
  }
  virtual void SetCoefFunctionOpA(std::shared_ptr<CoefFunction>) {
    RaiseError("Integrator::SetCoefFunctionOpA not available in base class!");
  }
  virtual void SetMarker(bool value) { marker_ = value; }
  virtual void SetRowUsesVolElem(bool value) { rowUsesVolElem_ = value; }
  virtual bool RowUsesVolElem() const { return rowUsesVolElem_; }
  virtual void SetColUsesVolElem(bool value) { colUsesVolElem_ = value; }
  virtual bool ColUsesVolElem() const { return colUsesVolElem_; }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int GetKind() const { return kind_; }
  bool GetFormFlag() const { return formFlag_; }
  bool UsesUpdatedGeo() const { return updatedGeo_; }
  //! The assembly pass that takes the form.
  bool GetAssemblySelect() const { return assemblySelect_; }
  void SetAssemblySelect(bool value) { assemblySelect_ = value; }
  bool GetMarker() const { return marker_; }
  std::shared_ptr<IntScheme> GetIntScheme() const { return intScheme_; }
  const IntRuleCache& GetIntRuleCache() const { return intRule_; }
  std::shared_ptr<FeSpace> GetRowSpace() const { return rowSpace_; }
  std::shared_ptr<FeSpace> GetColSpace() const { return colSpace_; }

protected:
  //! Sets both spaces and the row space's integration rules.
  void StoreSpaces(std::shared_ptr<FeSpace> rowSpace, std::shared_ptr<FeSpace> colSpace) {
    rowSpace_ = std::move(rowSpace);
    colSpace_ = std::move(colSpace);
    intScheme_ = rowSpace_ ? rowSpace_->GetIntScheme() : nullptr;
  }

  std::string name_;
  int kind_ = -1;
  bool formFlag_ = false;
  bool updatedGeo_;
  //! The matrix assembly takes the form in the pass whose selection equals it.
  bool assemblySelect_ = false;
  bool marker_ = false;
  std::shared_ptr<FeSpace> rowSpace_;
  std::shared_ptr<FeSpace> colSpace_;
  std::shared_ptr<IntScheme> intScheme_;
  //! Not copied: a copy fetches its rules anew.
  IntRuleCache intRule_;
  bool rowUsesVolElem_ = false;
  bool colUsesVolElem_ = false;

private:
  [[noreturn]] static void RefuseMatrix() {
    RaiseError("BiLinearForm::CalcElementMatrix called, this must not happen!");
  }
};

//! The base of the Bᵀ D B integrators: element matrices of the shape
//! ∫ Bᵀ D B dΩ with B the operator matrix of a differential operator at an
//! integration point and D a material coefficient. Besides the element
//! matrix it offers the operator applied at a point (B in, D B in), the
//! element matrix applied to a vector and the integrand at one point
//! (CalcKernel). Input vectors shorter than the matrix applied are refused.
class BaseBDBInt : public BiLinearForm {
public:
  explicit BaseBDBInt(bool updatedGeo) : BiLinearForm(updatedGeo) {}
  BaseBDBInt(const BaseBDBInt& other) = default;
  BaseBDBInt* Clone() const override = 0;

  //! The operator; the form keeps ownership.
  virtual BaseBOperator* GetBOp() = 0;
  virtual std::shared_ptr<CoefFunction> GetCoef() = 0;
  //! out = K in, K the element matrix of the entity at ent1.
  virtual void ApplyElementMatrix(Vector<Complex>& out, const Vector<Complex>& in, const EntityIterator& ent1,
                                  const EntityIterator& ent2) = 0;
  virtual void ApplyElementMatrix(Vector<double>& out, const Vector<double>& in, const EntityIterator& ent1,
                                  const EntityIterator& ent2) = 0;
  //! out = B in at the mapped point.
  virtual void ApplyBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) = 0;
  virtual void ApplyBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) = 0;
  //! out = D B in at the mapped point.
  virtual void ApplyDBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) = 0;
  virtual void ApplyDBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) = 0;
  //! Bᵀ in and Bᵀ D in at the mapped point; BBInt does not offer them.
  virtual void ApplyTransposedBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) = 0;
  virtual void ApplyTransposedBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) = 0;
  virtual void ApplyTransposedDBOp(Vector<Complex>& out, const Vector<Complex>& in, const LocPointMapped& lp) = 0;
  virtual void ApplyTransposedDBOp(Vector<double>& out, const Vector<double>& in, const LocPointMapped& lp) = 0;
  //! The integrand Bᵀ D B at one point, without weight and Jacobian.
  virtual void CalcKernel(Matrix<Complex>&, const LocPointMapped&) { RefuseKernel(); }
  virtual void CalcKernel(Matrix<double>&, const LocPointMapped&) { RefuseKernel(); }

private:
  [[noreturn]] static void RefuseKernel() { RaiseError("BaseBDBInt: CalcKernel not implemented"); }
};

} // namespace Tessaron

#endif

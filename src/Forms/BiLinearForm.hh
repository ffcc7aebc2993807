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

//! The interface of the element-matrix integrators. A copy starts with
//! kind -1, no marker and no cached integration rule.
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
  bool rowUsesVolElem_ = false;
  bool colUsesVolElem_ = false;

private:
  [[noreturn]] static void RefuseMatrix() {
    RaiseError("BiLinearForm::CalcElementMatrix called, this must not happen!");
  }
};

//! The base of the Bᵀ D B integrators.
class BaseBDBInt : public BiLinearForm {
public:
  explicit BaseBDBInt(bool updatedGeo) : BiLinearForm(updatedGeo) {}
  BaseBDBInt(const BaseBDBInt& other) = default;
  BaseBDBInt* Clone() const override = 0;

  virtual BaseBOperator* GetBOp() = 0;
  virtual std::shared_ptr<CoefFunction> GetCoef() = 0;
};

} // namespace Tessaron

#endif
